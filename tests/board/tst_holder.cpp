#include "board/BeamerControlHolder.h"
#include "board/beamerControl.h"
#include "questions/App.h"

#include <QTemporaryDir>
#include <QTest>

class tst_Holder : public QObject
{
    Q_OBJECT

private slots:
    void startValues()
    {
        BeamerControlHolder h;
        QCOMPARE(h.state(), 0);
        QCOMPARE(h.xMiddleWrongCount(), -1);
        QVERIFY(h.logoLabel1Text.isEmpty() && h.logoLabel2Text.isEmpty() &&
                h.multiplyerText.isEmpty());
        QVERIFY(!h.question);
        QCOMPARE(h.leftWrong + h.rightWrong + h.leftPoints + h.rightPoints + h.openPoints, 0);
        QVERIFY(h.beamerControls.isEmpty());
        h.repaint(); // no views: nothing to do
    }

    void settersClampAndStore_data()
    {
        QTest::addColumn<qint64>("written");
        QTest::addColumn<qint64>("crossesRead");
        QTest::newRow("7") << qint64(7) << qint64(3);
        QTest::newRow("2") << qint64(2) << qint64(2);
        QTest::newRow("-1") << qint64(-1) << qint64(-1);
        QTest::newRow("minimum") << qint64(INT64_MIN) << qint64(INT64_MIN);
    }
    void settersClampAndStore()
    {
        QFETCH(qint64, written);
        BeamerControlHolder h;
        h.setXMiddleWrongCount(written);
        QTEST(h.xMiddleWrongCount(), "crossesRead");
        h.setState(written);
        QCOMPARE(h.state(), written); // no range check
    }

    void viewsRegisterAndRepaintOnRequest()
    {
        QTemporaryDir tmp;
        App app(tmp.path());
        app.createBeamerControlHolder();
        BeamerControlHolder &h = *app.beamerControlHolder();

        beamerControl preview;
        preview.resize(200, 100);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        {
            auto board = std::make_unique<beamerControl>();
            QCOMPARE(h.beamerControls, (QList<beamerControl *>{&preview, board.get()}));
            board->Event_Close();
            board->Event_Close(); // closing twice is harmless
            QCOMPARE(h.beamerControls, QList<beamerControl *>{&preview});
        }
        QCOMPARE(h.beamerControls, QList<beamerControl *>{&preview});

        // A plain field write shows nothing until a repaint is asked for,
        // which is deferred to the event loop.
        int paints = 0;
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
        QCoreApplication::processEvents();
        paints = 0;
        h.leftPoints = 10;
        QCoreApplication::processEvents();
        QCOMPARE(paints, 0);
        h.repaint();
        QCOMPARE(paints, 0);
        QTRY_COMPARE(paints, 1);
    }
};

QTEST_MAIN(tst_Holder)
#include "tst_holder.moc"
