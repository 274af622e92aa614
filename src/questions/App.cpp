/*
 * Holds the question set and its two title lines, loads them from database.dat in the data folder
 * and stores every change back into it. load() writes the built-in set when the file is missing,
 * reads the file, and either keeps a copy of a file it could not fully read or blocks saving.
 * Every change goes through QuestionsChanged(), which refreshes the active window and calls
 * save(). writeFile() skips bytes equal to mstoredBytes, and hands the rest to a BackgroundWriter
 * once useWriter() gave one, whose written signal reports the outcome later; otherwise it writes
 * atomically at once. munstoredChanges tracks host changes missing from the file, and mloading
 * keeps start-up writes out of it.
 */
#include "App.h"

#include "BuildConfig.h"
#include "DefaultQuestionSet.h"
#include "QuestionRules.h"
#include "QuestionSetFile.h"
#include "files/AtomicFile.h"
#include "files/BackgroundWriter.h"
#include "files/KeptFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {
// Set by the constructor and cleared by the destructor only while it still points at that object,
// so instance() gives the live App or null.
App *theApp = nullptr;
} // namespace

App::App(const QString &dataFolder, MessageFunction showMessage, QObject *parent)
    : QObject(parent), mdataFolder(dataFolder), mshowMessage(std::move(showMessage))
{
    // In a debug build, a second App made while the first lives stops here.
    Q_ASSERT(!theApp);
    theApp = this;
}

App::~App()
{
    if (theApp == this)
        theApp = nullptr;
}

App *App::instance()
{
    return theApp;
}

QString App::version()
{
    return QString::fromUtf16(BuildConfig::version);
}

QString App::defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' +
           QString::fromUtf16(BuildConfig::identifier);
}

QString App::filePath() const
{
    return mdataFolder + u"/database.dat"_s;
}

void App::Event_Open(const std::function<QObject *()> &createMainWindow)
{
    // The set and any start-up messages are there before the main window is built, so those
    // messages appear over no window unless one was set earlier.
    load();
    createBeamerControlHolder();
    QObject *window = createMainWindow();
    // invokeMethod returns false when the object has no show slot; that is checked only by the
    // assert.
    [[maybe_unused]] const bool shown = QMetaObject::invokeMethod(window, "show");
    Q_ASSERT(shown);
    setActiveWindow(window);
}

void App::load()
{
    // While this is true, writeFile() counts neither a failed nor a blocked write as an unstored
    // host change, and mwriteIsChange stays false.
    mloading = true;
    const QString path = filePath();
    if (!QFileInfo::exists(path)) {
        // The built-in text is already in the writer's layout.
        QDir().mkpath(mdataFolder);
        const bool written = AtomicFile::write(path, defaultQuestionSetText());
        // When the default set could not be written, the file is still missing, the read below is
        // skipped and the program starts with an empty set.
        tellOfKeptFilesWithoutSet(written);
    }

    if (QFileInfo::exists(path)) {
        // mstoredBytes receives the file's bytes, so the save at the end of load() writes nothing
        // when the file is already in the writer's layout.
        const QuestionSetFile::Content content = QuestionSetFile::read(path, &mstoredBytes);
        questions.append(content.questions);
        gameName1 = content.gameName1;
        gameName2 = content.gameName2;

        using QuestionSetFile::Problem;
        switch (content.problem) {
        case Problem::None:
            // A question cut short by a faulty object, or a member given
            // twice: the set shown is not all the file holds.
            if (content.incompleteQuestion || content.duplicateMember) {
                keepOriginalFile(u"Die Fragensammlung konnte nicht vollständig gelesen werden: "
                                 u"Mindestens eine Frage ist unvollständig, oder ein Eintrag "
                                 u"steht doppelt in der Datei."_s);
            }
            break;
        case Problem::NotRegularFile:
            // Nothing to keep aside, and nothing may be written over it.
            blockSaving(u"Die Fragensammlung ist keine gewöhnliche Datei und wird nicht "
                        u"angetastet."_s);
            showMessage(u"Error accessing file.\n\n"_s + QDir::toNativeSeparators(path) +
                        u" ist keine gewöhnliche Datei (sondern zum Beispiel ein Gerät, eine "
                        u"Pipe oder ein Ordner) und wird nicht gelesen. Das Programm startet mit "
                        u"einer leeren Fragensammlung und speichert bis zum nächsten Start keine "
                        u"Änderungen."_s);
            break;
        case Problem::AccessError:
            keepOriginalFile(u"Error accessing file."_s);
            break;
        case Problem::TooLarge:
            keepOriginalFile(u"Die Fragensammlung ist zu groß, um gelesen zu werden "
                             u"(größer als %1)."_s.arg(
                                 QuestionRules::inMegabytes(QuestionSetFile::maxFileSize)));
            break;
        case Problem::NotJson:
        case Problem::NoQuestionsArray:
        case Problem::ElementNotObject:
            keepOriginalFile(u"Die Fragensammlung konnte nicht vollständig gelesen werden: "
                             u"Die Datei ist beschädigt oder hat ein unbekanntes Format."_s);
            break;
        }
    }

    // Where a copy was kept aside, this save replaces database.dat with the questions that could
    // be read; where saving is blocked, it only reports the failure.
    QuestionsChanged();
    mloading = false;
}

