#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>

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
        if (box->checkBox() && mcheckBox >= 0)
            box->checkBox()->setChecked(mcheckBox == 1);
        QAbstractButton *chosen = nullptr;
        const auto buttons = box->buttons();
        for (QAbstractButton *button : buttons) {
            if (mbuttonText.isEmpty() || button->text().remove(u'&') == mbuttonText) {
                chosen = button;
                break;
            }
        }
        if (!chosen && !buttons.isEmpty())
            chosen = buttons.first();
        if (chosen)
            QMetaObject::invokeMethod(chosen, &QAbstractButton::click, Qt::QueuedConnection);
    }
}
