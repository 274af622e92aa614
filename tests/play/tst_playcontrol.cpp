/*
 * Runs the host's play panel (playControl) through its texts, layout, scoring, wrong-answer
 * crosses, hand entry, question and answer picking, withdrawal, sound cues and intro animation.
 * Each test builds a fresh PlayFixture and acts on f.panel with mouse and key events, or by
 * calling its _Action slots directly in place of a timer or button. It then checks what the panel
 * shows, the board state in f.holder(), the sound log in f.sounds and the question and answer mark
 * models. Timers are mostly fired by hand, so results do not depend on real waiting; only the QTRY
 * checks wait on the event loop.
 */
#include "ModalAnswerer.h"
#include "PlayFixture.h"
#include "ShownText.h"
#include "board/ui/beamerControl.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// QTest runs each private slot as a test, and a slot named X_data supplies the rows that X reads
// with QFETCH and QTEST.
class tst_PlayControl : public QObject
{
    Q_OBJECT

private slots:
    // Every text the panel shows at the start of the show.
    void germanTexts_data()
    {
        using namespace ShownTexts;
        // Each row names a child by its object name, the property to read, and the German text it
        // must show at start.
        columns();
        row("introButton", "text", u"Intro abspielen"_s);
        row("Label1", "text", u"Lautstärke:"_s);
        row("Label2", "text", u"Frage auf dem Beamer:"_s);
        row("questionCancelButton", "text", u"Frage zurückziehen"_s);
        row("answerLabel", "text", u"Antworten:"_s);
        row("countPointsCheckbox", "text", u"Punkte zählen"_s);
        row("Label5", "text", u"Offene Punkte:"_s);
        row("openPointsInput", "text", u"0"_s);
        row("Label9", "text", u"Punkte zuweisen an:"_s);
        row("leftPointsAdd", "text", u"Links"_s);
        row("rightPointsAdd", "text", u"Rechts"_s);
        row("Label7", "text", u"Punkte:"_s);
        // The two point totals start empty, while the open points and both wrong counters start at
        // "0".
        row("leftPointsTextField", "text", QString());
        row("rightPointsTextField", "text", QString());
        row("Label10", "text", u"Falsche Antwort:"_s);
        row("leftWrongButton", "text", u"+1"_s);
        row("leftWrongTextField", "text", u"0"_s);
        row("rightWrongButton", "text", u"+1"_s);
        row("rightWrongTextField", "text", u"0"_s);
    }
    void germanTexts()
    {
        PlayFixture f;
        // The panel widget is the root; the rows above name its children and the property read
        // from each.
        ShownTexts::compare(f.panel.get());
    }

    void controlsAtDesignSize()
    {
        PlayFixture f;
        playControl &p = *f.panel;
        // 1054 x 554 is the design size; layoutFollowsWidth measures every offset from these two
        // numbers.
        QCOMPARE(p.size(), QSize(1054, 554));
        QCOMPARE(p.volumeSlider->value(), 100);
        QCOMPARE(p.volumeSlider->pageStep(), 20);
        QCOMPARE(p.beamerControl1->geometry(), QRect(304, 322, 730, 212));
        QCOMPARE(p.leftWrongTextField->geometry(), QRect(96, 512, 44, 22));
        QCOMPARE(p.questionsListbox->verticalHeader()->defaultSectionSize(), 30);
        QCOMPARE(p.questionsListbox->model()->headerData(2, Qt::Horizontal).toString(), u"Aktiv"_s);
        QCOMPARE(p.answersListbox->model()->headerData(2, Qt::Horizontal).toString(),
                 u"Sichtbar"_s);
        // Qt::PreciseTimer asks for millisecond accuracy, so the intro steps keep an even pace.
        QCOMPARE(p.introTimer.interval(), 468);
        QCOMPARE(p.introTimer.timerType(), Qt::PreciseTimer);
        // Picking a question starts this one-shot timer; the tests call answerShowTimer_Action
        // instead of waiting the 3000 ms.
        QVERIFY(p.answerShowTimer.isSingleShot() && p.answerShowTimer.interval() == 3000);
        // Each wrong press restarts this one-shot timer; xTimer_Action is what clears the crosses
        // again.
        QVERIFY(p.xTimer.isSingleShot() && p.xTimer.interval() == 1000);
        // The fixture's set has three questions; row 0 shows multiplier 3, which picking it turns
        // into "3-Fache Punkte!".
        QCOMPARE(f.questionMarks().rowCount(), 3);
        QCOMPARE(f.questionMarks().data(f.questionMarks().index(0, 1), Qt::DisplayRole).toString(),
                 u"3"_s);
    }

