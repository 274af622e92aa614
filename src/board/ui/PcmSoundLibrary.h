#pragma once

#include "board/PcmAudio.h"
#include "board/Sound.h"

#include <QAudioFormat>
#include <QObject>
#include <QString>

#include <memory>

class AudioThread;
class CueVoice;
class DefaultOutput;
class QThread;

// One cue, decoded once into memory and played through an audio sink opened
// for each play (by its voice, in the audio thread). Opening per play costs
// about two milliseconds, puts every cue on the sound server's default
// output of that moment, and leaves no idle stream behind in which silence
// could pile up between cues.
class PcmSound : public QObject, public Sound, public std::enable_shared_from_this<PcmSound>
{
    Q_OBJECT

public:
    // The one format every cue is converted to.
    static QAudioFormat sinkFormat();

    // `output` tells the server's default output of the moment; it may be
    // null. `audio` is the thread that feeds the sinks.
    PcmSound(const QString &path, std::shared_ptr<const DefaultOutput> output,
             std::shared_ptr<AudioThread> audio);
    ~PcmSound() override;

    void play() override;
    void stop() override;
    bool isPlaying() const override;
    bool isWaitingToPlay() const override { return mpendingPlay; }
    void setVolume(int volume) override;
    double outputLevel() const override;

    // Starts decoding the file in the background; call once, right after
    // construction (it needs the shared pointer that owns this sound).
    void load();

    // Whether decoding has finished, and whether it gave any sound.
    bool isLoaded() const { return mloaded; }
    bool hasSound() const { return mpcm && !mpcm->isEmpty(); }
    // The decoded cue in the sink's format; null until decoded.
    std::shared_ptr<const QByteArray> pcm() const { return mpcm; }

    // The amplitude factor for a slider value from 0 to 100.
    static float gainFor(int volume);

signals:
    // Decoding has finished (with sound or without).
    void loaded();

private:
    void decodeWithQt();
    void finishDecoding(const std::shared_ptr<const QByteArray> &pcm);
    void stopVoice();

    QString mpath;
    std::shared_ptr<const DefaultOutput> moutput;
    std::shared_ptr<const QByteArray> mpcm;
    bool mloaded = false;
    bool mpendingPlay = false;              // pressed before decoding finished
    std::unique_ptr<QThread> mdecodeThread; // Qt's decoder, for what our reader cannot read
    std::shared_ptr<AudioThread> maudio;    // outlives the voice
    CueVoice *mvoice;                       // lives in the audio thread
    quint64 mtake = 0;                      // numbers the plays; an older one's end is stale
    bool mplaying = false;
};

// Opens the program's sound files: each one decoded once, in the background.
class PcmSoundLibrary : public SoundLibrary
{
public:
    // Touches neither the sound server nor a thread: the console's start
    // does not wait for them.
    explicit PcmSoundLibrary(const QString &folder);
    // The first sound opened sets up the audio thread and the connection
    // to the sound server.
    std::shared_ptr<Sound> open(const QString &fileName) override;

    // The sounds folder of this build or installation: beside the
    // executable in the build tree, or in share/regiemonitor when installed.
    static QString defaultFolder();

private:
    void setUp();

    QString mfolder;
    std::shared_ptr<const DefaultOutput> moutput;
    std::shared_ptr<AudioThread> maudio;
};
