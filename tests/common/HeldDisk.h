#pragma once

#include "files/AtomicFile.h"
#include "files/BackgroundWriter.h"
#include "questions/QuestionSetFile.h"

#include <QSemaphore>

// A disk that holds every write until the test lets it go: the writer's
// thread waits in each write, so whatever the program does meanwhile is
// shown not to wait for the disk.
struct HeldDisk
{
    // The write function for a BackgroundWriter.
    BackgroundWriter::WriteFunction write()
    {
        return [this](const QString &path, const QByteArray &bytes) {
            started.release();
            gate.tryAcquire(1, 60000); // never hangs the test for good
            return AtomicFile::write(path, bytes);
        };
    }
    // True once a write has reached the disk and waits there.
    bool holdsAWrite() { return started.tryAcquire(1, 10000); }
    // True while no write has been let go.
    bool stillHolding() const { return gate.available() == 0; }
    void letGo() { gate.release(1000); }

    QSemaphore started;
    QSemaphore gate;
};
