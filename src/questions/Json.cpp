/*
 * Writes compact JSON straight into byte buffers and reads single members back from parsed
 * QJsonObjects. JsonObject and JsonArray each keep only their body, the members or elements with
 * commas, in a JsonBuffer. A child is wrapped in braces or brackets and copied into its parent
 * when it is inserted, so the child must be complete before that call. Strings go through
 * appendJsonString, which copies plain ASCII in runs and escapes or UTF-8-encodes everything else.
 * The JsonRead functions throw JsonReadError when a member is missing or has the wrong type.
 */
#include "Json.h"

#include "NumberText.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

// Characters that are written as \uXXXX: the control characters without a
// short escape, DEL, and invisible format characters that would otherwise
// hide in the file.
inline bool needsUnicodeEscape(char16_t c)
{
    // Only reached for characters at or above 0x80, because ASCII is decided by asciiEscape first.
    // The range from 0xFFF0 up includes U+FFFE and U+FFFF.
    return c < 0x20 || c == 0x7F || c == 0xAD || (c >= 0x600 && c <= 0x604) || c == 0x70F ||
           c == 0x17B4 || c == 0x17B5 || (c >= 0x200C && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202F) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           c >= 0xFFF0;
}

char *putUnicodeEscape(char *p, char16_t c)
{
    static const char hex[] = "0123456789abcdef";
    *p++ = '\\';
    *p++ = 'u';
    *p++ = hex[(c >> 12) & 0xF];
    *p++ = hex[(c >> 8) & 0xF];
    *p++ = hex[(c >> 4) & 0xF];
    *p++ = hex[c & 0xF];
    return p;
}

// Always writes two bytes, such as "\n".
char *putShortEscape(char *p, char c)
{
    *p++ = '\\';
    *p++ = c;
    return p;
}

// For each ASCII character: 0 when it is written as it is, else the letter
// after the backslash ('u' for a \u escape).
constexpr auto asciiEscape = [] {
    // The short escapes are assigned after the loop, so they overwrite the 'u' that the loop gave
    // to backspace, tab, line feed, form feed and carriage return.
    std::array<char, 128> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = 'u';
    table[0x7F] = 'u';
    table['"'] = '"';
    table['\\'] = '\\';
    table['/'] = '/';
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    return table;
}();

// Copies the run of characters at the start of `s` (of `n`) that are plain
// ASCII written as they are to `p`, eight at a time where the processor
// allows; returns its length.
qsizetype copyPlainAscii(const char16_t *s, qsizetype n, char *p)
{
    qsizetype i = 0;
#ifdef __SSE2__
    // A unit ANDed with 0xFF80 gives zero only for ASCII; ANDed with 0xFFE0 it gives zero only
    // below 0x20.
    const __m128i notAscii = _mm_set1_epi16(short(0xFF80));
    const __m128i notControl = _mm_set1_epi16(short(0xFFE0));
    const __m128i zero = _mm_setzero_si128();
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i backslash = _mm_set1_epi16('\\');
    const __m128i slash = _mm_set1_epi16('/');
    const __m128i del = _mm_set1_epi16(0x7F);
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        __m128i special = _mm_cmpeq_epi16(_mm_and_si128(v, notAscii), zero);
        // Inverts the ASCII lanes, so that non-ASCII lanes are flagged.
        special = _mm_andnot_si128(special, _mm_set1_epi16(-1)); // not ASCII
        special = _mm_or_si128(special, _mm_cmpeq_epi16(_mm_and_si128(v, notControl), zero));
        special = _mm_or_si128(special, _mm_cmpeq_epi16(v, quote));
        special = _mm_or_si128(special, _mm_cmpeq_epi16(v, backslash));
        special = _mm_or_si128(special, _mm_cmpeq_epi16(v, slash));
        special = _mm_or_si128(special, _mm_cmpeq_epi16(v, del));
        // A flagged lane stops the block loop; the scalar loop below then copies the plain
        // characters of that block, so the returned length stops exactly at the first special
        // character.
        if (_mm_movemask_epi8(special) != 0)
            break;
        // Every lane is below 0x80 here, so packing to bytes loses nothing; only the low eight
        // bytes are stored.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < n && s[i] < 0x80 && asciiEscape[s[i]] == 0; ++i)
        p[i] = char(s[i]);
    return i;
}

} // namespace

