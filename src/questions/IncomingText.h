#pragma once

#include "QuestionRules.h"

#include <QByteArray>
#include <QString>

// Text that comes into the program from outside (a spreadsheet, a form's
// export, the clipboard, a question-set file from another machine): whether a
// file is text at all, and what a caption may hold before it joins the set.
namespace IncomingText {

struct Decoded
{
    QString text;
    QString encoding; // "UTF-8", "UTF-16LE", "UTF-16BE" or "windows-1252"
    bool isText = true;
};

// UTF-8 (with or without a byte-order mark), UTF-16 with a byte-order mark,
// or else Windows-1252, as spreadsheets on German Windows write it. Not text
// (`isText` false, `text` empty): NUL characters, a sequence invalid in the
// encoding its byte-order mark names, a byte Windows-1252 leaves unassigned,
// or more control characters than a text ever has (pictures, programs).
Decoded decode(const QByteArray &bytes);

// What the host is told about a file that is not text.
QString notTextMessage();

// A caption as it joins the set: every line break, with the spaces around
// it, becomes one space, a tab one space, other control characters are
// removed, surrounding spaces trimmed; a text longer than the limit
// is shortened to QuestionRules::maxCaptionLength, ending in "…", and `shortened` (if given) is
// set.
QString caption(const QString &text, bool *shortened = nullptr);

// The line of a summary that tells which caption was shortened.
QString shortenedNote(const QString &shortenedCaption);

// What a dialog tells the host before saving `typed`: how caption() would
// change it beyond the spaces at both ends, or nothing.
QString cleaningNote(const QString &typed);

} // namespace IncomingText
