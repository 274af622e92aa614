// Random shows: long random sequences of everything a host can do, through
// the real console and play panel, with the program's promises checked
// after every single action. Fixed seeds in the test run; `make soak` runs
// a long one (SOAK_ACTIONS actions, a new seed each time).
#include "ConsoleFixture.h"
#include "ModalAnswerer.h"
#include "board/ui/BeamerWindow.h"
#include "files/NumberText.h"
#include "play/ui/playControl.h"
#include "questions/QuestionSetFile.h"
#include "questions/ui/QuestionDialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace {
// Number inputs a host might type or paste: a plain value, a lone sign, empty, leading zeros,
// negatives, letters, values beyond 64-bit range, spaces, trailing letters, a fraction character,
// an explicit plus and exponent notation.
const QStringList junkNumbers = {u"12"_s,
                                 u"-"_s,
                                 QString(),
                                 u"007"_s,
                                 u"-20"_s,
                                 u"abc"_s,
                                 u"99999999999999999999999"_s,
                                 u" 5 "_s,
                                 u"3x"_s,
                                 u"-0"_s,
                                 u"½"_s,
                                 u"+4"_s,
                                 u"-99999999999999999999999"_s,
                                 u"1e5"_s};
// Text inputs: plain words, a slash, blanks only, empty, a quote with a backslash, an emoji, a
// format character before Latin text, a tab, a lone NUL, 300 characters and an umlaut.
const QStringList junkTexts = {u"Braut"_s,
                               u"Knaller / Böller"_s,
                               u"  "_s,
                               QString(),
                               u"\"\\"_s,
                               u"🎉 Feier"_s,
                               QString(QChar(0x202E)) + u"rtl"_s,
                               u"a\tb"_s,
                               QString(QChar(0)),
                               u"x"_s.repeated(300),
                               u"Tür"_s};

// Drives one show. The same seed gives the same sequence of choices, and the answerer answers
// every message box that comes up during the show.
class Show
{
public:
    Show(ConsoleFixture &f, quint32 seed)
        : f(f), w(*f.window), p(*f.window->playControl1), random(seed)
    {}

    // One random action of the host; returns its name for the failure report.
    QString act()
    {
        // An action has a name for the report, a relative weight and the member function that
        // performs it.
        struct Action
        {
            const char *name;
            int weight;
            void (Show::*run)();
        };
        // The weights add up to 75, so "toggle answer" is picked with a chance of 10 in 75.
        static const Action actions[] = {
            {"pick question", 8, &Show::pickQuestion},
            {"withdraw", 3, &Show::withdraw},
            {"toggle answer", 10, &Show::toggleAnswer},
            {"space in questions", 3, &Show::spaceQuestions},
            {"space in answers", 5, &Show::spaceAnswers},
            {"wrong answer", 5, &Show::wrongAnswer},
            {"award", 5, &Show::award},
            {"type a number", 6, &Show::typeNumber},
            {"type a name", 3, &Show::typeName},
            {"intro", 2, &Show::intro},
            {"timers", 6, &Show::timers},
            {"board window", 2, &Show::boardWindow},
            {"count points", 2, &Show::countPoints},
            {"add question", 2, &Show::addQuestion},
            {"edit question", 2, &Show::editQuestion},
            {"delete question", 2, &Show::deleteQuestion},
            {"add answer", 3, &Show::addAnswer},
            {"edit answer", 2, &Show::editAnswer},
            {"delete answer", 2, &Show::deleteAnswer},
            {"drag question", 2, &Show::dragQuestion},
        };
        int total = 0;
        for (const Action &a : actions)
            total += a.weight;
        // Subtracting weights in order maps the drawn number onto an action. For example, pick 10
        // gives 10 − 8 = 2 for "pick question", then 2 − 3 = −1, so "withdraw" runs. Since pick is
        // always below the total, the empty return after the loop is not reached.
        int pick = int(random.bounded(total));
        for (const Action &a : actions) {
            if ((pick -= a.weight) < 0) {
                (this->*a.run)();
                return QString::fromLatin1(a.name);
            }
        }
        return {};
    }

