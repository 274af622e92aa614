// A monkey in every window of the program: random clicks, double and right
// clicks, keys, pastes of odd clipboards, drops, drags, resizes and closes,
// in the console (both tabs), its dialogs and message boxes, the survey, the
// import's summary, the cards' print dialog, the guide, the pre-show check,
// the remote window and the board. It fails on a crash, a sanitizer report
// (the sanitizer build aborts), a hang (a watchdog aborts), a modal box that
// cannot be reached, or a set whose file no longer matches it.
//
// Each seed runs MONKEY_SECONDS (default 12) seconds; the seed is printed.
// `make monkey` runs a new seed for a long time. A seed that once found a
// fault stays in the table of fixedSeeds.
#include "ConsoleFixture.h"
#include "LoopbackOnly.h"
#include "ModalAnswerer.h"
#include "console/ui/MainMenuBar.h"
#include "questions/QuestionSetFile.h"
#include "remote/NetworkChoice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMutex>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QRandomGenerator>
#include <QSet>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The last actions, for the report of a hang or a crash.
QMutex journalLock;
// The most recent actions, at most 25, oldest first. The GUI thread writes them and the watchdog
// thread reads them, so every access holds journalLock.
QStringList journal;
// The seed of the current run. runMonkey sets it under journalLock and the watchdog prints it in
// its hang report.
quint32 journalSeed = 0;
// Milliseconds on the sinceStart clock at the last tick. It is atomic because the GUI thread
// writes it and the watchdog thread reads it.
std::atomic<qint64> lastTick{0};
// The clock shared by ticks and the watchdog. initTestCase starts it before the watchdog thread,
// so every reading is measured from the same start.
QElapsedTimer sinceStart;

// Appends first and trims after, so the 26th entry pushes out the oldest and the journal keeps the
// last 25.
void note(const QString &action)
{
    const QMutexLocker lock(&journalLock);
    journal << action;
    if (journal.size() > 25)
        journal.removeFirst();
}

// Joins with a newline and two spaces so every action lines up under the indented first one in
// both the watchdog report and the failure message.
QString lastActions()
{
    const QMutexLocker lock(&journalLock);
    return journal.join(u"\n  "_s);
}

// Aborts the test, with the seed and the last actions, when the window's
// thread has not come back to the monkey for too long.
class Watchdog : public QThread
{
public:
    void run() override
    {
        // The loop polls every 500 ms, so an abort comes between 60 and about 60.5 seconds after
        // the last tick.
        constexpr qint64 hangMs = 60000; // the sanitizer build is slow
        while (!stop.load()) {
            QThread::msleep(500);
            // For example, elapsed 70000 and lastTick 9000 give a silence of 61000 ms, which is
            // over the limit and aborts.
            const qint64 silent = sinceStart.elapsed() - lastTick.load();
            if (silent > hangMs) {
                std::fprintf(stderr, "monkey: hang of %lld ms, seed %u, last actions:\n  %s\n",
                             qlonglong(silent), journalSeed, qPrintable(lastActions()));
                // The report must be written out before abort, because abort ends the process
                // without running any cleanup.
                std::fflush(stderr);
                std::abort();
            }
        }
    }
    // cleanupTestCase sets this flag from the main thread; the loop sees it within one 500 ms
    // round.
    std::atomic<bool> stop{false};
};

// Returns a new QMimeData that the caller owns. act hands it to the clipboard, which takes
// ownership, and drop holds it in a unique_ptr. bounded(9) yields 0 to 8, and 8 falls to the
// default case.
QMimeData *oddClipboard(QRandomGenerator &random)
{
    auto *data = new QMimeData;
    switch (random.bounded(9)) {
    // No format is set at all.
    case 0: // nothing at all
        break;
    case 1: {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::red);
        data->setImageData(picture);
        break;
    }
    case 2:
        // NUL characters on both sides of a single letter.
        data->setText(QString(QChar(0)) + u"a"_s + QString(QChar(0)));
        break;
    case 3:
        // Line endings mixed between \n and \r\n, semicolons, a tab and a no-break space, repeated
        // 1 to 200 times.
        data->setText(
            u"Torte\nBuffet\r\nSuppe; Salat\n\n\tTanz\u00A0"_s.repeated(1 + random.bounded(200)));
        break;
    case 4:
        // A single line of 200000 characters.
        data->setText(u"x"_s.repeated(200000));
        break;
    case 5:
        data->setHtml(u"<b>fett</b><img src=\"nichts.png\">"_s);
        break;
    case 6:
        // A file URL to a path that does not exist.
        data->setUrls({QUrl(u"file:///nirgends/da.csv"_s)});
        break;
    case 7:
        // 64 zero bytes under a generic binary type.
        data->setData(u"application/octet-stream"_s, QByteArray(64, '\0'));
        break;
    default:
        // Text that starts like a spreadsheet formula and also holds a right-to-left override and
        // an emoji.
        data->setText(u"=HYPERLINK(\"x\")\u202E🎉+1"_s);
        break;
    }
    return data;
}

