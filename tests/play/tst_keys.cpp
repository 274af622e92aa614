// A round run from the keyboard: real key presses on the console with the
// board window open, and what the panel, the board and the cues do.
#include "ConsoleFixture.h"
#include "ModalAnswerer.h"
#include "RoundLine.h"
#include "RoundRules.h"
#include "board/ui/BeamerWindow.h"
#include "play/RoundState.h"
#include "play/ui/playControl.h"
#include "remote/ui/PanelRound.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// The console on "Spielen" with the board window open, and a small set:
// "Erste" ×3 (30, 25, 10), "Zweite" ×1 (40, 30, 20, 10), "Dritte" ×2 (50).
struct KeyConsole
{
    // Members are built in declaration order, whatever the initializer list says, so moving f
    // below w or p would bind them to a window that does not yet exist.
    ConsoleFixture f; // first: the others refer to it
    MainWindow &w;
    playControl &p;
    QWidget *active = &w; // the window the host presses keys in

    // The order matters: the set is loaded before the window is told about it, the board window is
    // opened, and the play tab is chosen before the timers are shortened and the console is
    // focused for key presses.
    KeyConsole() : w(*f.window), p(*w.playControl1)
    {
        // Each entry is caption, point multiplier and answer amounts; an answer's points on the
        // board are amount times multiplier, e.g. "Erste" 30 gives 90.
        const QList<std::tuple<QString, qint64, QList<qint64>>> set = {
            {u"Erste"_s, 3, {30, 25, 10}},
            {u"Zweite"_s, 1, {40, 30, 20, 10}},
            {u"Dritte"_s, 2, {50}}};
        // Clearing first leaves exactly these three questions, so row and question indices 0 to 2
        // in the tests mean Erste, Zweite, Dritte.
        f.app->questions.clear();
        for (const auto &[caption, multiplier, amounts] : set) {
            auto q = std::make_shared<Question>();
            q->setCaption(caption);
            q->setPointModifier(multiplier);
            for (qint64 a : amounts)
                q->answer(caption + u" "_s + QString::number(a), a);
            f.app->questions.append(q);
        }
        // Called after the list is replaced, so the window works from the new set before the board
        // window opens.
        w.QuestionsDataChanged();
        // Opens the board window that beamerWindow() returns and holder() drives.
        w.playOpenWindow_Action();
        // Index 1 is the play tab; the "editorTab" step and the Ctrl+B test switch back and forth
        // between 0 and 1.
        w.mainPanel->setCurrentIndex(1);
        p.answerShowTimer.setInterval(20); // the pause, shortened for the test
        // Shortened like the answer pause, so QTRY waits on the wrong-answer cross
        // (xMiddleWrongCount back to -1) finish quickly.
        p.xTimer.setInterval(20);
        // Key clicks only act as the host's keys once the console window is active, so it is
        // activated before any test presses.
        activate();
    }

    void activate()
    {
        active->activateWindow();
        // A window that never becomes active only gives a warning, not a failure; the state
        // comparison that follows then shows what the key failed to do.
        if (!QTest::qWaitForWindowActive(active))
            qWarning("the window for the keys is not active");
    }

