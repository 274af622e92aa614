#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

// Watches the thread of the application object (the window's thread) for
// stalls, the time in which a key pressed would have waited. Two views of
// the same thing: on the thread itself, every delivery of an event is timed
// from its start to the start of the next one or to the thread going idle;
// from a thread of its own, a small event is posted every millisecond or so
// and the wait until it is handled is noted (this also sees a handler that
// delivers events of its own while it holds the thread up, such as a paint
// inside a long step). The longest stall comes with the place it happened,
// "<class> \"<object name>\" <event>". Create it on the window's thread,
// with the application running.
class StallWatchdog : public QObject
{
public:
    struct Stall
    {
        double ms = 0;
        QString where;
        qint64 endNs = 0; // when it ended, on the steady clock
    };

    explicit StallWatchdog(int periodMs = 1);
    ~StallWatchdog() override;

    // The longest stall since the start or the last reset().
    Stall longest() const;
    // The longest stall that ended within [fromNs, toNs) of the steady clock.
    Stall longestBetween(qint64 fromNs, qint64 toNs) const;
    void reset();

    static qint64 nowNs();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch();
    void ticked();
    // On the window's thread: the step that began at mstepNs ends now.
    void endStep(qint64 now);
    void note(const Stall &stall);

    const int mperiodMs;
    // Only the window's thread: the step being delivered, and since when.
    qint64 mstepNs = 0;
    QString mstepWhere;
    bool midle = true;

    mutable std::mutex mmutex;
    QString mdelivering; // for the watching thread: what the window's thread does
    bool mpending = false;
    qint64 mpostedNs = 0;
    QHash<QString, int> msamples; // while a tick waits: what the thread was seen doing
    QList<Stall> mstalls;         // every stall of a few milliseconds or more
    Stall mlongest;
    std::atomic<bool> mstopping{false};
    std::thread mthread;
};
