/*
 * Turns guests' answers into SurveyQuestion lists, either from pasted text with one answer per
 * line or from a response table read out of a CSV. Every text passes through incoming(), which
 * cleans it and counts in Reading each text that had to be shortened. questions() decides whether
 * the first column holds time stamps to skip, then builds one question per remaining column and
 * drops columns nobody answered.
 */
#include "SurveyForm.h"

#include "questions/CsvReader.h"
#include "questions/IncomingText.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace SurveyForm {

namespace {
bool isTimeStampHeading(const QString &heading)
{
    static const QStringList names = {u"zeitstempel"_s, u"timestamp"_s, u"zeitpunkt"_s,
                                      u"datum"_s,       u"date"_s,      u"time"_s,
                                      u"eingereicht"_s, u"submitted"_s, u"submitted at"_s};
    // Case-folded and whitespace-simplified, so "Submitted  At" matches "submitted at".
    return names.contains(heading.simplified().toCaseFolded());
}

bool isTimeStampColumn(const QList<QStringList> &rows)
{
    // Without a known heading, every non-empty first cell must look like a time stamp and at least
    // one must exist; an all-empty column is not taken for time stamps.
    if (isTimeStampHeading(rows.constFirst().value(0)))
        return true;
    bool any = false;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QString value = rows.at(r).value(0).trimmed();
        if (value.isEmpty())
            continue;
        if (!looksLikeTimeStamp(value))
            return false;
        any = true;
    }
    return any;
}

QString incoming(const QString &text, SurveyForm::Reading *reading,
                 QStringList *shortenedTexts = nullptr)
{
    bool shortened = false;
    QString clean = IncomingText::caption(text, &shortened);
    if (shortened && reading)
        ++reading->shortened;
    if (shortened && shortenedTexts)
        shortenedTexts->append(clean);
    return clean;
}
} // namespace

QStringList answerLines(const QString &text, Reading *reading)
{
    // "\r\n" is tried first, so a Windows line end makes one break, not an extra empty line.
    static const QRegularExpression lineEnd(u"\r\n|\r|\n"_s);
    QStringList lines = text.split(lineEnd);
    for (QString &line : lines)
        line = incoming(line, reading);
    return lines;
}

bool looksLikeTimeStamp(const QString &value)
{
    // Three number groups split by a dot, slash or dash, then a comma and/or whitespace or a T,
    // then hours and minutes; anchored only at the start, so trailing seconds or a zone name still
    // match.
    static const QRegularExpression stamp(
        u"^\\s*\\d{1,4}[./-]\\d{1,2}[./-]\\d{1,4}(?:,?\\s+|T)\\d{1,2}:\\d{2}(?::\\d{2})?"_s);
    return stamp.match(value).hasMatch();
}

QList<SurveyQuestion> questions(const QList<QStringList> &rows, Reading *reading)
{
    QList<SurveyQuestion> result;
    if (rows.isEmpty())
        return result;
    const QStringList &headings = rows.constFirst();
    const qsizetype first = isTimeStampColumn(rows) ? 1 : 0;
    for (qsizetype column = first; column < headings.size(); ++column) {
        SurveyQuestion question;
        // The heading's own shortened text goes into the same list as the shortened answers.
        question.text = incoming(headings.at(column), reading, &question.shortened).simplified();
        bool answered = false;
        for (qsizetype r = 1; r < rows.size(); ++r) {
            const QString answer = incoming(rows.at(r).value(column), reading, &question.shortened);
            answered = answered || !answer.isEmpty();
            question.answers.append(answer);
        }
        // A column with no non-empty answer below its heading is dropped.
        if (answered)
            result.append(question);
    }
    return result;
}

QList<SurveyQuestion> questionsFromCsv(const QByteArray &bytes, Reading *reading)
{
    const CsvTable table = readCsv(bytes);
    if (reading)
        reading->isText = table.isText;
    QList<QStringList> rows;
    rows.reserve(table.rows.size());
    for (const CsvRow &row : table.rows)
        rows.append(row.fields);
    return questions(rows, reading);
}

} // namespace SurveyForm