    // A key as the host presses it (with its modifiers or'ed in): to the
    // widget with the focus.
    void press(int key)
    {
        // Another window may have taken focus, for example after active is switched to the board
        // window, so the intended window is activated again before each key.
        if (QApplication::activeWindow() != active)
            activate();
        // The focused widget gets the key, as a real keyboard would deliver it; this is what makes
        // the score-field and list rows see typing instead of round keys.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : active;
        // Splits a combined value into key and modifiers, e.g. Key_1 | KeypadModifier becomes
        // Key_1 with KeypadModifier, which is how the number-pad row is sent.
        QTest::keyClick(target, Qt::Key(key & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
    }

    // The board's state as the tests read it: state(), points, wrong counts and logo texts.
    BeamerControlHolder &holder() const { return *f.app->beamerControlHolder(); }
    // The rows of the questions list, which pick steps click and played-mark checks read.
    ListboxModel &questionMarks() const { return *p.questionsListbox->rows(); }
    ListboxModel &answerMarks() const { return *p.answersListbox->rows(); }

    // Everything a key may change, in one line.
    QString state() const { return roundLine(p, holder()); }

    // The cues started and stopped, without the volume changes.
    QStringList takeCues()
    {
        QStringList cues;
        // takeLog drains the log, so each call sees only the cues since the previous one.
        for (const QString &line : f.sounds.takeLog()) {
            // Cues are compared as their first two words, verb and file name, e.g. "play
            // LQ_Correct_Answer_01.wav"; anything after that is dropped.
            if (!line.startsWith(u"volume"_s))
                cues << line.section(u' ', 0, 1);
        }
        return cues;
    }
};
} // namespace

class tst_Keys : public QObject
{
    Q_OBJECT

private slots:
    // Each row replays its setup steps through the controls' handlers, presses one key, then
    // checks the round line, the cues and how many boxes were answered.
    void keyDoesWhatItsControlDoes_data()
    {
        // setup: steps through the controls' handlers before the key;
        // effect: the state after the key, and the cues it started/stopped.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("effect");
        QTest::addColumn<QStringList>("cues");
        // The number of modal boxes answered after the key, 1 for a refusal while points are open
        // and 0 otherwise.
        QTest::addColumn<int>("messages");

        // The line after "pick0": Erste on the board (board=3), none of its three answers shown.
        const QString picked = u"q=0 open=0 left=0/0 right=0/0 board=3 shown=000 intro=off"_s;
        // No question on the board: q=-1, board=0 and shown=- instead of one digit per answer.
        const QString blank = u"q=-1 open=0 left=0/0 right=0/0 board=0 shown=- intro=off"_s;
        const QStringList none;
        const QString correct = u"play LQ_Correct_Answer_01.wav"_s;
        const QString wrong = u"play FA_Wrong_Way_1_1.wav"_s;

        // Answer 1 of Erste is 30 times multiplier 3, so open=90 and shown=100.
        QTest::newRow("1 uncovers answer 1")
            << u"pick0"_s << int(Qt::Key_1)
            << u"q=0 open=90 left=0/0 right=0/0 board=3 shown=100 intro=off"_s
            << QStringList{correct} << 0;
        // Answer 3 is 10 × 3 = 30, and only the third digit of shown is set.
        QTest::newRow("3 uncovers answer 3")
            << u"pick0"_s << int(Qt::Key_3)
            << u"q=0 open=30 left=0/0 right=0/0 board=3 shown=001 intro=off"_s
            << QStringList{correct} << 0;
        // Must give the same result as the main 1 key.
        QTest::newRow("1 on the number pad")
            << u"pick0"_s << (Qt::Key_1 | Qt::KeypadModifier).toCombined()
            << u"q=0 open=90 left=0/0 right=0/0 board=3 shown=100 intro=off"_s
            << QStringList{correct} << 0;
        // A second press covers the answer again: back to picked, open 0, and no cue.
        QTest::newRow("1 again covers it")
            << u"pick0 reveal0"_s << int(Qt::Key_1) << picked << none << 0;
        // Erste has only three answers, so 4 has nothing to uncover.
        QTest::newRow("4 on three answers: nothing")
            << u"pick0"_s << int(Qt::Key_4) << picked << none << 0;
        QTest::newRow("5 without a question: nothing")
            << u""_s << int(Qt::Key_5) << blank << none << 0;
        QTest::newRow("N picks the first question")
            << u""_s << int(Qt::Key_N)
            << u"q=0 open=0 left=0/0 right=0/0 board=2 shown=000 intro=off"_s << none << 0;
        // The refusal leaves the round as it was and opens one box, whose text the test method
        // checks.
        QTest::newRow("N refused while points are open")
            << u"pick0 reveal0"_s << int(Qt::Key_N)
            << u"q=0 open=90 left=0/0 right=0/0 board=3 shown=100 intro=off"_s << none << 1;
        // Erste stays on the board and nothing changes, unlike after settling or withdrawing.
        QTest::newRow("N right after a pick: nothing")
            << u"pick0"_s << int(Qt::Key_N) << picked << none << 0;
        // After A gave the 90 to the left, N moves on to Zweite: q=1 with four covered answers and
        // board=2 until the pause ends.
        QTest::newRow("N after settling: next question")
            << u"pick0 reveal0 awardLeft"_s << int(Qt::Key_N)
            << u"q=1 open=0 left=90/0 right=0/0 board=2 shown=0000 intro=off"_s << none << 0;
        // Questions 0 and 2 are played; the search past 2 wraps to 0, which is played, and stops
        // at 1.
        QTest::newRow("N skips played questions, wrapping")
            << u"pick0 withdraw pick2 withdraw"_s << int(Qt::Key_N)
            << u"q=1 open=0 left=0/0 right=0/0 board=2 shown=0000 intro=off"_s << none << 0;
        // With all three played, N finds nothing and the board stays blank.
        QTest::newRow("N with every question played: nothing")
            << u"pick0 withdraw pick1 withdraw pick2 withdraw"_s << int(Qt::Key_N) << blank << none
            << 0;
        QTest::newRow("N during the intro: nothing")
            << u"intro"_s << int(Qt::Key_N)
            << u"q=-1 open=0 left=0/0 right=0/0 board=0 shown=- intro=on"_s << none << 0;
        // Withdrawing clears the board back to the blank line.
        QTest::newRow("Z withdraws") << u"pick0"_s << int(Qt::Key_Z) << blank << none << 0;
        QTest::newRow("Z refused while points are open")
            << u"pick0 reveal0"_s << int(Qt::Key_Z)
            << u"q=0 open=90 left=0/0 right=0/0 board=3 shown=100 intro=off"_s << none << 1;
        // The second number of left and right counts wrong answers; the points stay 0.
        QTest::newRow("Q counts a wrong answer left")
            << u"pick0"_s << int(Qt::Key_Q)
            << u"q=0 open=0 left=0/1 right=0/0 board=3 shown=000 intro=off"_s << QStringList{wrong}
            << 0;
        QTest::newRow("P counts a wrong answer right")
            << u"pick0"_s << int(Qt::Key_P)
            << u"q=0 open=0 left=0/0 right=0/1 board=3 shown=000 intro=off"_s << QStringList{wrong}
            << 0;
        // The open 90 moves to the left score and open drops to 0; the answer stays shown.
        QTest::newRow("A gives the points to the left")
            << u"pick0 reveal0"_s << int(Qt::Key_A)
            << u"q=0 open=0 left=90/0 right=0/0 board=3 shown=100 intro=off"_s << none << 0;
        QTest::newRow("L gives the points to the right")
            << u"pick0 reveal0"_s << int(Qt::Key_L)
            << u"q=0 open=0 left=0/0 right=90/0 board=3 shown=100 intro=off"_s << none << 0;
        QTest::newRow("I starts the intro")
            << u""_s << int(Qt::Key_I)
            << u"q=-1 open=0 left=0/0 right=0/0 board=0 shown=- intro=on"_s
            << QStringList{u"play Far_Away_Sting.mp3"_s} << 0;
        QTest::newRow("I stops the intro")
            << u"intro"_s << int(Qt::Key_I)
            << u"q=-1 open=0 left=0/0 right=0/0 board=0 shown=- intro=stopping"_s
            << QStringList{u"stop Far_Away_Sting.mp3"_s} << 0;
        QTest::newRow("I while a question is on the board: nothing")
            << u"pick0"_s << int(Qt::Key_I) << picked << none << 0;
        // Expected in this order: the wrong-answer cue first, then the intro's sound.
        QTest::newRow("Esc stops the intro and every cue")
            << u"intro wrongLeft"_s << int(Qt::Key_Escape)
            << u"q=-1 open=0 left=0/1 right=0/0 board=0 shown=- intro=stopping"_s
            << QStringList{u"stop FA_Wrong_Way_1_1.wav"_s, u"stop Far_Away_Sting.mp3"_s} << 0;
        // Escape stops the cue only; the uncovered answer and its open points stay.
        QTest::newRow("Esc stops a cue after the intro")
            << u"pick0 reveal0"_s << int(Qt::Key_Escape)
            << u"q=0 open=90 left=0/0 right=0/0 board=3 shown=100 intro=off"_s
            << QStringList{u"stop LQ_Correct_Answer_01.wav"_s} << 0;
        // Keys pressed in the board window act as on the console.
        QTest::newRow("1 in the board window")
            << u"pick0 inBoardWindow"_s << int(Qt::Key_1)
            << u"q=0 open=90 left=0/0 right=0/0 board=3 shown=100 intro=off"_s
            << QStringList{correct} << 0;
        QTest::newRow("Esc in the full-screen board window stops as on the console")
            << u"intro wrongLeft inBoardWindow boardFullScreen"_s << int(Qt::Key_Escape)
            << u"q=-1 open=0 left=0/1 right=0/0 board=0 shown=- intro=stopping"_s
            << QStringList{u"stop FA_Wrong_Way_1_1.wav"_s, u"stop Far_Away_Sting.mp3"_s} << 0;
        // Where the keys do not act.
        QTest::newRow("1 typed into a score field")
            << u"pick0 focusLeftPoints"_s << int(Qt::Key_1)
            << u"q=0 open=0 left=1/0 right=0/0 board=3 shown=000 intro=off"_s << none << 0;
        // A score field with focus keeps Escape, so the intro goes on playing.
        QTest::newRow("Esc in a score field")
            << u"intro focusOpenPoints"_s << int(Qt::Key_Escape)
            << u"q=-1 open=0 left=0/0 right=0/0 board=0 shown=- intro=on"_s << none << 0;
        // The round keys act only on the play tab, index 1.
        QTest::newRow("N on the editor tab")
            << u"editorTab"_s << int(Qt::Key_N) << blank << none << 0;
        QTest::newRow("N in the board window, editor tab")
            << u"editorTab inBoardWindow"_s << int(Qt::Key_N) << blank << none << 0;
        // With the keys switched off, the answers list gets the focus so the 1 goes to the list
        // and not to the round.
        QTest::newRow("1 with Tastenkürzel off")
            << u"pick0 keysOff focusAnswers"_s << int(Qt::Key_1) << picked << none << 0;
        // Escape is the only key here that still stops cues with the keys switched off.
        QTest::newRow("Esc with Tastenkürzel off still stops")
            << u"intro keysOff"_s << int(Qt::Key_Escape)
            << u"q=-1 open=0 left=0/0 right=0/0 board=0 shown=- intro=stopping"_s
            << QStringList{u"stop Far_Away_Sting.mp3"_s} << 0;
    }

