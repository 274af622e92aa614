// The guests' answers as they arrive: pasted lines and a form's CSV export.
#include "questions/IncomingText.h"
#include "survey/SurveyForm.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Each data-driven slot pairs a _data function, which builds the rows, with the test of the same
// name, which reads them through QFETCH; the names and types there must match the addColumn calls.
class tst_SurveyForm : public QObject
{
    Q_OBJECT

private slots:
    void timeStamps_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("stamp");
        QTest::newRow("form, slashes, zone") << u"2026/05/03 14:22:01 MEZ"_s << true;
        QTest::newRow("German") << u"03.05.2026 14:22"_s << true;
        QTest::newRow("ISO") << u"2026-05-03T14:22:01.120Z"_s << true;
        QTest::newRow("US with comma") << u"5/3/2026, 2:22:01 PM"_s << true;
        // A value counts as a time stamp only if it has both a date and a clock time. A bare date,
        // or an answer with a time inside such as "3 Gänge um 19:00", stays an answer.
        QTest::newRow("date only") << u"03.05.2026"_s << false;
        QTest::newRow("an answer") << u"Torte"_s << false;
        QTest::newRow("an answer with numbers") << u"3 Gänge um 19:00"_s << false;
    }

    void timeStamps()
    {
        QFETCH(QString, value);
        QFETCH(bool, stamp);
        QCOMPARE(SurveyForm::looksLikeTimeStamp(value), stamp);
    }

    void formExports_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("firstAnswers");
        // Quoted cells may hold the separator and line breaks; the break in "Torte\r\nmit Sahne"
        // becomes one space. The row with an empty first cell still adds an empty answer, so three
        // rows give three answers.
        QTest::newRow("time stamp heading, quoted line break, semicolons, CRLF")
            << QByteArray("Zeitstempel;Was isst man auf einer Hochzeit?;Was trinkt man?\r\n"
                          "03.05.2026 14:22:01;Torte;Sekt\r\n"
                          "03.05.2026 14:25:40;\"Torte\r\nmit Sahne\";\"Wein; rot\"\r\n"
                          "04.05.2026 09:01:12;;Bier\r\n")
            << QStringList{u"Was isst man auf einer Hochzeit?"_s, u"Was trinkt man?"_s}
            << QStringList{u"Torte"_s, u"Torte mit Sahne"_s, u""_s};
        // "Eingang" is not a known heading, so the first column is taken as time stamps because of
        // its values; the BOM is dropped before the heading is read.
        QTest::newRow("time stamps found by their values, commas, BOM")
            << QByteArray("\xEF\xBB\xBF"
                          "Eingang,\"Etwas, das man verschenkt\"\n"
                          "2026/05/03 14:22:01 MEZ,Geld\n"
                          "2026/05/03 14:30:17 MEZ,Gutschein\n")
            << QStringList{u"Etwas, das man verschenkt"_s}
            << QStringList{u"Geld"_s, u"Gutschein"_s};
        QTest::newRow("no time stamps: the first column is a question")
            << QByteArray("Farbe;Tier\nBlau;Hund\nRot;Katze\n")
            << QStringList{u"Farbe"_s, u"Tier"_s} << QStringList{u"Blau"_s, u"Rot"_s};
        // The second row stops after one answer, and the missing cells give no answers. "Leer" has
        // no answer in any row and is left out, and the heading bytes must come out as "Grüße".
        QTest::newRow("short rows, unanswered column left out, Windows-1252")
            << QByteArray("Zeitstempel;Gr\xfc\xdf"
                          "e;Leer;Spiel\n"
                          "01.06.2026 10:00;Servus;;Kegeln\n"
                          "01.06.2026 10:05;Moin\n")
            << QStringList{u"Grüße"_s, u"Spiel"_s} << QStringList{u"Servus"_s, u"Moin"_s};
        // A heading with no rows gives no questions at all, not a question with an empty answer
        // list.
        QTest::newRow("heading only")
            << QByteArray("Zeitstempel;Frage\n") << QStringList{} << QStringList{};
    }

    void formExports()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, firstAnswers);
        const QList<SurveyQuestion> read = SurveyForm::questionsFromCsv(csv);
        QStringList texts;
        for (const SurveyQuestion &q : read)
            texts.append(q.text);
        QCOMPARE(texts, questions);
        // constFirst on an empty list is undefined, so the heading-only row skips this comparison.
        if (!read.isEmpty())
            QCOMPARE(read.constFirst().answers, firstAnswers);
    }

    // Guests' answers are outside input: only text is read, and each answer
    // is cleaned as every caption that comes in.
    void whatComesIn_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<bool>("isText");
        QTest::addColumn<QStringList>("firstAnswers");
        QTest::addColumn<int>("shortened");
        // The explicit length 16 keeps the NUL bytes, which would otherwise end the QByteArray at
        // the first one. Such input must report isText false and give no answers.
        QTest::newRow("program renamed .csv")
            << QByteArray("MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF\0\0", 16) << false << QStringList{}
            << 0;
        // The control character is removed, and the blank lines inside the quoted cell collapse
        // with the spaces around them into one space.
        QTest::newRow("control characters and breaks")
            << QByteArray("Frage\r\nSekt\x07\r\n\"Bier\r\n\r\n vom Fass\"\r\n") << true
            << QStringList{u"Sekt"_s, u"Bier vom Fass"_s} << 0;
        // One cell of 2^20 characters is cut to maxCaptionLength characters, the last an ellipsis,
        // and counted once in shortened. The next row still reads as "Wein".
        QTest::newRow("a megabyte in one cell")
            << QByteArray("Frage\n") + QByteArray(1 << 20, 'a') + "\nWein\n"
            << true
            << QStringList{QString(IncomingText::maxCaptionLength - 1, u'a') + u'…', u"Wein"_s}
            << 1;
        // The length is given because the literal holds NUL bytes; the expected answer "ä" shows
        // the BOM chooses the decoding.
        QTest::newRow("UTF-16 with BOM") << QByteArray("\xFF\xFE"
                                                       "F\0\n\0\xE4\0\n\0",
                                                       10)
                                         << true << QStringList{u"ä"_s} << 0;
    }
    void whatComesIn()
    {
        QFETCH(QByteArray, csv);
        QFETCH(bool, isText);
        QFETCH(QStringList, firstAnswers);
        QFETCH(int, shortened);
        // Reading is filled as a second result of questionsFromCsv; formExports calls the same
        // function without it.
        SurveyForm::Reading reading;
        const QList<SurveyQuestion> read = SurveyForm::questionsFromCsv(csv, &reading);
        QCOMPARE(reading.isText, isText);
        QCOMPARE(reading.shortened, shortened);
        QCOMPARE(read.isEmpty() ? QStringList{} : read.constFirst().answers, firstAnswers);
    }

    void pastedLines()
    {
        // "\r\n", a lone "\r" and "\n" each end a line, and the empty line between Bier and Wein
        // stays as an empty answer.
        QCOMPARE(SurveyForm::answerLines(u"Torte\r\nSekt\rBier\n\nWein"_s),
                 (QStringList{u"Torte"_s, u"Sekt"_s, u"Bier"_s, u""_s, u"Wein"_s}));
    }
};

// Expands to a main that creates the application object and runs every private slot in order.
QTEST_MAIN(tst_SurveyForm)
#include "tst_surveyform.moc"
