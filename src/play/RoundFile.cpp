/*
 * Keeps a round's state in round.json inside a folder. takeLeftover reads, or moves aside, what an
 * earlier run left behind. Once startRecording was called, record writes each change of a followed
 * Round through mfile, and discard or finish removes the file. The mmayExist flag, shared by these
 * methods and the write callback, decides whether a removal or a failure report is still needed.
 */
#include "RoundFile.h"

#include "files/BackgroundWriter.h"
#include "files/ChosenFile.h"
#include "files/KeptFiles.h"
#include "play/Round.h"
#include "questions/SaveStatus.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

// mfolder is declared before mfile, so pathIn sees the moved-in folder, not the moved-from
// parameter. In the write callback, a failure that arrives after discard cleared mmayExist is
// dropped, while a success is always reported.
RoundFile::RoundFile(QString folder, SaveStatus *status, BackgroundWriter *writer)
    : mfolder(std::move(folder)), mstatus(status), mwriter(writer),
      mfile(pathIn(mfolder), writer, [this](bool saved, const QString &failureReason) {
          // A failed write of a round discarded since no longer matters.
          if (saved || mmayExist)
              reportAttempt(saved, failureReason);
      })
{}

RoundFile::~RoundFile()
{
    // Drops the connection whose lambda captures this, so no change of the round can reach a
    // destroyed object.
    follow(nullptr);
}

void RoundFile::follow(const Round *round)
{
    QObject::disconnect(mfollowing);
    if (round)
        mfollowing = QObject::connect(round, &Round::changed, round,
                                      [this, round] { record(round->state()); });
}

QString RoundFile::pathIn(const QString &folder)
{
    return folder + u"/round.json"_s;
}

std::optional<RoundState> RoundFile::takeLeftover(const QDateTime &now)
{
    const QString path = filePath();
    const QFileInfo info(path);
    // A dangling symlink reports exists() as false yet still occupies the path, so it too goes on
    // to be moved aside.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    mmayExist = true;

    std::optional<RoundState> state;
    const ChosenFile file = readChosenFile(path, RoundState::maxBytes);
    if (file.status == ChosenFile::Status::Read)
        state = RoundState::fromBytes(file.bytes);
    if (state) {
        mfile.setHeld(state->bytes());
        return state;
    }

    // Kept for a look later, out of the way of the next round.
    const QString aside = KeptFiles::nameAside(path, KeptFiles::unreadableTag, now);
    if (aside.isEmpty() || !QFile::rename(path, aside))
        QFile::remove(path); // cannot be kept: at least it does not block the next round
    // Checked again because both the rename and the removal can fail.
    mmayExist = QFileInfo::exists(path);
    return std::nullopt;
}

bool RoundFile::record(const RoundState &state)
{
    if (!mrecording || mfinished)
        return true;
    if (state.isEmpty()) {
        // When the file cannot be on disk there is nothing to remove, so an empty fresh round
        // never touches the folder.
        if (mmayExist)
            discard();
        return true;
    }
    mmayExist = true;
    return mfile.write(state.bytes());
}

void RoundFile::waitForWrites()
{
    if (mwriter)
        mwriter->waitForIdle();
}

void RoundFile::reportAttempt(bool saved, const QString &failureReason)
{
    mlastSaveFailed = !saved;
    if (!mstatus)
        return;
    if (saved)
        mstatus->reportSuccess(filePath());
    else
        mstatus->reportFailure(filePath(), failureReason);
}

void RoundFile::discard()
{
    // Once recording, after the writes still waiting; before, nothing waits.
    if (mwriter && mrecording)
        mwriter->remove(filePath());
    else
        QFile::remove(filePath());
    mmayExist = false;
    mfile.setHeld({});
    reportAttempt(true, {}); // nothing left to keep
}

void RoundFile::finish()
{
    discard();
    mfinished = true;
}
