#pragma once

#include <QRect>
#include <QSize>

// Where a helper window of `size` goes so that it covers nothing of
// `anchor` (the console): to its right, else to its left, within `area` (the
// free part of the console's screen), narrowed down to `minimumWidth` where
// a side has that much room. Where neither has, it goes to the edge of the
// side with more, covering as little as it can.
QRect windowBeside(const QRect &anchor, QSize size, int minimumWidth, const QRect &area);
