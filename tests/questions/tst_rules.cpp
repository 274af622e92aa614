// The set's limits hold the same for every way a question comes in: the
// dialogs, a spreadsheet's import and the guests' survey.
#include "ConsoleFixture.h"
#include "Loading.h"
#include "ModalAnswerer.h"
#include "console/ui/QuestionFileActions.h"
#include "questions/QuestionImport.h"
#include "questions/QuestionRules.h"
#include "questions/ui/QuestionDialogs.h"
#include "survey/SurveyModel.h"
#include "survey/ui/SurveyWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>

using namespace Qt::Literals::StringLiterals;

namespace {
// One question with no answers: the fixture starts with exactly this one, so a question saved
// through the dialog becomes the second, at index 1.
const QByteArray oneQuestion = R"({"questions":[{"pointModifier":1,"caption":"Q","answers":[]}]})";

// A file of `size` bytes that takes no room on the disk.
QString sparseFile(const QTemporaryDir &dir, const QString &name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A failed open or resize only warns; the path is returned either way, and the size checks
    // that use it then fail on their own.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        qWarning("cannot make %s", qPrintable(path));
    // The path lies inside `dir`, so the file goes when the QTemporaryDir does.
    return path;
}
} // namespace

// A Qt Test class: each private slot is a test, and a slot ending in _data gives rows to the slot
// of the same name without it.
class tst_Rules : public QObject
{
    Q_OBJECT

private slots:
    // The rows pin the edges: multipliers 1 to 3 and amounts 1 to 99 pass, while 0 and 4, or 0 and
    // 100, are refused.
    void everyWayInRefusesTheSame_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<qint64>("multiplier");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("within every limit") << u"Q"_s << qint64(2) << qint64(50) << true;
        QTest::newRow("lowest numbers") << u"Q"_s << qint64(1) << qint64(1) << true;
        QTest::newRow("highest numbers") << u"Q"_s << qint64(3) << qint64(99) << true;
        QTest::newRow("multiplier 0") << u"Q"_s << qint64(0) << qint64(50) << false;
        QTest::newRow("multiplier 4") << u"Q"_s << qint64(4) << qint64(50) << false;
        // A caption of blanks alone counts as empty and is refused.
        QTest::newRow("empty question") << u"  "_s << qint64(1) << qint64(50) << false;
        QTest::newRow("nobody") << u"Q"_s << qint64(1) << qint64(0) << false;
        QTest::newRow("100 people") << u"Q"_s << qint64(1) << qint64(100) << false;
    }
    void everyWayInRefusesTheSame()
    {
        QFETCH(QString, caption);
        QFETCH(qint64, multiplier);
        QFETCH(qint64, amount);
        QFETCH(bool, accepted);
        // The verdict is first checked against QuestionRules itself; its problem texts are then
        // the exact messages the dialogs must show.
        const QString questionProblem = QuestionRules::questionProblem(caption, multiplier);
        // The answer's caption is fixed, so only the amount can make the answer refused.
        const QString answerProblem = QuestionRules::answerProblem(u"Antwort"_s, amount);
        QCOMPARE(questionProblem.isEmpty() && answerProblem.isEmpty(), accepted);

        // The dialogs: the question, then its answer.
        ConsoleFixture f(oneQuestion);
        // The texts it gathers are compared below with the rules' problem texts.
        ModalAnswerer answerer;
        f.window->questionAddButton_Action();
        QuestionWindow *question = f.window->findChild<QuestionWindow *>();
        question->questionTextField->setText(caption);
        question->pointmodifierTextField->setText(QString::number(multiplier));
        question->saveButton_Action();
        // Taken now, because a refused question never reaches the answer dialog, which is the only
        // other place a message can come from.
        QStringList messages = answerer.texts;
        if (questionProblem.isEmpty()) {
            QCOMPARE(f.app->questions.size(), 2);
            // Opens the answer dialog for the question at index 1, the one just added.
            f.window->answerEditWindow(1, -1);
            AnswerWindow *answer = f.window->findChild<AnswerWindow *>();
            answer->captionTextField->setText(u"Antwort"_s);
            answer->amountTextField->setText(QString::number(amount));
            answer->saveButton_Action();
            messages = answerer.texts;
            // A refused answer leaves the new question without answers.
            QCOMPARE(f.app->questions.at(1)->answers().size(), accepted ? 1 : 0);
            // Only a refused save leaves the answer dialog for the test to close.
            if (!accepted)
                answer->close();
        } else {
            QCOMPARE(f.app->questions.size(), 1);
            question->close();
        }
        // When refused, exactly one message: the question's problem if it has one, else the
        // answer's. With multiplier 4 it is the question's; with 100 people it is the answer's.
        QCOMPARE(messages, accepted ? QStringList()
                                    : QStringList{questionProblem.isEmpty() ? answerProblem
                                                                            : questionProblem});

        // A spreadsheet's row.
        const QuestionImport::Result imported =
            QuestionImport::fromCsv(caption.toUtf8() + ';' + QByteArray::number(multiplier) +
                                    ";Antwort;" + QByteArray::number(amount) + '\n');
        // The row reads caption;multiplier;Antwort;amount, e.g. "Q;2;Antwort;50". A refused row is
        // not dropped silently: it is listed in `skipped`.
        QCOMPARE(imported.questions.size(), accepted ? 1 : 0);
        QCOMPARE(imported.skipped.size(), accepted ? 0 : 1);

        // The survey: its numbers are counted, so they always keep within
        // the limits; the question and its multiplier are the host's.
        QStringList guests;
        // At least one guest, so the "nobody" row still gives one answer group; the "100 people"
        // row gives 100 guests with the same answer.
        for (qint64 i = 0; i < std::max<qint64>(amount, 1); ++i)
            guests << u"Antwort"_s;
        const SurveyModel survey(guests);
        QString problem;
        // The survey checks the caption and multiplier with the same rule and fills `problem` with
        // the same text.
        const QuestionPtr taken = survey.makeQuestion(caption, multiplier, &problem);
        QCOMPARE(bool(taken), questionProblem.isEmpty());
        QCOMPARE(problem, questionProblem);
        // Even when 100 guests give one answer, the amount taken must still pass amountAllowed.
        if (taken)
            QVERIFY(QuestionRules::amountAllowed(taken->answers(0)->amount));
        f.window->fileActions().openSurvey();
        // The survey's spin box is bounded by the rule's constants, so the host cannot pick a
        // multiplier outside them.
        const QSpinBox *box = f.window->fileActions().surveyWindow()->pointModifierBox;
        QCOMPARE(qint64(box->minimum()), QuestionRules::minPointModifier);
        QCOMPARE(qint64(box->maximum()), QuestionRules::maxPointModifier);
    }

    // A sixth answer: the editor opens no dialog, the import leaves the row
    // out, the survey puts only the largest groups on the board.
    void aSixthAnswerIsRefusedEverywhere()
    {
        ConsoleFixture f(oneQuestion);
        // Fills the one question up to the limit, with amounts 10, 11, 12 and so on.
        for (int i = 0; i < QuestionRules::maxAnswers; ++i)
            f.app->questions.at(0)->answer(u"A"_s + QString::number(i), 10 + i);
        // Refreshes the window's view of the questions before a row is selected in it.
        f.window->QuestionsDataChanged();
        f.window->prepareQuestions->setSelectedRow(0);
        ModalAnswerer answerer;
        // With the question full, adding shows one message and opens no dialog.
        f.window->answerAddButton_Action();
        QCOMPARE(answerer.texts,
                 QStringList{u"Es können nur die 5 häufigsten Antworten aufgenommen werden."_s});
        QVERIFY(!f.window->findChild<AnswerWindow *>());

        const QuestionImport::Result imported =
            QuestionImport::fromCsv("Q;1;a;1;b;2;c;3;d;4;e;5;f;6\n");
        QVERIFY(imported.questions.isEmpty());
        QCOMPARE(imported.skipped, QStringList{u"Zeile 1: Mehr als 5 Antworten"_s});

        QStringList guests;
        // Group k is named by k + 1 guests: G0 once, G5 six times, 21 guests in six groups, one
        // more than the board takes.
        for (int group = 0; group < 6; ++group)
            for (int i = 0; i <= group; ++i)
                guests << u"G"_s + QString::number(group);
        // nullptr: here the caller takes no problem text.
        const QuestionPtr taken = SurveyModel(guests).makeQuestion(u"Q"_s, 1, nullptr);
        QCOMPARE(taken->answers().size(), QuestionRules::maxAnswers);
    }

    // A file over a cap is refused before it is read, and the message names
    // the cap that was tested; a file of exactly the cap is read.
    void sizeMessagesNameTheRealCap()
    {
        QTemporaryDir dir;
        // One byte over the import cap.
        const QuestionImport::Result tooLarge = QuestionImport::fromFile(
            sparseFile(dir, u"gross.csv"_s, QuestionImport::maxFileSize + 1));
        // The megabytes in the message come from the same constant by integer division; a cap of
        // 10485760 bytes reads as 10.
        QCOMPARE(tooLarge.error,
                 u"Die Datei ist zu groß, um importiert zu werden (größer als %1 MB)."_s.arg(
                     QuestionImport::maxFileSize / (1024 * 1024)));
        const QuestionImport::Result atTheCap =
            QuestionImport::fromFile(sparseFile(dir, u"genau.csv"_s, QuestionImport::maxFileSize));
        // A sparse file reads as zero bytes, so the import may still fail for other reasons; only
        // the size message must be absent.
        QVERIFY2(!atTheCap.error.contains(u"zu groß"_s), qPrintable(atTheCap.error));

        // A console with no question set, for the survey window alone.
        ConsoleFixture f;
        f.window->fileActions().openSurvey();
        SurveyWindow *survey = f.window->fileActions().surveyWindow();
        // The host looks at the survey window: its message comes as a box over it.
        QTRY_COMPARE(QApplication::activeWindow(), survey);
        // Made only once the survey window is active, so it gathers the box that appears over that
        // window.
        ModalAnswerer answerer;
        // The survey has a cap of its own, apart from the import's; one byte over it makes loading
        // fail with its own message.
        QVERIFY(!loadSurveyFile(
            *survey, sparseFile(dir, u"umfrage.csv"_s, QuestionRules::maxSurveyFileBytes + 1)));
        QCOMPARE(answerer.texts,
                 QStringList{u"Die Datei ist zu groß für eine Umfrage (größer als %1 MB)."_s.arg(
                     QuestionRules::maxSurveyFileBytes / (1024 * 1024))});
    }
};

QTEST_MAIN(tst_Rules)
#include "tst_rules.moc"
