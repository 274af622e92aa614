#pragma once

#include <QList>
#include <QRect>
#include <QString>

// Where the board window stood when it closed, so that reopening it puts
// it back: the same screen, the same size, full screen if it was. Plain
// data and the choice of place, so it is tested without a screen.
struct BoardPlacement
{
    struct Screen
    {
        QString name;
        QRect geometry;
    };
    // Where to open: `screen` is an index into the screens given, or -1
    // for the main screen with the window centred at its opening size.
    struct Target
    {
        int screen = -1;
        QRect geometry;
        bool fullScreen = false;
    };

    bool valid = false; // false until a board window has closed
    QString screenName;
    QRect geometry; // outside full screen, in the desktop's coordinates
    bool fullScreen = false;

    // The screen of the same name, if it is still there; a size that no
    // longer fits that screen (its resolution changed) is kept on it.
    Target targetAmong(const QList<Screen> &screens) const;
};

// Where a board window goes when it has to stand on the host's screen (its
// own screen is gone): in the largest free strip of `area` beside, above or
// below `console` (both frames, in the desktop's coordinates), at `windowed`
// (its frame's size) or as much of it as the strip holds, centred there.
// Empty when no strip holds `minimum`: the board must not cover the console
// and is better out of the way.
QRect boardBesideConsole(const QRect &area, const QRect &console, QSize windowed, QSize minimum);
