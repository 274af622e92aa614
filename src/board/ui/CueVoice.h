#pragma once

#include "board/CueMix.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

class QAudioSink;
class QIODevice;
class QTimer;
class CueStream;

// The thread that keeps every sink filled, and the mix of the cues it feeds. A cue is mixed in at
// once only when the sinks ask the server for a short buffer, and a short buffer runs dry whenever
// its feeder is busy; the user-interface thread is, while it paints a 4K board or saves the
// question set.
class AudioThread
{
public:
    AudioThread();
    ~AudioThread();
    AudioThread(const AudioThread &) = delete;
    AudioThread &operator=(const AudioThread &) = delete;

    QThread *thread() { return &mthread; }
    // Used in the audio thread only.
    CueMix *mix() { return &mmix; }

private:
    CueMix mmix;
    QThread mthread;
};

// Plays one cue at a time, in the audio thread: a sink opened for each play,
// kept filled, and closed after the cue and a silent tail.
class CueVoice : public QObject
{
    Q_OBJECT

public:
    // What the sink holds ahead of the speaker. The server runs its output
    // a quarter to a half of this ahead (10 ms here, 80 ms for 200 ms); a
    // server that cannot take back what it mixed starts a cue that comes
    // while another sounds that much late. The slider and a stop press act
    // within this time too.
    static constexpr int sinkBufferMs = 40;

    // Created in any thread, then moved to `thread`; its samples go through
    // `mix` (may be null: played as they are).
    CueVoice(QThread *thread, CueMix *mix);
    ~CueVoice() override;

    // Any thread: the factor applied to the samples still to be written,
    // and the peak of the samples last written (0 to 1).
    void setGain(float gain) { mgain = gain; }
    double level() const { return mlevel; }

    // The audio thread only; queue calls from elsewhere. A start while a
    // cue sounds begins it anew.
    void start(const QAudioDevice &device, std::shared_ptr<const QByteArray> pcm, quint64 take);
    void stop();

signals:
    // The play numbered `take` has ended: all of it was heard, or the
    // server went away, or no sink could be opened.
    void ended(quint64 take);

private:
    void feed();
    void release();

    std::atomic<float> mgain{1.0f};
    std::atomic<double> mlevel{0.0};
    QTimer *mfeedTimer;
    QAudioSink *msink = nullptr;
    QIODevice *minput = nullptr; // the sink's, written to
    CueStream *mstream = nullptr;
    quint64 mtake = 0;
    CueMix *mmix;
    int mmixVoice = -1;
};
