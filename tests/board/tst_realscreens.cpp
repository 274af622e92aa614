// The board on an X server with two real screens, "Laptop" and "Projektor"
// (tests/screens-fixture.sh: the dummy driver, xrandr monitors, openbox as
// window manager): placed by the check's buttons, back after a kill at
// moments of a round, away and back with an unplugged projector. What the
// guests would see is read from the screen itself, the Projektor's area.
#include "ConsoleFixture.h"
#include "Files.h"
#include "KeptConsole.h"
#include "Marks.h"
#include "ModalAnswerer.h"
#include "board/BeamerControlHolder.h"
#include "board/KeptBoardPlace.h"
#include "board/ui/BeamerWindow.h"
#include "console/ui/TechnikCheck.h"
#include "play/RoundFile.h"
#include "play/ui/playControl.h"
#include "startup/Startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString projectorMonitor = u"1920/500x1080/280+1366+0"_s;

QScreen *screenNamed(const QString &name)
{
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

bool xrandr(const QStringList &arguments)
{
    return QProcess::execute(u"xrandr"_s, arguments) == 0;
}

// The projector as the guests see it: the pixels of its area of the screen.
QImage projectorPicture()
{
    QScreen *projector = screenNamed(u"Projektor"_s);
    return projector ? projector->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32)
                     : QImage();
}

// The projector's picture once it has stopped changing (the multiplier's
// pause, the window manager's last move): two grabs a moment apart agree.
QImage steadyProjectorPicture()
{
    QImage last = projectorPicture();
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(250);
        QImage now = projectorPicture();
        if (!now.isNull() && now == last)
            return now;
        last = std::move(now);
    }
    return {};
}

// A board with something on it, not an empty area of the screen: more than
// a few colours.
bool showsABoard(const QImage &picture)
{
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height() && colours.size() < 8; y += 4) {
        for (int x = 0; x < picture.width(); x += 4)
            colours.insert(picture.pixel(x, y));
    }
    return colours.size() >= 8;
}

QImage uniform(QSize size, QRgb colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

qsizetype differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    qsizetype count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *left = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *right = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            count += left[x] != right[x];
    }
    return count;
}

// A text's own rendering is on the screen where it stands, nothing covers
// it: the pixels of its letters (the darkest of its own picture) are there.
// Its background is its parent's, which a grab of the label alone lacks.
bool visibleOnScreen(QWidget &widget)
{
    const QImage own = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = widget.mapToGlobal(QPoint()) - widget.screen()->geometry().topLeft();
    const QImage shown = widget.screen()
                             ->grabWindow(0, at.x(), at.y(), widget.width(), widget.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (own.size() != shown.size())
        return false;
    const auto darkness = [](QRgb c) { return 3 * 255 - qRed(c) - qGreen(c) - qBlue(c); };
    int darkest = 0;
    for (int y = 0; y < own.height(); ++y) {
        for (int x = 0; x < own.width(); ++x)
            darkest = std::max(darkest, darkness(own.pixel(x, y)));
    }
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b)) <=
               24;
    };
    int ink = 0;
    int inkShown = 0;
    for (int y = 0; y < own.height(); ++y) {
        for (int x = 0; x < own.width(); ++x) {
            if (darkness(own.pixel(x, y)) < darkest - 24)
                continue;
            ++ink;
            inkShown += near(own.pixel(x, y), shown.pixel(x, y));
        }
    }
    return ink > 20 && inkShown == ink;
}

// The board on `screen`, as the window system shows it once the move settled.
bool settledOn(BeamerWindow &board, const QString &screen, bool fullScreen)
{
    const bool settled = QTest::qWaitFor(
        [&] {
            return board.screen()->name() == screen && board.isFullScreen() == fullScreen &&
                   (!fullScreen || board.geometry() == board.screen()->geometry());
        },
        10000);
    if (!settled) {
        qWarning("the board stands on %s at %d,%d %dx%d, %s, not on %s",
                 qPrintable(board.screen()->name()), board.x(), board.y(), board.width(),
                 board.height(),
                 board.isFullScreen()  ? "full screen"
                 : board.isMinimized() ? "minimised"
                                       : "windowed",
                 qPrintable(screen));
    }
    return settled;
}
} // namespace

class tst_RealScreens : public QObject
{
    Q_OBJECT

public:
    explicit tst_RealScreens(QString unavailable) : munavailable(std::move(unavailable)) {}

private slots:
    void initTestCase()
    {
        if (!munavailable.isEmpty())
            QSKIP(qPrintable(u"no X server with two screens: "_s + munavailable));
        QVERIFY(screenNamed(u"Laptop"_s));
        QCOMPARE(QGuiApplication::primaryScreen()->name(), u"Laptop"_s);
        QCOMPARE(screenNamed(u"Laptop"_s)->geometry(), QRect(0, 0, 1366, 768));
    }

