#include "files/AtomicFile.h"
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Replaces files on a thread of its own, so that a slow disk (a sync that
// takes a second on a busy USB stick) never holds up the console or the
// board. Jobs run in the order they were given; a job for a file that is
// still waiting is replaced by a newer one for the same file, since only
// the newest bytes matter, so the last state given always lands. Each
// write is atomic (AtomicFile::write): a crash leaves the
// last completed one. Destroying the writer waits for every job given.
class BackgroundWriter : public QObject
{
    Q_OBJECT

public:
    // Writes `bytes` to `path`; true when they are stored.
    using WriteFunction = std::function<bool(const QString &path, const QByteArray &bytes)>;

    // `write` is AtomicFile::write unless a test or a
    // benchmark passes a slower or failing one.
    explicit BackgroundWriter(WriteFunction write = {}, QObject *parent = nullptr);
    ~BackgroundWriter() override;

    // Replaces the file at `path` with `bytes`.
    void write(const QString &path, const QByteArray &bytes);
    // Removes the file at `path`, after every earlier job.
    void remove(const QString &path);

    // Blocks until every job given so far is done, then delivers their
    // outcomes (written()) before it returns. Only on the writer's thread
    // of creation.
    void waitForIdle();
    // The same for at most `timeoutMs`; false when a job was still running
    // or waiting then (a disk that hangs). The outcomes known are delivered.
    bool waitForIdle(int timeoutMs);

signals:
    // The outcome of a write, on the thread that created the writer. A
    // failed one comes with the German reason for the host. A write
    // replaced before it started reports nothing.
    void written(const QString &path, bool saved, const QString &failureReason);

private:
    struct Job
    {
        QString path;
        QByteArray bytes;
        bool removal = false;
    };

    void add(Job job);
    void run();

    WriteFunction mwrite;
    std::mutex mmutex;
    std::condition_variable mwake; // a job came, or the writer ends
    std::condition_variable mdone; // the queue ran empty
    std::deque<Job> mjobs;
    bool mbusy = false; // a job is being carried out
    bool mstopping = false;
    std::thread mthread;
};
