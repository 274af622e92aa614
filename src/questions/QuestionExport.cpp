/*
 * Turns the question list into CSV for a spreadsheet or into the set file's JSON, and hands the
 * finished bytes to AtomicFile for writing.
 */
#include "QuestionExport.h"

#include "CsvReader.h"
#include "QuestionRules.h"
#include "QuestionSetFile.h"
#include "files/AtomicFile.h"
#include "files/NumberText.h"

using namespace Qt::Literals::StringLiterals;

namespace QuestionExport {

QByteArray toCsv(const QList<QuestionPtr> &questions)
{
    QByteArray bytes("\xEF\xBB\xBF");
    QStringList header{u"Frage"_s, u"Multiplikator"_s};
    // One answer column and one amount column per allowed answer, so with five answers the header
    // has 2 + 10 = 12 fields.
    for (int k = 1; k <= QuestionRules::maxAnswers; ++k)
        header << u"Antwort "_s + QString::number(k) << u"Anzahl "_s + QString::number(k);
    bytes += writeCsvRow(header);

    QStringList fields;
    for (const QuestionPtr &q : questions) {
        fields.clear();
        fields << q->Caption() << NumberText::decimal(q->pointModifier());
        for (const AnswerPtr &a : q->answers())
            fields << a->caption << NumberText::decimal(a->amount);
        // A question with two answers gets six empty fields so its row reaches the header's width;
        // a row with more answers is not cut.
        while (fields.size() < header.size())
            fields << QString();
        bytes += writeCsvRow(fields);
    }
    return bytes;
}

QByteArray toJson(const QList<QuestionPtr> &questions, const QString &gameName1,
                  const QString &gameName2)
{
    return QuestionSetFile::toBytes(questions, gameName1, gameName2);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    return AtomicFile::write(path, bytes);
}

} // namespace QuestionExport
