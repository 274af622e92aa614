// "Umfrage auswerten…" through the real console: from raw answers to
// questions in the set and in the file, and nothing before.
#include "ConsoleFixture.h"
#include "Files.h"
#include "Loading.h"
#include "ModalAnswerer.h"
#include "console/ui/MainMenuBar.h"
#include "questions/IncomingText.h"
#include "questions/QuestionRules.h"
#include "survey/SurveyModel.h"
#include "survey/ui/SurveyWindow.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {
// Parses the file bytes and returns the "questions" array. Bytes that are not a JSON object give
// an empty array, so the size checks fail instead of crashing.
QJsonArray fileQuestions(const QByteArray &file)
{
    return QJsonDocument::fromJson(file).object().value(u"questions"_s).toArray();
}

// "caption=amount" of each answer of a question in the file.
QStringList fileAnswers(const QJsonObject &question)
{
    QStringList answers;
    for (const QJsonValue &a : question.value(u"answers"_s).toArray()) {
        // A missing caption reads as empty and a missing amount as 0, so a malformed answer still
        // shows up as an entry in the compared list.
        answers.append(a.toObject().value(u"caption"_s).toString() + u'=' +
                       QString::number(a.toObject().value(u"amount"_s).toInteger()));
    }
    return answers;
}

// Opens the survey by clicking the console's button and fetches the window through the file
// actions. It gives null if no window exists or it is never exposed, so every caller QVERIFYs the
// result before using it.
SurveyWindow *openSurvey(ConsoleFixture &f)
{
    QTest::mouseClick(f.window->surveyButton, Qt::LeftButton);
    SurveyWindow *survey = f.window->fileActions().surveyWindow();
    // A window that never becomes exposed counts as failure; returning it anyway would let later
    // clicks and key presses hit an unmapped window.
    if (survey && !QTest::qWaitForWindowExposed(survey))
        return nullptr;
    return survey;
}

// Selects whole rows by their model row numbers. The Select flag adds to the selection instead of
// replacing it, so merge can be given several rows at once.
void selectRows(SurveyWindow &w, const QList<int> &rows)
{
    w.groupsView->clearSelection();
    for (int row : rows) {
        w.groupsView->selectionModel()->select(w.groupsView->model()->index(row, 0),
                                               QItemSelectionModel::Select |
                                                   QItemSelectionModel::Rows);
    }
}

// "caption=count" of each group of the current question in model order, so one comparison checks
// both the counting and the sorting.
QStringList captions(const SurveyWindow &w)
{
    QStringList list;
    for (const SurveyGroup &g : w.currentModel()->groups())
        list.append(g.caption + u'=' + QString::number(g.count()));
    return list;
}

// With no questions in the set at first, the number of questions after a take-over equals the
// number taken over.
constexpr char emptySet[] = R"({"questions":[]})";
} // namespace

// Each private slot is run as one test by QTEST_MAIN; a slot ending in _data supplies the rows for
// the slot of the same name.
class tst_SurveyWindow : public QObject
{
    Q_OBJECT

private slots:
    // The menu item and the button open the same one window; the button
    // keeps clear of the editor's other controls at any window size.
    void openedFromMenuAndButton()
    {
        ConsoleFixture f;
        MainWindow &w = *f.window;
        // The default size, a smaller one and a larger one; the button must fit the layout at each
        // of them.
        for (const QSize size : {QSize(1050, 650), QSize(920, 560), QSize(1600, 900)}) {
            w.resize(size);
            // Lets the layout settle after the resize before any geometry is read.
            QTest::qWait(0);
            const QRect button = f.inWindow(w.surveyButton);
            QVERIFY(w.surveyButton->isVisible());
            QVERIFY(f.inWindow(w.mainPanel).contains(button));
            // The button stays inside the main panel and right-aligned with the answer preparation
            // control.
            QCOMPARE(button.right(), f.inWindow(w.prepareAnswer).right());
            QVERIFY(button.width() >= w.surveyButton->sizeHint().width());
            // Only direct siblings are checked, and hidden ones are skipped because they take no
            // room.
            const auto controls =
                w.surveyButton->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            for (QWidget *other : controls) {
                if (other != w.surveyButton && other->isVisible())
                    QVERIFY2(!f.inWindow(other).intersects(button),
                             qPrintable(other->objectName()));
            }
        }

        QAction *item = MainMenuBar::shared()->FileSurvey;
        QCOMPARE(item->text(), u"Umfrage auswerten…"_s);
        QVERIFY(MainMenuBar::shared()->FileMenu->actions().contains(item));
        // Opening from the menu first, then from the button, must give back the same window; the
        // child count then shows that no second window was created.
        item->trigger();
        SurveyWindow *survey = w.fileActions().surveyWindow();
        QVERIFY(survey);
        QVERIFY(QTest::qWaitForWindowExposed(survey));
        QCOMPARE(openSurvey(f), survey);
        QCOMPARE(w.findChildren<SurveyWindow *>().size(), 1);
    }

