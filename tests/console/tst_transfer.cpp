// Importing, exporting and printing cards through the console, with real
// files in a temporary folder and the cards' PDF read back with pdftotext.
#include "ConsoleFixture.h"
#include "Files.h"
#include "Loading.h"
#include "ModalAnswerer.h"
#include "console/ui/MainMenuBar.h"
#include "questions/QuestionExport.h"
#include "questions/QuestionSetFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// The starting set for most tests: two questions (one with an answer, one without) and two title
// lines. The append summary's "2 vorhandenen Fragen" and the captions "Alt eins" and "Alt zwei"
// checked after imports come from here.
const QByteArray twoQuestions =
    R"({"questions":[{"pointModifier":1,"caption":"Alt eins","answers":[{"amount":10,"caption":"a"}]},)"
    R"({"pointModifier":2,"caption":"Alt zwei","answers":[]}],"gameName1":"TRAU","gameName2":"WETTE"})";

// Parses a set file's bytes and returns the question captions in stored order. Tests can then
// check order and content after an import without comparing whole files.
QStringList captions(const QByteArray &file)
{
    QStringList out;
    for (const QuestionPtr &q : QuestionSetFile::parse(file).questions)
        out << q->Caption();
    return out;
}

// The text of one quarter of an A4 page of a PDF (0 top left, 1 top right,
// 2 bottom left, 3 bottom right), or of the whole page, with its lines laid
// out as on paper.
QString pdfText(const QString &path, int page, int quarter = -1)
{
    // -layout keeps the lines as they stand on paper. -f and -l set to the same number limit the
    // output to that page. UTF-8 output lets the umlauts be compared as written.
    QStringList args{u"-layout"_s,          u"-enc"_s, u"UTF-8"_s,           u"-f"_s,
                     QString::number(page), u"-l"_s,   QString::number(page)};
    // Crops to one quarter: the column is quarter % 2 and the row is quarter / 2, each half of A4
    // by integer division (297 by 421). For example, quarter 3 gives -x 297 -y 421, the bottom
    // right; quarter 2 gives -x 0 -y 421.
    if (quarter >= 0) {
        const int w = 595 / 2; // A4 in points
        const int h = 842 / 2;
        args << u"-x"_s << QString::number(quarter % 2 * w) << u"-y"_s
             << QString::number(quarter / 2 * h) << u"-W"_s << QString::number(w) << u"-H"_s
             << QString::number(h);
    }
    // "-" sends the text to standard output, which is read back below.
    args << path << u"-"_s;
    QProcess p;
    p.start(u"pdftotext"_s, args);
    // Gives an empty string if pdftotext does not finish within 30 s or exits with an error. The
    // caller's startsWith check then fails and shows the empty card.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the "Pages:" line from pdfinfo. Gives -1 if the tool does not finish or prints no such
// line, so a page-count comparison fails instead of reading garbage. Unlike pdfText, the exit code
// is not checked.
int pdfPages(const QString &path)
{
    QProcess p;
    p.start(u"pdfinfo"_s, {path});
    if (!p.waitForFinished(30000))
        return -1;
    const auto match = QRegularExpression(u"Pages:\\s+(\\d+)"_s)
                           .match(QString::fromUtf8(p.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}
} // namespace

// Each private slot is one test case. A slot ending in _data supplies the rows for the test of the
// same name, read there with QFETCH.
class tst_Transfer : public QObject
{
    Q_OBJECT

private slots:
    // Entries without a shortcut still get the space before their empty shortcut text, which is
    // why the expected "Umfrage auswerten… " ends in a space.
    void menuItemsAfterTheExistingOnes()
    {
        ConsoleFixture f(twoQuestions);
        MainMenuBar *bar = MainMenuBar::shared();
        QStringList items;
        const auto actions = bar->FileMenu->actions();
        for (const QAction *a : actions)
            items << (a->isSeparator() ? u"-"_s : a->text() + u' ' + a->shortcut().toString());
        QCOMPARE(actions.value(0), bar->FileQuit);
        // Quit is checked by identity above, so only the entries after it are compared, in order.
        items.removeFirst();
        QCOMPARE(items,
                 (QStringList{u"-"_s, u"Fragen importieren… Ctrl+I"_s,
                              u"Fragen exportieren… Ctrl+Shift+E"_s,
                              u"Moderationskarten drucken… Ctrl+P"_s, u"Umfrage auswerten… "_s,
                              u"Live-Umfrage… "_s, u"Fernbedienung… Ctrl+R"_s}));
    }

    // The summary comes before anything changes; "Anhängen" is the default.
    void importAppendsAfterTheSummary()
    {
        ConsoleFixture f(twoQuestions);
        const QString csv = f.folder.filePath(u"Fragen.csv"_s);
        writeFile(csv, "Frage;Multiplikator;Antwort 1;Anzahl 1\r\n"
                       "Neu;3;Ja;60\r\n"
                       "Kaputt;1;Nein;120\r\n");
        // With no button named, the box's default is pressed, which here is "Anhängen".
        ModalAnswerer answerer; // the default button
        // Selected before the import so the check below shows the selection stays on row 1 after
        // rows are added.
        f.window->prepareQuestions->selectRow(1);
        QVERIFY(importFile(f.window->fileActions(), csv));
        QCOMPARE(answerer.texts, QStringList{u"1 Frage gelesen aus „Fragen.csv“."_s});
        QVERIFY(answerer.informativeTexts.value(0).startsWith(
            u"1 Zeile wurde ausgelassen:\nZeile 3: Anzahl 120 liegt nicht zwischen 1 und 99\n\n"
            u"„Anhängen“ setzt sie hinter die 2 vorhandenen Fragen."_s));
        QCOMPARE(captions(f.fileBytes()), (QStringList{u"Alt eins"_s, u"Alt zwei"_s, u"Neu"_s}));
        QCOMPARE(f.window->prepareQuestions->model()->rowCount(), 3);
        // The appended third row shows the 3 from the CSV's Multiplikator column.
        QCOMPARE(ConsoleFixture::cell(f.window->prepareQuestions, 2, 1), u"3"_s);
        QCOMPARE(f.window->prepareQuestions->selectedRow(), 1);
        // Appending leaves no copy of the old file beside the set, unlike replacing.
        QCOMPARE(QDir(f.folder.path()).entryList({u"database.dat*"_s}),
                 QStringList{u"database.dat"_s});
    }

    // While a file is read, the menu entry waits and a second file is not
    // read on top of it.
    void importReadsOneFileAtATime()
    {
        ConsoleFixture f(twoQuestions);
        const QString csv = f.folder.filePath(u"Fragen.csv"_s);
        writeFile(csv, "Frage;Multiplikator;Antwort 1;Anzahl 1\r\nNeu;3;Ja;60\r\n");
        ModalAnswerer answerer; // the default button
        QuestionFileActions &actions = f.window->fileActions();
        // The spy is connected before the import starts, so an early importFinished is still
        // counted.
        QSignalSpy finished(&actions, &QuestionFileActions::importFinished);
        // Called directly rather than through importFile so that the state while the file is being
        // read can be observed.
        QVERIFY(actions.importQuestionsFrom(csv));
        QVERIFY(actions.isImporting());
        QVERIFY(!MainMenuBar::shared()->FileImport->isEnabled());
        // A second request during the import is refused.
        QVERIFY(!actions.importQuestionsFrom(csv));
        QVERIFY(finished.wait(20000));
        // The short wait must see no second emission, so the refused call did not queue another
        // import.
        QVERIFY(!finished.wait(200)); // and no second outcome
        QVERIFY(MainMenuBar::shared()->FileImport->isEnabled());
        QCOMPARE(answerer.texts, QStringList{u"1 Frage gelesen aus „Fragen.csv“."_s});
        QCOMPARE(captions(f.fileBytes()), (QStringList{u"Alt eins"_s, u"Alt zwei"_s, u"Neu"_s}));
    }

    // "Ersetzen" keeps the old file beside the new one; the title lines of a
    // set from another machine come along when ticked.
    void importReplacesKeepingTheOldFile()
    {
        ConsoleFixture f(twoQuestions);
        const QByteArray before = f.fileBytes();
        const QString json = f.folder.filePath(u"anderer-laptop.json"_s);
        writeFile(json, R"({"questions":[{"pointModifier":1,"caption":"Von drüben","answers":[]}],)"
                        R"("gameName1":"HOCH","gameName2":"ZEIT"})");
        // "Ersetzen" is pressed. The ticked check box carries over the file's title lines, checked
        // in the two name fields below.
        ModalAnswerer answerer(u"Ersetzen"_s);
        answerer.setCheckBox(true);
        QVERIFY(importFile(f.window->fileActions(), json));
        QCOMPARE(captions(f.fileBytes()), QStringList{u"Von drüben"_s});
        QCOMPARE(f.window->gameName1Field->text(), u"HOCH"_s);
        QCOMPARE(f.window->gameName2Field->text(), u"ZEIT"_s);
        const QStringList kept =
            QDir(f.folder.path()).entryList({u"database.dat.before-import-*"_s});
        QCOMPARE(kept.size(), 1);
        // The copy's name must end in two digit groups of eight and six. Exactly one copy must
        // exist, and it must hold the bytes from before the import.
        QVERIFY(QRegularExpression(u"^database\\.dat\\.before-import-\\d{8}-\\d{6}$"_s)
                    .match(kept.first())
                    .hasMatch());
        QCOMPARE(readFile(f.folder.filePath(kept.first())), before);
        QCOMPARE(answerer.texts.constLast(),
                 u"Die Fragensammlung wurde ersetzt. Die bisherige ist aufbewahrt als:\n"_s +
                     f.folder.filePath(kept.first()));
    }

    // Two folders, the second with hyphens in its folder names, where a line break inside the path
    // could otherwise fall.
    void keptPathStandsOnOneLine_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("the data folder")
            << u"/home/anna/.local/share/de.regiemonitor.Regiemonitor"_s;
        QTest::newRow("a deep folder with hyphens")
            << u"/media/anna/USB-STICK/Hochzeit-Anna-und-Ben"_s;
    }

    // The kept file's path in a box is read on one line, not broken inside
    // the file's name at one of its hyphens.
    void keptPathStandsOnOneLine()
    {
        QFETCH(QString, folder);
        ConsoleFixture f;
        const QString path = folder + u"/database.dat.before-import-20261214-024500"_s;
        int labelWidth = -1;
        int pathWidth = 0;
        // Polls every 20 ms for a visible QMessageBox while MessageBox::show is showing it. If the
        // timer never fires during the call, labelWidth stays -1 and the check fails.
        QTimer look;
        look.setInterval(20);
        connect(&look, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Stopped first so a later tick cannot act on a box that is already closing.
            look.stop();
            // The message box's text label, looked up by the object name Qt gives it.
            auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_s);
            // If the label's inner width is at least the path's advance in the label's font, the
            // path fits on one line.
            labelWidth = label->contentsRect().width();
            pathWidth = label->fontMetrics().horizontalAdvance(path);
            box->accept();
        });
        look.start();
        MessageBox::show(f.window, u"Die Fragensammlung wurde ersetzt. Die bisherige ist "
                                   u"aufbewahrt als:\n"_s +
                                       path);
        QVERIFY2(labelWidth >= pathWidth,
                 qPrintable(u"%1 px for a path of %2 px"_s.arg(labelWidth).arg(pathWidth)));
    }

    // The host's and the guests' words are shown as they stand: an "&" is
    // no shortcut mark, and "<b>" no markup.
    void textsShownAsText_data()
    {
        QTest::addColumn<QString>("gameName");
        QTest::addColumn<QString>("caption");
        QTest::newRow("ampersand") << u"Hochzeit Müller & Schäfer"_s << u"Salz & Pfeffer"_s;
        QTest::newRow("markup") << u"<b>Fett</b>"_s << u"<i>Sekt</i> & <u>Selters</u>"_s;
        // Doubled ampersands and an entity-like "&lt" must also appear unchanged.
        QTest::newRow("two ampersands") << u"A && B"_s << u"&&&lt"_s;
    }
    void textsShownAsText()
    {
        QFETCH(QString, gameName);
        QFETCH(QString, caption);
        ConsoleFixture f(twoQuestions);
        const QString json = f.folder.filePath(u"feier.json"_s);
        QFile file(json);
        QVERIFY(file.open(QIODevice::WriteOnly));
        auto question = std::make_shared<Question>();
        question->setCaption(caption);
        // A set file made by the program's own export with one question, so the game names and
        // caption reach the import exactly as given.
        file.write(QuestionExport::toJson({question}, gameName, u"Zwei"_s));
        file.close();
        // "Abbrechen" is pressed for both imports below, so neither changes the set. Only the
        // shown texts are checked.
        ModalAnswerer answerer(u"Abbrechen"_s);
        QVERIFY(importFile(f.window->fileActions(), json));
        // The check box and text must show the raw strings, with no ampersand dropped and no tag
        // interpreted.
        QCOMPARE(answerer.shownCheckBoxes,
                 QStringList{u"Spielnamen übernehmen („"_s + gameName + u"“ / „Zwei“)"_s});
        QCOMPARE(answerer.shownTexts, QStringList{u"1 Frage gelesen aus „feier.json“."_s});

        // A summary that quotes a caption.
        const QString csv = f.folder.filePath(u"fragen.csv"_s);
        // The second row's answer has an empty amount, so it is left out and the summary quotes
        // its caption.
        writeFile(csv, "Frage;1;a;2\r\nZweite;1;" + caption.toUtf8() + ";\r\n");
        QVERIFY(importFile(f.window->fileActions(), csv));
        QVERIFY2(answerer.shownInformativeTexts.constLast().startsWith(
                     u"1 Zeile wurde ausgelassen:\nZeile 2: Antwort „"_s + caption +
                     u"“ hat keine Anzahl\n"_s),
                 qPrintable(answerer.shownInformativeTexts.constLast()));
    }

    // Cancelling, and every file that cannot be imported, change nothing.
    void nothingChanges_data()
    {
        // The button is empty in rows where the message is the only box and no choice is asked
        // for.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("Abbrechen")
            << QByteArray("Neu;1\n") << u"Abbrechen"_s << u"1 Frage gelesen aus „datei“."_s;
        QTest::newRow("no usable row")
            << QByteArray("Neu;9\n") << QString()
            << u"In der Datei steht keine Frage, die übernommen werden kann.\n\n"
               u"Es wurde nichts geändert."_s;
        QTest::newRow("neither format")
            << QByteArray("\x7F"
                          "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                          16)
            << QString()
            << u"Die Datei ist weder eine CSV-Datei noch eine Fragensammlung dieses "
               u"Programms.\n\nEs wurde nichts geändert."_s;
    }
    void nothingChanges()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, button);
        QFETCH(QString, message);
        ConsoleFixture f(twoQuestions);
        // Snapshot for the checks that neither the file, the table nor the folder changed.
        const QByteArray before = f.fileBytes();
        const QString path = f.folder.filePath(u"datei"_s);
        writeFile(path, content);
        ModalAnswerer answerer(button);
        QVERIFY(importFile(f.window->fileActions(), path));
        QCOMPARE(answerer.texts, QStringList{message});
        QCOMPARE(f.fileBytes(), before);
        QCOMPARE(f.window->prepareQuestions->model()->rowCount(), 2);
        // No copy of the old set appears when nothing is imported.
        QCOMPARE(QDir(f.folder.path()).entryList({u"database.dat*"_s}),
                 QStringList{u"database.dat"_s});
    }

    // Exported and imported on another console, the set is the same.
    void exportThenImportElsewhere_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("CSV") << u"fragen.csv"_s;
        QTest::newRow("JSON") << u"fragen.json"_s;
    }
    void exportThenImportElsewhere()
    {
        QFETCH(QString, name);
        // The exporting console's own saved set. Comparing it with the importing console's saved
        // set after replacing shows the export kept everything.
        QByteArray exported;
        QTemporaryDir out;
        const QString path = out.filePath(name);
        {
            // The block ends f before g is built, so only one console exists at a time.
            ConsoleFixture f; // the default set
            ModalAnswerer told;
            QVERIFY(f.window->fileActions().exportQuestionsTo(path));
            QCOMPARE(told.texts, QStringList{u"Die Fragen wurden exportiert:\n"_s + path});
            exported = f.fileBytes();
        }
        // g starts from an empty set, and "Ersetzen" makes it exactly the imported one.
        ConsoleFixture g(R"({"questions":[]})");
        ModalAnswerer answerer(u"Ersetzen"_s);
        QVERIFY(importFile(g.window->fileActions(), path));
        QCOMPARE(g.fileBytes(), exported);
    }

    // The set, the round file and the lock are never an export's target,
    // under whatever name, link or mount they are reached.
    void exportNeverOverwritesTheProgramsFiles_data()
    {
        // Eight ways to reach the program's own files: directly, by symbolic or hard link, through
        // a linked folder or a bind mount, and a file that does not exist yet.
        QTest::addColumn<QString>("target");
        QTest::newRow("the set") << u"set"_s;
        QTest::newRow("a link to the set") << u"link"_s;
        QTest::newRow("a hard link to the set") << u"hard link"_s;
        QTest::newRow("the set through a linked folder") << u"linked folder"_s;
        QTest::newRow("the set through a bind mount") << u"bind mount"_s;
        QTest::newRow("a link to round.json") << u"round link"_s;
        QTest::newRow("round.json before it exists") << u"round"_s;
        QTest::newRow("the lock file") << u"lock"_s;
    }
    void exportNeverOverwritesTheProgramsFiles()
    {
        QFETCH(QString, target);
        ConsoleFixture f(twoQuestions);
        const QString folder = f.folder.path();
        // Both files are given content so that any overwrite shows in the comparisons below.
        writeFile(folder + u"/round.json"_s, "{}");
        writeFile(folder + u"/regiemonitor.lock"_s, "1\nregiemonitor\nhier\n");
        QTemporaryDir elsewhere;
        QString path = elsewhere.filePath(u"fragen.csv"_s);
        if (target == u"set"_s) {
            path = f.app->filePath();
        } else if (target == u"link"_s) {
            QVERIFY(QFile::link(f.app->filePath(), path));
        } else if (target == u"hard link"_s) {
            // POSIX link() returns 0 on success. The names are encoded as the file system expects.
            QCOMPARE(::link(QFile::encodeName(f.app->filePath()).constData(),
                            QFile::encodeName(path).constData()),
                     0);
        } else if (target == u"linked folder"_s) {
            QVERIFY(QFile::link(folder, elsewhere.filePath(u"daten"_s)));
            path = elsewhere.filePath(u"daten/database.dat"_s);
        } else if (target == u"bind mount"_s) {
            const QString mount = elsewhere.filePath(u"mount"_s);
            QVERIFY(QDir().mkpath(mount));
            // Bind-mounting needs privileges that a test run may lack, so the case is skipped
            // instead of failing.
            if (QProcess::execute(u"mount"_s, {u"--bind"_s, folder, mount}) != 0)
                QSKIP("cannot bind-mount here");
            path = mount + u"/database.dat"_s;
        } else if (target == u"round link"_s) {
            QVERIFY(QFile::link(folder + u"/round.json"_s, path));
        } else if (target == u"round"_s) {
            // round.json is removed so the export targets a name that does not exist yet.
            QVERIFY(QFile::remove(folder + u"/round.json"_s));
            path = folder + u"/round.json"_s;
        } else {
            path = folder + u"/regiemonitor.lock"_s;
        }
        // Unmounts however the test ends. Declared after `elsewhere`, it runs before that folder's
        // recursive removal, which otherwise would delete the set's real files through the mount.
        const auto unmount = qScopeGuard([&] {
            if (target == u"bind mount"_s)
                QProcess::execute(u"umount"_s, {elsewhere.filePath(u"mount"_s)});
        });
        const QByteArray set = f.fileBytes();
        const QByteArray round = readFile(folder + u"/round.json"_s);
        const QByteArray lock = readFile(folder + u"/regiemonitor.lock"_s);
        ModalAnswerer answerer;
        // Must refuse with exactly one message, whatever the route to the file.
        QVERIFY(!f.window->fileActions().exportQuestionsTo(path));
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(answerer.texts.first().startsWith(u"In eine Datei, die das Programm selbst "
                                                  u"führt"_s));
        QCOMPARE(f.fileBytes(), set);
        QCOMPARE(readFile(folder + u"/round.json"_s), round);
        QCOMPARE(readFile(folder + u"/regiemonitor.lock"_s), lock);
        // In the "round" case the refused export must not create round.json. In every other case
        // it is still there.
        QCOMPARE(QFileInfo::exists(folder + u"/round.json"_s), target != u"round"_s);
    }

    void exportThatCannotBeWrittenSaysWhy()
    {
        ConsoleFixture f(twoQuestions);
        ModalAnswerer answerer;
        // The subfolder "fehlt" does not exist, so the file cannot be created.
        QVERIFY(!f.window->fileActions().exportQuestionsTo(f.folder.filePath(u"fehlt/x.csv"_s)));
        // The first line of the message is fixed, and the reason below it must say the folder is
        // missing.
        QCOMPARE(answerer.texts.value(0).section(u'\n', 0, 0),
                 u"Die Datei konnte nicht geschrieben werden:"_s);
        QVERIFY(answerer.texts.value(0).contains(u"fehlt und kann nicht angelegt werden"_s));
    }

    // The cards as printed to a PDF: one per question in the set's order,
    // four to a page, umlauts intact, answers in the board's order with
    // their numbers, the sum, and long texts whole: set smaller on a card,
    // or on a page of their own.
    void cardsPrintedToPdf()
    {
        // Builds space-separated words "WortN" for N from `from` to `to`. Here that gives 150
        // words for card 5 and 1500 for card 7.
        const auto words = [](int from, int to) {
            QStringList w;
            for (int i = from; i <= to; ++i)
                w << u"Wort"_s + QString::number(i);
            return w.join(u' ');
        };
        const QString longCaption = words(1, 150);
        const QString hugeCaption = words(1001, 2500);
        // Built by hand. The captions contain no quote or backslash, so no JSON escaping is
        // needed.
        QByteArray set = "{\"questions\":[";
        for (int i = 1; i <= 7; ++i) {
            if (i > 1)
                set += ',';
            const QString caption =
                i == 5   ? longCaption
                : i == 7 ? hugeCaption
                         : u"Frage Nummer "_s + QString::number(i) + u": Süßes, Äpfel und Öl"_s;
            // The multipliers are 1 + i % 3: questions 1 to 7 get 2, 3, 1, 2, 3, 1, 2. The answers
            // are stored smallest first (7, then 41).
            set += "{\"pointModifier\":" + QByteArray::number(1 + i % 3) + ",\"caption\":\"" +
                   caption.toUtf8() +
                   "\",\"answers\":[{\"amount\":7,\"caption\":\"Größte Überraschung\"},"
                   "{\"amount\":41,\"caption\":\"Bräutigam\"}]}";
        }
        set += "]}";
        ConsoleFixture f(set);

        const QString pdf = f.folder.filePath(u"karten.pdf"_s);
        // A PDF file on A4 at high resolution. A4 matches the quarters pdfText crops.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        ModalAnswerer told;
        f.window->fileActions().printModerationCards(printer);
        QCOMPARE(told.texts,
                 QStringList{u"Die Moderationskarten wurden als Datei gespeichert:\n"_s + pdf});

        // Cards 1 to 4 on page 1, 5 and 6 on page 2, the huge one alone on page 3.
        QCOMPARE(pdfPages(pdf), 3);
        // On the card the answers are ranked largest first, with their numbers and the sum 7 + 41
        // = 48. The $ requires the sum to end the card's text.
        const QRegularExpression ranked(
            u"1\\. Bräutigam 41 2\\. Größte Überraschung 7 Summe der Leute: 48$"_s);
        for (int i = 1; i <= 7; ++i) {
            // Card i sits on page 1 + (i-1)/4 in quarter (i-1)%4. For example, card 5 is page 2,
            // top left, and card 6 is page 2, top right. Card 7 takes all of page 3. simplified()
            // joins the wrapped lines into one string.
            const QString card =
                (i == 7 ? pdfText(pdf, 3) : pdfText(pdf, 1 + (i - 1) / 4, (i - 1) % 4))
                    .simplified();
            const QString caption =
                i == 5   ? longCaption
                : i == 7 ? hugeCaption
                         : u"Frage Nummer "_s + QString::number(i) + u": Süßes, Äpfel und Öl"_s;
            // For example, card 5 gives "Frage 5 von 7 Multiplikator: 3 ". The full caption must
            // follow it, so a long text may not be cut.
            const QString heading = u"Frage "_s + QString::number(i) + u" von 7 Multiplikator: "_s +
                                    QString::number(1 + i % 3) + u' ';
            QVERIFY2(card.startsWith(heading + caption + u' '), qPrintable(card.left(300)));
            QVERIFY2(ranked.match(card).hasMatch(), qPrintable(card.right(200)));
        }
    }
};

// Creates the application and runs the test slots. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(tst_Transfer)
#include "tst_transfer.moc"
