#pragma once

#include "DefaultQuestionSet.h"
#include "Question.h"
#include "SaveStatus.h"
#include "files/Json.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class BackgroundWriter;
class BeamerControlHolder;

// What the change broadcast needs of the main window.
class QuestionSetWindow
{
public:
    virtual ~QuestionSetWindow() = default;
    // Rebuilds every list that shows the question set.
    virtual void QuestionsDataChanged() = 0;
    // Writes the stored title lines into the two name fields (not an edit).
    virtual void showGameNames(const QString &gameName1, const QString &gameName2) = 0;
    // Selects a question of the set in the window's question list.
    virtual void selectQuestion(qsizetype index) { Q_UNUSED(index) }
};

// The one application object: the question set, the two title lines, the
// board state and the main window. Reached from everywhere via instance().
class App : public QObject
{
    Q_OBJECT

public:
    // Shows the host a message over `window` (the active window, or none)
    // and returns when it has been read. The user interface that creates
    // App provides it; without one, messages go to the log.
    using MessageFunction = std::function<void(QObject *window, const QString &text)>;

    // `dataFolder` is the folder that holds database.dat (created on save).
    explicit App(const QString &dataFolder, MessageFunction showMessage = {},
                 QObject *parent = nullptr);
    ~App() override;

    static App *instance();
    static QString version();
    // The per-user data folder of the installed program.
    static QString defaultDataFolder();

    // Start-up: load the set, create the board state, create and show the
    // main window that `createMainWindow` builds, and remember it. The
    // window is a widget; it is shown through its slot show().
    void Event_Open(const std::function<QObject *()> &createMainWindow);

    void load();
    // Writes the set: at once, or on the writer's thread once useWriter()
    // gave one (failures then reach saveStatus() when they are known).
    void save();
    bool saveJson(const JsonObject &object);
    void QuestionsChanged();
    void QuestionsChanged(const QuestionPtr &unused);

    QList<QuestionPtr> questions;
    QString gameName1 = defaultGameName1();
    QString gameName2 = defaultGameName2();

    // The one way a new question joins the set (the question dialog, the
    // survey): appended, broadcast and stored; then selected in `window`
    // (a QuestionSetWindow, the console that asked), if there is one.
    void addQuestion(const QuestionPtr &question, QObject *window = nullptr);

    // The question at a position of the set, or none for any other number.
    QuestionPtr questionAt(qsizetype index) const;

    BeamerControlHolder *beamerControlHolder() const { return mbeamerControlHolder.get(); }
    // Made by the board (board/BeamerControlHolder.cpp), which builds on the
    // question set; the set itself knows the board state only by name.
    void createBeamerControlHolder();

    QObject *activeWindow() const { return mactiveWindow; }
    void setActiveWindow(QObject *window) { mactiveWindow = window; }

    QString filePath() const;
    // True after an unreadable file could not be kept aside, or when the
    // file is no regular file: from then on nothing is written, so the file
    // is not destroyed.
    bool savingBlocked() const { return msavingBlocked; }
    // Whether the set (and whatever else is kept up to date) is being
    // stored; failed saves are reported here, not in message boxes.
    SaveStatus &saveStatus() { return msaveStatus; }
    // True while a change the host made since the start is not in the file
    // (its save failed, or saving is blocked): quitting would lose it.
    // Waits for a write still on its way first.
    bool hasUnstoredChanges() const;
    // From now on the set is written on `writer`'s thread, so that a slow
    // disk never holds up the console. It must outlive every save.
    void useWriter(BackgroundWriter *writer);
    // Where the host cannot be asked (the desktop session ends): writes the
    // set as "database.dat.unsaved-<date>-<time>" beside the file, or else
    // in the home folder. Returns where, or an empty string.
    QString writeUnstoredSetAside(const QDateTime &now = QDateTime::currentDateTime());
    // Where the program ends without the host (a shutdown, a signal): waits
    // up to `waitMs` for the writes in flight and, when the set is still not
    // stored, writes it aside as writeUnstoredSetAside() does. Returns where,
    // or an empty string when the file holds the set.
    QString keepUnstoredSet(int waitMs, const QDateTime &now = QDateTime::currentDateTime());

signals:
    // The set is about to be written into the data folder (which may have
    // to be made again): whoever guards the folder checks its hold on it.
    void aboutToWrite();

private:
    // Keeps the file's bytes aside before it is rewritten and tells the
    // host, after `message`, where they are, or, when they could not be
    // kept, that nothing is saved in this run.
    void keepOriginalFile(QString message);
    // The file is gone, but copies kept by earlier starts lie beside it.
    void tellOfKeptFilesWithoutSet(bool defaultSetWritten);
    void blockSaving(const QString &reason);
    void showMessage(const QString &text);
    bool writeFile(const QByteArray &bytes);

    QString mdataFolder;
    MessageFunction mshowMessage;
    std::shared_ptr<BeamerControlHolder> mbeamerControlHolder; // deleted as it was made
    QPointer<QObject> mactiveWindow;
    BackgroundWriter *mwriter = nullptr;
    // What the file holds as far as this run knows: a save of the same
    // bytes (the start's, of a set already in the writer's layout) is left
    // out. Emptied when a write fails, so that the next save tries again.
    QByteArray mstoredBytes;
    bool mwriteIsChange = false; // the write given last was the host's change
    bool msavingBlocked = false;
    bool mloading = false;
    bool munstoredChanges = false;
    QString mblockedReason;
    SaveStatus msaveStatus;
};