    void layoutFollowsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("listWidth");
        QTest::addColumn<int>("answersLeft");
        QTest::addColumn<int>("checkboxLeft");
        QTest::addColumn<int>("cancelLeft");
        // Both lists share a width change equally, and the answers column starts 40 px right of
        // the list width. From 1054 to 1010 is -44, or -22 per list: 497 - 22 = 475, and 475 + 40
        // = 515. At 1011 the change is -43, and the half pixel goes the same way, so the layout
        // matches 1010.
        QTest::newRow("1010") << 1010 << 475 << 515 << 615 << 343;
        QTest::newRow("1011, odd") << 1011 << 475 << 515 << 615 << 343;
        QTest::newRow("design 1054") << 1054 << 497 << 537 << 637 << 365;
    }
    void layoutFollowsWidth()
    {
        QFETCH(int, width);
        PlayFixture f;
        playControl &p = *f.panel;
        p.show();
        // The height 700 is 146 px above the design height, and the vertical checks below add
        // exactly that.
        p.resize(width, 700);
        QTEST(p.questionsListbox->width(), "listWidth");
        QTEST(p.answersListbox->width(), "listWidth");
        QTEST(p.answersListbox->x(), "answersLeft");
        QTEST(p.answerLabel->x(), "answersLeft");
        QTEST(p.countPointsCheckbox->x(), "checkboxLeft");
        QTEST(p.questionCancelButton->x(), "cancelLeft");
        // The lists grow with the height; the block below keeps to the bottom.
        QCOMPARE(p.questionsListbox->height(), 221 + 700 - 554);
        QCOMPARE(p.leftWrongButton->y(), 513 + 700 - 554);
        // The beamer view takes the whole width change, not half of it; at 1010 it is 730 - 44 =
        // 686 px wide.
        QCOMPARE(p.beamerControl1->width(), 730 + width - 1054);
        // Every heading is readable whole ("Multiplikator" was cut); the
        // question or answer text gives way.
        for (TWListbox *list : {p.questionsListbox, p.answersListbox}) {
            // Columns 1 and 2 hold the short headings (column 2 is "Aktiv" or "Sichtbar"), so
            // their width must reach the header's size hint. The failure message names the heading
            // that was cut.
            for (int column = 1; column < 3; ++column) {
                QVERIFY2(list->columnWidth(column) >=
                             list->horizontalHeader()->sectionSizeHint(column),
                         qPrintable(list->model()->headerData(column, Qt::Horizontal).toString()));
            }
            // The text column 0 keeps more than half of the viewport after the headings have taken
            // their share.
            QVERIFY(list->columnWidth(0) > list->viewport()->width() / 2);
        }
    }

    void openPointsLockTheQuestionsList_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<bool>("listEnabled");
        // Negative input is clamped to 0. Any open points above 0 lock the questions list until
        // they are given to a team, and 0 unlocks it again.
        QTest::newRow("-5") << qint64(-5) << qint64(0) << true;
        QTest::newRow("30") << qint64(30) << qint64(30) << false;
        QTest::newRow("0") << qint64(0) << qint64(0) << true;
    }
    void openPointsLockTheQuestionsList()
    {
        QFETCH(qint64, value);
        QFETCH(qint64, stored);
        PlayFixture f;
        // The stored value, the field's text and the board holder must all agree after one setter
        // call.
        f.panel->setOpenPoints(value);
        QCOMPARE(f.panel->openPoints(), stored);
        QCOMPARE(f.panel->openPointsInput->text(), QString::number(stored));
        QCOMPARE(f.holder().openPoints, stored);
        QTEST(f.panel->questionsListbox->isEnabled(), "listEnabled");
    }

    void awardGivesOpenPointsToATeam()
    {
        PlayFixture f;
        // Awarding adds the open points to the team, so 120 + 30 = 150. The open points then drop
        // to 0, which unlocks the questions list.
        f.panel->setLeftPoints(120);
        f.panel->setOpenPoints(30);
        QTest::mouseClick(f.panel->leftPointsAdd, Qt::LeftButton);
        QCOMPARE(f.panel->leftPoints(), 150);
        QCOMPARE(f.panel->leftPointsTextField->text(), u"150"_s);
        QCOMPARE(f.holder().leftPoints, 150);
        QCOMPARE(f.panel->openPoints(), 0);
        QVERIFY(f.panel->questionsListbox->isEnabled());
        // Nothing open: the total stays.
        QTest::mouseClick(f.panel->rightPointsAdd, Qt::LeftButton);
        QCOMPARE(f.panel->rightPoints(), 0);
        QCOMPARE(f.panel->rightPointsTextField->text(), u"0"_s);
        // Totals saturate instead of wrapping.
        f.panel->setRightPoints(INT64_MAX - 5);
        f.panel->setOpenPoints(30);
        // Calling the action slot directly runs the same path as the click without needing a
        // visible button.
        f.panel->rightPointsAdd_Action();
        QCOMPARE(f.panel->rightPoints(), INT64_MAX);
    }

    void wrongAnswersCountCrossesAndCue()
    {
        PlayFixture f;
        // A question must be active for the wrong presses; the log is emptied after picking so
        // only the buzzer entries are compared.
        f.clickQuestion(0);
        f.sounds.takeLog();
        // The field shows at most 3 and the board keeps at most 3 crosses, while the panel's own
        // count goes on to 4.
        const QStringList shown = {u"1"_s, u"2"_s, u"3"_s, u"3"_s};
        for (int press = 0; press < 4; ++press) {
            QTest::mouseClick(f.panel->leftWrongButton, Qt::LeftButton);
            QCOMPARE(f.panel->leftWrongTextField->text(), shown.at(press));
            QCOMPARE(f.holder().leftWrong, std::min(press + 1, 3));
            QCOMPARE(f.holder().xMiddleWrongCount(), std::min(press + 1, 3));
            // Every press restarts the cross timer, so the crosses stay up for a full interval
            // after the last press.
            QVERIFY(f.panel->xTimer.isActive());
        }
        QCOMPARE(f.panel->leftWrong(), 4);
        // Each press starts the buzzer again from the beginning.
        QCOMPARE(
            f.sounds.takeLog(),
            (QStringList{u"volume FA_Wrong_Way_1_1.wav 100"_s, u"play FA_Wrong_Way_1_1.wav 100"_s,
                         u"stop FA_Wrong_Way_1_1.wav"_s, u"volume FA_Wrong_Way_1_1.wav 100"_s,
                         u"play FA_Wrong_Way_1_1.wav 100"_s, u"stop FA_Wrong_Way_1_1.wav"_s,
                         u"volume FA_Wrong_Way_1_1.wav 100"_s, u"play FA_Wrong_Way_1_1.wav 100"_s,
                         u"stop FA_Wrong_Way_1_1.wav"_s, u"volume FA_Wrong_Way_1_1.wav 100"_s,
                         u"play FA_Wrong_Way_1_1.wav 100"_s}));
        // Four presses give four volume and play pairs, with a stop before each play after the
        // first, 11 entries in all. The file is still opened only once and reused.
        QCOMPARE(f.sounds.opened.count(wrongFile), 1); // opened once
        // Firing the cross timer by hand sets the board's cross count to -1, its value for no
        // crosses shown.
        f.panel->xTimer_Action();
        QCOMPARE(f.holder().xMiddleWrongCount(), -1);
        // The right team keeps its own count, so its first press shows one cross no matter how
        // many the left team had.
        QTest::mouseClick(f.panel->rightWrongButton, Qt::LeftButton);
        QCOMPARE(f.holder().rightWrong, 1);
        QCOMPARE(f.holder().xMiddleWrongCount(), 1);
    }

    // What the host types into a field, and what the field, the value and
    // the board show afterwards.
    void handEntry_data()
    {
        // Each row gives the field, the keys typed, the text the field then shows, the panel's
        // value and the board holder's value. "wrong 7" shows and boards 3 while the panel keeps
        // 7. "12abc" stops at the first letter, and a number beyond 64 bits saturates at
        // INT64_MAX. A lone "-" or an empty field is left as typed but counts as 0.
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("board");
        QTest::newRow("open -5") << u"openPointsInput"_s << u"-5"_s << u"0"_s << qint64(0)
                                 << qint64(0);
        QTest::newRow("open 75") << u"openPointsInput"_s << u"75"_s << u"75"_s << qint64(75)
                                 << qint64(75);
        QTest::newRow("left -20") << u"leftPointsTextField"_s << u"-20"_s << u"-20"_s << qint64(-20)
                                  << qint64(-20);
        QTest::newRow("left 007") << u"leftPointsTextField"_s << u"007"_s << u"7"_s << qint64(7)
                                  << qint64(7);
        QTest::newRow("right junk")
            << u"rightPointsTextField"_s << u"12abc"_s << u"12"_s << qint64(12) << qint64(12);
        QTest::newRow("right letters")
            << u"rightPointsTextField"_s << u"abc"_s << u"0"_s << qint64(0) << qint64(0);
        QTest::newRow("wrong 7") << u"leftWrongTextField"_s << u"7"_s << u"3"_s << qint64(7)
                                 << qint64(3);
        QTest::newRow("wrong 2") << u"rightWrongTextField"_s << u"2"_s << u"2"_s << qint64(2)
                                 << qint64(2);
        QTest::newRow("beyond 64 bits")
            << u"leftPointsTextField"_s << u"123456789012345678901234567890"_s
            << u"9223372036854775807"_s << qint64(INT64_MAX) << qint64(INT64_MAX);
        QTest::newRow("lone minus kept")
            << u"leftPointsTextField"_s << u"-"_s << u"-"_s << qint64(0) << qint64(0);
        QTest::newRow("empty kept")
            << u"leftWrongTextField"_s << QString() << QString() << qint64(0) << qint64(0);
    }
    void handEntry()
    {
        QFETCH(QString, fieldName);
        QFETCH(QString, typed);
        PlayFixture f;
        // Left points 150 and left wrong 1 are set first, so rows such as "-" and "empty" prove
        // the typed text replaced them with 0 rather than keeping the old value.
        f.panel->setLeftPoints(150);
        f.panel->setLeftWrong(1);
        auto *field = f.panel->findChild<QLineEdit *>(fieldName);
        QVERIFY(field);
        // Select all and type key by key, as the host would.
        field->setFocus();
        // With all text selected the first key replaces it, and the empty row clears the selection
        // with a single Backspace.
        field->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, typed);
        QTEST(field->text(), "shown");
        // Values are read after typing, as pairs of panel value and holder value, looked up by
        // field name.
        const QHash<QString, std::pair<qint64, qint64>> values = {
            {u"openPointsInput"_s, {f.panel->openPoints(), f.holder().openPoints}},
            {u"leftPointsTextField"_s, {f.panel->leftPoints(), f.holder().leftPoints}},
            {u"rightPointsTextField"_s, {f.panel->rightPoints(), f.holder().rightPoints}},
            {u"leftWrongTextField"_s, {f.panel->leftWrong(), f.holder().leftWrong}},
            {u"rightWrongTextField"_s, {f.panel->rightWrong(), f.holder().rightWrong}}};
        QTEST(values.value(fieldName).first, "value");
        QTEST(values.value(fieldName).second, "board");
        // Leaving the field with an unfinished number shows the value again.
        emit field->editingFinished();
        QCOMPARE(field->text(),
                 QString::number(std::min<qint64>(values.value(fieldName).first,
                                                  fieldName.contains(u"Wrong"_s) ? 3 : INT64_MAX)));
    }

    void pickingAQuestion()
    {
        PlayFixture f;
        // Wrong counts and an unticked count box are set first to show that picking a question
        // resets both counts to 0 and ticks the box again.
        f.panel->setLeftWrong(2);
        f.panel->setRightWrong(1);
        f.panel->countPointsCheckbox->setChecked(false);
        f.clickQuestion(0);
        playControl &p = *f.panel;
        QCOMPARE(p.questionIndex(), 0);
        QCOMPARE(f.answerMarks().rowCount(), 3);
        for (int r = 0; r < 3; ++r) {
            QVERIFY(!f.answerMarks().cellCheck(r));
            QVERIFY(!f.holder().question->answers(r)->visible);
        }
        // Row 1 of question 0 shows 25 people; with multiplier 3 it is worth 75 points in the
        // tests below.
        QCOMPARE(f.answerMarks().data(f.answerMarks().index(1, 1), Qt::DisplayRole).toString(),
                 u"25"_s);
        QCOMPARE(f.holder().multiplyerText, u"3-Fache Punkte!"_s);
        // Picking puts the board in state 2, and only the answer-show timer moves it on to 3.
        QCOMPARE(f.holder().state(), 2);
        QCOMPARE(f.holder().question, f.app->questions.at(0));
        QVERIFY(p.answerShowTimer.isActive());
        QCOMPARE(p.leftWrongTextField->text(), u"0"_s);
        QCOMPARE(f.holder().rightWrong, 0);
        QVERIFY(p.countPointsCheckbox->isChecked());
        // While a question is active the questions list and the intro button stay disabled.
        QVERIFY(!p.questionsListbox->isEnabled());
        QVERIFY(!p.introButton->isEnabled());
        QCOMPARE(p.questionsListbox->selectedRow(), 0);
        p.answerShowTimer_Action();
        QCOMPARE(f.holder().state(), 3);
    }

    void uncoveringCountsPoints_data()
    {
        // Answer 1 is worth 25 x 3 = 75 open points when counted, and 0 when the box is unticked.
        QTest::addColumn<bool>("countPoints");
        QTest::addColumn<qint64>("openAfterUncover");
        QTest::newRow("counting") << true << qint64(75);
        QTest::newRow("not counting") << false << qint64(0);
    }
    void uncoveringCountsPoints()
    {
        QFETCH(bool, countPoints);
        PlayFixture f;
        f.clickQuestion(0);
        // The box is set after picking, because picking ticks it again.
        f.panel->countPointsCheckbox->setChecked(countPoints);
        f.sounds.takeLog();
        f.clickAnswer(1); // 25 people, multiplier 3
        QVERIFY(f.holder().question->answers(1)->visible);
        QTEST(f.panel->openPoints(), "openAfterUncover");
        // The list stays locked even with 0 open points, because a question is active.
        QCOMPARE(f.panel->questionsListbox->isEnabled(), false);
        QCOMPARE(f.sounds.takeLog().last(), u"play LQ_Correct_Answer_01.wav 100"_s);
        // Covering the answer again takes the 75 back and plays no cue.
        f.clickAnswer(1); // covered again: points back, no sound
        QVERIFY(!f.holder().question->answers(1)->visible);
        QCOMPARE(f.panel->openPoints(), 0);
        QVERIFY(f.sounds.takeLog().isEmpty());
    }

    // Answer 0 (90) is uncovered uncounted and answer 2 (30) counted. Covering answer 0 then takes
    // off 90 from 30, which stops at 0 rather than going to -60, and so unlocks the list.
    void coveringAfterTickingCountTakesPointsOff()
    {
        PlayFixture f;
        f.clickQuestion(0);
        f.panel->countPointsCheckbox->setChecked(false);
        f.clickAnswer(0); // 30 x 3, not counted
        f.panel->countPointsCheckbox->setChecked(true);
        QCOMPARE(f.panel->openPoints(), 0);
        f.clickAnswer(2); // 10 x 3 counted
        QCOMPARE(f.panel->openPoints(), 30);
        f.clickAnswer(0); // 90 taken off, never below 0
        QCOMPARE(f.panel->openPoints(), 0);
        QVERIFY(f.panel->questionsListbox->isEnabled());
    }

    void withdrawingIsRefusedWhilePointsAreOpen()
    {
        PlayFixture f;
        // ModalAnswerer collects the text of each message box that opens during the test.
        ModalAnswerer answerer;
        f.clickQuestion(0);
        f.panel->answerShowTimer_Action();
        f.clickAnswer(1);
        QCOMPARE(f.panel->openPoints(), 75);
        // The refused withdrawal keeps the question, its board state and its three rows, and only
        // clears the list selection.
        QTest::mouseClick(f.panel->questionCancelButton, Qt::LeftButton);
        QCOMPARE(answerer.texts, QStringList{u"Die offenen Punkte wurden noch nicht verteilt. "
                                             u"Bitte verteilen oder Punkte resetten."_s});
        QCOMPARE(f.panel->questionIndex(), 0);
        QCOMPARE(f.holder().state(), 3);
        QCOMPARE(f.answerMarks().rowCount(), 3);
        QCOMPARE(f.panel->questionsListbox->selectedRow(), -1);

        // Once the 75 are given to the left team, withdrawing goes ahead without a second message,
        // blanks the board and empties the answer rows.
        f.panel->leftPointsAdd_Action();
        f.panel->questionCancelButton_Action();
        QCOMPARE(answerer.texts.size(), 1);
        QCOMPARE(f.panel->questionIndex(), -1);
        QCOMPARE(f.holder().state(), 0);
        QCOMPARE(f.answerMarks().rowCount(), 0);
        QVERIFY(f.panel->questionsListbox->isEnabled());
        QVERIFY(f.panel->introButton->isEnabled());
        QCOMPARE(f.panel->leftPoints(), 75);
    }

    // Awarding the open points to the right team unlocks the list, which must happen before
    // another question can be picked.
    void switchingToAnotherQuestionAfterSettling()
    {
        PlayFixture f;
        f.clickQuestion(0);
        f.clickAnswer(0);
        f.panel->leftWrongButton_Action();
        f.panel->rightPointsAdd_Action();
        QVERIFY(f.panel->questionsListbox->isEnabled());
        // Switching moves the mark to row 1, loads its four answers, resets the wrong counts and
        // shows multiplier 1.
        f.clickQuestion(1);
        QVERIFY(!f.questionMarks().cellCheck(0));
        QVERIFY(f.questionMarks().cellCheck(1));
        QCOMPARE(f.panel->questionIndex(), 1);
        QCOMPARE(f.answerMarks().rowCount(), 4);
        QCOMPARE(f.panel->leftWrong(), 0);
        QCOMPARE(f.holder().multiplyerText, u"1-Fache Punkte!"_s);
        // Back to the first: all of its answers covered again.
        f.clickQuestion(0);
        QVERIFY(!f.app->questions.at(0)->answers(0)->visible);
        // Unticking the active question ends it, the row stays selected.
        f.clickQuestion(0);
        QCOMPARE(f.panel->questionIndex(), -1);
        QCOMPARE(f.holder().state(), 0);
        QCOMPARE(f.panel->questionsListbox->selectedRow(), 0);
    }

    void withdrawBeforeTheAnswerBoardKeepsBoardBlank()
    {
        PlayFixture f;
        // The question is withdrawn before the answer board delay has run out.
        f.clickQuestion(2);
        f.panel->questionCancelButton_Action();
        QCOMPARE(f.holder().state(), 0);
        // The timer firing late after the withdrawal must not bring the answer board back.
        f.panel->answerShowTimer_Action();
        QCOMPARE(f.holder().state(), 0);
    }

    void spaceTogglesTheSelectedRow()
    {
        PlayFixture f;
        // With no row selected, Space changes nothing.
        QTest::keyClick(f.panel->questionsListbox, Qt::Key_Space);
        QCOMPARE(f.panel->questionIndex(), -1); // nothing selected: nothing
        f.panel->questionsListbox->setSelectedRow(1);
        QTest::keyClick(f.panel->questionsListbox, Qt::Key_Space);
        QCOMPARE(f.panel->questionIndex(), 1);
        QVERIFY(f.questionMarks().cellCheck(1));

        // Question 1 has multiplier 1, so answer 1 adds 30 open points, and Space again takes them
        // off.
        f.panel->answersListbox->setSelectedRow(1);
        QTest::keyClick(f.panel->answersListbox, Qt::Key_Space);
        QVERIFY(f.answerMarks().cellCheck(1));
        QCOMPARE(f.panel->openPoints(), 30);
        QTest::keyClick(f.panel->answersListbox, Qt::Key_Space);
        QVERIFY(!f.answerMarks().cellCheck(1));
        QCOMPARE(f.panel->openPoints(), 0);
        // A letter does only what the list does by itself.
        QTest::keyClick(f.panel->answersListbox, Qt::Key_A);
        QVERIFY(!f.answerMarks().cellCheck(1));
    }

    // Only clicks emit cellAction; marks the program sets or clears do not.
    void marksSetByTheProgramAreNotClicks()
    {
        PlayFixture f;
        QSignalSpy clicks(f.panel->questionsListbox, &TWListbox::cellAction);
        f.clickQuestion(0);
        QCOMPARE(clicks.size(), 1);
        f.panel->leftPointsAdd_Action();
        // Picking row 2 clears row 0's mark too, yet the count rises by one, to 2 rather than 3.
        f.clickQuestion(2); // clears the mark of row 0 itself
        QCOMPARE(clicks.size(), 2);
    }

    void soundVolumeFollowsTheSlider()
    {
        PlayFixture f;
        // The slider value is applied to a cue when it starts, so the buzzer plays at 0.
        f.panel->volumeSlider->setValue(0);
        f.panel->leftWrongButton_Action();
        QCOMPARE(f.sounds.sound(wrongFile)->volume, 0);
        f.panel->introButton_Action();
        // The slider changes the running intro music at once, while the earlier buzzer keeps its
        // 0.
        f.panel->volumeSlider->setValue(60); // the intro music follows at once
        QCOMPARE(f.sounds.sound(introFile)->volume, 60);
        QCOMPARE(f.sounds.sound(wrongFile)->volume, 0);
        // A wrong answer during the intro sounds over the music.
        f.panel->leftWrongButton_Action();
        QVERIFY(f.sounds.sound(introFile)->playing);
        QVERIFY(f.sounds.sound(wrongFile)->playing);
        // The stop press stops the cue started last: the buzzer.
        f.panel->introButton_Action();
        QVERIFY(!f.sounds.sound(wrongFile)->playing);
        QVERIFY(f.sounds.sound(introFile)->playing);
    }

    void missingSoundFilesStaySilent()
    {
        PlayFixture f;
        // With all three files missing nothing is played or logged, and no player is kept.
        f.sounds.missing = {introFile, wrongFile, correctFile};
        f.panel->introButton_Action();
        f.panel->introButton_Action();
        f.panel->leftWrongButton_Action();
        f.panel->leftWrongButton_Action();
        f.clickQuestion(0);
        QVERIFY(f.sounds.log.isEmpty());
        // Only the intro and buzzer files are reached, and each is tried once though pressed
        // twice.
        QCOMPARE(f.sounds.opened.size(), 2); // each tried once only
        QVERIFY(!f.panel->soundPlayer);
    }

    // The intro runs 20 steps. In steps 1 to 14 each letter shows either itself or '_'; steps 15
    // to 19 show both names whole; step 20 ends it.
    void introRunsTwentySteps()
    {
        PlayFixture f;
        f.app->gameName1 = u"TRAU"_s;
        f.app->gameName2 = u"W"_s;
        // Starting the intro clears the 40 open points on the panel and the board, and locks both
        // lists.
        f.panel->setOpenPoints(40);
        playControl &p = *f.panel;
        p.introButton_Action();
        QCOMPARE(f.sounds.log.last(), u"play Far_Away_Sting.mp3 100"_s);
        QVERIFY(p.introTimer.isActive());
        QCOMPARE(p.introButton->text(), u"Intro stoppen"_s);
        QCOMPARE(p.openPoints(), 0);
        QCOMPARE(f.holder().openPoints, 0);
        QVERIFY(!p.questionsListbox->isEnabled());
        QVERIFY(!p.answersListbox->isEnabled());
        QCOMPARE(f.holder().state(), 0); // the board waits for the first step

        for (int step = 1; step <= 14; ++step) {
            p.introTimer_Action(p.introTimer);
            QCOMPARE(f.holder().state(), 1);
            const QString line1 = f.holder().logoLabel1Text;
            QCOMPARE(line1.size(), 4);
            for (int i = 0; i < 4; ++i)
                QVERIFY(line1.at(i) == u"TRAU"_s.at(i) || line1.at(i) == u'_');
            QVERIFY(f.holder().logoLabel2Text == u"W"_s || f.holder().logoLabel2Text == u"_"_s);
        }
        for (int step = 15; step <= 19; ++step) {
            p.introTimer_Action(p.introTimer);
            QCOMPARE(f.holder().logoLabel1Text, u"TRAU"_s);
            QCOMPARE(f.holder().logoLabel2Text, u"W"_s);
        }
        p.introTimer_Action(p.introTimer);
        QCOMPARE(f.holder().state(), 0);
        QCOMPARE(p.introButton->text(), u"Intro abspielen"_s);
        QVERIFY(p.questionsListbox->isEnabled() && p.answersListbox->isEnabled());
        QVERIFY(!p.introTimer.isActive());
        // Ending resets the step counter, so the next intro starts again at step 1.
        QCOMPARE(p.introTimer.stepCounter, 0);
        QVERIFY(f.sounds.sound(introFile)->playing); // the music plays to its end
    }

    void scramblingHidesAboutHalf()
    {
        PlayFixture f;
        // With 200 letters, the range 50 to 150 tests that about half are hidden without relying
        // on one exact random result. An empty second name stays empty.
        f.app->gameName1 = QString(200, u'a');
        f.app->gameName2 = QString();
        f.panel->introButton_Action();
        f.panel->introTimer_Action(f.panel->introTimer);
        const int hidden = int(f.holder().logoLabel1Text.count(u'_'));
        QVERIFY2(hidden > 50 && hidden < 150, qPrintable(QString::number(hidden)));
        QCOMPARE(f.holder().logoLabel2Text, QString());
    }

    void stopPressEndsIntroAtNextStep()
    {
        PlayFixture f;
        playControl &p = *f.panel;
        p.introButton_Action();
        for (int i = 0; i < 5; ++i)
            p.introTimer_Action(p.introTimer);
        // The stop press halts the music at once, but the board stays in state 1 until the next
        // step ends the intro.
        p.introButton_Action();
        QVERIFY(!f.sounds.sound(introFile)->playing); // music stops at once
        QCOMPARE(f.holder().state(), 1);              // the picture waits for the step
        p.introTimer_Action(p.introTimer);
        QCOMPARE(f.holder().state(), 0);
        QVERIFY(!p.introTimer.isActive());
        QCOMPARE(p.introButton->text(), u"Intro abspielen"_s);
    }

    // Pressed while its music is still being read, the intro says so on the
    // panel once that takes longer than a frame, until the music sounds;
    // music that is ready within the frame gets no note.
    void introWaitingForItsMusic()
    {
        // Far_Away_Sting loads the intro music first, so the fixture has a sound object whose
        // waiting flag can be set.
        PlayFixture f;
        playControl &p = *f.panel;
        p.Far_Away_Sting();
        auto *music = f.sounds.sound(introFile);
        music->waiting = true;
        p.introButton_Action();
        // Right after the press the note is still hidden; it shows only once the wait outlasts a
        // frame.
        QVERIFY(p.introWaitLabel->isHidden());
        QTRY_VERIFY(!p.introWaitLabel->isHidden());
        music->waiting = false; // read: it sounds
        QTRY_VERIFY(p.introWaitLabel->isHidden());
        p.introButton_Action(); // stopped
        // Stopping and one more step finish the intro, so the next press starts a new one.
        p.introTimer_Action(p.introTimer);

        music->waiting = true;
        p.introButton_Action();
        // The music is ready before a frame has passed: after 100 ms the note never showed and its
        // timer has stopped.
        music->waiting = false; // ready within the frame
        QTest::qWait(100);
        QVERIFY(p.introWaitLabel->isHidden());
        QVERIFY(!p.introWaitTimer.isActive());

        // Stopped while it waits: the note goes with it.
        p.introButton_Action();
        p.introTimer_Action(p.introTimer);
        music->waiting = true;
        p.introButton_Action();
        QTRY_VERIFY(!p.introWaitLabel->isHidden());
        // stopIntroAndCues hides a note that is still showing.
        p.stopIntroAndCues();
        QVERIFY(p.introWaitLabel->isHidden());
    }

    // Editing the question set during a round never redirects the round.
    void roundFollowsItsQuestionThroughEdits()
    {
        // The round holds its question itself, not a row number, so edits to the set cannot move
        // it to another question.
        PlayFixture f;
        f.clickQuestion(1);
        const QuestionPtr active = f.app->questions.at(1);
        // The question before it is deleted: the round follows its question.
        f.app->questions.removeFirst();
        // With the question before it removed, the active question now sits in row 0. Its answer 0
        // adds 40 open points and leaves the question now at index 1 untouched.
        f.panel->refillQuestions();
        QCOMPARE(f.panel->questionIndex(), 0);
        f.clickAnswer(0);
        QVERIFY(active->answers(0)->visible);
        QCOMPARE(f.panel->openPoints(), 40);
        QVERIFY(!f.app->questions.at(1)->answers(0)->visible);
        f.panel->leftPointsAdd_Action();

        // The active question itself is deleted: it stays on the board and
        // its answers can still be uncovered, until it is withdrawn.
        f.app->questions.removeFirst();
        f.panel->refillQuestions();
        QCOMPARE(f.panel->questionIndex(), -1);
        QCOMPARE(f.holder().question, active);
        f.clickAnswer(3);
        QVERIFY(active->answers(3)->visible);
        // One of its answers is deleted in the editor: the rows keep theirs.
        active->answers().removeLast();
        f.clickAnswer(3);
        f.clickAnswer(2);
        QVERIFY(active->answers(2)->visible);
        f.panel->rightPointsAdd_Action();
        f.panel->questionCancelButton_Action();
        QCOMPARE(f.holder().state(), 0);
        // After the withdrawal there are no answer rows, so the click adds no points.
        f.clickAnswer(0); // no rows any more: nothing happens
        QCOMPARE(f.panel->openPoints(), 0);
    }
};

// QTEST_MAIN builds the application object that the widgets need and runs every private slot
// above.
QTEST_MAIN(tst_PlayControl)
#include "tst_playcontrol.moc"