    // Each row gets a fresh console, so rows cannot affect one another.
    void keyDoesWhatItsControlDoes()
    {
        QFETCH(QString, setup);
        QFETCH(int, key);
        KeyConsole c;
        // Created before the setup steps so that any box they raise is answered too; only its
        // texts after the key are checked.
        ModalAnswerer answerer;
        // Steps are separated by spaces; empty setups give no steps.
        for (const QString &step : setup.split(u' ', Qt::SkipEmptyParts)) {
            if (step.startsWith(u"pick"_s)) {
                // The number after "pick" is the row, e.g. "pick2" clicks the third question.
                clickMark(c.questionMarks(), step.mid(4).toInt());
                // Ends the answer pause at once, so the board is at 3 without waiting for the
                // timer.
                c.p.answerShowTimer_Action();
            } else if (step.startsWith(u"reveal"_s)) {
                // The number after "reveal" is the answer row to click.
                clickMark(c.answerMarks(), step.mid(6).toInt());
            } else if (step == u"withdraw"_s) {
                c.p.questionCancelButton_Action();
            } else if (step == u"awardLeft"_s) {
                c.p.leftPointsAdd_Action();
            } else if (step == u"wrongLeft"_s) {
                c.p.leftWrongButton_Action();
            } else if (step == u"intro"_s) {
                c.p.introButton_Action();
            } else if (step == u"focusLeftPoints"_s) {
                c.p.leftPointsTextField->setFocus();
            } else if (step == u"focusOpenPoints"_s) {
                c.p.openPointsInput->setFocus();
            } else if (step == u"focusAnswers"_s) {
                c.p.answersListbox->setFocus();
            } else if (step == u"inBoardWindow"_s) {
                // Only changes where press sends keys; press activates that window on the next
                // key.
                c.active = c.w.beamerWindow();
            } else if (step == u"boardFullScreen"_s) {
                c.w.beamerWindow()->toggleFullScreen();
                // Full screen is entered asynchronously, so the test waits for it.
                QTRY_VERIFY(c.w.beamerWindow()->isFullScreen());
            } else if (step == u"editorTab"_s) {
                c.w.mainPanel->setCurrentIndex(0);
            } else if (step == u"keysOff"_s) {
                c.p.keysCheckbox->setChecked(false);
            } else {
                // An unknown step fails the row instead of being skipped.
                QFAIL(qPrintable(u"unknown step "_s + step));
            }
        }
        // Drops the cues the setup started, so only the key's own cues are compared.
        c.takeCues();

        c.press(key);
        // Compares with the row's "effect" column.
        QTEST(c.state(), "effect");
        QTEST(c.takeCues(), "cues");
        QTest::qWait(20); // a refusal's box is answered within a few milliseconds
        QTEST(int(answerer.texts.size()), "messages");
        // Every refusal expected in these rows is the points-open message.
        if (!answerer.texts.isEmpty()) {
            QCOMPARE(answerer.texts.first(), u"Die offenen Punkte wurden noch nicht verteilt. "
                                             u"Bitte verteilen oder Punkte resetten."_s);
        }
    }

