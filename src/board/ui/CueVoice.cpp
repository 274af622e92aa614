#include "CueVoice.h"

#include "PcmSoundLibrary.h"

#include <QAudioSink>
#include <QIODevice>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

Q_DECLARE_LOGGING_CATEGORY(soundLog)

namespace {
// Silence after each cue, longer than the sink's buffer: a sink is closed
// once the whole cue is written, and must then hold nothing of the cue.
constexpr int tailMs = 2 * CueVoice::sinkBufferMs + 50;
// How often the sink is topped up; far shorter than its buffer.
constexpr int feedMs = 5;

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The loudest sample of 16-bit PCM, as a share of full scale.
double peakOf(const QByteArray &pcm)
{
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    int peak = 0;
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    return peak / 32768.0;
}
} // namespace

// Reads a decoded cue with the volume of the moment applied, through the mix
// of the cues that sound with it, then a short silence.
class CueStream : public QIODevice
{
public:
    CueStream(std::shared_ptr<const QByteArray> pcm, const std::atomic<float> &gain,
              qint64 tailBytes, CueMix *mix, int mixVoice, QObject *parent)
        : QIODevice(parent), mpcm(std::move(pcm)), mgain(gain), mend(mpcm->size() + tailBytes),
          mmix(mix), mmixVoice(mixVoice)
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return mend - mpos + QIODevice::bytesAvailable(); }

    // When the next sample read will be heard, on the steady clock.
    void setHeardAt(qint64 ns) { mheardAtNs = ns; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        maxSize &= ~qint64(3); // whole frames only
        const qint64 n = std::min(maxSize, mend - mpos);
        const qint64 fromPcm = std::clamp<qint64>(mpcm->size() - mpos, 0, n);
        if (fromPcm > 0) {
            const auto *in = reinterpret_cast<const qint16 *>(mpcm->constData() + mpos);
            auto *out = reinterpret_cast<qint16 *>(data);
            const float gain = mgain;
            if (mmix) {
                mmix->mix(mmixVoice, mheardAtNs, in, out, fromPcm / 4, gain);
            } else if (gain >= 1.0f) {
                std::memcpy(out, in, size_t(fromPcm));
            } else {
                for (qint64 i = 0; i < fromPcm / 2; ++i)
                    out[i] = qint16(std::lround(in[i] * gain));
            }
        }
        if (n > fromPcm)
            std::memset(data + fromPcm, 0, size_t(n - fromPcm));
        mpos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<const QByteArray> mpcm;
    const std::atomic<float> &mgain;
    qint64 mpos = 0;
    qint64 mend;
    CueMix *mmix;
    int mmixVoice;
    qint64 mheardAtNs = 0;
};

AudioThread::AudioThread()
{
    mthread.setObjectName(QStringLiteral("audio"));
    mthread.start(QThread::TimeCriticalPriority);
}

AudioThread::~AudioThread()
{
    mthread.quit();
    mthread.wait();
}

CueVoice::CueVoice(QThread *thread, CueMix *mix) : mfeedTimer(new QTimer(this)), mmix(mix)
{
    mfeedTimer->setInterval(feedMs);
    mfeedTimer->setTimerType(Qt::PreciseTimer);
    connect(mfeedTimer, &QTimer::timeout, this, &CueVoice::feed);
    moveToThread(thread);
}

CueVoice::~CueVoice()
{
    release();
}

void CueVoice::start(const QAudioDevice &device, std::shared_ptr<const QByteArray> pcm,
                     quint64 take)
{
    release();
    mtake = take;
    const QAudioFormat format = PcmSound::sinkFormat();
    msink = new QAudioSink(device, format, this);
    msink->setBufferSize(format.bytesForDuration(sinkBufferMs * 1000));
    connect(msink, &QAudioSink::stateChanged, this, [this, sink = msink](QAudio::State state) {
        if (sink == msink && state == QAudio::StoppedState) {
            release(); // the server went away
            emit ended(mtake);
        }
    });
    // Written to at once rather than pulled: a pulled sink asks for its
    // first samples only on its next period.
    minput = msink->start();
    if (!minput) {
        release();
        emit ended(mtake);
        return;
    }
    // The server may grant a longer buffer than asked for; the tail must
    // be longer still.
    const qint64 tail =
        std::max<qint64>(format.bytesForDuration(tailMs * 1000), 2 * qint64(msink->bufferSize()));
    if (mmix)
        mmixVoice = mmix->join();
    mstream = new CueStream(std::move(pcm), mgain, tail, mmix, mmixVoice, msink);
    qCDebug(soundLog) << "sink buffer" << msink->bufferSize() << "free" << msink->bytesFree();
    feed();
    mfeedTimer->start();
}

void CueVoice::feed()
{
    if (!msink)
        return;
    if (const qint64 room = msink->bytesFree(); room > 0) {
        // What the sink still holds is heard first.
        const qint64 held = std::max<qint64>(0, msink->bufferSize() - room);
        const qint64 heldNs = PcmSound::sinkFormat().durationForBytes(qint32(held)) * 1000;
        mstream->setHeardAt(steadyNs() + heldNs);
        const QByteArray chunk = mstream->read(room);
        if (!chunk.isEmpty()) {
            minput->write(chunk);
            mlevel = peakOf(chunk);
        }
    }
    // With the silent tail written, all of the cue has left the sink's
    // buffer, which is shorter than the tail: the cue is over.
    if (mstream->atEnd()) {
        release();
        emit ended(mtake);
    }
}

void CueVoice::stop()
{
    release();
}

void CueVoice::release()
{
    mlevel = 0.0;
    if (!msink)
        return;
    mfeedTimer->stop();
    if (mmix && mmixVoice >= 0)
        mmix->leave(std::exchange(mmixVoice, -1));
    QAudioSink *sink = std::exchange(msink, nullptr);
    mstream = nullptr;
    minput = nullptr;
    sink->disconnect(this);
    sink->stop();
    sink->deleteLater();
}