    // Counts the message boxes the answerer has answered so far, for the final report.
    int messages() const { return int(answerer.texts.size()); }

    // The promises; empty when all hold.
    QString broken() const
    {
        // Checks run in order and only the first broken promise is returned. The board state is
        // read from the holder that drives the board window.
        const BeamerControlHolder &h = *f.app->beamerControlHolder();
        if (p.openPoints() < 0 || h.openPoints < 0)
            return u"open points below 0"_s;
        for (QLineEdit *field : {p.leftWrongTextField, p.rightWrongTextField}) {
            // A field's value counts only when NumberText does not judge its text unfinished.
            // Overflowing digits are read by lenientInt64.
            if (!NumberText::isUnfinished(field->text()) &&
                NumberText::lenientInt64(field->text()) > 3)
                return u"a wrong count above 3 is shown"_s;
        }
        if (h.leftWrong > 3 || h.rightWrong > 3)
            return u"the board shows more than 3 small crosses"_s;
        if (h.xMiddleWrongCount() > 3)
            return u"more than 3 large crosses"_s;
        if (h.state() < 0 || h.state() > 3)
            return u"board mode out of range"_s;
        const qsizetype n = f.app->questions.size();
        // −1 means no question is picked, so the valid range is −1 to n − 1.
        if (p.questionIndex() < -1 || p.questionIndex() >= n)
            return u"question index out of range"_s;
        if (w.prepareQuestions->rowCount() != n || p.questionsListbox->rowCount() != n)
            return u"a question list does not show the set"_s;
        if (QApplication::activeModalWidget())
            return u"a modal dialog was left open"_s;
        // After every action the file on disk must equal, byte for byte, the set in memory as
        // serialized now, and it must also parse without a problem.
        const QByteArray inMemory =
            QuestionSetFile::toBytes(f.app->questions, f.app->gameName1, f.app->gameName2);
        const QByteArray onDisk = f.fileBytes();
        if (onDisk != inMemory)
            return u"the file differs from the set in memory"_s;
        if (QuestionSetFile::parse(onDisk).problem != QuestionSetFile::Problem::None)
            return u"the file does not parse"_s;
        return {};
    }

private:
    // Returns −1 for an empty list, which the callers pass on as "no row".
    int randomRow(int rows) { return rows > 0 ? int(random.bounded(rows)) : -1; }
    // The list must not be empty. Each caller passes a non-empty literal list.
    template<typename T> const T &any(const QList<T> &list)
    {
        return list.at(random.bounded(list.size()));
    }
    bool coin() { return random.bounded(2) == 1; }

