#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Files the program keeps beside the question set and the round file
// instead of losing them: "<name>.<tag>-YYYYMMDD-HHMMSS" (with "-2", "-3",
// ... when that is taken). The host finds them listed under "Über
// Regiemonitor".
namespace KeptFiles {

// A file that could not be read, or not in full.
inline constexpr auto unreadableTag = QLatin1StringView("unreadable");
// The set as it was before an import replaced it.
inline constexpr auto beforeImportTag = QLatin1StringView("before-import");
// The set as it was in the program when the desktop session ended while it
// could not be saved.
inline constexpr auto unsavedTag = QLatin1StringView("unsaved");

// A free name "<path>.<tag>-YYYYMMDD-HHMMSS[-n]" beside `path`, or an empty
// string when a thousand are taken.
QString nameAside(const QString &path, QLatin1StringView tag, const QDateTime &now);

// Keeps the bytes of the file at `path` (of the file a link there points
// to) under a name aside, while `path` itself stays exactly as it is until
// the program replaces it with a new file. The bytes are copied, and the
// copy is on disk before it gets its name. Where there is no room for a
// copy (a full disk, a file too large to read), the kept name is a second
// name of the same file, which needs no room: the program only ever
// replaces the file by renaming a new one over it, so from its next save
// on the kept name holds the old bytes alone. With `reuseSameBytes`, an
// earlier kept file with the very same bytes is named instead, so that a
// file that stays faulty is kept once. Returns the kept file's path, or an
// empty string when nothing could be kept.
QString keep(const QString &path, QLatin1StringView tag, const QDateTime &now,
             bool reuseSameBytes = false);

// Keeps `bytes` (a set as the program writes it, which may differ from the
// file) under a name aside of `path`, on disk before it gets its name.
// Where there is no room for them, a second name of the file at `path`,
// but only when that file holds these very bytes. Returns the kept file's
// path, or an empty string when nothing could be kept.
QString keepBytes(const QString &path, QLatin1StringView tag, const QDateTime &now,
                  const QByteArray &bytes);

// The kept files in `folder`, oldest name first, as full paths.
QStringList list(const QString &folder);

} // namespace KeptFiles
