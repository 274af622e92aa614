#include "files/AtomicFile.h"
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

// One program per question set. The first program on a data folder holds a
// lock on the file "regiemonitor.lock" in it and listens on a local socket
// named after the folder; a second start on the same folder finds the lock
// held, asks the first program to bring its console to the front, and ends
// without touching anything.
//
// The lock is the system's lock on the open file (flock), which ends with
// the process that held it, however it ended. So a lock file whose holder is
// gone (killed, not yet reaped, or a file copied from another laptop, empty
// or garbled) is taken over at once: no process holds it, which is the
// proof. What the file says is only shown to the host. The lock needs only
// a descriptor of the file, so a lock file of another user or one made
// read-only (a restored backup) locks as well; one that cannot be opened at
// all, or something else of that name (a pipe, a link), is replaced by a new
// file. A folder of that name is the host's and stays: no lock, no start.
class DataFolderLock : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Acquired,      // this program owns the folder now
        HeldElsewhere, // another running program owns it
        Unavailable,   // no lock can be made here (e.g. a read-only folder)
        NameTaken,     // a folder stands where the lock file belongs
    };

    // What the lock file says of the program that holds it.
    struct Holder
    {
        qint64 pid = 0;
        QString hostName;
    };

    explicit DataFolderLock(QString folder, QObject *parent = nullptr);
    // Gives the lock up and removes the file.
    ~DataFolderLock() override;

    // Creates the folder if needed and tries to take the lock. When it is
    // taken, later starts can reach this program (showRequested).
    Outcome acquire();
    bool isLocked() const { return mfd >= 0; }

    // Asks the program that holds the lock to show its console, trying for
    // up to `timeoutMs` (it may be starting). True only when it replied: a
    // stopped or hung program's socket still takes a connection. False
    // when it did not answer.
    bool askHolderToShow(int timeoutMs = 2000) const;

    // Takes the lock again when its file is no longer in the folder (the
    // folder was removed while the program ran), before the folder is made
    // again; nothing while the lock file is in place or was never held.
    void keepHeld();

    // The holder as its lock file names it (empty when it names none).
    Holder holder() const;

    // Removes the temporary files of saves that were killed before they
    // could finish (AtomicFile::isTemporaryFileName), and nothing else.
    // Only with the lock held, so no running save can lose its file.
    // Returns the names removed.
    QStringList removeLeftoverTemporaryFiles() const;

    // Where the local socket of `folder` lives: in the user's runtime
    // folder, named after the folder's canonical path.
    static QString serverName(const QString &folder);

    static QString lockFileName() { return QStringLiteral("regiemonitor.lock"); }

signals:
    // A later start on the same folder wants the console in front.
    void showRequested();

private:
    QString lockPath() const { return mfolder + u'/' + lockFileName(); }
    void acceptConnection();
    void listen();

    QString mfolder;
    int mfd = -1; // the open lock file while the lock is held
    bool mwasHeld = false;
    QLocalServer mserver;
};
