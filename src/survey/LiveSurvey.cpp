/*
 * Keeps a live survey's guest rows in memory, turns them into a survey CSV plus a small JSON state
 * file, and rebuilds both after a restart. LiveSurveyData does the row work: answer() validates
 * and stores a guest's answers, csv() and state() serialise them, and read() parses the pair back.
 * LiveSurvey wraps it with a BackgroundWriter: submit() updates the data and parks the guest's
 * reply, writeNow() sends the state file and then the CSV, and written() answers the parked
 * replies once the CSV's result arrives, then starts another round if more changes came in
 * meanwhile.
 */
#include "LiveSurvey.h"

#include "files/BackgroundWriter.h"
#include "questions/CsvReader.h"
#include "questions/IncomingText.h"
#include "remote/RemoteCrypto.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace {
// First CSV heading; read() rejects a CSV whose first heading differs, so it must match what csv()
// writes.
const QString timeStampHeading = u"Zeitstempel"_s;

QByteArray hashOf(const QByteArray &secret)
{
    return QCryptographicHash::hash(secret, QCryptographicHash::Sha256);
}

// Gives an empty result both when the file cannot be opened and when it is larger than cap, so
// callers treat a missing file and an oversized one alike.
QByteArray readCapped(const QString &path, qint64 cap)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > cap)
        return {};
    return file.read(cap);
}
} // namespace

// --- the survey's rows ----------------------------------------------------

QString LiveSurveyData::cleanAnswer(const QString &text)
{
    // simplified() also folds every run of whitespace, line breaks included, into one space and
    // trims the ends.
    QString clean = IncomingText::caption(text).simplified();
    // E.g. a cleaned 85-character answer keeps its first 80; if the 80th is a high surrogate it
    // drops to 79, and trimming then removes a space left at the cut.
    if (clean.size() > maxAnswerLength) {
        clean.truncate(maxAnswerLength);
        // Never half of a character that takes two.
        if (clean.back().isHighSurrogate())
            clean.chop(1);
        clean = clean.trimmed();
    }
    return clean;
}

bool LiveSurveyData::knows(const QByteArray &id) const
{
    // An empty id is never known, even if some guest row carries an empty id.
    return std::any_of(guests.cbegin(), guests.cend(),
                       [&](const LiveGuest &g) { return !id.isEmpty() && g.id == id; });
}

LiveSurveyData::Outcome LiveSurveyData::answer(const QByteArray &id, const QByteArray &secret,
                                               const QStringList &answers, const QDateTime &when)
{
    // Checks run in a fixed order: encoding and answer count first, then the secret, then
    // emptiness, so a known id with a wrong secret reports Forged even when all answers are empty.
    if (!RemoteCrypto::fromBase64Url(id, idBytes) ||
        !RemoteCrypto::fromBase64Url(secret, secretBytes) || answers.size() != questions.size())
        return Outcome::Malformed;
    QStringList clean;
    bool any = false;
    for (const QString &text : answers) {
        clean.append(cleanAnswer(text));
        any = any || !clean.constLast().isEmpty();
    }
    // Only the hash is compared and kept; the secret itself goes no further than this call.
    const QByteArray hash = hashOf(secret);
    const auto it =
        std::find_if(guests.begin(), guests.end(), [&](const LiveGuest &g) { return g.id == id; });
    if (it != guests.end() && !RemoteCrypto::sameTag(it->secretHash, hash))
        return Outcome::Forged;
    if (!any)
        return Outcome::Empty;
    // A new id is appended, so rows stay in order of first answer; a known id keeps its row and
    // only its contents change.
    LiveGuest &guest = it != guests.end() ? *it : guests.emplace_back();
    guest.id = id;
    guest.secretHash = hash;
    guest.answers = clean;
    guest.sent = when.toUTC();
    return Outcome::Accepted;
}

// value() yields an empty string where a guest has fewer answers than index, so the result always
// has one entry per guest.
QStringList LiveSurveyData::answersTo(int index) const
{
    QStringList result;
    result.reserve(guests.size());
    for (const LiveGuest &g : guests)
        result.append(g.answers.value(index));
    return result;
}

QByteArray LiveSurveyData::csv() const
{
    QByteArray bytes = writeCsvRow(QStringList{timeStampHeading} + questions);
    for (const LiveGuest &g : guests)
        bytes += writeCsvRow(QStringList{g.sent.toString(Qt::ISODate)} + g.answers);
    return bytes;
}