// One key press with its modifiers, as QTest::keyClick takes them.
struct Key
{
    int key;
    Qt::KeyboardModifiers modifiers;
};

// act picks from this table uniformly. It holds plain letters and digits, editing and navigation
// keys, function keys, and Ctrl, Ctrl+Shift and Shift shortcuts.
const Key keys[] = {
    {Qt::Key_A, {}},
    {Qt::Key_N, {}},
    {Qt::Key_Q, {}},
    {Qt::Key_P, {}},
    {Qt::Key_L, {}},
    {Qt::Key_Z, {}},
    {Qt::Key_I, {}},
    {Qt::Key_1, {}},
    {Qt::Key_2, {}},
    {Qt::Key_5, {}},
    {Qt::Key_Space, {}},
    {Qt::Key_Return, {}},
    {Qt::Key_Enter, {}},
    {Qt::Key_Escape, {}},
    {Qt::Key_Tab, {}},
    {Qt::Key_Backtab, {}},
    {Qt::Key_Delete, {}},
    {Qt::Key_Backspace, {}},
    {Qt::Key_Up, {}},
    {Qt::Key_Down, {}},
    {Qt::Key_Left, {}},
    {Qt::Key_Right, {}},
    {Qt::Key_Home, {}},
    {Qt::Key_End, {}},
    {Qt::Key_PageDown, {}},
    {Qt::Key_F1, {}},
    {Qt::Key_F2, {}},
    {Qt::Key_F11, {}},
    {Qt::Key_Z, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_C, Qt::ControlModifier},
    {Qt::Key_X, Qt::ControlModifier},
    {Qt::Key_V, Qt::ControlModifier},
    {Qt::Key_B, Qt::ControlModifier},
    {Qt::Key_T, Qt::ControlModifier},
    {Qt::Key_I, Qt::ControlModifier},
    {Qt::Key_R, Qt::ControlModifier},
    {Qt::Key_P, Qt::ControlModifier},
    {Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_Insert, Qt::ShiftModifier},
};

// The monkey drives itself with single-shot timers. Each tick runs one act, and every 50th act is
// followed by a check. Once the budget is spent, each tick closes one popup or modal. When nothing
// is left to close, mdone ends the wait in run.
class Monkey : public QObject
{
public:
    // Every plain file in the directory becomes a choice for open dialogs. With the fresh
    // temporary directory, these are the files makeFiles wrote.
    Monkey(ConsoleFixture &f, quint32 seed, QString files)
        : f(f), random(seed), mfiles(std::move(files))
    {
        const QDir dir(mfiles);
        const auto entries = dir.entryList(QDir::Files);
        for (const QString &name : entries)
            mopenable << dir.filePath(name);
    }

    // Runs until `deadline`, then closes every box and dialog it opened.
    int run(qint64 milliseconds)
    {
        // The budget counts from here, not from construction.
        mdeadline.start();
        mbudget = milliseconds;
        // A zero timer makes the first tick run inside the qWait loop below.
        QTimer::singleShot(0, this, &Monkey::tick);
        // tick sets mdone only after the budget is spent and no popup or modal remains, so run
        // returns only after cleanup. It returns the count of acts, not of releases or closes.
        while (!mdone)
            QTest::qWait(20);
        return mactions;
    }

