#include "BeamerControlHolder.h"

#include "files/NumberText.h"
#include "questions/App.h"

#include <algorithm>

// App's one board state. Defined here, beside the class it makes, so that
// the question set does not depend on the board.
void App::createBeamerControlHolder()
{
    mbeamerControlHolder = std::make_shared<BeamerControlHolder>();
}

void BeamerControlHolder::setState(qint64 value)
{
    mstate = value;
    invitation.reset();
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
    if (changed)
        changed();
}

BeamerControlHolder BeamerControlHolder::snapshot() const
{
    BeamerControlHolder copy = *this;
    copy.changed = nullptr;
    copy.beamerControls.clear();
    return copy;
}

QString BeamerControlHolder::multiplierText(qint64 pointModifier)
{
    return NumberText::decimal(pointModifier) + QStringLiteral("-Fache Punkte!");
}
