#include "Json.h"

JsonObject &JsonObject::insert(const QString &key, JsonValue value)
{
    m_members.emplace_back(key, std::move(value));
    return *this;
}

namespace {

// Characters that are written as \uXXXX: the control characters without a
// short escape, DEL, and invisible format characters that would otherwise
// hide in the file.
bool needsUnicodeEscape(char16_t c)
{
    return c < 0x20 || c == 0x7F || c == 0xAD || (c >= 0x600 && c <= 0x604) || c == 0x70F
        || c == 0x17B4 || c == 0x17B5 || (c >= 0x200C && c <= 0x200F)
        || (c >= 0x2028 && c <= 0x202F) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF
        || c >= 0xFFF0;
}

void appendUnicodeEscape(QByteArray &out, char16_t c)
{
    static const char hex[] = "0123456789abcdef";
    out += "\\u";
    out += hex[(c >> 12) & 0xF];
    out += hex[(c >> 8) & 0xF];
    out += hex[(c >> 4) & 0xF];
    out += hex[c & 0xF];
}

void appendUtf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void writeString(QByteArray &out, const QString &text)
{
    out += '"';
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        switch (c) {
        case u'"': out += "\\\""; continue;
        case u'\\': out += "\\\\"; continue;
        case u'/': out += "\\/"; continue;
        case u'\b': out += "\\b"; continue;
        case u'\f': out += "\\f"; continue;
        case u'\n': out += "\\n"; continue;
        case u'\r': out += "\\r"; continue;
        case u'\t': out += "\\t"; continue;
        default: break;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            appendUtf8(out, QChar::surrogateToUcs4(c, s[i + 1]));
            ++i;
        } else if (QChar::isSurrogate(c) || needsUnicodeEscape(c)) {
            // A lone surrogate has no UTF-8 form; escaping it keeps it intact.
            appendUnicodeEscape(out, c);
        } else {
            appendUtf8(out, c);
        }
    }
    out += '"';
}

void writeValue(QByteArray &out, const JsonValue &value);

void writeObject(QByteArray &out, const JsonObject &object)
{
    out += '{';
    bool first = true;
    for (const auto &[key, value] : object.members()) {
        if (!first)
            out += ',';
        first = false;
        writeString(out, key);
        out += ':';
        writeValue(out, value);
    }
    out += '}';
}

void writeValue(QByteArray &out, const JsonValue &value)
{
    std::visit(
        [&out](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, qint64>) {
                out += QByteArray::number(v);
            } else if constexpr (std::is_same_v<T, QString>) {
                writeString(out, v);
            } else if constexpr (std::is_same_v<T, JsonArray>) {
                out += '[';
                for (size_t i = 0; i < v.size(); ++i) {
                    if (i > 0)
                        out += ',';
                    writeValue(out, v[i]);
                }
                out += ']';
            } else {
                writeObject(out, v);
            }
        },
        value.value());
}

} // namespace

QByteArray toCompactJson(const JsonObject &object)
{
    QByteArray out;
    writeObject(out, object);
    return out;
}
