/*
 * Builds every tag and derived key of the protocol as HMAC-SHA-256 over a labelled text whose
 * base64url or decimal fields are joined by line breaks. parse turns the phone's three message
 * kinds into Incoming; it checks only shape and ranges, while PhoneLink checks the tags with the
 * functions here. Command names map to key steps through one table read in both directions, with
 * pick handled apart. message wraps the program's messages, and stateObject turns a RoundView into
 * the JSON of a state message.
 */
#include "RemoteProtocol.h"

#include "RemoteCrypto.h"
#include "files/NumberText.h"
#include "questions/QuestionRules.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace RemoteProtocol {

namespace {
using RemoteCrypto::hmacSha256;
using RemoteCrypto::toBase64Url;

// Joins without a trailing break: "resume" and "abc" give "resume", a line break, then "abc". Each
// text starts with a fixed label, so the texts of different tags never coincide.
QByteArray lines(std::initializer_list<QByteArray> fields)
{
    QByteArray text;
    for (const QByteArray &field : fields) {
        if (!text.isEmpty())
            text += '\n';
        text += field;
    }
    return text;
}

const QList<std::pair<QString, Keys::Step>> &stepNames()
{
    // Built once on first use; names and steps are each unique, so the order decides nothing.
    static const QList<std::pair<QString, Keys::Step>> names = {
        {u"answer"_s, Keys::Step::Answer},
        {u"next"_s, Keys::Step::NextQuestion},
        {u"withdraw"_s, Keys::Step::Withdraw},
        {u"wrongLeft"_s, Keys::Step::WrongLeft},
        {u"wrongRight"_s, Keys::Step::WrongRight},
        {u"awardLeft"_s, Keys::Step::AwardLeft},
        {u"awardRight"_s, Keys::Step::AwardRight},
        {u"intro"_s, Keys::Step::Intro},
        {u"stop"_s, Keys::Step::Stop}};
    return names;
}

// The largest row a pick command may name.
constexpr int maxQuestionRow = 100000;

// A whole number that a page's JSON number holds exactly.
std::optional<qint64> wholeNumber(const QJsonValue &value, qint64 lowest, qint64 highest)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Rejects fractions and out-of-range values. 3.5 fails because qint64(3.5) is 3. The range
    // test comes first, so the cast only ever sees values between lowest and highest.
    if (d < double(lowest) || d > double(highest) || d != double(qint64(d)))
        return std::nullopt;
    return qint64(d);
}

QByteArray field(const QJsonObject &object, QLatin1StringView name)
{
    // A missing or non-string field gives an empty array, which every later length check refuses,
    // since all the lengths asked for are positive.
    return object.value(name).toString().toLatin1();
}
} // namespace

QByteArray pairTag(const QByteArray &key, const QByteArray &nonce, const QByteArray &phonePublic)
{
    return hmacSha256(key, lines({"pair", toBase64Url(nonce), toBase64Url(phonePublic)}));
}

QByteArray acceptTag(const QByteArray &key, const QByteArray &nonce, const QByteArray &phonePublic,
                     const QByteArray &programPublic)
{
    return hmacSha256(key, lines({"accept", toBase64Url(nonce), toBase64Url(phonePublic),
                                  toBase64Url(programPublic)}));
}

QByteArray phoneSecret(const QByteArray &key, const QByteArray &nonce,
                       const QByteArray &phonePublic, const QByteArray &programPublic,
                       const QByteArray &sharedSecret)
{
    return hmacSha256(key, lines({"phone", toBase64Url(nonce), toBase64Url(phonePublic),
                                  toBase64Url(programPublic), toBase64Url(sharedSecret)}));
}

QString pairingCode(const QByteArray &phoneSecret)
{
    // The first four digest bytes are read big-endian and reduced mod 10000. For example,
    // 0xFFFFFFFF is 4294967295 and shows as 7295, while 123 is padded to 0123.
    const QByteArray digest = hmacSha256(phoneSecret, "code");
    quint32 number = 0;
    for (int i = 0; i < 4; ++i)
        number = (number << 8) | quint8(digest.at(i));
    return u"%1"_s.arg(number % 10000, 4, 10, QLatin1Char('0'));
}

QByteArray resumeTag(const QByteArray &phoneSecret, const QByteArray &nonce)
{
    return hmacSha256(phoneSecret, lines({"resume", toBase64Url(nonce)}));
}

// Same inputs as resumeTag under another label, so the session key never equals a tag that travels
// over the network.
QByteArray sessionKey(const QByteArray &phoneSecret, const QByteArray &nonce)
{
    return hmacSha256(phoneSecret, lines({"session", toBase64Url(nonce)}));
}

QByteArray commandTag(const QByteArray &sessionKey, qint64 counter, qint64 seen, qint64 elapsed,
                      const QString &name, int row)
{
    // Numbers enter in decimal, so row -1 becomes the two characters "-1"; the name is Latin-1
    // encoded, which leaves the ASCII command names unchanged.
    return hmacSha256(
        sessionKey, lines({"cmd", QByteArray::number(counter), QByteArray::number(seen),
                           QByteArray::number(elapsed), name.toLatin1(), QByteArray::number(row)}));
}

QByteArray outKey(const QByteArray &secret, const QByteArray &nonce)
{
    // Called with K before the phone's secret exists and with P afterwards, which gives two
    // different keys on the same nonce.
    return hmacSha256(secret, lines({"out", toBase64Url(nonce)}));
}

