// A whole evening of preparation, through the real console as the host
// uses it: buttons, typing, Return, the confirmations; then the file.
#include "ConsoleFixture.h"
#include "ModalAnswerer.h"
#include "play/ui/playControl.h"
#include "questions/ui/QuestionDialogs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {
// Polls with QTest::qWaitFor, which processes events between tries, until a child of the window of
// type Dialog exists and is visible. It returns that dialog, or nullptr if 2000 ms pass first. A
// dialog shown through the event loop after a click is still found.
template<typename Dialog> Dialog *openDialog(MainWindow &w)
{
    Dialog *dialog = nullptr;
    const bool open = QTest::qWaitFor(
        [&] { return (dialog = w.findChild<Dialog *>()) && dialog->isVisible(); }, 2000);
    return open ? dialog : nullptr;
}

// Passes only once no child of that type is left at all, so a dialog that is merely hidden and not
// yet deleted still counts as open. QTRY_VERIFY fails the test when its timeout runs out.
template<typename Dialog> void waitClosed(MainWindow &w)
{
    QTRY_VERIFY(!w.findChild<Dialog *>());
}

// Reads the question at index from the saved JSON's "questions" array. A missing key or index at
// any level yields an empty value, so a comparison against it fails rather than crashes.
QJsonObject fileQuestion(const QByteArray &file, int index)
{
    return QJsonDocument::fromJson(file)
        .object()
        .value(u"questions"_s)
        .toArray()
        .at(index)
        .toObject();
}
} // namespace

