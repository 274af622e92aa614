#pragma once

#include <QString>

#include <memory>

// One sound cue as the play panel uses it: play once from the start, stop,
// ask whether it plays, and a volume from 0 to 100.
class Sound
{
public:
    virtual ~Sound() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual void setVolume(int volume) = 0;
    // The peak (0 to 1) of the samples last handed to the sound device, for
    // a level meter; -1 where the player cannot tell.
    virtual double outputLevel() const { return -1; }
    // Asked to play while its file is still being read: it starts as soon
    // as the samples are there.
    virtual bool isWaitingToPlay() const { return false; }
};

// Opens the program's sound files by name; null when a file is missing.
class SoundLibrary
{
public:
    virtual ~SoundLibrary() = default;
    virtual std::shared_ptr<Sound> open(const QString &fileName) = 0;
};
