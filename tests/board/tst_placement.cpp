#include "ConsoleFixture.h"
#include "TwoScreens.h"
#include "board/BeamerWindow.h"
#include "board/BoardPlacement.h"
#include "board/beamerControl.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(BoardPlacement)
Q_DECLARE_METATYPE(BoardPlacement::Target)

namespace {
// The screen that is not the main one.
QScreen *otherScreen()
{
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
    void initTestCase() { QCOMPARE(QGuiApplication::screens().size(), 2); }

    void targetAmongScreens_data()
    {
        QTest::addColumn<BoardPlacement>("placement");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("never closed") << BoardPlacement{} << -1 << QRect() << false;
        QTest::newRow("same screen, full screen")
            << BoardPlacement{true, u"Beamer"_s, {1400, 50, 896, 602}, true} << 1
            << QRect(1400, 50, 896, 602) << true;
        QTest::newRow("same screen, a window")
            << BoardPlacement{true, u"Laptop"_s, {10, 20, 500, 300}, false} << 0
            << QRect(10, 20, 500, 300) << false;
        QTest::newRow("screen unplugged")
            << BoardPlacement{true, u"HDMI-2"_s, {3000, 0, 896, 602}, true} << -1 << QRect()
            << false;
        QTest::newRow("resolution lowered: kept on that screen")
            << BoardPlacement{true, u"Beamer"_s, {2000, 300, 1600, 900}, false} << 1
            << QRect(1366, 0, 1024, 768) << false;
        QTest::newRow("partly off its screen: pushed in")
            << BoardPlacement{true, u"Beamer"_s, {2200, 500, 400, 400}, true} << 1
            << QRect(1990, 368, 400, 400) << true;
    }
    void targetAmongScreens()
    {
        QFETCH(BoardPlacement, placement);
        QFETCH(int, screen);
        QFETCH(QRect, geometry);
        QFETCH(bool, fullScreen);
        const BoardPlacement::Target target = placement.targetAmong(
            {{u"Laptop"_s, {0, 0, 1366, 768}}, {u"Beamer"_s, {1366, 0, 1024, 768}}});
        QCOMPARE(target.screen, screen);
        QCOMPARE(target.geometry, geometry);
        QCOMPARE(target.fullScreen, fullScreen);
    }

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
        QCOMPARE(board->screen(), QGuiApplication::primaryScreen());
        board->showFullScreenOn(beamer);
        QTRY_VERIFY(board->isFullScreen());
        QTRY_COMPARE(board->screen(), beamer);
        QTRY_COMPARE(board->beamerControl1->beamerCanvas->size(), beamerSize);

        board->close();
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
        BeamerWindow board;
        BoardPlacement gone{true, u"HDMI-2"_s, {3000, 0, 1024, 768}, true};
        board.showAt(gone);
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        QVERIFY(!board.isFullScreen());
        QCOMPARE(board.screen(), QGuiApplication::primaryScreen());
        QCOMPARE(board.size(), QSize(896, 602));
        const QPoint offCentre = board.geometry().center() -
                                 QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY2(offCentre.manhattanLength() <= 4, "centred on the main screen");
        board.close();
    }
};

TWO_SCREENS_TEST_MAIN(tst_Placement)
#include "tst_placement.moc"
