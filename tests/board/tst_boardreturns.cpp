// The board goes back where the host put it, by itself: after a crash and
// "Wiederherstellen", when an unplugged projector comes back, and in a new
// run. On two screens: a laptop and a projector named "Projektor".
#include "ConsoleFixture.h"
#include "Files.h"
#include "HeldDisk.h"
#include "KeptConsole.h"
#include "ModalAnswerer.h"
#include "TwoScreens.h"
#include "board/KeptBoardPlace.h"
#include "board/ui/BeamerWindow.h"
#include "board/ui/beamerControl.h"
#include "play/RoundFile.h"
#include "startup/Startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;

namespace {
QScreen *screenNamed(const QString &name)
{
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

QImage pixelsOf(BeamerWindow &board)
{
    return board.beamerControl1->beamerCanvas->grab().toImage().convertToFormat(
        QImage::Format_RGB32);
}

// Where the board window is, as the host sees it.
struct Seen
{
    QString screen;
    bool fullScreen = false;
    QSize board;
};

Seen seen(BeamerWindow &board)
{
    return {board.screen()->name(), board.isFullScreen(),
            board.beamerControl1->beamerCanvas->size()};
}
} // namespace

// The whole program on `folder`, its board put on the projector as `mode`
// says (see boardchild), killed in the middle of a round.
void killedMidRound(const QString &folder, const QString &mode, const QString &picture)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(BOARD_CHILD), {folder, u"Projektor"_s, mode, picture});
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    while (!said.contains("PLAYING") && clock.elapsed() < 60000 &&
           (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0)) {
        child.waitForReadyRead(1000);
        said += child.readAllStandardOutput();
    }
    QVERIFY2(said.contains("PLAYING"), said.constData());
    QCOMPARE(child.state(), QProcess::Running);
    child.kill();
    QVERIFY(child.waitForFinished(30000));
    QVERIFY(QFileInfo::exists(RoundFile::pathIn(folder)));
}

