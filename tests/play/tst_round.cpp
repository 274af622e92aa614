// One whole round as the host plays it: mouse clicks and keys on the real
// panel, with the board window open beside it.
#include "Files.h"
#include "HeldDisk.h"
#include "ModalAnswerer.h"
#include "PlayFixture.h"
#include "board/ui/BeamerWindow.h"
#include "board/ui/beamerControl.h"
#include "play/RoundFile.h"
#include "questions/SaveStatus.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// Clicks the check box in the third column of `row`.
void clickCheckBox(TWListbox *list, int row)
{
    const QRect cell = list->visualRect(list->model()->index(row, playControl::markColumn));
    const int indicator = list->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    const QPoint where(cell.left() + 3 + indicator / 2, cell.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where);
}

// How many pixels of a board view show something other than the background.
int litPixels(beamerControl *view)
{
    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int lit = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            lit += shot.pixelColor(x, y) != QColor(8, 8, 8);
    return lit;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

void clickRow(TWListbox *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
}
} // namespace

class tst_Round : public QObject
{
    Q_OBJECT

private slots:
    void wholeRound()
    {
        PlayFixture f;
        playControl &p = *f.panel;
        p.resize(1010, 550);
        p.show();
        BeamerWindow board(f.holder(), f.app->questions);
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QCOMPARE(f.holder().beamerControls.size(), 2);
        p.answerShowTimer.setInterval(50); // the pause, shortened for the test
        p.xTimer.setInterval(50);

        // Pick the first question (multiplier 3: 30, 25, 10) with the mouse.
        clickCheckBox(p.questionsListbox, 0);
        QCOMPARE(p.questionIndex(), 0);
        QCOMPARE(f.holder().state(), 2);
        QTRY_COMPARE(f.holder().state(), 3); // the answer board follows
        QVERIFY(!p.questionsListbox->isEnabled());

        // Uncover the second answer with Space, the third with the mouse.
        clickRow(p.answersListbox, 1);
        QTest::keyClick(p.answersListbox, Qt::Key_Space);
        QCOMPARE(p.openPoints(), 75);
        QCOMPARE(p.openPointsInput->text(), u"75"_s);
        clickCheckBox(p.answersListbox, 2);
        QCOMPARE(p.openPoints(), 105);
        QVERIFY(f.holder().question->answers(2)->visible);
        QCOMPARE(f.sounds.sound(correctFile)->volume, 100);

        // A wrong answer on the right: cue, crosses, and they go again.
        QTest::mouseClick(p.rightWrongButton, Qt::LeftButton);
        QCOMPARE(p.rightWrongTextField->text(), u"1"_s);
        QCOMPARE(f.holder().xMiddleWrongCount(), 1);
        QVERIFY(f.sounds.sound(wrongFile)->playing);
        QTRY_COMPARE(f.holder().xMiddleWrongCount(), -1);

        // Withdrawing is refused while points are open.
        {
            ModalAnswerer answerer;
            QTest::mouseClick(p.questionCancelButton, Qt::LeftButton);
            QTRY_COMPARE(answerer.texts.size(), 1);
        }
        QCOMPARE(f.holder().state(), 3);

        // Both views show the answer board.
        QVERIFY(litPixels(p.beamerControl1) > 0);
        QVERIFY(litPixels(board.beamerControl1) > 0);

        // The left team gets the points.
        QTest::mouseClick(p.leftPointsAdd, Qt::LeftButton);
        QCOMPARE(p.leftPointsTextField->text(), u"105"_s);
        QCOMPARE(f.holder().leftPoints, 105);
        QCOMPARE(p.openPointsInput->text(), u"0"_s);
        QVERIFY(p.questionsListbox->isEnabled());

        // Withdraw: blank board, lists and intro free again.
        QTest::mouseClick(p.questionCancelButton, Qt::LeftButton);
        QCOMPARE(f.holder().state(), 0);
        QCOMPARE(p.answersListbox->rowCount(), 0);
        QVERIFY(p.introButton->isEnabled());

        // Both views painted the last state: the blank board, every pixel.
        QCOMPARE(litPixels(p.beamerControl1), 0);
        QCOMPARE(litPixels(board.beamerControl1), 0);
    }

    // A disk that holds the round's write (a sync that does not return):
    // the answers still reach the board window's pixels at once, and once
    // the disk lets go the file holds the round's last state.
    void boardDoesNotWaitForTheDisk()
    {
        PlayFixture f;
        playControl &p = *f.panel;
        p.resize(1010, 550);
        p.show();
        BeamerWindow board(f.holder(), f.app->questions);
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        p.answerShowTimer.setInterval(50);

        HeldDisk disk;
        BackgroundWriter writer(disk.write());
        SaveStatus status;
        RoundFile round(f.folder.path(), &status, &writer);
        round.startRecording();
        round.follow(&p.round());

        f.clickQuestion(0);
        QTRY_COMPARE(f.holder().state(), 3);
        QVERIFY(disk.holdsAWrite());

        QWidget *canvas = board.beamerControl1->beamerCanvas;
        const QImage before = canvas->grab().toImage();
        PaintCounter paints(canvas);
        clickRow(p.answersListbox, 1);
        QTest::keyClick(p.answersListbox, Qt::Key_Space);
        QTRY_VERIFY(paints.paints > 0);
        QVERIFY(canvas->grab().toImage() != before);
        QTest::mouseClick(p.rightWrongButton, Qt::LeftButton);
        QTest::mouseClick(p.leftPointsAdd, Qt::LeftButton);
        QVERIFY(disk.stillHolding()); // all of it while the disk held on

        disk.letGo();
        round.waitForWrites();
        QCOMPARE(readFile(round.filePath()), p.round().state().bytes());
        QCOMPARE(p.round().state().leftPoints, 75);
        QVERIFY(!status.failing());
        round.follow(nullptr);
    }
};

QTEST_MAIN(tst_Round)
#include "tst_round.moc"
