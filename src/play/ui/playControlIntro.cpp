// The intro's button and its clock: the round runs the intro, the panel
// gives it its ticks once the music sounds.
#include "playControl.h"

#include <QLabel>

namespace {
constexpr int introWaitFirstLookMs = 17; // a frame at 60 Hz
constexpr int introWaitLookMs = 50;
} // namespace

void playControl::introButton_Action()
{
    mround.toggleIntro();
}

void playControl::startIntroPictures()
{
    introTimer.stepCounter = mround.introStep();
    if (soundPlayer && soundPlayer->isWaitingToPlay()) {
        // Pressed while the music is still being read: the intro starts when
        // it is ready, said on the panel only if that is longer than a frame.
        introWaitTimer.start(introWaitFirstLookMs);
        return;
    }
    introTimer.start();
}

void playControl::introTimer_Action(CounterTimer &timer)
{
    mround.introTick();
    timer.stepCounter = mround.introStep();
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
    // The music sounds (or was stopped): the pictures go on from here.
    if (mround.introRunning() && !introTimer.isActive()) {
        introTimer.stepCounter = mround.introStep();
        introTimer.start();
    }
}
