/*
 * Answers modal dialogs from a 5 ms timer: each tick walks the top-level widgets, and each visible
 * file dialog or message box not yet marked with the "answered" property is marked, has its texts
 * recorded and gets its answer. Answers are queued, so they run from the event loop after poll()
 * returns, inside the dialog's own loop. The mark keeps a box that stays visible until its queued
 * click runs from being recorded twice on the next tick.
 */
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

namespace {
// A null label yields an empty string. Rich text is detected as the label itself would for
// AutoText and turned into plain text, so "<b>Fehler</b>" is recorded as "Fehler".
QString shownText(const QLabel *label)
{
    if (!label)
        return {};
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// "&&" is shown as "&"; a single "&" only underlines the next letter.
QString shownButtonText(const QString &text)
{
    // For example "&Immer && überall" becomes "Immer & überall"; a lone "&" at the end is dropped.
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&') {
            if (i + 1 < text.size() && text.at(i + 1) == u'&')
                shown += text.at(++i);
            continue;
        }
        shown += text.at(i);
    }
    return shown;
}
} // namespace

ModalAnswerer::ModalAnswerer(QString buttonText, QObject *parent)
    : QObject(parent), mbuttonText(std::move(buttonText))
{
    mtimer.setInterval(5);
    connect(&mtimer, &QTimer::timeout, this, &ModalAnswerer::poll);
    mtimer.start();
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::poll()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget);
            dialog && dialog->isVisible() && !dialog->property("answered").toBool()) {
            dialog->setProperty("answered", true);
            fileDialogs.append(dialog->windowTitle());
            // Without a file name set, every file dialog is cancelled.
            if (mfileName.isEmpty()) {
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            } else {
                dialog->selectFile(mfileName);
                QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
            }
            continue;
        }
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible() || box->property("answered").toBool())
            continue;
        box->setProperty("answered", true);
        texts.append(box->text());
        informativeTexts.append(box->informativeText());
        shownTexts.append(shownText(box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))));
        shownInformativeTexts.append(
            shownText(box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))));
        shownCheckBoxes.append(box->checkBox() ? shownButtonText(box->checkBox()->text())
                                               : QString());
        // With the check box setting at -1 the box's check box is left untouched.
        if (box->checkBox() && mcheckBox >= 0)
            box->checkBox()->setChecked(mcheckBox == 1);
        QAbstractButton *chosen = nullptr;
        const auto buttons = box->buttons();
        for (QAbstractButton *button : buttons) {
            // Every "&" is removed before comparing, so "&Ja" matches "Ja", and an empty button
            // text picks the first button.
            if (mbuttonText.isEmpty() || button->text().remove(u'&') == mbuttonText) {
                chosen = button;
                break;
            }
        }
        // When no caption matches, the first button is pressed, so no box is left open.
        if (!chosen && !buttons.isEmpty())
            chosen = buttons.first();
        if (chosen)
            QMetaObject::invokeMethod(chosen, &QAbstractButton::click, Qt::QueuedConnection);
    }
}
