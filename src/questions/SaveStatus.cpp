/*
 * Keeps one failure entry per path, replaces its reason on a new failure and drops it on success.
 * changed() is emitted only when the list or a reason actually differs.
 */
#include "SaveStatus.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

void SaveStatus::reportFailure(const QString &path, const QString &reason)
{
    for (Failure &failure : mfailures) {
        if (failure.path == path) {
            if (failure.reason == reason)
                return;
            failure.reason = reason;
            emit changed();
            return;
        }
    }
    mfailures.append({path, reason});
    emit changed();
}

void SaveStatus::reportSuccess(const QString &path)
{
    // removeIf returns how many entries went, so a path that never failed emits nothing.
    if (mfailures.removeIf([&](const Failure &f) { return f.path == path; }) > 0)
        emit changed();
}

QString SaveStatus::warningText() const
{
    QStringList lines;
    for (const Failure &failure : mfailures) {
        lines << u"Änderungen werden nicht gespeichert: %1\nDatei: %2"_s.arg(
            failure.reason, QDir::toNativeSeparators(failure.path));
    }
    return lines.join(u'\n');
}
