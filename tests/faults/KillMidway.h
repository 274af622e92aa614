#pragma once

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>

// A count of the fault runs, from the environment (for long runs) or as given.
inline int envOr(const char *name, int fallback)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

// Runs `program` until it has printed its first line, lets it go on for a
// random moment of up to 25 ms, kills it with SIGKILL and reads what it
// printed. Each line "<tag> i" reports that step i is done.
struct KillMidway
{
    long long lastReported = -1; // the highest i reported, or the caller's default
    long long steps = 0;         // how many lines reported a step

    bool run(const QString &program, const QStringList &args, QRandomGenerator &random,
             const QByteArray &tag)
    {
        QProcess process;
        process.start(program, args);
        if (!process.waitForReadyRead(30000)) // the work has begun
            return false;
        QTest::qWait(int(random.bounded(25)));
        ::kill(pid_t(process.processId()), SIGKILL);
        if (!process.waitForFinished(30000))
            return false;
        const QByteArray prefix = tag + ' ';
        const auto lines = process.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith(prefix)) {
                lastReported = std::max(lastReported, line.mid(tag.size() + 1).toLongLong());
                ++steps;
            }
        }
        return true;
    }
};
