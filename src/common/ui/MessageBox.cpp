#include "MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace MessageBox {

void showAsText(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
    // The informative text's label exists once that text is set; Qt gives
    // it no format of its own.
    if (auto *informative = box.findChild<QLabel *>(u"qt_msgbox_informativelabel"_s))
        informative->setTextFormat(Qt::PlainText);
}

QString buttonText(const QString &text)
{
    return QString(text).replace(u'&', u"&&"_s);
}

void show(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, u"Regiemonitor"_s, text, QMessageBox::Ok, parent);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    showAsText(box);
    box.exec();
}

void showOver(QObject *window, const QString &text)
{
    show(qobject_cast<QWidget *>(window), text);
}

QWidget *inFront(QWidget *owner)
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return owner;
}

bool confirmDelete(QWidget *parent, const QString &text, const QString &explanation)
{
    return confirm(parent, text, explanation, u"Löschen"_s);
}

bool confirm(QWidget *parent, const QString &text, const QString &explanation,
             const QString &action)
{
    QMessageBox box(QMessageBox::Warning, u"Regiemonitor"_s, text, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setInformativeText(explanation);
    showAsText(box);
    QPushButton *actionButton = box.addButton(action, QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == actionButton;
}

bool ask(QWidget *parent, const QString &text, const QString &accept, const QString &reject,
         bool acceptIsSafe)
{
    QMessageBox box(QMessageBox::Question, u"Regiemonitor"_s, text, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::ApplicationModal);
    showAsText(box);
    QPushButton *acceptButton = box.addButton(accept, QMessageBox::AcceptRole);
    QPushButton *rejectButton = box.addButton(reject, QMessageBox::RejectRole);
    QPushButton *safe = acceptIsSafe ? acceptButton : rejectButton;
    box.setDefaultButton(safe);
    box.setEscapeButton(safe);
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    return clicked ? clicked == acceptButton : acceptIsSafe;
}

} // namespace MessageBox