    // Every test starts with the projector plugged in.
    void init()
    {
        if (!screenNamed(u"Projektor"_s))
            QVERIFY(xrandr({u"--setmonitor"_s, u"Projektor"_s, projectorMonitor, u"none"_s}));
        QTRY_VERIFY(screenNamed(u"Projektor"_s));
        QCOMPARE(screenNamed(u"Projektor"_s)->geometry(), QRect(1366, 0, 1920, 1080));
    }

    void killedAndRestored_data()
    {
        QTest::addColumn<QString>("mode");
        // Steps of the round script, or "intro": the first question played,
        // then the intro pressed.
        QTest::addColumn<QString>("moment");
        QTest::newRow("question picked") << u"full"_s << u"1"_s;
        QTest::newRow("right after a reveal") << u"full"_s << u"2"_s;
        QTest::newRow("after a wrong answer") << u"full"_s << u"3"_s;
        QTest::newRow("second reveal") << u"full"_s << u"4"_s;
        QTest::newRow("points given") << u"full"_s << u"5"_s;
        QTest::newRow("withdrawn, the next one picked") << u"full"_s << u"7"_s;
        QTest::newRow("second question, other side wrong") << u"full"_s << u"9"_s;
        QTest::newRow("second question, points to the other side") << u"full"_s << u"11"_s;
        QTest::newRow("intro running") << u"full"_s << u"intro"_s;
        QTest::newRow("moved by menu and check buttons") << u"moves"_s << u"4"_s;
    }

    // The whole program killed at a moment of the round; started again and
    // told "Wiederherstellen", the projector shows the very pixels it showed
    // before, full screen where it stood. An intro cut off comes back as the
    // blank board it ends with, and stands still.
    void killedAndRestored()
    {
        QFETCH(QString, mode);
        QFETCH(QString, moment);
        QTemporaryDir folder;
        QImage before;
        {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QStringLiteral(BOARD_CHILD), {folder.path(), u"Projektor"_s, mode,
                                                      folder.filePath(u"child.png"_s), moment});
            QVERIFY(child.waitForStarted(30000));
            QByteArray said;
            QElapsedTimer clock;
            clock.start();
            while (!said.contains("PLAYING") && clock.elapsed() < 60000 &&
                   child.state() == QProcess::Running) {
                child.waitForReadyRead(1000);
                said += child.readAllStandardOutput();
            }
            QVERIFY2(said.contains("PLAYING"), said.constData());
            if (moment != u"intro"_s) {
                before = steadyProjectorPicture();
                QVERIFY(showsABoard(before));
            }
            QCOMPARE(child.state(), QProcess::Running);
            child.kill();
            QVERIFY(child.waitForFinished(30000));
        }
        QVERIFY(QFileInfo::exists(RoundFile::pathIn(folder.path())));
        QCOMPARE(readFile(KeptBoardPlace::pathIn(folder.path())),
                 R"({"screen":"Projektor","fullScreen":true})"_ba);

