#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One question of a survey and what every guest answered to it.
struct SurveyQuestion
{
    QString text;
    QStringList answers;
    // The question's text and the answers that were too long, as shortened.
    QStringList shortened;
};

// Reading the guests' answers: pasted lines, or the table of a form's
// responses (first row the questions, then one row per person, one column
// per question).
namespace SurveyForm {

// What reading the guests' answers met on the way.
struct Reading
{
    bool isText = true; // false: the file is no text, nothing was read
    int shortened = 0;  // answers and questions too long, shortened
};

// One answer per line; Windows and old Mac line ends are understood. Each
// is cleaned as every caption that comes in (IncomingText::caption).
QStringList answerLines(const QString &text, Reading *reading = nullptr);

// True for a date with a time of day as form tools write it
// ("2026/05/03 14:22:01 MEZ", "03.05.2026 14:22", "2026-05-03T14:22:01Z").
bool looksLikeTimeStamp(const QString &value);

// The questions of a response table. A first column of time stamps (by its
// heading or by its values) is left out, and so are columns in which nobody
// answered. Rows shorter than the heading have empty answers. Questions and
// answers are cleaned as every caption that comes in: a line break in a
// cell is one space.
QList<SurveyQuestion> questions(const QList<QStringList> &rows, Reading *reading = nullptr);

// The same from the bytes of a CSV file (separator and encoding found out).
QList<SurveyQuestion> questionsFromCsv(const QByteArray &bytes, Reading *reading = nullptr);

} // namespace SurveyForm
