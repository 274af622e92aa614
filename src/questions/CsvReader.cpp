#include "CsvReader.h"

#include <QStringDecoder>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

// The bytes 0x80-0x9F of Windows-1252; 0 marks the five that are unassigned
// and are taken as the control characters of the same value, as Latin-1 does.
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        char16_t u = b;
        if (b >= 0x80 && b <= 0x9F && cp1252High[b - 0x80] != 0)
            u = cp1252High[b - 0x80];
        *out++ = QChar(u);
    }
    return text;
}

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes, bool *ok)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    *ok = !decoder.hasError();
    return text;
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Looks at the first rows, outside quotes. The first of ';', tab and ',' that
// stands in every one of them wins: German spreadsheets separate with ';' and
// leave commas in the text unquoted. If none is in every row, the one seen
// most often wins.
QChar detectSeparator(const QString &text)
{
    constexpr int rowsToLook = 20;
    constexpr std::array<char16_t, 3> candidates = {u';', u'\t', u','};
    std::array<qsizetype, 3> total = {0, 0, 0};
    std::array<int, 3> rowsWith = {0, 0, 0};
    std::array<bool, 3> inRow = {false, false, false};
    int rows = 0;
    bool quoted = false;
    bool rowHasText = false;
    auto endRow = [&]() {
        if (!rowHasText)
            return;
        ++rows;
        for (size_t k = 0; k < candidates.size(); ++k) {
            rowsWith[k] += inRow[k] ? 1 : 0;
            inRow[k] = false;
        }
        rowHasText = false;
    };
    for (qsizetype i = 0; i < text.size() && rows < rowsToLook; ++i) {
        const QChar c = text.at(i);
        if (c == u'"') {
            quoted = !quoted; // a doubled quote toggles twice
            rowHasText = true;
        } else if (!quoted && isLineBreak(c)) {
            endRow();
        } else {
            rowHasText = true;
            for (size_t k = 0; !quoted && k < candidates.size(); ++k) {
                if (c == candidates[k]) {
                    ++total[k];
                    inRow[k] = true;
                }
            }
        }
    }
    if (rows < rowsToLook)
        endRow();
    for (size_t k = 0; k < candidates.size(); ++k) {
        if (rows > 0 && rowsWith[k] == rows)
            return QChar(candidates[k]);
    }
    size_t best = 0;
    for (size_t k = 1; k < candidates.size(); ++k) {
        if (total[k] > total[best])
            best = k;
    }
    return QChar(candidates[best]);
}

} // namespace

QString decodeCsvText(const QByteArray &bytes, QString *encoding)
{
    auto name = [&](QString n) {
        if (encoding)
            *encoding = std::move(n);
    };
    bool ok = false;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        name(u"UTF-8"_s);
        return decodeWith(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3), &ok);
    }
    if (bytes.startsWith("\xFF\xFE")) {
        name(u"UTF-16LE"_s);
        return decodeWith(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2), &ok);
    }
    if (bytes.startsWith("\xFE\xFF")) {
        name(u"UTF-16BE"_s);
        return decodeWith(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2), &ok);
    }
    // Text that is valid UTF-8 is taken as such: Windows-1252 text with
    // umlauts practically never happens to be valid UTF-8.
    QString text = decodeWith(QStringConverter::Utf8, bytes, &ok);
    if (ok) {
        name(u"UTF-8"_s);
        return text;
    }
    name(u"windows-1252"_s);
    return decodeWindows1252(bytes);
}

CsvTable readCsv(const QByteArray &bytes)
{
    CsvTable table;
    const QString text = decodeCsvText(bytes, &table.encoding);
    table.separator = detectSeparator(text);
    const QChar sep = table.separator;

    const qsizetype n = text.size();
    const QChar *s = text.constData();
    qsizetype i = 0;
    int line = 1;

    // Skips one line break at i (CRLF counts as one) and counts the line.
    auto skipLineBreak = [&]() {
        if (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n')
            ++i;
        ++i;
        ++line;
    };

    while (i < n) {
        CsvRow row;
        row.line = line;
        if (isLineBreak(s[i])) { // an empty line
            skipLineBreak();
            continue;
        }
        QString field;
        for (;;) {
            if (i < n && s[i] == u'"') {
                // A quoted field: up to the quote that is not doubled.
                ++i;
                bool closed = false;
                while (i < n) {
                    if (s[i] == u'"') {
                        if (i + 1 < n && s[i + 1] == u'"') {
                            field += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (isLineBreak(s[i])) {
                        // Kept as written; only counted as a line.
                        field += s[i];
                        if (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n')
                            field += s[++i];
                        ++i;
                        ++line;
                        continue;
                    }
                    field += s[i++];
                }
                if (!closed)
                    row.complete = false;
            }
            // Unquoted text, or what stands after a closing quote, is taken
            // as it is up to the next separator or line break.
            const qsizetype start = i;
            while (i < n && s[i] != sep && !isLineBreak(s[i]))
                ++i;
            field += QStringView(s + start, i - start);
            row.fields.append(field);
            field.clear();
            if (i < n && s[i] == sep) {
                ++i;
                continue;
            }
            break;
        }
        if (i < n)
            skipLineBreak();
        table.rows.append(std::move(row));
    }
    return table;
}

QByteArray writeCsvRow(const QStringList &fields, QChar separator, QByteArrayView lineEnd)
{
    QString out;
    for (qsizetype k = 0; k < fields.size(); ++k) {
        if (k > 0)
            out += separator;
        const QString &f = fields.at(k);
        const bool quote = f.contains(separator) || f.contains(u'"') || f.contains(u'\n') ||
                           f.contains(u'\r') || f.startsWith(u' ') || f.endsWith(u' ');
        if (quote) {
            out += u'"';
            out += QString(f).replace(u"\""_s, u"\"\""_s);
            out += u'"';
        } else {
            out += f;
        }
    }
    QByteArray bytes = out.toUtf8();
    bytes.append(lineEnd);
    return bytes;
}
