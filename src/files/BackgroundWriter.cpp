/*
 * Runs file writes and removals on one worker thread fed by a queue under mmutex. write and remove
 * add a job and wake the thread; run takes one job at a time, does the disk work outside the lock,
 * and posts written back to the writer's own thread. An empty queue with mbusy false is the idle
 * state that waitForIdle waits for through mdone. The destructor sets mstopping and joins once the
 * queue is drained.
 */
#include "BackgroundWriter.h"

#include "AtomicFile.h"
#include "files/AtomicFile.h"

#include <QCoreApplication>
#include <QFile>

#include <chrono>

BackgroundWriter::BackgroundWriter(WriteFunction write, QObject *parent)
    : QObject(parent), mwrite(write ? std::move(write) : &AtomicFile::write)
{
    // The thread starts in the body, after every member it uses has been constructed.
    mthread = std::thread([this] { run(); });
}

BackgroundWriter::~BackgroundWriter()
{
    {
        const std::lock_guard lock(mmutex);
        mstopping = true;
    }
    mwake.notify_one();
    mthread.join(); // every job given still runs: a quit keeps the last state
}

void BackgroundWriter::write(const QString &path, const QByteArray &bytes)
{
    add({path, bytes, false});
}

void BackgroundWriter::remove(const QString &path)
{
    add({path, {}, true});
}

void BackgroundWriter::add(Job job)
{
    {
        const std::lock_guard lock(mmutex);
        // An older job for the same file that has not started yet would only
        // be overwritten: it goes, and the new one queues behind the others.
        std::erase_if(mjobs, [&](const Job &waiting) { return waiting.path == job.path; });
        mjobs.push_back(std::move(job));
    }
    mwake.notify_one();
}

void BackgroundWriter::waitForIdle()
{
    {
        std::unique_lock lock(mmutex);
        mdone.wait(lock, [this] { return mjobs.empty() && !mbusy; });
    }
    // Outcomes the worker has posted are delivered now, before returning, rather than whenever the
    // event loop next runs.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

bool BackgroundWriter::waitForIdle(int timeoutMs)
{
    bool idle = false;
    {
        std::unique_lock lock(mmutex);
        idle = mdone.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return mjobs.empty() && !mbusy; });
    }
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    return idle;
}

void BackgroundWriter::run()
{
    std::unique_lock lock(mmutex);
    for (;;) {
        mwake.wait(lock, [this] { return !mjobs.empty() || mstopping; });
        // Jobs still queued at stop are carried out first; the thread returns only on an empty
        // queue.
        if (mjobs.empty())
            return; // stopping, and nothing left to write
        const Job job = std::move(mjobs.front());
        mjobs.pop_front();
        mbusy = true;
        // The lock is released during the slow disk work, so add can queue and replace jobs
        // meanwhile.
        lock.unlock();

        if (job.removal) {
            // A removal emits no written signal.
            QFile::remove(job.path);
        } else {
            const bool saved = mwrite(job.path, job.bytes);
            const QString reason =
                saved ? QString() : AtomicFile::writeFailureReason(job.path, job.bytes.size());
            // Queued to the writer's own thread, so receivers of written run there and not on the
            // worker.
            QMetaObject::invokeMethod(
                this, [this, path = job.path, saved, reason] { emit written(path, saved, reason); },
                Qt::QueuedConnection);
        }

        lock.lock();
        mbusy = false;
        // Waiters wake only when a job ends with nothing left queued.
        if (mjobs.empty())
            mdone.notify_all();
    }
}
