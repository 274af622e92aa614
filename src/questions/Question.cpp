#include "Question.h"

#include "NumberText.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace JsonRead {

namespace {
QJsonValue member(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw JsonReadError("missing member");
    return it.value();
}

qint64 saturatingTruncate(double d)
{
    // 2^63 is exactly representable; everything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (d >= limit)
        return std::numeric_limits<qint64>::max();
    if (d <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(d));
}
} // namespace

qint64 int64Member(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = member(object, key);
    if (value.isDouble()) {
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong)
            return v.toLongLong(); // exact, also beyond 2^53
        return saturatingTruncate(value.toDouble());
    }
    if (value.isString()) {
        static const QRegularExpression plainInteger(u"^-?[0-9]+$"_s);
        const QString text = value.toString();
        if (plainInteger.match(text).hasMatch())
            return NumberText::lenientInt64(text);
    }
    throw JsonReadError("not an integer");
}

QString textMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = member(object, key);
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong)
            return NumberText::decimal(v.toLongLong());
        return QString::number(value.toDouble(), 'g', 17);
    }
    throw JsonReadError("not a text");
}

} // namespace JsonRead

Answer::Answer(const QJsonObject &json)
{
    amount = JsonRead::int64Member(json, u"amount"_s);
    caption = JsonRead::textMember(json, u"caption"_s);
}

JsonObject Answer::toJson() const
{
    JsonObject object;
    object.insert(u"amount"_s, amount).insert(u"caption"_s, caption);
    return object;
}

QString Answer::captionBeamer() const
{
    return visible ? caption : u"_ _ _ _ _"_s;
}

QString Answer::amountBeamer() const
{
    return visible ? NumberText::decimal(amount) : u"__"_s;
}

Question::Question(const QJsonObject &json, bool *complete)
{
    if (complete)
        *complete = false;
    // Each step runs only if the ones before succeeded; a failure keeps what
    // was stored so far, including the answers read before the failing one.
    try {
        setPointModifier(JsonRead::int64Member(json, u"pointModifier"_s));
        setCaption(JsonRead::textMember(json, u"caption"_s));
        const auto answersIt = json.constFind(u"answers"_s);
        if (answersIt == json.constEnd() || !answersIt.value().isArray())
            return;
        const QJsonArray array = answersIt.value().toArray();
        for (const QJsonValue &element : array) {
            if (!element.isObject())
                return;
            myAnswers.append(std::make_shared<Answer>(element.toObject()));
        }
        sortAnswers();
        if (complete)
            *complete = true;
    } catch (const JsonReadError &) {
    }
}

void Question::answer(const QString &caption, qint64 amount)
{
    myAnswers.append(std::make_shared<Answer>(caption, amount));
}

JsonObject Question::toJson() const
{
    JsonArray answersJson;
    for (const AnswerPtr &a : myAnswers)
        answersJson.append(a->toJson());
    JsonObject object;
    object.insert(u"pointModifier"_s, mpointModifier)
        .insert(u"caption"_s, myCaption)
        .insert(u"answers"_s, answersJson);
    return object;
}

void Question::sortAnswers()
{
    // Stable, so answers with the same amount keep their order.
    std::stable_sort(
        myAnswers.begin(), myAnswers.end(),
        [](const AnswerPtr &a, const AnswerPtr &b) { return AnswerCompare(*a, *b) < 0; });
}

qint64 Question::AnswerCompare(const Answer &a, const Answer &b)
{
    if (a.amount > b.amount)
        return -1;
    if (a.amount < b.amount)
        return 1;
    return 0;
}

qint64 Question::answerAmountCount() const
{
    qint64 sum = 0;
    for (const AnswerPtr &a : myAnswers)
        sum = NumberText::saturatingAdd(sum, a->amount);
    return sum;
}
