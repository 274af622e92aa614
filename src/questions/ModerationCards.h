#pragma once

#include "Question.h"

#include <QList>

class QPagedPaintDevice;

// The host's cards for the stage: one card per question, four to a page in
// two rows of two with dashed cut lines between them. A card shows the
// question's number and text, its multiplier, the answers in the board's
// order with their numbers of people, and the sum of people. Texts wrap; a
// card whose texts do not fit is set smaller, and one that does not fit even
// then gets a page of its own.
namespace ModerationCards {

// Paints every question onto `device`, starting on its current page and
// adding pages as needed. Works on any paged device: a printer, a PDF file.
// False when the device could not be painted on (nothing, or not all, made).
bool paint(QPagedPaintDevice &device, const QList<QuestionPtr> &questions);

} // namespace ModerationCards
