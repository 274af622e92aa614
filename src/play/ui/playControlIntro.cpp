// The intro: the title lines flicker onto the board to music.
#include "playControl.h"

#include "board/BeamerControlHolder.h"
#include "common/ui/TWListbox.h"
#include "play/ScrambledTitle.h"
#include "questions/App.h"

#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qint64 scrambledSteps = 14;
constexpr qint64 plainSteps = 5;
constexpr qint64 stopStep = 1000000;
constexpr int introWaitFirstLookMs = 17; // a frame at 60 Hz
constexpr int introWaitLookMs = 50;
} // namespace

void playControl::introButton_Action()
{
    if (introTimer.isActive()) {
        // Stop: the music at once, the pictures at the next step.
        if (soundPlayer)
            soundPlayer->stop();
        introWaitTimer_Action();
        introTimer.stepCounter = stopStep;
        return;
    }
    const RoundChange change(*this);
    playSound(Far_Away_Sting());
    if (soundPlayer && soundPlayer->isWaitingToPlay()) {
        // Pressed while the music is still being read: it starts when ready.
        // Said on the panel only if that is longer than a frame.
        introWaitTimer.start(introWaitFirstLookMs);
    }
    introTimer.stepCounter = 0;
    introTimer.start();
    setQuestionIndex(-1);
    introButton->setText(u"Intro stoppen"_s);
    setOpenPoints(0);
    questionsListbox->setEnabled(false);
    answersListbox->setEnabled(false);
}

void playControl::introTimer_Action(CounterTimer &timer)
{
    ++timer.stepCounter;
    const App &app = *App::instance();
    if (timer.stepCounter <= scrambledSteps) {
        holder().logoLabel1Text = scrambledTitle(app.gameName1, *QRandomGenerator::global());
        holder().logoLabel2Text = scrambledTitle(app.gameName2, *QRandomGenerator::global());
        holder().setState(BeamerControlHolder::TitleScreen);
    } else if (timer.stepCounter <= scrambledSteps + plainSteps) {
        holder().logoLabel1Text = app.gameName1;
        holder().logoLabel2Text = app.gameName2;
        holder().setState(BeamerControlHolder::TitleScreen);
    } else {
        holder().setState(BeamerControlHolder::BlankBoard);
        introButton->setText(u"Intro abspielen"_s);
        questionsListbox->setEnabled(true);
        answersListbox->setEnabled(true);
        timer.stop();
        timer.stepCounter = 0;
    }
}

void playControl::introWaitTimer_Action()
{
    const std::shared_ptr<Sound> intro = mintroSound.sound;
    if (intro && intro->isWaitingToPlay()) {
        introWaitLabel->show();
        introWaitTimer.start(introWaitLookMs);
        return;
    }
    introWaitTimer.stop();
    introWaitLabel->hide();
}