void App::keepOriginalFile(QString message)
{
    // database.dat itself stays as it is until a save replaces it whole.
    const QString copy =
        KeptFiles::keep(filePath(), KeptFiles::unreadableTag, QDateTime::currentDateTime(), true);
    // An empty path means KeptFiles::keep could not make the copy.
    if (copy.isEmpty()) {
        // Saving would destroy the only copy; the warning bar says why.
        blockSaving(u"Die Datei konnte beim Start nicht vollständig gelesen und nicht "
                    u"beiseitegelegt werden; damit sie nicht verloren geht, wird nichts "
                    u"gespeichert."_s);
        message += u"\n\nVon der Datei\n"_s + QDir::toNativeSeparators(filePath()) +
                   u"\nkonnte keine Sicherungskopie angelegt werden. Damit sie nicht verloren "
                   u"geht, speichert das Programm bis zum nächsten Start keine Änderungen."_s;
    } else {
        message += u"\n\nEine unveränderte Kopie der Datei liegt unter:\n"_s +
                   QDir::toNativeSeparators(copy) +
                   u"\n\nDas Programm startet mit den Fragen, die gelesen werden konnten."_s;
    }
    showMessage(message);
}

void App::tellOfKeptFilesWithoutSet(bool defaultSetWritten)
{
    // Kept question sets only; a kept round file says nothing of the set.
    const QStringList kept =
        KeptFiles::list(mdataFolder).filter(QRegularExpression(u"/database\\.dat\\.[^/]*$"_s));
    if (kept.isEmpty())
        return;
    constexpr qsizetype shown = 10;
    QString message =
        u"Im Ordner gibt es keine Fragensammlung (database.dat) mehr. "_s +
        (defaultSetWritten ? u"Das Programm beginnt mit den Beispielfragen."_s
                           : u"Das Programm beginnt mit einer leeren Fragensammlung."_s) +
        u"\n\nDort liegen aufbewahrte Fassungen einer früheren Fragensammlung:"_s;
    // With 13 kept files, i runs from 3 to 12, so the last ten of the list are shown, followed by
    // "… und 3 ältere".
    for (qsizetype i = std::max<qsizetype>(0, kept.size() - shown); i < kept.size(); ++i)
        message += u'\n' + QDir::toNativeSeparators(kept.at(i));
    if (kept.size() > shown)
        message += u"\n… und %1 ältere"_s.arg(kept.size() - shown);
    message += u"\n\nÜber „Fragen importieren…“ lässt sich eine davon wieder laden."_s;
    showMessage(message);
}

QString App::writeUnstoredSetAside(const QDateTime &now)
{
    const QByteArray bytes = QuestionSetFile::toBytes(questions, gameName1, gameName2);
    // The data folder is tried first and the home folder second; the first successful write ends
    // the loop.
    for (const QString &folder : {mdataFolder, QDir::homePath()}) {
        const QString path =
            KeptFiles::nameAside(folder + u"/database.dat"_s, KeptFiles::unsavedTag, now);
        // An empty name from nameAside skips that folder.
        if (!path.isEmpty() && AtomicFile::write(path, bytes))
            return path;
    }
    return {};
}

