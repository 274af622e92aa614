#pragma once

#include <QList>
#include <QObject>
#include <QString>

// Whether the files the program keeps up to date are actually stored. Every
// writer reports each attempt; a file whose last attempt failed stays listed,
// with the reason, until an attempt succeeds. The console shows it as a
// warning bar, since there is no save command that could report an error.
class SaveStatus : public QObject
{
    Q_OBJECT

public:
    struct Failure
    {
        QString path;
        QString reason; // German, one or two sentences
        bool operator==(const Failure &) const = default;
    };

    using QObject::QObject;

    void reportFailure(const QString &path, const QString &reason);
    void reportSuccess(const QString &path);

    bool failing() const { return !mfailures.isEmpty(); }
    // In the order the files first failed.
    const QList<Failure> &failures() const { return mfailures; }
    // The warning for the host; empty while every save succeeds.
    QString warningText() const;

signals:
    // The list of failures or a reason changed (not on every attempt).
    void changed();

private:
    QList<Failure> mfailures;
};