        ModalAnswerer answerer(u"Wiederherstellen"_s);
        bool placed = false;
        int tab = -1;
        QImage after;
        const int result = runProgram(*qApp, folder.path(), [&] {
            auto *window = qobject_cast<MainWindow *>(App::instance()->activeWindow());
            tab = window->mainPanel->currentIndex();
            if (BeamerWindow *board = window->beamerWindow())
                placed = settledOn(*board, u"Projektor"_s, true);
            after = steadyProjectorPicture();
            answerer.setButtonText(u"Beenden"_s);
            window->close();
        });
        QCOMPARE(result, 0);
        QCOMPARE(tab, 1); // "Spielen"
        QVERIFY(placed);
        QVERIFY2(!after.isNull(), "the restored board does not stand still");
        if (before.isNull()) { // the intro cut off: the blank board it ends with
            QVERIFY(qGray(after.pixel(0, 0)) < 32);
            const QImage blank = uniform(after.size(), after.pixel(0, 0));
            QVERIFY2(differingPixels(after, blank) == 0, "not the blank board");
        } else {
            const qsizetype differing = differingPixels(before, after);
            if (differing != 0) {
                before.save(QDir::temp().filePath(u"realscreens-before.png"_s));
                after.save(QDir::temp().filePath(u"realscreens-after.png"_s));
            }
            QVERIFY2(differing == 0, qPrintable(u"%1 pixels differ"_s.arg(differing)));
        }
    }

    void unpluggedAndPluggedIn_data()
    {
        QTest::addColumn<bool>("byCheck"); // placed by the check's buttons, else by the menu
        QTest::newRow("placed by the check's buttons") << true;
        QTest::newRow("placed by the board's menu") << false;
    }

    // The board placed on the projector; the projector unplugged: the board
    // waits on the laptop, windowed and off the console, whose note is seen.
    // Plugged in again: the projector shows the very pixels it showed.
    void unpluggedAndPluggedIn()
    {
        QFETCH(bool, byCheck);
        QTemporaryDir kept;
        KeptConsole k(kept.path());
        KeptBoardPlace &place = k.place;
        MainWindow &window = *k.console.window;
        window.mainPanel->setCurrentIndex(1);
        window.playOpenWindow_Action();
        BeamerWindow *board = window.beamerWindow();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        const auto keptIs = [&](const QString &screen, bool full) {
            return QTest::qWaitFor([&] {
                return readFile(place.filePath()) == KeptBoardPlace::toBytes({screen, full});
            });
        };
        if (byCheck) {
            // The host tries both screens by name, ending on the projector.
            TechnikCheck *check = window.openTechnikCheck();
            const auto screens = QGuiApplication::screens();
            for (const QString &name : {u"Laptop"_s, u"Projektor"_s}) {
                QPushButton *button = check->screenButtons.at(screens.indexOf(screenNamed(name)));
                QVERIFY2(button->text().contains(u"„%1“"_s.arg(name)), qPrintable(button->text()));
                button->click();
                QVERIFY(settledOn(*board, name, true));
                QVERIFY(keptIs(name, true));
            }
            check->close();
        } else {
            board->toggleFullScreen();
            board->moveToScreen(screenNamed(u"Projektor"_s));
            QVERIFY(settledOn(*board, u"Projektor"_s, true));
            QVERIFY(keptIs(u"Projektor"_s, true));
        }
        // A question on the board, one answer uncovered.
        playControl &panel = *window.playControl1;
        clickMark(*panel.questionsListbox->rows(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(App::instance()->beamerControlHolder()->state(),
                                  qint64(BeamerControlHolder::AnswerBoard), 10000);
        clickMark(*panel.answersListbox->rows(), 0);
        const QImage before = steadyProjectorPicture();
        QVERIFY(showsABoard(before));

        QVERIFY(xrandr({u"--delmonitor"_s, u"Projektor"_s}));
        QTRY_VERIFY(!screenNamed(u"Projektor"_s));
        QVERIFY(settledOn(*board, u"Laptop"_s, false));
        QScreen *laptop = screenNamed(u"Laptop"_s);
        QTRY_VERIFY2(
            board->isMinimized() || (laptop->availableGeometry().contains(board->frameGeometry()) &&
                                     !board->frameGeometry().intersects(window.frameGeometry())),
            qPrintable(u"board %1,%2 %3x%4, console %5,%6 %7x%8"_s.arg(board->frameGeometry().x())
                           .arg(board->frameGeometry().y())
                           .arg(board->frameGeometry().width())
                           .arg(board->frameGeometry().height())
                           .arg(window.frameGeometry().x())
                           .arg(window.frameGeometry().y())
                           .arg(window.frameGeometry().width())
                           .arg(window.frameGeometry().height())));
        QCOMPARE(window.boardPlaceLabel->text(),
                 u"„Projektor“ fehlt: Beamer-Fenster auf „Laptop“"_s);
        QTRY_VERIFY(visibleOnScreen(*window.boardPlaceLabel));
        QVERIFY(keptIs(u"Projektor"_s, true)); // the host's place stays kept

        QVERIFY(xrandr({u"--setmonitor"_s, u"Projektor"_s, projectorMonitor, u"none"_s}));
        QTRY_VERIFY(screenNamed(u"Projektor"_s));
        QVERIFY(settledOn(*board, u"Projektor"_s, true));
        QVERIFY(!window.boardPlaceLabel->isVisible());
        const QImage after = steadyProjectorPicture();
        QCOMPARE(differingPixels(before, after), 0);
    }

private:
    QString munavailable;
};

// On the fixture's X server when it runs; else the reason it does not.
int main(int argc, char *argv[])
{
    QString unavailable;
    const QString fixture = qEnvironmentVariable("REGIEMONITOR_SCREENS_DIR");
    const QByteArray display = readFile(fixture + u"/display"_s).trimmed();
    if (!display.isEmpty()) {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        unavailable = QString::fromUtf8(readFile(fixture + u"/unavailable"_s)).trimmed();
        if (unavailable.isEmpty())
            unavailable = u"the fixture tests/screens-fixture.sh did not run"_s;
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_RealScreens tc(unavailable);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_realscreens.moc"