    // The console's keys from the board: Escape leaves full screen alone
    // (F11 does that), Ctrl+Q quits as the menu does (asking while a show
    // runs), Ctrl+B brings the play tab along, so that the round's keys act.
    void hostKeysWithTheBoardInFront()
    {
        // Checks that the console's global keys still work when the full-screen board window is in
        // front.
        KeyConsole c;
        BeamerWindow *board = c.w.beamerWindow();
        board->toggleFullScreen();
        QTRY_VERIFY(board->isFullScreen());
        c.active = board;
        // Escape must not leave full screen; the check comes right after the key.
        c.press(Qt::Key_Escape);
        QVERIFY(board->isFullScreen());
        c.press(Qt::Key_F11);
        // Leaving full screen is asynchronous as well, hence the wait.
        QTRY_VERIFY(!board->isFullScreen());

        // N in the board window picks the first question.
        c.press(Qt::Key_N);
        QCOMPARE(c.p.questionIndex(), 0);
        {
            // This answerer presses "Abbrechen", so the quit is cancelled and the window must stay
            // open.
            ModalAnswerer answerer(u"Abbrechen"_s);
            QSignalSpy closed(&c.w, &MainWindow::closed);
            c.press((Qt::CTRL | Qt::Key_Q).toCombined());
            // The box opens after the key event, so the check waits for its text.
            QTRY_COMPARE(answerer.texts, QStringList{u"Die Show läuft noch. Wirklich beenden?"_s});
            QVERIFY(c.w.isVisible());
            QCOMPARE(closed.count(), 0);
        }

        // Z withdraws question 0, marking it played so that the next N moves on to 1.
        c.press(Qt::Key_Z);
        c.w.mainPanel->setCurrentIndex(0);
        c.active = &c.w;
        // Ctrl+B, pressed in the console while the editor tab is showing, switches back to the
        // play tab.
        c.press((Qt::CTRL | Qt::Key_B).toCombined());
        QCOMPARE(c.w.mainPanel->currentIndex(), 1);
        c.active = board;
        // Back in the board window, N now skips played question 0 and picks 1.
        c.press(Qt::Key_N);
        QCOMPARE(c.p.questionIndex(), 1);
    }

