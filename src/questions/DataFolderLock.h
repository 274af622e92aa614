#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

// One program per question set. The first program on a data folder holds a
// lock file in it and listens on a local socket named after the folder; a
// second start on the same folder finds the lock, asks the first program to
// bring its console to the front, and ends without touching anything. A
// lock left by a program that died is taken over at once.
class DataFolderLock : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Acquired,      // this program owns the folder now
        HeldElsewhere, // another running program owns it
        Unavailable,   // no lock can be made here (e.g. a read-only folder)
    };

    explicit DataFolderLock(QString folder, QObject *parent = nullptr);
    ~DataFolderLock() override;

    // Creates the folder if needed and tries to take the lock. When it is
    // taken, later starts can reach this program (showRequested).
    Outcome acquire();

    // Asks the program that holds the lock to show its console. False when
    // it could not be reached (it may still be starting).
    bool askHolderToShow(int timeoutMs = 2000) const;

    // Removes the temporary files of saves that were killed before they
    // could finish ("database.dat.XXXXXX", "round.json.XXXXXX"), never a
    // name a person would choose. Only with the lock held, so no running
    // save can lose its file. Returns the names removed.
    QStringList removeLeftoverTemporaryFiles() const;

    // Where the local socket of `folder` lives: in the user's runtime
    // folder, named after the folder's canonical path.
    static QString serverName(const QString &folder);

    static QString lockFileName() { return QStringLiteral("regiemonitor.lock"); }

signals:
    // A later start on the same folder wants the console in front.
    void showRequested();

private:
    void acceptConnection();

    QString mfolder;
    QLockFile mlock;
    QLocalServer mserver;
};