    // Paste, count, decide, take over: exactly one question joins the set
    // and the file, with the five largest groups.
    void pastedAnswersBecomeOneQuestion()
    {
        ConsoleFixture f(emptySet);
        SurveyWindow *survey = openSurvey(f);
        QVERIFY(survey);
        SurveyWindow &w = *survey;
        const QByteArray before = f.fileBytes();

        QTest::keyClicks(w.questionTextField, u"das man auf einer Hochzeit isst"_s);
        // 15 lines with one blank make 14 answers. Case, a trailing space, "!", "WEISS" against
        // "weiß", and a decomposed "ö" against the composed one must all fall into the same
        // groups.
        w.answersTextField->setPlainText(
            u"Torte\ntorte \nHochzeitstorte\nKuchen!\nweiß nicht\nWEISS NICHT\nTorte\n\n"
            u"Kuchen\nBuffet\nSuppe\nBro\u0308tchen\nBrötchen\nSalat\nTorte"_s);
        QTest::mouseClick(w.countButton, Qt::LeftButton);
        // Counting moves the answers out of the text field into the groups.
        QVERIFY(w.answersTextField->toPlainText().isEmpty());
        QCOMPARE(w.stepLabel->text(), u"Frage 1 von 1"_s);
        QCOMPARE(w.questionTextField->text(), u"das man auf einer Hochzeit isst"_s);
        // Sorted by count, largest first. Ties keep the order in which they first appear in the
        // pasted text: Kuchen, weiß nicht, Brötchen, then the four single answers.
        QCOMPARE(captions(w),
                 (QStringList{u"Torte=4"_s, u"Kuchen=2"_s, u"weiß nicht=2"_s, u"Brötchen=2"_s,
                              u"Hochzeitstorte=1"_s, u"Buffet=1"_s, u"Suppe=1"_s, u"Salat=1"_s}));
        QCOMPARE(f.fileBytes(), before); // nothing reaches the set yet

        // Merge "Torte" and "Hochzeitstorte": the largest caption stays, editable.
        selectRows(w, {0, 4});
        QTest::mouseClick(w.mergeButton, Qt::LeftButton);
        QCOMPARE(captions(w).constFirst(), u"Torte=5"_s);
        QCOMPARE(w.groupsView->selectionModel()->selectedRows().size(), 1);
        // After the merge, an inline editor with focus is open on the one remaining selected row;
        // Escape closes it without renaming.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor && editor->parentWidget() == w.groupsView->viewport());
        QCOMPARE(editor->text(), u"Torte"_s);
        QTest::keyClick(editor, Qt::Key_Escape);

        // Ignore "weiß nicht"; Ctrl+Z takes it back, and again.
        selectRows(w, {2});
        QTest::mouseClick(w.ignoreButton, Qt::LeftButton);
        // Ignoring "weiß nicht" removes its 2 answers, so 14 counted becomes 12.
        QCOMPARE(w.currentModel()->countedTotal(), 12);
        w.groupsView->setFocus();
        // The view gets the focus first so that the shortcut reaches the window.
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.currentModel()->countedTotal(), 14);
        selectRows(w, {2});
        QTest::mouseClick(w.ignoreButton, Qt::LeftButton);
        // After the merge and the ignore, the top five are 5, 2, 2, 1 and 1, which is 11 on the
        // board; Salat, the sixth group, is left out.
        QCOMPARE(w.totalsLabel->text(),
                 u"Gezählt: 12 Leute, ignoriert: 2 · Summe auf der Tafel: 11"_s);