// Guests are listed in row order, which read() relies on to pair the i-th owner with the i-th CSV
// data row; ids go in as text and hashes as hex.
QByteArray LiveSurveyData::state(const QString &csvFileName, bool open) const
{
    QJsonArray rows;
    for (const LiveGuest &g : guests) {
        rows.append(QJsonObject{{u"id"_s, QString::fromLatin1(g.id)},
                                {u"secretHash"_s, QString::fromLatin1(g.secretHash.toHex())}});
    }
    const QJsonObject object{{u"survey"_s, QString::fromLatin1(surveyId)},
                             {u"file"_s, csvFileName},
                             {u"open"_s, open},
                             {u"host"_s, host},
                             {u"port"_s, int(port)},
                             {u"guests"_s, rows}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Questions come from the CSV heading, answers from the CSV rows, and owners from the state's
// guests list by position.
std::optional<LiveSurveyData::Leftover> LiveSurveyData::read(const QByteArray &state,
                                                             const QByteArray &csv)
{
    const QJsonObject object = QJsonDocument::fromJson(state).object();
    Leftover leftover;
    leftover.csvFileName = object.value(u"file"_s).toString();
    leftover.open = object.value(u"open"_s).toBool();
    leftover.data.surveyId = object.value(u"survey"_s).toString().toLatin1();
    leftover.data.host = object.value(u"host"_s).toString();
    // Out-of-range ports are clamped: 70000 becomes 65535 and a negative value becomes 0.
    leftover.data.port = quint16(std::clamp(object.value(u"port"_s).toInt(), 0, 65535));
    // Only a plain name of a file beside the state file.
    if (leftover.csvFileName.isEmpty() || leftover.csvFileName.contains(u'/') ||
        leftover.csvFileName.startsWith(u'.') || leftover.data.surveyId.isEmpty())
        return std::nullopt;
    const CsvTable table = readCsv(csv);
    if (!table.isText || table.rows.isEmpty())
        return std::nullopt;
    const QStringList heading = table.rows.constFirst().fields;
    // Accepts 2 to maxQuestions + 1 columns: the time stamp plus one to ten questions.
    if (heading.value(0) != timeStampHeading || heading.size() < 2 ||
        heading.size() > maxQuestions + 1)
        return std::nullopt;
    leftover.data.questions = heading.mid(1);
    const QJsonArray owners = object.value(u"guests"_s).toArray();
    for (qsizetype r = 1; r < table.rows.size(); ++r) {
        const QStringList fields = table.rows.at(r).fields;
        LiveGuest guest;
        // QJsonArray::at past the end gives an undefined value, so a row beyond the owners list
        // gets an empty id and hash.
        const QJsonObject owner = owners.at(r - 1).toObject();
        // A row whose owner is not known stays counted, but nobody can
        // change it any more.
        guest.id = owner.value(u"id"_s).toString().toLatin1();
        guest.secretHash = QByteArray::fromHex(owner.value(u"secretHash"_s).toString().toLatin1());
        guest.sent = QDateTime::fromString(fields.value(0), Qt::ISODate);
        // Short rows give empty answers and extra cells are dropped; answers go through
        // cleanAnswer again, so a hand-edited CSV cannot bring in longer answers.
        for (qsizetype q = 0; q < leftover.data.questions.size(); ++q)
            guest.answers.append(cleanAnswer(fields.value(q + 1)));
        leftover.data.guests.append(guest);
    }
    return leftover;
}

// --- the running survey ---------------------------------------------------

QString LiveSurvey::stateFileName()
{
    return u"live-survey.json"_s;
}

LiveSurvey::LiveSurvey(const QString &dataFolder, const QStringList &questions,
                       BackgroundWriter *writer, QObject *parent)
    : QObject(parent), mdataFolder(dataFolder)
{
    // Nine random bytes give a twelve-character base64url id with no padding.
    mdata.surveyId = RemoteCrypto::toBase64Url(RemoteCrypto::randomBytes(9));
    for (const QString &q : questions)
        mdata.questions.append(IncomingText::caption(q).simplified());
    const QString stem =
        u"Live-Umfrage "_s + QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH-mm"_s);
    mcsvFileName = stem + u".csv"_s;
    // An existing file is never reused: the stem gets " (2)", " (3)" and so on until the name is
    // free.
    for (int n = 2; QFileInfo::exists(QDir(dataFolder).filePath(mcsvFileName)); ++n)
        mcsvFileName = stem + u" ("_s + QString::number(n) + u").csv"_s;
    setUp(writer);
    // The empty survey is on disk at once: a restart finds it.
    mdirty = true;
    writeNow();
}

LiveSurvey::LiveSurvey(const QString &dataFolder, LiveSurveyData::Leftover leftover,
                       BackgroundWriter *writer, QObject *parent)
    : QObject(parent), mdataFolder(dataFolder), mcsvFileName(leftover.csvFileName),
      mdata(std::move(leftover.data))
{
    // A restored survey starts with nothing dirty, so its files stay as found until something
    // changes.
    setUp(writer);
}

LiveSurvey::~LiveSurvey()
{
    // Blocks until every accepted reply has been answered, so none is left pending when the object
    // goes away.
    waitUntilStored();
}

void LiveSurvey::setUp(BackgroundWriter *writer)
{
    // Creates the folder, since a new survey writes into it straight from its constructor.
    QDir().mkpath(mdataFolder);
    if (!writer) {
        mownWriter = std::make_unique<BackgroundWriter>();
        writer = mownWriter.get();
    }
    mwriter = writer;
    // Every file the writer reports reaches written(), which ignores paths other than this
    // survey's two files.
    connect(mwriter, &BackgroundWriter::written, this, &LiveSurvey::written);
}

std::optional<LiveSurveyData::Leftover> LiveSurvey::leftover(const QString &dataFolder)
{
    const QDir folder(dataFolder);
    // An empty state means no file, an unreadable one, or one over maxStateBytes; each counts as
    // no leftover.
    const QByteArray state = readCapped(folder.filePath(stateFileName()), maxStateBytes);
    if (state.isEmpty())
        return std::nullopt;
    const QString csvName = QJsonDocument::fromJson(state).object().value(u"file"_s).toString();
    // The CSV name is checked before a file is opened from it; read() repeats this and also
    // rejects names starting with a dot.
    if (csvName.isEmpty() || csvName.contains(u'/'))
        return std::nullopt;
    auto found = LiveSurveyData::read(state, readCapped(folder.filePath(csvName), maxCsvBytes));
    // An ended survey is read but not resumed.
    if (!found || !found->open)
        return std::nullopt;
    return found;
}

QString LiveSurvey::csvPath() const
{
    return QDir(mdataFolder).filePath(mcsvFileName);
}

void LiveSurvey::setDoor(const QString &host, quint16 port)
{
    mdata.host = host;
    mdata.port = port;
    // While a write is under way the change only waits; written() picks it up through mdirty when
    // that write finishes.
    mdirty = true;
    if (minFlight.isEmpty())
        writeNow();
}

void LiveSurvey::submit(const QByteArray &id, const QByteArray &secret, const QStringList &answers,
                        Reply reply)
{
    // After end() every submission is answered Malformed and nothing is stored.
    if (!mopen) {
        reply(LiveSurveyData::Outcome::Malformed, false);
        return;
    }
    const auto outcome = mdata.answer(id, secret, answers, QDateTime::currentDateTimeUtc());
    if (outcome != LiveSurveyData::Outcome::Accepted) {
        reply(outcome, false);
        return;
    }
    // Accepted replies are answered later: they wait here, move to minFlight when the next write
    // starts, and are answered from written().
    mwaiting.append(std::move(reply));
    mdirty = true;
    emit answersChanged();
    if (minFlight.isEmpty())
        writeNow();
}

void LiveSurvey::writeNow()
{
    // When nothing changed, minFlight stays empty, which tells submit() and setDoor() they may
    // write at once.
    if (!mdirty)
        return;
    mdirty = false;
    // The replies gathered so far belong to this write; mwaiting starts empty again for answers
    // arriving during it.
    minFlight = std::exchange(mwaiting, {});
    // Reset each round so a state failure from an earlier round does not mark this round's answers
    // as unstored.
    mstateOk = true;
    // The owners first: a row on disk always has its owner on disk.
    const QDir folder(mdataFolder);
    mwriter->write(folder.filePath(stateFileName()), mdata.state(mcsvFileName, mopen));
    mwriter->write(csvPath(), mdata.csv());
    // An empty write has nobody waiting, but the next answers wait for it.
    if (minFlight.isEmpty())
        minFlight.append([](LiveSurveyData::Outcome, bool) {});
}

void LiveSurvey::written(const QString &path, bool saved, const QString &reason)
{
    // The state file's result is only recorded; replies wait for the CSV's result.
    if (path == QDir(mdataFolder).filePath(stateFileName())) {
        mstateOk = saved;
        if (!saved)
            emit storeFailed(reason);
        return;
    }
    // Other paths, and a CSV result when no write of this survey is under way, are ignored.
    if (path != csvPath() || minFlight.isEmpty())
        return;
    // Stored only if the CSV was saved and no state failure was reported this round; e.g. CSV
    // saved but state failed gives false, and the guest should send again.
    const bool stored = saved && mstateOk;
    if (!saved)
        emit storeFailed(reason);
    // minFlight is emptied before the replies run; writeNow() below then starts a new round only
    // if changes came in meanwhile.
    const QList<Reply> replies = std::exchange(minFlight, {});
    for (const Reply &reply : replies)
        reply(LiveSurveyData::Outcome::Accepted, stored);
    writeNow();
}

void LiveSurvey::waitUntilStored()
{
    // Loops because each finished write may start another for changes made during it.
    while (!minFlight.isEmpty() || mdirty) {
        if (minFlight.isEmpty())
            writeNow();
        mwriter->waitForIdle(); // delivers written(), which starts the next write
    }
}

void LiveSurvey::end()
{
    // Ending twice does nothing.
    if (!mopen)
        return;
    // Answers already accepted are written while the survey is still open; a final write then
    // records open as false in the state file.
    waitUntilStored();
    mopen = false;
    emit openChanged();
    mdirty = true;
    writeNow();
    waitUntilStored();
}
