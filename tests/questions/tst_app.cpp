#include "Files.h"
#include "MessageRecorder.h"
#include "TmpfsMount.h"
#include "board/BeamerControlHolder.h"
#include "files/BackgroundWriter.h"
#include "files/KeptFiles.h"
#include "questions/App.h"
#include "questions/QuestionSetFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <mutex>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {
const QByteArray defaultFile =
    R"({"questions":[{"pointModifier":1,"caption":"wofür man ein Ticket braucht","answers":[{"amount":34,"caption":"Bahn"},{"amount":20,"caption":"Konzert"},{"amount":16,"caption":"Bus"},{"amount":15,"caption":"Flugzeug"},{"amount":5,"caption":"Kino"}]},{"pointModifier":1,"caption":"das Kindern gefällt","answers":[{"amount":37,"caption":"Süßigkeiten"},{"amount":23,"caption":"Kuscheltier \/ Teddy"},{"amount":14,"caption":"Spielzeug"},{"amount":3,"caption":"Fernsehen"}]},{"pointModifier":1,"caption":"das sie morgens als erstes machen","answers":[{"amount":49,"caption":"Aufstehen"},{"amount":24,"caption":"Frühstücken"},{"amount":14,"caption":"Duschen"},{"amount":9,"caption":"Toilette"},{"amount":3,"caption":"Anziehen"}]},{"pointModifier":2,"caption":"einen Beruf aus dem Gesundheitswesen","answers":[{"amount":38,"caption":"Arzt"},{"amount":25,"caption":"Krankenschwester"},{"amount":11,"caption":"Pfleger"},{"amount":5,"caption":"Apotheker"}]},{"pointModifier":3,"caption":"das man knallt","answers":[{"amount":41,"caption":"Braut"},{"amount":26,"caption":"Knaller \/ Böller"},{"amount":19,"caption":"Tür"},{"amount":1,"caption":"Bräutigam"}]}],"gameName1":"TRAU","gameName2":"WETTE"})";

QStringList unreadableCopies(const QString &folder)
{
    return QDir(folder).entryList({u"database.dat.unreadable-*"_s}, QDir::Files, QDir::Name);
}

// Records what the change broadcast tells the main window.
class FakeWindow : public QObject, public QuestionSetWindow
{
public:
    void QuestionsDataChanged() override { log << u"refresh"_s; }
    void showGameNames(const QString &a, const QString &b) override { log << a + u'|' + b; }
    QStringList log;
};
} // namespace