    // The played questions and an intro cut off, through round.json's
    // bytes into a new console, as after a crash and "Wiederherstellen":
    // the played ones grey again, and N picks none of them while another
    // is left; the intro is over, its board blank and its keys free.
    void playedQuestionsAndIntroAfterARestore()
    {
        // The first console lives only in the inner block, so its window is gone before the
        // restored one is built.
        QByteArray bytes;
        {
            KeyConsole c;
            // This run plays questions 0 and 2, leaves a wrong answer on the left and ends with
            // the intro running.
            c.press(Qt::Key_N);
            c.press(Qt::Key_Z);
            clickMark(c.questionMarks(), 2);
            c.p.answerShowTimer_Action();
            c.press(Qt::Key_Q);
            c.press(Qt::Key_Z);
            c.press(Qt::Key_I);
            QVERIFY(c.p.introTimer.isActive());
            // Captured while the intro is active, so the saved state contains an intro that was
            // cut off.
            bytes = c.p.round().state().bytes();
        }
        // fromBytes gives an empty optional if the bytes cannot be read, which the next line fails
        // on.
        const std::optional<RoundState> state = RoundState::fromBytes(bytes);
        QVERIFY(state);
        KeyConsole c;
        // The restore goes into a fresh console, as after a restart.
        c.p.round().restore(*state);
        const auto greyed = [&](int row) {
            return c.questionMarks().index(row, 0).data(Qt::ToolTipRole).toString() ==
                   u"gespielt"_s;
        };
        // Rows 0 and 2 carry the played mark, row 1 does not.
        QVERIFY(greyed(0) && !greyed(1) && greyed(2));
        // The wrong-answer count survives the restore, while the intro and the board come back
        // blank.
        QCOMPARE(c.state(), u"q=-1 open=0 left=0/1 right=0/0 board=0 shown=- intro=off"_s);
        QCOMPARE(c.p.introButton->text(), u"Intro abspielen"_s);
        c.press(Qt::Key_N);
        // Only question 1 is left unplayed, so N picks it.
        QCOMPARE(c.p.questionIndex(), 1);
        c.press(Qt::Key_Z);
        c.press(Qt::Key_N); // every question played: none again
        QCOMPARE(c.p.questionIndex(), -1);
    }

    // Switched off, a letter goes back to the list's own keyboard search.
    void keysOffGiveTheListsTheirSearch()
    {
        // Checks that with the keys off, letters go to the list's own keyboard search.
        KeyConsole c;
        c.p.keysCheckbox->setChecked(false);
        c.p.questionsListbox->setFocus();
        c.press(Qt::Key_Z);
        // Z finds "Zweite" in the list but starts no question.
        QCOMPARE(c.p.questionsListbox->selectedRow(), 1); // "Zweite"
        QCOMPARE(c.p.questionIndex(), -1);
        c.p.keysCheckbox->setChecked(true);
        // Waits longer than the search interval, so the D starts a new search instead of extending
        // "Z".
        QTest::qWait(QApplication::keyboardInputInterval() + 50); // a new search
        // D is not bound to any round step, so the list search still gets it and selects "Dritte".
        c.press(Qt::Key_D); // not a key of the round: still the search
        QCOMPARE(c.p.questionsListbox->selectedRow(), 2);
        // N picks question 0 regardless of the selected row 2.
        c.press(Qt::Key_N);
        QCOMPARE(c.p.questionIndex(), 0);
    }

