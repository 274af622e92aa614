/*
 * Converts a RoundState to and from the compact JSON of round.json. bytes writes every field under
 * a fixed key and adds playedQuestions only when it has entries. fromBytes accepts only a JSON
 * object of at most maxBytes in which all seven numbers are whole 64-bit values, visibleAnswers is
 * an array of them, playedQuestions is absent or such an array, and all three texts are strings.
 * isEmpty decides whether a state is worth keeping at all.
 */
#include "RoundState.h"

#include "files/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

bool RoundState::isEmpty() const
{
    // Any negative questionIndex counts as no question. The caption and both logo texts are not
    // looked at, so a state that holds only texts is empty.
    return leftPoints == 0 && rightPoints == 0 && leftWrong == 0 && rightWrong == 0 &&
           openPoints == 0 && questionIndex < 0 && visibleAnswers.isEmpty() && boardMode == 0 &&
           playedQuestions.isEmpty();
}

QByteArray RoundState::bytes() const
{
    const RoundState &state = *this;
    JsonArray visible;
    for (qint64 position : state.visibleAnswers)
        visible.append(position);
    JsonArray played;
    for (qint64 position : state.playedQuestions)
        played.append(position);
    JsonObject object;
    object.insert(u"leftPoints"_s, state.leftPoints)
        .insert(u"rightPoints"_s, state.rightPoints)
        .insert(u"leftWrong"_s, state.leftWrong)
        .insert(u"rightWrong"_s, state.rightWrong)
        .insert(u"openPoints"_s, state.openPoints)
        .insert(u"questionIndex"_s, state.questionIndex)
        .insert(u"visibleAnswers"_s, visible)
        .insert(u"questionCaption"_s, state.questionCaption)
        .insert(u"boardMode"_s, state.boardMode)
        .insert(u"logoLabel1Text"_s, state.logoLabel1Text)
        .insert(u"logoLabel2Text"_s, state.logoLabel2Text);
    // Added last, and only when there is something in it: a file without
    // played questions keeps the bytes earlier versions wrote.
    if (!state.playedQuestions.isEmpty())
        object.insert(u"playedQuestions"_s, played);
    return toCompactJson(object);
}

namespace {
// A whole number that fits 64 bits exactly (the scores saturate there).
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    // QJsonValue keeps every JSON number as a double; strings, null and a missing key fail here.
    if (!value.isDouble())
        return std::nullopt;
    // toInteger returns its argument when the value is not a whole number that fits qint64, so two
    // different defaults that agree prove it is one: 7 gives 7 and 7, while 2.5 gives 0 and 1 and
    // is rejected.
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}
} // namespace

std::optional<RoundState> RoundState::fromBytes(const QByteArray &bytes)
{
    // Checked before parsing, so oversized input is never parsed.
    if (bytes.size() > maxBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject top = document.object();

    RoundState state;
    const std::pair<QString, qint64 *> numbers[] = {
        {u"leftPoints"_s, &state.leftPoints}, {u"rightPoints"_s, &state.rightPoints},
        {u"leftWrong"_s, &state.leftWrong},   {u"rightWrong"_s, &state.rightWrong},
        {u"openPoints"_s, &state.openPoints}, {u"questionIndex"_s, &state.questionIndex},
        {u"boardMode"_s, &state.boardMode}};
    // A missing key yields an undefined value, which wholeNumber rejects, so every number member
    // is required.
    for (const auto &[key, target] : numbers) {
        const std::optional<qint64> number = wholeNumber(top.value(key));
        if (!number)
            return std::nullopt;
        *target = *number;
    }

    const auto positions = [&](const QString &key, QList<qint64> &out) {
        const QJsonValue list = top.value(key);
        if (!list.isArray())
            return false;
        for (const QJsonValue &element : list.toArray()) {
            const std::optional<qint64> position = wholeNumber(element);
            if (!position)
                return false;
            out.append(*position);
        }
        return true;
    };
    // visibleAnswers is required. playedQuestions below may be absent, which leaves its list
    // empty, but when present it must be an array of whole numbers.
    if (!positions(u"visibleAnswers"_s, state.visibleAnswers))
        return std::nullopt;
    // Missing in the files of earlier versions.
    if (top.contains(u"playedQuestions"_s) &&
        !positions(u"playedQuestions"_s, state.playedQuestions))
        return std::nullopt;

    const std::pair<QString, QString *> texts[] = {{u"questionCaption"_s, &state.questionCaption},
                                                   {u"logoLabel1Text"_s, &state.logoLabel1Text},
                                                   {u"logoLabel2Text"_s, &state.logoLabel2Text}};
    for (const auto &[key, target] : texts) {
        const QJsonValue value = top.value(key);
        if (!value.isString())
            return std::nullopt;
        *target = value.toString();
    }
    return state;
}