    // Empty while every check has held. check writes only the first failure and never overwrites
    // it.
    QString broken;
    // The kinds of window the monkey acted in.
    QSet<QString> windowsSeen;

private:
    void tick()
    {
        // Every tick refreshes this, including ticks inside nested loops, so the watchdog fires
        // only when the GUI thread stops dispatching timers.
        lastTick = sinceStart.elapsed();
        if (mdone)
            return;
        // The next step is due even while this one runs a nested event
        // loop (a modal box, a menu, a drag).
        const bool stopping = mdeadline.elapsed() > mbudget;
        // The next tick is scheduled before acting, so if act enters a modal exec or a menu, that
        // timer fires inside the nested loop. While stopping, the 5 ms gap gives each close time
        // to take effect.
        QTimer::singleShot(stopping ? 5 : 1, this, &Monkey::tick);
        if (stopping) {
            // false means no popup and no modal is left, so the run ends.
            if (!closeSomething()) {
                mdone = true;
            }
            return;
        }
        // mdragging still set here means a press or move in act started a drag loop that has not
        // returned. This nested tick ends the drag and clears the flag, so act does not release a
        // second time.
        if (mdragging) {
            // A drag runs its own loop until the button is released.
            mdragging = false;
            QWidget *target = randomWidget(randomWindow());
            note(u"release drag"_s);
            if (target)
                QTest::mouseRelease(target, Qt::LeftButton, {}, randomPoint(target));
            return;
        }
        // Checks run after the 50th, 100th and further acts.
        ++mactions;
        act();
        if (mactions % 50 == 0)
            check();
    }

