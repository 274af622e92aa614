#pragma once

#include "questions/QuestionImport.h"

#include <QString>

class QWidget;

// The host's side of importing: what was read, and what to do with it.
namespace QuestionTransfer {

struct ImportDecision
{
    bool confirmed = false; // false: "Abbrechen", nothing changes
    QuestionImport::Mode mode = QuestionImport::Mode::Append;
    bool takeGameNames = false;
};

// Shows how many questions were read from `fileName` and every row that was
// left out, offers the file's title lines when it has them, and asks:
// "Anhängen" (the default), "Ersetzen" or "Abbrechen".
ImportDecision askImport(QWidget *parent, const QuestionImport::Result &result,
                         const QString &fileName, qsizetype currentCount);

// The lines of left-out rows shown in the box itself; the rest are behind
// "Details".
inline constexpr int skippedLinesShown = 10;

} // namespace QuestionTransfer
