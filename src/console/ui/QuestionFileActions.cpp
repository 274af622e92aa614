// Importing, exporting and printing the question set, and the survey that
// adds to it, from the console's File menu.
#include "QuestionFileActions.h"

#include "MainMenuBar.h"
#include "QuestionTransfer.h"
#include "common/ui/InBackground.h"
#include "common/ui/MessageBox.h"
#include "files/AtomicFile.h"
#include "files/DataFolderLock.h"
#include "play/RoundFile.h"
#include "questions/App.h"
#include "questions/ModerationCards.h"
#include "questions/QuestionExport.h"
#include "questions/QuestionSetFile.h"
#include "remote/NetworkChoice.h"
#include "survey/ui/LiveSurveyWindow.h"
#include "survey/ui/SurveyWindow.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

using namespace Qt::Literals::StringLiterals;

// The console is the QObject parent, so this object ends with it; the mconsole reference is the
// parent of the dialogs it shows.
QuestionFileActions::QuestionFileActions(QWidget &console) : QObject(&console), mconsole(console) {}

void QuestionFileActions::FileImport_Action()
{
    const QString path =
        QFileDialog::getOpenFileName(&mconsole, u"Fragen importieren"_s, QDir::homePath(),
                                     u"Fragen (*.csv *.txt *.json *.dat);;Alle Dateien (*)"_s);
    // A cancelled file dialog gives an empty path and imports nothing.
    if (!path.isEmpty())
        importQuestionsFrom(path);
}

bool QuestionFileActions::importQuestionsFrom(const QString &path)
{
    // Only one import at a time. A second call while a file is being read returns false and
    // changes nothing.
    if (mimporting)
        return false;
    mimporting = true;
    // Busy until the file is read; the console itself goes on working.
    QAction *importAction = MainMenuBar::shared()->FileImport;
    // The disabled menu entry and busy cursor mark the pending read; both are undone in the
    // completion callback.
    importAction->setEnabled(false);
    mconsole.setCursor(Qt::BusyCursor);
    // The first lambda reads and parses the file in the background and captures only the path. The
    // second receives the Result once reading is done.
    runInBackground(
        this, [path] { return QuestionImport::fromFile(path); },
        [this, path,
         importAction = QPointer<QAction>(importAction)](const QuestionImport::Result &result) {
            // The busy state is cleared before showImport, so another import can start while the
            // host is still deciding about this one.
            mimporting = false;
            mconsole.unsetCursor();
            if (importAction)
                importAction->setEnabled(true);
            showImport(path, result);
            // importFinished follows only after showImport returns, that is, once the host has
            // answered the box and seen any message.
            emit importFinished();
        });
    return true;
}

void QuestionFileActions::showImport(const QString &path, const QuestionImport::Result &result)
{
    // The file was read on a worker: the host may be looking at another window.
    QPointer<QWidget> over = MessageBox::inFront(&mconsole);
    if (!result.error.isEmpty()) {
        // A read error leaves the set untouched.
        MessageBox::show(over, result.error + u"\n\nEs wurde nichts geändert."_s);
        return;
    }
    App &app = *App::instance();
    const QuestionTransfer::ImportDecision decision =
        QuestionTransfer::askImport(over, result, QFileInfo(path).fileName(), app.questions.size());
    if (!decision.confirmed)
        return;
    QString kept;
    // A non-empty `kept` is the path where the previous set was copied.
    const QString error = QuestionImport::apply(app, result, decision.mode, decision.takeGameNames,
                                                QDateTime::currentDateTime(), &kept);
    // The window picked by inFront may have closed while the box was open; its QPointer is then
    // null and the console carries the message.
    if (!over)
        over = &mconsole;
    if (!error.isEmpty())
        MessageBox::show(over, error);
    else if (!kept.isEmpty())
        MessageBox::show(over, u"Die Fragensammlung wurde ersetzt. Die bisherige ist "
                               u"aufbewahrt als:\n"_s +
                                   QDir::toNativeSeparators(kept));
}

void QuestionFileActions::FileExport_Action()
{
    const QString csvFilter = u"CSV für Tabellenkalkulationen (*.csv)"_s;
    const QString jsonFilter = u"Fragensammlung dieses Programms (*.json)"_s;
    QString filter = csvFilter;
    QString path = QFileDialog::getSaveFileName(&mconsole, u"Fragen exportieren"_s,
                                                QDir::homePath() + u"/Fragen.csv"_s,
                                                csvFilter + u";;"_s + jsonFilter, &filter);
    if (path.isEmpty())
        return;
    // Adds a suffix only when the host typed none. For example, "Fragen" with the JSON filter
    // becomes "Fragen.json", while "Fragen.txt" stays as it is and is written as CSV.
    if (QFileInfo(path).suffix().isEmpty())
        path += filter == jsonFilter ? u".json"_s : u".csv"_s;
    exportQuestionsTo(path);
}

