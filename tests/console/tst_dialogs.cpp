/*
 * Tests of the question and answer dialogs of the console: the texts they open with, their fixed
 * size and tab order, number fields that take only digits, the checks of "Speichern" and their
 * messages, how captions are cleaned, how answers are ordered by amount, and that saving without a
 * change or cancelling leaves the file on disk byte for byte as it was. Each test builds its own
 * ConsoleFixture, with its default set or a set given as JSON, and compares f.fileBytes() before
 * and after. Messages shown during a save are read from the texts the ModalAnswerer collected.
 */
#include "AnswerTexts.h"
#include "ConsoleFixture.h"
#include "ModalAnswerer.h"
#include "ShownText.h"
#include "play/ui/playControl.h"
#include "questions/IncomingText.h"
#include "questions/ui/QuestionDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {
// A set restored from a backup copy or written by an earlier version: texts
// that the rules for typed text would clean, and spaces between the members.
QByteArray restoredSet()
{
    // Question 0 has a tab and a trailing space in its caption, and its three answers hold a line
    // break, a control character and spaces around the text, in that order; question 1 and its
    // only answer are 600 characters long. The rows of untouchedSaveKeepsTheFile point at these
    // places by question and item index.
    return "{ \"questions\": [ {\"pointModifier\":2,\"caption\":\"Tab\\tmitten \","
           "\"answers\":[{\"amount\":34,\"caption\":\"Zeilen\\numbruch\"},"
           "{\"amount\":20,\"caption\":\"Steuer\\u0007zeichen\"},"
           "{\"amount\":16,\"caption\":\" Rand \"}]},\n"
           "{\"pointModifier\":1,\"caption\":\"" +
           QByteArray(600, 'x') + "\",\"answers\":[{\"amount\":5,\"caption\":\"" +
           QByteArray(600, 'y') + "\"}]} ] }";
}

// One question with multiplier 2 and three answers already in falling order of amount, 34, 20 and
// 16, so a new answer lands by its amount among them.
const QByteArray threeAnswers =
    R"({"questions":[{"pointModifier":2,"caption":"Q","answers":[{"amount":34,"caption":"Bahn"},)"
    R"({"amount":20,"caption":"Konzert"},{"amount":16,"caption":"Bus"}]}]})";
} // namespace

class tst_Dialogs : public QObject
{
    Q_OBJECT

private slots:
    // The texts of the two dialogs as they open for a new item.
    void questionWindowTexts_data()
    {
        using namespace ShownTexts;
        columns();
        row("", "windowTitle", u"Frage"_s);
        row("Label3", "text", u"100 Leute haben wir gefragt, nennen Sie etwas …"_s);
        row("Label1", "text", u"Frage:"_s);
        row("questionTextField", "text", QString());
        row("Label2", "text", u"Punktmultiplikator:"_s);
        row("pointmodifierTextField", "text", u"1"_s);
        row("cancelButton", "text", u"Abbrechen"_s);
        row("saveButton", "text", u"Speichern"_s);
    }
    void questionWindowTexts()
    {
        ConsoleFixture f;
        QuestionWindow q(*f.app, f.window);
        ShownTexts::compare(&q);
    }

    void answerWindowTexts_data()
    {
        using namespace ShownTexts;
        columns();
        row("", "windowTitle", u"Antwort"_s);
        row("Label1", "text", u"Antwort:"_s);
        row("captionTextField", "text", QString());
        row("Label2", "text", u"Anzahl der Leute:"_s);
        row("amountTextField", "text", u"10"_s);
        row("cancelButton", "text", u"Abbrechen"_s);
        row("saveButton", "text", u"Speichern"_s);
    }
    void answerWindowTexts()
    {
        ConsoleFixture f;
        AnswerWindow a(*f.app, f.window);
        ShownTexts::compare(&a);
    }

