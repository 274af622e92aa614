#pragma once

#include <QHash>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps controls at fixed distances to the edges of their container, as
// designed: a control anchored left and right stretches with the width, one
// anchored right only moves with the right edge; the same for top and bottom.
class Anchors
{
public:
    // The edges a control keeps its distance to, by name or letter.
    enum Edge {
        Left = 1,
        Top = 2,
        Right = 4,
        Bottom = 8,
        L = Left,
        T = Top,
        R = Right,
        B = Bottom
    };

    explicit Anchors(QSize designSize) : mdesignSize(designSize) {}

    // Remembers where `widget` stands at the design size.
    void add(QWidget *widget, const QRect &designRect, int edges);
    // The rectangle of `widget` for a container of `size`.
    QRect rectFor(const QWidget *widget, QSize size) const;
    // Places every widget for a container of `size`.
    void apply(QSize size) const;
    QList<QWidget *> widgets() const { return morder; }

private:
    struct Placement
    {
        QRect rect;
        int edges;
    };
    QSize mdesignSize;
    QList<QWidget *> morder;
    QHash<const QWidget *, Placement> mplacements;
};