void appendJsonString(JsonBuffer &out, const QString &text)
{
    // Room for the worst case (six bytes per UTF-16 unit), cut back at the end.
    const qsizetype start = out.size();
    const qsizetype n = text.size();
    const qsizetype needed = start + n * 6 + 2;
    if (needed > out.capacity())
        out.reserve(std::max(needed, out.capacity() * 2)); // grow geometrically
    // Resizing before writing keeps every byte written through p inside the buffer's size; the
    // trim at the end gives back the unused part.
    out.resize(needed);
    char *p = out.data() + start;
    const char16_t *s = reinterpret_cast<const char16_t *>(text.constData());

    *p++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        // Most of a text is plain ASCII: copied in runs.
        const qsizetype run = copyPlainAscii(s + i, n - i, p);
        p += run;
        i += run;
        // After the run, s[i] is the special character handled below; the loop's ++i then steps
        // past it.
        if (i == n)
            break;
        const char16_t c = s[i];
        if (c < 0x80) {
            // Most characters are plain ASCII and go through unchanged.
            const char escape = asciiEscape[c];
            if (escape == 0)
                *p++ = char(c);
            else if (escape == 'u')
                p = putUnicodeEscape(p, c);
            else
                p = putShortEscape(p, escape);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            // Example: U+1F600 is written as the bytes F0 9F 98 80.
            const char32_t cp = QChar::surrogateToUcs4(c, s[i + 1]);
            ++i;
            *p++ = char(0xF0 | (cp >> 18));
            *p++ = char(0x80 | ((cp >> 12) & 0x3F));
            *p++ = char(0x80 | ((cp >> 6) & 0x3F));
            *p++ = char(0x80 | (cp & 0x3F));
        } else if (QChar::isSurrogate(c) || needsUnicodeEscape(c)) {
            // A lone surrogate has no UTF-8 form; escaping it keeps it intact.
            p = putUnicodeEscape(p, c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    *p++ = '"';
    out.resize(p - out.constData());
}

void appendJsonNumber(JsonBuffer &out, qint64 number)
{
    char digits[24];
    char *end = digits + sizeof digits;
    char *p = end;
    // Work on the negative side so that the minimum needs no special case.
    qint64 n = number < 0 ? number : -number;
    do {
        *--p = char('0' - n % 10);
        n /= 10;
    } while (n != 0);
    if (number < 0)
        *--p = '-';
    out.append(p, end - p);
}

namespace {
void appendWrapped(JsonBuffer &out, char open, const JsonBuffer &body, char close)
{
    out.append(open);
    out.append(body.constData(), body.size());
    out.append(close);
}

QByteArray wrapped(char open, const JsonBuffer &body, char close)
{
    QByteArray bytes;
    bytes.reserve(body.size() + 2);
    bytes.append(open).append(body.constData(), body.size()).append(close);
    return bytes;
}
} // namespace

void JsonArray::separate()
{
    // Every element adds bytes to the body, so a non-empty body means a comma is needed before the
    // next one.
    if (!m_body.isEmpty())
        m_body.append(',');
}

JsonArray &JsonArray::append(qint64 number)
{
    separate();
    appendJsonNumber(m_body, number);
    return *this;
}

JsonArray &JsonArray::append(const JsonObject &object)
{
    separate();
    appendWrapped(m_body, '{', object.m_body, '}');
    return *this;
}

QByteArray JsonArray::toJson() const
{
    return wrapped('[', m_body, ']');
}

void JsonObject::appendKey(const QString &key)
{
    if (!m_empty)
        m_body.append(',');
    m_empty = false;
    appendJsonString(m_body, key);
    m_body.append(':');
}

JsonObject &JsonObject::insert(const QString &key, qint64 number)
{
    appendKey(key);
    appendJsonNumber(m_body, number);
    return *this;
}

JsonObject &JsonObject::insert(const QString &key, const QString &text)
{
    appendKey(key);
    appendJsonString(m_body, text);
    return *this;
}

JsonObject &JsonObject::insert(const QString &key, const JsonArray &array)
{
    appendKey(key);
    appendWrapped(m_body, '[', array.m_body, ']');
    return *this;
}

JsonObject &JsonObject::insert(const QString &key, const JsonObject &object)
{
    appendKey(key);
    appendWrapped(m_body, '{', object.m_body, '}');
    return *this;
}

JsonObject &JsonObject::insertFlag(const QString &key, bool value)
{
    appendKey(key);
    const char *text = value ? "true" : "false";
    m_body.append(text, qsizetype(std::strlen(text)));
    return *this;
}

QByteArray JsonObject::toJson() const
{
    return wrapped('{', m_body, '}');
}

namespace JsonRead {

namespace {
QJsonValue member(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw JsonReadError("missing member");
    return it.value();
}

// Example: 1e19 gives the qint64 maximum, and 2.9 gives 2.
qint64 saturatingTruncate(double d)
{
    // 2^63 is exactly representable; everything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    // 2^63 is 9223372036854775808, one more than the largest qint64.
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
        // An integer that is stored as LongLong is read exactly. Any other number is truncated
        // toward zero, so -2.9 becomes -2.
        if (v.typeId() == QMetaType::LongLong)
            return v.toLongLong(); // exact, also beyond 2^53
        return saturatingTruncate(value.toDouble());
    }
    if (value.isString()) {
        // Compiled once. Only an optional minus followed by digits passes, so "42" is accepted
        // while "4.2", " 42" and "" are rejected.
        static const QRegularExpression plainInteger(u"^-?[0-9]+$"_s);
        const QString text = value.toString();
        if (plainInteger.match(text).hasMatch())
            return NumberText::lenientInt64(text);
    }
    // Booleans, null, arrays, objects and strings that fail the pattern all end here.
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
        // Seventeen significant digits are enough to read the same double back, for example 0.1
        // becomes "0.10000000000000001".
        return QString::number(value.toDouble(), 'g', 17);
    }
    throw JsonReadError("not a text");
}

} // namespace JsonRead
