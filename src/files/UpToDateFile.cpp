/*
 * Keeps one file's bytes current and skips writes whose bytes match what is known to be on disk.
 * With a writer, the bytes are queued and recorded as held at once, and the writer's written
 * signal reports the outcome later for this path. Without a writer, the file is written atomically
 * on the spot and the outcome is reported immediately.
 */
#include "UpToDateFile.h"

#include "AtomicFile.h"
#include "BackgroundWriter.h"
#include "files/AtomicFile.h"

UpToDateFile::UpToDateFile(QString path, BackgroundWriter *writer, Outcome outcome)
    : mpath(std::move(path)), mwriter(writer), moutcome(std::move(outcome))
{
    if (!mwriter)
        return;
    // The writer reports for any path, so outcomes for other files are filtered out. The lambda
    // captures this, so the destructor must disconnect before the object goes away.
    moutcomes = QObject::connect(mwriter, &BackgroundWriter::written, mwriter,
                                 [this](const QString &path, bool saved, const QString &reason) {
                                     if (path != mpath)
                                         return;
                                     if (!saved)
                                         mheld.clear(); // the next bytes try again
                                     if (moutcome)
                                         moutcome(saved, reason);
                                 });
}

UpToDateFile::~UpToDateFile()
{
    QObject::disconnect(moutcomes);
}

bool UpToDateFile::write(const QByteArray &bytes)
{
    // The comparison is against what is believed held, not against the disk. After a failure mheld
    // is empty, so identical bytes are written again.
    if (bytes == mheld)
        return true;
    if (mwriter) {
        mwriter->write(mpath, bytes);
        // The bytes are recorded as held before the outcome is known. If the write fails, the
        // written handler clears them.
        mheld = bytes;
        return true;
    }
    const bool saved = AtomicFile::write(mpath, bytes);
    mheld = saved ? bytes : QByteArray();
    if (moutcome)
        moutcome(saved, saved ? QString() : AtomicFile::writeFailureReason(mpath, bytes.size()));
    return saved;
}
