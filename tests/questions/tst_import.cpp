/*
 * Tests QuestionImport from bytes and files through to App. fromBytes and fromFile produce a
 * Result with questions, skipped-row messages, a whole-file error, the detected format and, for
 * the program's own JSON format, two game names; apply then puts a Result into an App and saves
 * it. The describe helpers flatten questions into comparable strings, and throughCsv predicts what
 * a question keeps after a CSV export and re-import. The cases cover spreadsheet quirks and
 * refused rows, whole-file refusals, file limits, append and replace with their backup copies, and
 * a round trip through QuestionExport in both formats over edge cases and random mutations of the
 * default set.
 */
#include "AnswerTexts.h"
#include "Files.h"
#include "RoundTrip.h"
#include "RoundTripInputs.h"
#include "questions/App.h"
#include "questions/IncomingText.h"
#include "questions/QuestionExport.h"
#include "questions/QuestionImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {
// A question as "caption|multiplier|answer:amount,answer:amount".
QString describe(const Question &q)
{
    // A question without answers ends in a bare '|', as in "nächste|1|".
    return q.Caption() + u'|' + QString::number(q.pointModifier()) + u'|' + answersText(q);
}

// The list keeps its order, so every comparison also checks the order the questions come in.
QStringList describe(const QList<QuestionPtr> &questions)
{
    QStringList out;
    for (const QuestionPtr &q : questions)
        out << describe(*q);
    return out;
}

// What a CSV import must give back of a question: the question as the
// dialogs would have stored it, its texts as UTF-8 holds them (halves of
// surrogate pairs cannot be written as UTF-8). None when the dialogs would
// refuse it.
std::optional<QString> throughCsv(const Question &q)
{
    // Text is passed through UTF-8 as the CSV file carries it, then through the same cleaning an
    // import applies.
    const auto text = [](const QString &s) {
        return IncomingText::caption(QString::fromUtf8(s.toUtf8()));
    };
    // The limits match the skip messages in csv_data: a non-empty cleaned caption, a multiplier
    // from 1 to 3 and at most five answers.
    if (text(q.Caption()).isEmpty() || q.pointModifier() < 1 || q.pointModifier() > 3 ||
        q.answers().size() > 5)
        return std::nullopt;
    Question copy;
    copy.setCaption(text(q.Caption()));
    copy.setPointModifier(q.pointModifier());
    for (const AnswerPtr &a : q.answers()) {
        // One answer with an empty cleaned caption or an amount outside 1 to 99 refuses the whole
        // question, as the import skips the whole row.
        if (text(a->caption).isEmpty() || a->amount < 1 || a->amount > 99)
            return std::nullopt;
        copy.answer(text(a->caption), a->amount);
    }
    return describe(copy);
}
} // namespace

