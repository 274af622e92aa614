/*
 * Computes the rectangle for a helper window beside the anchor, on the side with more room.
 */
#include "WindowBeside.h"

#include <algorithm>

QRect windowBeside(const QRect &anchor, QSize size, int minimumWidth, const QRect &area)
{
    constexpr int gap = 8;
    size = size.boundedTo(area.size());
    minimumWidth = std::min(minimumWidth, size.width());
    // Follows the anchor's top, clamped so the window's whole height stays inside the area.
    const int top = std::clamp(anchor.top(), area.top(), area.bottom() + 1 - size.height());
    const int rightRoom = area.right() - anchor.right() - gap;
    const int leftRoom = anchor.left() - area.left() - gap;
    const bool right = rightRoom >= leftRoom;
    const int room = right ? rightRoom : leftRoom;
    // Area 0 to 1919, anchor 0 to 1499, width 600, minimum 400: rightRoom is 412, so the window is
    // 412 wide at left 1508.
    if (room >= minimumWidth) {
        const int width = std::min(size.width(), room);
        const int left = right ? anchor.right() + 1 + gap : anchor.left() - gap - width;
        return {left, top, width, size.height()};
    }
    const int left = right ? area.right() + 1 - size.width() : area.left();
    return {QPoint(left, top), size};
}
