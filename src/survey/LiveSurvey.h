#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class BackgroundWriter;

// One guest of a live survey: the id their page made, the hash of the
// secret only their page knows, and their latest answers.
struct LiveGuest
{
    QByteArray id;         // base64url, as the page sends it
    QByteArray secretHash; // SHA-256 of the secret; the secret itself is never kept
    QStringList answers;   // one per question, empty where nothing was given
    QDateTime sent;        // the last time the guest sent, UTC
};

// What a live survey holds: its questions and one row of answers per guest.
// Its file is the survey CSV that "Umfrage auswerten…" reads: a time-stamp
// column, then one column per question, one row per guest in the order they
// first answered. Beside it, a small state file keeps which guest owns which
// row, so that a restart goes on with the same guests.
class LiveSurveyData
{
public:
    // The most questions a live survey asks, and the longest answer.
    static constexpr int maxQuestions = 10;
    static constexpr int maxAnswerLength = 80;
    static constexpr int idBytes = 16;
    static constexpr int secretBytes = 32;

    enum class Outcome { Accepted, Forged, Malformed, Empty };

    QByteArray surveyId; // base64url, tells the pages one survey from the next
    QStringList questions;
    QList<LiveGuest> guests;

    // A guest's answers as they come in: each cleaned as every incoming text,
    // at most maxAnswerLength characters. A known id needs the secret it was
    // first given with; an unknown id becomes a new row. Answers replace the
    // guest's earlier ones.
    Outcome answer(const QByteArray &id, const QByteArray &secret, const QStringList &answers,
                   const QDateTime &when);
    bool knows(const QByteArray &id) const;

    // An answer as it is kept: cleaned, one line, at most maxAnswerLength.
    static QString cleanAnswer(const QString &text);

    // Every guest's answer to question `index`, in row order.
    QStringList answersTo(int index) const;

    QByteArray csv() const;
    // Where the guests' page was offered, so that a restart offers it there again.
    QString host;
    quint16 port = 0;

    QByteArray state(const QString &csvFileName, bool open) const;

    // The survey a state file and its CSV describe; none when they do not
    // fit together or are no such files.
    struct Leftover;
    static std::optional<Leftover> read(const QByteArray &state, const QByteArray &csv);
};

struct LiveSurveyData::Leftover
{
    LiveSurveyData data;
    QString csvFileName;
    bool open = false;
};

// A running live survey: takes the guests' answers and tells each guest
// "angekommen" only once their answers are on disk. Writes go through a
// background writer; answers arriving while a write runs are gathered and
// written together as soon as it is done, so a burst of guests costs a few
// writes, not one per guest.
class LiveSurvey : public QObject
{
    Q_OBJECT

public:
    // The state file's name in the data folder while a survey runs.
    static QString stateFileName();
    static constexpr qint64 maxStateBytes = 4 << 20;
    static constexpr qint64 maxCsvBytes = 8 << 20;

    // A new survey with a CSV of its own in `dataFolder`; `writer` (if given)
    // writes its files, else the survey makes one of its own.
    LiveSurvey(const QString &dataFolder, const QStringList &questions,
               BackgroundWriter *writer = nullptr, QObject *parent = nullptr);
    // A survey a previous run left open.
    LiveSurvey(const QString &dataFolder, LiveSurveyData::Leftover leftover,
               BackgroundWriter *writer = nullptr, QObject *parent = nullptr);
    ~LiveSurvey() override;

    // The open survey left in `dataFolder`, if any.
    static std::optional<LiveSurveyData::Leftover> leftover(const QString &dataFolder);

    const LiveSurveyData &data() const { return mdata; }
    QString csvPath() const;
    bool isOpen() const { return mopen; }
    // Where the guests find the page; kept with the survey.
    void setDoor(const QString &host, quint16 port);

    // The outcome, once known: for an accepted answer `stored` tells
    // whether it is on disk (false: the disk failed, the guest should send
    // again).
    using Reply = std::function<void(LiveSurveyData::Outcome outcome, bool stored)>;
    void submit(const QByteArray &id, const QByteArray &secret, const QStringList &answers,
                Reply reply);

    // No more answers; the files written so far stay, the state file says
    // the survey ended. Waits until everything is on disk.
    void end();
    // Blocks until every accepted answer has been written.
    void waitUntilStored();

signals:
    // Answers came in (not yet necessarily on disk).
    void answersChanged();
    // A write failed: the host is told why.
    void storeFailed(const QString &reason);
    // The survey ended: it takes no more answers.
    void openChanged();

private:
    void setUp(BackgroundWriter *writer);
    void writeNow();
    void written(const QString &path, bool saved, const QString &reason);

    QString mdataFolder;
    QString mcsvFileName;
    LiveSurveyData mdata;
    bool mopen = true;
    std::unique_ptr<BackgroundWriter> mownWriter;
    BackgroundWriter *mwriter = nullptr;
    // Replies waiting for the write under way, and those for the next one.
    QList<Reply> minFlight;
    QList<Reply> mwaiting;
    bool mdirty = false;
    bool mstateOk = true;
};
