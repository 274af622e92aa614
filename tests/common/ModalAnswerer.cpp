#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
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