    void legendAndTooltipsNameTheKeys()
    {
        KeyConsole c;
        QLabel *legend = c.w.keyLegendLabel;
        QVERIFY(legend->isVisible());
        QVERIFY(c.p.keysCheckbox->isChecked());
        // Entries such as "N " include a trailing space, so a stray N elsewhere in the legend does
        // not satisfy the check.
        for (const QString &key :
             {u"1–5"_s, u"N "_s, u"Z "_s, u"Q/P"_s, u"A/L"_s, u"I "_s, u"Esc"_s})
            QVERIFY2(legend->text().contains(key), qPrintable(key));
        // One line, whole, at the bottom of the console, also at its
        // smallest width.
        c.w.resize(c.w.centralWidget()->minimumSize());
        // At its minimum size the central widget is expected to be 900 wide; resizing is
        // asynchronous, hence QTRY.
        QTRY_COMPARE(c.w.centralWidget()->width(), 900);
        QVERIFY(!c.p.keysCheckbox->geometry().intersects(c.p.volumeSlider->geometry()));
        QVERIFY(c.p.keysCheckbox->geometry().right() < c.p.width());
        // The legend's text, measured in its own font, must fit its width on one line.
        QVERIFY2(
            legend->fontMetrics().horizontalAdvance(legend->text()) <= legend->width(),
            qPrintable(u"%1 > %2"_s.arg(legend->fontMetrics().horizontalAdvance(legend->text()))
                           .arg(legend->width())));
        // The legend's bottom row is the last pixel row of the central widget, i.e. flush with its
        // bottom edge.
        QCOMPARE(c.f.inWindow(legend).bottom(), c.w.centralWidget()->height() - 1);
        c.p.keysCheckbox->setChecked(false);
        // With the keys switched off the legend no longer lists the round keys.
        QVERIFY(!legend->text().contains(u"1–5"_s));
        c.w.mainPanel->setCurrentIndex(0);
        // The legend is hidden on the editor tab.
        QVERIFY(!legend->isVisible());

        // Each button's tooltip must name the key that does the same.
        const QList<std::pair<QPushButton *, QString>> tips = {
            {c.p.introButton, u"Taste I"_s},     {c.p.questionCancelButton, u"Taste Z"_s},
            {c.p.leftPointsAdd, u"Taste A"_s},   {c.p.rightPointsAdd, u"Taste L"_s},
            {c.p.leftWrongButton, u"Taste Q"_s}, {c.p.rightWrongButton, u"Taste P"_s}};
        // A failing check prints the whole tooltip.
        for (const auto &[button, key] : tips)
            QVERIFY2(button->toolTip().contains(key), qPrintable(button->toolTip()));
    }

    // The questions list shows what was played this run, also after the
    // refills that edits cause.
    void playedQuestionsAreMarked()
    {
        KeyConsole c;
        // A row counts as played only if all three are present: tooltip "gespielt", italic font
        // and a foreground colour.
        const auto played = [&](int row) {
            const QModelIndex cell = c.questionMarks().index(row, 0);
            return cell.data(Qt::ToolTipRole).toString() == u"gespielt"_s &&
                   cell.data(Qt::FontRole).value<QFont>().italic() &&
                   cell.data(Qt::ForegroundRole).isValid();
        };
        QVERIFY(!played(0) && !played(1) && !played(2));
        // The pick alone marks Erste, before it is settled or withdrawn.
        c.press(Qt::Key_N);
        QVERIFY(played(0) && !played(1));
        c.press(Qt::Key_Z);
        // A question is inserted before it: the mark moves with the question.
        auto inserted = std::make_shared<Question>();
        inserted->setCaption(u"Neu"_s);
        c.f.app->questions.prepend(inserted);
        // The list refills after the change; the mark must follow Erste to row 1, not stay on row
        // 0.
        c.f.app->QuestionsChanged();
        QVERIFY(!played(0) && played(1) && !played(2));
        c.press(Qt::Key_N); // below the one played last
        // After the prepend the rows are Neu, Erste, Zweite, Dritte; the last played was row 1, so
        // N picks row 2.
        QCOMPARE(c.p.questionIndex(), 2);
        QVERIFY(played(2));

        // The mark shows in the pixels: the played row's text is grey.
        c.press(Qt::Key_Z);
        QImage shot = c.p.questionsListbox->viewport()->grab().toImage();
        // The smallest grey value in a row's rectangle, which is the darkest pixel of its text.
        const auto darkest = [&](int row) {
            const QRect r = c.p.questionsListbox->visualRect(c.questionMarks().index(row, 0));
            int best = 255;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    best = std::min(best, qGray(shot.pixel(x, y)));
            return best;
        };
        // The played row 1 must have its darkest pixel more than 40 grey levels lighter than
        // unplayed row 3.
        QVERIFY2(darkest(1) > darkest(3) + 40,
                 qPrintable(u"%1 %2"_s.arg(darkest(1)).arg(darkest(3))));
    }

