#include "Startup.h"

#include "SessionEnd.h"

#include "BuildConfig.h"
#include "board/KeptBoardPlace.h"
#include "board/ui/PcmSoundLibrary.h"
#include "common/ui/AfterFirstPaint.h"
#include "common/ui/MessageBox.h"
#include "console/German.h"
#include "console/ui/MainWindow.h"
#include "console/ui/QuestionFileActions.h"
#include "console/ui/StartQuestions.h"
#include "files/AtomicFile.h"
#include "files/BackgroundWriter.h"
#include "files/DataFolderLock.h"
#include "play/RoundFile.h"
#include "play/ui/playControl.h"
#include "questions/App.h"
#include "questions/QuestionSetFile.h"
#include "remote/RemoteKeep.h"
#include "survey/LiveSurvey.h"

#include <QApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {
void bringToFront(QWidget *window)
{
    // A question the program is asking stands in front of its console.
    if (QWidget *modal = QApplication::activeModalWidget())
        window = modal;
    if (!window)
        return;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

// Offers the round a previous run left behind; the host decides once.
void offerLeftoverRound(RoundFile &roundFile, const std::optional<RoundState> &leftover,
                        MainWindow &window, const QString &remoteKeepFile,
                        const SessionEnd &sessionEnd)
{
    bool restore = false;
    if (leftover) {
        // The board at once where it stood, blank until the host answers.
        window.openBlankBoardWhileAsking();
        restore = StartQuestions::restoreRound(&window, *leftover);
    }
    if (sessionEnd.ended())
        return; // ended while asking: the round stays for the next start
    if (!restore) {
        window.closeBoardOpenedWhileAsking();
        roundFile.discard();
        // A remote left running belongs to the show that is not put back.
        RemoteKeep::remove(remoteKeepFile);
    }
    roundFile.startRecording();
    if (restore) {
        window.playControl1->round().restore(*leftover);
        // The show goes on: the board back where it stood.
        window.resumeShow();
    }
}

// Offers the live survey a previous run left open: the guests' answers so
// far are in its file either way.
void offerLeftoverLiveSurvey(const QString &dataFolder, MainWindow &window)
{
    std::optional<LiveSurveyData::Leftover> leftover = LiveSurvey::leftover(dataFolder);
    if (!leftover)
        return;
    if (StartQuestions::continueLiveSurvey(&window, leftover->data.guests.size())) {
        window.fileActions().openLiveSurvey(std::move(leftover));
        return;
    }
    // Not asked again; the answers stay in their file for "Umfrage auswerten…".
    (void)AtomicFile::write(QDir(dataFolder).filePath(LiveSurvey::stateFileName()),
                            leftover->data.state(leftover->csvFileName, false));
}
} // namespace

int runProgram(QApplication &application, const QString &dataFolder,
               const std::function<void()> &whenShown)
{
    QApplication::setApplicationName(u"Regiemonitor"_s);
    QApplication::setApplicationVersion(App::version());
    QGuiApplication::setDesktopFileName(QString::fromUtf16(BuildConfig::identifier));

    installGermanTranslations();

    // One program per question set: a second start shows the first console
    // and ends without writing anything. A start never ends without either.
    DataFolderLock lock(dataFolder);
    switch (lock.acquire()) {
    case DataFolderLock::Outcome::HeldElsewhere:
        if (lock.askHolderToShow() || !StartQuestions::startBesideSilentHolder(lock.holder()))
            return 0;
        break; // the host's choice: this program runs without the lock
    case DataFolderLock::Outcome::Acquired:
        lock.removeLeftoverTemporaryFiles();
        break;
    case DataFolderLock::Outcome::Unavailable:
        break; // a folder without a lock still holds a set to show
    case DataFolderLock::Outcome::NameTaken:
        // The folder is the host's; without a lock two consoles could
        // overwrite each other's changes.
        StartQuestions::tellLockNameTaken(dataFolder);
        return 1;
    }

    App app(dataFolder, &MessageBox::showOver);
    // A data folder removed while the program runs is made again by the
    // next save, and gets its lock again first.
    QObject::connect(&app, &App::aboutToWrite, &lock, &DataFolderLock::keepHeld);
    // The set and the round are written on a thread of their own: a slow
    // disk never holds up the console or the board. Leaving this function
    // waits for the last write.
    BackgroundWriter writer;
    app.useWriter(&writer);
    RoundFile roundFile(dataFolder, &app.saveStatus(), &writer);
    const std::optional<RoundState> leftover = roundFile.takeLeftover();
    PcmSoundLibrary sounds(PcmSoundLibrary::defaultFolder());
    QNetworkAccessManager network;
    KeptBoardPlace boardPlace(dataFolder, &writer);
    ConsoleServices services{&sounds, &network, QUrl(QString::fromUtf16(BuildConfig::updateUrl)),
                             QUrl(QString::fromUtf16(BuildConfig::homepageUrl)), &roundFile};
    services.boardPlace = &boardPlace;
    services.remoteKeepFile = RemoteKeep::filePath(dataFolder);
    std::unique_ptr<MainWindow> window;
    // Also while the start's own messages are open.
    QObject::connect(&lock, &DataFolderLock::showRequested, &app,
                     [&] { bringToFront(window.get()); });
    app.Event_Open([&] {
        window = std::make_unique<MainWindow>(services);
        window->fitOnScreen(QGuiApplication::primaryScreen());
        return window.get();
    });
    // Before the quit below: the console's own quit is no end from outside.
    SessionEnd sessionEnd(app, *window);
    QObject::connect(window.get(), &MainWindow::closed, &application, &QCoreApplication::quit);
    // Once the console shows, get the sound system ready for the first cue.
    new AfterFirstPaint(window.get(), [panel = QPointer(window->playControl1)] {
        if (panel)
            panel->preloadSounds();
    });
    offerLeftoverRound(roundFile, leftover, *window, services.remoteKeepFile, sessionEnd);
    offerLeftoverLiveSurvey(dataFolder, *window);

    if (whenShown)
        QTimer::singleShot(0, &application, whenShown);
    const int result = sessionEnd.ended() ? 0 : QApplication::exec();
    // The quit that closing the last window posts may still wait; it must
    // not end a later event loop of the same application (tests run many).
    QCoreApplication::removePostedEvents(&application, QEvent::Quit);
    // A normal quit: the round is over. Ended from outside, it stays.
    if (!sessionEnd.ended())
        roundFile.finish();
    return result;
}