    void pickQuestion()
    {
        if (p.questionsListbox->isEnabled() && p.questionsListbox->rowCount() > 0)
            clickMark(*p.questionsListbox->rows(), randomRow(p.questionsListbox->rowCount()));
    }
    void withdraw() { QTest::mouseClick(p.questionCancelButton, Qt::LeftButton); }
    void toggleAnswer()
    {
        if (p.answersListbox->isEnabled() && p.answersListbox->rowCount() > 0)
            clickMark(*p.answersListbox->rows(), randomRow(p.answersListbox->rowCount()));
    }
    void spaceIn(TWListbox *list)
    {
        if (!list->isEnabled())
            return;
        // Half the time the selection is cleared first, so Space is also pressed with no row
        // selected.
        list->setSelectedRow(coin() ? randomRow(list->rowCount()) : -1);
        QTest::keyClick(list, Qt::Key_Space);
    }
    void spaceQuestions() { spaceIn(p.questionsListbox); }
    void spaceAnswers() { spaceIn(p.answersListbox); }
    void wrongAnswer()
    {
        QTest::mouseClick(coin() ? p.leftWrongButton : p.rightWrongButton, Qt::LeftButton);
    }
    void award() { QTest::mouseClick(coin() ? p.leftPointsAdd : p.rightPointsAdd, Qt::LeftButton); }
    void typeNumber()
    {
        QLineEdit *field =
            any(QList<QLineEdit *>{p.openPointsInput, p.leftPointsTextField, p.rightPointsTextField,
                                   p.leftWrongTextField, p.rightWrongTextField});
        // Selecting all makes the new text replace the old. keyClicks feeds it key by key through
        // the field's validation, while insert puts it in at once, as a paste does.
        field->selectAll();
        const QString text = any(junkNumbers);
        if (coin())
            QTest::keyClicks(field, text);
        else
            field->insert(text); // pasted
        // For an empty input, Backspace removes the selection, so the field ends up empty.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        // Half the time the edit is also confirmed, so both confirmed and unconfirmed values are
        // checked.
        if (coin())
            emit field->editingFinished();
    }
    void typeName()
    {
        QLineEdit *field = coin() ? w.gameName1Field : w.gameName2Field;
        if (coin())
            field->selectAll();
        field->insert(any(junkTexts)); // typed or pasted, it is an edit
    }
    void intro() { QTest::mouseClick(p.introButton, Qt::LeftButton); }
    // The timer handlers are called directly instead of waiting for the timers. The intro handler
    // is called only while its timer is running.
    void timers()
    {
        switch (random.bounded(3)) {
        case 0:
            if (p.introTimer.isActive())
                p.introTimer_Action(p.introTimer);
            break;
        case 1:
            p.answerShowTimer_Action();
            break;
        default:
            p.xTimer_Action();
            break;
        }
    }
    void boardWindow()
    {
        if (BeamerWindow *board = w.beamerWindow())
            board->close();
        else
            w.playOpenWindow_Action();
    }
    void countPoints() { p.countPointsCheckbox->toggle(); }

