/*
 * Builds the shared menu bar. Quit, the guide and the about box are wired here; the other File and
 * Beamer actions are created bare for the main window to connect. Each Edit item looks up the
 * focused widget when it fires. It calls the matching command on a line field or a PlainTextField
 * and does nothing for any other widget.
 */
#include "MainMenuBar.h"

#include "HelpWindow.h"
#include "common/ui/PlainTextField.h"
#include "files/KeptFiles.h"
#include "questions/App.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {
// Guarded pointer: once the owning window deletes the bar, shared builds a new one on the next
// call.
QPointer<MainMenuBar> sharedBar;

// Runs the command for the focused text field, a line or a box for many
// lines, if one has the focus. A box takes a paste through its guard against
// an empty or odd clipboard, as its own Ctrl+V does.
void onFocusedField(const std::function<void(QLineEdit *)> &onLine,
                    const std::function<void(PlainTextField *)> &onBox)
{
    // Looked up when the command fires, so one action serves every field of every window.
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        onLine(line);
    else if (auto *box = qobject_cast<PlainTextField *>(focus))
        onBox(box);
}

// Quitting closes the console first, which asks while a show is running.
void quit()
{
    App *app = App::instance();
    // Only the App's active window is closed first; if that window refuses to close, the quit is
    // cancelled.
    auto *console = app ? qobject_cast<QWidget *>(app->activeWindow()) : nullptr;
    // A missing or hidden window lets the program quit straight away.
    if (console && console->isVisible() && !console->close())
        return;
    QCoreApplication::quit();
}
} // namespace

MainMenuBar *MainMenuBar::shared()
{
    if (!sharedBar)
        sharedBar = new MainMenuBar;
    return sharedBar;
}

MainMenuBar::MainMenuBar(QWidget *parent) : QMenuBar(parent)
{
    FileMenu = addMenu(u"&File"_s);
    FileQuit = FileMenu->addAction(u"&Quit"_s, this, &quit);
    FileQuit->setShortcut(QKeySequence::Quit);
    // On macOS the item moves into the application menu.
    FileQuit->setMenuRole(QAction::QuitRole);
    FileMenu->addSeparator();
    FileImport = FileMenu->addAction(u"Fragen importieren…"_s);
    FileImport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    FileExport = FileMenu->addAction(u"Fragen exportieren…"_s);
    FileExport->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    FilePrintCards = FileMenu->addAction(u"Moderationskarten drucken…"_s);
    FilePrintCards->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    FileSurvey = FileMenu->addAction(u"Umfrage auswerten…"_s);
    FileLiveSurvey = FileMenu->addAction(u"Live-Umfrage…"_s);
    FileRemote = FileMenu->addAction(u"Fernbedienung…"_s);
    FileRemote->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));

    EditMenu = addMenu(u"&Edit"_s);
    // Each Edit item gets a lambda that captures both commands; most shortcuts are the platform's
    // standard key sequences.
    const auto edit = [this](const QString &caption, std::function<void(QLineEdit *)> onLine,
                             std::function<void(PlainTextField *)> onBox,
                             const QKeySequence &keys) {
        QAction *action =
            EditMenu->addAction(caption, this, [onLine, onBox] { onFocusedField(onLine, onBox); });
        action->setShortcut(keys);
        return action;
    };
    EditUndo = edit(u"&Undo"_s, &QLineEdit::undo, &PlainTextField::undo, QKeySequence::Undo);
    EditMenu->addSeparator();
    EditCut = edit(u"Cu&t"_s, &QLineEdit::cut, &PlainTextField::cut, QKeySequence::Cut);
    EditCopy = edit(u"&Copy"_s, &QLineEdit::copy, &PlainTextField::copy, QKeySequence::Copy);
    EditPaste = edit(u"&Paste"_s, &QLineEdit::paste, &PlainTextField::paste, QKeySequence::Paste);
    // Deletes the selected text, as the platform's "Delete" item does.
    EditClear = edit(
        u"&Delete"_s, [](QLineEdit *f) { f->del(); },
        [](PlainTextField *f) {
            if (!f->isReadOnly())
                f->textCursor().removeSelectedText();
        },
        {});
    EditMenu->addSeparator();
    EditSelectAll = edit(u"Select &All"_s, &QLineEdit::selectAll, &PlainTextField::selectAll,
                         QKeySequence::SelectAll);

    BeamerMenu = addMenu(u"Beamer"_s);
    BeamerOpenWindow = BeamerMenu->addAction(u"Beamer-Fenster öffnen"_s);
    BeamerOpenWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    TechnikCheckAction = BeamerMenu->addAction(u"Technik-Check…"_s);
    TechnikCheckAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    HelpMenu = addMenu(u"Hilfe"_s);
    HelpGuide = HelpMenu->addAction(u"Anleitung"_s, this, [] { showGuide(); });
    HelpGuide->setShortcut(QKeySequence(Qt::Key_F1));
    // F1 opens the guide from every window of the program, not only the one showing the bar.
    HelpGuide->setShortcutContext(Qt::ApplicationShortcut);
    HelpAbout = HelpMenu->addAction(u"Über Regiemonitor"_s, this, [this] {
        const App *app = App::instance();
        // Without an App there is no folder and no kept-files list; otherwise the folder is the
        // directory of the App's file.
        const QString folder = app ? QFileInfo(app->filePath()).absolutePath() : QString();
        showAbout(window(), QDir::toNativeSeparators(folder),
                  app ? KeptFiles::list(folder) : QStringList());
    });
    // On macOS the item moves into the application menu.
    HelpAbout->setMenuRole(QAction::AboutRole);
}
