/*
 * Reads and writes the question-set file. read() loads the file under a size cap and hands the
 * bytes to parse(), which first tries a byte-exact reader for what toBytes() writes and falls back
 * to QJsonDocument when any byte differs. The fallback also scans the raw bytes for objects with a
 * repeated member name. toBytes() writes the JSON straight into a JsonText buffer and fetches each
 * question's data a few questions ahead of writing it.
 */
#include "QuestionSetFile.h"

#include "files/ChosenFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace QuestionSetFile {

Content read(const QString &path, QByteArray *bytes)
{
    const ChosenFile file = readChosenFile(path, maxFileSize);
    // The caller's bytes are filled only when the file was read, and emptied otherwise.
    if (bytes)
        *bytes = file.status == ChosenFile::Status::Read ? file.bytes : QByteArray();
    if (file.status == ChosenFile::Status::Read)
        return parse(file.bytes);
    Content content;
    switch (file.status) {
    case ChosenFile::Status::NotRegularFile:
        content.problem = Problem::NotRegularFile;
        break;
    case ChosenFile::Status::TooLarge:
        content.problem = Problem::TooLarge;
        break;
    // Missing and unreadable files, and any other status, count as an access error.
    default:
        content.problem = Problem::AccessError;
        break;
    }
    return content;
}

namespace {
// The text of a JSON string between its quotes, with its escapes resolved.
QByteArray decodedString(const QByteArray &quoted)
{
    // Brackets turn the quoted text into a one-element array that QJsonDocument parses, which
    // resolves the escapes.
    const QJsonDocument document = QJsonDocument::fromJson('[' + quoted + ']');
    return document.array().at(0).toString().toUtf8();
}
} // namespace

// Each key is pushed on `keys`; when an object closes, only its own keys are sorted, and two equal
// neighbours mean a duplicate. {"a":1,"a":2} gives a, a and returns true, while {"a":{"a":1}}
// returns false, because the inner object's keys are checked and erased before the outer object
// closes. parseAnyLayout calls this only after QJsonDocument has accepted the bytes.
bool hasDuplicateMember(const QByteArray &bytes)
{
    // The keys of all open objects, innermost last; `starts` holds where
    // each open object's keys begin (-1 for an open array).
    std::vector<QByteArray> keys;
    std::vector<qsizetype> starts;
    bool expectKey = false;
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    while (p < end) {
        const char c = *p++;
        switch (c) {
        case '"': {
            const char *const begin = p - 1;
            bool escaped = false;
            // A backslash skips the byte after it, so an escaped quote does not end the string.
            while (p < end && *p != '"') {
                if (*p == '\\') {
                    escaped = true;
                    ++p;
                }
                ++p;
            }
            ++p;
            if (expectKey) {
                // Plain keys are compared in place, without a copy.
                const qsizetype length = std::min(p, end) - begin;
                keys.push_back(escaped ? decodedString(QByteArray(begin, length))
                                       : QByteArray::fromRawData(
                                             begin + 1, std::max<qsizetype>(length - 2, 0)));
                expectKey = false;
            }
            break;
        }
        case '{':
            starts.push_back(qsizetype(keys.size()));
            expectKey = true;
            break;
        case '[':
            starts.push_back(-1);
            break;
        case '}':
        case ']':
            if (starts.empty())
                return false;
            if (c == '}' && starts.back() >= 0) {
                const auto first = keys.begin() + starts.back();
                std::sort(first, keys.end());
                if (std::adjacent_find(first, keys.end()) != keys.end())
                    return true;
                // Erasing the closed object's keys leaves the enclosing object's keys at the end
                // again.
                keys.erase(first, keys.end());
            }
            starts.pop_back();
            break;
        case ',':
            // After a comma, a string is a key only inside an object; inside an array it is a
            // value.
            expectKey = !starts.empty() && starts.back() >= 0;
            break;
        default:
            break;
        }
    }
    return false;
}

namespace {

// A reader for the exact bytes toBytes() writes. Every step either matches
// or gives up; giving up costs nothing but the general reader's time.
class OwnLayoutReader
{
public:
    explicit OwnLayoutReader(const QByteArray &bytes)
        : p(bytes.constData()), end(bytes.constData() + bytes.size())
    {}