        // With scaling on, each top-five group is rounded to its share of 100 people: 5 of 12 is
        // 41.67, which gives 42, and 1 of 12 is 8.33, which gives 8.
        QTest::mouseClick(w.scaleCheckBox, Qt::LeftButton);
        w.pointModifierBox->setValue(2);
        // 5, 2, 2, 1, 1 of 12 people: 42, 17, 17, 8, 8.
        QTest::mouseClick(w.takeOverButton, Qt::LeftButton);
        QCOMPARE(f.app->questions.size(), 1);
        const QJsonArray inFile = fileQuestions(f.fileBytes());
        QCOMPARE(inFile.size(), 1);
        const QJsonObject q = inFile.at(0).toObject();
        QCOMPARE(q.value(u"caption"_s).toString(), u"das man auf einer Hochzeit isst"_s);
        QCOMPARE(q.value(u"pointModifier"_s).toInteger(), 2);
        QCOMPARE(fileAnswers(q), (QStringList{u"Torte=42"_s, u"Kuchen=17"_s, u"Brötchen=17"_s,
                                              u"Buffet=8"_s, u"Suppe=8"_s}));
        // The new question is selected in the console, whose answer total is 42+17+17+8+8 = 92.
        QCOMPARE(f.window->prepareQuestions->selectedRow(), 0);
        QCOMPARE(f.window->answerAmountCountLabel->text(), u"92"_s);