bool QuestionFileActions::exportQuestionsTo(const QString &path)
{
    const App &app = *App::instance();
    // Exporting over a file the program keeps would destroy the set or the
    // round, or set the folder's lock free; links lead there as well.
    const QString folder = QFileInfo(app.filePath()).absolutePath();
    const QStringList ownFiles = {app.filePath(), RoundFile::pathIn(folder),
                                  folder + u'/' + DataFolderLock::lockFileName()};
    for (const QString &own : ownFiles) {
        // The first match aborts before anything is written.
        if (AtomicFile::writesOver(path, own)) {
            MessageBox::show(&mconsole,
                             u"In eine Datei, die das Programm selbst führt (die "
                             u"Fragensammlung, den Spielstand oder die Sperrdatei), kann "
                             u"nicht exportiert werden. Bitte wähle eine andere Datei."_s);
            return false;
        }
    }
    // The suffix is compared in lower case, so "FRAGEN.JSON" is written as JSON; every other
    // suffix gives CSV. Only the JSON form carries the two game names.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QByteArray bytes =
        suffix == u"json"_s || suffix == u"dat"_s
            ? QuestionExport::toJson(app.questions, app.gameName1, app.gameName2)
            : QuestionExport::toCsv(app.questions);
    if (!QuestionExport::writeFile(path, bytes)) {
        MessageBox::show(&mconsole, u"Die Datei konnte nicht geschrieben werden:\n"_s +
                                        QDir::toNativeSeparators(path) + u"\n\n"_s +
                                        AtomicFile::writeFailureReason(path, bytes.size()));
        return false;
    }
    MessageBox::show(&mconsole,
                     u"Die Fragen wurden exportiert:\n"_s + QDir::toNativeSeparators(path));
    return true;
}

void QuestionFileActions::FilePrintCards_Action()
{
    // With an empty set no print dialog opens.
    if (App::instance()->questions.isEmpty()) {
        MessageBox::show(&mconsole, u"Es gibt noch keine Fragen, für die Karten gedruckt werden "
                                    u"könnten."_s);
        return;
    }
    // A4 portrait is only the starting setting; the host can change it in the print dialog.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(u"Moderationskarten"_s);
    QPrintDialog dialog(&printer, &mconsole);
    dialog.setWindowTitle(u"Moderationskarten drucken"_s);
    if (dialog.exec() == QDialog::Accepted)
        printModerationCards(printer);
}

void QuestionFileActions::printModerationCards(QPagedPaintDevice &device)
{
    if (!ModerationCards::paint(device, App::instance()->questions)) {
        MessageBox::show(&mconsole, u"Die Moderationskarten konnten nicht gedruckt werden."_s);
        return;
    }
    // Printed to a file, the host would not know where it went.
    const auto *printer = dynamic_cast<const QPrinter *>(&device);
    const QString file = printer ? printer->outputFileName() : QString();
    if (!file.isEmpty())
        MessageBox::show(&mconsole, u"Die Moderationskarten wurden als Datei gespeichert:\n"_s +
                                        QDir::toNativeSeparators(file));
}

void QuestionFileActions::openSurvey()
{
    // Created on first use. The QPointer becomes null if the window is deleted, and the next call
    // creates a new one.
    if (!msurveyWindow) {
        msurveyWindow = new SurveyWindow(*App::instance(), &mconsole);
        msurveyWindow->mainWindow = &mconsole;
    }
    msurveyWindow->show();
    msurveyWindow->raise();
    msurveyWindow->activateWindow();
}

void QuestionFileActions::openLiveSurvey(std::optional<LiveSurveyData::Leftover> leftover)
{
    App *app = App::instance();
    // The captions are gathered only when the window is created; a window that already exists
    // keeps the list it was built with.
    if (!mliveSurveyWindow && app) {
        QStringList captions;
        for (const QuestionPtr &question : std::as_const(app->questions))
            captions.append(question->Caption());
        mliveSurveyWindow = new LiveSurveyWindow(QFileInfo(app->filePath()).absolutePath(),
                                                 app->beamerControlHolder(), captions, &mconsole);
        // Closing deletes the window and nulls mliveSurveyWindow, so the next call builds a new
        // window from the current set.
        mliveSurveyWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(mliveSurveyWindow, &LiveSurveyWindow::ended, this, [this](const QString &path) {
            // openSurvey creates the survey window when needed, so msurveyWindow is set before the
            // live survey's CSV file is loaded into it.
            openSurvey();
            msurveyWindow->loadCsvFile(path);
        });
    }
    // Reached with no window only when App::instance() gave null.
    if (!mliveSurveyWindow)
        return;
    if (leftover) {
        // The survey goes on where the guests' phones found it last time.
        const auto addresses = NetworkChoice::current();
        // Uses the first address NetworkChoice reports, or localhost when it reports none.
        const QHostAddress address = addresses.isEmpty() ? QHostAddress(QHostAddress::LocalHost)
                                                         : addresses.constFirst().address;
        // The leftover survey is resumed whether the window was just created or already open.
        mliveSurveyWindow->resumeSurvey(std::move(*leftover), address);
    }
    mliveSurveyWindow->show();
    mliveSurveyWindow->raise();
    mliveSurveyWindow->activateWindow();
}

LiveSurveyWindow *QuestionFileActions::liveSurveyWindow() const
{
    return mliveSurveyWindow;
}

SurveyWindow *QuestionFileActions::surveyWindow() const
{
    return msurveyWindow;
}

bool QuestionFileActions::closeSurvey()
{
    // No survey window counts as closed; otherwise the window's close() may refuse.
    return !msurveyWindow || msurveyWindow->close();
}
