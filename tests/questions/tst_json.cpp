/*
 * Tests the program's own JSON writer (JsonObject, JsonArray, toCompactJson) and
 * QuestionSetFile::toBytes: members stay in insertion order, nothing is padded, characters are
 * escaped, qint64 is formatted across its whole range, and set files can grow far beyond any first
 * buffer. QJsonDocument serves only as an independent reader, to check that escaped strings read
 * back to the same text. captionJson wraps one string in a one-member object, so each escape row
 * is compared inside {"c":...}.
 */
#include "files/Json.h"
#include "questions/QuestionSetFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {
QByteArray captionJson(const QString &caption)
{
    JsonObject o;
    o.insert(u"c"_s, caption);
    return toCompactJson(o);
}
} // namespace

class tst_Json : public QObject
{
    Q_OBJECT

private slots:
    void keepsMemberOrderAndIsCompact()
    {
        JsonObject inner;
        // insert returns the object so calls can be chained, and members come out in insertion
        // order, "z" before "a".
        inner.insert(u"z"_s, qint64(-3)).insert(u"a"_s, u"x"_s);
        JsonObject o;
        JsonArray array;
        array.append(1).append(inner);
        o.insert(u"b"_s, array).insert(u"a"_s, JsonArray());
        // Compact means no spaces after colons or commas; an empty array is written as [].
        QCOMPARE(toCompactJson(o), R"({"b":[1,{"z":-3,"a":"x"}],"a":[]})");
    }