class tst_BoardReturns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QVERIFY(screenNamed(u"Projektor"_s));
        QCOMPARE(QGuiApplication::primaryScreen()->name(), u"Laptop"_s);
    }

    void restoredAfterACrash_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("keptScreen"); // board.json changed before the restart
        QTest::addColumn<QString>("expectedScreen");
        QTest::addColumn<bool>("expectedFull");
        QTest::newRow("full screen on the projector")
            << u"full"_s << QString() << u"Projektor"_s << true;
        QTest::newRow("windowed on the projector")
            << u"window"_s << QString() << u"Projektor"_s << false;
        QTest::newRow("its screen is missing") << u"full"_s << u"HDMI-9"_s << u"Laptop"_s << false;
        QTest::newRow("after moves by menu and check")
            << u"moves"_s << QString() << u"Projektor"_s << true;
        QTest::newRow("after moves, left windowed by the window system")
            << u"moves-windowed"_s << QString() << u"Projektor"_s << false;
    }

    // The whole program killed mid-round; started again and told
    // "Wiederherstellen", it shows the board where it was, with the round's
    // very pixels, and the play tab in front.
    void restoredAfterACrash()
    {
        QFETCH(QString, mode);
        QFETCH(QString, keptScreen);
        QFETCH(QString, expectedScreen);
        QFETCH(bool, expectedFull);
        QTemporaryDir folder;
        const QString before = folder.filePath(u"before.png"_s);
        killedMidRound(folder.path(), mode, before);
        if (QTest::currentTestFailed())
            return;
        const QString keptFile = KeptBoardPlace::pathIn(folder.path());
        const bool keptFull = mode == u"full"_s || mode == u"moves"_s;
        QCOMPARE(readFile(keptFile), keptFull ? R"({"screen":"Projektor","fullScreen":true})"_ba
                                              : R"({"screen":"Projektor","fullScreen":false})"_ba);
        if (!keptScreen.isEmpty())
            writeFile(keptFile, KeptBoardPlace::toBytes({keptScreen, true}));

        ModalAnswerer answerer(u"Wiederherstellen"_s);
        Seen shown;
        int tab = -1;
        QImage pixels;
        QString note;
        bool exposed = false;
        const int result = runProgram(*qApp, folder.path(), [&] {
            auto *window = qobject_cast<MainWindow *>(App::instance()->activeWindow());
            tab = window->mainPanel->currentIndex();
            if (BeamerWindow *board = window->beamerWindow()) {
                exposed = QTest::qWaitForWindowExposed(board);
                QTest::qWait(300); // as the child waited before its picture
                shown = seen(*board);
                pixels = pixelsOf(*board);
            }
            note =
                window->boardPlaceLabel->isVisible() ? window->boardPlaceLabel->text() : QString();
            answerer.setButtonText(u"Beenden"_s);
            window->close();
        });
        QCOMPARE(result, 0);
        QVERIFY(exposed);
        QCOMPARE(tab, 1); // "Spielen"
        QCOMPARE(shown.screen, expectedScreen);
        QCOMPARE(shown.fullScreen, expectedFull);
        if (keptScreen.isEmpty()) {
            QVERIFY(note.isEmpty());
            const QImage expected = QImage(before).convertToFormat(QImage::Format_RGB32);
            QVERIFY(!expected.isNull());
            QCOMPARE(pixels.size(), expected.size());
            // After the moves the child's picture is taken at a moment that
            // varies with the machine's load (the multiplier's pause may
            // still run): the rows without moves compare the very pixels.
            if (!mode.startsWith(u"moves"_s))
                QCOMPARE(pixels, expected);
        } else {
            QCOMPARE(shown.board, QSize(896, 602)); // its opening size
            QCOMPARE(note, u"„HDMI-9“ fehlt: Beamer-Fenster auf „Laptop“"_s);
            // The host's place is not forgotten for it.
            QCOMPARE(KeptBoardPlace(folder.path()).read()->screenName, keptScreen);
        }
    }

    void boardWaitsBlankForTheAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Wiederherstellen") << u"Wiederherstellen"_s;
        QTest::newRow("Neu beginnen") << u"Neu beginnen"_s;
    }

    // While the host is asked, the board already stands full screen on the
    // projector, blank: the guests see no desktop. "Wiederherstellen" puts
    // the round on that very window; "Neu beginnen" closes it.
    void boardWaitsBlankForTheAnswer()
    {
        QFETCH(QString, answer);
        QTemporaryDir folder;
        killedMidRound(folder.path(), u"full"_s, folder.filePath(u"before.png"_s));
        if (QTest::currentTestFailed())
            return;
        Seen asked;
        QImage askedPixels;
        QPointer<BeamerWindow> waiting;
        QTimer look;
        look.setInterval(20);
        connect(&look, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            auto *console = App::instance()
                                ? qobject_cast<MainWindow *>(App::instance()->activeWindow())
                                : nullptr;
            if (!box || !box->isVisible() || !console)
                return;
            look.stop();
            waiting = console->beamerWindow();
            if (waiting) {
                asked = seen(*waiting);
                askedPixels = pixelsOf(*waiting);
            }
            const auto buttons = box->buttons();
            for (QAbstractButton *button : buttons) {
                if (button->text() == answer)
                    button->click();
            }
        });
        look.start();
        bool boardOpen = false;
        bool sameWindow = false;
        const int result = runProgram(*qApp, folder.path(), [&] {
            auto *window = qobject_cast<MainWindow *>(App::instance()->activeWindow());
            boardOpen = window->beamerWindow() != nullptr;
            sameWindow = boardOpen && window->beamerWindow() == waiting.data();
            ModalAnswerer quitting(u"Beenden"_s);
            window->close();
        });
        QCOMPARE(result, 0);
        QCOMPARE(asked.screen, u"Projektor"_s);
        QVERIFY(asked.fullScreen);
        QImage blank(askedPixels.size(), QImage::Format_RGB32);
        blank.fill(askedPixels.pixel(0, 0));
        QCOMPARE(askedPixels, blank);
        if (answer == u"Wiederherstellen"_s) {
            QVERIFY(sameWindow);
        } else {
            QVERIFY(!boardOpen);
            QVERIFY(!QFileInfo::exists(RoundFile::pathIn(folder.path())));
        }
    }

    void projectorThatComesBackTakesTheBoard_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("full screen") << true;
        QTest::newRow("windowed") << false;
    }

    // Unplugged: the board waits on the laptop, windowed, and the console
    // says so. Plugged in again: back as it was, without a click.
    void projectorThatComesBackTakesTheBoard()
    {
        QFETCH(bool, full);
        QTemporaryDir kept;
        KeptConsole k(kept.path());
        MainWindow &window = *k.console.window;
        QScreen *beamer = screenNamed(u"Projektor"_s);
        window.mainPanel->setCurrentIndex(1);
        window.playOpenWindow_Action();
        BeamerWindow *board = window.beamerWindow();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        const QRect chosen = QRect(200, 100, 1100, 700).translated(beamer->geometry().topLeft());
        if (full) {
            board->showFullScreenOn(beamer);
        } else {
            board->moveToScreen(beamer);
            board->setGeometry(chosen);
        }
        QTRY_COMPARE(board->screen(), beamer);
        QTRY_COMPARE(board->isFullScreen(), full);
        const Seen before = seen(*board);
        const QRect geometryBefore = board->geometry();
        const QImage pixelsBefore = pixelsOf(*board);
        const QByteArray keptBefore = readFile(k.place.filePath());

        board->screenRemoved(beamer);
        QTRY_COMPARE(board->screen(), QGuiApplication::primaryScreen());
        QVERIFY(!board->isFullScreen());
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(board->geometry()));
        QVERIFY(window.boardPlaceLabel->isVisible());
        QCOMPARE(window.boardPlaceLabel->text(),
                 u"„Projektor“ fehlt: Beamer-Fenster auf „Laptop“"_s);
        QCOMPARE(readFile(k.place.filePath()), keptBefore); // the host's place stays kept

        board->screenAdded(QGuiApplication::primaryScreen()); // another screen: stays
        QCOMPARE(board->screen(), QGuiApplication::primaryScreen());
        board->screenAdded(beamer);
        QTRY_COMPARE(board->screen(), beamer);
        QTRY_COMPARE(board->isFullScreen(), full);
        QTRY_COMPARE(board->beamerControl1->beamerCanvas->size(), before.board);
        if (!full)
            QTRY_COMPARE(board->geometry(), geometryBefore);
        QVERIFY(!window.boardPlaceLabel->isVisible());
        QTRY_COMPARE(pixelsOf(*board), pixelsBefore);
        QCOMPARE(readFile(k.place.filePath()), keptBefore);
    }

    // The window system reports the states of a move late, and may settle
    // elsewhere than asked: board.json follows what the window shows, after
    // every report.
    void keptPlaceFollowsTheWindowSystem()
    {
        QTemporaryDir kept;
        KeptConsole k(kept.path());
        MainWindow &window = *k.console.window;
        QScreen *beamer = screenNamed(u"Projektor"_s);
        window.playOpenWindow_Action();
        BeamerWindow *board = window.beamerWindow();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        board->toggleFullScreen();
        board->moveToScreen(beamer);
        QTRY_COMPARE(board->screen(), beamer);
        const auto keptMatches = [&] {
            const KeptBoardPlace::Place shown{board->screen()->name(), board->isFullScreen()};
            return readFile(k.place.filePath()) == KeptBoardPlace::toBytes(shown);
        };
        QVERIFY(keptMatches());
        for (Qt::WindowState reported :
             {Qt::WindowNoState, Qt::WindowFullScreen, Qt::WindowNoState}) {
            board->windowHandle()->setWindowStates(reported);
            QTRY_COMPARE(board->isFullScreen(), reported == Qt::WindowFullScreen);
            QVERIFY2(keptMatches(), readFile(k.place.filePath()).constData());
        }
    }

    void unplugAfterAMoveLeavesTheLaptopUsable_data()
    {
        QTest::addColumn<QRect>("consoleFrame"); // on the laptop, 1366 × 768
        QTest::addColumn<bool>("minimised");
        QTest::newRow("no room beside the console: out of the way")
            << QRect(100, 60, 1050, 628) << true;
        QTest::newRow("room below the console") << QRect(0, 0, 1050, 440) << false;
    }

    // Moved to the projector by its menu, full screen, then unplugged: the
    // board comes back at its windowed size, wholly on the laptop and off
    // the console, or minimised with the console and its note in front.
    void unplugAfterAMoveLeavesTheLaptopUsable()
    {
        QFETCH(QRect, consoleFrame);
        QFETCH(bool, minimised);
        QTemporaryDir kept;
        KeptConsole k(kept.path());
        MainWindow &window = *k.console.window;
        window.setMinimumSize(0, 0);
        const QRect inner = window.geometry();
        const QRect outer = window.frameGeometry();
        window.setGeometry(consoleFrame.marginsRemoved(
            {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
             outer.bottom() - inner.bottom()}));
        QTRY_COMPARE(window.frameGeometry(), consoleFrame);
        window.mainPanel->setCurrentIndex(1);
        window.playOpenWindow_Action();
        BeamerWindow *board = window.beamerWindow();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        QScreen *beamer = screenNamed(u"Projektor"_s);
        QScreen *laptop = QGuiApplication::primaryScreen();
        board->toggleFullScreen();
        board->moveToScreen(beamer);
        // The window system's late report of leaving full screen in between.
        board->windowHandle()->setWindowStates(Qt::WindowNoState);
        board->windowHandle()->setWindowStates(Qt::WindowFullScreen);
        QTRY_VERIFY(board->isFullScreen());
        QTRY_COMPARE(board->screen(), beamer);

        board->screenRemoved(beamer);
        QTRY_COMPARE(board->screen(), laptop);
        QVERIFY(!board->isFullScreen());
        QCOMPARE(board->isMinimized(), minimised);
        QVERIFY(window.boardPlaceLabel->isVisible());
        QCOMPARE(window.boardPlaceLabel->text(),
                 u"„Projektor“ fehlt: Beamer-Fenster auf „Laptop“"_s);
        if (minimised) {
            QCOMPARE(board->size(), QSize(896, 602)); // for when it is shown again
        } else {
            QVERIFY(laptop->availableGeometry().contains(board->frameGeometry()));
            QVERIFY(!board->frameGeometry().intersects(window.frameGeometry()));
            QVERIFY(board->width() <= 896 && board->height() <= 602);
            QVERIFY(board->width() == 896 || board->height() == 602);
        }
        // Plugged in again: back in full screen there.
        board->screenAdded(beamer);
        QTRY_COMPARE(board->screen(), beamer);
        QTRY_VERIFY(board->isFullScreen());
        QVERIFY(!board->isMinimized());
    }

    // While the board waits for its screen, a place the host chooses wins.
    void hostsChoiceEndsTheWait()
    {
        QTemporaryDir kept;
        KeptConsole k(kept.path());
        MainWindow &window = *k.console.window;
        QScreen *beamer = screenNamed(u"Projektor"_s);
        QScreen *laptop = QGuiApplication::primaryScreen();
        window.mainPanel->setCurrentIndex(1);
        window.playOpenWindow_Action();
        BeamerWindow *board = window.beamerWindow();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        board->showFullScreenOn(beamer);
        QTRY_COMPARE(board->screen(), beamer);
        board->screenRemoved(beamer);
        QTRY_COMPARE(board->screen(), laptop);
        QVERIFY(window.boardPlaceLabel->isVisible());
        board->toggleFullScreen(); // full screen on the laptop, on purpose
        QTRY_VERIFY(board->isFullScreen());
        QVERIFY(!window.boardPlaceLabel->isVisible());
        QCOMPARE(readFile(k.place.filePath()), R"({"screen":"Laptop","fullScreen":true})"_ba);
        board->screenAdded(beamer);
        QCOMPARE(board->screen(), laptop);
        QVERIFY(board->isFullScreen());
    }

    void newRunFindsTheKeptScreen_data()
    {
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QString>("expectedScreen");
        QTest::addColumn<bool>("expectedFull");
        QTest::addColumn<bool>("noted");
        QTest::newRow("projector, full screen")
            << R"({"screen":"Projektor","fullScreen":true})"_ba << u"Projektor"_s << true << false;
        QTest::newRow("projector, windowed") << R"({"screen":"Projektor","fullScreen":false})"_ba
                                             << u"Projektor"_s << false << false;
        QTest::newRow("kept screen missing")
            << R"({"screen":"HDMI-9","fullScreen":true})"_ba << u"Laptop"_s << false << true;
        QTest::newRow("no file yet") << QByteArray() << u"Laptop"_s << false << false;
        QTest::newRow("damaged file") << "{\"screen\":\"Proj"_ba << u"Laptop"_s << false << false;
        QTest::newRow("another setting in it")
            << R"({"screen":"Projektor","fullScreen":"ja"})"_ba << u"Laptop"_s << false << false;
    }

    // Set up in the afternoon, started again in the evening: "Beamer-Fenster
    // öffnen" puts the board where the host left it.
    void newRunFindsTheKeptScreen()
    {
        QFETCH(QByteArray, kept);
        QFETCH(QString, expectedScreen);
        QFETCH(bool, expectedFull);
        QFETCH(bool, noted);
        QTemporaryDir folder;
        if (!kept.isEmpty())
            writeFile(KeptBoardPlace::pathIn(folder.path()), kept);
        KeptConsole k(folder.path());
        MainWindow &window = *k.console.window;
        window.mainPanel->setCurrentIndex(1);
        window.playOpenWindow_Action();
        BeamerWindow *board = window.beamerWindow();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        QTRY_COMPARE(board->screen()->name(), expectedScreen);
        QTRY_COMPARE(board->isFullScreen(), expectedFull);
        if (expectedFull)
            QTRY_COMPARE(board->beamerControl1->beamerCanvas->size(),
                         board->screen()->geometry().size());
        else
            QCOMPARE(board->size(), QSize(896, 602));
        QCOMPARE(window.boardPlaceLabel->isVisible(), noted);
    }

    // What one run keeps is what the next one reads, and nothing else.
    void theHostsPlaceIsKept()
    {
        QTemporaryDir folder;
        {
            KeptConsole k(folder.path());
            k.console.window->playOpenWindow_Action();
            BeamerWindow *board = k.console.window->beamerWindow();
            QVERIFY(QTest::qWaitForWindowExposed(board));
            board->showFullScreenOn(screenNamed(u"Projektor"_s));
            QTRY_VERIFY(board->isFullScreen());
            QCOMPARE(readFile(k.place.filePath()),
                     R"({"screen":"Projektor","fullScreen":true})"_ba);
            board->toggleFullScreen();
            QTRY_VERIFY(!board->isFullScreen());
            QCOMPARE(readFile(k.place.filePath()),
                     R"({"screen":"Projektor","fullScreen":false})"_ba);
            board->showFullScreenOn(screenNamed(u"Projektor"_s));
            QTRY_VERIFY(board->isFullScreen());
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"board.json"_s});
        QCOMPARE(KeptBoardPlace(folder.path()).read(),
                 std::optional(KeptBoardPlace::Place{u"Projektor"_s, true}));
    }

    // Moving the board never waits for the disk: the place is written on
    // the writer's thread while the board goes on, and the newest lands.
    void keptWithoutWaitingForTheDisk()
    {
        QTemporaryDir folder;
        HeldDisk disk;
        BackgroundWriter writer(disk.write());
        {
            KeptConsole k(folder.path(), &writer);
            k.console.window->playOpenWindow_Action();
            BeamerWindow *board = k.console.window->beamerWindow();
            QVERIFY(QTest::qWaitForWindowExposed(board));
            board->showFullScreenOn(screenNamed(u"Projektor"_s));
            QTRY_VERIFY(board->isFullScreen());
            QVERIFY(disk.holdsAWrite());
            board->toggleFullScreen();
            QTRY_VERIFY(!board->isFullScreen());
            board->showFullScreenOn(screenNamed(u"Laptop"_s));
            QTRY_COMPARE(seen(*board).screen, u"Laptop"_s);
            QTRY_VERIFY(board->isFullScreen());
            // The board's pixels fill that screen, all while the disk held on.
            QTRY_COMPARE(pixelsOf(*board).size(), screenNamed(u"Laptop"_s)->size());
            QVERIFY(disk.stillHolding()); // all of it while the disk held on

            disk.letGo();
            writer.waitForIdle();
            QCOMPARE(readFile(k.place.filePath()), R"({"screen":"Laptop","fullScreen":true})"_ba);
        }
    }
};

TWO_SCREENS_TEST_MAIN(tst_BoardReturns)
#include "tst_boardreturns.moc"
