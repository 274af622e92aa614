#include "BeamerControlHolder.h"

void BeamerControlHolder::setState(qint64 value)
{
    mstate = value;
    repaint();
}

void BeamerControlHolder::setXMiddleWrongCount(qint64 value)
{
    mxMiddleWrongCount = shownCrosses(value);
    repaint();
}

void BeamerControlHolder::repaint()
{
    for (BoardView *view : std::as_const(beamerControls))
        view->requestRepaint();
}
