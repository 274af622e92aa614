#pragma once

#include <QByteArray>
#include <QString>
#include <QTest>
#include <QWidget>

// What a control of `window` shows, read from a property such as "text",
// "toolTip" or "windowTitle". The control is found by its object name, or by
// a path of names ("prepareTab/answerLabel") where a name is used twice; the
// window itself has the empty name. A control that is missing or not unique
// reads as a text that says so.
inline QString shownText(QWidget *window, const QString &control, const QByteArray &property)
{
    QWidget *widget = window;
    for (const QString &name : control.split(u'/', Qt::SkipEmptyParts)) {
        const QList<QWidget *> found = widget->findChildren<QWidget *>(name);
        if (found.size() != 1)
            return QStringLiteral("<%1 controls named %2>").arg(found.size()).arg(control);
        widget = found.first();
    }
    return widget->property(property.constData()).toString();
}

// A table of control name -> shown text, one row per text of a window.
namespace ShownTexts {

inline void columns()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("text");
}

inline void row(const char *control, const char *property, const QString &text)
{
    QTest::addRow("%s %s", control, property)
        << QString::fromLatin1(control) << QByteArray(property) << text;
}

// Compares the current row with what `window` shows.
inline void compare(QWidget *window)
{
    QFETCH(QString, control);
    QFETCH(QByteArray, property);
    QTEST(shownText(window, control, property), "text");
}

} // namespace ShownTexts
