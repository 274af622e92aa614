/*
 * Decides whether the program may end: unstoredChangesMayGo saves once more and, while changes are
 * still unstored, keeps asking the host to export the set elsewhere, quit without saving or stay;
 * closeOtherWindows closes every other visible top-level window and stops at the first one that
 * refuses. Both return true when quitting may go on. The export goes through the console's
 * QuestionFileActions, so its refusal to write over the program's own files holds here too.
 */
#include "Quitting.h"

#include "MainWindow.h"
#include "QuestionFileActions.h"
#include "common/ui/MessageBox.h"
#include "questions/App.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace Quitting {

bool unstoredChangesMayGo(MainWindow &console)
{
    App &app = *App::instance();
    if (!app.hasUnstoredChanges())
        return true;
    app.save(); // the disk may have room again by now
    // The condition is checked again on each round; a cancelled file dialog or a failed export
    // brings the box back.
    while (app.hasUnstoredChanges()) {
        QMessageBox box(QMessageBox::Warning, u"Regiemonitor"_s,
                        u"Die letzten Änderungen an der Fragensammlung konnten nicht gespeichert "
                        u"werden."_s,
                        QMessageBox::NoButton, &console);
        box.setWindowModality(Qt::ApplicationModal);
        box.setInformativeText(
            app.saveStatus().warningText() +
            u"\n\nBeim Beenden gingen sie verloren. „Woanders speichern…“ schreibt die "
            u"Fragensammlung in eine Datei deiner Wahl, zum Beispiel auf einen USB-Stick; "
            u"über „Fragen importieren…“ lässt sie sich später wieder laden."_s);
        MessageBox::showAsText(box);
        QPushButton *elsewhere = box.addButton(u"Woanders speichern…"_s, QMessageBox::AcceptRole);
        QPushButton *discard =
            box.addButton(u"Ohne Speichern beenden"_s, QMessageBox::DestructiveRole);
        QPushButton *stay = box.addButton(u"Abbrechen"_s, QMessageBox::RejectRole);
        box.setDefaultButton(elsewhere);
        box.setEscapeButton(stay);
        box.exec();
        if (box.clickedButton() == discard)
            return true;
        // Escape or "Abbrechen" keeps the program running.
        if (box.clickedButton() != elsewhere)
            return false;

        const QString filter = u"Fragensammlung dieses Programms (*.json)"_s;
        QString path =
            QFileDialog::getSaveFileName(&console, u"Fragensammlung speichern"_s,
                                         QDir::homePath() + u"/Fragensammlung.json"_s, filter);
        if (path.isEmpty())
            continue; // back to the question
        // Always the program's own file, whatever the name ends in.
        const QString suffix = QFileInfo(path).suffix().toLower();
        // Any other suffix gets ".json" added; for example, "Sicherung.txt" becomes
        // "Sicherung.txt.json".
        if (suffix != u"json"_s && suffix != u"dat"_s)
            path += u".json"_s;
        // exportQuestionsTo shows its own message when it fails, and the loop then asks again.
        if (console.fileActions().exportQuestionsTo(path))
            return true;
    }
    // Reached when the changes have been stored in the meantime, which ends the loop.
    return true;
}

bool closeOtherWindows(const QWidget *console)
{
    // Kept as QPointers because closing one window may delete another; those that are gone or
    // hidden by then are skipped.
    QList<QPointer<QWidget>> windows;
    const auto topLevel = QApplication::topLevelWidgets();
    for (QWidget *widget : topLevel) {
        // The console itself and hidden windows are left alone.
        if (widget != console && widget->isWindow() && widget->isVisible())
            windows.append(widget);
    }
    for (const QPointer<QWidget> &window : windows) {
        if (window && window->isVisible() && !window->close())
            return false;
    }
    return true;
}

} // namespace Quitting