    // Members must come in exactly the order and spelling toBytes() writes, with no spaces between
    // them; any difference returns nullopt, and parse() falls back to the general reader.
    std::optional<Content> read()
    {
        Content content;
        if (!literal("{\"questions\":["))
            return std::nullopt;
        if (!peek(']')) {
            do {
                QuestionPtr question = readQuestion();
                if (!question)
                    return std::nullopt;
                content.questions.append(std::move(question));
            } while (accept(','));
        }
        if (!literal("],\"gameName1\":") || !string(content.gameName1) ||
            !literal(",\"gameName2\":") || !string(content.gameName2) || !literal("}"))
            return std::nullopt;
        // What QJsonDocument allows after the object.
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
        // Anything but whitespace after the closing brace is left to the general reader to judge.
        if (p != end)
            return std::nullopt;
        return content;
    }

private:
    QuestionPtr readQuestion()
    {
        auto question = std::make_shared<Question>();
        qint64 pointModifier = 0;
        QString caption;
        if (!literal("{\"pointModifier\":") || !number(pointModifier) ||
            !literal(",\"caption\":") || !string(caption) || !literal(",\"answers\":["))
            return nullptr;
        question->setPointModifier(pointModifier);
        question->setCaption(caption);
        if (!peek(']')) {
            do {
                qint64 amount = 0;
                QString answerCaption;
                if (!literal("{\"amount\":") || !number(amount) || !literal(",\"caption\":") ||
                    !string(answerCaption) || !literal("}"))
                    return nullptr;
                question->answer(answerCaption, amount);
            } while (accept(','));
        }
        if (!literal("]}"))
            return nullptr;
        question->sortAnswers(); // as a question read from JSON
        return question;
    }

    template<qsizetype N> bool literal(const char (&text)[N])
    {
        // N counts the literal's terminating NUL, so N - 1 bytes are compared and consumed.
        if (end - p < N - 1 || std::memcmp(p, text, N - 1) != 0)
            return false;
        p += N - 1;
        return true;
    }

    bool peek(char c) const { return p < end && *p == c; }

    bool accept(char c)
    {
        if (!peek(c))
            return false;
        ++p;
        return true;
    }

    // A whole number as appendJsonNumber writes it, within 64 bits.
    bool number(qint64 &value)
    {
        const bool negative = accept('-');
        const char *const digits = p;
        quint64 magnitude = 0;
        // The limit is 2^63, the size of the most negative qint64, so "-9223372036854775808" can
        // still be read.
        constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max()) + 1;
        while (p < end && *p >= '0' && *p <= '9') {
            const quint64 digit = quint64(*p - '0');
            // magnitude * 10 + digit stays within the limit exactly when magnitude <= (limit -
            // digit) / 10, so the loop stops before any overflow.
            if (magnitude > (limit - digit) / 10)
                return false; // beyond 64 bits: the general reader saturates
            magnitude = magnitude * 10 + digit;
            ++p;
        }
        const qsizetype length = p - digits;
        // No digit, a leading zero, "-0", or more to the number ("1.5", "1e3").
        if (length == 0 || (digits[0] == '0' && (length > 1 || negative)) ||
            (p < end && (*p == '.' || *p == 'e' || *p == 'E')))
            return false;
        // 2^63 without a minus sign does not fit in a qint64.
        if (!negative && magnitude == limit)
            return false;
        // The unsigned subtraction wraps and the cast gives the negative value; for the limit
        // itself it gives the qint64 minimum.
        value = negative ? qint64(0 - magnitude) : qint64(magnitude);
        return true;
    }

    // A string as appendJsonString writes it: plain ASCII and UTF-8 as they
    // are, the short escapes and \u escapes.
    bool string(QString &text)
    {
        // Finds the closing quote first, refusing raw control bytes as JSON requires; text that is
        // all ASCII with no escapes is copied as Latin-1, which matches UTF-8 for those bytes.
        if (!accept('"'))
            return false;
        const char *const begin = p;
        bool plain = true; // ASCII without escapes: the common case
        while (p < end && *p != '"') {
            const uchar c = uchar(*p);
            if (c < 0x20)
                return false;
            if (c == '\\') {
                plain = false;
                p += 2;
                continue;
            }
            plain = plain && c < 0x80;
            ++p;
        }
        // Fails when no closing quote was found; p can also go past end when the last byte is a
        // backslash.
        if (p >= end)
            return false;
        const char *const stop = p++;
        if (plain) {
            text = QString::fromLatin1(begin, stop - begin);
            return true;
        }
        return decode(begin, stop, text);
    }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Takes turns between a run of raw bytes, decoded as UTF-8 by a fresh decoder so no half
    // character carries over, and one escape; a bad byte sequence or an unknown escape fails.
    static bool decode(const char *q, const char *stop, QString &text)
    {
        text.clear();
        text.reserve(stop - q);
        while (q < stop) {
            // A run of UTF-8 up to the next escape, checked strictly: what
            // the general reader refuses is left to it.
            const char *const run = q;
            while (q < stop && *q != '\\')
                ++q;
            if (q > run) {
                QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                text += utf8(QByteArrayView(run, q - run));
                if (utf8.hasError())
                    return false;
            }
            if (q == stop)
                break;
            if (stop - q < 2)
                return false;
            const char kind = q[1];
            q += 2;
            switch (kind) {
            case '"':
                text += u'"';
                break;
            case '\\':
                text += u'\\';
                break;
            case '/':
                text += u'/';
                break;
            case 'b':
                text += u'\b';
                break;
            case 'f':
                text += u'\f';
                break;
            case 'n':
                text += u'\n';
                break;
            case 'r':
                text += u'\r';
                break;
            case 't':
                text += u'\t';
                break;
            case 'u': {
                if (stop - q < 4)
                    return false;
                int unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexValue(q[i]);
                    if (digit < 0)
                        return false;
                    unit = unit * 16 + digit;
                }
                q += 4;
                text += QChar(char16_t(unit));
                break;
            }
            default:
                return false;
            }
        }
        return true;
    }

    const char *p;
    const char *const end;
};

} // namespace

