/*
 * Mounts a tmpfs of the given size in KiB on a fresh temporary folder by running the mount
 * command, and can remount it read-only or writable or fill it to the last byte. Every command
 * goes through run, which waits up to ten seconds and, on failure, stores the command line
 * followed by its trimmed standard error as the error text. The destructor unmounts only what the
 * constructor mounted.
 */
#include "TmpfsMount.h"

#include <QFile>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace {
// A command that does not finish within ten seconds, crashes or exits non-zero counts as failed;
// error may be null when nobody reads it.
bool run(const QStringList &args, QString *error)
{
    QProcess process;
    process.start(args.first(), args.mid(1));
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        if (error)
            *error = args.join(u' ') + u": "_s +
                     QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}
} // namespace

TmpfsMount::TmpfsMount(int sizeKiB)
{
    mmounted = mdir.isValid() && run({u"mount"_s, u"-t"_s, u"tmpfs"_s, u"-o"_s,
                                      u"size=%1k"_s.arg(sizeKiB), u"tmpfs"_s, mdir.path()},
                                     &merror);
}

TmpfsMount::~TmpfsMount()
{
    // The lazy unmount detaches the folder even while a file in it is still open.
    if (mmounted)
        run({u"umount"_s, u"-l"_s, mdir.path()}, nullptr);
}

bool TmpfsMount::setReadOnly(bool readOnly)
{
    return run({u"mount"_s, u"-o"_s, readOnly ? u"remount,ro"_s : u"remount,rw"_s, mdir.path()},
               &merror);
}

QString TmpfsMount::fill()
{
    // The file takes whatever space is left, so later writes by the program under test fail for
    // lack of room.
    const QString filler = mdir.path() + u"/filler"_s;
    QFile file(filler);
    if (file.open(QIODevice::WriteOnly)) {
        const QByteArray block(4096, 'x');
        // Each write is flushed at once, so a full disk shows at that write rather than later,
        // when the buffer of QFile is emptied. After the first block that fails, single bytes fill
        // the rest, leaving no space free.
        while (file.write(block) == block.size() && file.flush()) {
        }
        // Take the last partial block as well.
        for (int i = 0; i < 4096 && file.write("x", 1) == 1 && file.flush(); ++i) {
        }
    }
    return filler;
}
