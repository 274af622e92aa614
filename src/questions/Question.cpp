/*
 * Reads a question and its answers from a JSON object and writes them back as the set file's JSON
 * text. Answers sit as shared pointers in the question's list, sorted by amount with the highest
 * first once reading ends. answer() appends without sorting, so its callers sort afterwards.
 * Writing goes straight into a byte buffer: each piece asks for room by an upper bound of its
 * size, writes, then commits the end it reached.
 */
#include "Question.h"

#include "files/NumberText.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

Answer::Answer(const QJsonObject &json)
{
    amount = JsonRead::int64Member(json, u"amount"_s);
    caption = JsonRead::textMember(json, u"caption"_s);
}

qsizetype Answer::jsonSizeBound() const
{
    // The 24 covers the fixed text {"amount":, ,"caption": and }, which is 22 bytes; the number
    // and the escaped caption each stay within their own bound.
    return 24 + maxJsonNumberSize + maxJsonStringSize(caption.size());
}

char *Answer::putJson(char *p) const
{
    p = putJsonLiteral(p, "{\"amount\":");
    p = putJsonNumber(p, amount);
    p = putJsonLiteral(p, ",\"caption\":");
    p = putJsonString(p, caption);
    *p++ = '}';
    return p;
}

QByteArray Answer::toJson() const
{
    QByteArray bytes(jsonSizeBound(), Qt::Uninitialized);
    // The buffer is made at the bound and cut back to the bytes putJson actually wrote.
    bytes.truncate(putJson(bytes.data()) - bytes.constData());
    return bytes;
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
    // Set to false first, so every early return and every caught failure leaves it false.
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
            // A non-object entry, or an answer that throws, ends reading; the answers already
            // appended stay in file order, because sortAnswers is not reached.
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
    // Not sorted here; the import and the own-layout reader call sortAnswers after adding all the
    // answers.
    myAnswers.append(std::make_shared<Answer>(caption, amount));
}

void Question::appendJson(JsonText &out) const
{
    // Room is asked for piece by piece, so each answer is read once.
    char *p = out.room(48 + maxJsonNumberSize + maxJsonStringSize(myCaption.size()));
    // The 48 bytes asked for above cover the three literals here, 40 bytes in all, plus the number
    // and the caption's bound.
    p = putJsonLiteral(p, "{\"pointModifier\":");
    p = putJsonNumber(p, mpointModifier);
    p = putJsonLiteral(p, ",\"caption\":");
    p = putJsonString(p, myCaption);
    p = putJsonLiteral(p, ",\"answers\":[");
    out.advance(p);
    for (qsizetype i = 0; i < myAnswers.size(); ++i) {
        const Answer &answer = *myAnswers.at(i);
        // One byte more for the comma written before every answer but the first.
        p = out.room(1 + answer.jsonSizeBound());
        if (i > 0)
            *p++ = ',';
        out.advance(answer.putJson(p));
    }
    out.advance(putJsonLiteral(out.room(2), "]}"));
}

void Question::prefetchForJson(int step) const
{
    switch (step) {
    case 0:
        __builtin_prefetch(myCaption.constData());
        __builtin_prefetch(myAnswers.constData());
        break;
    case 1:
        for (const AnswerPtr &a : myAnswers)
            __builtin_prefetch(a.get());
        break;
    default:
        for (const AnswerPtr &a : myAnswers)
            __builtin_prefetch(a->caption.constData());
        break;
    }
}

QByteArray Question::toJson() const
{
    JsonText out(256);
    appendJson(out);
    return out.take();
}

void Question::sortAnswers()
{
    // Stable, so answers with the same amount keep their order.
    std::stable_sort(
        myAnswers.begin(), myAnswers.end(),
        [](const AnswerPtr &a, const AnswerPtr &b) { return AnswerCompare(*a, *b) < 0; });
}

// Returns -1 when a has more people, so sorting by < 0 puts higher amounts first: amounts 12 and
// 30 give 1, and 30 comes before 12.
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