    // Every class of character that the file escapes, and some it does not.
    void escapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("umlauts as UTF-8") << u"Süßes Öl"_s << QByteArray("\"Süßes Öl\"");
        QTest::newRow("slash") << u"Kuscheltier / Teddy"_s
                               << QByteArray(R"("Kuscheltier \/ Teddy")");
        QTest::newRow("quote and backslash") << u"a\"b\\c"_s << QByteArray("\"a\\\"b\\\\c\"");
        QTest::newRow("short escapes") << u"\b\f\n\r\t"_s << QByteArray(R"("\b\f\n\r\t")");
        QTest::newRow("other controls") << QString(QChar(0)) + QChar(0x1F) + QChar(0x07)
                                        << QByteArray(R"("\u0000\u001f\u0007")");
        QTest::newRow("delete") << QString(QChar(0x7F)) << QByteArray(R"("\u007f")");
        QTest::newRow("soft hyphen") << QString(QChar(0xAD)) << QByteArray(R"("\u00ad")");
        // Neighbouring code points are treated differently: 0x600–0x604 and 0x70F are escaped,
        // while 0x605 stays raw UTF-8.
        QTest::newRow("arabic format")
            << QString(QChar(0x600)) + QChar(0x604) + QChar(0x70F) + QChar(0x605)
            << QByteArray("\"\\u0600\\u0604\\u070f") + QString(QChar(0x605)).toUtf8() + "\"";
        QTest::newRow("khmer vowels")
            << QString(QChar(0x17B4)) + QChar(0x17B5) << QByteArray(R"("\u17b4\u17b5")");
        // 0x200C to 0x200F are escaped, but 0x200B stays raw.
        QTest::newRow("zero width and marks")
            << QString(QChar(0x200C)) + QChar(0x200F) + QChar(0x200B)
            << QByteArray("\"\\u200c\\u200f") + QString(QChar(0x200B)).toUtf8() + "\"";
        // 0x2028 and 0x202F are escaped and 0x2030 is not, so the escaped range ends at 0x202F.
        QTest::newRow("separators and embeddings")
            << QString(QChar(0x2028)) + QChar(0x202F) + QChar(0x2030)
            << QByteArray("\"\\u2028\\u202f") + QString(QChar(0x2030)).toUtf8() + "\"";
        QTest::newRow("word joiner block")
            << QString(QChar(0x2060)) + QChar(0x206F) << QByteArray(R"("\u2060\u206f")");
        QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) << QByteArray(R"("\ufeff")");
        QTest::newRow("specials") << QString(QChar(0xFFF0)) + QChar(0xFFFD) + QChar(0xFFFF)
                                  << QByteArray(R"("\ufff0\ufffd\uffff")");
        QTest::newRow("emoji as UTF-8") << u"🎉"_s << QByteArray("\"🎉\"");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray(R"("\ud800")");
    }
    void escapes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, json);
        const QByteArray out = captionJson(text);
        QCOMPARE(out, "{\"c\":" + json + "}");
        // Read back, the text is the same again.
        QCOMPARE(QJsonDocument::fromJson(out).object().value(u"c"_s).toString(), text);

        // The same inside long plain text, at every offset a block of eight
        // characters can have: plain text is copied in blocks.
        const QString plain = u"Hochzeitstorte mit Sahne"_s;
        // Drops the surrounding quotes from the expected JSON, leaving only the escaped body.
        const QByteArray inner = json.mid(1, json.size() - 2);
        // The plain string has 24 characters, so before covers every prefix; right takes 9 to 13
        // characters from offsets 0 to 6, for example before = 10 gives plain.mid(3, 9).
        for (qsizetype before = 0; before <= 24; ++before) {
            const QString left = plain.left(before);
            const QString right = plain.mid(before % 7, 9 + before % 5);
            QCOMPARE(captionJson(left + text + right),
                     "{\"c\":\"" + left.toUtf8() + inner + right.toUtf8() + "\"}");
        }
    }

    void numbers_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("zero") << qint64(0) << QByteArray("0");
        QTest::newRow("one digit") << qint64(7) << QByteArray("7");
        QTest::newRow("ten") << qint64(10) << QByteArray("10");
        QTest::newRow("hundred") << qint64(100) << QByteArray("100");
        QTest::newRow("minus one") << qint64(-1) << QByteArray("-1");
        QTest::newRow("minus ten") << qint64(-10) << QByteArray("-10");
        // The two ends of qint64; the smallest value has no positive counterpart of the same size.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max()
                                 << QByteArray("9223372036854775807");
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min()
                                  << QByteArray("-9223372036854775808");
    }
    void numbers()
    {
        QFETCH(qint64, number);
        QFETCH(QByteArray, json);
        JsonObject o;
        o.insert(u"n"_s, number);
        QCOMPARE(toCompactJson(o), "{\"n\":" + json + "}");
        // Answer::toJson uses the same number formatting and writes amount before caption.
        QCOMPARE(Answer(u"x"_s, number).toJson(), "{\"amount\":" + json + ",\"caption\":\"x\"}");
    }

    // The set's file is written into room made as it goes: texts far longer
    // than the first guess, and texts that grow sixfold when escaped, come
    // out whole.
    void setFileOfAnySize_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QByteArray>("unitJson");
        QTest::addColumn<int>("repeats");
        // unitJson is one unit as it must look once escaped; repeating both builds the text and
        // the JSON expected for it.
        QTest::newRow("short") << u"Torte"_s << QByteArray("Torte") << 1;
        QTest::newRow("long plain")
            << u"Hochzeitstorte "_s << QByteArray("Hochzeitstorte ") << 2000;
        QTest::newRow("slashes") << u"/"_s << QByteArray("\\/") << 5000;
        // U+200C is one UTF-16 unit but six bytes when escaped, so 5000 repeats make 30,000 bytes
        // per caption.
        QTest::newRow("escaped sixfold") << QString(QChar(0x200C)) << QByteArray("\\u200c") << 5000;
        // ö and ß take two UTF-8 bytes each, so the output has more bytes than the text has
        // characters.
        QTest::newRow("umlauts") << u"Größe"_s << QByteArray("Größe") << 3000;
    }
    void setFileOfAnySize()
    {
        QFETCH(QString, unit);
        QFETCH(QByteArray, unitJson);
        QFETCH(int, repeats);
        // The same text serves as each question's caption, its first answer and gameName1, so it
        // appears seven times in the file.
        const QString text = unit.repeated(repeats);
        const QByteArray textJson = '"' + unitJson.repeated(repeats) + '"';
        QList<QuestionPtr> set;
        QByteArray questionsJson;
        for (int i = 0; i < 3; ++i) {
            auto q = std::make_shared<Question>();
            q->setCaption(text);
            q->setPointModifier(i);
            q->answer(text, 40);
            q->answer(u"B"_s, 3);
            set << q;
            // The expected order within a question is pointModifier, caption, answers; the answers
            // keep insertion order, 40 before 3.
            questionsJson += (i > 0 ? "," : "") + "{\"pointModifier\":"_ba + QByteArray::number(i) +
                             ",\"caption\":" + textJson +
                             ",\"answers\":[{\"amount\":40,\"caption\":" + textJson +
                             "},{\"amount\":3,\"caption\":\"B\"}]}";
        }
        // At the top level the order is questions, gameName1, gameName2.
        QCOMPARE(QuestionSetFile::toBytes(set, text, u"W"_s), "{\"questions\":[" + questionsJson +
                                                                  "],\"gameName1\":" + textJson +
                                                                  ",\"gameName2\":\"W\"}");
        // An empty list gives [], and an empty second name gives "".
        QCOMPARE(QuestionSetFile::toBytes({}, text, {}),
                 "{\"questions\":[],\"gameName1\":" + textJson + ",\"gameName2\":\"\"}");
    }

    // A set is its questions one after the other, each as it is written
    // alone, however many there are (the writer reads a few ahead).
    void setIsItsQuestionsInOrder_data()
    {
        // The counts are 1, 5 (fewer than the writer reads ahead), 17 and 4001.
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("fewer than read ahead") << 5;
        QTest::newRow("some") << 17;
        QTest::newRow("many") << 4001;
    }
    void setIsItsQuestionsInOrder()
    {
        QFETCH(int, count);
        QList<QuestionPtr> set;
        QByteArrayList questionsJson;
        for (int i = 0; i < count; ++i) {
            auto q = std::make_shared<Question>();
            // Captions differ in number and carry 0 to 49 copies of U+200C, so their escaped
            // lengths vary.
            q->setCaption(u"Frage %1 / Größe"_s.arg(i) + QString(i % 50, QChar(0x200C)));
            q->setPointModifier(i);
            // i % 97 repeats, down to zero, which gives an empty answer caption.
            q->answer(u"Antwort"_s.repeated(i % 97), i % 100);
            set << q;
            // Each question's own toJson is the reference, and the set must be these joined by
            // commas.
            questionsJson << q->toJson();
        }
        QCOMPARE(QuestionSetFile::toBytes(set, u"A"_s, u"B"_s),
                 "{\"questions\":[" + questionsJson.join(',') +
                     "],\"gameName1\":\"A\",\"gameName2\":\"B\"}");
    }
};

QTEST_GUILESS_MAIN(tst_Json)
#include "tst_json.moc"
