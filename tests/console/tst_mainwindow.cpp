/*
 * Tests the console's main window: its texts, layout at several widths, menus, question and answer
 * lists, their dialogs and message boxes, drag reordering, saving of the game names and the
 * save-warning bar, and the board window's life. Most slots build a ConsoleFixture, often from the
 * fourQuestions set, and drive the window by mouse, keys or direct calls of its handlers. They
 * then compare the widgets, the App's question list and the bytes the App wrote to its data file.
 * ModalAnswerer records the texts of message boxes and answers them with the button it was given.
 * saveWarningBar builds its own App and MainWindow on a tmpfs instead, so it can make saving fail.
 */
#include "ConsoleFixture.h"
#include "ModalAnswerer.h"
#include "ShownText.h"
#include "TmpfsMount.h"
#include "board/ui/BeamerWindow.h"
#include "console/ui/MainMenuBar.h"
#include "play/ui/playControl.h"
#include "questions/QuestionSetFile.h"
#include "questions/ui/QuestionDialogs.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>

using namespace Qt::Literals::StringLiterals;

namespace {
// Drops the selected row of `list` on `row`, in its upper or lower half. A
// drag needs the platform's drag loop, which the offscreen platform lacks;
// the drop position and the handler are what the drop event runs.
void dropOnRow(MainWindow &window, int row, bool upperHalf)
{
    TWListbox *list = window.prepareQuestions;
    const QRect r = list->visualRect(list->model()->index(row, 0));
    // The point sits 2 pixels inside the row's top or bottom edge, so it falls clearly in one
    // half; for a row spanning y 30 to 59 it is y 32 or y 57.
    const QPoint at(r.center().x(), upperHalf ? r.top() + 2 : r.bottom() - 2);
    // The list turns the point into its drop position, and the window's handler moves the selected
    // row there. A QVERIFY failing in this helper returns only from the helper.
    QVERIFY(window.prepareQuestions_DragReorderRows(list->dropPosition(at)));
}

// Lists the "caption" of each entry of the file's "questions" array, in file order. Bytes that are
// not a JSON object give an empty list.
QStringList fileCaptions(const QByteArray &file)
{
    QStringList list;
    const QJsonArray questions =
        QJsonDocument::fromJson(file).object().value(u"questions"_s).toArray();
    for (const QJsonValue &q : questions)
        list << q.toObject().value(u"caption"_s).toString();
    return list;
}

// An unreadable or missing file reads as empty bytes, so any contains() check on it is false.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The question captions in the App's current order, for comparison with the lists and the saved
// file.
QStringList captions(const App &app)
{
    QStringList list;
    for (const QuestionPtr &q : app.questions)
        list << q->Caption();
    return list;
}

// Four questions with point modifiers 1, 2, 3 and 1. A has four answers summing to 40+30+20+10 =
// 100. B has five, the limit fiveAnswersAreTheLimit relies on. C and D have none. The game names
// are "Hochzeit" and "Quiz".
const QByteArray fourQuestions =
    R"({"questions":[{"pointModifier":1,"caption":"A","answers":[{"amount":40,"caption":"a1"},)"
    R"({"amount":30,"caption":"a2"},{"amount":20,"caption":"a3"},{"amount":10,"caption":"a4"}]},)"
    R"({"pointModifier":2,"caption":"B","answers":[{"amount":9,"caption":"b1"},{"amount":8,"caption":"b2"},)"
    R"({"amount":7,"caption":"b3"},{"amount":6,"caption":"b4"},{"amount":5,"caption":"b5"}]},)"
    R"({"pointModifier":3,"caption":"C","answers":[]},{"pointModifier":1,"caption":"D","answers":[]}],)"
    R"("gameName1":"Hochzeit","gameName2":"Quiz"})";
} // namespace

