#include "Startup.h"

#include "BuildConfig.h"
#include "board/ui/PcmSoundLibrary.h"
#include "console/German.h"
#include "console/ui/MainWindow.h"
#include "console/ui/MessageBox.h"
#include "play/RoundFile.h"
#include "play/ui/playControl.h"
#include "questions/App.h"
#include "questions/DataFolderLock.h"
#include "questions/NumberText.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {
void bringToFront(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

// Offers the round a previous run left behind; the host decides once.
void offerLeftoverRound(RoundFile &roundFile, const std::optional<RoundState> &leftover,
                        MainWindow &window)
{
    bool restore = false;
    if (leftover) {
        restore = MessageBox::ask(
            &window,
            u"Die letzte Show wurde nicht regulär beendet (Punkte links %1, rechts %2). "
            u"Spielstand wiederherstellen?"_s.arg(NumberText::decimal(leftover->leftPoints),
                                                  NumberText::decimal(leftover->rightPoints)),
            u"Wiederherstellen"_s, u"Neu beginnen"_s, true);
    }
    if (!restore)
        roundFile.discard();
    roundFile.startRecording();
    if (restore)
        window.playControl1->restoreRound(*leftover);
}
} // namespace

int runProgram(QApplication &application, const QString &dataFolder,
               const std::function<void()> &whenShown)
{
    QApplication::setApplicationName(u"Regiemonitor"_s);
    QApplication::setApplicationVersion(App::version());
    QGuiApplication::setDesktopFileName(QString::fromUtf16(BuildConfig::identifier));

    // One program per question set: a second start shows the first console
    // and ends without writing anything.
    DataFolderLock lock(dataFolder);
    switch (lock.acquire()) {
    case DataFolderLock::Outcome::HeldElsewhere:
        lock.askHolderToShow();
        return 0;
    case DataFolderLock::Outcome::Acquired:
        lock.removeLeftoverTemporaryFiles();
        break;
    case DataFolderLock::Outcome::Unavailable:
        break; // a folder without a lock still holds a set to show
    }

    installGermanTranslations();

    App app(dataFolder, &MessageBox::showOver);
    RoundFile roundFile(dataFolder, &app.saveStatus());
    const std::optional<RoundState> leftover = roundFile.takeLeftover();
    PcmSoundLibrary sounds(PcmSoundLibrary::defaultFolder());
    QNetworkAccessManager network;
    const ConsoleServices services{&sounds, &network,
                                   QUrl(QString::fromUtf16(BuildConfig::updateUrl)),
                                   QUrl(QString::fromUtf16(BuildConfig::homepageUrl)), &roundFile};
    std::unique_ptr<MainWindow> window;
    app.Event_Open([&] {
        window = std::make_unique<MainWindow>(services);
        return window.get();
    });
    QObject::connect(&lock, &DataFolderLock::showRequested, window.get(),
                     [&] { bringToFront(window.get()); });
    offerLeftoverRound(roundFile, leftover, *window);

    // Once the console shows, get the sound system ready for the first cue.
    QTimer::singleShot(0, window->playControl1, &playControl::preloadSounds);
    if (whenShown)
        QTimer::singleShot(0, &application, whenShown);
    const int result = QApplication::exec();
    // A normal quit: the round is over.
    roundFile.finish();
    return result;
}
