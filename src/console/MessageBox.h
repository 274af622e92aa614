#pragma once

#include <QString>

class QObject;
class QWidget;

// The program's modal message boxes: one fixed German text, and either one
// button or the choice between "Löschen" and the platform's cancel button.
namespace MessageBox {

// Shows `text` with a single OK button and waits until it is closed.
void show(QWidget *parent, const QString &text);

// The same over a window known only as an object (the application object's
// way of telling the host something); a window that is not a widget, or
// none, gives a box of its own.
void showOver(QObject *window, const QString &text);

// Asks before something is deleted; true when the host chose "Löschen".
bool confirmDelete(QWidget *parent, const QString &text, const QString &explanation = {});

} // namespace MessageBox
