#pragma once

#include "files/UpToDateFile.h"

#include <QByteArray>
#include <QString>

#include <optional>

class BackgroundWriter;

// board.json beside the question set: the screen the host put the board on
// and whether it was full screen, and nothing else. A host who sets up the
// venue in the afternoon finds the board there in the evening, and after a
// crash the board goes back where it stood.
class KeptBoardPlace
{
public:
    static constexpr qint64 maxFileSize = 4096;

    struct Place
    {
        QString screenName;
        bool fullScreen = false;
        friend bool operator==(const Place &, const Place &) = default;
    };

    // With a `writer`, the file is written on its thread: moving the board
    // never waits for the disk.
    explicit KeptBoardPlace(QString folder, BackgroundWriter *writer = nullptr);

    QString filePath() const { return pathIn(mfolder); }
    static QString pathIn(const QString &folder);

    // The place kept by an earlier run or earlier in this one; nothing for
    // a missing, oversized or unreadable file (it is left as it is).
    std::optional<Place> read() const;
    // Replaces the file atomically when the place changed; false when it
    // could not be written (with a writer, true once it has the bytes; a
    // failed write is tried again at the next change).
    bool keep(const Place &place);

    static QByteArray toBytes(const Place &place);
    static std::optional<Place> parse(const QByteArray &bytes);

private:
    QString mfolder;
    UpToDateFile mfile;
};
