#include "BeamerControlHolder.h"

#include <algorithm>

void BeamerControlHolder::setState(qint64 value)
{
    mstate = value;
    repaint();
}

void BeamerControlHolder::setXMiddleWrongCount(qint64 value)
{
    mxMiddleWrongCount = std::min<qint64>(value, 3);
    repaint();
}

void BeamerControlHolder::repaint()
{
    for (BoardView *view : std::as_const(beamerControls))
        view->requestRepaint();
}
