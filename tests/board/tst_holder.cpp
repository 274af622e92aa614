#include "board/BeamerControlHolder.h"

#include <QStringList>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// A board view that notes each redraw it is asked for.
class RecordingView : public BoardView
{
public:
    explicit RecordingView(QString name) : name(std::move(name)) {}
    void requestRepaint() override { *log << name; }
    QString name;
    QStringList *log = nullptr;
};
} // namespace

class tst_Holder : public QObject
{
    Q_OBJECT

private slots:
    void startValues()
    {
        BeamerControlHolder h;
        QCOMPARE(h.state(), 0);
        QCOMPARE(h.xMiddleWrongCount(), -1);
        QVERIFY(h.logoLabel1Text.isEmpty() && h.logoLabel2Text.isEmpty() &&
                h.multiplyerText.isEmpty());
        QVERIFY(!h.question);
        QCOMPARE(h.leftWrong + h.rightWrong + h.leftPoints + h.rightPoints + h.openPoints, 0);
        QVERIFY(h.beamerControls.isEmpty());
        h.repaint(); // no views: nothing to do
    }

    void settersClampAndStore_data()
    {
        QTest::addColumn<qint64>("written");
        QTest::addColumn<qint64>("crossesRead");
        QTest::newRow("7") << qint64(7) << qint64(3);
        QTest::newRow("2") << qint64(2) << qint64(2);
        QTest::newRow("-1") << qint64(-1) << qint64(-1);
        QTest::newRow("minimum") << qint64(INT64_MIN) << qint64(INT64_MIN);
    }
    void settersClampAndStore()
    {
        QFETCH(qint64, written);
        BeamerControlHolder h;
        h.setXMiddleWrongCount(written);
        QTEST(h.xMiddleWrongCount(), "crossesRead");
        h.setState(written);
        QCOMPARE(h.state(), written); // no range check
    }

    void repaintAsksEveryViewInOrder()
    {
        BeamerControlHolder h;
        RecordingView preview(u"preview"_s), board(u"board"_s);
        h.beamerControls = {&preview, &board};
        QStringList asked;
        preview.log = board.log = &asked;

        // A plain field write asks no view; the repaint asks each once, in
        // the order they registered, and so does each setter.
        h.leftPoints = 10;
        QVERIFY(asked.isEmpty());
        h.repaint();
        QCOMPARE(asked, (QStringList{u"preview"_s, u"board"_s}));
        asked.clear();
        h.setState(BeamerControlHolder::AnswerBoard);
        h.setXMiddleWrongCount(2);
        QCOMPARE(asked, (QStringList{u"preview"_s, u"board"_s, u"preview"_s, u"board"_s}));

        // A view that left is not asked any more.
        h.beamerControls.removeOne(&board);
        asked.clear();
        h.repaint();
        QCOMPARE(asked, QStringList{u"preview"_s});
    }
};

QTEST_MAIN(tst_Holder)
#include "tst_holder.moc"
