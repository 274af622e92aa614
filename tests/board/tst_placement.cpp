/*
 * Checks on a two-screen setup that the board window reopens where it last stood, and that it
 * falls back to the main screen when its remembered screen is gone. The first test moves the board
 * full screen to the second screen, closes it and reads the main window's recorded placement. It
 * then reopens the board, and repeats the round with a windowed geometry. The second test shows a
 * standalone board at a placement naming an absent screen.
 */
#include "ConsoleFixture.h"
#include "TwoScreens.h"
#include "board/BoardPlacement.h"
#include "board/ui/BeamerWindow.h"
#include "board/ui/beamerControl.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// The screen that is not the main one.
QScreen *otherScreen()
{
    // Returns the first screen that is not the primary one, or null when there is only one; each
    // caller checks the result with QVERIFY.
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (screen != QGuiApplication::primaryScreen())
            return screen;
    }
    return nullptr;
}
} // namespace

class tst_Placement : public QObject
{
    Q_OBJECT

private slots:
    // Both tests need a second screen, so a failure here stops them before otherScreen can hand
    // them null.
    void initTestCase() { QCOMPARE(QGuiApplication::screens().size(), 2); }

    // Closed and opened again mid-show: the same screen, size and mode.
    void reopenedBoardComesBackWhereItWas()
    {
        ConsoleFixture console;
        MainWindow &window = *console.window;
        QScreen *beamer = otherScreen();
        QVERIFY(beamer);
        const QSize beamerSize = beamer->geometry().size();

        window.playOpenWindow_Action();
        BeamerWindow *board = window.beamerWindow();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        // A new board opens on the primary screen, so the later comparison with beamer shows that
        // showFullScreenOn really moved it.
        QCOMPARE(board->screen(), QGuiApplication::primaryScreen());
        board->showFullScreenOn(beamer);
        QTRY_VERIFY(board->isFullScreen());
        QTRY_COMPARE(board->screen(), beamer);
        QTRY_COMPARE(board->beamerControl1->beamerCanvas->size(), beamerSize);

        board->close();
        // The recorded placement is read only once the main window has let go of the closed board.
        QTRY_VERIFY(!window.beamerWindow());
        QCOMPARE(window.boardPlacement().screenName, beamer->name());
        QVERIFY(window.boardPlacement().fullScreen);

        window.playOpenWindow_Action();
        board = window.beamerWindow();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        QTRY_VERIFY(board->isFullScreen());
        QCOMPARE(board->screen(), beamer);
        QTRY_COMPARE(board->beamerControl1->beamerCanvas->size(), beamerSize);

        // Out of full screen at a size of the host's choosing, then again.
        board->showNormal();
        QTRY_VERIFY(!board->isFullScreen());
        // The rectangle is relative to the beamer screen: with its top-left at (1920, 0), chosen
        // becomes 2020,80 at 1000x560.
        const QRect chosen = QRect(100, 80, 1000, 560).translated(beamer->geometry().topLeft());
        board->setGeometry(chosen);
        QTRY_COMPARE(board->geometry(), chosen);
        board->close();
        window.playOpenWindow_Action();
        board = window.beamerWindow();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        QVERIFY(!board->isFullScreen());
        QCOMPARE(board->screen(), beamer);
        QTRY_COMPARE(board->geometry(), chosen);
        board->close();
    }

    void boardOfAGoneScreenOpensOnTheMainScreen()
    {
        ConsoleFixture console;
        BeamerWindow board(*console.app->beamerControlHolder(), console.app->questions);
        // The placement names a screen that this two-screen setup lacks, so showAt has to fall
        // back to the primary screen.
        BoardPlacement gone{true, u"HDMI-2"_s, {3000, 0, 1024, 768}, true};
        board.showAt(gone);
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        QVERIFY(!board.isFullScreen());
        QCOMPARE(board.screen(), QGuiApplication::primaryScreen());
        QCOMPARE(board.size(), QSize(896, 602));
        const QPoint offCentre = board.geometry().center() -
                                 QGuiApplication::primaryScreen()->availableGeometry().center();
        // A tolerance of 4 pixels, summed over x and y, allows for rounding when the window is
        // centred.
        QVERIFY2(offCentre.manhattanLength() <= 4, "centred on the main screen");
        board.close();
    }
};

TWO_SCREENS_TEST_MAIN(tst_Placement)
#include "tst_placement.moc"
