#pragma once

#include <QByteArray>
#include <QString>

// Reading a file whose name comes from outside the program: the question
// set, the round file, a spreadsheet to import, a survey export. The file is
// opened without blocking and checked after it is open, so that a FIFO or a
// device put in its place, even at the last moment, is never read from or
// waited on; and no more than `maxBytes` are ever read, whatever size the
// file system reports.
struct ChosenFile
{
    enum class Status {
        Read,
        Missing,        // no such file (a link to nothing included)
        NotRegularFile, // a FIFO, a device, a folder, or a link to one
        TooLarge,       // more than maxBytes
        NotReadable,    // it exists but could not be opened or read
    };
    Status status = Status::Missing;
    QByteArray bytes; // only with Status::Read
};

ChosenFile readChosenFile(const QString &path, qint64 maxBytes);
