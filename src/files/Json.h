#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <cstring>
#include <stdexcept>

// Builders for the compact JSON text of the program's files. An object
// keeps its members in the order they are inserted (QJsonObject sorts its
// keys and cannot), and every member is turned into its final bytes as soon
// as it is added; small objects live on the stack. The question set, the
// one large text, is written with the put functions below straight into its
// array, with the same escaping. Reading uses QJsonDocument.
using JsonBuffer = QVarLengthArray<char, 256>;

class JsonObject;

class JsonArray
{
public:
    JsonArray &append(qint64 number);
    JsonArray &append(const JsonObject &object);
    QByteArray toJson() const;

private:
    friend class JsonObject;
    void separate();
    JsonBuffer m_body; // the elements with their commas, without brackets
};

class JsonObject
{
public:
    JsonObject &insert(const QString &key, qint64 number);
    JsonObject &insert(const QString &key, const QString &text);
    JsonObject &insert(const QString &key, const JsonArray &array);
    JsonObject &insert(const QString &key, const JsonObject &object);
    // true or false; named apart so that no pointer or number turns into one.
    JsonObject &insertFlag(const QString &key, bool value);
    QByteArray toJson() const;

private:
    friend class JsonArray;
    void appendKey(const QString &key);
    JsonBuffer m_body; // the members with their commas, without braces
    bool m_empty = true;
};

// Compact UTF-8 text without spaces or line breaks, escaped as the file demands.
inline QByteArray toCompactJson(const JsonObject &object)
{
    return object.toJson();
}

// Appends `text` as a JSON string: "/" as "\/", the short escapes, and \u
// escapes for the other control characters, DEL and invisible format
// characters; everything else as UTF-8. Stored sets and the tools that
// compare them rely on these exact bytes.
void appendJsonString(JsonBuffer &out, const QString &text);

// Appends a whole number as JSON.
void appendJsonNumber(JsonBuffer &out, qint64 number);

// The most bytes a string of `length` UTF-16 units takes as JSON: six for
// each unit (a \u escape) and the quotes.
constexpr qsizetype maxJsonStringSize(qsizetype length)
{
    return 6 * length + 2;
}
// The most bytes a whole number takes ("-9223372036854775808").
inline constexpr qsizetype maxJsonNumberSize = 20;

// Writers for large texts that reserve room once and write straight into
// it: each writes at `p`, which has room for the size above, and returns
// the end of what it wrote. The bytes are those of the append functions.
char *putJsonString(char *p, QStringView text);
char *putJsonNumber(char *p, qint64 number);

// A large JSON text written straight into the array it ends up in: a
// writer asks for room for the next piece (its most bytes), writes it with
// the put functions and says where it ended.
class JsonText
{
public:
    // `capacity`: a guess of the whole size; more room is made as needed.
    explicit JsonText(qsizetype capacity);

    // Where the next piece of at most `needed` bytes goes.
    char *room(qsizetype needed)
    {
        if (mlimit - mp < needed)
            grow(needed);
        return mp;
    }
    // The piece given room last ends at `end`.
    void advance(char *end) { mp = end; }

    const char *constData() const { return mbytes.constData(); }
    qsizetype size() const { return mp - mbytes.constData(); }
    // The text; the writer is empty afterwards.
    QByteArray take();

private:
    void grow(qsizetype needed);

    QByteArray mbytes;
    char *mp = nullptr;
    char *mlimit = nullptr;
};

// Writes a plain ASCII literal (a member's name, a bracket) at `p`.
template<qsizetype N> char *putJsonLiteral(char *p, const char (&text)[N])
{
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

// Thrown while reading a JSON object when a member is
// missing or of a type that cannot be read; caught by the reader of the
// object (a question, the question-set file, the update check).
class JsonReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Conversions of JSON members where the file holds an integer or a text. The
// system writes only integers and strings there; other values are taken as:
// - integer: a number is truncated toward zero and saturates at the 64-bit
//   limits (2.5 -> 2, 1e30 -> the largest value); a string that is a plain
//   decimal integer ("2", "-7") is read as that number, also saturating;
// - text: a string as it is; a number as its decimal text (42 -> "42");
// - anything else (true, null, an array, an object, another string where an
//   integer is expected) is a read error, like a missing member.
namespace JsonRead {
qint64 int64Member(const QJsonObject &object, const QString &key);
QString textMember(const QJsonObject &object, const QString &key);
} // namespace JsonRead
