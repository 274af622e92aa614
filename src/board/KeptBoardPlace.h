#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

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

    explicit KeptBoardPlace(QString folder);

    QString filePath() const { return pathIn(mfolder); }
    static QString pathIn(const QString &folder);

    // The place kept by an earlier run or earlier in this one; nothing for
    // a missing, oversized or unreadable file (it is left as it is).
    std::optional<Place> read() const;
    // Replaces the file atomically when the place changed; false when it
    // could not be written.
    bool keep(const Place &place);

    static QByteArray toBytes(const Place &place);
    static std::optional<Place> parse(const QByteArray &bytes);

private:
    QString mfolder;
    QByteArray mwritten; // what the file holds, as far as we know
};
