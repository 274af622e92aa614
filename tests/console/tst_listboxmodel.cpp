#include "common/ListboxModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
const QStringList headings{u"Frage"_s, u"Punkte"_s, u"Sichtbar"_s};

QString cellText(int row, int column)
{
    return u"%1/%2"_s.arg(row).arg(column);
}
} // namespace

class tst_ListboxModel : public QObject
{
    Q_OBJECT

private slots:
    // Every change the lists go through, watched by Qt's model checker: a
    // refill of any size, marks by the program and by the host, with and
    // without a check column.
    void keepsTheModelContract_data()
    {
        QTest::addColumn<int>("checkColumn");
        QTest::newRow("with marks") << 2;
        QTest::newRow("without marks") << -1;
    }
    void keepsTheModelContract()
    {
        QFETCH(int, checkColumn);
        ListboxModel model(headings, checkColumn);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 3);
        model.setRows(3, cellText);
        model.setCellCheck(1, true);
        model.setData(model.index(2, 2), Qt::Checked, Qt::CheckStateRole);
        model.setRows(1000, cellText);
        model.setRows(0, {});
        model.setRows(2, {}); // rows without texts
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole), QVariant());
        model.setRows(5, cellText);
        // No cell is no click, also for a list without a check column.
        QVERIFY(!model.setData(QModelIndex(), Qt::Checked, Qt::CheckStateRole));

        QCOMPARE(model.index(4, 1).data().toString(), u"4/1"_s);
        QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), u"Sichtbar"_s);
        const Qt::ItemFlags textCell = model.flags(model.index(0, 0));
        QVERIFY(textCell & Qt::ItemIsDragEnabled);
        QVERIFY(!(textCell & Qt::ItemIsUserCheckable));
        if (checkColumn >= 0) {
            QVERIFY(model.flags(model.index(0, checkColumn)) & Qt::ItemIsUserCheckable);
            QCOMPARE(model.index(0, checkColumn).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
            QVERIFY(model.index(0, checkColumn).data(Qt::DisplayRole).isNull());
        } else {
            QVERIFY(model.index(0, 2).data(Qt::CheckStateRole).isNull());
        }
    }

    // Where a dragged row lands: "before" is the row under the upper half of
    // the drop point, or the one after it for the lower half.
    void dropPosition_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("insertBefore");
        QTest::addColumn<int>("position");
        QTest::newRow("second to the top") << 5 << 1 << 0 << 0;
        QTest::newRow("onto its own upper half") << 5 << 1 << 1 << 1;
        QTest::newRow("onto its own lower half") << 5 << 1 << 2 << 1;
        QTest::newRow("down past one row") << 5 << 1 << 3 << 2;
        QTest::newRow("below the last row") << 5 << 1 << 5 << 4;
        QTest::newRow("last row to the end") << 5 << 4 << 5 << 4;
        QTest::newRow("last row to the top") << 5 << 4 << 0 << 0;
        QTest::newRow("nothing selected, middle") << 5 << -1 << 2 << 2;
        QTest::newRow("nothing selected, below all") << 5 << -1 << 5 << 4;
        QTest::newRow("one row") << 1 << 0 << 1 << 0;
        QTest::newRow("empty list") << 0 << -1 << 0 << 0;
    }
    void dropPosition()
    {
        QFETCH(int, rows);
        QFETCH(int, dragged);
        QFETCH(int, insertBefore);
        ListboxModel model(headings);
        model.setRows(rows, cellText);
        QTEST(model.dropPosition(dragged, insertBefore), "position");
    }

    // A mark the program sets is shown but not reported as the host's
    // click; a click is both. Marks outside the rows change nothing.
    void marks_data()
    {
        QTest::addColumn<bool>("byHost");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("clicks");
        QTest::newRow("program sets") << false << 1 << 2 << true << 1 << 0;
        QTest::newRow("program sets what is there") << false << 1 << 2 << false << 0 << 0;
        QTest::newRow("program, row past the end") << false << 3 << 2 << true << 0 << 0;
        QTest::newRow("program, row -1") << false << -1 << 2 << true << 0 << 0;
        QTest::newRow("host clicks") << true << 1 << 2 << true << 1 << 1;
        QTest::newRow("host clicks a text cell") << true << 1 << 0 << true << 0 << 0;
        QTest::newRow("host, row past the end") << true << 3 << 2 << true << 0 << 0;
        QTest::newRow("host, no cell at all") << true << -1 << -1 << true << 0 << 0;
    }
    void marks()
    {
        QFETCH(bool, byHost);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, checked);
        ListboxModel model(headings, 2);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(3, cellText);
        QSignalSpy changeSpy(&model, &ListboxModel::dataChanged);
        QSignalSpy clickSpy(&model, &ListboxModel::cellToggled);
        if (byHost) {
            // A cell that does not exist comes as an invalid index.
            model.setData(model.index(row, column), checked ? Qt::Checked : Qt::Unchecked,
                          Qt::CheckStateRole);
        } else {
            model.setCellCheck(row, checked);
        }
        QTEST(int(changeSpy.size()), "changes");
        QTEST(int(clickSpy.size()), "clicks");
        if (!clickSpy.isEmpty())
            QCOMPARE(clickSpy.first(), (QVariantList{row, column}));
        QFETCH(int, changes);
        QCOMPARE(model.cellCheck(row), changes > 0 && checked);
        // Every other row keeps its mark cleared, and a refill clears all.
        for (int other = 0; other < 3; ++other)
            if (other != row)
                QVERIFY(!model.cellCheck(other));
        model.setCellCheck(0, true);
        model.setRows(3, cellText);
        for (int r = 0; r < 3; ++r)
            QVERIFY(!model.cellCheck(r));
    }
};

QTEST_GUILESS_MAIN(tst_ListboxModel)
#include "tst_listboxmodel.moc"