    // Fills a dialog at random, saves (a message may come and is answered)
    // and, if it is still open, cancels.
    template<typename Dialog> void finish(Dialog *dialog, QLineEdit *text, QLineEdit *number)
    {
        if (!dialog)
            return;
        // Mostly what a host types, sometimes anything at all.
        const bool plausible = random.bounded(10) < 7;
        text->setText(plausible ? u"Eingabe %1"_s.arg(random.bounded(1000)) : any(junkTexts));
        // bounded(1, top) excludes top, so a question's multiplier is 1 to 3 and an answer's
        // amount is 1 to 99.
        const int top = std::is_same_v<Dialog, QuestionWindow> ? 4 : 100;
        number->setText(plausible ? QString::number(random.bounded(1, top)) : any(junkNumbers));
        QTest::mouseClick(dialog->saveButton, Qt::LeftButton);
        // If the save was refused and the dialog is still shown, it is cancelled so that no modal
        // dialog stays open.
        if (dialog->isVisible())
            QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
        // Delivers pending deferred deletions, so a closed dialog is gone before the next
        // findChild looks for one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void questionDialog(void (MainWindow::*open)())
    {
        // Clears the button text left by a delete action, so a message from the dialog is not
        // answered with "Löschen" or "Abbrechen".
        answerer.setButtonText({});
        (w.*open)();
        if (auto *d = w.findChild<QuestionWindow *>(); d && d->isVisible())
            finish(d, d->questionTextField, d->pointmodifierTextField);
    }
    void answerDialog(void (MainWindow::*open)())
    {
        answerer.setButtonText({});
        (w.*open)();
        if (auto *d = w.findChild<AnswerWindow *>(); d && d->isVisible())
            finish(d, d->captionTextField, d->amountTextField);
    }
    void selectSomething()
    {
        // Each list is given a random row or no selection, so editing, adding and deleting are
        // also tried with nothing selected.
        w.prepareQuestions->setSelectedRow(coin() ? randomRow(w.prepareQuestions->rowCount()) : -1);
        w.prepareAnswer->setSelectedRow(coin() ? randomRow(w.prepareAnswer->rowCount()) : -1);
    }
    void addQuestion() { questionDialog(&MainWindow::questionAddButton_Action); }
    void editQuestion()
    {
        selectSomething();
        questionDialog(&MainWindow::questionEditButton_Action);
    }
    void addAnswer()
    {
        selectSomething();
        answerDialog(&MainWindow::answerAddButton_Action);
    }
    void editAnswer()
    {
        selectSomething();
        answerDialog(&MainWindow::answerEditButton_Action);
    }
    void confirmOrCancel(void (MainWindow::*action)())
    {
        selectSomething();
        // Each deletion is confirmed or cancelled at random, and the answerer is reset afterwards.
        answerer.setButtonText(coin() ? u"Löschen"_s : u"Abbrechen"_s);
        (w.*action)();
        answerer.setButtonText({});
    }
    void deleteQuestion() { confirmOrCancel(&MainWindow::questionDeleteButton_Action); }
    void deleteAnswer() { confirmOrCancel(&MainWindow::answerDeleteButton_Action); }
    void dragQuestion()
    {
        const int rows = w.prepareQuestions->rowCount();
        if (rows == 0)
            return;
        // The source and target rows are drawn independently and may be the same. The point lies
        // one pixel inside the target's top or bottom edge.
        w.prepareQuestions->setSelectedRow(randomRow(rows));
        const QRect target =
            w.prepareQuestions->visualRect(w.prepareQuestions->model()->index(randomRow(rows), 0));
        const QPoint at(target.center().x(), coin() ? target.top() + 1 : target.bottom() - 1);
        w.prepareQuestions_DragReorderRows(w.prepareQuestions->dropPosition(at));
    }

    ConsoleFixture &f;
    MainWindow &w;
    playControl &p;
    QRandomGenerator random;
    ModalAnswerer answerer;
};

void runShow(quint32 seed, int actions)
{
    // The second tab of the main panel is shown before the show starts.
    ConsoleFixture f;
    f.window->mainPanel->setCurrentIndex(1);
    Show show(f, seed);
    QStringList recent;
    for (int i = 0; i < actions; ++i) {
        // Only the last 12 action names are kept for the failure message.
        recent << show.act();
        if (i > 0 && i % 10000 == 0)
            qInfo("seed %u: %d actions without a broken promise", seed, i);
        if (recent.size() > 12)
            recent.removeFirst();
        const QString broken = show.broken();
        // The failure message names the seed and action index, so the same sequence can be run
        // again.
        QVERIFY2(broken.isEmpty(),
                 qPrintable(u"seed %1, action %2: %3 after %4"_s.arg(seed).arg(i).arg(
                     broken, recent.join(u", "_s))));
    }
    qInfo("seed %u: %d actions, %lld questions left, %d messages answered, totals %lld:%lld", seed,
          actions, qlonglong(f.app->questions.size()), show.messages(),
          qlonglong(f.window->playControl1->leftPoints()),
          qlonglong(f.window->playControl1->rightPoints()));
    // Closes the board window so that it does not outlive the fixture.
    if (BeamerWindow *board = f.window->beamerWindow())
        board->close();
}
} // namespace

class tst_RandomShow : public QObject
{
    Q_OBJECT

private slots:
    void fixedSeeds_data()
    {
        QTest::addColumn<quint32>("seed");
        // A soak run adds no rows here, so only the long show runs.
        if (qEnvironmentVariableIsSet("SOAK_ACTIONS"))
            return;
        for (quint32 seed : {1u, 20261212u, 4242u})
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void fixedSeeds()
    {
        if (qEnvironmentVariableIsSet("SOAK_ACTIONS"))
            QSKIP("a soak run: only the long show");
        QFETCH(quint32, seed);
        // Each fixed seed runs a show of 1000 actions.
        runShow(seed, 1000);
    }

    void soak()
    {
        const int actions = qEnvironmentVariableIntValue("SOAK_ACTIONS");
        if (actions <= 0)
            QSKIP("only in `make soak` (SOAK_ACTIONS sets the length)");
        // The seed is printed before the show starts, so it is known even if the run stops
        // partway.
        const quint32 seed = QRandomGenerator::securelySeeded().generate();
        qInfo("soak: seed %u, %d actions", seed, actions);
        runShow(seed, actions);
    }
};

QTEST_MAIN(tst_RandomShow)
#include "tst_randomshow.moc"