QByteArray messageTag(const QByteArray &outKey, const QByteArray &body)
{
    return hmacSha256(outKey, lines({"msg", body}));
}

QString commandName(const RemoteCommand &command)
{
    // A pick is named by its kind alone, whatever its step holds; a step missing from the table
    // gives an empty name.
    if (command.kind == RemoteCommand::Kind::Pick)
        return u"pick"_s;
    for (const auto &[name, step] : stepNames()) {
        if (step == command.step)
            return name;
    }
    return {};
}

std::optional<RemoteCommand> commandNamed(const QString &name, int row)
{
    if (name == u"pick"_s) {
        // Pick rows run from 0 to maxQuestionRow inclusive.
        if (row < 0 || row > maxQuestionRow)
            return std::nullopt;
        return RemoteCommand{RemoteCommand::Kind::Pick, Keys::Step::Stop, row};
    }
    for (const auto &[stepName, step] : stepNames()) {
        if (stepName != name)
            continue;
        // Answer needs a row from 0 up to below maxAnswers; every other step must carry -1, so
        // each command has a single encoding.
        if (step == Keys::Step::Answer ? (row < 0 || row >= QuestionRules::maxAnswers) : row != -1)
            return std::nullopt;
        return RemoteCommand{RemoteCommand::Kind::Key, step, row};
    }
    return std::nullopt;
}

std::optional<Incoming> parse(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QString type = object.value("t"_L1).toString();
    Incoming in;
    // Every accepted kind must carry a 32-byte tag, and this is checked before the type.
    const auto tag = RemoteCrypto::fromBase64Url(field(object, "tag"_L1), RemoteCrypto::tagBytes);
    if (!tag)
        return std::nullopt;
    in.tag = *tag;
    if (type == "pair"_L1) {
        const auto key =
            RemoteCrypto::fromBase64Url(field(object, "pub"_L1), RemoteCrypto::x25519Bytes);
        if (!key)
            return std::nullopt;
        in.kind = Incoming::Kind::Pair;
        in.publicKey = *key;
        return in;
    }
    if (type == "resume"_L1) {
        const QByteArray id = field(object, "id"_L1);
        // The id is kept as text once it is shown to decode to phoneIdBytes bytes.
        if (!RemoteCrypto::fromBase64Url(id, phoneIdBytes))
            return std::nullopt;
        in.kind = Incoming::Kind::Resume;
        in.phoneId = id;
        return in;
    }
    if (type == "cmd"_L1) {
        // The counter starts at 1, so the first command passes PhoneLink's test against its
        // initial 0.
        const auto counter = wholeNumber(object.value("n"_L1), 1, maxCounter);
        const auto seen = wholeNumber(object.value("m"_L1), 0, maxCounter);
        const auto elapsed = wholeNumber(object.value("e"_L1), 0, maxCounter);
        // Row is bounded loosely here; commandNamed then applies the rule of the named step.
        const auto row = wholeNumber(object.value("row"_L1), -1, maxQuestionRow);
        const QString name = object.value("do"_L1).toString();
        if (!counter || !seen || !elapsed || !row || !commandNamed(name, int(*row)))
            return std::nullopt;
        in.kind = Incoming::Kind::Command;
        in.counter = *counter;
        in.seen = *seen;
        in.elapsed = *elapsed;
        in.name = name;
        in.row = int(*row);
        return in;
    }
    // Any other type is refused.
    return std::nullopt;
}

QByteArray message(const QJsonObject &object, const QByteArray &outKey)
{
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // An empty key sends the bare JSON, as for hello before any key is shared.
    if (outKey.isEmpty())
        return body;
    // The body travels as a string, so the tag covers exactly the text carried in b.
    const QJsonObject envelope{
        {"b"_L1, QString::fromUtf8(body)},
        {"tag"_L1, QString::fromLatin1(toBase64Url(messageTag(outKey, body)))}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

QJsonObject stateObject(const RoundView &view)
{
    QJsonArray answers;
    for (const RoundView::Answer &answer : view.answers) {
        answers.append(QJsonObject{{"caption"_L1, answer.caption},
                                   {"amount"_L1, NumberText::decimal(answer.amount)},
                                   {"visible"_L1, answer.visible}});
    }
    QJsonArray questions;
    for (const RoundView::QuestionRow &row : view.questions) {
        questions.append(QJsonObject{{"caption"_L1, row.caption},
                                     {"multiplier"_L1, NumberText::decimal(row.multiplier)},
                                     {"played"_L1, row.played}});
    }
    return QJsonObject{{"t"_L1, u"state"_s},
                       {"board"_L1, double(view.boardMode)},
                       {"question"_L1, double(view.questionIndex)},
                       {"caption"_L1, view.questionCaption},
                       {"multiplier"_L1, NumberText::decimal(view.multiplier)},
                       {"answers"_L1, answers},
                       {"open"_L1, NumberText::decimal(view.openPoints)},
                       {"left"_L1, NumberText::decimal(view.leftPoints)},
                       {"right"_L1, NumberText::decimal(view.rightPoints)},
                       {"leftWrong"_L1, double(view.leftWrong)},
                       {"rightWrong"_L1, double(view.rightWrong)},
                       {"questions"_L1, questions},
                       {"intro"_L1, view.introRunning},
                       {"boardOpen"_L1, view.boardWindowOpen}};
}

} // namespace RemoteProtocol
