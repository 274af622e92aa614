/*
 * Measures how long the thread that owns the watchdog stays away from its event loop. An event
 * filter on the application dates each delivered event as the start of a step, and the
 * dispatcher's aboutToBlock ends the step. Steps of 4 ms or more become Stalls. Meanwhile a
 * watcher thread posts a queued tick every period and, while the tick waits, samples which event
 * is being delivered. When the tick runs, its wait becomes a stall labelled with the event seen
 * most often. mmutex guards the stall list, the longest stall, the samples and the current label
 * that both threads touch.
 */
#include "StallWatchdog.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>

#include <chrono>

namespace {
// Stalls at least this long are kept with their end, so that a part of the
// run (the first second) can be asked for afterwards.
constexpr qint64 keptFromNs = 4'000'000;
} // namespace

StallWatchdog::StallWatchdog(int periodMs) : mperiodMs(periodMs)
{
    // The filter sees events delivered through the application object; the dispatcher taken is the
    // one of this object's thread, so construct it on the thread to watch.
    QCoreApplication::instance()->installEventFilter(this);
    // The thread going idle ends the step it was delivering.
    auto *dispatcher = QAbstractEventDispatcher::instance(thread());
    // Ends the step that just ran. Setting midle then makes the next event's endStep skip the idle
    // time before it.
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        endStep(nowNs());
        midle = true;
    });
    mthread = std::thread([this] { watch(); });
}

StallWatchdog::~StallWatchdog()
{
    // Set before join; the watcher can sleep up to one more period before it sees the flag.
    mstopping = true;
    mthread.join();
    QCoreApplication::instance()->removeEventFilter(this);
}

qint64 StallWatchdog::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

StallWatchdog::Stall StallWatchdog::longest() const
{
    std::lock_guard lock(mmutex);
    return mlongest;
}

StallWatchdog::Stall StallWatchdog::longestBetween(qint64 fromNs, qint64 toNs) const
{
    std::lock_guard lock(mmutex);
    Stall result;
    for (const Stall &s : mstalls) {
        // Chosen by end time in [fromNs, toNs); if none matches, the result is the default Stall.
        if (s.endNs >= fromNs && s.endNs < toNs && s.ms > result.ms)
            result = s;
    }
    return result;
}

void StallWatchdog::reset()
{
    std::lock_guard lock(mmutex);
    mlongest = {};
    mstalls.clear();
}

void StallWatchdog::note(const Stall &stall)
{
    // The caller holds the lock.
    mstalls << stall;
    if (stall.ms > mlongest.ms)
        mlongest = stall;
}

void StallWatchdog::endStep(qint64 now)
{
    // An event at t followed by the next event, or by going idle, at t + 6 ms records 6 ms under
    // mstepWhere; under 4 ms nothing is kept.
    if (midle || now - mstepNs < keptFromNs)
        return;
    std::lock_guard lock(mmutex);
    note({(now - mstepNs) / 1e6, mstepWhere, now});
}

bool StallWatchdog::eventFilter(QObject *watched, QEvent *event)
{
    const qint64 now = nowNs();
    // Every delivery closes the step before it, so a step runs from one event to the next event or
    // to going idle.
    endStep(now);
    if (watched == this) {
        midle = true; // the watchdog's own tick: the thread is free
        return false;
    }
    static const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
    // Labels read like `QPushButton "ok" MouseButtonPress`; a type with no enum name is shown by
    // its number.
    const char *type = types.valueToKey(event->type());
    QString where = QString::fromLatin1(watched->metaObject()->className());
    if (!watched->objectName().isEmpty())
        where += u" \"" + watched->objectName() + u'"';
    where += u' ' + (type ? QString::fromLatin1(type) : QString::number(int(event->type())));
    mstepNs = now;
    mstepWhere = where;
    midle = false;
    std::lock_guard lock(mmutex);
    // Under the lock because the watcher thread reads the label to sample it.
    mdelivering = std::move(where);
    return false;
}

void StallWatchdog::watch()
{
    while (!mstopping) {
        std::this_thread::sleep_for(std::chrono::milliseconds(mperiodMs));
        std::unique_lock lock(mmutex);
        // The tick is still queued, so the thread has not got back to its loop: count what it is
        // delivering, once per period.
        if (mpending) {
            if (!mdelivering.isEmpty())
                ++msamples[mdelivering];
            continue;
        }
        mpending = true;
        mpostedNs = nowNs();
        msamples.clear();
        lock.unlock();
        // Queued, so ticked() runs on this object's thread only when its loop reaches the tick;
        // the lock is released first.
        QMetaObject::invokeMethod(
            this, [this] { ticked(); }, Qt::QueuedConnection);
    }
}

void StallWatchdog::ticked()
{
    const qint64 now = nowNs();
    std::lock_guard lock(mmutex);
    mpending = false;
    const qint64 waited = now - mpostedNs;
    // A wait under 4 ms is ordinary latency and is not kept.
    if (waited < keptFromNs)
        return;
    // What the thread was seen doing most often while the tick waited.
    Stall stall{waited / 1e6, mdelivering, now};
    int most = 0;
    for (auto it = msamples.cbegin(); it != msamples.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            stall.where = it.key();
        }
    }
    note(stall);
}
