// The fuzzer's property on a fixed set of inputs, in every test run: the
// file's edge cases, every truncation of a real file, seeded random
// mutations, and every input the fuzzer ever found (fuzz/regressions/).
#include "DefaultQuestionSet.h"
#include "RoundTrip.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class tst_RoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void edgeCases_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("default set") << defaultQuestionSetText();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unsorted answers")
            << QByteArray("{\"questions\":[{\"pointModifier\":1,\"caption\":\"Q\",\"answers\":[{"
                          "\"amount\":5,\"caption\":\"a\"},{\"amount\":34,\"caption\":\"b\"}]}]}");
        QTest::newRow("cut short, unsorted") << QByteArray(
            "{\"questions\":[{\"pointModifier\":1,\"caption\":\"Q\",\"answers\":[{\"amount\":5,"
            "\"caption\":\"a\"},{\"amount\":34,\"caption\":\"b\"},{\"amount\":1}]}]}");
        QTest::newRow("types") << QByteArray(
            "{\"questions\":[{\"pointModifier\":2.5,\"caption\":42,\"answers\":[{\"amount\":\"7\","
            "\"caption\":true}]}],\"gameName1\":5,\"gameName2\":null}");
        QTest::newRow("limits") << QByteArray(
            "{\"questions\":[{\"pointModifier\":9223372036854775807,\"caption\":\"Q\",\"answers\":["
            "{\"amount\":-9223372036854775808,\"caption\":\"a\"},{\"amount\":1e30,\"caption\":"
            "\"b\"},{\"amount\":-1e30,\"caption\":\"c\"}]}]}");
        QTest::newRow("lone surrogates")
            << QByteArray("{\"questions\":[{\"pointModifier\":1,\"caption\":"
                          "\"\\ud800\\udc00\\udc00x\\ud800\",\"answers\":[]}]}");
        QTest::newRow("escaped controls")
            << QByteArray("{\"questions\":[],\"gameName1\":"
                          "\"\\u0000\\u001f\\u007f\\u00ad\\u2028\\ufeff\\uffff\"}");
        QTest::newRow("not objects")
            << QByteArray("{\"questions\":[1,\"zwei\",null,[],{\"pointModifier\":1,\"caption\":"
                          "\"Q\",\"answers\":[]}]}");
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"questions\":[]}");
        QTest::newRow("deep") << QByteArray(2000, '[') + QByteArray(2000, ']');
        QTest::newRow("duplicate keys")
            << QByteArray("{\"questions\":[],\"questions\":[{\"pointModifier\":1,\"caption\":\"Q\","
                          "\"answers\":[]}]}");
        const QDir regressions(QStringLiteral(REGRESSION_DIR));
        const auto files = regressions.entryInfoList(QDir::Files);
        for (const QFileInfo &file : files) {
            QFile f(file.filePath());
            if (f.open(QIODevice::ReadOnly))
                QTest::newRow(qPrintable(u"found: "_s + file.fileName())) << f.readAll();
        }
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
        const QList<qint64> numbers = {0, 1, -1, 100, INT64_MAX, INT64_MIN, 1LL << 53};
        QRandomGenerator random(20261213);
        const auto text = [&] {
            QString t;
            for (int n = random.bounded(6); n > 0; --n)
                t += pieces.at(random.bounded(pieces.size()));
            return t;
        };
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
            QVERIFY2(broken.isEmpty(),
                     qPrintable(broken + u": "_s + QString::fromUtf8(RoundTrip::written(set))));
        }
    }

    void everyTruncationAndMutation()
    {
        const QByteArray file = defaultQuestionSetText();
        for (qsizetype length = 0; length <= file.size(); ++length)
            QCOMPARE(RoundTrip::check(file.left(length)), QString());
        QRandomGenerator random(20261212);
        for (int i = 0; i < 3000; ++i) {
            QByteArray mutated = file;
            for (int flips = random.bounded(1, 6); flips > 0; --flips) {
                const qsizetype at = random.bounded(mutated.size());
                switch (random.bounded(3)) {
                case 0:
                    mutated[at] = char(random.bounded(256));
                    break;
                case 1:
                    mutated.remove(at, random.bounded(1, 8));
                    break;
                default:
                    mutated.insert(at, QByteArray("\"{[:,\\u00").mid(random.bounded(9), 1));
                    break;
                }
            }
            const QString broken = RoundTrip::check(mutated);
            QVERIFY2(broken.isEmpty(),
                     qPrintable(broken + u": "_s + QString::fromLatin1(mutated.toBase64())));
        }
    }
};

QTEST_GUILESS_MAIN(tst_RoundTrip)
#include "tst_roundtrip.moc"
