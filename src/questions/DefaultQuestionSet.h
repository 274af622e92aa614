#pragma once

#include <QByteArray>

// The question set written on the very first start, in the file's own layout.
// It holds only "questions"; the title lines take their defaults.
QByteArray defaultQuestionSetText();
