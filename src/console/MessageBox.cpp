/*
 * Builds each box on the stack and runs it with exec, so every call blocks until the host closes
 * it.
 */
#include "MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace MessageBox {

void show(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, u"Regiemonitor"_s, text, QMessageBox::Ok, parent);
    // With a parent only that window is blocked; without one, every window of the program is.
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
}

void showOver(QObject *window, const QString &text)
{
    show(qobject_cast<QWidget *>(window), text);
}

bool confirmDelete(QWidget *parent, const QString &text, const QString &explanation)
{
    QMessageBox box(QMessageBox::Warning, u"Regiemonitor"_s, text, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setInformativeText(explanation);
    QPushButton *deleteButton = box.addButton(u"Löschen"_s, QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Any outcome but the Löschen button, including the default Cancel, gives false.
    return box.clickedButton() == deleteButton;
}

} // namespace MessageBox
