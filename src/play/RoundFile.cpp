#include "RoundFile.h"

#include "questions/ChosenFile.h"
#include "questions/KeptFiles.h"
#include "questions/QuestionSetFile.h"
#include "questions/SaveStatus.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

RoundFile::RoundFile(QString folder, SaveStatus *status)
    : mfolder(std::move(folder)), mstatus(status)
{}

QString RoundFile::pathIn(const QString &folder)
{
    return folder + u"/round.json"_s;
}

std::optional<RoundState> RoundFile::takeLeftover(const QDateTime &now)
{
    const QString path = filePath();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    mmayExist = true;

    std::optional<RoundState> state;
    const ChosenFile file = readChosenFile(path, RoundStateFile::maxFileSize);
    if (file.status == ChosenFile::Status::Read)
        state = RoundStateFile::parse(file.bytes);
    if (state) {
        mwritten = RoundStateFile::toBytes(*state);
        return state;
    }

    // Kept for a look later, out of the way of the next round.
    const QString aside = KeptFiles::nameAside(path, KeptFiles::unreadableTag, now);
    if (aside.isEmpty() || !QFile::rename(path, aside))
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