    // Closes the innermost popup, box or dialog; false when none is left.
    bool closeSomething()
    {
        // A popup is closed before any modal, and only one layer goes per tick.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            note(u"close popup"_s);
            popup->close();
            return true;
        }
        if (QWidget *modal = QApplication::activeModalWidget()) {
            note(u"close "_s + QString::fromLatin1(modal->metaObject()->className()));
            // Dialogs are rejected so that their exec returns as if cancelled. Other modal widgets
            // are closed.
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
            return true;
        }
        return false;
    }

    // Input reaches only the popup or modal when one is open, so that window is chosen. Otherwise
    // the pick is uniform over visible, not minimized, non-tooltip top-level widgets. Returns null
    // when there are none.
    QWidget *randomWindow()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup;
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal;
        QWidgetList windows;
        const auto all = QApplication::topLevelWidgets();
        for (QWidget *w : all) {
            if (w->isVisible() && !w->isMinimized() && !(w->windowType() == Qt::ToolTip))
                windows << w;
        }
        return windows.isEmpty() ? nullptr : windows.at(random.bounded(windows.size()));
    }

    QWidget *randomWidget(QWidget *window)
    {
        if (!window)
            return nullptr;
        // The window itself is always a candidate, so the list is never empty and bounded gets a
        // positive size.
        QWidgetList candidates{window};
        const auto children = window->findChildren<QWidget *>();
        for (QWidget *w : children) {
            // Widgets belonging to another window, such as a child dialog, are left out. That
            // dialog is picked as a window of its own.
            if (w->isVisible() && w->isEnabled() && w->window() == window)
                candidates << w;
        }
        return candidates.at(random.bounded(candidates.size()));
    }

    QPoint randomPoint(const QWidget *w)
    {
        // bounded needs a positive bound, so a widget of zero width or height yields coordinate 0.
        return {int(random.bounded(std::max(1, w->width()))),
                int(random.bounded(std::max(1, w->height())))};
    }

    // Gives the class, the object name (possibly empty) and the window title for the journal.
    static QString name(const QWidget *w)
    {
        return QString::fromLatin1(w->metaObject()->className()) + u" "_s + w->objectName() +
               u" in "_s + w->window()->windowTitle();
    }

    void act()
    {
        QWidget *window = randomWindow();
        if (!window)
            return;
        windowsSeen.insert(QString::fromLatin1(window->metaObject()->className()));
        // File and print dialogs get a complete answer instead of a random input, so the flow that
        // opened them goes on.
        if (auto *files = qobject_cast<QFileDialog *>(window))
            return answerFileDialog(files);
        if (auto *print = qobject_cast<QPrintDialog *>(window))
            return answerPrintDialog(print);
        QWidget *target = randomWidget(window);
        // Reading kind as percent: 30 click, 4 double click, 3 right click, 23 key, 6 paste, 4
        // drop, 3 typing, 3 drag, 4 resize, 3 close, 3 tab switch and 14 menu action.
        const int kind = int(random.bounded(100));
        if (kind < 30) {
            const QPoint at = randomPoint(target);
            note(u"click "_s + name(target));
            QTest::mouseClick(target, Qt::LeftButton, {}, at);
        } else if (kind < 34) {
            note(u"double click "_s + name(target));
            QTest::mouseDClick(target, Qt::LeftButton, {}, randomPoint(target));
        } else if (kind < 37) {
            note(u"right click "_s + name(target));
            const QPoint at = randomPoint(target);
            // The context menu event is sent directly; no mouse button is pressed.
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
            QApplication::sendEvent(target, &menu);
        } else if (kind < 60) {
            const Key &key = keys[random.bounded(int(std::size(keys)))];
            // Keys go to the focus widget only if it lies in the chosen window. Otherwise they go
            // to the target, so focus in another window does not redirect them.
            QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : target;
            if (to->window() != window)
                to = target;
            note(u"key %1 mod %2 to "_s.arg(key.key).arg(int(key.modifiers)) + name(to));
            QTest::keyClick(to, Qt::Key(key.key), key.modifiers);
        } else if (kind < 66) {
            // The clipboard takes ownership of the new data before the paste shortcut is sent.
            QApplication::clipboard()->setMimeData(oddClipboard(random));
            QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : target;
            if (to->window() != window)
                to = target;
            note(u"paste to "_s + name(to));
            QTest::keyClick(to, Qt::Key_V, Qt::ControlModifier);
        } else if (kind < 70) {
            drop(target);
        } else if (kind < 73) {
            note(u"type into "_s + name(target));
            // Sends a letter with an umlaut, a space, a tab and a digit, one key at a time.
            QTest::keyClicks(target, u"Ä b\t7"_s);
        } else if (kind < 76) {
            note(u"drag in "_s + name(target));
            mdragging = true;
            // The press or a move can delete the target, for example by closing its window, so
            // each later step checks the pointer.
            const QPointer<QWidget> alive(target);
            const QPoint from = randomPoint(target);
            QTest::mousePress(target, Qt::LeftButton, {}, from);
            if (alive)
                QTest::mouseMove(target, from + QPoint(5, 5));
            if (alive)
                QTest::mouseMove(target, randomPoint(target));
            // A nested tick may already have released the button during a drag loop and cleared
            // the flag.
            if (mdragging && alive) {
                mdragging = false;
                QTest::mouseRelease(target, Qt::LeftButton, {}, randomPoint(target));
            }
        } else if (kind < 80) {
            // Modal windows and popups are never resized.
            if (window->isModal() || window->windowType() == Qt::Popup)
                return;
            // Widths range from 200 to 1599 and heights from 150 to 1049.
            const QSize size(200 + int(random.bounded(1400)), 150 + int(random.bounded(900)));
            note(u"resize %1x%2 "_s.arg(size.width()).arg(size.height()) + name(window));
            window->resize(size);
        } else if (kind < 83) {
            if (window == f.window)
                return; // closing the console ends the program: other tests do that
            note(u"close "_s + name(window));
            window->close();
        } else if (kind < 86) {
            note(u"switch tab"_s);
            // 1 - index switches between tab 0 and tab 1.
            f.window->mainPanel->setCurrentIndex(1 - f.window->mainPanel->currentIndex());
        } else {
            menuAction();
        }
    }

    // Sends enter, move and drop in order, and stops if an event deletes the target. The data
    // outlives all three events.
    void drop(QWidget *target)
    {
        note(u"drop on "_s + name(target));
        std::unique_ptr<QMimeData> data(oddClipboard(random));
        const QPoint at = randomPoint(target);
        const QPointer<QWidget> alive(target);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        if (!alive)
            return;
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        if (!alive)
            return;
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                           {});
        QApplication::sendEvent(target, &dropped);
    }

    void menuAction()
    {
        // Menu actions are triggered only when nothing stands above the console.
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        // Picks uniformly among these twelve actions. Quit is not among them.
        const MainMenuBar &bar = *MainMenuBar::shared();
        const QList<QAction *> actions = {
            bar.FileImport, bar.FileExport,       bar.FilePrintCards,     bar.FileSurvey,
            bar.FileRemote, bar.BeamerOpenWindow, bar.TechnikCheckAction, bar.HelpGuide,
            bar.HelpAbout,  bar.EditPaste,        bar.EditUndo,           bar.EditSelectAll};
        QAction *action = actions.at(random.bounded(actions.size()));
        note(u"menu "_s + action->text());
        action->trigger();
    }

    void answerFileDialog(QFileDialog *dialog)
    {
        // A quarter of file dialogs are cancelled, and every one is cancelled when there is no
        // file to offer.
        if (random.bounded(4) == 0 || mopenable.isEmpty()) {
            note(u"file dialog: cancel"_s);
            dialog->reject();
            return;
        }
        QString path;
        // Save dialogs get out.csv or out.json in the temporary directory; open dialogs get one of
        // the prepared files.
        if (dialog->acceptMode() == QFileDialog::AcceptSave)
            path = mfiles + (random.bounded(2) ? u"/out.csv"_s : u"/out.json"_s);
        else
            path = mopenable.at(random.bounded(mopenable.size()));
        note(u"file dialog: "_s + path);
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    }

    void answerPrintDialog(QPrintDialog *dialog)
    {
        // Half of print dialogs are cancelled. The other half print to a PDF in the temporary
        // directory, so no printer is needed.
        if (random.bounded(2) == 0) {
            note(u"print dialog: cancel"_s);
            dialog->reject();
            return;
        }
        note(u"print dialog: to a PDF"_s);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(mfiles + u"/karten.pdf"_s);
        dialog->accept();
    }

    // The promises the monkey can check from outside.
    void check()
    {
        // Once broken, no further check runs.
        if (!broken.isEmpty())
            return;
        // Every open modal window can be seen and reached.
        if (QWidget *modal = QApplication::activeModalWidget()) {
            if (!modal->isVisible() || modal->isMinimized())
                broken = u"a modal window is hidden: "_s + name(modal);
        }
        if (QApplication::activeModalWidget())
            return; // a dialog may hold a change not yet stored
        // Serialises the questions and both game names and compares the bytes with the stored
        // file, so an unsaved or wrongly saved change fails the check.
        const QByteArray inMemory =
            QuestionSetFile::toBytes(f.app->questions, f.app->gameName1, f.app->gameName2);
        if (f.fileBytes() != inMemory)
            broken = u"the file differs from the set in memory"_s;
    }

    ConsoleFixture &f;
    QRandomGenerator random;
    // The temporary directory that both files and outputs use.
    QString mfiles;
    QStringList mopenable;
    QElapsedTimer mdeadline;
    qint64 mbudget = 0;
    int mactions = 0;
    bool mdone = false;
    // Set before a drag's press and cleared by whichever step releases the button.
    bool mdragging = false;
};

