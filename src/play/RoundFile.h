#pragma once

#include "RoundState.h"
#include "files/UpToDateFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaObject>
#include <QString>

#include <optional>

class BackgroundWriter;
class Round;
class SaveStatus;

// round.json beside the question set: the round as it stands, replaced
// atomically after every change, so that a crash, a dead battery or a
// closed lid never costs the show its scores.
//
// At start the file a previous run left behind is taken first; only after
// the host has decided what to do with it does recording begin, so that
// nothing the console does while it builds itself can overwrite it.
class RoundFile
{
public:
    // Failed writes are reported to `status` (the console's warning bar)
    // when one is given. With a `writer`, the file is written on its thread
    // and the outcome reported when it is known; without one, at once.
    explicit RoundFile(QString folder, SaveStatus *status = nullptr,
                       BackgroundWriter *writer = nullptr);
    ~RoundFile();
    RoundFile(const RoundFile &) = delete;
    RoundFile &operator=(const RoundFile &) = delete;

    // Records `round` after every change of it from now on (none: stops).
    void follow(const Round *round);

    QString filePath() const { return pathIn(mfolder); }
    // Where the round file of the data folder `folder` is.
    static QString pathIn(const QString &folder);

    // The round a previous run left behind, read once. A file that cannot
    // be read as a round is renamed aside ("round.json.unreadable-<date>-
    // <time>") and nothing is returned. Never blocks on a file that is not
    // a regular file.
    std::optional<RoundState> takeLeftover(const QDateTime &now = QDateTime::currentDateTime());

    // From now on record() writes.
    void startRecording() { mrecording = true; }
    bool isRecording() const { return mrecording; }

    // Keeps `state` in the file; a state with nothing to put back removes
    // the file instead. Writes only when the bytes change. Returns false
    // when the file could not be written (the next change tries again);
    // with a writer, true once the write is given to it.
    bool record(const RoundState &state);

    // Returns when what was recorded is on disk (at once without a writer).
    void waitForWrites();

    // The round is over for good (a new start instead of the old round, or
    // a normal quit): the file goes.
    void discard();

    // A normal quit: the file goes and nothing is recorded any more.
    void finish();

    // True while the last attempt to write the file failed.
    bool lastSaveFailed() const { return mlastSaveFailed; }

private:
    void reportAttempt(bool saved, const QString &failureReason);

    QString mfolder;
    SaveStatus *mstatus;
    BackgroundWriter *mwriter;
    UpToDateFile mfile;
    QMetaObject::Connection mfollowing;
    bool mrecording = false;
    bool mfinished = false;
    bool mlastSaveFailed = false;
    bool mmayExist = false; // the file may be on disk (cleared once removed)
};