    void windowsAsDesigned()
    {
        ConsoleFixture f;
        QuestionWindow q(*f.app, f.window);
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(q.size(), QSize(580, 160));
        QCOMPARE(q.minimumSize(), q.maximumSize());
        QVERIFY(!(q.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(q.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(q.windowModality(), Qt::ApplicationModal);
        QVERIFY(q.Label3->font().bold());
        QCOMPARE(q.saveButton->geometry(), QRect(464, 120, 96, 20));
        QVERIFY(q.saveButton->isDefault());
        q.show();
        // Only an active window gets focus and key events, so it must be active before the tab
        // order is checked.
        QApplication::setActiveWindow(&q);
        QVERIFY(QTest::qWaitForWindowActive(&q));
        q.questionTextField->setFocus();
        for (QWidget *next :
             {static_cast<QWidget *>(q.pointmodifierTextField),
              static_cast<QWidget *>(q.saveButton), static_cast<QWidget *>(q.cancelButton)}) {
            // Each Tab goes to whichever widget has the focus, so the loop follows the chain one
            // step at a time: text field, multiplier, save, cancel.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        q.close();

        AnswerWindow a(*f.app, f.window);
        QCOMPARE(a.size(), QSize(580, 128));
        QCOMPARE(a.cancelButton->geometry(), QRect(361, 88, 91, 20));
    }

    void numberFieldsTakeOnlyDigits()
    {
        ConsoleFixture f;
        QuestionWindow q(*f.app, f.window);
        QLineEdit *field = q.pointmodifierTextField;
        field->clear();
        // Letters, the space, the minus sign and the dot are swallowed, leaving "1234".
        QTest::keyClicks(field, u"1a 2-3.4"_s);
        QCOMPARE(field->text(), u"1234"_s);
        // Backspace drops the 4, Left steps in front of the 3, and 9 goes in there: "123" becomes
        // "1293".
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Left);
        QTest::keyClick(field, Qt::Key_9);
        QCOMPARE(field->text(), u"1293"_s);
        // The key that types character 127 (Delete on X11) is swallowed too.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)));
        QApplication::sendEvent(field, &del);
        QCOMPARE(field->text(), u"1293"_s);
        // Pasted text is not filtered.
        field->clear();
        // insert bypasses the key events, so nothing filters it; the checks of "Speichern" have to
        // catch such text.
        field->insert(u"-5x"_s);
        QCOMPARE(field->text(), u"-5x"_s);
        // Tab and keys without text pass the filter, so moving between fields and keys such as the
        // arrows still work.
        QVERIFY(!DigitKeyFilter::swallows(u"\t"_s));
        QVERIFY(!DigitKeyFilter::swallows(QString()));
        QVERIFY(DigitKeyFilter::swallows(QString(QChar(127))));
    }

    // The checks of "Speichern" in their order, with the first failing one's message.
    void questionChecks_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("multiplier");
        QTest::addColumn<QString>("message");
        // The multiplier must lie from 1 to 3 inclusive; an empty field fails the same check.
        const QString range = u"Der Punkte-Multiplikator muss zwischen 1 und 3 liegen."_s;
        const QString empty = u"Die Frage darf nicht leer sein."_s;
        QTest::newRow("empty multiplier") << u"Frage"_s << QString() << range;
        QTest::newRow("0") << u"Frage"_s << u"0"_s << range;
        QTest::newRow("4") << u"Frage"_s << u"4"_s << range;
        QTest::newRow("pasted -2") << u"Frage"_s << u"-2"_s << range;
        QTest::newRow("only spaces") << u"   "_s << u"2"_s << empty;
        // The empty caption's message wins over the multiplier's although both are wrong, so the
        // caption is checked first.
        QTest::newRow("spaces and bad multiplier") << u"  "_s << u"9"_s << empty;
        QTest::newRow("1") << u"Frage"_s << u"1"_s << QString();
        QTest::newRow("3") << u"Frage"_s << u"3"_s << QString();
    }
    void questionChecks()
    {
        QFETCH(QString, caption);
        QFETCH(QString, multiplier);
        QFETCH(QString, message);
        ConsoleFixture f;
        const QByteArray before = f.fileBytes();
        f.window->questionAddButton_Action();
        // QPointer turns null once the dialog is deleted, which is how the test tells that it
        // closed for good.
        QPointer<QuestionWindow> dialog = f.window->findChild<QuestionWindow *>();
        dialog->questionTextField->setText(caption);
        dialog->pointmodifierTextField->setText(multiplier);
        // The answerer must exist before the click, as the message box blocks inside the click.
        ModalAnswerer answerer;
        QTest::mouseClick(dialog->saveButton, Qt::LeftButton);
        if (message.isEmpty()) {
            QVERIFY(answerer.texts.isEmpty());
            QTRY_VERIFY(!dialog);
            // The fixture's default set holds five questions, so a successful save makes it six.
            QCOMPARE(f.app->questions.size(), 6);
            return;
        }
        QCOMPARE(answerer.texts, QStringList{message});
        QVERIFY(dialog && dialog->isVisible()); // stays open with the input
        QCOMPARE(dialog->questionTextField->text(), caption);
        QCOMPARE(f.app->questions.size(), 5);
        // A refused save writes nothing to disk.
        QCOMPARE(f.fileBytes(), before);
        dialog->close();
    }

    void addingAQuestionAppendsTrimsAndSelects()
    {
        ConsoleFixture f;
        // Although row 1 is selected, the new question goes to the end of the list and becomes the
        // selected row 5.
        f.window->prepareQuestions->setSelectedRow(1);
        f.window->questionAddButton_Action();
        QuestionWindow *dialog = f.window->findChild<QuestionWindow *>();
        QTest::keyClicks(dialog->questionTextField, u"  was auf keiner Feier fehlt  "_s);
        dialog->pointmodifierTextField->selectAll();
        QTest::keyClicks(dialog->pointmodifierTextField, u"2"_s);
        // Return in the multiplier field presses the default button, "Speichern".
        QTest::keyClick(dialog->pointmodifierTextField, Qt::Key_Return); // the default button
        QCOMPARE(f.app->questions.size(), 6);
        const QuestionPtr added = f.app->questions.last();
        QCOMPARE(added->Caption(), u"was auf keiner Feier fehlt"_s);
        QCOMPARE(added->pointModifier(), 2);
        QCOMPARE(f.window->prepareQuestions->selectedRow(), 5);
        QCOMPARE(f.window->playControl1->questionsListbox->rowCount(), 6);
        // The new question has no answers, so the count of people shown is 0.
        QCOMPARE(f.window->answerAmountCountLabel->text(), u"0"_s);
        QVERIFY(f.fileBytes().contains(
            R"({"pointModifier":2,"caption":"was auf keiner Feier fehlt","answers":[]})"));
    }

    void editingAQuestionKeepsItsAnswers()
    {
        ConsoleFixture f(threeAnswers);
        f.window->questionEditWindow(0);
        QuestionWindow *dialog = f.window->findChild<QuestionWindow *>();
        QCOMPARE(dialog->questionTextField->text(), u"Q"_s);
        QCOMPARE(dialog->pointmodifierTextField->text(), u"2"_s);
        dialog->questionTextField->setText(u" Neu "_s);
        dialog->pointmodifierTextField->setText(u"3"_s);
        dialog->saveButton_Action();
        QCOMPARE(f.app->questions.at(0)->Caption(), u"Neu"_s);
        QCOMPARE(f.app->questions.at(0)->pointModifier(), 3);
        // Saving an edited question keeps all three of its answers.
        QCOMPARE(f.app->questions.at(0)->answers().size(), 3);
    }

    void answerChecks_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        // The expected texts end in a space; they are compared exactly.
        QTest::newRow("0") << u"Zug"_s << u"0"_s << u"Die Anzahl der Leute muss positiv sein. "_s;
        QTest::newRow("empty amount")
            << u"Zug"_s << QString() << u"Die Anzahl der Leute muss positiv sein. "_s;
        QTest::newRow("100") << u"Zug"_s << u"100"_s
                             << u"Die Anzahl der Leute muss kleiner als 100 sein. "_s;
        // A blank caption with amount 0 yields only the caption's message, so the caption is
        // checked before the amount.
        QTest::newRow("no caption") << u" "_s << u"0"_s << u"Du hast keine Antwort eingegeben."_s;
        // Amounts from 1 to 99 are accepted.
        QTest::newRow("99") << u"Zug"_s << u"99"_s << QString();
        QTest::newRow("1") << u"Zug"_s << u"1"_s << QString();
    }
    void answerChecks()
    {
        QFETCH(QString, caption);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        ConsoleFixture f(threeAnswers);
        // Item -1 opens the dialog for a new answer, so a successful save makes four answers.
        f.window->answerEditWindow(0, -1);
        QPointer<AnswerWindow> dialog = f.window->findChild<AnswerWindow *>();
        dialog->captionTextField->setText(caption);
        dialog->amountTextField->setText(amount);
        ModalAnswerer answerer;
        dialog->saveButton_Action();
        QCOMPARE(answerer.texts, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(f.app->questions.at(0)->answers().size(), message.isEmpty() ? 4 : 3);
        // With a message the dialog must still exist, and the wait is skipped by the
        // short-circuit. Without one, the dialog must be gone within one second: qWaitFor returns
        // true, its negation false, matching the null pointer.
        QCOMPARE(bool(dialog),
                 !message.isEmpty() || !QTest::qWaitFor([&] { return !dialog; }, 1000));
        if (dialog)
            dialog->close();
    }

    // Text pasted into the dialogs is cleaned as every caption that comes in.
    void pastedCaptionsAreCleaned_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("stored");
        // A CR LF pair becomes a single space.
        QTest::newRow("line break") << u"Essen\r\nund Trinken"_s << u"Essen und Trinken"_s;
        QTest::newRow("control characters") << u"\u0007Bahn\u001B\u007F"_s << u"Bahn"_s;
        // The tab becomes a space and the edges are trimmed, but the double space inside stays.
        QTest::newRow("tab and spaces") << u" Bus\tund  Bahn "_s << u"Bus und  Bahn"_s;
        // 5000 characters are cut to maxCaptionLength - 1 and an ellipsis added, maxCaptionLength
        // characters in all.
        QTest::newRow("overlong") << QString(5000, u'x')
                                  << QString(QuestionRules::maxCaptionLength - 1, u'x') + u'…';
    }
    void pastedCaptionsAreCleaned()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, stored);
        ConsoleFixture f(threeAnswers);
        QApplication::clipboard()->setText(pasted);

