#pragma once

#include <QByteArray>
#include <QString>

// Every file the program writes (the question set, the round, the board's
// place, a survey, a lock) is replaced whole: a crash or a full disk leaves
// the old file or the new one, never half of one.
namespace AtomicFile {

// No file the program writes is larger; the largest, the question set, is
// read back within it.
inline constexpr qint64 maxFileBytes = 128 * 1024 * 1024;

// Writes `bytes` to a new file beside `path` (beside the file a link at
// `path` points to), checks every byte written, synced and closed, renames it
// over `path` and syncs the folder. On any failure, and for more than
// maxFileBytes bytes, the old file stays as it was and false is returned.
// Touches no object of the user interface, so it may run on any thread.
bool write(const QString &path, const QByteArray &bytes);

// True for the names writeAtomically gives its new files before they are
// renamed (".database.dat.regiemonitor-temp-" and eight letters or digits):
// what a killed save leaves behind, and never a name the host would choose.
bool isTemporaryFileName(const QString &fileName);

// True when writing to `target` would replace the file at `file` (or the
// place where it will be): the same file by device and inode, whatever
// links or mounts lead to it.
bool writesOver(const QString &target, const QString &file);

// Makes what was renamed or linked in `folder` durable.
void syncFolder(const QString &folder);

// Why writing `size` bytes to `path` fails, in German for the host: the
// folder, its space and rights are looked at after the failed write.
QString writeFailureReason(const QString &path, qint64 size);

} // namespace AtomicFile
