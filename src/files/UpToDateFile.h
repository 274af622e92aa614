#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QString>

#include <functional>

class BackgroundWriter;

// A small file kept up to date with the newest bytes given: written only
// when they differ from what it holds, atomically, on the writer's thread
// when there is a writer (its outcome comes when known), otherwise at once.
// After a failed write the next bytes are written, even the same ones.
class UpToDateFile
{
public:
    using Outcome = std::function<void(bool saved, const QString &failureReason)>;

    UpToDateFile(QString path, BackgroundWriter *writer, Outcome outcome = {});
    ~UpToDateFile();
    UpToDateFile(const UpToDateFile &) = delete;
    UpToDateFile &operator=(const UpToDateFile &) = delete;

    const QString &path() const { return mpath; }

    // False only when written at once and that failed.
    bool write(const QByteArray &bytes);
    // What the file holds as far as this run knows: after reading it, or
    // nothing after removing it.
    void setHeld(QByteArray bytes) { mheld = std::move(bytes); }

private:
    QString mpath;
    BackgroundWriter *mwriter;
    Outcome moutcome;
    QMetaObject::Connection moutcomes;
    QByteArray mheld;
};
