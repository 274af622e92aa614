/*
 * Tests for the board window and its board views. Each test gets a fresh App on its own temporary
 * folder, with the board-state holder created first. The checks cover how the window opens and
 * sizes itself, how views register with the holder, and that repaints happen only on request from
 * the event loop. They also cover how closing is reported to the host, the full-screen keys and
 * double-click, pointer hiding, the context menu, and falling back to the primary screen when the
 * board's screen goes away.
 */
#include "board/BeamerControlHolder.h"
#include "board/ui/BeamerWindow.h"
#include "board/ui/beamerControl.h"
#include "common/ui/MessageBox.h"
#include "questions/App.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// Records every window it is handed, so a test can see what the board window reports to its host
// when it closes.
class FakeHost : public QWidget, public BeamerWindowHost
{
public:
    void setBeamerWindow(BeamerWindow *window) override { calls << window; }
    QList<BeamerWindow *> calls;
};
} // namespace

class tst_BeamerWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    std::unique_ptr<App> app;

private slots:
    // A new App per test keeps board state from leaking between tests. The holder is created here
    // because every window and view below dereferences it.
    void init()
    {
        app = std::make_unique<App>(tmp.path(), &MessageBox::showOver);
        app->createBeamerControlHolder();
    }
    // Destroys the App after each test, and with it the holder and any state a test left in it.
    void cleanup() { app.reset(); }

    void opensWithItsSettingsAndFillsWithTheBoard()
    {
        auto *window = new BeamerWindow(*app->beamerControlHolder(), app->questions);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), u"Beamer"_s);
        // Its opening size of 896 x 602 where the screen has room for it and
        // a frame; on this 800 x 600 screen as large as fits, in that shape.
        const QRect room = window->screen()->availableGeometry();
        QVERIFY(window->width() <= 896 && window->height() <= 602);
        QVERIFY(window->width() == 896 || window->height() + 40 < room.height());
        // Keeps the 896:602 shape within one pixel of height. For example, at width 800 the exact
        // height is about 537.4, and 537 gives |800·602 − 537·896| = 448 ≤ 896.
        QVERIFY(std::abs(window->width() * 602 - window->height() * 896) <= 896);
        QVERIFY(room.contains(window->geometry()));
        QCOMPARE(window->minimumSize(), QSize(400, 64));
        QCOMPARE(window->maximumSize(), QSize(32000, 32000));
        QCOMPARE(window->palette().color(QPalette::Window), QColor(8, 8, 9));
        QVERIFY(!window->isFullScreen());
        QCOMPARE(window->beamerControl1->geometry(), window->rect());
        QCOMPARE(window->beamerControl1->beamerCanvas->geometry(), window->rect());

        // Shrinks the window to its minimum size. QTRY waits through the event loop until the
        // canvas has followed.
        window->resize(400, 64);
        QTRY_COMPARE(window->beamerControl1->beamerCanvas->size(), QSize(400, 64));
        const QImage shot = window->grab().toImage();
        QCOMPARE(shot.size(), QSize(400, 64));
        window->close();
    }

    // Each board view registers with the board state when it opens, leaves
    // when it closes (twice is harmless), and paints only when a repaint is
    // asked for, later, from the event loop.
    void viewsRegisterAndRepaintOnRequest()
    {
        BeamerControlHolder &h = *app->beamerControlHolder();

        // Registered first, so it leads the holder's list, which keeps registration order.
        beamerControl preview(*app->beamerControlHolder(), app->questions);
        preview.resize(200, 100);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        {
            auto board =
                std::make_unique<beamerControl>(*app->beamerControlHolder(), app->questions);
            QCOMPARE(h.beamerControls, (QList<BoardView *>{&preview, board.get()}));
            board->Event_Close();
            // A second close changes nothing: the list still holds only the preview.
            board->Event_Close();
            QCOMPARE(h.beamerControls, QList<BoardView *>{&preview});
        }
        // Destroying a view that has already left does not touch the list again.
        QCOMPARE(h.beamerControls, QList<BoardView *>{&preview});

        int paints = 0;
        // Counts Paint events on the canvas. It returns false, so the painting itself still
        // happens.
        struct Counter : QObject
        {
            int *n;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint)
                    ++*n;
                return false;
            }
        } counter;
        counter.n = &paints;
        preview.beamerCanvas->installEventFilter(&counter);
        // Flushes the paints from showing, so the counter starts at zero after this.
        QCoreApplication::processEvents();
        paints = 0;
        // Changing board state alone never paints.
        h.leftPoints = 10;
        QCoreApplication::processEvents();
        QCOMPARE(paints, 0);
        h.repaint();
        // repaint() does not paint at once. QTRY then sees exactly one paint arrive from the event
        // loop.
        QCOMPARE(paints, 0);
        QTRY_COMPARE(paints, 1);
    }

    void closingTellsTheHostAndLeavesTheHolder()
    {
        BeamerControlHolder &holder = *app->beamerControlHolder();
        beamerControl preview(*app->beamerControlHolder(), app->questions);
        FakeHost host;
        QPointer<BeamerWindow> window =
            new BeamerWindow(*app->beamerControlHolder(), app->questions);
        window->delegateMainWindow = &host;
        window->show();
        // The preview and the window's own view.
        QCOMPARE(holder.beamerControls.size(), 2);

        // Set before closing to prove that closing leaves them alone.
        holder.setState(3);
        holder.leftPoints = 42;
        window->close();
        // The host is told exactly once, with nullptr, that the window is gone.
        QCOMPARE(host.calls, QList<BeamerWindow *>{nullptr});
        QCOMPARE(holder.beamerControls, QList<BoardView *>{&preview});
        QTRY_VERIFY(!window); // deleted
        // The board state is untouched by the window's life.
        QCOMPARE(holder.state(), 3);
        QCOMPARE(holder.leftPoints, 42);
        // Repainting must still work with only the preview left in the holder.
        holder.repaint();
    }

    void fullScreenCommands()
    {
        BeamerWindow window(*app->beamerControlHolder(), app->questions);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key_F11);
        QTRY_VERIFY(window.isFullScreen());
        // Escape is the round's key (it stops the sounds): the board stays.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isFullScreen());
        QTest::keyClick(&window, Qt::Key_F11);
        QTRY_VERIFY(!window.isFullScreen());
        // A double click on the canvas is another way into full screen.
        QTest::mouseDClick(window.beamerControl1->beamerCanvas, Qt::LeftButton);
        QTRY_VERIFY(window.isFullScreen());
        QTest::keyClick(&window, Qt::Key_F11);
        QTRY_VERIFY(!window.isFullScreen());
        // Outside full screen, Escape does not close the window either.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
    }

    void pointerHidesOverFullScreenBoard()
    {
        BeamerWindow window(*app->beamerControlHolder(), app->questions);
        // Shortened so that QTRY sees the pointer hide quickly.
        window.cursorHideTimer().setInterval(10);
        window.show();
        window.toggleFullScreen();
        QTRY_COMPARE(window.cursor().shape(), Qt::BlankCursor);
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window.beamerControl1->beamerCanvas, &move);
        // Moving the pointer shows it at once; the timer then hides it again.
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        QTRY_COMPARE(window.cursor().shape(), Qt::BlankCursor);
        window.toggleFullScreen();
        // Leaving full screen brings the pointer back for good.
        QTRY_COMPARE(window.cursor().shape(), Qt::ArrowCursor);
    }

    void contextMenuOffersFullScreenAndScreens()
    {
        BeamerWindow window(*app->beamerControlHolder(), app->questions);
        window.show();
        QMenu menu;
        window.fillContextMenu(menu);
        QStringList captions;
        const auto actions = menu.actions();
        for (QAction *a : actions) {
            if (!a->isSeparator())
                captions << a->text();
        }
        const QScreen *screen = QGuiApplication::primaryScreen();
        // One entry for full screen plus one per screen, named with its size. The expected list
        // assumes the primary screen is the only one.
        QCOMPARE(captions, (QStringList{u"Vollbild"_s, u"%1 (%2 × %3)"_s.arg(screen->name())
                                                           .arg(screen->size().width())
                                                           .arg(screen->size().height())}));
        QCOMPARE(actions.first()->shortcut(), QKeySequence(Qt::Key_F11));
        actions.first()->trigger();
        QTRY_VERIFY(window.isFullScreen());
        actions.last()->trigger(); // to the same screen, staying full screen
        QTRY_VERIFY(window.isFullScreen());
        // In full screen, the first entry says how to leave it.
        QMenu again;
        window.fillContextMenu(again);
        QCOMPARE(again.actions().first()->text(), u"Vollbild verlassen"_s);
        again.actions().first()->trigger();
        QTRY_VERIFY(!window.isFullScreen());
    }

    void unpluggedScreenFallsBackToPrimary()
    {
        BeamerWindow window(*app->beamerControlHolder(), app->questions);
        window.show();
        window.toggleFullScreen();
        QTRY_VERIFY(window.isFullScreen());
        // Any screen other than the board's own is ignored.
        window.screenRemoved(nullptr); // some other screen: nothing happens
        QVERIFY(window.isFullScreen());
        // Losing its own screen takes the board out of full screen. It stays visible and moves to
        // the primary screen.
        window.screenRemoved(window.screen());
        QTRY_VERIFY(!window.isFullScreen());
        QVERIFY(window.isVisible());
        QCOMPARE(window.screen(), QGuiApplication::primaryScreen());
    }
};

QTEST_MAIN(tst_BeamerWindow)
#include "tst_beamerwindow.moc"
