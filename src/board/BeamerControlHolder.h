#pragma once

#include "BoardInvitation.h"
#include "BoardView.h"
#include "questions/Question.h"

#include <QList>
#include <QSize>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>

// Everything the board shows, shared by all board views, and the list of views
// to repaint when it changes. One instance per run, owned by App.
class BeamerControlHolder
{
public:
    // Board modes, the values of state().
    enum Mode : qint64 { BlankBoard = 0, TitleScreen = 1, MultiplierScreen = 2, AnswerBoard = 3 };

    qint64 state() const { return mstate; }
    // Stores unchecked and repaints; the round taking the board back also
    // takes an invitation off it.
    void setState(qint64 value);

    // A team's wrong answers beyond this show as this many crosses.
    static constexpr qint64 maxCrosses = 3;
    static qint64 shownCrosses(qint64 wrongCount) { return std::min(wrongCount, maxCrosses); }

    qint64 xMiddleWrongCount() const { return mxMiddleWrongCount; }
    void setXMiddleWrongCount(qint64 value); // stores at most 3 and repaints

    // The text of the multiplier screen for a question's point modifier.
    static QString multiplierText(qint64 pointModifier);

    // Asks every registered view for a deferred redraw; paints nothing itself.
    // Every change of the board ends here, so it also tells `changed`.
    void repaint();

    // What the board shows, without its views and without `changed`: a copy
    // the renderer may change and paint where nobody sees it.
    BeamerControlHolder snapshot() const;

    // Called after every repaint request (the round keeps its file with it).
    std::function<void()> changed;

    // Plain fields: writing them does not repaint, the writer calls repaint().
    QString logoLabel1Text;
    QString logoLabel2Text;
    QString multiplyerText;
    QuestionPtr question;
    qint64 leftWrong = 0;
    qint64 rightWrong = 0;
    qint64 leftPoints = 0;
    qint64 rightPoints = 0;
    qint64 openPoints = 0;
    // While set, the board shows this invitation over whatever the mode is.
    std::shared_ptr<const BoardInvitation> invitation;

    // The size of the board window's board; empty while none is open. The
    // preview paints at this size, so it shows the same shortened texts.
    QSize boardWindowSize;

    // The views in the order they registered; only the views change it.
    QList<BoardView *> beamerControls;

private:
    qint64 mstate = BlankBoard;
    qint64 mxMiddleWrongCount = -1;
};