        // Taken over once; closing now loses nothing and asks nothing.
        QVERIFY(!w.takeOverButton->isEnabled());
        QCOMPARE(w.stepLabel->text(), u"Frage 1 von 1 (übernommen)"_s);
        // The answerer records the text of every message box shown while it lives; an empty list
        // means closing asked nothing.
        ModalAnswerer answerer;
        QVERIFY(w.close());
        QCOMPARE(answerer.texts, QStringList());
    }

    // A 40-person form export with a time-stamp column: three questions,
    // one after the other, onto the board's set.
    void formStepsThroughItsQuestions()
    {
        ConsoleFixture f(emptySet);
        SurveyWindow *survey = openSurvey(f);
        QVERIFY(survey);
        SurveyWindow &w = *survey;
        // The time-stamp column is not a question, so three questions come from four columns.
        QByteArray csv = "Zeitstempel;Was isst man auf einer Hochzeit?;Was trinkt man?;"
                         "Ein Hochzeitsgeschenk?\r\n";
        // The quoted food entry spans a CRLF inside its quotes; it must stay one answer, read as
        // "Buffet warm".
        const QList<QByteArray> food = {"Torte", "torte", "Kuchen", "\"Buffet\r\nwarm\"", "Suppe"};
        const QList<QByteArray> drinks = {"Sekt", "Wein", "Bier", "Sekt!", "Wasser"};
        // Every fifth gift is empty, and empty answers are not counted.
        const QList<QByteArray> gifts = {"Geld", "Gutschein", "Geld", "Toaster", ""};
        // 40 rows over cycles of 5 give 8 of each entry; Torte and torte together make 16.
        for (int i = 0; i < 40; ++i) {
            csv += "03.05.2026 14:" + QByteArray::number(10 + i) + ":00;" + food.at(i % 5) + ';' +
                   drinks.at(i % 5) + ';' + gifts.at(i % 5) + "\r\n";
        }
        QTemporaryDir folder;
        const QString path = folder.filePath(u"umfrage.csv"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(csv);
        file.close();

        QVERIFY(loadSurveyFile(w, path));
        QCOMPARE(w.questionCount(), 3);
        QCOMPARE(w.stepLabel->text(), u"Frage 1 von 3"_s);
        QCOMPARE(w.questionTextField->text(), u"Was isst man auf einer Hochzeit?"_s);
        QCOMPARE(captions(w),
                 (QStringList{u"Torte=16"_s, u"Kuchen=8"_s, u"Buffet warm=8"_s, u"Suppe=8"_s}));

        // Moving to the next question and back shows its own groups ("Sekt" and "Sekt!" make 16),
        // and the loop below then starts again at question 1.
        QTest::mouseClick(w.nextButton, Qt::LeftButton);
        QCOMPARE(w.questionTextField->text(), u"Was trinkt man?"_s);
        QCOMPARE(captions(w).constFirst(), u"Sekt=16"_s);
        QTest::mouseClick(w.previousButton, Qt::LeftButton);

        const QStringList texts = {u"das man auf einer Hochzeit isst"_s,
                                   u"das man auf einer Hochzeit trinkt"_s,
                                   u"das man zur Hochzeit schenkt"_s};
        // Each take-over moves the window on to the next question, so the three texts end up as
        // captions in file order.
        for (const QString &text : texts) {
            // Selecting everything first makes the typed text replace the heading from the form.
            w.questionTextField->selectAll();
            QTest::keyClicks(w.questionTextField, text);
            QTest::mouseClick(w.takeOverButton, Qt::LeftButton);
        }
        QCOMPARE(f.app->questions.size(), 3);
        const QJsonArray inFile = fileQuestions(f.fileBytes());
        QCOMPARE(inFile.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(inFile.at(i).toObject().value(u"caption"_s).toString(), texts.at(i));
        // The third question holds the gifts, with the empty answers left out.
        QCOMPARE(fileAnswers(inFile.at(2).toObject()),
                 (QStringList{u"Geld=16"_s, u"Gutschein=8"_s, u"Toaster=8"_s}));
        // With every question taken over, the window has nothing left to lose.
        QVERIFY(!w.hasWork());
    }

    // What the host must know about a file: it is no text, it was loaded
    // before, its question is in the set already, its numbers are capped.
    void saysWhatHappenedToAFile()
    {
        // The set already holds "Was schenkt man?", so loading a form with that question must say
        // so.
        ConsoleFixture f(R"({"questions":[{"caption":"Was schenkt man?","pointModifier":1,)"
                         R"("answers":[{"caption":"Geld","amount":50}]}]})");
        SurveyWindow *survey = openSurvey(f);
        QVERIFY(survey);
        SurveyWindow &w = *survey;
        QTemporaryDir folder;
        // The path is returned even if the file cannot be opened; the load that follows then
        // reports the failure.
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
            return file.fileName();
        };
        // The length is given explicitly because the literal holds zero bytes, which would
        // otherwise end it.
        QByteArray program("\x7F"
                           "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0",
                           24);
        program += QByteArray(4000, '\x01');
        ModalAnswerer answerer;
        // Binary content is rejected with the not-text message, and no question is added.
        QVERIFY(!loadSurveyFile(w, write(u"programm.csv"_s, program)));
        QCOMPARE(answerer.texts, QStringList{IncomingText::notTextMessage()});
        QCOMPARE(w.questionCount(), 0);

        // 120 guests said "Torte": the board shows 99 unless scaled.
        QByteArray csv = "Was isst man?;Was schenkt man?\r\n";
        // 120 answers of "Torte" against 1 of "Suppe" make a group over 99, which is the cap on
        // the board.
        for (int i = 0; i < 120; ++i)
            csv += "Torte;Geld\r\n";
        csv += "Suppe;Toaster\r\n";
        const QString form = write(u"umfrage.csv"_s, csv);
        QVERIFY(loadSurveyFile(w, form));
        QCOMPARE(w.questionCount(), 2);
        QVERIFY(w.hintLabel->isVisibleTo(&w));
        QCOMPARE(
            w.hintLabel->text(),
            u"Mehr als 99 Leute in einer Gruppe: Auf der Tafel steht dafür 99, mehr passt nicht. "
            u"„Auf 100 Leute hochrechnen“ rechnet alle Zahlen auf 100 Leute um.\n"
            u"Schon als Frage übernommen: „Was schenkt man?“"_s);
        // Scaled, 120 of 121 people become 99.17, which gives 99, so the cap line goes and only
        // the line about the taken-over question remains.
        w.scaleCheckBox->setChecked(true);
        QCOMPARE(w.hintLabel->text(), u"Schon als Frage übernommen: „Was schenkt man?“"_s);

        // The same file again adds nothing and says so.
        QVERIFY(!loadSurveyFile(w, form));
        QCOMPARE(answerer.texts.constLast(), u"Die Fragen dieser Datei sind schon geladen."_s);
        QCOMPARE(w.questionCount(), 2);
        // One more row changes the content, so the file loads as new: two more questions give 4,
        // with the same hint.
        csv += "Brot;Blumen\r\n";
        QVERIFY(loadSurveyFile(w, write(u"mehr.csv"_s, csv)));
        QCOMPARE(w.questionCount(), 4);
        QCOMPARE(
            w.hintLabel->text(),
            u"Mehr als 99 Leute in einer Gruppe: Auf der Tafel steht dafür 99, mehr passt nicht. "
            u"„Auf 100 Leute hochrechnen“ rechnet alle Zahlen auf 100 Leute um.\n"
            u"Schon als Frage übernommen: „Was schenkt man?“"_s);
        // Only the not-text and the already-loaded messages appeared; a successful load shows no
        // box.
        QCOMPARE(answerer.texts.size(), 2);
    }

    void badInputChangesNothing()
    {
        ConsoleFixture f(emptySet);
        SurveyWindow *survey = openSurvey(f);
        QVERIFY(survey);
        SurveyWindow &w = *survey;
        QTemporaryDir folder;
        const QString headingOnly = folder.filePath(u"leer.csv"_s);
        QFile file(headingOnly);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Zeitstempel;Frage\r\n");
        file.close();

        ModalAnswerer answerer;
        // Blank lines, spaces and a lone "?" leave nothing to count.
        w.answersTextField->setPlainText(u"\n  \n?\n"_s);
        // Called directly, so its message is the first one recorded.
        w.countButton_Action();
        QVERIFY(!loadSurveyFile(w, folder.filePath(u"fehlt.csv"_s)));
        QVERIFY(!loadSurveyFile(w, headingOnly));
        // One message per failed step, in the order the steps ran: nothing to count, a missing
        // file, a file with only the heading.
        QCOMPARE(answerer.texts, (QStringList{u"Es gibt keine Antwort zum Auszählen."_s,
                                              u"Die Datei kann nicht gelesen werden."_s,
                                              u"In der Datei stehen keine Antworten."_s}));
        QCOMPARE(w.questionCount(), 0);
        // After all three failures there is no question, so nothing can be taken over.
        QVERIFY(!w.takeOverButton->isEnabled());

        // The question's checks are the dialog's.
        w.answersTextField->setPlainText(u"Torte"_s);
        w.countButton_Action();
        const QByteArray before = f.fileBytes();
        // The question field is still empty, so the take-over must be refused.
        QTest::mouseClick(w.takeOverButton, Qt::LeftButton);
        QCOMPARE(answerer.texts.constLast(), u"Die Frage darf nicht leer sein."_s);
        QCOMPARE(f.app->questions.size(), 0);
        QCOMPARE(f.fileBytes(), before);
        // A refused take-over changes neither the set nor the file, and the button stays enabled
        // so the user can try again.
        QVERIFY(w.takeOverButton->isEnabled());
    }

    // A form of 100,000 guests is read and counted while the window goes on
    // working: its events are handled, the load button waits, and a second
    // file asked for meanwhile is not read on top of the first.
    void staysResponsiveWhileAFileIsRead()
    {
        ConsoleFixture f(emptySet);
        SurveyWindow *survey = openSurvey(f);
        QVERIFY(survey);
        SurveyWindow &w = *survey;
        QByteArray csv = "Zeitstempel;Was isst man?;Wohin geht die Reise?;Was schenkt man?\r\n";
        // Answers cycle with periods 7, 97 and 13; 100,000 = 7 × 14285 + 5, so Torte 0 to 4 count
        // 14286 and Torte 5 and 6 count 14285.
        for (int i = 0; i < 100000; ++i) {
            csv += "03.05.2026 14:" + QByteArray::number(10 + i % 50) + ";Torte " +
                   QByteArray::number(i % 7) + ";Ort " + QByteArray::number(i % 97) + ";Geschenk " +
                   QByteArray::number(i % 13) + "\r\n";
        }
        QTemporaryDir folder;
        const QString path = folder.filePath(u"gross.csv"_s);
        writeFile(path, csv);

        QSignalSpy done(&w, &SurveyWindow::csvFileLoaded);
        int turnsWhileReading = 0;
        // A zero-interval timer fires on every turn of the event loop. If the read blocked the GUI
        // thread, no turn would be counted before the signal.
        QTimer ticker;
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (done.isEmpty())
                ++turnsWhileReading;
        });
        ticker.start();
        // True means that reading has started, not that it has finished; until then the window
        // reports loading and the button is disabled and relabelled.
        QVERIFY(w.loadCsvFile(path));
        QVERIFY(w.isLoading());
        QVERIFY(!w.loadCsvButton->isEnabled());
        QCOMPARE(w.loadCsvButton->text(), u"Wird gelesen …"_s);
        QVERIFY(!w.loadCsvFile(path)); // ignored while the first is read
        // Up to 60 seconds for the 100,000 rows to be read and counted.
        QVERIFY(done.wait(60000));
        ticker.stop();
        QVERIFY2(turnsWhileReading > 0, "the event loop stood still while the file was read");
        QCOMPARE(done.size(), 1);
        // The signal's first argument tells whether the load succeeded.
        QCOMPARE(done.constFirst().constFirst().toBool(), true);
        QCOMPARE(w.questionCount(), 3); // once, not twice
        QCOMPARE(captions(w),
                 (QStringList{u"Torte 0=14286"_s, u"Torte 1=14286"_s, u"Torte 2=14286"_s,
                              u"Torte 3=14286"_s, u"Torte 4=14286"_s, u"Torte 5=14285"_s,
                              u"Torte 6=14285"_s}));
        // The button comes back with its normal text once the load has finished.
        QVERIFY(w.loadCsvButton->isEnabled());
        QCOMPARE(w.loadCsvButton->text(), u"CSV laden…"_s);
        QCOMPARE(w.stepLabel->text(), u"Frage 1 von 3"_s);
    }

    // A file read on a worker ends while the host looks at another window:
    // no box waits behind it, the survey window says it in a line. With the
    // survey window in front, the box opens over it.
    void lateMessagesNeverHide_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        // A file with only a heading and no answer rows.
        QTest::newRow("no answers")
            << QByteArray("Frage\r\n") << u"In der Datei stehen keine Antworten."_s;
        // A few control and zero bytes; the length is explicit because of the embedded zeros.
        QTest::newRow("no text") << QByteArray("\x01\x02\0\0\x03\x04", 6)
                                 << IncomingText::notTextMessage();
    }
    void lateMessagesNeverHide()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        ConsoleFixture f(emptySet);
        SurveyWindow *survey = openSurvey(f);
        QVERIFY(survey);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"umfrage.csv"_s);
        writeFile(path, file);

        // Any message box shown from here on is recorded, so an empty list later means that no box
        // appeared.
        ModalAnswerer answerer;
        // The reading waits until the host has turned to the console.
        QThreadPool &pool = *QThreadPool::globalInstance();
        // Every pool thread is occupied by a task waiting on the semaphore, so the read queued
        // behind them cannot start before the console is active.
        QSemaphore hold;
        const int threads = pool.maxThreadCount();
        for (int i = 0; i < threads; ++i)
            pool.start([&hold] { hold.acquire(); });
        QSignalSpy done(survey, &SurveyWindow::csvFileLoaded);
        QVERIFY(survey->loadCsvFile(path));
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window));
        // A short wait so that a late activation of the survey would still show up before the
        // check.
        QTest::qWait(50);
        QCOMPARE(QApplication::activeWindow(), f.window);
        // One release per blocking task lets all of them finish, and the queued read then runs.
        hold.release(threads);
        QVERIFY(done.wait(20000));
        // The result arrived while the console was in front, so no modal box may be waiting and
        // the message appears in the hint line instead.
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(answerer.texts, QStringList());
        QCOMPARE(survey->hintLabel->text(), message);
        QVERIFY(survey->hintLabel->isVisibleTo(survey));
        // The console takes keys and clicks as before.
        QTest::keyClicks(f.window->gameName1Field, u"X"_s);
        QVERIFY(f.app->gameName1.endsWith(u'X'));

        // In front of the host, the box opens over the survey window.
        survey->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(survey));
        QTRY_COMPARE(QApplication::activeWindow(), survey);
        // With the survey window active, the same failure is shown as a box over it.
        QVERIFY(!loadSurveyFile(*survey, path));
        QCOMPARE(answerer.texts, QStringList{message});
    }

    // Each question names the texts of the file that were too long.
    void eachQuestionNamesItsShortenedAnswers()
    {
        ConsoleFixture f(emptySet);
        SurveyWindow *survey = openSurvey(f);
        QVERIFY(survey);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"umfrage.csv"_s);
        // The 600-character answer belongs to the second question, so only that question's hint
        // may mention shortening.
        writeFile(path, "Was isst man?;Wohin fährt man?\r\nTorte;" + QByteArray(600, 'y') +
                            "\r\nSuppe;Rom\r\n");
        QVERIFY(loadSurveyFile(*survey, path));
        QCOMPARE(survey->stepLabel->text(), u"Frage 1 von 2"_s);
        QVERIFY(!survey->hintLabel->text().contains(u"gekürzt"_s));
        survey->nextButton->click();
        // The hint names the cap from the question rules and starts of the shortened text, 40
        // characters followed by an ellipsis.
        QCOMPARE(survey->hintLabel->text(),
                 u"Auf %1 Zeichen gekürzt: „%2…“"_s.arg(QuestionRules::maxCaptionLength)
                     .arg(QString(40, u'y')));
    }

    void closingWithWorkAsksFirst_data()
    {
        // Both rows must ask before closing, since pasted text alone already counts as work.
        QTest::addColumn<bool>("counted"); // counted, or only pasted
        QTest::newRow("counted answers") << true;
        QTest::newRow("pasted, not counted") << false;
    }

    void closingWithWorkAsksFirst()
    {
        QFETCH(bool, counted);
        ConsoleFixture f(emptySet);
        // A QPointer turns null once the window is deleted, which the end of the test waits for.
        QPointer<SurveyWindow> survey = openSurvey(f);
        QVERIFY(survey);
        survey->answersTextField->setPlainText(u"Torte\nSekt"_s);
        if (counted)
            survey->countButton_Action();
        {
            ModalAnswerer cancel(u"Abbrechen"_s);
            QVERIFY(!survey->close());
            QVERIFY(!f.window->close()); // the console waits for the survey
            // Both refused closes asked the same question, once for the survey window and once for
            // the console.
            QCOMPARE(cancel.texts, QStringList(2, u"Die Auswertung ist noch nicht übernommen."_s));
        }
        QVERIFY(survey->isVisible());
        QVERIFY(f.window->isVisible());
        {
            ModalAnswerer discard(u"Verwerfen"_s);
            // Discarding lets the close go ahead and adds no question.
            QVERIFY(survey->close());
        }
        // Waits for the deferred deletion of the window that was closed.
        QTRY_VERIFY(!survey);
        QCOMPARE(f.app->questions.size(), 0);
    }
};

// Creates the application and runs every private slot of the test class, the data rows included.
QTEST_MAIN(tst_SurveyWindow)
#include "tst_surveywindow.moc"