        f.window->questionEditWindow(0);
        QuestionWindow *question = f.window->findChild<QuestionWindow *>();
        // The edit dialog opens with the caption "Q", so the field is emptied before the paste.
        question->questionTextField->clear();
        question->questionTextField->paste();
        question->saveButton_Action();
        QCOMPARE(f.app->questions.at(0)->Caption(), stored);

        f.window->answerEditWindow(0, -1);
        AnswerWindow *answer = f.window->findChild<AnswerWindow *>();
        answer->captionTextField->paste();
        // Amount 5 is smaller than 34, 20 and 16, so the new answer ends up last, where constLast
        // finds it.
        answer->amountTextField->setText(u"5"_s);
        answer->saveButton_Action();
        QCOMPARE(f.app->questions.at(0)->answers().constLast()->caption, stored);
        QVERIFY(f.fileBytes().contains(stored.toUtf8()));
    }

    void answersFallIntoPlaceByAmount()
    {
        ConsoleFixture f(threeAnswers);
        f.window->prepareQuestions->setSelectedRow(0);
        f.window->answerAddButton_Action();
        AnswerWindow *dialog = f.window->findChild<AnswerWindow *>();
        QTest::keyClicks(dialog->captionTextField, u" Flugzeug "_s);
        dialog->amountTextField->selectAll();
        QTest::keyClicks(dialog->amountTextField, u"30"_s);
        QTest::mouseClick(dialog->saveButton, Qt::LeftButton);
        // The dialog does not go away at once, so the check waits until it does.
        QTRY_VERIFY(!f.window->findChild<AnswerWindow *>()); // closed and gone
        const Question &q = *f.app->questions.at(0);
        // Flugzeug with 30 lands between Bahn with 34 and Konzert with 20.
        QCOMPARE(answersText(q), u"Bahn:34,Flugzeug:30,Konzert:20,Bus:16"_s);
        QCOMPARE(f.window->prepareAnswer->rowCount(), 4);
        // The label shows the sum of the amounts: 34 + 30 + 20 + 16 = 100.
        QCOMPARE(f.window->answerAmountCountLabel->text(), u"100"_s);

        // Editing the 16 to 40 moves it to the top; an uncovered answer stays so.
        q.answers(3)->visible = true;
        f.window->prepareAnswer->setSelectedRow(3);
        f.window->answerEditButton_Action();
        dialog = f.window->findChild<AnswerWindow *>();
        QCOMPARE(dialog->captionTextField->text(), u"Bus"_s);
        dialog->amountTextField->setText(u"40"_s);
        dialog->saveButton_Action();
        // With 40, Bus moves from the last row to the first.
        QCOMPARE(answersText(q), u"Bus:40,Bahn:34,Flugzeug:30,Konzert:20"_s);
        QVERIFY(q.answers(0)->visible);
        QVERIFY(f.fileBytes().contains(
            R"("answers":[{"amount":40,"caption":"Bus"},{"amount":34,"caption":"Bahn"})"));
    }

    // "Speichern" without a change stores nothing: the set's bytes stay as
    // they were, however its texts were written.
    void untouchedSaveKeepsTheFile_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("question");
        QTest::addColumn<int>("item");
        // The rows point into restoredSet: question 0 has the tab, question 1 the 600 characters;
        // answers 0, 1 and 2 of question 0 hold the line break, the control character and the
        // spaces.
        QTest::newRow("question with a tab") << false << 0 << 0;
        QTest::newRow("question of 600 characters") << false << 1 << 0;
        QTest::newRow("answer with a line break") << true << 0 << 0;
        QTest::newRow("answer with a control character") << true << 0 << 1;
        QTest::newRow("answer with spaces around") << true << 0 << 2;
        QTest::newRow("answer of 600 characters") << true << 1 << 0;
    }
    void untouchedSaveKeepsTheFile()
    {
        QFETCH(bool, answer);
        QFETCH(int, question);
        QFETCH(int, item);
        ConsoleFixture f(restoredSet());
        const QByteArray before = f.fileBytes();
        QDialog *dialog = nullptr;
        QLabel *note = nullptr;
        if (answer) {
            f.window->answerEditWindow(question, item);
            auto *d = f.window->findChild<AnswerWindow *>();
            dialog = d;
            note = d->cutLabel;
        } else {
            f.window->questionEditWindow(question);
            auto *d = f.window->findChild<QuestionWindow *>();
            dialog = d;
            note = d->cleanLabel;
        }
        QVERIFY(dialog);
        // Nothing typed, nothing to clean (the board may still shorten it).
        QVERIFY2(!note->text().contains(u"Speichern"_s), qPrintable(note->text()));
        const QPointer<QDialog> open(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!open);
        // Even texts that typed input would clean are written back byte for byte, as nothing was
        // changed.
        QCOMPARE(f.fileBytes(), before);
    }

    // A change of the number alone keeps the caption as stored; a typed
    // caption is cleaned, and the dialog says so before saving.
    void changedDialogsCleanOnlyWhatWasTyped()
    {
        ConsoleFixture f(restoredSet());
        f.window->questionEditWindow(0);
        auto *question = f.window->findChild<QuestionWindow *>();
        question->pointmodifierTextField->setText(u"3"_s);
        question->saveButton_Action();
        QTRY_VERIFY(!f.window->findChild<QuestionWindow *>());
        // Only the multiplier changed, so the caption keeps its tab and trailing space, in memory
        // and in the file.
        QCOMPARE(f.app->questions.at(0)->Caption(), u"Tab\tmitten "_s);
        QCOMPARE(f.app->questions.at(0)->pointModifier(), 3);
        QVERIFY(f.fileBytes().contains(R"("caption":"Tab\tmitten ")"));

        f.window->answerEditWindow(1, 0);
        auto *answer = f.window->findChild<AnswerWindow *>();
        answer->amountTextField->setText(u"6"_s);
        answer->saveButton_Action();
        QTRY_VERIFY(!f.window->findChild<AnswerWindow *>());
        // The caption of 600 characters stays whole when only the amount changes.
        QCOMPARE(f.app->questions.at(1)->answers(0)->caption, QString(600, u'y'));

        f.window->questionEditWindow(1);
        question = f.window->findChild<QuestionWindow *>();
        QTest::keyClick(question->questionTextField, Qt::Key_End);
        QTest::keyClicks(question->questionTextField, u"z"_s);
        // One typed character makes the caption 601 characters long, and the note announces the
        // cut before saving.
        QCOMPARE(question->cleanLabel->text(), u"Wird beim Speichern auf %1 Zeichen gekürzt."_s.arg(
                                                   QuestionRules::maxCaptionLength));
        question->questionTextField->setText(u"Zwei\tTeile"_s);
        QVERIFY(question->cleanLabel->text().contains(u"Tabs zu Leerzeichen"_s));
        question->questionTextField->setText(u"  nur Ränder  "_s);
        // Spaces at the edges alone get no note.
        QCOMPARE(question->cleanLabel->text(), QString());
        question->questionTextField->setText(u"Zwei\tTeile"_s);
        question->saveButton_Action();
        QTRY_VERIFY(!f.window->findChild<QuestionWindow *>());
        // A typed caption is cleaned on saving: the tab becomes a space.
        QCOMPARE(f.app->questions.at(1)->Caption(), u"Zwei Teile"_s);

        f.window->answerEditWindow(0, 0);
        answer = f.window->findChild<AnswerWindow *>();
        answer->captionTextField->setText(u"neu\nund anders"_s);
        QVERIFY(answer->cutLabel->text().contains(u"Zeilenumbrüche"_s));
    }

    // "Abbrechen", Escape and the close box leave the set and the file as they were.
    void cancellingChangesNothing_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Abbrechen") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close box") << 2;
    }
    void cancellingChangesNothing()
    {
        QFETCH(int, how);
        ConsoleFixture f(threeAnswers);
        const QByteArray before = f.fileBytes();
        // Both dialogs are open at the same time, each with an unsaved change.
        f.window->questionEditWindow(0);
        f.window->findChild<QuestionWindow *>()->questionTextField->setText(u"anders"_s);
        f.window->answerEditWindow(0, 1);
        f.window->findChild<AnswerWindow *>()->amountTextField->setText(u"55"_s);
        // The answer dialog comes first, so it is closed before the question dialog behind it.
        const QList<QPointer<QDialog>> dialogs = {f.window->findChild<AnswerWindow *>(),
                                                  f.window->findChild<QuestionWindow *>()};
        for (const QPointer<QDialog> &dialog : dialogs) {
            if (how == 0)
                QTest::mouseClick(dialog->findChild<QPushButton *>(u"cancelButton"_s),
                                  Qt::LeftButton);
            else if (how == 1)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
            // Each way of closing has to delete the dialog before the next one is closed.
            QTRY_VERIFY(!dialog);
        }
        // Caption "Q" and amount 20 are the values from threeAnswers, so neither change reached
        // the set.
        QCOMPARE(f.app->questions.at(0)->Caption(), u"Q"_s);
        QCOMPARE(f.app->questions.at(0)->answers(1)->amount, 20);
        QCOMPARE(f.fileBytes(), before);
    }
};

QTEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"
