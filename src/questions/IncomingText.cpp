#include "IncomingText.h"

#include <QStringDecoder>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace IncomingText {

namespace {

// The bytes 0x80-0x9F of Windows-1252; 0 marks the five that are unassigned.
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool decodeWindows1252(QByteArrayView bytes, QString *text)
{
    text->resize(bytes.size());
    QChar *out = text->data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        char16_t u = b;
        if (b >= 0x80 && b <= 0x9F) {
            u = cp1252High[b - 0x80];
            if (u == 0)
                return false;
        }
        *out++ = QChar(u);
    }
    return true;
}

bool decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes, QString *text)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    *text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Tab, line feed, form feed and carriage return stand in texts, other
// control characters now and then (they are removed from what comes in);
// NUL and half of a character made of two UTF-16 units never do, and
// pictures and programs are full of control characters.
bool looksLikeText(const QString &text)
{
    qsizetype controls = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == 0)
            return false;
        if (c.isHighSurrogate()) {
            if (i + 1 == n || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
            continue;
        }
        if (c.isLowSurrogate())
            return false;
        if (u < 0x20 && u != u'\n' && u != u'\r' && u != u'\t' && u != u'\f')
            ++controls;
    }
    return controls * 16 <= n;
}

bool isLineBreak(char16_t u)
{
    return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 ||
           u == 0x2029;
}

bool isControl(char16_t u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

} // namespace

Decoded decode(const QByteArray &bytes)
{
    Decoded result;
    bool ok = false;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        result.encoding = u"UTF-8"_s;
        ok = decodeWith(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3), &result.text);
    } else if (bytes.startsWith("\xFF\xFE")) {
        result.encoding = u"UTF-16LE"_s;
        ok = decodeWith(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2), &result.text);
    } else if (bytes.startsWith("\xFE\xFF")) {
        result.encoding = u"UTF-16BE"_s;
        ok = decodeWith(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2), &result.text);
    } else if (decodeWith(QStringConverter::Utf8, bytes, &result.text)) {
        // Windows-1252 text with umlauts practically never happens to be
        // valid UTF-8, so valid UTF-8 is taken as such.
        result.encoding = u"UTF-8"_s;
        ok = true;
    } else {
        result.encoding = u"windows-1252"_s;
        ok = decodeWindows1252(bytes, &result.text);
    }
    if (!ok || !looksLikeText(result.text)) {
        result.isText = false;
        result.text.clear();
    }
    return result;
}

QString notTextMessage()
{
    return u"Die Datei ist keine Textdatei (sondern zum Beispiel ein Bild oder ein Programm) "
           u"und wird nicht gelesen."_s;
}

namespace {
// Whether cleaning would leave `text` as it is: no break, tab or other
// control character, nothing to trim at either end, not too long. Most
// captions that come in are like that, and an import reads thousands.
bool isCleanCaption(const QString &text)
{
    if (text.size() > QuestionRules::maxCaptionLength)
        return false;
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (isControl(u) || isLineBreak(u))
            return false;
    }
    return true;
}
} // namespace

QString caption(const QString &text, bool *shortened)
{
    if (isCleanCaption(text)) {
        if (shortened)
            *shortened = false;
        return text; // shares the text's characters: nothing is copied
    }
    QString out;
    out.reserve(std::min(text.size(), QuestionRules::maxCaptionLength + 1));
    bool pendingSpace = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (isLineBreak(u) || u == u'\t') {
            // A break swallows the spaces before and after it.
            while (!out.isEmpty() && out.back() == u' ')
                out.chop(1);
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (isControl(u) || (u == u' ' && (out.isEmpty() || pendingSpace)))
            continue;
        if (pendingSpace) {
            out += u' ';
            pendingSpace = false;
        }
        out += QChar(u);
        // Enough to know it is too long: a text of any length costs no more.
        if (out.size() > QuestionRules::maxCaptionLength && u != u' ')
            break;
    }
    out = out.trimmed();
    const bool tooLong = out.size() > QuestionRules::maxCaptionLength;
    if (tooLong) {
        qsizetype cut = QuestionRules::maxCaptionLength - 1;
        if (out.at(cut - 1).isHighSurrogate())
            --cut; // never half a character
        out.truncate(cut);
        out += u'…';
    }
    if (shortened)
        *shortened = tooLong;
    return out;
}

QString shortenedNote(const QString &shortenedCaption)
{
    return u"Text auf %1 Zeichen gekürzt: „%2“"_s.arg(QuestionRules::maxCaptionLength)
        .arg(shortenedCaption.left(40) + (shortenedCaption.size() > 40 ? u"…"_s : QString()));
}

QString cleaningNote(const QString &typed)
{
    bool shortened = false;
    const QString clean = caption(typed, &shortened);
    if (shortened)
        return u"Wird beim Speichern auf %1 Zeichen gekürzt."_s.arg(
            QuestionRules::maxCaptionLength);
    if (clean != typed.trimmed())
        return u"Beim Speichern werden Zeilenumbrüche und Tabs zu Leerzeichen, "
               u"Steuerzeichen entfallen."_s;
    return {};
}

} // namespace IncomingText