// Files the file dialogs offer: a question set's CSV with odd rows, a
// survey, a picture, an empty file, a set file.
void makeFiles(const QString &dir)
{
    // CSV rows with formula-like cells, a quoted newline and semicolon, empty cells and a lone
    // tab.
    writeFile(dir + u"/fragen.csv"_s,
              "Frage;Multiplikator;Antwort 1;Anzahl 1;Antwort 2;Anzahl 2\r\n"
              "das man isst;1;Torte;38;'+1;25\r\n"
              "=1+1;9;x;120;;\r\n"
              "\"zwei\nZeilen\";2;\"a;b\";3;\t;4\r\n");
    // Survey rows with a case and trailing-space variant of an answer, an empty cell, and a last
    // row with a 600-character cell.
    writeFile(dir + u"/umfrage.csv"_s, "Zeitstempel;Was isst man?;Wohin fährt man?\r\n"
                                       "03.05.2026 14:22;Torte;Italien\r\n"
                                       "03.05.2026 14:23;torte ;\r\n"
                                       "03.05.2026 14:24;Buffet;Italien\r\n" +
                                           QByteArray(";") + QByteArray(600, 'y') + ";z\r\n");
    // The explicit length of 16 keeps the embedded NUL bytes, which the plain char pointer
    // constructor would stop at.
    writeFile(dir + u"/bild.png"_s, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    writeFile(dir + u"/leer.csv"_s, QByteArray());
    // A set with no questions and two game names.
    writeFile(dir + u"/satz.json"_s, QuestionSetFile::toBytes({}, u"TRAU"_s, u"WETTE"_s));
}

void runMonkey(quint32 seed)
{
    // qEnvironmentVariableIntValue gives 0 for a value that is not a number, and a budget of 0
    // stops at the first tick.
    const qint64 seconds = qEnvironmentVariableIsSet("MONKEY_SECONDS")
                               ? qEnvironmentVariableIntValue("MONKEY_SECONDS")
                               : 12;
    qInfo("monkey: seed %u for %lld s", seed, qlonglong(seconds));
    {
        // The watchdog may read the journal concurrently, so the reset holds the lock.
        const QMutexLocker lock(&journalLock);
        journal.clear();
        journalSeed = seed;
    }
    // Declared before the fixture, so the fixture is destroyed first and the directory is removed
    // only after it.
    QTemporaryDir files;
    makeFiles(files.path());
    ConsoleServices services;
    services.remoteAddresses = loopbackOnly;
    ConsoleFixture f({}, services);
    // Quitting ends the program, and the console with it: other tests do that.
    MainMenuBar::shared()->FileQuit->setEnabled(false);
    // Resets the clock after the fixture is built, so the time spent building it and any earlier
    // run does not count as silence.
    lastTick = sinceStart.elapsed();
    Monkey monkey(f, seed, files.path());
    const int actions = monkey.run(seconds * 1000);
    QVERIFY2(monkey.broken.isEmpty(),
             qPrintable(u"seed %1: %2 after\n  %3"_s.arg(seed).arg(monkey.broken, lastActions())));
    QVERIFY2(!QApplication::activeModalWidget(), "a modal window stayed open");
    // Besides matching memory, the stored file must still parse without a problem.
    QCOMPARE(QuestionSetFile::parse(f.fileBytes()).problem, QuestionSetFile::Problem::None);
    QStringList seen(monkey.windowsSeen.cbegin(), monkey.windowsSeen.cend());
    seen.sort();
    qInfo("monkey: seed %u, %d actions, %lld questions, in %s", seed, actions,
          qlonglong(f.app->questions.size()), qPrintable(seen.join(u", "_s)));
    // Every window but the console goes, as when the host quits; what asks
    // first is answered.
    ModalAnswerer answerer;
    // Closing the windows here may raise boxes, which the answerer above handles while it lives.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w != f.window && w->isVisible())
            w->close();
    }
    // Lets the events queued by the closes run before the answerer and the fixture are destroyed.
    QTest::qWait(50);
}

} // namespace

