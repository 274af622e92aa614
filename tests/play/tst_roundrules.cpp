// The round's rules without a window: every step and every refusal of the
// shared table, the board state the round writes, and the cues and timers
// it asks for.
#include "RoundRules.h"
#include "board/BeamerControlHolder.h"
#include "play/Round.h"
#include "questions/App.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
struct Fixture
{
    QTemporaryDir folder;
    App app{folder.path()};
    BeamerControlHolder board;
    Round round{app, board};

    Fixture() { app.questions = RoundRules::questionSet(); }

    QString run(const RoundRules::Step &step)
    {
        return step.kind == RoundRules::Step::Kind::Pick ? round.runPick(step.row)
                                                         : round.run(step.key, step.row);
    }
};
} // namespace

class tst_RoundRules : public QObject
{
    Q_OBJECT

private slots:
    void stepsAndRefusals_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < RoundRules::cases().size(); ++i)
            QTest::newRow(RoundRules::cases().at(i).name) << i;
    }

    // The refusal is what whyNot() says beforehand, and a refused step
    // changes nothing.
    void stepsAndRefusals()
    {
        QFETCH(int, index);
        const RoundRules::Case &c = RoundRules::cases().at(index);
        Fixture f;
        for (const RoundRules::Step &step : c.setup)
            QCOMPARE(f.run(step), QString());
        const QString before = RoundRules::line(f.round);
        const QString foreseen = c.step.kind == RoundRules::Step::Kind::Pick
                                     ? f.round.whyNotPick(c.step.row)
                                     : f.round.whyNot(c.step.key, c.step.row);
        QSignalSpy changes(&f.round, &Round::changed);
        QCOMPARE(f.run(c.step), c.refusal);
        QCOMPARE(foreseen, c.refusal);
        QCOMPARE(RoundRules::line(f.round), QString::fromUtf8(c.after));
        if (!c.refusal.isEmpty()) {
            QCOMPARE(RoundRules::line(f.round), before);
            QCOMPARE(changes.count(), 0);
        } else {
            QCOMPARE(changes.count(), 1); // one change per step: one write of the file
        }
    }

    // What the board shows after each step of a question, and the cues and
    // timers the round asks for.
    void boardCuesAndClock()
    {
        Fixture f;
        QSignalSpy cues(&f.round, &Round::cueDue);
        QSignalSpy multiplier(&f.round, &Round::multiplierShown);
        QSignalSpy crosses(&f.round, &Round::crossShown);
        QCOMPARE(f.round.pick(0), QString());
        QCOMPARE(f.board.state(), BeamerControlHolder::MultiplierScreen);
        QCOMPARE(f.board.multiplyerText, u"3-Fache Punkte!"_s);
        QCOMPARE(f.board.question, f.app.questions.at(0));
        QCOMPARE(multiplier.count(), 1);
        f.round.showAnswers();
        QCOMPARE(f.board.state(), BeamerControlHolder::AnswerBoard);

        f.round.setAnswerVisible(1, true);
        QCOMPARE(f.board.openPoints, 75);
        QVERIFY(f.app.questions.at(0)->answers().at(1)->visible);
        f.round.setAnswerVisible(1, false); // covered: no cue
        f.round.setCountsPoints(false);
        f.round.setAnswerVisible(0, true); // shown, not counted
        QCOMPARE(f.round.openPoints(), 0);
        QCOMPARE(cues.count(), 2);
        QCOMPARE(cues.at(0).at(0).value<Round::Cue>(), Round::Cue::Correct);

        for (int i = 0; i < 4; ++i)
            f.round.wrong(Round::Side::Left);
        QCOMPARE(f.board.leftWrong, 3);
        QCOMPARE(f.board.xMiddleWrongCount(), 3);
        QCOMPARE(crosses.count(), 4);
        QCOMPARE(cues.last().at(0).value<Round::Cue>(), Round::Cue::Wrong);
        f.round.hideCross();
        QCOMPARE(f.board.xMiddleWrongCount(), -1);

        // Withdrawn within the multiplier's pause, the board stays blank.
        QCOMPARE(f.round.withdraw(), QString());
        QCOMPARE(f.round.pick(1), QString());
        QCOMPARE(f.round.withdraw(), QString());
        f.round.showAnswers();
        QCOMPARE(f.board.state(), BeamerControlHolder::BlankBoard);
    }

    // Twenty ticks of the intro: fourteen scrambled title screens, five
    // plain ones, then the blank board and the lists open again; a stop
    // ends it at the next tick.
    void introTicks()
    {
        Fixture f;
        f.app.gameName1 = u"TRAU"_s;
        f.round.setOpenPoints(40);
        QSignalSpy cues(&f.round, &Round::cueDue);
        f.round.toggleIntro();
        QCOMPARE(cues.count(), 1);
        QCOMPARE(f.round.openPoints(), 0);
        QVERIFY(!f.round.questionsOpen() && !f.round.answersOpen());
        for (int tick = 1; tick <= 19; ++tick) {
            f.round.introTick();
            QCOMPARE(f.board.state(), BeamerControlHolder::TitleScreen);
        }
        QCOMPARE(f.board.logoLabel1Text, u"TRAU"_s);
        f.round.introTick();
        QCOMPARE(f.board.state(), BeamerControlHolder::BlankBoard);
        QVERIFY(!f.round.introRunning() && f.round.questionsOpen() && f.round.answersOpen());

        QSignalSpy cut(&f.round, &Round::introCut);
        f.round.toggleIntro();
        f.round.introTick();
        f.round.stop();
        QCOMPARE(cut.count(), 1);
        QVERIFY(f.round.introRunning()); // until the next tick
        f.round.introTick();
        QVERIFY(!f.round.introRunning());
        QCOMPARE(f.board.state(), BeamerControlHolder::BlankBoard);
    }

    // The round put back from its state is the round it came from, also
    // with the questions played and an intro cut off by the end.
    void stateRoundTrip()
    {
        RoundState state;
        QString line;
        {
            Fixture f;
            f.round.runPick(2);
            f.round.withdraw();
            f.round.runPick(0);
            f.round.showAnswers();
            f.round.setAnswerVisible(2, true);
            f.round.wrong(Round::Side::Right);
            f.round.setPoints(Round::Side::Left, 120);
            state = f.round.state();
            line = RoundRules::line(f.round);
        }
        {
            Fixture g;
            g.round.restore(state);
            QCOMPARE(RoundRules::line(g.round), line);
            QCOMPARE(g.round.state(), state);
            QCOMPARE(g.board.state(), BeamerControlHolder::AnswerBoard);
        }
        Fixture h;
        h.app.gameName1 = u"TRAU"_s;
        h.round.toggleIntro();
        h.round.introTick();
        const RoundState midIntro = h.round.state();
        QCOMPARE(midIntro.boardMode, BeamerControlHolder::BlankBoard);
        QCOMPARE(midIntro.logoLabel1Text, u"TRAU"_s);
    }
};

QTEST_GUILESS_MAIN(tst_RoundRules)
#include "tst_roundrules.moc"