QString App::keepUnstoredSet(int waitMs, const QDateTime &now)
{
    // Without a writer, idle is true. When nothing is unstored, the set counts as stored if the
    // writer went idle, or if the write still pending was only the start-up write.
    const bool idle = !mwriter || mwriter->waitForIdle(waitMs);
    // A write that hangs may never land: a change in it counts as unstored.
    if (!munstoredChanges && (idle || !mwriteIsChange))
        return {};
    return writeUnstoredSetAside(now);
}

void App::blockSaving(const QString &reason)
{
    msavingBlocked = true;
    mblockedReason = reason;
}

void App::showMessage(const QString &text)
{
    // Without a host function the text goes to the log, and noquote keeps it from being printed in
    // quotes.
    if (mshowMessage)
        mshowMessage(mactiveWindow, text);
    else
        qWarning().noquote() << text;
}

void App::save()
{
    writeFile(QuestionSetFile::toBytes(questions, gameName1, gameName2));
}

bool App::saveJson(const JsonObject &object)
{
    return writeFile(toCompactJson(object));
}

bool App::writeFile(const QByteArray &bytes)
{
    const QString path = filePath();
    // Each save while blocked reports the reason again; a change made after loading is remembered
    // as unstored.
    if (msavingBlocked) {
        msaveStatus.reportFailure(path, mblockedReason);
        munstoredChanges = munstoredChanges || !mloading;
        return false;
    }
    // Identical bytes count as stored, and no aboutToWrite is emitted.
    if (bytes == mstoredBytes)
        return true;
    // Emitted before the folder is made or written, so the guard can check first.
    emit aboutToWrite();
    // A failed write leaves the old file as it was and shows in the
    // console's warning bar; the next change tries again.
    if (mwriter && QDir().mkpath(mdataFolder)) {
        mwriteIsChange = !mloading;
        mstoredBytes = bytes;
        mwriter->write(path, bytes);
        return true;
    }
    if (!QDir().mkpath(mdataFolder) || !AtomicFile::write(path, bytes)) {
        msaveStatus.reportFailure(path, AtomicFile::writeFailureReason(path, bytes.size()));
        munstoredChanges = munstoredChanges || !mloading;
        // Cleared so that the next save of the same bytes tries again instead of being skipped.
        mstoredBytes.clear();
        return false;
    }
    mstoredBytes = bytes;
    msaveStatus.reportSuccess(path);
    munstoredChanges = false;
    return true;
}

void App::useWriter(BackgroundWriter *writer)
{
    mwriter = writer;
    connect(writer, &BackgroundWriter::written, this,
            [this](const QString &path, bool saved, const QString &failureReason) {
                // Outcomes for any other path handled by the same writer do not touch this state.
                if (path != filePath())
                    return;
                if (saved) {
                    msaveStatus.reportSuccess(path);
                    munstoredChanges = false;
                } else {
                    mstoredBytes.clear();
                    msaveStatus.reportFailure(path, failureReason);
                    // A failed write counts as unstored only when it carried a host's change and
                    // not the start-up write.
                    munstoredChanges = munstoredChanges || mwriteIsChange;
                }
            });
}

bool App::hasUnstoredChanges() const
{
    if (mwriter)
        mwriter->waitForIdle(); // delivers the outcome
    return munstoredChanges;
}

QuestionPtr App::questionAt(qsizetype index) const
{
    // For example, -1 or questions.size() gives a null pointer.
    return index >= 0 && index < questions.size() ? questions.at(index) : nullptr;
}

void App::addQuestion(const QuestionPtr &question, QObject *window)
{
    questions.append(question);
    QuestionsChanged();
    // A null window, or one that is no QuestionSetWindow, gets no selection; otherwise the
    // appended question, now last, is selected.
    if (auto *list = dynamic_cast<QuestionSetWindow *>(window))
        list->selectQuestion(questions.size() - 1);
}

void App::QuestionsChanged()
{
    // The QPointer gives null once the window is destroyed, so the broadcast is skipped and only
    // the save runs.
    if (auto *window = dynamic_cast<QuestionSetWindow *>(mactiveWindow.data())) {
        window->QuestionsDataChanged();
        window->showGameNames(gameName1, gameName2);
    }
    save();
}

// The question is ignored; any change is broadcast and stored as a whole.
void App::QuestionsChanged(const QuestionPtr &)
{
    QuestionsChanged();
}