    // The whole round with the keyboard alone, as on the evening.
    void wholeRoundByKeys()
    {
        // Plays all three questions and the intro through keys alone, checking the board at each
        // step.
        KeyConsole c;
        ModalAnswerer answerer;
        BeamerWindow *board = c.w.beamerWindow();
        QVERIFY(board);
        const auto key = [&](int k) { c.press(k); };

        key(Qt::Key_N);
        // Right after N the board is at 2, and it reaches 3 once the 20 ms answer pause ends.
        QCOMPARE(c.holder().state(), 2);
        QTRY_COMPARE(c.holder().state(), 3);
        // The covered board, to show later that uncovering changes what it draws.
        const QImage covered = board->grab().toImage();
        key(Qt::Key_2);
        key(Qt::Key_3);
        // Answers 2 and 3 of Erste: (25 + 10) × 3 = 105 open.
        QCOMPARE(c.state(), u"q=0 open=105 left=0/0 right=0/0 board=3 shown=011 intro=off"_s);
        QVERIFY(c.holder().question->answers(1)->visible);
        QVERIFY(board->grab().toImage() != covered); // the board shows them
        key(Qt::Key_Q);
        // The wrong-answer cross shows at once and is gone after the shortened xTimer.
        QCOMPARE(c.holder().xMiddleWrongCount(), 1);
        QTRY_COMPARE(c.holder().xMiddleWrongCount(), -1);
        // Refused because the 105 are still open; the box is answered by the answerer.
        key(Qt::Key_N); // refused: the points are open
        QTRY_COMPARE(answerer.texts.size(), 1);
        key(Qt::Key_A);
        QCOMPARE(c.holder().leftPoints, 105);

        // Once the points are settled, N is taken at once.
        key(Qt::Key_N); // the next question at once
        QTRY_COMPARE(c.holder().state(), 3);
        key(Qt::Key_1);
        key(Qt::Key_4);
        // Answer 4 (10) was uncovered by the first 4 and is covered again by the second, so only
        // answer 1's 40 stays open.
        key(Qt::Key_4); // covered again
        key(Qt::Key_P);
        key(Qt::Key_P);
        key(Qt::Key_L);
        // Two P presses give right=.../2, and L moves the 40 to the right.
        QCOMPARE(c.state(), u"q=1 open=0 left=105/0 right=40/2 board=3 shown=1000 intro=off"_s);
        key(Qt::Key_Z);
        // Withdrawing clears the board to 0.
        QCOMPARE(c.holder().state(), 0);

        key(Qt::Key_N);
        QTRY_COMPARE(c.holder().state(), 3);
        key(Qt::Key_1);
        key(Qt::Key_L);
        key(Qt::Key_Z);
        // Dritte: 50 × 2 = 100 goes to the right, 40 + 100 = 140.
        QCOMPARE(c.state(), u"q=-1 open=0 left=105/0 right=140/0 board=0 shown=- intro=off"_s);
        QCOMPARE(c.holder().rightPoints, 140);
        // All three questions are played, so N picks none.
        key(Qt::Key_N); // every question played
        QCOMPARE(c.p.questionIndex(), -1);

        key(Qt::Key_I);
        QVERIFY(c.p.introTimer.isActive());
        // Ticks are driven by hand, so the board states are checked step by step.
        c.p.introTimer_Action(c.p.introTimer);
        QCOMPARE(c.holder().state(), 1);
        key(Qt::Key_Escape);
        // Escape stops the intro's sound at once, while the intro itself still ends on the next
        // tick.
        QVERIFY(!c.f.sounds.sound(u"Far_Away_Sting.mp3"_s)->playing);
        c.p.introTimer_Action(c.p.introTimer);
        QCOMPARE(c.holder().state(), 0);
        QCOMPARE(c.p.introButton->text(), u"Intro abspielen"_s);
        // Only the one refusal from the first question ever raised a box.
        QCOMPARE(answerer.texts.size(), 1);
    }