class tst_Preparation : public QObject
{
    Q_OBJECT

private slots:
    void preparingASmallSet()
    {
        // The fixture starts from a set with no questions, and with no question selected the total
        // label shows "--".
        ConsoleFixture f(R"({"questions":[]})");
        MainWindow &w = *f.window;
        QCOMPARE(w.answerAmountCountLabel->text(), u"--"_s);

        // A new question.
        QTest::mouseClick(w.questionAddButton, Qt::LeftButton);
        auto *question = openDialog<QuestionWindow>(w);
        QVERIFY(question);
        QTest::keyClicks(question->questionTextField, u"was man auf einer Hochzeit tanzt"_s);
        QTest::keyClick(question->questionTextField, Qt::Key_Tab);
        QTest::keyClicks(question->pointmodifierTextField, u"x2"_s); // the letter is swallowed
        // The field already held "1" and rejects the letter, so it reads 12, which is outside the
        // 1 to 3 range that saving reports.
        QCOMPARE(question->pointmodifierTextField->text(), u"12"_s);
        {
            // The answerer lives only inside this block, answers the message that saving shows and
            // records its text.
            ModalAnswerer answerer;
            QTest::mouseClick(question->saveButton, Qt::LeftButton);
            QCOMPARE(answerer.texts,
                     QStringList{u"Der Punkte-Multiplikator muss zwischen 1 und 3 liegen."_s});
        }
        // Selecting all makes "2" replace "12". Return saves just as the button does, and the new
        // question becomes selected row 0.
        question->pointmodifierTextField->selectAll();
        QTest::keyClicks(question->pointmodifierTextField, u"2"_s);
        QTest::keyClick(question->pointmodifierTextField, Qt::Key_Return);
        waitClosed<QuestionWindow>(w);
        QCOMPARE(w.prepareQuestions->selectedRow(), 0);

        // Answers until the limit.
        const QList<std::pair<QString, QString>> answers = {{u"Walzer"_s, u"41"_s},
                                                            {u"Discofox"_s, u"26"_s},
                                                            {u"Tango"_s, u"12"_s},
                                                            {u"Macarena"_s, u"9"_s},
                                                            {u"Polonaise"_s, u"5"_s}};
        for (const auto &[caption, amount] : answers) {
            QTest::mouseClick(w.answerAddButton, Qt::LeftButton);
            auto *answer = openDialog<AnswerWindow>(w);
            QVERIFY(answer);
            QTest::keyClicks(answer->captionTextField, caption);
            // The amount field has a prefilled value, which the selection lets the typed amount
            // replace.
            answer->amountTextField->selectAll();
            QTest::keyClicks(answer->amountTextField, amount);
            QTest::keyClick(answer->amountTextField, Qt::Key_Return);
            waitClosed<AnswerWindow>(w);
        }
        // The total is 41 + 26 + 12 + 9 + 5 = 93.
        QCOMPARE(w.answerAmountCountLabel->text(), u"93"_s);
        {
            ModalAnswerer answerer;
            // A sixth answer is refused with a message, and no answer dialog is left behind.
            QTest::mouseClick(w.answerAddButton, Qt::LeftButton);
            QCOMPARE(
                answerer.texts,
                QStringList{u"Es können nur die 5 häufigsten Antworten aufgenommen werden."_s});
            QVERIFY(!w.findChild<AnswerWindow *>());
        }

        // Tango is edited to 50 and moves to the top.
        QTest::mouseDClick(
            w.prepareAnswer->viewport(), Qt::LeftButton, {},
            w.prepareAnswer->visualRect(w.prepareAnswer->model()->index(2, 0)).center());
        // Row 2 is Tango because the answers are ordered by amount (41, 26, 12, …). With 50 it
        // becomes the first row, both in the view and in the file.
        auto *edit = openDialog<AnswerWindow>(w);
        QCOMPARE(edit->captionTextField->text(), u"Tango"_s);
        edit->amountTextField->selectAll();
        QTest::keyClicks(edit->amountTextField, u"50"_s);
        QTest::mouseClick(edit->saveButton, Qt::LeftButton);
        waitClosed<AnswerWindow>(w);
        QCOMPARE(ConsoleFixture::cell(w.prepareAnswer, 0, 0), u"Tango"_s);
        QCOMPARE(fileQuestion(f.fileBytes(), 0)
                     .value(u"answers"_s)
                     .toArray()
                     .at(0)
                     .toObject()
                     .value(u"caption"_s)
                     .toString(),
                 u"Tango"_s);

        // A second question, then the first is dragged below it.
        QTest::mouseClick(w.questionAddButton, Qt::LeftButton);
        auto *second = openDialog<QuestionWindow>(w);
        QTest::keyClicks(second->questionTextField, u"was das Brautpaar isst"_s);
        QTest::keyClick(second->questionTextField, Qt::Key_Return);
        waitClosed<QuestionWindow>(w);
        // The first question is row 0 again, and the drop point lies 5 px right of and 2 px above
        // the bottom-left corner of row 1. This places it after the second question, and both the
        // file and the selection follow it.
        w.prepareQuestions->setSelectedRow(0);
        const QRect below =
            w.prepareQuestions->visualRect(w.prepareQuestions->model()->index(1, 0));
        w.prepareQuestions_DragReorderRows(
            w.prepareQuestions->dropPosition(below.bottomLeft() - QPoint(-5, 2)));
        QCOMPARE(fileQuestion(f.fileBytes(), 1).value(u"caption"_s).toString(),
                 u"was man auf einer Hochzeit tanzt"_s);
        QCOMPARE(w.prepareQuestions->selectedRow(), 1);

        // Deleting: cancelled first, then confirmed.
        const QByteArray beforeDelete = f.fileBytes();
        {
            // Answering with "Abbrechen" cancels the deletion, so the file must stay byte for byte
            // as it was.
            ModalAnswerer cancel(u"Abbrechen"_s);
            QTest::mouseClick(w.questionDeleteButton, Qt::LeftButton);
            QCOMPARE(cancel.texts.size(), 1);
        }
        QCOMPARE(f.fileBytes(), beforeDelete);
        // Row 0 is now the second question. Once it is deleted with "Löschen", only the dragged
        // first question remains.
        w.prepareQuestions->setSelectedRow(0);
        {
            ModalAnswerer confirm(u"Löschen"_s);
            QTest::mouseClick(w.questionDeleteButton, Qt::LeftButton);
            QCOMPARE(confirm.texts.size(), 1);
        }
        QCOMPARE(f.app->questions.size(), 1);
        QCOMPARE(fileQuestion(f.fileBytes(), 0).value(u"caption"_s).toString(),
                 u"was man auf einer Hochzeit tanzt"_s);

        // The title of the show.
        w.gameName1Field->selectAll();
        // The name reaches the file while it is being typed, without Return or a focus change.
        QTest::keyClicks(w.gameName1Field, u"Anna & Ben"_s);
        QCOMPARE(QJsonDocument::fromJson(f.fileBytes()).object().value(u"gameName1"_s).toString(),
                 u"Anna & Ben"_s);
        QCOMPARE(w.playControl1->questionsListbox->rowCount(), 1);
    }
};

QTEST_MAIN(tst_Preparation)
#include "tst_preparation.moc"
