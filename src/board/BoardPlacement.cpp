/*
 * Chooses where the board window opens. targetAmong finds the saved screen by name and keeps the
 * saved rectangle wholly on it. boardBesideConsole cuts the area around the console into four
 * overlapping strips (left, right, above, below), fits the window into each strip that holds the
 * minimum, and keeps the largest fit.
 */
#include "BoardPlacement.h"

#include <algorithm>

BoardPlacement::Target BoardPlacement::targetAmong(const QList<Screen> &screens) const
{
    Target target;
    if (!valid)
        return target;
    const auto found = std::find_if(screens.cbegin(), screens.cend(),
                                    [this](const Screen &s) { return s.name == screenName; });
    if (found == screens.cend())
        return target;
    target.screen = int(found - screens.cbegin());
    target.fullScreen = fullScreen;
    const QRect area = found->geometry;
    QRect place = geometry;
    // Shrinking first keeps each clamp's upper bound at or above its lower one: a 1920-wide place
    // on a 1920-wide area starting at 0 gets the bound 1919 + 1 - 1920 = 0.
    place.setWidth(std::min(place.width(), area.width()));
    place.setHeight(std::min(place.height(), area.height()));
    // Kept wholly on that screen: pushed in from whichever edge it crosses.
    place.moveLeft(std::clamp(place.left(), area.left(), area.right() + 1 - place.width()));
    place.moveTop(std::clamp(place.top(), area.top(), area.bottom() + 1 - place.height()));
    target.geometry = place;
    return target;
}

QRect boardBesideConsole(const QRect &area, const QRect &console, QSize windowed, QSize minimum)
{
    const QRect taken = console.intersected(area);
    QList<QRect> strips;
    if (taken.isEmpty()) {
        strips.append(area);
    } else {
        // A console touching an area edge leaves that strip with zero or negative width, which the
        // minimum check skips.
        strips = {QRect(QPoint(area.left(), area.top()), QPoint(taken.left() - 1, area.bottom())),
                  QRect(QPoint(taken.right() + 1, area.top()), area.bottomRight()),
                  QRect(area.topLeft(), QPoint(area.right(), taken.top() - 1)),
                  QRect(QPoint(area.left(), taken.bottom() + 1), area.bottomRight())};
    }
    QRect best;
    for (const QRect &strip : std::as_const(strips)) {
        if (strip.width() < minimum.width() || strip.height() < minimum.height())
            continue;
        // The strip already holds `minimum`, so growing to it never makes the place larger than
        // the strip.
        QRect place(QPoint(), windowed.boundedTo(strip.size()).expandedTo(minimum));
        place.moveCenter(strip.center());
        place.moveLeft(std::clamp(place.left(), strip.left(), strip.right() + 1 - place.width()));
        place.moveTop(std::clamp(place.top(), strip.top(), strip.bottom() + 1 - place.height()));
        const auto size = [](const QRect &r) { return qint64(r.width()) * r.height(); };
        // `best` starts empty with size 0, so on equal sizes the earlier strip wins, and no
        // fitting strip leaves the result empty.
        if (size(place) > size(best))
            best = place;
    }
    return best;
}