    // The intro's title lines lose whole characters only: an emoji, a flag
    // or a letter with its accent is either shown or one "_".
    void scrambleHidesWholeCharacters()
    {
        // Checks that the scrambled title line hides whole characters only, never parts of one.
        KeyConsole c;
        // Each entry is one visible character: emoji, space, e with a combining accent, flag,
        // emoji with a skin tone, joined family sequence and ß.
        const QStringList characters = {
            u"😀"_s, u" "_s, u"e\u0301"_s, u"🇩🇪"_s, u"A"_s, u"👍🏽"_s, u"👩‍❤️‍👨"_s,
            u"ß"_s};
        c.f.app->gameName1 = characters.join(QString());
        // A single character outside the basic plane, so it takes two UTF-16 units.
        c.f.app->gameName2 = u"𝄞"_s;
        QList<int> hidden(characters.size(), 0);
        // Ten intros of fourteen ticks, 140 pictures in all.
        const int pictures = 10 * 14;
        for (int intro = 0; intro < 10; ++intro) {
            c.p.introButton_Action();
            for (int step = 0; step < 14; ++step) {
                c.p.introTimer_Action(c.p.introTimer);
                const QString line = c.holder().logoLabel1Text;
                // A half surrogate pair would make the line invalid UTF-16.
                QVERIFY(line.isValidUtf16());
                QVERIFY(c.holder().logoLabel2Text == u"𝄞"_s || c.holder().logoLabel2Text == u"_"_s);
                // Walks the line character by character: either the whole character or exactly one
                // "_" in its place.
                qsizetype at = 0;
                for (qsizetype i = 0; i < characters.size(); ++i) {
                    if (line.mid(at).startsWith(characters.at(i))) {
                        at += characters.at(i).size();
                    } else {
                        QVERIFY2(line.mid(at).startsWith(u'_'), qPrintable(line));
                        ++at;
                        ++hidden[i];
                    }
                }
                // Nothing may be left over after all the characters are matched.
                QCOMPARE(at, line.size());
            }
            // The second action stops the intro and the tick finishes it, so the next round starts
            // fresh.
            c.p.introButton_Action();
            c.p.introTimer_Action(c.p.introTimer);
        }
        // Each character must be hidden in more than 35 and fewer than 105 of the 140 pictures.
        for (int h : hidden)
            QVERIFY2(h > pictures / 4 && h < pictures * 3 / 4, qPrintable(QString::number(h)));
    }

    // The round's rules hold alike for the console's keys (or, for a pick,
    // the mouse) and for the phone: the same refusal, the same round after.
    void rulesAlikeForKeysMouseAndPhone_data()
    {
        QTest::addColumn<int>("index");
        // One row per shared rule case, named after it.
        for (int i = 0; i < RoundRules::cases().size(); ++i)
            QTest::newRow(RoundRules::cases().at(i).name) << i;
    }

    void rulesAlikeForKeysMouseAndPhone()
    {
        QFETCH(int, index);
        const RoundRules::Case &c = RoundRules::cases().at(index);
        // Setup runs straight through the round, not through keys, and each of its steps must be
        // accepted.
        const auto setUp = [&](KeyConsole &console) {
            Round &round = console.p.round();
            for (const RoundRules::Step &step : c.setup) {
                const QString refusal = step.kind == RoundRules::Step::Kind::Pick
                                            ? round.runPick(step.row)
                                            : round.run(step.key, step.row);
                QVERIFY(refusal.isEmpty());
            }
        };
        const bool pick = c.step.kind == RoundRules::Step::Kind::Pick;
        {
            // The keys or mouse run goes on its own console; the phone run later gets a fresh one
            // with the same setup.
            KeyConsole console;
            setUp(console);
            ModalAnswerer answerer;
            bool tried = true;
            if (!pick) {
                // Looks up the binding of the case's step and row and presses its first key.
                const auto binding =
                    std::find_if(Keys::bindings().cbegin(), Keys::bindings().cend(),
                                 [&](const Keys::Binding &b) {
                                     return b.step == c.step.key && b.row == c.step.row;
                                 });
                QVERIFY(binding != Keys::bindings().cend());
                console.press(binding->key[0].toCombined());
            } else if (console.p.questionsListbox->isEnabled() &&
                       c.step.row < console.p.questionsListbox->rowCount()) {
                clickMark(*console.p.questionsListbox->rows(), c.step.row);
            } else {
                // If the mouse cannot click, the case must be a refusal, and no box is expected.
                QVERIFY(!c.refusal.isEmpty()); // the mouse cannot even try
                tried = false;
            }
            QCOMPARE(RoundRules::line(console.p.round()), QString::fromUtf8(c.after));
            QTest::qWait(20); // a refusal's box is answered within a few milliseconds
            // Only the points-open refusal raises a box, and only when a key or click was actually
            // tried.
            QCOMPARE(answerer.texts.size(), tried && c.refusal == Round::pointsOpen() ? 1 : 0);
        }
        KeyConsole console;
        setUp(console);
        PanelRound phone(console.p.round(), console.p);
        RemoteCommand command;
        command.kind = pick ? RemoteCommand::Kind::Pick : RemoteCommand::Kind::Key;
        command.step = c.step.key;
        command.row = c.step.row;
        // The phone gets the same step as a command and returns the refusal text, empty on
        // success.
        const QString told = phone.run(command);
        QCOMPARE(RoundRules::line(console.p.round()), QString::fromUtf8(c.after));
        // For the points-open refusal the phone gets the message followed by a hint; any other
        // refusal must match exactly.
        if (c.refusal == Round::pointsOpen())
            QVERIFY(told.startsWith(c.refusal + u" Tippe zuerst"_s));
        else
            QCOMPARE(told, c.refusal);
    }
};

// A full QApplication, not the GUI-less one, since these tests open windows and press keys.
QTEST_MAIN(tst_Keys)
#include "tst_keys.moc"
