#pragma once

#include <QPlainTextEdit>

class QMimeData;

// A text box for many lines that takes text only, from any clipboard or
// drop: a clipboard that holds nothing (a fresh session, or the program that
// copied has closed), only a picture, or text with NUL characters. Qt's own
// paste crashes on a clipboard with nothing in it, so every box of the
// program that takes pasted or dropped text is one of these.
class PlainTextField : public QPlainTextEdit
{
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;

    // Pasted or dropped lines longer than this are cut to it (0: no limit).
    // A line of hundreds of thousands of characters would hold the window
    // for minutes while Qt lays it out.
    void setLineLimit(qsizetype limit) { mlineLimit = limit; }

    // The text a paste or a drop of `source` inserts: its plain text without
    // NUL characters, each line cut to `lineLimit` (0: no limit); empty when
    // it has none (or there is no source at all).
    static QString insertedText(const QMimeData *source, qsizetype lineLimit = 0);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    qsizetype mlineLimit = 0;
};
