#include "RoundFile.h"

#include "questions/QuestionSetFile.h"
#include "questions/SaveStatus.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

RoundFile::RoundFile(QString folder, SaveStatus *status)
    : mfolder(std::move(folder)), mstatus(status)
{}

QString RoundFile::filePath() const
{
    return mfolder + u"/round.json"_s;
}

std::optional<RoundState> RoundFile::takeLeftover(const QDateTime &now)
{
    const QString path = filePath();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    mmayExist = true;

    std::optional<RoundState> state;
    // Only a regular file is opened: a FIFO would block the start.
    if (info.isFile() && info.size() <= RoundStateFile::maxFileSize) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            // Read at most one byte past the limit, whatever size is reported.
            const QByteArray bytes = file.read(RoundStateFile::maxFileSize + 1);
            if (file.error() == QFileDevice::NoError)
                state = RoundStateFile::parse(bytes);
        }
    }
    if (state) {
        mwritten = RoundStateFile::toBytes(*state);
        return state;
    }

    // Kept for a look later, out of the way of the next round.
    const QString base = path + u".unreadable-"_s + now.toString(u"yyyyMMdd-HHmmss"_s);
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = base + u'-' + QString::number(n);
    if (!QFile::rename(path, aside))
        QFile::remove(path); // cannot be kept: at least it does not block the next round
    mmayExist = QFileInfo::exists(path);
    return std::nullopt;
}

bool RoundFile::record(const RoundState &state)
{
    if (!mrecording || mfinished)
        return true;
    if (state.isEmpty()) {
        if (mmayExist)
            discard();
        return true;
    }
    const QByteArray bytes = RoundStateFile::toBytes(state);
    if (bytes == mwritten)
        return true;
    mmayExist = true;
    const bool saved = QuestionSetFile::writeAtomically(filePath(), bytes);
    mwritten = saved ? bytes : QByteArray();
    reportAttempt(saved, bytes.size());
    return saved;
}

void RoundFile::reportAttempt(bool saved, qint64 size)
{
    mlastSaveFailed = !saved;
    if (!mstatus)
        return;
    if (saved)
        mstatus->reportSuccess(filePath());
    else
        mstatus->reportFailure(filePath(), QuestionSetFile::writeFailureReason(filePath(), size));
}

void RoundFile::discard()
{
    QFile::remove(filePath());
    mmayExist = false;
    mwritten.clear();
    reportAttempt(true, 0); // nothing left to keep
}

void RoundFile::finish()
{
    discard();
    mfinished = true;
}
