/*
 * Checks the CSV reader and row writer against each other. readCsv turns raw bytes into a CsvTable
 * whose rows carry a starting line, a completeness flag and fields, together with the separator
 * and encoding it detected. writeCsvRow turns a field list back into one line of bytes. The
 * data-driven cases compare a flat text form of the rows or exact bytes, and the formula and
 * round-trip cases chain writer and reader, so the writer's quoting and text marks must be undone
 * exactly by the reader.
 */
#include "questions/CsvReader.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// A row as "line:field|field|...", with "!" after the line of an incomplete row.
QStringList describe(const CsvTable &table)
{
    QStringList out;
    for (const CsvRow &row : table.rows)
        out.append(QString::number(row.line) + (row.complete ? u":"_s : u"!:"_s) +
                   row.fields.join(u'|'));
    return out;
}
} // namespace

class tst_Csv : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives input bytes, the described rows expected and the separator and encoding the
    // reader must detect; the separator is a one-character string so it compares with
    // QString(table.separator).
    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("encoding");

        QTest::newRow("semicolon, LF")
            << QByteArray("Frage;2;Hund;40\nZweite;1\n")
            << QStringList{u"1:Frage|2|Hund|40"_s, u"2:Zweite|1"_s} << u";"_s << u"UTF-8"_s;
        // The last line needs no line end: "c;d" still forms row 2.
        QTest::newRow("CRLF, no line end at the end")
            << QByteArray("a;b\r\nc;d") << QStringList{u"1:a|b"_s, u"2:c|d"_s} << u";"_s
            << u"UTF-8"_s;
        // A lone CR ends a line, and the final CR adds no empty row.
        QTest::newRow("CR only") << QByteArray("a;b\rc;d\r") << QStringList{u"1:a|b"_s, u"2:c|d"_s}
                                 << u";"_s << u"UTF-8"_s;
        QTest::newRow("comma") << QByteArray("Frage,1,Katze,30\n")
                               << QStringList{u"1:Frage|1|Katze|30"_s} << u","_s << u"UTF-8"_s;
        // The first field holds a comma, yet tab is the separator expected.
        QTest::newRow("tab") << QByteArray("Frage, mit Komma\t1\tKatze\t30\n")
                             << QStringList{u"1:Frage, mit Komma|1|Katze|30"_s} << u"\t"_s
                             << u"UTF-8"_s;
        QTest::newRow("commas in text, semicolons between")
            << QByteArray("Was, wann, wo, wie;1;Hier, dort;5\n")
            << QStringList{u"1:Was, wann, wo, wie|1|Hier, dort|5"_s} << u";"_s << u"UTF-8"_s;
        // One row holds a semicolon inside a field, yet commas are expected, so that single row
        // must not decide the separator.
        QTest::newRow("comma file with a semicolon in one row")
            << QByteArray("Frage,1,a;b,3\nZweite,2,c,4\n")
            << QStringList{u"1:Frage|1|a;b|3"_s, u"2:Zweite|2|c|4"_s} << u","_s << u"UTF-8"_s;
        // Four semicolons inside quotes against three commas outside: only the commas may count.
        QTest::newRow("separators inside quotes do not count")
            << QByteArray("\"a;b;c;d;e\",1,x,2\n") << QStringList{u"1:a;b;c;d;e|1|x|2"_s} << u","_s
            << u"UTF-8"_s;
        // The BOM is dropped rather than kept at the start of the first field.
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBF"
                          "Frage;1;Bär;3\n")
            << QStringList{u"1:Frage|1|Bär|3"_s} << u";"_s << u"UTF-8"_s;
        QTest::newRow("UTF-8 umlauts")
            << QByteArray("Süß;1;Öl;3\n") << QStringList{u"1:Süß|1|Öl|3"_s} << u";"_s << u"UTF-8"_s;
        // As German Excel saves it: ä ö ü ß, the euro sign and typographic quotes.
        QTest::newRow("Windows-1252")
            << QByteArray("K\xE4se \x80 \x84"
                          "gut\x93;1;Gr\xF6\xDF"
                          "e;9\r\n")
            << QStringList{u"1:Käse € „gut“|1|Größe|9"_s} << u";"_s << u"windows-1252"_s;
        // The length 10 is given because the bytes hold zeros that would otherwise end the literal
        // early.
        QTest::newRow("UTF-16LE with BOM") << QByteArray("\xFF\xFE"
                                                         "a\0\t\0\xE4\0\n\0",
                                                         10)
                                           << QStringList{u"1:a|ä"_s} << u"\t"_s << u"UTF-16LE"_s;
        QTest::newRow("quoted separator and doubled quotes")
            << QByteArray("\"Sag \"\"Ja\"\"; bitte\";1\n")
            << QStringList{u"1:Sag \"Ja\"; bitte|1"_s} << u";"_s << u"UTF-8"_s;
        QTest::newRow("line breaks inside quotes count as lines")
            << QByteArray("\"zwei\r\nZeilen\nund drei\";1\nnext;2\n")
            << QStringList{u"1:zwei\r\nZeilen\nund drei|1"_s, u"4:next|2"_s} << u";"_s
            << u"UTF-8"_s;
        QTest::newRow("empty lines skipped, numbers kept")
            << QByteArray("\na;1\r\n\r\n\nb;2\n\n") << QStringList{u"2:a|1"_s, u"5:b|2"_s} << u";"_s
            << u"UTF-8"_s;
        // Empty fields are kept, trailing ones too: "a;;b;;;" yields six fields, and a quoted ""
        // is one empty field.
        QTest::newRow("trailing empty columns and empty fields")
            << QByteArray("a;;b;;;\n\"\";x\n") << QStringList{u"1:a||b|||"_s, u"2:|x"_s} << u";"_s
            << u"UTF-8"_s;
        // A quote that does not start a field is an ordinary character.
        QTest::newRow("quote inside an unquoted field is text")
            << QByteArray("5\" Zoll;1\n") << QStringList{u"1:5\" Zoll|1"_s} << u";"_s << u"UTF-8"_s;
        QTest::newRow("unclosed quote runs to the end")
            << QByteArray("ok;1\n\"offen;2\nrest;3\n")
            << QStringList{u"1:ok|1"_s, u"2!:offen;2\nrest;3\n"_s} << u";"_s << u"UTF-8"_s;
        // Empty input gives no rows but still reports ';' and UTF-8.
        QTest::newRow("nothing") << QByteArray() << QStringList{} << u";"_s << u"UTF-8"_s;
    }
    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, rows);
        QFETCH(QString, separator);
        QFETCH(QString, encoding);
        const CsvTable table = readCsv(bytes);
        QCOMPARE(describe(table), rows);
        QCOMPARE(QString(table.separator), separator);
        QCOMPARE(table.encoding, encoding);
    }

    void writes_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain") << QStringList{u"Frage"_s, u"1"_s, u"Bär"_s} << u";"_s
                               << QByteArray("Frage;1;B\xC3\xA4r\r\n");
        // A field is quoted for the separator, a quote (then doubled), a line break or a leading
        // space; "a,b" stays bare because ';' is the separator here.
        QTest::newRow("needs quotes")
            << QStringList{u"a;b"_s, u"Sag \"Ja\""_s, u"zwei\nZeilen"_s, u" Rand"_s, u"a,b"_s}
            << u";"_s
            << QByteArray("\"a;b\";\"Sag \"\"Ja\"\"\";\"zwei\nZeilen\";\" Rand\";a,b\r\n");
        // With ',' as separator the roles swap: the comma field is quoted, the semicolon field is
        // not.
        QTest::newRow("comma separator quotes commas")
            << QStringList{u"a,b"_s, u"c;d"_s} << u","_s << QByteArray("\"a,b\",c;d\r\n");
        // Two empty fields give only the separator, with no quotes.
        QTest::newRow("empty fields") << QStringList{u""_s, u""_s} << u";"_s << QByteArray(";\r\n");
    }
    void writes()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, separator);
        QFETCH(QByteArray, bytes);
        QCOMPARE(writeCsvRow(fields, separator.at(0)), bytes);
    }

    // Cells a spreadsheet would take as a formula go out as text, and come
    // back exactly as they were.
    void formulaMark_data()
    {
        // Each field is written first of two with the default separator; "written" is the bytes of
        // that first field alone.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("written");
        // After the apostrophe goes in front, the field's own quotes force quoting and are
        // doubled.
        QTest::newRow("link formula")
            << u"=HYPERLINK(\"http://x\",\"klick\")"_s
            << QByteArray("\"'=HYPERLINK(\"\"http://x\"\",\"\"klick\"\")\"");
        QTest::newRow("plus") << u"+1+1"_s << QByteArray("'+1+1");
        QTest::newRow("at") << u"@SUM(1)"_s << QByteArray("'@SUM(1)");
        QTest::newRow("minus sum") << u"-2+3"_s << QByteArray("'-2+3");
        // A leading tab is marked as well; tab is not the separator here, so no quotes are needed.
        QTest::newRow("tab first") << u"\t=1"_s << QByteArray("'\t=1");
        // A leading CR is marked and, being a line break, also makes the field quoted.
        QTest::newRow("carriage return first") << u"\r=1"_s << QByteArray("\"'\r=1\"");
        // A leading minus is marked even when plain text follows.
        QTest::newRow("dash word") << u"- nichts"_s << QByteArray("'- nichts");
        QTest::newRow("text plus one") << u"+1"_s << QByteArray("'+1");
        QTest::newRow("text minus two") << u"-2"_s << QByteArray("'-2");
        QTest::newRow("signed decimal") << u"+1,5"_s << QByteArray("'+1,5");
        QTest::newRow("number") << u"42"_s << QByteArray("42");
        QTest::newRow("sign alone") << u"-"_s << QByteArray("'-");
        // Only the first character counts: an '=' later leaves the field bare.
        QTest::newRow("formula inside") << u"a=b"_s << QByteArray("a=b");
        // An apostrophe gets another in front only where the reader would strip one, before a
        // formula character or a second apostrophe; "'s Hochzeit" and a lone apostrophe stay as
        // they are.
        QTest::newRow("apostrophe then formula start") << u"'=x"_s << QByteArray("''=x");
        QTest::newRow("two apostrophes") << u"''"_s << QByteArray("'''");
        QTest::newRow("apostrophe then text") << u"'s Hochzeit"_s << QByteArray("'s Hochzeit");
        QTest::newRow("apostrophe alone") << u"'"_s << QByteArray("'");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void formulaMark()
    {
        QFETCH(QString, field);
        QFETCH(QByteArray, written);
        // Called with only the fields, the writer uses ';' and CRLF, as the expected suffix shows.
        const QByteArray bytes = writeCsvRow({field, u"x"_s});
        QCOMPARE(bytes, written + ";x\r\n");
        // Reading strips the mark again, so the fields equal the input; writing them once more
        // checks that no mark is lost or doubled.
        const CsvTable table = readCsv(bytes);
        QCOMPARE(table.rows.size(), 1);
        QCOMPARE(table.rows.at(0).fields, (QStringList{field, u"x"_s}));
        // Written again, the bytes are the same.
        QCOMPARE(writeCsvRow(table.rows.at(0).fields), bytes);
    }

    // A spreadsheet's own text mark is taken off on the way in.
    void readsSpreadsheetTextMarks()
    {
        // The apostrophe goes before '=', '+', '-' and a second apostrophe, but before ordinary
        // text such as "Hallo" it stays as content.
        const CsvTable table = readCsv("'=1+1;'+49 171;'-;'Hallo;''x\n");
        QCOMPARE(table.rows.at(0).fields,
                 (QStringList{u"=1+1"_s, u"+49 171"_s, u"-"_s, u"'Hallo"_s, u"'x"_s}));
    }

    // What the writer makes, the reader gives back field for field.
    void writtenRowsReadBack()
    {
        // The rows hold all three separators, quotes, a CRLF inside a field, a lone space, empty
        // fields and a non-ASCII sign.
        const QList<QStringList> rows = {
            {u"Nennen Sie etwas, das \"rund\" ist; schnell!"_s, u"2"_s, u"Ball"_s, u"40"_s},
            {u"mehrere\r\nZeilen"_s, u""_s, u" "_s, u"€"_s},
            {u"x"_s, u"1"_s, u""_s, u""_s},
        };
        // The reader must find each separator from the written bytes alone.
        for (const QChar sep : {QChar(u';'), QChar(u','), QChar(u'\t')}) {
            QByteArray bytes;
            for (const QStringList &row : rows)
                bytes += writeCsvRow(row, sep, "\n");
            const CsvTable table = readCsv(bytes);
            QCOMPARE(table.separator, sep);
            QCOMPARE(table.rows.size(), rows.size());
            for (qsizetype r = 0; r < rows.size(); ++r) {
                QCOMPARE(table.rows.at(r).fields, rows.at(r));
            }
        }
    }
};

QTEST_GUILESS_MAIN(tst_Csv)
#include "tst_csv.moc"
