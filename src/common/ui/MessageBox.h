#pragma once

#include <QString>

class QMessageBox;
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

// The window a box about work that finished later belongs over: the window
// the host looks at now (or its open dialog), else `owner`. A box over
// `owner` alone could open behind that window and block it unseen.
QWidget *inFront(QWidget *owner);

// Asks before something is deleted; true when the host chose "Löschen".
bool confirmDelete(QWidget *parent, const QString &text, const QString &explanation = {});

// Asks before something is given up; true when the host chose `action`. The
// platform's cancel button is the default.
bool confirm(QWidget *parent, const QString &text, const QString &explanation,
             const QString &action);

// Asks a question with two answers; true when the host chose `accept`.
// Return and Escape (and closing the box) choose the safe answer: `accept`
// when `acceptIsSafe`, else `reject`.
bool ask(QWidget *parent, const QString &text, const QString &accept, const QString &reject,
         bool acceptIsSafe);

// Texts in a box hold the host's and the guests' words: an "<b>" or an "&"
// in them is shown as it stands. Every box of the program is set so.
void showAsText(QMessageBox &box);

// A text for a button or check box, whose "&" would otherwise mark a
// shortcut key.
QString buttonText(const QString &text);

} // namespace MessageBox
