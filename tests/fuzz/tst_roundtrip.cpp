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
