#include "SurveyForm.h"

#include "questions/CsvReader.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace SurveyForm {

namespace {
bool isTimeStampHeading(const QString &heading)
{
    static const QStringList names = {u"zeitstempel"_s, u"timestamp"_s, u"zeitpunkt"_s,
                                      u"datum"_s,       u"date"_s,      u"time"_s,
                                      u"eingereicht"_s, u"submitted"_s, u"submitted at"_s};
    return names.contains(heading.simplified().toCaseFolded());
}

bool isTimeStampColumn(const QList<QStringList> &rows)
{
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
} // namespace

QStringList answerLines(const QString &text)
{
    static const QRegularExpression lineEnd(u"\r\n|\r|\n"_s);
    return text.split(lineEnd);
}

bool looksLikeTimeStamp(const QString &value)
{
    static const QRegularExpression stamp(
        u"^\\s*\\d{1,4}[./-]\\d{1,2}[./-]\\d{1,4}(?:,?\\s+|T)\\d{1,2}:\\d{2}(?::\\d{2})?"_s);
    return stamp.match(value).hasMatch();
}

QList<SurveyQuestion> questions(const QList<QStringList> &rows)
{
    QList<SurveyQuestion> result;
    if (rows.isEmpty())
        return result;
    const QStringList &headings = rows.constFirst();
    const qsizetype first = isTimeStampColumn(rows) ? 1 : 0;
    for (qsizetype column = first; column < headings.size(); ++column) {
        SurveyQuestion question;
        question.text = headings.at(column).simplified();
        bool answered = false;
        for (qsizetype r = 1; r < rows.size(); ++r) {
            const QString answer = rows.at(r).value(column);
            answered = answered || !answer.trimmed().isEmpty();
            question.answers.append(answer);
        }
        if (answered)
            result.append(question);
    }
    return result;
}

QList<SurveyQuestion> questionsFromCsv(const QByteArray &bytes)
{
    QList<QStringList> rows;
    for (const CsvRow &row : readCsv(bytes).rows)
        rows.append(row.fields);
    return questions(rows);
}

} // namespace SurveyForm
