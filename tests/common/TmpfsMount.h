#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs mounted on a fresh folder, to make a disk fill up or turn
// read-only under the program. Needs the right to mount (root in CI); tests
// skip with a reason when `isMounted()` is false.
class TmpfsMount
{
public:
    explicit TmpfsMount(int sizeKiB);
    ~TmpfsMount();

    bool isMounted() const { return mmounted; }
    QString path() const { return mdir.path(); }
    QString error() const { return merror; }

    bool setReadOnly(bool readOnly);
    // Fills the remaining space with a file; returns its path.
    QString fill();

private:
    QTemporaryDir mdir;
    bool mmounted = false;
    QString merror;
};