// fixedSeeds replays the seeds in the table, and soak runs one new seed only under MONKEY_SOAK. A
// watchdog thread spans the whole test case.
class tst_Monkey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        sinceStart.start();
        lastTick = 0;
        mwatchdog.start();
    }
    void cleanupTestCase()
    {
        // The thread must end before the Watchdog object is destroyed, so stop is set and then
        // waited for.
        mwatchdog.stop = true;
        mwatchdog.wait();
    }

    void fixedSeeds_data()
    {
        QTest::addColumn<quint32>("seed");
        // A soak run adds no rows, and fixedSeeds skips itself.
        if (qEnvironmentVariableIsSet("MONKEY_SOAK"))
            return;
        // Every seed that once found a fault stays here.
        // 762977384: a huge pasted line held the survey window for minutes.
        for (quint32 seed : {20261213u, 7u, 762977384u})
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void fixedSeeds()
    {
        if (qEnvironmentVariableIsSet("MONKEY_SOAK"))
            QSKIP("a soak run: a new seed only");
        QFETCH(quint32, seed);
        runMonkey(seed);
    }

    void soak()
    {
        if (!qEnvironmentVariableIsSet("MONKEY_SOAK"))
            QSKIP("only in `make monkey`");
        // MONKEY_SEED replays a given seed; toUInt gives 0 for a value that is not a number.
        // Without it, the seed comes from a secure generator.
        const quint32 seed = qEnvironmentVariableIsSet("MONKEY_SEED")
                                 ? qEnvironmentVariable("MONKEY_SEED").toUInt()
                                 : QRandomGenerator::securelySeeded().generate();
        runMonkey(seed);
    }

private:
    Watchdog mwatchdog;
};

QTEST_MAIN(tst_Monkey)
#include "tst_monkey.moc"
