// The sound cues and the two timed board effects.
#include "playControl.h"

#include <QSlider>

using namespace Qt::Literals::StringLiterals;

// When the answer-show timer fires, the round itself uncovers the answers; the panel only passes
// the tick on.
void playControl::answerShowTimer_Action()
{
    mround.showAnswers();
}

// When the cross timer fires, the round takes the cross off the board.
void playControl::xTimer_Action()
{
    mround.hideCross();
}

void playControl::playSound(const std::shared_ptr<Sound> &sound)
{
    // Recorded before the null check, so after a missing cue the slider no longer reaches the cue
    // that sounded before.
    soundPlayer = sound;
    if (!sound)
        return; // a missing file leaves its cue silent
    if (sound->isPlaying())
        sound->stop(); // given again while it sounds: from the beginning
    // Set at every start, because the slider only follows the cue started last and may have moved
    // while this one was silent.
    sound->setVolume(volumeSlider->value());
    sound->play();
}

void playControl::volumeSlider_ValueChanged()
{
    if (soundPlayer)
        soundPlayer->setVolume(volumeSlider->value());
}

std::shared_ptr<Sound> playControl::cachedSound(CachedSound &cache, const QString &fileName)
{
    // Opened once; a file that fails is not tried again.
    if (!cache.tried) {
        // Marked before opening, so a failed open stays cached as an empty pointer and each later
        // call returns it without a new attempt.
        cache.tried = true;
        cache.sound = msounds.open(fileName);
    }
    return cache.sound;
}

std::shared_ptr<Sound> playControl::cueSound(Round::Cue cue)
{
    switch (cue) {
    case Round::Cue::Intro:
        return Far_Away_Sting();
    case Round::Cue::Wrong:
        return FA_Wrong_Way_1_1();
    case Round::Cue::Correct:
        return LQ_Correct_Answer_01();
    }
    // Reached only for a cue outside the three cases; the empty pointer makes playSound stay
    // silent.
    return {};
}

void playControl::preloadSounds()
{
    Far_Away_Sting();
    FA_Wrong_Way_1_1();
    LQ_Correct_Answer_01();
}

std::shared_ptr<Sound> playControl::Far_Away_Sting()
{
    return cachedSound(mintroSound, u"Far_Away_Sting.mp3"_s);
}

std::shared_ptr<Sound> playControl::FA_Wrong_Way_1_1()
{
    return cachedSound(mwrongSound, u"FA_Wrong_Way_1_1.wav"_s);
}

std::shared_ptr<Sound> playControl::LQ_Correct_Answer_01()
{
    return cachedSound(mcorrectSound, u"LQ_Correct_Answer_01.wav"_s);
}

void playControl::stopAllCues()
{
    // Cues never opened have no sound and are skipped; soundPlayer is left as it was.
    for (const CachedSound *cue : {&mintroSound, &mwrongSound, &mcorrectSound}) {
        if (cue->sound && cue->sound->isPlaying())
            cue->sound->stop();
    }
}
