#pragma once

#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// Windows that fit the screen they open on, frame and title bar included,
// from a netbook's 1024 × 600 to a large screen, at any scale.
namespace ScreenRoom {

// The free area of `screen` (without panels) less room for the frame the
// window manager adds, which is not known before the window shows.
QRect forContent(const QScreen *screen);

// Sizes `window` to `wanted`, or to forContent(screen) where that is
// smaller, and centres it there.
void fit(QWidget *window, QSize wanted, const QScreen *screen);

// Once `window` shows with its real frame, moves it (and shrinks it where
// need be) so that the frame lies within its screen's free area.
void keepOnScreen(QWidget *window);

} // namespace ScreenRoom
