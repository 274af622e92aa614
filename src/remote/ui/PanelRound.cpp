#include "PanelRound.h"

#include "board/BeamerControlHolder.h"
#include "common/ui/TWListbox.h"
#include "play/ui/playControl.h"
#include "questions/App.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {
BeamerControlHolder &holder()
{
    return *App::instance()->beamerControlHolder();
}
} // namespace

PanelRound::PanelRound(playControl &panel, QObject *parent) : QObject(parent), mpanel(panel)
{
    holder().beamerControls.append(static_cast<BoardView *>(this));
    // The question list: refilled after edits, marked as questions are played.
    ListboxModel *questions = mpanel.questionsListbox->rows();
    connect(questions, &QAbstractItemModel::modelReset, this, &PanelRound::requestRepaint);
    connect(questions, &QAbstractItemModel::dataChanged, this, &PanelRound::requestRepaint);
    // The panel shows while the board window is open.
    mpanel.installEventFilter(this);
}

PanelRound::~PanelRound()
{
    if (App::instance() && App::instance()->beamerControlHolder())
        holder().beamerControls.removeOne(static_cast<BoardView *>(this));
}

void PanelRound::requestRepaint()
{
    if (changed)
        changed();
}

bool PanelRound::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &mpanel &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        requestRepaint();
    return QObject::eventFilter(watched, event);
}

RoundView PanelRound::view() const
{
    RoundView view;
    view.boardMode = holder().state();
    if (const QuestionPtr &question = mpanel.activeQuestion()) {
        view.questionIndex = mpanel.questionIndex();
        view.questionCaption = question->Caption();
        view.multiplier = question->pointModifier();
        for (const AnswerPtr &answer : mpanel.answerRows())
            view.answers.append({answer->caption, answer->amount, answer->visible});
    }
    view.openPoints = mpanel.openPoints();
    view.leftPoints = mpanel.leftPoints();
    view.rightPoints = mpanel.rightPoints();
    view.leftWrong = BeamerControlHolder::shownCrosses(mpanel.leftWrong());
    view.rightWrong = BeamerControlHolder::shownCrosses(mpanel.rightWrong());
    for (const QuestionPtr &question : std::as_const(App::instance()->questions)) {
        view.questions.append(
            {question->Caption(), question->pointModifier(), mpanel.isPlayed(question.get())});
    }
    view.introRunning = mpanel.introTimer.isActive();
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
    const QString why = whyNot(command);
    const QString refusal = command.kind == RemoteCommand::Kind::Pick
                                ? mpanel.pickQuestion(command.row)
                                : mpanel.runStep(command.step, command.row);
    return forThePhone(refusal.isEmpty() ? why : refusal);
}

QString PanelRound::forThePhone(const QString &refusal)
{
    // The console's words name its own controls; the phone names its buttons.
    const QString open = u"Die offenen Punkte wurden noch nicht verteilt."_s;
    if (refusal.startsWith(open))
        return open + u" Tippe zuerst „Punkte links“ oder „Punkte rechts“."_s;
    return refusal;
}

QString PanelRound::whyNot(const RemoteCommand &command) const
{
    const QString duringIntro = u"Nicht während des Intros."_s;
    const bool pick =
        command.kind == RemoteCommand::Kind::Pick || command.step == Keys::Step::NextQuestion;
    if (pick) {
        if (mpanel.introTimer.isActive())
            return duringIntro;
        const bool picked = command.kind == RemoteCommand::Kind::Pick;
        if (picked && command.row >= mpanel.questionsListbox->rowCount())
            return u"Diese Frage gibt es nicht mehr."_s;
        if (picked && mpanel.questionsListbox->rows()->cellCheck(command.row))
            return u"Diese Frage ist schon auf dem Beamer."_s;
        if (!mpanel.questionsListbox->isEnabled() && mpanel.openPoints() <= 0)
            return u"Erst die Frage zurückziehen."_s;
        const auto &questions = App::instance()->questions;
        if (!picked && std::all_of(questions.cbegin(), questions.cend(),
                                   [this](const auto &q) { return mpanel.isPlayed(q.get()); }))
            return u"Alle Fragen wurden schon gespielt. Tippe eine in der Liste an."_s;
        return {};
    }
    switch (command.step) {
    case Keys::Step::Answer:
        if (!mpanel.answersListbox->isEnabled())
            return duringIntro;
        if (!mpanel.activeQuestion())
            return u"Keine Frage auf dem Beamer."_s;
        if (command.row >= mpanel.answerRows().size())
            return u"Diese Frage hat keine Antwort %1."_s.arg(command.row + 1);
        return {};
    case Keys::Step::Intro:
        if (!mpanel.introButton->isEnabled())
            return u"Kein Intro, solange eine Frage auf dem Beamer ist."_s;
        return {};
    default:
        return {};
    }
}
