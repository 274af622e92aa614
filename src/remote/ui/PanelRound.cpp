#include "PanelRound.h"

#include "board/BeamerControlHolder.h"
#include "play/Round.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

PanelRound::PanelRound(Round &round, QWidget &panel, QObject *parent)
    : QObject(parent), mround(round), mpanel(panel)
{
    // Every step, a refilled question list and a played question end in
    // the round's change.
    connect(&mround, &Round::changed, this, &PanelRound::tellChanged);
    // The panel shows while the board window is open.
    mpanel.installEventFilter(this);
}

void PanelRound::tellChanged()
{
    if (changed)
        changed();
}

bool PanelRound::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &mpanel &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        tellChanged();
    return QObject::eventFilter(watched, event);
}

RoundView PanelRound::view() const
{
    using enum Round::Side;
    RoundView view;
    view.boardMode = mround.board().state();
    if (const QuestionPtr &question = mround.activeQuestion()) {
        view.questionIndex = mround.questionIndex();
        view.questionCaption = question->Caption();
        view.multiplier = question->pointModifier();
        for (const AnswerPtr &answer : mround.answerRows())
            view.answers.append({answer->caption, answer->amount, answer->visible});
    }
    view.openPoints = mround.openPoints();
    view.leftPoints = mround.points(Left);
    view.rightPoints = mround.points(Right);
    view.leftWrong = mround.shown(Round::Value::LeftWrong);
    view.rightWrong = mround.shown(Round::Value::RightWrong);
    for (const QuestionPtr &question : mround.questions()) {
        view.questions.append(
            {question->Caption(), question->pointModifier(), mround.isPlayed(question.get())});
    }
    view.introRunning = mround.introRunning();
    view.boardWindowOpen = !mpanel.isHidden();
    return view;
}

QString PanelRound::run(const RemoteCommand &command)
{
    // As with the keys: the round runs while the board window is open, and
    // not behind a dialog the console is waiting on.
    if (mpanel.isHidden())
        return u"Am Pult ist das Beamer-Fenster zu."_s;
    if (QApplication::activeModalWidget())
        return u"Am Pult ist gerade ein Fenster offen, das zuerst geschlossen werden muss."_s;
    return forThePhone(command.kind == RemoteCommand::Kind::Pick
                           ? mround.runPick(command.row)
                           : mround.run(command.step, command.row));
}

QString PanelRound::forThePhone(const QString &refusal)
{
    // The round's reason, with what to tap on the phone.
    if (refusal == Round::pointsOpen())
        return refusal + u" Tippe zuerst „Punkte links“ oder „Punkte rechts“."_s;
    return refusal;
}