// One slot per behaviour of the console window; data-driven slots list their cases in the matching
// _data slot.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    // While saving fails the console says so above the tabs, and the bar
    // goes once a save works again. Failing from the start (the folder path
    // is taken by a file) or later (the disk turns read-only).
    void saveWarningBar_data()
    {
        QTest::addColumn<bool>("fromTheStart");
        QTest::newRow("folder path is a file") << true;
        QTest::newRow("read-only disk") << false;
    }
    void saveWarningBar()
    {
        QFETCH(bool, fromTheStart);
        // A mount of its own lets the test make the disk read-only later; where mounting is not
        // possible the test is skipped, not failed.
        TmpfsMount disk(512);
        if (!disk.isMounted())
            QSKIP(qPrintable(u"cannot mount a tmpfs here: "_s + disk.error()));
        const QString folder = disk.path() + u"/daten"_s;
        const QString file = folder + u"/database.dat"_s;
        // A file created at the folder's path keeps the App from making its data folder there. The
        // empty file stays when blocker closes at the end of this block.
        if (fromTheStart) {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        FakeSoundLibrary sounds;
        ConsoleServices services;
        services.sounds = &sounds;
        // A bare App on the tmpfs folder rather than a fixture, so its data file lives on the disk
        // the test controls.
        App app(folder);
        std::unique_ptr<MainWindow> window;
        // The App creates its window through this factory. The test keeps ownership in `window`,
        // so the lambdas below can reach it.
        app.Event_Open([&] {
            window = std::make_unique<MainWindow>(services);
            return window.get();
        });
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Counts as shown only if the bar is visible, lies wholly above the tabs (its bottom above
        // mainPanel's top), and has the warning colour 3 pixels in from its right edge at
        // mid-height.
        const auto barShows = [&] {
            const QRect bar(window->saveWarningBar->mapTo(window.get(), QPoint()),
                            window->saveWarningBar->size());
            const int tabsTop = window->mainPanel->mapTo(window.get(), QPoint()).y();
            if (!window->saveWarningBar->isVisible() || bar.bottom() >= tabsTop)
                return false;
            // The warning's colour where the bar is, not the window's grey.
            const QImage shot = window->grab().toImage();
            return QColor(shot.pixel(bar.right() - 3, bar.center().y())) == QColor(0xfff3b0);
        };

        // In the read-only case the bar starts hidden. The first keystroke after the disk turns
        // read-only is what makes a save fail.
        if (!fromTheStart) {
            QVERIFY(!barShows());
            QVERIFY(!window->saveWarningBar->isVisible());
            QVERIFY(disk.setReadOnly(true));
            QTest::keyClicks(window->gameName1Field, u"X"_s);
        }
        QVERIFY(barShows());
        // The text states the failure, names its cause (a file in the way or a read-only disk) and
        // gives the data file's full path.
        const QString text = window->saveWarningBar->text();
        QVERIFY2(text.startsWith(u"Änderungen werden nicht gespeichert"_s), qPrintable(text));
        QVERIFY2(text.contains(fromTheStart ? u"liegt eine Datei"_s : u"schreibgeschützt"_s),
                 qPrintable(text));
        QVERIFY2(text.contains(file), qPrintable(text));
        if (!fromTheStart) // the old file as it was
            QVERIFY(readAll(file).contains(R"("gameName1":"TRAU")"));

        // Writable again: the next change is saved and the bar goes.
        if (fromTheStart)
            QVERIFY(QFile::remove(folder));
        else
            QVERIFY(disk.setReadOnly(false));
        // The field still holds the unsaved "X" in the read-only case, so the saved name becomes
        // "TRAUXY": a failed change is kept and saved with the next one.
        QTest::keyClicks(window->gameName1Field, u"Y"_s);
        QVERIFY(!window->saveWarningBar->isVisible());
        QVERIFY(!barShows());
        QVERIFY(readAll(file).contains(fromTheStart ? R"("gameName1":"TRAUY")"
                                                    : R"("gameName1":"TRAUXY")"));
        // `window` is destroyed before `app` (reverse order of declaration), so the App is told
        // first to drop it as its active window.
        app.setActiveWindow(nullptr);
    }

    // Every text the console shows before the host does anything.
    void germanTexts_data()
    {
        using namespace ShownTexts;
        // Each row names a child by object name, a property and its expected text; the row with an
        // empty name checks the window title. compare() below reads these rows against the
        // fixture's window.
        columns();
        row("", "windowTitle", u"Regiemonitor"_s);
        row("questionLabel", "text", u"Fragen"_s);
        row("prepareQuestions", "toolTip", u"100 Leute haben wir gefragt …"_s);
        row("questionDeleteButton", "text", u"Löschen"_s);
        row("questionEditButton", "text", u"Bearbeiten"_s);
        row("questionAddButton", "text", u"Hinzufügen"_s);
        row("questionAddButton", "toolTip", u"Frage hinzufügen"_s);
        row("prepareTab/answerLabel", "text", u"Antworten"_s);
        row("answerDeleteButton", "text", u"Löschen"_s);
        row("answerEditButton", "text", u"Bearbeiten"_s);
        row("answerAddButton", "text", u"Hinzufügen"_s);
        row("answerAmountCountDescriptionLabel", "text", u"Summe der Leute:"_s);
        row("answerAmountCountLabel", "text", u"--"_s); // no question selected
        row("gameNameLabel", "text", u"Spielname:"_s);
        row("gameName1Field", "text", u"Hochzeit"_s); // the stored names at once
        row("gameName2Field", "text", u"Quiz"_s);
        row("playOpenWindow", "text", u"Beamer-Fenster öffnen"_s);
        row("playHintLabel", "text",
            u"Die Bedienelemente der Runde erscheinen, sobald das Beamer-Fenster geöffnet ist."_s);
    }
    void germanTexts()
    {
        // The fixture starts from the fourQuestions file, so the name fields show "Hochzeit" and
        // "Quiz".
        ConsoleFixture f(fourQuestions);
        ShownTexts::compare(f.window);
    }

    void opensWithItsSettings()
    {
        ConsoleFixture f(fourQuestions);
        MainWindow &w = *f.window;
        // The content opens at 1050×628, cannot shrink below 900×490, and the window has no
        // maximize button.
        QCOMPARE(w.centralWidget()->size(), QSize(1050, 628));
        QCOMPARE(w.centralWidget()->minimumSize(), QSize(900, 490));
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(w.mainPanel->tabText(0), u"Vorbereiten"_s);
        QCOMPARE(w.mainPanel->tabText(1), u"Spielen"_s);
        QCOMPARE(w.mainPanel->currentIndex(), 0);
        // The tabs are inset 20 pixels on every side: 1050 − 2·20 = 1010 wide and 628 − 2·20 = 588
        // high.
        QCOMPARE(f.inWindow(w.mainPanel), QRect(20, 20, 1010, 588));
        QVERIFY(w.questionLabel->font().bold());
        QCOMPARE(w.prepareQuestions->rowCount(), 4);
        // Row 1 is question B, and column 1 shows its point modifier 2.
        QCOMPARE(ConsoleFixture::cell(w.prepareQuestions, 1, 1), u"2"_s);
        QCOMPARE(w.playControl1->questionsListbox->rowCount(), 4);
        // Before a board window is open, the Play tab shows the open button and keeps the play
        // controls hidden.
        QVERIFY(w.playOpenWindow->isVisibleTo(w.mainPanel->widget(1)));
        QVERIFY(!w.playControl1->isVisibleTo(w.mainPanel->widget(1)));
        QCOMPARE(App::instance()->activeWindow(), &w);
    }

    void menuBar()
    {
        ConsoleFixture f;
        MainMenuBar *bar = qobject_cast<MainMenuBar *>(f.window->menuBar());
        QVERIFY(bar);
        // File and Edit keep Qt's usual English captions, access keys and standard key sequences.
        QCOMPARE(bar->FileMenu->title(), u"&File"_s);
        QCOMPARE(bar->FileQuit->text(), u"&Quit"_s);
        QCOMPARE(bar->FileQuit->shortcut(), QKeySequence(QKeySequence::Quit));
        QStringList edit;
        const auto actions = bar->EditMenu->actions();
        for (QAction *a : actions)
            edit << (a->isSeparator() ? u"-"_s : a->text() + u' ' + a->shortcut().toString());
        // Delete carries no shortcut, so its entry ends in the separating space.
        QCOMPARE(edit,
                 (QStringList{u"&Undo Ctrl+Z"_s, u"-"_s, u"Cu&t Ctrl+X"_s, u"&Copy Ctrl+C"_s,
                              u"&Paste Ctrl+V"_s, u"&Delete "_s, u"-"_s, u"Select &All Ctrl+A"_s}));
        // The edit items act on the focused text field; cutting is an edit.
        f.window->gameName1Field->setFocus();
        // The edit actions work on the focused field, so the test waits until focus has really
        // arrived.
        QTRY_VERIFY(f.window->gameName1Field->hasFocus());
        bar->EditSelectAll->trigger();
        // Select all and cut empty the field; the cut counts as the host's edit, so the empty name
        // is stored and saved at once.
        bar->EditCut->trigger();
        QCOMPARE(f.window->gameName1Field->text(), QString());
        QCOMPARE(f.app->gameName1, QString());
        QVERIFY(f.fileBytes().contains(R"("gameName1":"")"));
        // Paste puts back the cut "TRAU", and the App takes it as an edit too; undo then reverts
        // only the last step in the field.
        bar->EditPaste->trigger();
        QCOMPARE(f.app->gameName1, u"TRAU"_s);
        bar->EditUndo->trigger();
        QCOMPARE(f.window->gameName1Field->text(), QString());
    }

    // The menu bar holds only menus; the board's commands share one, with
    // their keys, and its first item opens the board window.
    void menusOnly()
    {
        ConsoleFixture f;
        MainMenuBar *bar = qobject_cast<MainMenuBar *>(f.window->menuBar());
        QVERIFY(bar);
        QStringList menus;
        const auto top = bar->actions();
        for (QAction *a : top) {
            // Each top-level entry must open a menu; the failure message names the first entry
            // that is a plain action.
            QVERIFY2(a->menu(), qPrintable(a->text()));
            menus << a->text();
        }
        QCOMPARE(menus, (QStringList{u"&File"_s, u"&Edit"_s, u"Beamer"_s, u"Hilfe"_s}));
        QStringList beamer;
        const auto items = bar->BeamerMenu->actions();
        for (QAction *a : items)
            beamer << a->text() + u' ' + a->shortcut().toString();
        QCOMPARE(beamer,
                 (QStringList{u"Beamer-Fenster öffnen Ctrl+B"_s, u"Technik-Check… Ctrl+T"_s}));
        bar->BeamerOpenWindow->trigger();
        QVERIFY(f.window->beamerWindow());
        QTRY_VERIFY(f.window->beamerWindow()->isVisible());
        BeamerWindow *board = f.window->beamerWindow();
        // A second trigger brings back the open board window instead of making another; closing it
        // clears beamerWindow() again.
        bar->BeamerOpenWindow->trigger(); // the same window, not a second one
        QCOMPARE(f.window->beamerWindow(), board);
        board->close();
        QTRY_VERIFY(!f.window->beamerWindow());
    }

    void layoutFollowsTheWidth_data()
    {
        // Each case gives the content width and fourteen x positions or widths, in the order of
        // `actual` below.
        QTest::addColumn<int>("contentWidth");
        QTest::addColumn<QList<int>>("expected");
        // question list width, answer list left and width, answer buttons
        // (delete, edit, add), question buttons, name label, fields left and
        // width, sum labels.
        QTest::newRow("opening size") << 1050 << QList<int>{465, 525, 485, 745, 825, 920, 238,
                                                            318, 413, 525, 625, 385, 525, 653};
        // From 1050 to 900 the content loses 150 pixels, split evenly between the lists: the
        // question list 465 → 390 and the answer list 485 → 410, both 75 narrower. Everything to
        // the right moves 75 or 150 left.
        QTest::newRow("minimum size") << 900 << QList<int>{390, 450, 410, 595, 675, 770, 163,
                                                           243, 338, 450, 550, 310, 450, 578};
        // At 1051 the lists keep their widths, and only the answer buttons move one pixel right
        // (745 → 746), so the odd pixel goes to the right-hand block.
        QTest::newRow("odd width") << 1051 << QList<int>{465, 525, 485, 746, 826, 921, 238,
                                                         318, 413, 525, 625, 385, 525, 653};
    }
    void layoutFollowsTheWidth()
    {
        QFETCH(int, contentWidth);
        QFETCH(QList<int>, expected);
        ConsoleFixture f;
        MainWindow &w = *f.window;
        // The height grows by 40 as well, so the vertical anchors can be checked below.
        w.resize(contentWidth, w.height() + 40);
        QTRY_COMPARE(w.centralWidget()->width(), contentWidth);
        const QList<int> actual = {f.inWindow(w.prepareQuestions).width(),
                                   f.inWindow(w.prepareAnswer).left(),
                                   f.inWindow(w.prepareAnswer).width(),
                                   f.inWindow(w.answerDeleteButton).left(),
                                   f.inWindow(w.answerEditButton).left(),
                                   f.inWindow(w.answerAddButton).left(),
                                   f.inWindow(w.questionDeleteButton).left(),
                                   f.inWindow(w.questionEditButton).left(),
                                   f.inWindow(w.questionAddButton).left(),
                                   f.inWindow(w.gameNameLabel).left(),
                                   f.inWindow(w.gameName1Field).left(),
                                   f.inWindow(w.gameName2Field).width(),
                                   f.inWindow(w.answerAmountCountDescriptionLabel).left(),
                                   f.inWindow(w.answerAmountCountLabel).left()};
        QCOMPARE(actual, expected);
        // The "Antworten" label starts where the answer list starts.
        QCOMPARE(f.inWindow(w.answerLabel).left(), expected.at(1));
        // The question list stays 40 pixels from the window's left edge at every width.
        QCOMPARE(f.inWindow(w.prepareQuestions).left(), 40);
        // Heights follow the anchors: lists grow, the block below moves.
        QCOMPARE(f.inWindow(w.prepareQuestions).bottom(), 90 + 502 - 1 + 40);
        QCOMPARE(f.inWindow(w.gameName2Field).top(), 566 + 40);
    }

    void selectingAQuestionShowsItsAnswers()
    {
        ConsoleFixture f(fourQuestions);
        MainWindow &w = *f.window;
        // A's answers fill the list, and the sum label shows 40+30+20+10 = 100. C has no answers,
        // so the sum is 0 rather than the "--" shown without a selection.
        w.prepareQuestions->setSelectedRow(0);
        QCOMPARE(w.prepareAnswer->rowCount(), 4);
        QCOMPARE(ConsoleFixture::cell(w.prepareAnswer, 3, 0), u"a4"_s);
        QCOMPARE(ConsoleFixture::cell(w.prepareAnswer, 0, 1), u"40"_s);
        QCOMPARE(w.answerAmountCountLabel->text(), u"100"_s);
        w.prepareQuestions->setSelectedRow(2);
        QCOMPARE(w.prepareAnswer->rowCount(), 0);
        QCOMPARE(w.answerAmountCountLabel->text(), u"0"_s);
        // Headings never sort.
        w.prepareQuestions->setSelectedRow(0);
        // Clicks on both headings must leave the rows in their stored order.
        QTest::mouseClick(w.prepareQuestions->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(20, 5));
        QTest::mouseClick(w.prepareAnswer->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(w.prepareAnswer->width() - 30, 5));
        QCOMPARE(ConsoleFixture::cell(w.prepareQuestions, 0, 0), u"A"_s);
        QCOMPARE(ConsoleFixture::cell(w.prepareAnswer, 0, 0), u"a1"_s);
    }

    void withoutSelectionOnlyAddingAQuestionActs()
    {
        ConsoleFixture f(fourQuestions);
        ModalAnswerer answerer;
        const QByteArray before = f.fileBytes();
        MainWindow &w = *f.window;
        // None of these buttons may do anything without a selected question or answer: no dialog,
        // no message box, no change to the file.
        for (QPushButton *b : {w.questionEditButton, w.questionDeleteButton, w.answerAddButton,
                               w.answerEditButton, w.answerDeleteButton})
            QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(!w.findChild<QDialog *>());
        QVERIFY(answerer.texts.isEmpty());
        QCOMPARE(f.fileBytes(), before);
        QTest::mouseClick(w.questionAddButton, Qt::LeftButton);
        QuestionWindow *dialog = w.findChild<QuestionWindow *>();
        QVERIFY(dialog && dialog->isVisible());
        // The add button opens the question dialog for a new question (index −1), tied to this
        // window, unlike the dialog a double click opens.
        QCOMPARE(dialog->questionIndex(), -1);
        QCOMPARE(dialog->mainWindow.data(), &w);
        dialog->close();
    }

    void fiveAnswersAreTheLimit()
    {
        ConsoleFixture f(fourQuestions);
        ModalAnswerer answerer;
        MainWindow &w = *f.window;
        // B already has five answers, so adding one only shows the limit message and opens no
        // dialog.
        w.prepareQuestions->setSelectedRow(1); // five answers
        w.answerAddButton_Action();
        QCOMPARE(answerer.texts,
                 QStringList{u"Es können nur die 5 häufigsten Antworten aufgenommen werden."_s});
        QVERIFY(!w.findChild<AnswerWindow *>());
        w.prepareQuestions->setSelectedRow(0); // four
        // A has four answers, so a new-answer dialog opens for question 0 with answer index −1, an
        // empty caption and "10" as the amount.
        w.answerAddButton_Action();
        AnswerWindow *dialog = w.findChild<AnswerWindow *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->questionIndex(), 0);
        QCOMPARE(dialog->answerIndex(), -1);
        QCOMPARE(dialog->captionTextField->text(), QString());
        QCOMPARE(dialog->amountTextField->text(), u"10"_s);
        dialog->close();
    }

    // Deleting a question: confirmed or not, in the middle or at the end.
    void deletingAQuestion_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<int>("selectedAfter");
        // Deleting the middle row keeps row 1 selected, now showing C. Deleting the last row
        // leaves nothing selected. Cancelling changes nothing, down to the file's bytes.
        QTest::newRow("middle, confirmed")
            << 1 << u"Löschen"_s << QStringList{u"A"_s, u"C"_s, u"D"_s} << 1;
        QTest::newRow("cancelled")
            << 1 << u"Abbrechen"_s << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s} << 1;
        QTest::newRow("last, confirmed")
            << 3 << u"Löschen"_s << QStringList{u"A"_s, u"B"_s, u"C"_s} << -1;
    }
    void deletingAQuestion()
    {
        QFETCH(int, row);
        QFETCH(QString, choice);
        QFETCH(QStringList, remaining);
        QFETCH(int, selectedAfter);
        ConsoleFixture f(fourQuestions);
        MainWindow &w = *f.window;
        const QByteArray before = f.fileBytes();
        w.prepareQuestions->setSelectedRow(row);
        ModalAnswerer answerer(choice);
        QTest::mouseClick(w.questionDeleteButton, Qt::LeftButton);
        QCOMPARE(answerer.texts, QStringList{u"Möchtest du die Frage löschen?"_s});
        QCOMPARE(answerer.informativeTexts,
                 QStringList{u"Die Frage und entsprechenden Antworten werden gelöscht."_s});
        QCOMPARE(captions(*f.app), remaining);
        QCOMPARE(w.prepareQuestions->rowCount(), remaining.size());
        QCOMPARE(w.playControl1->questionsListbox->rowCount(), remaining.size());
        QCOMPARE(w.prepareQuestions->selectedRow(), selectedAfter);
        // With nothing selected the answer list is empty and the sum shows "--"; otherwise the
        // list shows the new selection's answers.
        if (selectedAfter < 0) {
            QCOMPARE(w.prepareAnswer->rowCount(), 0);
            QCOMPARE(w.answerAmountCountLabel->text(), u"--"_s);
        } else {
            QCOMPARE(w.prepareAnswer->rowCount(),
                     f.app->questions.at(selectedAfter)->answers().size());
        }
        if (choice == u"Abbrechen"_s)
            QCOMPARE(f.fileBytes(), before);
        else
            QCOMPARE(fileCaptions(f.fileBytes()), remaining);
    }

    void deletingAnAnswerKeepsItsQuestionSelected()
    {
        ConsoleFixture f(fourQuestions);
        MainWindow &w = *f.window;
        w.prepareQuestions->setSelectedRow(0);
        // Deleting a2 (30 people) from A leaves 100 − 30 = 70, keeps A selected and clears the
        // answer selection.
        w.prepareAnswer->setSelectedRow(1);
        ModalAnswerer answerer(u"Löschen"_s);
        w.answerDeleteButton_Action();
        QCOMPARE(answerer.texts, QStringList{u"Möchtest du die Antwort löschen?"_s});
        // The answer's confirmation has no informative text, unlike the question's.
        QCOMPARE(answerer.informativeTexts, QStringList{QString()});
        QCOMPARE(w.prepareQuestions->selectedRow(), 0);
        QCOMPARE(w.prepareAnswer->rowCount(), 3);
        QCOMPARE(w.prepareAnswer->selectedRow(), -1);
        QCOMPARE(w.answerAmountCountLabel->text(), u"70"_s);
        QVERIFY(!f.fileBytes().contains("a2"));
    }

    void contextMenusAreDecidedByTag()
    {
        ConsoleFixture f(fourQuestions);
        MainWindow &w = *f.window;
        QMenu menu;
        // The menu holds two entries, each tagged in its data with "edit" or "delete".
        w.prepareQuestions_ConstructContextualMenu(menu);
        const auto items = menu.actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0)->text(), u"Bearbeiten"_s);
        QCOMPARE(items.at(0)->data().toString(), u"edit"_s);
        QCOMPARE(items.at(1)->text(), u"Löschen"_s);
        QCOMPARE(items.at(1)->data().toString(), u"delete"_s);

        ModalAnswerer answerer(u"Abbrechen"_s);
        // Delete with no question selected asks nothing.
        w.prepareQuestions_ContextualMenuAction(items.at(1)); // nothing selected
        QVERIFY(answerer.texts.isEmpty());
        w.prepareQuestions->setSelectedRow(2);
        // The item tagged "edit" now reads "Löschen" but still opens the edit dialog, since the
        // handler goes by the tag.
        items.at(0)->setText(u"Löschen"_s); // the caption does not decide
        w.prepareQuestions_ContextualMenuAction(items.at(0));
        QCOMPARE(w.findChild<QuestionWindow *>()->questionIndex(), 2);
        w.findChild<QuestionWindow *>()->close();
        w.prepareQuestions_ContextualMenuAction(items.at(1));
        QCOMPARE(answerer.texts, QStringList{u"Möchtest du die Frage löschen?"_s});

        QMenu answerMenu;
        w.prepareAnswer_ConstructContextualMenu(answerMenu);
        w.prepareQuestions->setSelectedRow(0);
        w.prepareAnswer->setSelectedRow(2);
        w.prepareAnswer_ContextualMenuAction(answerMenu.actions().at(0));
        AnswerWindow *dialog = w.findChild<AnswerWindow *>();
        QCOMPARE(dialog->answerIndex(), 2);
        QCOMPARE(dialog->captionTextField->text(), u"a3"_s);
        QCOMPARE(dialog->amountTextField->text(), u"20"_s);
        dialog->close();

        // The real context menu, opened with a right click and answered.
        QTimer::singleShot(50, [] {
            if (auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
                popup->actions().at(0)->trigger(), popup->close();
        });
        emit w.prepareQuestions->customContextMenuRequested(QPoint(10, 10));
        QTRY_VERIFY(w.findChild<QuestionWindow *>());
        w.findChild<QuestionWindow *>()->close();
    }

    void doubleClickOpensTheEditDialog()
    {
        ConsoleFixture f(fourQuestions);
        MainWindow &w = *f.window;
        // A double click on row 2 opens question C's edit dialog, with its caption and point
        // modifier 3. This dialog is not tied to a main window.
        const QRect row = w.prepareQuestions->visualRect(w.prepareQuestions->model()->index(2, 0));
        QTest::mouseDClick(w.prepareQuestions->viewport(), Qt::LeftButton, {}, row.center());
        QuestionWindow *dialog = w.findChild<QuestionWindow *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->questionTextField->text(), u"C"_s);
        QCOMPARE(dialog->pointmodifierTextField->text(), u"3"_s);
        QVERIFY(!dialog->mainWindow);
        dialog->close();
    }

    void draggingAQuestionReordersTheSet_data()
    {
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("dropRow");
        QTest::addColumn<bool>("upperHalf");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("selected");
        // "A below C": row 0 dropped on the lower half of row 2 lands before row 3, which after A
        // leaves becomes position 2, giving B, C, A, D. The moved row stays selected.
        QTest::newRow("A below C")
            << 0 << 2 << false << QStringList{u"B"_s, u"C"_s, u"A"_s, u"D"_s} << 2;
        QTest::newRow("D to the top")
            << 3 << 0 << true << QStringList{u"D"_s, u"A"_s, u"B"_s, u"C"_s} << 0;
        QTest::newRow("B onto itself")
            << 1 << 1 << true << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s} << 1;
        QTest::newRow("A below D")
            << 0 << 3 << false << QStringList{u"B"_s, u"C"_s, u"D"_s, u"A"_s} << 3;
        QTest::newRow("C above B")
            << 2 << 1 << true << QStringList{u"A"_s, u"C"_s, u"B"_s, u"D"_s} << 1;
    }
    void draggingAQuestionReordersTheSet()
    {
        QFETCH(int, dragged);
        QFETCH(int, dropRow);
        QFETCH(bool, upperHalf);
        QFETCH(QStringList, order);
        QFETCH(int, selected);
        ConsoleFixture f(fourQuestions);
        MainWindow &w = *f.window;
        // The selected row is the one that moves, as in a real drag.
        w.prepareQuestions->setSelectedRow(dragged);
        dropOnRow(w, dropRow, upperHalf);
        QCOMPARE(captions(*f.app), order);
        QCOMPARE(w.prepareQuestions->selectedRow(), selected);
        QCOMPARE(ConsoleFixture::cell(w.prepareQuestions, selected, 0), order.at(selected));
        // The sum label follows the moved question to its new row.
        QCOMPARE(w.answerAmountCountLabel->text(),
                 QString::number(f.app->questions.at(selected)->answerAmountCount()));
        // Saved at once, in the new order.
        QCOMPARE(fileCaptions(f.fileBytes()), order);
    }

    void gameNamesAreSavedAtEveryKeystroke()
    {
        ConsoleFixture f(fourQuestions);
        MainWindow &w = *f.window;
        w.prepareQuestions->setSelectedRow(1);
        w.gameName1Field->setFocus();
        // With the cursor at the start, typing "Die " gives "Die Hochzeit", saved at once. The
        // cursor ends at 4, and B stays selected with its five answers shown.
        w.gameName1Field->setCursorPosition(0);
        QTest::keyClicks(w.gameName1Field, u"Die "_s);
        QCOMPARE(f.app->gameName1, u"Die Hochzeit"_s);
        QVERIFY(f.fileBytes().contains(R"("gameName1":"Die Hochzeit")"));
        QCOMPARE(w.gameName1Field->cursorPosition(), 4); // the cursor stays put
        QCOMPARE(w.prepareQuestions->selectedRow(), 1);  // selection kept
        QCOMPARE(w.prepareAnswer->rowCount(), 5);
        QTest::keyClicks(w.gameName2Field, u" !"_s);
        QCOMPARE(f.app->gameName2, u"Quiz !"_s);
        // The program's own write is no edit: nothing saved, nothing stored.
        const QByteArray before = f.fileBytes();
        // Text the program writes into the fields is no edit: the App's name and the file stay as
        // they were.
        w.showGameNames(u"X"_s, u"Y"_s);
        QCOMPARE(f.app->gameName1, u"Die Hochzeit"_s);
        QCOMPARE(f.fileBytes(), before);
    }

    // Typing a title changes nothing in the lists: the host who scrolled away
    // from the selected question still sees the same rows.
    void typingATitleLeavesTheListsAsTheyAre()
    {
        QList<QuestionPtr> set;
        // Eighty questions make the list scroll, so a refill would show up as a jump away from the
        // bottom.
        for (int i = 0; i < 80; ++i) {
            auto q = std::make_shared<Question>();
            q->setCaption(u"Frage "_s + QString::number(i));
            q->answer(u"Antwort"_s, 10);
            set << q;
        }
        ConsoleFixture f(QuestionSetFile::toBytes(set, u"Hochzeit"_s, u"Quiz"_s));
        MainWindow &w = *f.window;
        w.prepareQuestions->setSelectedRow(1);
        w.gameName1Field->setFocus();
        QTRY_VERIFY(w.gameName1Field->hasFocus());
        QScrollBar *scroll = w.prepareQuestions->verticalScrollBar();
        QVERIFY(scroll->maximum() > 0);
        scroll->setValue(scroll->maximum());
        QApplication::processEvents();
        // The list's pixels after the keystroke must match those from before it, with pending
        // repaints run both times.
        const QImage before = w.prepareQuestions->grab().toImage();
        QTest::keyClicks(w.gameName1Field, u"X"_s);
        QVERIFY(f.fileBytes().contains(R"("gameName1":"HochzeitX")"));
        QApplication::processEvents();
        QCOMPARE(w.prepareQuestions->grab().toImage(), before);
    }

    void boardWindowSwapsButtonAndPanel()
    {
        ConsoleFixture f;
        MainWindow &w = *f.window;
        // The Play tab without a board window shows the button and a hint. The hint is wide enough
        // for its text and does not overlap the button.
        w.mainPanel->setCurrentIndex(1);
        // The empty tab says why it is empty, in one whole line.
        QVERIFY(w.playHintLabel->isVisible());
        QVERIFY(w.playHintLabel->width() >= w.playHintLabel->sizeHint().width());
        QVERIFY(!w.playHintLabel->geometry().intersects(w.playOpenWindow->geometry()));
        QTest::mouseClick(w.playOpenWindow, Qt::LeftButton);
        // The button opens the board window, tied to this console and to the play controls. The
        // play controls take the place of the button and hint.
        QPointer<BeamerWindow> board = w.beamerWindow();
        QVERIFY(board && board->isVisible());
        QCOMPARE(board->delegateMainWindow.data(), &w);
        QVERIFY(w.playControl1->isVisible());
        QVERIFY(!w.playOpenWindow->isVisible());
        QVERIFY(!w.playHintLabel->isVisible());
        QCOMPARE(w.playControl1->beamerWindow.data(), board.data());
        // While the board window is open the holder keeps two controls; after it closes, one.
        QCOMPARE(f.app->beamerControlHolder()->beamerControls.size(), 2);
        w.playOpenWindow_Action(); // a second press opens no second window
        QCOMPARE(w.beamerWindow(), board.data());

        board->close();
        QVERIFY(!w.beamerWindow());
        QVERIFY(!w.playControl1->isVisible());
        QVERIFY(w.playOpenWindow->isVisible());
        QVERIFY(w.playHintLabel->isVisible());
        QCOMPARE(f.app->beamerControlHolder()->beamerControls.size(), 1);

        // Closing the console takes an open board window with it.
        w.playOpenWindow_Action();
        board = w.beamerWindow();
        // Closing the console deletes the open board window, so the QPointer turns null.
        w.close();
        QTRY_VERIFY(!board);
    }
};

// QTEST_MAIN provides the QApplication these widget tests need and runs the slots in order.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
