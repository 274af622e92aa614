#include "StallWatchdog.h"

#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

// The watchdog the stall benchmarks rely on: it must see a block of the
// window's thread, measure it, and name where it happened.
class tst_StallWatchdog : public QObject
{
    Q_OBJECT

private slots:
    // Two deliberate blocks, 30 and 50 ms, in timers of their own: the
    // longer one is reported, with its timer's name; the shorter one can
    // still be found by the time it ended.
    void reportsTheLongestBlockAndWhere()
    {
        StallWatchdog watchdog;
        QTimer shortBlock;
        shortBlock.setObjectName(u"kurz"_s);
        QTimer longBlock;
        longBlock.setObjectName(u"lang"_s);
        for (QTimer *t : {&shortBlock, &longBlock})
            t->setSingleShot(true);
        qint64 shortEnd = 0;
        connect(&shortBlock, &QTimer::timeout, this, [&] {
            QThread::msleep(30);
            shortEnd = StallWatchdog::nowNs();
        });
        connect(&longBlock, &QTimer::timeout, this, [] { QThread::msleep(50); });
        shortBlock.start(50);
        longBlock.start(250);
        QEventLoop loop; // as the program waits for events: idle in between
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();

        const StallWatchdog::Stall stall = watchdog.longest();
        QVERIFY2(stall.ms >= 50, qPrintable(QString::number(stall.ms)));
        QVERIFY2(stall.where.contains(u"\"lang\""_s), qPrintable(stall.where));
        QVERIFY2(stall.where.contains(u"Timer"_s), qPrintable(stall.where));

        const StallWatchdog::Stall first =
            watchdog.longestBetween(shortEnd - 1'000'000, shortEnd + 100'000'000);
        QVERIFY2(first.ms >= 30, qPrintable(QString::number(first.ms)));
        QVERIFY2(first.where.contains(u"\"kurz\""_s), qPrintable(first.where));

        watchdog.reset();
        QCOMPARE(watchdog.longest().ms, 0.0);
    }
};

QTEST_GUILESS_MAIN(tst_StallWatchdog)
#include "tst_stallwatchdog.moc"
