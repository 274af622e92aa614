// The fuzzer's property on a fixed set of inputs, in every test run: the
// file's edge cases, every truncation of a real file, seeded random
// mutations, and every input the fuzzer ever found (fuzz/regressions/).
#include "DefaultQuestionSet.h"
#include "RoundTrip.h"
#include "RoundTripInputs.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Runs RoundTrip::check on bytes and RoundTrip::checkWritten on sets. An empty QString means the
// round trip held; any other text is printed as the failure.
class tst_RoundTrip : public QObject
{
    Q_OBJECT

private slots:
    // One row per edge case, named by its label, so a failure names the input.
    void edgeCases_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const auto inputs = RoundTripInputs::edgeCases();
        for (const auto &[name, bytes] : inputs)
            QTest::newRow(qPrintable(name)) << bytes;
    }
    void edgeCases()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(RoundTrip::check(bytes), QString());
    }

    // Sets as the editor makes them, from every class of character the file
    // treats specially: each is written, loaded and compared.
    void anySetTheProgramWritesLoadsAgain()
    {
        // Each piece is something the file treats specially: slashes, quotes, backslashes,
        // non-ASCII text, raw controls, a NUL, lone surrogate halves, whitespace and an empty
        // string.
        const QList<QString> pieces = {
            u"Kuscheltier / Teddy"_s,
            u"//"_s,
            u"\\/"_s,
            u"\""_s,
            u"\\"_s,
            u"äöüß€"_s,
            u"🎉"_s,
            u"\n\t\r"_s,
            u"{\"a\":1}"_s,
            QString(QChar(0)),
            QString(QChar(0x7F)),
            QString(QChar(0xAD)),
            QString(QChar(0x2028)),
            QString(QChar(0xFEFF)),
            QString(QChar(0xFFFF)),
            QString(QChar(0xD800)),
            QString(QChar(0xDC00)),
            u" "_s,
            QString(),
        };
        // The 64-bit limits and 2 to the 53rd, beyond which a double cannot hold every integer, so
        // any loss of range or precision shows.
        const QList<qint64> numbers = {0, 1, -1, 100, INT64_MAX, INT64_MIN, 1LL << 53};
        QRandomGenerator random(20261213);
        // Joins zero to five random pieces, so empty texts occur too.
        const auto text = [&] {
            QString t;
            for (int n = random.bounded(6); n > 0; --n)
                t += pieces.at(random.bounded(pieces.size()));
            return t;
        };
        // 500 sets, each with zero to seven questions of zero to five answers.
        for (int round = 0; round < 500; ++round) {
            QuestionSetFile::Content set;
            set.gameName1 = text();
            set.gameName2 = text();
            for (int q = random.bounded(8); q > 0; --q) {
                auto question = std::make_shared<Question>();
                question->setCaption(text());
                question->setPointModifier(numbers.at(random.bounded(numbers.size())));
                for (int a = random.bounded(6); a > 0; --a)
                    question->answer(text(), numbers.at(random.bounded(numbers.size())));
                question->sortAnswers(); // as the answer dialog leaves them
                set.questions.append(question);
            }
            const QString broken = RoundTrip::checkWritten(set);
            // On failure the bytes written for the set are printed after the reason.
            QVERIFY2(broken.isEmpty(),
                     qPrintable(broken + u": "_s + QString::fromUtf8(RoundTrip::written(set))));
        }
    }

    void everyTruncationAndMutation()
    {
        const QByteArray file = defaultQuestionSetText();
        // Every prefix from length 0 up to and including the whole file, so the empty input and
        // the full file are both checked.
        for (qsizetype length = 0; length <= file.size(); ++length)
            QCOMPARE(RoundTrip::check(file.left(length)), QString());
        QRandomGenerator random(20261212);
        for (int i = 0; i < 3000; ++i) {
            const QByteArray mutated = RoundTripInputs::mutated(file, random);
            const QString broken = RoundTrip::check(mutated);
            QVERIFY2(broken.isEmpty(),
                     qPrintable(broken + u": "_s + QString::fromLatin1(mutated.toBase64())));
        }
    }
};

QTEST_GUILESS_MAIN(tst_RoundTrip)
#include "tst_roundtrip.moc"
