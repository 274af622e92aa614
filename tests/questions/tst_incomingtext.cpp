/*
 * Data-driven tests for IncomingText. decode sorts raw bytes into text or not text, names the
 * encoding it tried and returns the decoded text. caption trims a caption, turns line breaks into
 * spaces, drops control characters and caps the length. Every files row is also passed to readCsv,
 * which must agree on isText and return no rows for rejected input. The last case runs
 * QuestionImport::fromBytes from start to end to check its list of shortened captions.
 */
#include "questions/CsvReader.h"
#include "questions/IncomingText.h"
#include "questions/QuestionImport.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class tst_IncomingText : public QObject
{
    Q_OBJECT

private slots:
    // Which files are text, and in which encoding they are read.
    void files_data()
    {
        // Each row gives the input bytes and the expected isText, encoding name and decoded text;
        // rejected rows still name the encoding that was tried, with an empty text.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("isText");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("text");

        QTest::newRow("UTF-8") << QByteArray("Bär;1\n") << true << u"UTF-8"_s << u"Bär;1\n"_s;
        // The literal is split after the BOM because 'B' is a hex digit and would otherwise become
        // part of the \xBF escape; the expected text has no BOM, so decode strips it.
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF"
                                                      "Bär")
                                        << true << u"UTF-8"_s << u"Bär"_s;
        // The explicit size 6 keeps the NUL bytes, which the plain const char* constructor would
        // stop at: FF FE, then 'a' 00 and E4 00 read little-endian give "aä".
        QTest::newRow("UTF-16LE with BOM") << QByteArray("\xFF\xFE"
                                                         "a\0\xE4\0",
                                                         6)
                                           << true << u"UTF-16LE"_s << u"aä"_s;
        // The same two characters, with the high byte first.
        QTest::newRow("UTF-16BE with BOM")
            << QByteArray("\xFE\xFF\0a\0\xE4", 6) << true << u"UTF-16BE"_s << u"aä"_s;
        // E4 followed by 's' is not valid UTF-8, so decoding falls back to windows-1252, where the
        // bytes 80, 84 and 93 become € „ “; the encoding name is compared exactly, in lowercase.
        QTest::newRow("Windows-1252") << QByteArray("K\xE4se \x80 \x84gut\x93") << true
                                      << u"windows-1252"_s << u"Käse € „gut“"_s;
        // One control byte among ordinary text still counts as text; compare the 640-byte row
        // below, where one byte in eight is a control.
        QTest::newRow("a stray control character in a text")
            << QByteArray("Frage;1;Antwort\x01;3\nZweite Frage;2;Noch eine Antwort;4\n") << true
            << u"UTF-8"_s << u"Frage;1;Antwort\x01;3\nZweite Frage;2;Noch eine Antwort;4\n"_s;
        QTest::newRow("empty") << QByteArray() << true << u"UTF-8"_s << QString();

        // The size 13 keeps the embedded NUL; with no BOM, a NUL byte rejects the input.
        QTest::newRow("NUL in UTF-8")
            << QByteArray("Frage;1\0;a;2\n", 13) << false << u"UTF-8"_s << QString();
        // Without a BOM, UTF-16 is not guessed: the zero bytes reject the input under the UTF-8
        // name.
        QTest::newRow("UTF-16 without BOM")
            << QByteArray("a\0;\0b\0", 6) << false << u"UTF-8"_s << QString();
        // Even after a UTF-16 BOM, a decoded U+0000 rejects the file.
        QTest::newRow("NUL in UTF-16") << QByteArray("\xFF\xFE"
                                                     "a\0\0\0",
                                                     6)
                                       << false << u"UTF-16LE"_s << QString();
        // C3 is a lead byte, but '(' is not a continuation byte; after a UTF-8 BOM there is no
        // windows-1252 fallback, so the input is rejected.
        QTest::newRow("invalid UTF-8 after a BOM") << QByteArray("\xEF\xBB\xBF"
                                                                 "a\xC3(b")
                                                   << false << u"UTF-8"_s << QString();
        // The bytes 00 D8 give U+D800, a high surrogate followed by 'b' and not by a low
        // surrogate; splitting the literal stops 'b' from joining the hex escape.
        QTest::newRow("lone surrogate in UTF-16") << QByteArray("\xFF\xFE"
                                                                "a\0\x00\xD8"
                                                                "b\0",
                                                                8)
                                                  << false << u"UTF-16LE"_s << QString();
        // The byte 0x81 has no character in windows-1252, so the fallback fails too.
        QTest::newRow("byte unassigned in Windows-1252")
            << QByteArray("K\xE4se\x81") << false << u"windows-1252"_s << QString();
        // The split after \x7F stops "E" from joining the escape, and the size 20 keeps the
        // embedded NULs of this binary header.
        QTest::newRow("program") << QByteArray("\x7F"
                                               "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                                               20)
                                 << false << u"UTF-8"_s << QString();
        // 640 bytes with 0x02 at every eighth position make 80 control bytes, enough to reject the
        // input, unlike the single stray one above.
        QByteArray controls(640, 'a');
        for (int i = 0; i < controls.size(); i += 8)
            controls[i] = '\x02';
        QTest::newRow("full of control characters") << controls << false << u"UTF-8"_s << QString();
    }
    void files()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, isText);
        QFETCH(QString, encoding);
        QFETCH(QString, text);
        const IncomingText::Decoded decoded = IncomingText::decode(bytes);
        QCOMPARE(decoded.isText, isText);
        QCOMPARE(decoded.encoding, encoding);
        QCOMPARE(decoded.text, text);
        // The readers of a spreadsheet and of a question set agree.
        QCOMPARE(readCsv(bytes).isText, isText);
        // Input that is not text must not leave partial rows behind.
        if (!isText)
            QVERIFY(readCsv(bytes).rows.isEmpty());
    }

    // What a caption may hold once it is in.
    void captions_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("plain") << u"Torte"_s << u"Torte"_s << false;
        // U+00A0, the no-break space, is trimmed at the ends like an ordinary space.
        QTest::newRow("spaces around") << u"  Torte \u00A0"_s << u"Torte"_s << false;
        QTest::newRow("CRLF") << u"Essen\r\nund Trinken"_s << u"Essen und Trinken"_s << false;
        QTest::newRow("LF with spaces around")
            << u"Essen \n  und Trinken"_s << u"Essen und Trinken"_s << false;
        // A run of several line breaks becomes one space, not one space per break.
        QTest::newRow("empty lines") << u"a\r\n\r\n\nb"_s << u"a b"_s << false;
        QTest::newRow("CR, vertical tab, form feed, line separators")
            << u"a\rb\vc\fd\u2028e\u2029f\u0085g"_s << u"a b c d e f g"_s << false;
        QTest::newRow("tab") << u"a\tb"_s << u"a b"_s << false;
        QTest::newRow("break at the ends") << u"\r\nTorte\n"_s << u"Torte"_s << false;
        // NUL, BEL, ESC, DEL and the C1 code 0x9B are removed without leaving a space.
        QTest::newRow("control characters")
            << u"T\u0000o\u0007r\u001Bt\u007Fe\u009B"_s << u"Torte"_s << false;
        // When removal leaves nothing, the result is empty and is not reported as shortened.
        QTest::newRow("only control characters") << u"\u0001\u0002"_s << QString() << false;
        // Only line breaks collapse; runs of ordinary spaces inside the text are kept.
        QTest::newRow("spaces inside stay") << u"a  b"_s << u"a  b"_s << false;
        QTest::newRow("umlauts and emoji") << u"Süß 🎂"_s << u"Süß 🎂"_s << false;
        const QString limit(QuestionRules::maxCaptionLength, u'x');
        QTest::newRow("at the limit") << limit << limit << false;
        // Trimming comes before the length check, so the spaces and CRLF around it don't count.
        QTest::newRow("at the limit with spaces around")
            << u"  "_s + limit + u"\r\n"_s << limit << false;
        // At one unit over the limit, the last kept unit gives way to '…', so the result has
        // exactly maxCaptionLength units: limit − 1 'x' plus the ellipsis.
        QTest::newRow("one more") << limit + u'y' << limit.chopped(1) + u'…' << true;
        // 1 << 20 is 1,048,576 units, cut to the same shape as the row above.
        QTest::newRow("a megabyte")
            << QString(1 << 20, u'z') << QString(QuestionRules::maxCaptionLength - 1, u'z') + u'…'
            << true;
        // Never half of a character made of two UTF-16 units.
        QString emoji;
        // Each 🎂 is two UTF-16 units, so every character starts at an even index.
        while (emoji.size() < QuestionRules::maxCaptionLength + 10)
            emoji += u"🎂"_s;
        // One more unit is dropped than for plain text, leaving maxCaptionLength − 2 units before
        // the ellipsis, so no surrogate pair is split.
        QTest::newRow("emoji at the cut")
            << emoji << emoji.left(QuestionRules::maxCaptionLength - 2) + u'…' << true;
    }
    void captions()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QFETCH(bool, shortened);
        // cut starts at the opposite of the expected value, which proves that caption writes the
        // flag in both cases.
        bool cut = !shortened;
        QCOMPARE(IncomingText::caption(in, &cut), out);
        QCOMPARE(cut, shortened);
        QVERIFY(out.size() <= QuestionRules::maxCaptionLength);
        // caption is idempotent: applied to its own result, it returns that result unchanged.
        QCOMPARE(IncomingText::caption(out), out);
        // A caption that is already clean comes back as the same text, not
        // a copy: an import of thousands of them allocates nothing for it.
        if (in == out && !in.isEmpty())
            QCOMPARE(IncomingText::caption(in).constData(), in.constData());
    }

    // The import's summary says which caption was shortened.
    void importSaysWhatWasShortened()
    {
        const QByteArray row = "Frage;1;" + QByteArray(2000, 'a') + ";3\n";
        const QuestionImport::Result result = QuestionImport::fromBytes("Kurz;1;b;2\n" + row);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.questions.size(), 2);
        // The cut caption has exactly the limit's length, because '…' takes the last place.
        QCOMPARE(result.questions.at(1)->answers(0)->caption.size(),
                 QuestionRules::maxCaptionLength);
        // The summary names the line and the limit and quotes the first 40 characters of the cut
        // text, followed by '…'.
        QCOMPARE(result.shortened, QStringList{u"Zeile 2: Text auf %1 Zeichen gekürzt: „%2…“"_s
                                                   .arg(QuestionRules::maxCaptionLength)
                                                   .arg(QString(40, u'a'))});
    }
};

QTEST_GUILESS_MAIN(tst_IncomingText)
#include "tst_incomingtext.moc"
