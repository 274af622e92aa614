#pragma once

#include "Sound.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QString>

// One sound file played through Qt Multimedia.
class MediaSound : public Sound
{
public:
    explicit MediaSound(const QString &path);
    void play() override;
    void stop() override;
    bool isPlaying() const override;
    void setVolume(int volume) override;

    QMediaPlayer &player() { return mplayer; }
    QAudioOutput &output() { return moutput; }

private:
    QMediaPlayer mplayer;
    QAudioOutput moutput;
};

// Plays the sound files of a folder through Qt Multimedia.
class MediaSoundLibrary : public SoundLibrary
{
public:
    explicit MediaSoundLibrary(const QString &folder);
    std::shared_ptr<Sound> open(const QString &fileName) override;

    // The sounds folder of this build or installation: beside the
    // executable in the build tree, or in share/regiemonitor when installed.
    static QString defaultFolder();

private:
    QString mfolder;
};