class tst_Import : public QObject
{
    Q_OBJECT

private slots:
    // Each quirk of what spreadsheets write, and each row the dialogs would
    // refuse, against the questions read and the rows left out.
    void csv_data()
    {
        // Questions are listed as describe prints them; skipped holds the messages in row order.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("skipped");

        // The header row is neither a question nor a skip, and the empty answer pair closing the
        // third row adds nothing.
        QTest::newRow("German LibreOffice: header, semicolons, quotes where needed")
            << QByteArray("Frage;Multiplikator;Antwort 1;Anzahl 1;Antwort 2;Anzahl 2\n"
                          "etwas Rundes;2;Ball;40;\"Erde; Mond\";30\n"
                          "Süßes;1;Schokolade;55;;\n")
            << QStringList{u"etwas Rundes|2|Ball:40,Erde; Mond:30"_s, u"Süßes|1|Schokolade:55"_s}
            << QStringList{};
        // A row of separators only is dropped without a skip message.
        QTest::newRow("German Excel: Windows-1252, CRLF, trailing empty columns")
            << QByteArray("Frage;Multiplikator;Antwort 1;Anzahl 1;Antwort 2;Anzahl 2;Antwort "
                          "3;Anzahl 3\r\n"
                          "was man \x84gro\xDF\x93 nennt;3;Gr\xF6\xDF"
                          "e;12;;;;\r\n"
                          ";;;;;;;\r\n")
            << QStringList{u"was man „groß“ nennt|3|Größe:12"_s} << QStringList{};
        // Without a header the first row is already a question.
        QTest::newRow("UTF-8 BOM, commas, no header")
            << QByteArray("\xEF\xBB\xBF"
                          "Frage eins,1,A,10\nFrage zwei,2,B,20\n")
            << QStringList{u"Frage eins|1|A:10"_s, u"Frage zwei|2|B:20"_s} << QStringList{};
        // An empty multiplier counts as 1, cells are trimmed and answers come out with the highest
        // amount first.
        QTest::newRow("tabs, empty multiplier is 1, answers sorted, spaces trimmed")
            << QByteArray("  Tiere \t\t Katze \t 10\tHund\t40\tMaus\t10\n")
            << QStringList{u"Tiere|1|Hund:40,Katze:10,Maus:10"_s} << QStringList{};
        // The line break inside the quoted question becomes a space, and a row with only a
        // question and a multiplier gives a question without answers.
        QTest::newRow("doubled quotes and a line break in a quoted field")
            << QByteArray("\"Sag \"\"Ja\"\"\nund Amen\";1;Ja;99\nnächste;1\n")
            << QStringList{u"Sag \"Ja\" und Amen|1|Ja:99"_s, u"nächste|1|"_s} << QStringList{};
        // Six answer pairs refuse the row instead of cutting it to five.
        QTest::newRow("five answers at most")
            << QByteArray("fünf;1;a;5;b;4;c;3;d;2;e;1\nsechs;1;a;6;b;5;c;4;d;3;e;2;f;1\n")
            << QStringList{u"fünf|1|a:5,b:4,c:3,d:2,e:1"_s}
            << QStringList{u"Zeile 2: Mehr als 5 Antworten"_s};
        QTest::newRow("rows the dialogs refuse, with their line numbers")
            << QByteArray("gut;1;a;1\n"
                          " ;1;a;1\n"
                          "M;4;a;1\n"
                          "M;0\n"
                          "M;zwei;a;1\n"
                          "A;1;Hund\n"
                          "A;1;Hund;\n"
                          "A;1;Hund;120\n"
                          "A;1;Hund;0\n"
                          "A;1;Hund;viele\n"
                          "A;1;;30\n"
                          "\n"
                          "auch gut;;a;99\n")
            << QStringList{u"gut|1|a:1"_s, u"auch gut|1|a:99"_s}
            << QStringList{u"Zeile 2: Die Frage ist leer"_s,
                           u"Zeile 3: Multiplikator 4 liegt nicht zwischen 1 und 3"_s,
                           u"Zeile 4: Multiplikator 0 liegt nicht zwischen 1 und 3"_s,
                           u"Zeile 5: Multiplikator „zwei“ ist keine ganze Zahl"_s,
                           u"Zeile 6: Antwort „Hund“ hat keine Anzahl"_s,
                           u"Zeile 7: Antwort „Hund“ hat keine Anzahl"_s,
                           u"Zeile 8: Anzahl 120 liegt nicht zwischen 1 und 99"_s,
                           u"Zeile 9: Anzahl 0 liegt nicht zwischen 1 und 99"_s,
                           u"Zeile 10: Anzahl „viele“ ist keine ganze Zahl"_s,
                           u"Zeile 11: Anzahl 30 ohne Antwort"_s};
        // Numbers follow rows as a spreadsheet shows them, not source lines: the cells spanning
        // several lines are all row 2, the blank row is 3, so 100 is reported on row 4; line
        // breaks inside a cell, even two in a row, become one space.
        QTest::newRow("row numbers as the spreadsheet shows them")
            << QByteArray("Frage;Multiplikator;Antwort 1;Anzahl 1\r\n"
                          "\"Essen\r\nund Trinken\";1;\"Torte\r\n\r\nmit Sahne\";40\r\n"
                          "\r\n"
                          "zu viel;1;a;100\r\n"
                          "\"zwei\nZeilen\";9\r\n"
                          "Tanz;1;Walzer;5;\"offen\r\n")
            << QStringList{u"Essen und Trinken|1|Torte mit Sahne:40"_s}
            << QStringList{u"Zeile 4: Anzahl 100 liegt nicht zwischen 1 und 99"_s,
                           u"Zeile 5: Multiplikator 9 liegt nicht zwischen 1 und 3"_s,
                           u"Zeile 6: Ein Anführungszeichen wird bis zum Ende der Datei nicht "
                           u"geschlossen"_s};
        // Control bytes are dropped, so what follows an escape byte stays as text, while a tab
        // inside a cell becomes a space.
        QTest::newRow("control characters in cells")
            << QByteArray("Ess\x01"
                          "en\x7F;1;\"Br\x1B[31mot\";3;a\tb;2\nKuchen;1;Apfel;5\n")
            << QStringList{u"Essen|1|Br[31mot:3,a b:2"_s, u"Kuchen|1|Apfel:5"_s} << QStringList{};
        // The open quote takes the rest of the file, so "rest" is never read as its own row and
        // only the unclosed quote is reported.
        QTest::newRow("a quote that never closes")
            << QByteArray("gut;1\n\"offen;1;a;1\nrest;1\n") << QStringList{u"gut|1|"_s}
            << QStringList{u"Zeile 2: Ein Anführungszeichen wird bis zum Ende der Datei nicht "
                           u"geschlossen"_s};
    }
    void csv()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, skipped);
        const QuestionImport::Result result = QuestionImport::fromBytes(bytes);
        // Skipped rows raise no error as long as one question remains.
        QCOMPARE(result.error, QString());
        QCOMPARE(result.format, QuestionImport::Format::Csv);
        QCOMPARE(describe(result.questions), questions);
        QCOMPARE(result.skipped, skipped);
        // A CSV import never carries game names.
        QVERIFY(!result.hasGameNames);
    }

    // What cannot be imported is refused with a message and nothing else.
    void refuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // These messages come in the result's error for the whole file, apart from the skip
        // messages for single rows.
        const QString neither =
            u"Die Datei ist weder eine CSV-Datei noch eine Fragensammlung dieses Programms."_s;
        const QString none = u"In der Datei steht keine Frage, die übernommen werden kann."_s;
        QTest::newRow("empty") << QByteArray() << u"Die Datei ist leer."_s;
        // Line breaks and spaces alone count as an empty file, not as a CSV without questions.
        QTest::newRow("only line breaks") << QByteArray("\r\n\n \n") << u"Die Datei ist leer."_s;
        // A header and nothing but refused rows gives the "no question" message.
        QTest::newRow("no usable row") << QByteArray("Frage;Multiplikator\n;2;a;1\nx;7\n") << none;
        QTest::newRow("only blank rows") << QByteArray(";;;\n;;;\n") << none;
        // The length 20 is given because the bytes hold zeros.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20)
                                << neither;
        // A workbook has its own message asking for a CSV saved from the spreadsheet.
        QTest::newRow("workbook") << QByteArray("PK\x03\x04\x14\0\x06\0", 8)
                                  << u"Die Datei ist eine Arbeitsmappe einer Tabellenkalkulation. "
                                     u"Bitte speichere sie dort als „CSV“ und importiere diese "
                                     u"Datei."_s;
        // Input that starts as JSON but fails to parse, or lacks the questions of a set, is
        // refused rather than tried as CSV.
        QTest::newRow("broken JSON") << QByteArray("{\"questions\":[") << neither;
        QTest::newRow("other JSON") << QByteArray("{\"name\":\"x\"}") << neither;
        // A valid set with no questions gives "no question", not the unknown-format message, even
        // with a game name present.
        QTest::newRow("question set without questions")
            << QByteArray("{\"questions\":[],\"gameName1\":\"A\"}") << none;
    }
    void refuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QuestionImport::Result result = QuestionImport::fromBytes(bytes);
        QCOMPARE(result.error, message);

        // Applying such a result leaves the set and the file alone.
        QTemporaryDir tmp;
        App app(tmp.path());
        app.load();
        // The questions and the file bytes are taken before apply, so any change made by a refused
        // result would show.
        const QByteArray before = readFile(app.filePath());
        const QStringList questions = describe(app.questions);
        // apply returns the result's error and writes nothing; the directory check proves that
        // even Mode::Replace left no backup copy.
        QCOMPARE(QuestionImport::apply(app, result, QuestionImport::Mode::Replace, true), message);
        QCOMPARE(describe(app.questions), questions);
        QCOMPARE(readFile(app.filePath()), before);
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), QStringList{u"database.dat"_s});
    }

    void refusesFilesItCannotRead()
    {
        QTemporaryDir tmp;
        const QString big = tmp.filePath(u"gross.csv"_s);
        {
            // 50 MB, written sparse: the size alone refuses it.
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The 32 MB limit in the message lies well under the 50 000 000 bytes, so the size
            // alone must refuse the file.
            QVERIFY(f.resize(50'000'000));
        }
        QCOMPARE(QuestionImport::fromFile(big).error,
                 u"Die Datei ist zu groß, um importiert zu werden (größer als 32 MB)."_s);
        QCOMPARE(QuestionImport::fromFile(tmp.filePath(u"fehlt.csv"_s)).error,
                 u"Die Datei konnte nicht geöffnet werden."_s);
        // A directory is refused as not an ordinary file; only the start of the message is fixed.
        QVERIFY(QuestionImport::fromFile(tmp.path())
                    .error.startsWith(u"Das ist keine gewöhnliche Datei"_s));

        const QString csv = tmp.filePath(u"fragen.csv"_s);
        // A small regular file imports, so the refusals above come from the files and not from
        // fromFile itself.
        writeFile(csv, "Frage;1;Antwort;3\n");
        QCOMPARE(describe(QuestionImport::fromFile(csv).questions),
                 QStringList{u"Frage|1|Antwort:3"_s});
    }

    // A set file from another machine brings its title lines along, and
    // they are taken only when the host asks for it.
    void jsonWithTitleLines()
    {
        // The questions array holds one question object and a bare 5.
        const QByteArray file =
            "{\"questions\":[{\"pointModifier\":2,\"caption\":\"Brautstrauß\",\"answers\":[{"
            "\"amount\":3,\"caption\":\"Rosen\"},{\"amount\":30,\"caption\":\"Tulpen\"}]},5],"
            "\"gameName1\":\"HOCH\",\"gameName2\":\"ZEIT\"}";
        const QuestionImport::Result result = QuestionImport::fromBytes(file);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.format, QuestionImport::Format::Json);
        // The answers come out highest amount first, Tulpen before Rosen, though the file lists
        // them the other way.
        QCOMPARE(describe(result.questions), QStringList{u"Brautstrauß|2|Tulpen:30,Rosen:3"_s});
        QVERIFY(result.hasGameNames);
        QCOMPARE(result.gameName1, u"HOCH"_s);
        QCOMPARE(result.gameName2, u"ZEIT"_s);
        QCOMPARE(result.skipped.size(), 1); // the 5 that is no question

        QTemporaryDir tmp;
        App app(tmp.path());
        app.load();
        // With the last argument false the game names are not taken, so gameName1 keeps the loaded
        // set's value.
        QCOMPARE(QuestionImport::apply(app, result, QuestionImport::Mode::Append, false),
                 QString());
        QCOMPARE(app.gameName1, u"TRAU"_s);
        // With true the names are taken and saved; reading the file back shows that they reached
        // the disk.
        QCOMPARE(QuestionImport::apply(app, result, QuestionImport::Mode::Append, true), QString());
        const QuestionSetFile::Content saved = QuestionSetFile::parse(readFile(app.filePath()));
        QCOMPARE(saved.gameName1, u"HOCH"_s);
        QCOMPARE(saved.gameName2, u"ZEIT"_s);
    }

    // Appending keeps the set and adds after it; replacing keeps the old
    // file byte for byte beside the new one. Both are saved at once.
    void appendAndReplace()
    {
        QTemporaryDir tmp;
        App app(tmp.path());
        app.load();
        const QStringList original = describe(app.questions);
        const QByteArray originalFile = readFile(app.filePath());
        // Two CSV rows, the second without answers.
        const QuestionImport::Result result =
            QuestionImport::fromBytes("Neu;2;Ja;60;Nein;40\nAuch neu;1\n");

        QCOMPARE(QuestionImport::apply(app, result, QuestionImport::Mode::Append, false),
                 QString());
        // Append keeps the old questions first and adds the imported ones after them.
        QCOMPARE(describe(app.questions), original + describe(result.questions));
        QCOMPARE(describe(QuestionSetFile::parse(readFile(app.filePath())).questions),
                 describe(app.questions));
        // Append keeps no copy, so database.dat stays the only file.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), QStringList{u"database.dat"_s});

        const QByteArray appendedFile = readFile(app.filePath());
        // A fixed time makes the name of the backup copy predictable.
        const QDateTime now(QDate(2026, 6, 20), QTime(14, 5, 9));
        QCOMPARE(QuestionImport::apply(app, result, QuestionImport::Mode::Replace, false, now),
                 QString());
        QCOMPARE(describe(app.questions), describe(result.questions));
        QCOMPARE(describe(QuestionSetFile::parse(readFile(app.filePath())).questions),
                 describe(result.questions));
        // The copy's name is the set file's name, ".before-import-" and the time as year, month
        // and day, a hyphen, then hour, minute and second; it holds the file as it was after the
        // append.
        const QString kept = app.filePath() + u".before-import-20260620-140509"_s;
        QCOMPARE(readFile(kept), appendedFile);

        // A second replacement in the same second does not overwrite the first copy.
        QCOMPARE(QuestionImport::apply(app, result, QuestionImport::Mode::Replace, false, now),
                 QString());
        QCOMPARE(readFile(kept), appendedFile);
        // On a name clash the new copy gets "-2" appended instead of overwriting.
        QVERIFY(QFile::exists(kept + u"-2"_s));
        Q_UNUSED(originalFile);
    }

    // Exported and imported again, every set comes back: whole through the
    // program's own format; through CSV every question that the dialogs
    // could have made, while every other one is named as left out.
    void exportImportRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Named edge cases first, then 200 mutations of the default set file.
        const auto inputs = RoundTripInputs::edgeCases();
        for (const auto &[name, bytes] : inputs)
            QTest::newRow(qPrintable(name)) << bytes;
        // A fixed seed gives the same mutations on every run, so a failing row can be run again by
        // its name.
        QRandomGenerator random(20261213);
        const QByteArray file = defaultQuestionSetText();
        for (int i = 0; i < 200; ++i)
            QTest::newRow(qPrintable(u"mutation "_s + QString::number(i)))
                << RoundTripInputs::mutated(file, random);
    }
    void exportImportRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        // The set as the program keeps it in its file.
        const QuestionSetFile::Content set =
            QuestionSetFile::parse(RoundTrip::written(QuestionSetFile::parse(bytes)));

        const QuestionImport::Result json = QuestionImport::fromBytes(
            QuestionExport::toJson(set.questions, set.gameName1, set.gameName2));
        // A set without questions must be refused as a whole through JSON.
        if (set.questions.isEmpty()) {
            QVERIFY(!json.error.isEmpty());
        } else {
            QCOMPARE(json.error, QString());
            // What comes in is cleaned as every caption from outside.
            QuestionSetFile::Content expected;
            expected.gameName1 = IncomingText::caption(set.gameName1);
            expected.gameName2 = IncomingText::caption(set.gameName2);
            for (const QuestionPtr &q : set.questions) {
                auto copy = std::make_shared<Question>();
                copy->setCaption(IncomingText::caption(q->Caption()));
                copy->setPointModifier(q->pointModifier());
                for (const AnswerPtr &a : q->answers())
                    copy->answers().append(
                        std::make_shared<Answer>(IncomingText::caption(a->caption), a->amount));
                expected.questions.append(copy);
            }
            QuestionSetFile::Content back;
            back.questions = json.questions;
            back.gameName1 = json.gameName1;
            back.gameName2 = json.gameName2;
            QVERIFY(RoundTrip::sameSet(expected, back));
        }

        // Through CSV only the questions throughCsv accepts come back, in order, and each other
        // question must stand for exactly one skipped row.
        QStringList expected;
        qsizetype refused = 0;
        for (const QuestionPtr &q : set.questions) {
            if (const auto description = throughCsv(*q))
                expected << *description;
            else
                ++refused;
        }
        const QuestionImport::Result csv =
            QuestionImport::fromBytes(QuestionExport::toCsv(set.questions));
        QCOMPARE(describe(csv.questions), expected);
        QCOMPARE(csv.skipped.size(), refused);
        // An error appears exactly when no question comes through, matching the "no question"
        // refusal.
        QCOMPARE(csv.error.isEmpty(), !expected.isEmpty());
    }

    // A guest's answer that looks like a formula, or like a number with a
    // sign ("+1" would come back as 1), reaches the spreadsheet as text and
    // comes back from it unchanged.
    void csvExportMarksFormulas_data()
    {
        QTest::addColumn<QStringList>("texts"); // the question, then its answers
        QTest::addColumn<QByteArray>("row");
        // The amounts come from the loop below: answer i gets 50 - 10 * i, so five answers run
        // from 50 down to 10.
        QTest::newRow("formulas")
            << QStringList{u"=1+1"_s,    u"=HYPERLINK(\"http://x\";\"klick\")"_s,
                           u"@SUM(1)"_s, u"-2+3"_s,
                           u"+1+1"_s,    u"'=schon markiert"_s}
            << QByteArray("'=1+1;1;\"'=HYPERLINK(\"\"http://x\"\";\"\"klick\"\")\";50;"
                          "'@SUM(1);40;'-2+3;30;'+1+1;20;''=schon markiert;10\r\n");
        // There are four answers here, so the fifth pair stays empty and the row ends in ";;"; the
        // plain "1" needs no mark.
        QTest::newRow("signed numbers as text")
            << QStringList{u"+1"_s, u"+1"_s, u"-2"_s, u"+1,5"_s, u"1"_s}
            << QByteArray("'+1;1;'+1;50;'-2;40;'+1,5;30;1;20;;\r\n");
    }
    void csvExportMarksFormulas()
    {
        QFETCH(QStringList, texts);
        QFETCH(QByteArray, row);
        auto q = std::make_shared<Question>();
        q->setCaption(texts.takeFirst());
        // Falling amounts keep the answers in the order the import sorts them into.
        for (qsizetype i = 0; i < texts.size(); ++i)
            q->answer(texts.at(i), 50 - 10 * i);
        const QByteArray csv = QuestionExport::toCsv({q});
        // The header line is cut off, so only the question row is compared.
        QCOMPARE(csv.sliced(csv.indexOf("\r\n") + 2), row);
        const QuestionImport::Result back = QuestionImport::fromBytes(csv);
        QCOMPARE(back.error, QString());
        QCOMPARE(describe(back.questions), QStringList{describe(*q)});
        // Exporting the imported questions gives the same bytes, so the marks are taken off on the
        // way in and put back the same way.
        QCOMPARE(QuestionExport::toCsv(back.questions), csv);
    }

    // The export is what German spreadsheets open directly.
    void csvExportBytes()
    {
        auto q = std::make_shared<Question>();
        q->setCaption(u"Nennen Sie etwas; \"Süßes\""_s);
        q->setPointModifier(2);
        q->answer(u"Eis"_s, 50);
        // The export starts with a UTF-8 BOM and a header for five answer pairs; unused pairs stay
        // empty cells, the row ends in CRLF, and the question is quoted because of its semicolon
        // and its quotes.
        const QByteArray csv = QuestionExport::toCsv({q});
        QCOMPARE(csv, QByteArray("\xEF\xBB\xBF"
                                 "Frage;Multiplikator;Antwort 1;Anzahl 1;Antwort 2;Anzahl 2;"
                                 "Antwort 3;Anzahl 3;Antwort 4;Anzahl 4;Antwort 5;Anzahl 5\r\n"
                                 "\"Nennen Sie etwas; \"\"S\xC3\xBC\xC3\x9F"
                                 "es\"\"\";2;Eis;50;;;;;;;;\r\n"));
    }
};

QTEST_GUILESS_MAIN(tst_Import)
#include "tst_import.moc"
