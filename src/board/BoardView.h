#pragma once

// What the board state needs of a view that shows it: a deferred redraw.
// The board view widget implements it; the board state knows no widgets.
class BoardView
{
public:
    virtual ~BoardView() = default;
    // Asks for a redraw of the whole board later; returns at once.
    virtual void requestRepaint() = 0;
};
