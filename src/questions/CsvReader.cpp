#include "CsvReader.h"

#include "IncomingText.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// What makes a spreadsheet take a cell as a formula (or, with a tab or a
// carriage return in front, hides one).
bool startsLikeFormula(QStringView field)
{
    if (field.isEmpty())
        return false;
    const QChar c = field.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// The reader takes an apostrophe off a field when a formula start or another
// apostrophe follows it; so the writer marks exactly those fields, and a
// field that already begins with such an apostrophe gets a second one.
bool readerRemovesMark(QStringView field)
{
    return field.size() >= 2 && field.front() == u'\'' &&
           (startsLikeFormula(field.sliced(1)) || field.at(1) == u'\'');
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

CsvTable readCsv(const QByteArray &bytes)
{
    CsvTable table;
    IncomingText::Decoded decoded = IncomingText::decode(bytes);
    table.encoding = decoded.encoding;
    table.isText = decoded.isText;
    const QString text = std::move(decoded.text);
    table.separator = detectSeparator(text);
    const QChar sep = table.separator;

    const qsizetype n = text.size();
    const QChar *s = text.constData();
    qsizetype i = 0;
    int line = 1;
    int record = 0;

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
        row.record = ++record;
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
            row.fields.append(withoutFormulaMark(field));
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

bool needsFormulaMark(QStringView field)
{
    // A text "+1" or "-2" is marked too: a spreadsheet would take it as a
    // number and write it back without its sign or as "1".
    return startsLikeFormula(field) || readerRemovesMark(field);
}

QString withoutFormulaMark(const QString &field)
{
    return readerRemovesMark(field) ? field.sliced(1) : field;
}

QByteArray writeCsvRow(const QStringList &fields, QChar separator, QByteArrayView lineEnd)
{
    QString out;
    for (qsizetype k = 0; k < fields.size(); ++k) {
        if (k > 0)
            out += separator;
        const QString f = needsFormulaMark(fields.at(k)) ? u'\'' + fields.at(k) : fields.at(k);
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