std::optional<Content> parseOwnLayout(const QByteArray &bytes)
{
    return OwnLayoutReader(bytes).read();
}

// The own-layout path sets no duplicate flag and needs none: it accepts each member name once per
// object, in a fixed order.
Content parse(const QByteArray &bytes)
{
    if (std::optional<Content> content = parseOwnLayout(bytes))
        return std::move(*content);
    return parseAnyLayout(bytes);
}

Content parseAnyLayout(const QByteArray &bytes)
{
    Content content;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Bytes that are not JSON, or JSON whose top is not an object, stop here with nothing read.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        content.problem = Problem::NotJson;
        return content;
    }
    const QJsonObject top = document.object();
    // A separate scan, because a QJsonObject keeps only one value per key.
    content.duplicateMember = hasDuplicateMember(bytes);

    const auto questionsIt = top.constFind(u"questions"_s);
    if (questionsIt == top.constEnd() || !questionsIt.value().isArray()) {
        // Without a questions array, the title lines are still read below.
        content.problem = Problem::NoQuestionsArray;
    } else {
        const QJsonArray array = questionsIt.value().toArray();
        content.questions.reserve(array.size());
        for (const QJsonValue &element : array) {
            // A non-object entry is flagged and skipped, and reading goes on with the next entry.
            if (!element.isObject()) {
                content.problem = Problem::ElementNotObject;
                continue;
            }
            // A faulty object still yields a question, read as far as it goes.
            bool complete = false;
            content.questions.append(std::make_shared<Question>(element.toObject(), &complete));
            if (!complete)
                content.incompleteQuestion = true;
        }
    }

    // Title lines that cannot be read as text keep their defaults.
    try {
        content.gameName1 = JsonRead::textMember(top, u"gameName1"_s);
    } catch (const JsonReadError &) {
    }
    try {
        content.gameName2 = JsonRead::textMember(top, u"gameName2"_s);
    } catch (const JsonReadError &) {
    }
    return content;
}

namespace {

// Room guessed for the questions: the text is written straight into it and
// grows only when the guess was short.
qsizetype estimatedSize(const QList<QuestionPtr> &questions)
{
    qsizetype estimate = 0;
    for (const QuestionPtr &q : questions)
        estimate += q->jsonSizeGuess();
    return estimate;
}

// Writes the questions with commas between them.
void appendQuestions(JsonText &out, const QList<QuestionPtr> &questions)
{
    const qsizetype count = questions.size();
    // Each question's pieces are fetched in steps a few questions ahead.
    constexpr qsizetype ahead = 4;
    // With ahead at 4, the pass for i fetches question i + 16's object, then steps 0, 1 and 2 for
    // questions i + 12, i + 8 and i + 4; question 20 is thus fetched at i = 4, 8, 12 and 16 and
    // written at i = 20.
    for (qsizetype i = 0; i < count; ++i) {
        if (i + 4 * ahead < count)
            __builtin_prefetch(questions.at(i + 4 * ahead).get());
        for (int step = 0; step < 3; ++step) {
            if (i + (3 - step) * ahead < count)
                questions.at(i + (3 - step) * ahead)->prefetchForJson(step);
        }
        if (i > 0)
            out.advance(putJsonLiteral(out.room(1), ","));
        questions.at(i)->appendJson(out);
    }
}

} // namespace

QByteArray toBytes(const QList<QuestionPtr> &questions, const QString &gameName1,
                   const QString &gameName2)
{
    // The 64 bytes hold "],"gameName1":", ","gameName2":" and "}", 28 bytes in all, on top of both
    // escaped title lines.
    const qsizetype tail =
        64 + maxJsonStringSize(gameName1.size()) + maxJsonStringSize(gameName2.size());
    JsonText out(tail + estimatedSize(questions));
    // The 16 bytes hold the 14-byte opening literal.
    out.advance(putJsonLiteral(out.room(16), "{\"questions\":["));
    appendQuestions(out, questions);
    char *p = putJsonLiteral(out.room(tail), "],\"gameName1\":");
    p = putJsonString(p, gameName1);
    p = putJsonLiteral(p, ",\"gameName2\":");
    p = putJsonString(p, gameName2);
    *p++ = '}';
    out.advance(p);
    return out.take();
}

} // namespace QuestionSetFile
