#include "Json.h"

#include "NumberText.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <array>
#include <bit>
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

char *putShortEscape(char *p, char c)
{
    *p++ = '\\';
    *p++ = c;
    return p;
}

// For each ASCII character: 0 when it is written as it is, else the letter
// after the backslash ('u' for a \u escape).
constexpr auto asciiEscape = [] {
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

#ifdef __SSE2__
// A mask with two bits for each of the eight UTF-16 units in `v` that is not
// plain ASCII written as it is.
inline int specialUnits(__m128i v)
{
    // Printable ASCII (0x20 to 0x7E) moved to the bottom of the signed
    // range, so that one signed comparison finds it.
    const __m128i shifted = _mm_add_epi16(v, _mm_set1_epi16(0x7FE0));
    const __m128i printable = _mm_cmplt_epi16(shifted, _mm_set1_epi16(short(0x805F)));
    __m128i escaped = _mm_cmpeq_epi16(v, _mm_set1_epi16('"'));
    escaped = _mm_or_si128(escaped, _mm_cmpeq_epi16(v, _mm_set1_epi16('\\')));
    escaped = _mm_or_si128(escaped, _mm_cmpeq_epi16(v, _mm_set1_epi16('/')));
    return _mm_movemask_epi8(_mm_andnot_si128(escaped, printable)) ^ 0xFFFF;
}
#endif

// Writes the run of plain ASCII at `s` (up to `end`) that is written as it
// is, eight or four characters at a time where the processor allows, and
// moves `s` and `p` past it. A block is stored whole even when it holds the
// end of the run: what follows the run overwrites the rest, and the caller
// leaves room for six bytes per character.
inline void copyPlainAscii(const char16_t *&s, const char16_t *end, char *&p)
{
#ifdef __SSE2__
    while (end - s >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_packus_epi16(v, v));
        const int special = specialUnits(v);
        if (special != 0) {
            const int plain = std::countr_zero(unsigned(special)) / 2;
            s += plain;
            p += plain;
            return;
        }
        s += 8;
        p += 8;
    }
    if (end - s >= 4) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s));
        const __m128i packed = _mm_packus_epi16(v, v);
        const int bytes = _mm_cvtsi128_si32(packed);
        std::memcpy(p, &bytes, 4);
        const int special = specialUnits(v) & 0xFF;
        if (special != 0) {
            const int plain = std::countr_zero(unsigned(special)) / 2;
            s += plain;
            p += plain;
            return;
        }
        s += 4;
        p += 4;
    }
#endif
    while (s < end && *s < 0x80 && asciiEscape[*s] == 0)
        *p++ = char(*s++);
}

} // namespace

char *putJsonString(char *p, QStringView text)
{
    const char16_t *s = text.utf16();
    const char16_t *const end = s + text.size();
    *p++ = '"';
    while (s < end) {
        // Most of a text is plain ASCII: copied in runs.
        copyPlainAscii(s, end, p);
        if (s == end)
            break;
        const char16_t c = *s++;
        if (c < 0x80) {
            const char escape = asciiEscape[c];
            if (escape == 'u')
                p = putUnicodeEscape(p, c);
            else
                p = putShortEscape(p, escape);
        } else if (c < 0x600 && c != 0xAD) {
            // Umlauts and the other letters before the first escaped one.
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && s < end && QChar::isLowSurrogate(*s)) {
            const char32_t cp = QChar::surrogateToUcs4(c, *s++);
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
    return p;
}

char *putJsonNumber(char *p, qint64 number)
{
    // Amounts and multipliers: one or two digits.
    if (number >= 0 && number < 100) {
        if (number >= 10)
            *p++ = char('0' + number / 10);
        *p++ = char('0' + number % 10);
        return p;
    }
    if (number < 0)
        *p++ = '-';
    // The magnitude, also of the minimum, as an unsigned number.
    quint64 n = number < 0 ? 0 - quint64(number) : quint64(number);
    int length = 1;
    for (quint64 rest = n; rest >= 10; rest /= 10)
        ++length;
    char *q = p + length;
    do {
        *--q = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return p + length;
}

JsonText::JsonText(qsizetype capacity) : mbytes(std::max<qsizetype>(capacity, 0), Qt::Uninitialized)
{
    mp = mbytes.data();
    mlimit = mp + mbytes.size();
}

void JsonText::grow(qsizetype needed)
{
    const qsizetype used = size();
    mbytes.resize(std::max(used + needed, mbytes.size() + mbytes.size() / 2));
    mp = mbytes.data() + used;
    mlimit = mbytes.data() + mbytes.size();
}

QByteArray JsonText::take()
{
    mbytes.truncate(size());
    // Much room left over goes. (Some stays: memory of the same size is then
    // at hand for the next large text, without fresh pages.)
    if (mbytes.capacity() > mbytes.size() * 2)
        mbytes.squeeze();
    mp = mlimit = nullptr;
    return std::move(mbytes);
}

void appendJsonString(JsonBuffer &out, const QString &text)
{
    const qsizetype start = out.size();
    const qsizetype needed = start + maxJsonStringSize(text.size());
    if (needed > out.capacity())
        out.reserve(std::max(needed, out.capacity() * 2)); // grow geometrically
    out.resize(needed);
    out.resize(putJsonString(out.data() + start, text) - out.constData());
}

void appendJsonNumber(JsonBuffer &out, qint64 number)
{
    char digits[maxJsonNumberSize];
    out.append(digits, putJsonNumber(digits, number) - digits);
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
