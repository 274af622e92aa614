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

class tst_RoundTrip : public QObject
{
    Q_OBJECT

private slots:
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

    void everyTruncationAndMutation()
    {
        const QByteArray file = defaultQuestionSetText();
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