class tst_App : public QObject
{
    Q_OBJECT

private slots:
    void firstStartCreatesFolderAndDefaultSet()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + u"/share/de.regiemonitor.Regiemonitor"_s;
        App app(folder);
        QCOMPARE(app.gameName1, u"TRAU"_s);
        QVERIFY(!app.beamerControlHolder());
        app.load();
        QCOMPARE(readFile(folder + u"/database.dat"_s), defaultFile);
        QCOMPARE(app.questions.size(), 5);
        QCOMPARE(app.questions.at(0)->Caption(), u"wofür man ein Ticket braucht"_s);
        QCOMPARE(app.questions.at(4)->pointModifier(), 3);
        QCOMPARE(app.questions.at(1)->answers(1)->caption, u"Kuscheltier / Teddy"_s);
        QCOMPARE(app.gameName2, u"WETTE"_s);
        QVERIFY(unreadableCopies(folder).isEmpty());
    }

    // What a stored file becomes after one start.
    void startRewritesFileInOwnLayout_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("afterStart");
        QTest::newRow("no gameName1")
            << QByteArray(R"({"questions":[],"gameName2":"B"})")
            << QByteArray(R"({"questions":[],"gameName1":"TRAU","gameName2":"B"})");
        QTest::newRow("extra members dropped")
            << QByteArray(
                   R"({"v":2,"questions":[{"pointModifier":2,"x":true,"caption":"Q","answers":[]}],)"
                   R"("gameName1":"A","gameName2":"B"})")
            << QByteArray(R"({"questions":[{"pointModifier":2,"caption":"Q","answers":[]}],)"
                          R"("gameName1":"A","gameName2":"B"})");
        QTest::newRow("hand-made answer order sorted")
            << QByteArray(
                   R"({"questions":[{"pointModifier":1,"caption":"Q","answers":[)"
                   R"({"amount":5,"caption":"a"},{"amount":34,"caption":"b"},{"amount":16,"caption":"c"}]}]})")
            << QByteArray(
                   R"({"questions":[{"pointModifier":1,"caption":"Q","answers":[)"
                   R"({"amount":34,"caption":"b"},{"amount":16,"caption":"c"},{"amount":5,"caption":"a"}]}],)"
                   R"("gameName1":"TRAU","gameName2":"WETTE"})");
        QTest::newRow("question without pointModifier")
            << QByteArray(
                   R"({"questions":[{"caption":"Q","answers":[{"amount":5,"caption":"a"}]}]})")
            << QByteArray(R"({"questions":[{"pointModifier":1,"caption":"","answers":[]}],)"
                          R"("gameName1":"TRAU","gameName2":"WETTE"})");
        QTest::newRow("slashes escaped, unicode escapes read")
            << QByteArray(
                   R"({"questions":[{"pointModifier":1,"caption":"a\/b/c\u00e4","answers":[]}]})")
            << QByteArray(R"({"questions":[{"pointModifier":1,"caption":"a\/b\/cä","answers":[]}],)"
                          R"("gameName1":"TRAU","gameName2":"WETTE"})");
        QTest::newRow("byte-order mark accepted")
            << QByteArray("\xEF\xBB\xBF{\"questions\":[],\"gameName1\":\"A\",\"gameName2\":\"B\"}")
            << QByteArray(R"({"questions":[],"gameName1":"A","gameName2":"B"})");
    }
    void startRewritesFileInOwnLayout()
    {
        QFETCH(QByteArray, stored);
        QTemporaryDir tmp;
        writeFile(tmp.path() + u"/database.dat"_s, stored);
        App app(tmp.path());
        app.load();
        QTEST(readFile(app.filePath()), "afterStart");
    }

    void broadcastRefreshesWindowThenSaves()
    {
        QTemporaryDir tmp;
        auto app = std::make_unique<App>(tmp.path());
        FakeWindow window;
        app->load(); // before the window is known: only saves
        QVERIFY(window.log.isEmpty());
        app->setActiveWindow(&window);

        app->gameName1 = u"HOCH"_s;
        app->questions.removeFirst();
        app->QuestionsChanged(app->questions.first());
        QCOMPARE(window.log, (QStringList{u"refresh"_s, u"HOCH|WETTE"_s}));
        const QString path = app->filePath();
        const QByteArray saved = readFile(path);
        QVERIFY(saved.contains(R"("gameName1":"HOCH")"));
        QVERIFY(!saved.contains("Ticket"));

        // Nothing is written at the end of the run: with the file gone and a
        // change made without the broadcast, ending the run leaves no file.
        QVERIFY(QFile::remove(path));
        app->gameName2 = u"ZEIT"_s;
        app->setActiveWindow(nullptr);
        app.reset();
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void roundTripOfEveryCharacterClass()
    {
        QTemporaryDir tmp;
        const QString odd = u"ä/ß\"\\\b\f\n\r\t"_s + QChar(1) + QChar(0x7F) + QChar(0xAD) +
                            QChar(0x600) + QChar(0x70F) + QChar(0x17B4) + QChar(0x200D) +
                            QChar(0x2029) + QChar(0x2063) + QChar(0xFEFF) + QChar(0xFFFE) +
                            QChar(0xD800) + u"🎉 Ende"_s;
        QByteArray first;
        {
            App app(tmp.path());
            auto q = std::make_shared<Question>();
            q->setCaption(odd);
            q->setPointModifier(INT64_MIN);
            q->answer(odd, INT64_MAX);
            q->answer(u" "_s, -1);
            app.questions.append(q);
            app.gameName1 = odd;
            app.gameName2 = QString();
            app.save();
            first = readFile(app.filePath());
        }
        App app(tmp.path());
        app.load();
        QCOMPARE(app.questions.size(), 1);
        QCOMPARE(app.questions.at(0)->Caption(), odd);
        QCOMPARE(app.questions.at(0)->pointModifier(), INT64_MIN);
        QCOMPARE(app.questions.at(0)->answers(0)->caption, odd);
        QCOMPARE(app.questions.at(0)->answers(0)->amount, INT64_MAX);
        QCOMPARE(app.gameName1, odd);
        QCOMPARE(app.gameName2, QString());
        QCOMPARE(readFile(app.filePath()), first);
    }

    // A file that cannot be used is kept byte for byte beside it, and the
    // host is told once where.
    void unusableFileIsKept_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("questionsRead");
        QTest::addColumn<QString>("gameName1");
        QTest::newRow("not JSON") << QByteArray("{\"questions\":[{\"pointModifier\":1,") << 0
                                  << u"TRAU"_s;
        QTest::newRow("invalid UTF-8")
            << QByteArray("{\"questions\":[],\"gameName1\":\"\xC3\x28\"}") << 0 << u"TRAU"_s;
        QTest::newRow("empty file") << QByteArray() << 0 << u"TRAU"_s;
        QTest::newRow("array at the top") << QByteArray("[1,2]") << 0 << u"TRAU"_s;
        QTest::newRow("no questions")
            << QByteArray(R"({"fragen":[],"gameName1":"A"})") << 0 << u"A"_s;
        QTest::newRow("questions not an array")
            << QByteArray(R"({"questions":{"a":1}})") << 0 << u"TRAU"_s;
        QTest::newRow("element not an object")
            << QByteArray(R"({"questions":[{"pointModifier":2,"caption":"Q","answers":[]},"Frage",)"
                          R"({"pointModifier":1,"caption":"R","answers":[]}],"gameName1":"A"})")
            << 2 << u"A"_s;
    }
    void unusableFileIsKept()
    {
        QFETCH(QByteArray, stored);
        QTemporaryDir tmp;
        writeFile(tmp.path() + u"/database.dat"_s, stored);

        MessageRecorder messages;
        App app(tmp.path(), messages.function());
        app.load();

        QCOMPARE(messages.texts.size(), 1);
        const QStringList copies = unreadableCopies(tmp.path());
        QCOMPARE(copies.size(), 1);
        QVERIFY(QRegularExpression(u"^database\\.dat\\.unreadable-\\d{8}-\\d{6}$"_s)
                    .match(copies.first())
                    .hasMatch());
        QCOMPARE(readFile(tmp.path() + u'/' + copies.first()), stored);
        QVERIFY2(messages.texts.first().contains(tmp.path() + u'/' + copies.first()),
                 qPrintable(messages.texts.first()));
        QTEST(int(app.questions.size()), "questionsRead");
        QTEST(app.gameName1, "gameName1");
        // The file now holds what could be read, in the program's layout.
        QVERIFY(!app.savingBlocked());
        QVERIFY(QJsonDocument::fromJson(readFile(app.filePath())).isObject());
    }

    // Read as far as it goes and saved as read: the original is kept aside
    // and the host is told where.
    void partlyReadFileIsKeptAndTold_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("question without pointModifier")
            << QByteArray(
                   R"({"questions":[{"caption":"Q","answers":[{"amount":5,"caption":"a"}]}]})")
            << QStringList{QString()};
        QTest::newRow("questions twice")
            << QByteArray(R"({"questions":[{"pointModifier":1,"caption":"A","answers":[]}],)"
                          R"("questions":[{"pointModifier":1,"caption":"B","answers":[]}]})")
            << QStringList{u"B"_s};
        QTest::newRow("title line twice")
            << QByteArray(R"({"questions":[],"gameName1":"X","gameName1":"Y"})") << QStringList{};
        QTest::newRow("caption twice in a question")
            << QByteArray(R"({"questions":[{"pointModifier":1,"caption":"A","caption":"B",)"
                          R"("answers":[]}]})")
            << QStringList{u"B"_s};
        QTest::newRow("same member, escaped differently")
            << QByteArray(R"({"questions":[{"pointModifier":1,"caption":"A","c\u0061ption":"B",)"
                          R"("answers":[]}]})")
            << QStringList{u"B"_s};
        QTest::newRow("amount twice in an answer")
            << QByteArray(R"({"questions":[{"pointModifier":1,"caption":"A","answers":[)"
                          R"({"amount":1,"amount":2,"caption":"a"}]}]})")
            << QStringList{u"A"_s};
    }
    void partlyReadFileIsKeptAndTold()
    {
        QFETCH(QByteArray, stored);
        QTemporaryDir tmp;
        writeFile(tmp.path() + u"/database.dat"_s, stored);
        MessageRecorder messages;
        App app(tmp.path(), messages.function());
        app.load();
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY(messages.texts.first().startsWith(u"Die Fragensammlung konnte nicht vollständig "
                                                  u"gelesen werden"_s));
        QStringList read;
        for (const QuestionPtr &q : app.questions)
            read << q->Caption();
        QTEST(read, "captions");
        const QStringList copies = unreadableCopies(tmp.path());
        QCOMPARE(copies.size(), 1);
        QCOMPARE(readFile(tmp.path() + u'/' + copies.first()), stored);
        QVERIFY(messages.texts.first().contains(tmp.path() + u'/' + copies.first()));
        QVERIFY(!app.saveStatus().failing());
    }

    // Members that differ only in their names, and nesting, are no duplicates.
    void noFalseDuplicates()
    {
        const QByteArray distinct =
            R"({"questions":[{"pointModifier":1,"caption":"A","answers":[{"amount":1,"caption":"a"},)"
            R"({"amount":2,"caption":"b","x":{"caption":"c","y":[{"caption":1}]}}]}],)"
            R"("gameName1":"questions","gameName2":)"
            "\"{\\\"questions\\\":1,\"}";
        QVERIFY(!QuestionSetFile::hasDuplicateMember(distinct));
        QVERIFY(QuestionSetFile::hasDuplicateMember(R"({"a":{"b":1},"c":[{"d":1,"d":2}]})"));
    }

    // Nothing that is not a regular file is opened, renamed, copied or
    // written over: one message, an empty set, and saves shown as failing.
    void notRegularFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << u"fifo"_s;
        QTest::newRow("link to a FIFO") << u"link to fifo"_s;
        QTest::newRow("link to /dev/null") << u"link to /dev/null"_s;
        QTest::newRow("folder") << u"folder"_s;
    }
    void notRegularFileIsLeftAlone()
    {
        QFETCH(QString, kind);
        QTemporaryDir tmp;
        const QString path = tmp.path() + u"/database.dat"_s;
        const QString fifo = tmp.path() + u"/pipe"_s;
        if (kind.contains(u"fifo"_s))
            makeFifo(fifo);
        if (kind == u"fifo"_s)
            QVERIFY(QFile::rename(fifo, path));
        else if (kind == u"link to fifo"_s)
            QVERIFY(QFile::link(fifo, path));
        else if (kind == u"link to /dev/null"_s)
            QVERIFY(QFile::link(u"/dev/null"_s, path));
        else
            QVERIFY(QDir().mkpath(path));
        const QFileInfo before(path);

        MessageRecorder messages;
        App app(tmp.path(), messages.function());
        app.load(); // a FIFO opened for reading would block here
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY(messages.texts.first().startsWith(u"Error accessing file."_s));
        QVERIFY(messages.texts.first().contains(u"keine gewöhnliche Datei"_s));
        QVERIFY(app.questions.isEmpty());
        QVERIFY(app.savingBlocked());
        QVERIFY(app.saveStatus().failing());

        app.questions.append(std::make_shared<Question>());
        app.QuestionsChanged();
        const QFileInfo after(path);
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.isDir(), before.isDir());
        QVERIFY(!after.isFile());
        QCOMPARE(after.symLinkTarget(), before.symLinkTarget());
        QVERIFY(unreadableCopies(tmp.path()).isEmpty());
        QCOMPARE(messages.texts.size(), 1);
    }

    // A file too large to read is kept under a second name, not copied: a
    // sparse file that claims 500 MiB costs no space and no time.
    void tooLargeFileIsKeptWithoutACopy()
    {
        QTemporaryDir tmp;
        const QString path = tmp.path() + u"/database.dat"_s;
        writeFile(path, R"({"questions":[])");
        {
            QFile f(path);
            QVERIFY(f.resize(500LL * 1024 * 1024));
        }
        struct stat original = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &original), 0);

        MessageRecorder messages;
        App app(tmp.path(), messages.function());
        app.load();
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY(messages.texts.first().contains(u"zu groß"_s));
        const QStringList copies = unreadableCopies(tmp.path());
        QCOMPARE(copies.size(), 1);
        struct stat kept = {};
        QCOMPARE(::stat(QFile::encodeName(tmp.path() + u'/' + copies.first()).constData(), &kept),
                 0);
        QCOMPARE(kept.st_ino, original.st_ino); // the same file, under a new name
        QCOMPARE(kept.st_size, original.st_size);
        QCOMPARE(readFile(path),
                 QByteArray(R"({"questions":[],"gameName1":"TRAU","gameName2":"WETTE"})"));
    }

    // A faulty file that can be neither renamed nor replaced (a read-only
    // file mounted on its own) is copied at the first start only.
    void readOnlyFaultyFileIsCopiedOnce()
    {
        QTemporaryDir tmp;
        const QString path = tmp.path() + u"/database.dat"_s;
        const QByteArray stored =
            R"({"questions":[{"pointModifier":1,"caption":"A","answers":[]},7]})";
        writeFile(path, stored);
        if (QProcess::execute(u"mount"_s, {u"--bind"_s, u"-o"_s, u"ro"_s, path, path}) != 0)
            QSKIP("cannot bind-mount here");
        const auto unmount = qScopeGuard([&] { QProcess::execute(u"umount"_s, {path}); });
        for (int start = 0; start < 4; ++start) {
            MessageRecorder messages;
            App app(tmp.path(), messages.function());
            app.load();
            QCOMPARE(messages.texts.size(), 1);
            QCOMPARE(app.questions.size(), 1);
            QVERIFY(app.saveStatus().failing());
            const QStringList copies = unreadableCopies(tmp.path());
            QCOMPARE(copies.size(), 1);
            QVERIFY(messages.texts.first().contains(copies.first()));
            QCOMPARE(readFile(tmp.path() + u'/' + copies.first()), stored);
        }
        QCOMPARE(readFile(path), stored);
    }

    // A kept file with the same bytes serves again; a different one gets a
    // name of its own.
    void sameContentIsKeptOnce()
    {
        QTemporaryDir tmp;
        const QString path = tmp.path() + u"/database.dat"_s;
        const QDateTime when(QDate(2026, 12, 24), QTime(18, 30, 5));
        writeFile(path, "kaputt");
        const QString first = KeptFiles::keep(path, KeptFiles::unreadableTag, when, true);
        writeFile(path, "kaputt");
        QCOMPARE(KeptFiles::keep(path, KeptFiles::unreadableTag, when.addSecs(60), true), first);
        QVERIFY(QFileInfo::exists(path)); // left for the save to replace
        writeFile(path, "kaputT");
        const QString other = KeptFiles::keep(path, KeptFiles::unreadableTag, when, true);
        QVERIFY(other != first);
        QCOMPARE(readFile(first), QByteArray("kaputt"));
        QCOMPARE(readFile(other), QByteArray("kaputT"));
        QCOMPARE(unreadableCopies(tmp.path()).size(), 2);
    }

    // No set, but copies that earlier starts kept: the host is told where
    // they are, once, and the example set is written.
    void missingSetWithKeptCopiesIsTold()
    {
        QTemporaryDir tmp;
        const QString kept = tmp.path() + u"/database.dat.unreadable-20261224-183005"_s;
        writeFile(kept, "{\"questions\":[{\"caption\":\"Q\"}]}");
        writeFile(tmp.path() + u"/database.dat.Kopie"_s, "von Hand"); // not the program's
        {
            MessageRecorder messages;
            App app(tmp.path(), messages.function());
            app.load();
            QCOMPARE(messages.texts.size(), 1);
            QVERIFY2(messages.texts.first().contains(u"\n"_s + kept + u"\n"_s),
                     qPrintable(messages.texts.first()));
            QVERIFY(!messages.texts.first().contains(u"Kopie"_s));
            QCOMPARE(readFile(app.filePath()), defaultFile);
            QCOMPARE(KeptFiles::list(tmp.path()), QStringList{kept});
        }

        MessageRecorder later;
        App next(tmp.path(), later.function());
        next.load();
        QVERIFY(later.texts.isEmpty());
    }

    // What the next start could not read is never written.
    void saveLargerThanTheCapIsRefused()
    {
        QTemporaryDir tmp;
        const QString path = tmp.path() + u"/database.dat"_s;
        writeFile(path, "alt");
        const QByteArray tooLarge(QuestionSetFile::maxFileSize + 1, ' ');
        QVERIFY(!AtomicFile::write(path, tooLarge));
        QCOMPARE(readFile(path), QByteArray("alt"));
        QVERIFY(AtomicFile::writeFailureReason(path, tooLarge.size()).contains(u"MB"_s));
    }

    void copiesNeverOverwriteEachOther()
    {
        QTemporaryDir tmp;
        const QString path = tmp.path() + u"/database.dat"_s;
        const QDateTime when(QDate(2026, 12, 24), QTime(18, 30, 5));
        writeFile(path, "first");
        const QString a = KeptFiles::keep(path, KeptFiles::unreadableTag, when, true);
        writeFile(path, "second");
        const QString b = KeptFiles::keep(path, KeptFiles::unreadableTag, when, true);
        QCOMPARE(a, path + u".unreadable-20261224-183005"_s);
        QCOMPARE(b, path + u".unreadable-20261224-183005-2"_s);
        QCOMPARE(readFile(a), QByteArray("first"));
        QCOMPARE(readFile(b), QByteArray("second"));
    }

    void folderPathTakenByFile()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + u"/de.regiemonitor.Regiemonitor"_s;
        writeFile(folder, "not a folder");
        MessageRecorder messages;
        App app(folder, messages.function());
        app.load();
        // Nothing could be written or read: an empty set with the defaults.
        QVERIFY(app.questions.isEmpty());
        QCOMPARE(app.gameName1, u"TRAU"_s);
        QVERIFY(messages.texts.isEmpty());
        QCOMPARE(readFile(folder), QByteArray("not a folder"));
    }

    void unusableFileOnReadOnlyDiskIsNotOverwritten()
    {
        TmpfsMount disk(256);
        if (!disk.isMounted())
            QSKIP(qPrintable(u"cannot mount a tmpfs here: "_s + disk.error()));
        writeFile(disk.path() + u"/database.dat"_s, "kaputt");
        QVERIFY(disk.setReadOnly(true));
        MessageRecorder messages;
        App app(disk.path(), messages.function());
        app.load();
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY(app.savingBlocked());
        // Even once the disk is writable again, this run writes nothing.
        QVERIFY(disk.setReadOnly(false));
        app.QuestionsChanged();
        QCOMPARE(readFile(app.filePath()), QByteArray("kaputt"));
    }

    void failedSaveKeepsOldFileAndNextSaveSucceeds_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<bool>("background"); // written on a writer's thread
        QTest::newRow("disk full") << true << false;
        QTest::newRow("read-only") << false << false;
        QTest::newRow("disk full, writer's thread") << true << true;
        QTest::newRow("read-only, writer's thread") << false << true;
    }
    void failedSaveKeepsOldFileAndNextSaveSucceeds()
    {
        QFETCH(bool, diskFull);
        QFETCH(bool, background);
        TmpfsMount disk(128);
        if (!disk.isMounted())
            QSKIP(qPrintable(u"cannot mount a tmpfs here: "_s + disk.error()));
        App app(disk.path());
        BackgroundWriter writer;
        if (background)
            app.useWriter(&writer);
        app.load();
        QVERIFY(!app.hasUnstoredChanges()); // the start's own write has landed
        const QByteArray before = readFile(app.filePath());
        QCOMPARE(before, defaultFile);

        QString filler;
        if (diskFull)
            filler = disk.fill();
        else
            QVERIFY(disk.setReadOnly(true));
        // A change big enough not to fit in what is left.
        for (int i = 0; i < 200; ++i) {
            auto q = std::make_shared<Question>();
            q->setCaption(u"Frage Nummer %1 mit einem langen Text"_s.arg(i));
            app.questions.append(q);
        }
        QVERIFY(!app.hasUnstoredChanges());
        app.QuestionsChanged();
        QVERIFY(app.hasUnstoredChanges());
        QCOMPARE(readFile(app.filePath()), before);
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u"database.dat"_s} +
                  (diskFull ? QStringList{u"filler"_s} : QStringList())));
        QCOMPARE(app.saveStatus().failures().size(), 1);
        QCOMPARE(app.saveStatus().failures().first().path, app.filePath());
        QCOMPARE(app.saveStatus().failures().first().reason,
                 diskFull ? u"Der Datenträger ist voll."_s
                          : u"Der Datenträger ist schreibgeschützt."_s);

        if (diskFull)
            QVERIFY(QFile::remove(filler));
        else
            QVERIFY(disk.setReadOnly(false));
        app.QuestionsChanged();
        QVERIFY(!app.hasUnstoredChanges());
        QVERIFY(!app.saveStatus().failing());
        const QByteArray after = readFile(app.filePath());
        QVERIFY(after.contains("Frage Nummer 199"));
        QVERIFY(QJsonDocument::fromJson(after).isObject());
    }

    // Where nobody can be asked (the session ends), a set that cannot be
    // saved is written aside: beside the file, else in the home folder.
    void unstoredSetIsWrittenAside()
    {
        TmpfsMount disk(128);
        if (!disk.isMounted())
            QSKIP(qPrintable(u"cannot mount a tmpfs here: "_s + disk.error()));
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
        App app(disk.path());
        app.load();
        const QDateTime when(QDate(2026, 12, 24), QTime(23, 59, 1));

        app.gameName1 = u"NEU"_s;
        QVERIFY(disk.setReadOnly(true));
        app.QuestionsChanged();
        QVERIFY(app.hasUnstoredChanges());
        const QString inHome = app.writeUnstoredSetAside(when);
        QCOMPARE(inHome, home.path() + u"/database.dat.unsaved-20261224-235901"_s);
        QCOMPARE(readFile(inHome), QuestionSetFile::toBytes(app.questions, u"NEU"_s, u"WETTE"_s));

        QVERIFY(disk.setReadOnly(false));
        const QString beside = app.writeUnstoredSetAside(when);
        QCOMPARE(beside, disk.path() + u"/database.dat.unsaved-20261224-235901"_s);
        QCOMPARE(readFile(beside), readFile(inHome));
        QCOMPARE(KeptFiles::list(disk.path()), QStringList{beside});
    }

    // The program ended from outside: a stored set leaves nothing aside; a
    // change whose write hangs (a disk that does not answer) is not waited
    // for beyond the time given, and goes aside.
    void endingKeepsOnlyWhatIsNotStored()
    {
        QTemporaryDir folder;
        std::mutex mutex;
        std::condition_variable released;
        bool hang = false;
        BackgroundWriter writer([&](const QString &path, const QByteArray &bytes) {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return !hang; });
            return AtomicFile::write(path, bytes);
        });
        const auto release = qScopeGuard([&] {
            {
                const std::lock_guard lock(mutex);
                hang = false;
            }
            released.notify_all();
            writer.waitForIdle();
        });
        App app(folder.path());
        app.useWriter(&writer);
        app.load();
        const QDateTime when(QDate(2026, 12, 24), QTime(23, 59, 1));

        app.gameName1 = u"GESPEICHERT"_s;
        app.QuestionsChanged();
        QCOMPARE(app.keepUnstoredSet(5000, when), QString());
        QCOMPARE(QuestionSetFile::parse(readFile(app.filePath())).gameName1, u"GESPEICHERT"_s);
        QVERIFY(KeptFiles::list(folder.path()).isEmpty());

        {
            const std::lock_guard lock(mutex);
            hang = true;
        }
        app.gameName1 = u"HAENGT"_s;
        app.QuestionsChanged();
        const QString aside = app.keepUnstoredSet(200, when);
        QCOMPARE(aside, folder.filePath(u"database.dat.unsaved-20261224-235901"_s));
        QCOMPARE(QuestionSetFile::parse(readFile(aside)).gameName1, u"HAENGT"_s);
    }
};

QTEST_MAIN(tst_App)
#include "files/AtomicFile.h"
#include "tst_app.moc"
