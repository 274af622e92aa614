/*
 * Shifts or stretches each widget's design rectangle by how far the container's size differs from
 * the design size, placing widgets in the order they were added.
 */
#include "Anchors.h"

#include <QWidget>

void Anchors::add(QWidget *widget, const QRect &designRect, int edges)
{
    morder.append(widget);
    mplacements.insert(widget, {designRect, edges});
}

QRect Anchors::rectFor(const QWidget *widget, QSize size) const
{
    const Placement p = mplacements.value(widget);
    const int dw = size.width() - mdesignSize.width();
    const int dh = size.height() - mdesignSize.height();
    QRect r = p.rect;
    // Design width 400 in a container of 500 gives dw 100: a 50-wide control anchored left and
    // right becomes 150 wide, one anchored right only moves 100 to the right.
    if ((p.edges & Left) && (p.edges & Right))
        r.setWidth(r.width() + dw);
    else if (p.edges & Right)
        r.moveLeft(r.left() + dw);
    if ((p.edges & Top) && (p.edges & Bottom))
        r.setHeight(r.height() + dh);
    else if (p.edges & Bottom)
        r.moveTop(r.top() + dh);
    return r;
}

void Anchors::apply(QSize size) const
{
    for (QWidget *widget : morder)
        widget->setGeometry(rectFor(widget, size));
}
