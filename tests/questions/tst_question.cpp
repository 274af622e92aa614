/*
 * Tests Question and Answer: start values, board texts before and after an answer is revealed,
 * JSON writing and reading with its sorting and failure rules, and the saturating total. It also
 * tests the NumberText helpers for lenient parsing and saturating arithmetic. answersText writes
 * answers as caption:amount pairs joined by commas, for comparison. Reading goes through
 * Question's constructor from a QJsonObject parsed by QJsonDocument, with an optional flag that
 * tells whether every member was read.
 */
#include "AnswerTexts.h"
#include "files/Json.h"
#include "files/NumberText.h"
#include "questions/Question.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class tst_Question : public QObject
{
    Q_OBJECT

private slots:
    void newObjectsHaveStartValues()
    {
        // A default question has pointModifier 1, an empty caption and no answers.
        Question q;
        QCOMPARE(q.toJson(), R"({"pointModifier":1,"caption":"","answers":[]})");
        QCOMPARE(q.answerAmountCount(), 0);

        Answer a;
        // A hidden answer shows placeholders, five spaced underscores for the caption and two for
        // the amount.
        QCOMPARE(a.captionBeamer(), u"_ _ _ _ _"_s);
        QCOMPARE(a.amountBeamer(), u"__"_s);
        a.visible = true;
        // Revealed, a default answer shows an empty caption and the amount 0.
        QCOMPARE(a.captionBeamer(), QString());
        QCOMPARE(a.amountBeamer(), u"0"_s);
    }

    void answerBoardTextsAndJson()
    {
        Answer a(u"Bahn"_s, 34);
        // The placeholders for "Bahn" and 34 match those of an empty answer, so they don't depend
        // on the content.
        QCOMPARE(a.captionBeamer(), u"_ _ _ _ _"_s);
        QCOMPARE(a.amountBeamer(), u"__"_s);
        a.visible = true;
        QCOMPARE(a.captionBeamer(), u"Bahn"_s);
        QCOMPARE(a.amountBeamer(), u"34"_s);
        // Revealing is round state and never written.
        QCOMPARE(a.toJson(), R"({"amount":34,"caption":"Bahn"})");
        // Negative amounts are shown with their sign.
        a.amount = -12;
        QCOMPARE(a.amountBeamer(), u"-12"_s);
    }

    void appendingDoesNotSortButReadingDoes()
    {
        Question q;
        q.answer(u"a"_s, 5);
        q.answer(u"b"_s, 34);
        q.answer(u"c"_s, 16);
        QCOMPARE(answersText(q), u"a:5,b:34,c:16"_s);
        // answer() adds answers that are still hidden.
        QVERIFY(!q.answers(0)->visible);

        // Written in the hand-made order, read back sorted, falling.
        const QByteArray json = q.toJson();
        QCOMPARE(json, R"({"pointModifier":1,"caption":"","answers":[{"amount":5,"caption":"a"},)"
                       R"({"amount":34,"caption":"b"},{"amount":16,"caption":"c"}]})");
        const Question back(QJsonDocument::fromJson(json).object());
        // Reading sorts by amount, largest first: 34, 16, 5.
        QCOMPARE(answersText(back), u"b:34,c:16,a:5"_s);
    }

    void sortKeepsEqualAmountsInOrder()
    {
        Question q;
        q.answer(u"x"_s, 10);
        q.answer(u"y"_s, 20);
        q.answer(u"z"_s, 10);
        // sortAnswers is stable: x and z, both 10, keep their insertion order after y.
        q.sortAnswers();
        QCOMPARE(answersText(q), u"y:20,x:10,z:10"_s);
        // AnswerCompare returns −1 when the first amount is larger, which is what puts larger
        // amounts first; equal amounts give 0.
        QCOMPARE(Question::AnswerCompare(Answer({}, 3), Answer({}, 1)), -1);
        QCOMPARE(Question::AnswerCompare(Answer({}, 1), Answer({}, 3)), 1);
        QCOMPARE(Question::AnswerCompare(Answer({}, 2), Answer({}, 2)), 0);
    }

    void amountCount_data()
    {
        QTest::addColumn<QList<qint64>>("amounts");
        QTest::addColumn<qint64>("sum");
        QTest::newRow("none") << QList<qint64>{} << qint64(0);
        QTest::newRow("four") << QList<qint64>{38, 25, 11, 5} << qint64(79);
        // INT64_MAX plus 5 stays at INT64_MAX instead of wrapping.
        QTest::newRow("saturates") << QList<qint64>{INT64_MAX, 5} << qint64(INT64_MAX);
    }
    void amountCount()
    {
        QFETCH(QList<qint64>, amounts);
        QFETCH(qint64, sum);
        Question q;
        for (qint64 amount : amounts)
            q.answer(u"a"_s, amount);
        QCOMPARE(q.answerAmountCount(), sum);
    }

    // Reading stops at the first member that fails and keeps what it had.
    void readingFaultyObjects_data()
    {
        // complete is the flag that Question's constructor fills when reading.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("modifier");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<bool>("complete");

        QTest::newRow("whole") << QByteArray(
                                      R"({"pointModifier":2,"caption":"Q","answers":[)"
                                      R"({"amount":5,"caption":"a"},{"amount":34,"caption":"b"}]})")
                               << qint64(2) << u"Q"_s << u"b:34,a:5"_s << true;
        // The first member is missing, so reading stops at once: the modifier stays at its default
        // of 1, and the caption and answers that are present are not read.
        QTest::newRow("no pointModifier")
            << QByteArray(R"({"caption":"Q","answers":[{"amount":5,"caption":"a"}]})") << qint64(1)
            << QString() << QString() << false;
        QTest::newRow("no caption") << QByteArray(R"({"pointModifier":3,"answers":[]})")
                                    << qint64(3) << QString() << QString() << false;
        QTest::newRow("no answers") << QByteArray(R"({"pointModifier":2,"caption":"Q"})")
                                    << qint64(2) << u"Q"_s << QString() << false;
        // An object where an array is expected fails the read, but the modifier and caption
        // already read are kept.
        QTest::newRow("answers not an array")
            << QByteArray(R"({"pointModifier":2,"caption":"Q","answers":{}})") << qint64(2)
            << u"Q"_s << QString() << false;
        // The answers before the faulty one stay, unsorted.
        QTest::newRow("second answer lacks caption")
            << QByteArray(
                   R"({"pointModifier":1,"caption":"Q","answers":[{"amount":5,"caption":"a"},)"
                   R"({"amount":34},{"amount":50,"caption":"c"}]})")
            << qint64(1) << u"Q"_s << u"a:5"_s << false;
        // The non-object 7 ends the reading after a and b, which stay in file order; sorted, they
        // would be b:9,a:5.
        QTest::newRow("answer not an object")
            << QByteArray(
                   R"({"pointModifier":1,"caption":"Q","answers":[{"amount":5,"caption":"a"},)"
                   R"({"amount":9,"caption":"b"},7]})")
            << qint64(1) << u"Q"_s << u"a:5,b:9"_s << false;
        // Unknown members at either level are skipped, and the read still counts as complete.
        QTest::newRow("extra members ignored")
            << QByteArray(
                   R"({"x":1,"pointModifier":1,"caption":"Q","answers":[{"amount":5,"caption":"a","y":[]}]})")
            << qint64(1) << u"Q"_s << u"a:5"_s << true;
    }
    void readingFaultyObjects()
    {
        QFETCH(QByteArray, json);
        bool complete = false;
        const Question q(QJsonDocument::fromJson(json).object(), &complete);
        QTEST(q.pointModifier(), "modifier");
        QTEST(q.Caption(), "caption");
        QTEST(answersText(q), "answers");
        QTEST(complete, "complete");
        // Reading never reveals an answer.
        for (const AnswerPtr &a : q.answers())
            QVERIFY(!a->visible);
    }

    // Values of other types where an integer or a text is expected.
    void otherTypes_data()
    {
        QTest::addColumn<QByteArray>("modifierJson");
        QTest::addColumn<QByteArray>("captionJson");
        QTest::addColumn<qint64>("modifier");
        QTest::addColumn<QString>("caption");

        // Fractions are cut toward zero: 2.5 gives 2 and −2.9 gives −2.
        QTest::newRow("fraction truncates")
            << QByteArray("2.5") << QByteArray(R"("Q")") << qint64(2) << u"Q"_s;
        QTest::newRow("negative fraction")
            << QByteArray("-2.9") << QByteArray(R"("Q")") << qint64(-2) << u"Q"_s;
        // A string of digits is accepted as an integer.
        QTest::newRow("integer string")
            << QByteArray(R"("2")") << QByteArray(R"("Q")") << qint64(2) << u"Q"_s;
        QTest::newRow("exact int64") << QByteArray("9223372036854775807") << QByteArray(R"("Q")")
                                     << qint64(INT64_MAX) << u"Q"_s;
        // Values out of range clamp to INT64_MAX or INT64_MIN, whether they are written as numbers
        // or as strings of digits.
        QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999")
                                        << QByteArray(R"("Q")") << qint64(INT64_MAX) << u"Q"_s;
        QTest::newRow("beyond 64 bits, negative")
            << QByteArray("-1e30") << QByteArray(R"("Q")") << qint64(INT64_MIN) << u"Q"_s;
        QTest::newRow("huge integer string") << QByteArray(R"("123456789012345678901234")")
                                             << QByteArray(R"("Q")") << qint64(INT64_MAX) << u"Q"_s;
        // A number where a caption is expected becomes the text "42".
        QTest::newRow("number as caption")
            << QByteArray("1") << QByteArray("42") << qint64(1) << u"42"_s;
        // Types that cannot be read end the reading like a missing member.
        QTest::newRow("word as integer")
            << QByteArray(R"("zwei")") << QByteArray(R"("Q")") << qint64(1) << QString();
        QTest::newRow("bool as integer")
            << QByteArray("true") << QByteArray(R"("Q")") << qint64(1) << QString();
        // A null or an array as the caption stops the read; the modifier 3 read before it is kept.
        QTest::newRow("null caption")
            << QByteArray("3") << QByteArray("null") << qint64(3) << QString();
        QTest::newRow("array caption")
            << QByteArray("3") << QByteArray("[]") << qint64(3) << QString();
    }
    void otherTypes()
    {
        QFETCH(QByteArray, modifierJson);
        QFETCH(QByteArray, captionJson);
        // answers is fixed as [], so only the first two members change from row to row.
        const QByteArray json = "{\"pointModifier\":" + modifierJson +
                                ",\"caption\":" + captionJson + ",\"answers\":[]}";
        const Question q(QJsonDocument::fromJson(json).object());
        QTEST(q.pointModifier(), "modifier");
        QTEST(q.Caption(), "caption");
    }

    void lenientNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        // Leading and trailing spaces are skipped, and digits are read up to the first character
        // that isn't one; with no digits the result is 0, and overflow saturates.
        QTest::newRow("plain") << u"42"_s << qint64(42);
        QTest::newRow("leading zeros") << u"007"_s << qint64(7);
        QTest::newRow("negative") << u"-20"_s << qint64(-20);
        QTest::newRow("spaces") << u"  15 "_s << qint64(15);
        QTest::newRow("trailing junk") << u"12abc"_s << qint64(12);
        QTest::newRow("letters") << u"abc"_s << qint64(0);
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("lone sign") << u"-"_s << qint64(0);
        QTest::newRow("too large") << u"99999999999999999999999"_s << qint64(INT64_MAX);
        QTest::newRow("too small") << u"-99999999999999999999999"_s << qint64(INT64_MIN);
        // INT64_MIN must parse exactly, although its magnitude is one past INT64_MAX.
        QTest::newRow("minimum") << u"-9223372036854775808"_s << qint64(INT64_MIN);
    }
    void lenientNumbers()
    {
        QFETCH(QString, text);
        QTEST(NumberText::lenientInt64(text), "value");
    }

    void saturatingArithmetic()
    {
        // Results clamp at the bounds instead of wrapping; for example, INT64_MAX − 1 + 5 gives
        // INT64_MAX.
        QCOMPARE(NumberText::saturatingAdd(INT64_MAX - 1, 5), INT64_MAX);
        QCOMPARE(NumberText::saturatingAdd(INT64_MIN + 1, -5), INT64_MIN);
        QCOMPARE(NumberText::saturatingAdd(120, 30), 150);
        QCOMPARE(NumberText::saturatingSub(75, 75), 0);
        QCOMPARE(NumberText::saturatingSub(INT64_MIN + 1, 5), INT64_MIN);
        // 0 − INT64_MIN would be 2^63, one past INT64_MAX, so the result clamps to INT64_MAX.
        QCOMPARE(NumberText::saturatingSub(0, INT64_MIN), INT64_MAX);
        // (INT64_MAX / 2) × 3 is about 1.5 × INT64_MAX, and with a negative factor it clamps to
        // INT64_MIN.
        QCOMPARE(NumberText::saturatingMul(INT64_MAX / 2, 3), INT64_MAX);
        QCOMPARE(NumberText::saturatingMul(INT64_MAX / 2, -3), INT64_MIN);
        QCOMPARE(NumberText::saturatingMul(25, 3), 75);
    }
};

QTEST_GUILESS_MAIN(tst_Question)
#include "tst_question.moc"
