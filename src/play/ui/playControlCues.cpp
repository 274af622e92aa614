// The sound cues and the two timed board effects.
#include "playControl.h"

#include "board/BeamerControlHolder.h"

#include <QSlider>

using namespace Qt::Literals::StringLiterals;

void playControl::answerShowTimer_Action()
{
    // A question withdrawn within the pause leaves the board blank.
    if (holder().state() == BeamerControlHolder::MultiplierScreen)
        holder().setState(BeamerControlHolder::AnswerBoard);
}

void playControl::xTimer_Action()
{
    holder().setXMiddleWrongCount(-1);
}

void playControl::playSound(const std::shared_ptr<Sound> &sound)
{
    soundPlayer = sound;
    if (!sound)
        return; // a missing file leaves its cue silent
    if (sound->isPlaying())
        sound->stop(); // given again while it sounds: from the beginning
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
        cache.tried = true;
        cache.sound = msounds.open(fileName);
    }
    return cache.sound;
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
    for (const CachedSound *cue : {&mintroSound, &mwrongSound, &mcorrectSound}) {
        if (cue->sound && cue->sound->isPlaying())
            cue->sound->stop();
    }
}
