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
    place.setWidth(std::min(place.width(), area.width()));
    place.setHeight(std::min(place.height(), area.height()));
    // Kept wholly on that screen: pushed in from whichever edge it crosses.
    place.moveLeft(std::clamp(place.left(), area.left(), area.right() + 1 - place.width()));
    place.moveTop(std::clamp(place.top(), area.top(), area.bottom() + 1 - place.height()));
    target.geometry = place;
    return target;
}
