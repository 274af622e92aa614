#include "PcmSoundLibrary.h"

#include "BuildConfig.h"
#include "DefaultOutput.h"

#include <QAudio>
#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

// For developers: which sound files the program opens (off by default).
Q_LOGGING_CATEGORY(soundLog, "regiemonitor.sound", QtInfoMsg)

namespace {
// What the sink holds ahead of the speaker. The volume slider acts within
// this time; it must also cover a busy moment of the user-interface thread,
// which refills the sink.
constexpr int sinkBufferMs = 200;
// Silence after each cue, longer than the sink's buffer: a sink is closed
// once the whole cue is written, and must then hold nothing of the cue.
constexpr int tailMs = 2 * sinkBufferMs + 50;
// How often the sink is topped up; far shorter than its buffer.
constexpr int feedMs = 10;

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

// Reads a decoded cue with the current volume applied, then a short silence.
class CueStream : public QIODevice
{
public:
    CueStream(std::shared_ptr<const QByteArray> pcm, float gain, qint64 tailBytes, QObject *parent)
        : QIODevice(parent), mpcm(std::move(pcm)), mgain(gain), mend(mpcm->size() + tailBytes)
    {
        open(QIODevice::ReadOnly);
    }

    void setGain(float gain) { mgain = gain; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return mend - mpos + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        maxSize &= ~qint64(3); // whole frames only
        const qint64 n = std::min(maxSize, mend - mpos);
        const qint64 fromPcm = std::clamp<qint64>(mpcm->size() - mpos, 0, n);
        const auto *in = reinterpret_cast<const qint16 *>(mpcm->constData() + mpos);
        auto *out = reinterpret_cast<qint16 *>(data);
        if (mgain >= 1.0f) {
            std::memcpy(out, in, size_t(fromPcm));
        } else {
            for (qint64 i = 0; i < fromPcm / 2; ++i)
                out[i] = qint16(std::lround(in[i] * mgain));
        }
        std::memset(data + fromPcm, 0, size_t(n - fromPcm));
        mpos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<const QByteArray> mpcm;
    float mgain;
    qint64 mpos = 0;
    qint64 mend;
};

QAudioFormat PcmSound::sinkFormat()
{
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

PcmSound::PcmSound(const QString &path, std::shared_ptr<const DefaultOutput> output)
    : mpath(path), moutput(std::move(output))
{
    mfeedTimer.setInterval(feedMs);
    mfeedTimer.setTimerType(Qt::PreciseTimer);
    connect(&mfeedTimer, &QTimer::timeout, this, &PcmSound::feed);
}

PcmSound::~PcmSound()
{
    release();
}

float PcmSound::gainFor(int volume)
{
    // The slider feels even when it follows the ear, not the amplitude.
    const float level = std::clamp(volume, 0, 100) / 100.0f;
    return QAudio::convertVolume(level, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale);
}

void PcmSound::load()
{
    if (!mpath.endsWith(u".wav"_s, Qt::CaseInsensitive)) {
        decodeWithQt();
        return;
    }
    // Our own reader for WAV, off the user-interface thread; a file it does
    // not understand (a compressed WAV, say) goes to Qt's decoder.
    std::weak_ptr<PcmSound> self = weak_from_this();
    const QString path = mpath;
    QThreadPool::globalInstance()->start([self, path] {
        QFile file(path);
        QString error;
        std::optional<PcmAudio> audio;
        if (file.open(QIODevice::ReadOnly))
            audio = readWave(file.readAll(), &error);
        std::shared_ptr<const QByteArray> pcm;
        if (audio) {
            const QAudioFormat f = sinkFormat();
            pcm = std::make_shared<const QByteArray>(
                toInt16(*audio, f.sampleRate(), f.channelCount()));
        } else {
            qCDebug(soundLog).noquote() << path << error;
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, pcm] {
                if (auto sound = self.lock()) {
                    if (pcm)
                        sound->finishDecoding(pcm);
                    else
                        sound->decodeWithQt();
                }
            },
            Qt::QueuedConnection);
    });
}

void PcmSound::decodeWithQt()
{
    mdecoder = new QAudioDecoder(this);
    connect(mdecoder, &QAudioDecoder::bufferReady, this, [this] {
        while (mdecoder->bufferAvailable())
            appendDecoded(mdecoder->read());
    });
    auto done = [this](bool ok) {
        if (!mdecoder)
            return;
        mdecoder->disconnect(this);
        mdecoder->deleteLater();
        mdecoder = nullptr;
        PcmAudio audio = std::exchange(mdecoded, {});
        if (!ok || audio.frameCount() == 0) {
            qCDebug(soundLog).noquote() << u"cannot decode: "_s + mpath;
            finishDecoding(std::make_shared<const QByteArray>());
            return;
        }
        // Converting a long file takes a moment: off the user-interface thread.
        std::weak_ptr<PcmSound> self = weak_from_this();
        QThreadPool::globalInstance()->start([self, audio = std::move(audio)] {
            const QAudioFormat f = sinkFormat();
            auto pcm = std::make_shared<const QByteArray>(
                toInt16(audio, f.sampleRate(), f.channelCount()));
            QMetaObject::invokeMethod(
                qApp,
                [self, pcm] {
                    if (auto sound = self.lock())
                        sound->finishDecoding(pcm);
                },
                Qt::QueuedConnection);
        });
    };
    connect(mdecoder, &QAudioDecoder::finished, this, [done] { done(true); });
    connect(mdecoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this,
            [done] { done(false); });
    mdecoder->setSource(QUrl::fromLocalFile(mpath));
    mdecoder->start();
}

void PcmSound::appendDecoded(const QAudioBuffer &buffer)
{
    const QAudioFormat f = buffer.format();
    if (!buffer.isValid() || f.channelCount() < 1)
        return;
    if (mdecoded.channels == 0) {
        mdecoded.channels = f.channelCount();
        mdecoded.sampleRate = f.sampleRate();
    }
    if (f.channelCount() != mdecoded.channels || f.sampleRate() != mdecoded.sampleRate)
        return; // a change of format within one file is not expected
    SampleEncoding encoding;
    switch (f.sampleFormat()) {
    case QAudioFormat::UInt8:
        encoding = SampleEncoding::UInt8;
        break;
    case QAudioFormat::Int16:
        encoding = SampleEncoding::Int16;
        break;
    case QAudioFormat::Int32:
        encoding = SampleEncoding::Int32;
        break;
    case QAudioFormat::Float:
        encoding = SampleEncoding::Float32;
        break;
    default:
        return;
    }
    appendSamples(mdecoded, buffer.constData<char>(), buffer.byteCount(), encoding);
}

void PcmSound::finishDecoding(const std::shared_ptr<const QByteArray> &pcm)
{
    mpcm = pcm;
    mloaded = true;
    qCDebug(soundLog).noquote() << u"decoded: "_s + mpath << mpcm->size() << "bytes";
    emit loaded();
    if (std::exchange(mpendingPlay, false))
        play();
}

void PcmSound::play()
{
    release();
    if (!mloaded) {
        mpendingPlay = true; // plays as soon as it is decoded
        return;
    }
    if (!hasSound())
        return;
    // The default output of this moment: the venue may have changed it.
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (const QByteArray name = moutput ? moutput->sinkName() : QByteArray();
        !name.isEmpty() && name != device.id()) {
        const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
        const auto found = std::find_if(outputs.begin(), outputs.end(),
                                        [&](const QAudioDevice &d) { return d.id() == name; });
        if (found != outputs.end())
            device = *found;
    }
    if (device.isNull())
        return; // no sound server: the cue stays silent
    const QAudioFormat format = sinkFormat();
    msink = new QAudioSink(device, format, this);
    msink->setBufferSize(format.bytesForDuration(sinkBufferMs * 1000));
    connect(msink, &QAudioSink::stateChanged, this, [this, sink = msink](QAudio::State state) {
        if (sink == msink && state == QAudio::StoppedState)
            release(); // the server went away
    });
    // Written to at once rather than pulled: a pulled sink asks for its
    // first samples only on its next period, up to 20 ms later.
    minput = msink->start();
    if (!minput) {
        release();
        return;
    }
    // The server may grant a longer buffer than asked for; the tail must
    // be longer still.
    const qint64 tail =
        std::max<qint64>(format.bytesForDuration(tailMs * 1000), 2 * qint64(msink->bufferSize()));
    mstream = new CueStream(mpcm, mgain, tail, msink);
    qCDebug(soundLog) << "sink buffer" << msink->bufferSize() << "free" << msink->bytesFree();
    feed();
    mfeedTimer.start();
}

void PcmSound::feed()
{
    if (!msink)
        return;
    if (const qint64 room = msink->bytesFree(); room > 0) {
        const QByteArray chunk = mstream->read(room);
        if (!chunk.isEmpty()) {
            minput->write(chunk);
            mlevel = peakOf(chunk);
        }
    }
    // With the silent tail written, all of the cue has left the sink's
    // buffer, which is shorter than the tail: the cue is over.
    if (mstream->atEnd())
        release();
}

void PcmSound::release()
{
    if (!msink)
        return;
    mfeedTimer.stop();
    QAudioSink *sink = std::exchange(msink, nullptr);
    mstream = nullptr;
    minput = nullptr;
    sink->disconnect(this);
    sink->stop();
    sink->deleteLater();
}

void PcmSound::stop()
{
    mpendingPlay = false;
    release();
}

double PcmSound::outputLevel() const
{
    return msink ? mlevel : 0.0;
}

bool PcmSound::isPlaying() const
{
    return mpendingPlay || msink;
}

void PcmSound::setVolume(int volume)
{
    mgain = gainFor(volume);
    if (mstream)
        mstream->setGain(mgain);
}

PcmSoundLibrary::PcmSoundLibrary(const QString &folder)
    : mfolder(folder), moutput(std::make_shared<DefaultOutput>())
{
    // Qt connects to the sound server at the first question about devices:
    // ask now, so that the first cue of the show does not wait for it.
    QMediaDevices::defaultAudioOutput();
}

std::shared_ptr<Sound> PcmSoundLibrary::open(const QString &fileName)
{
    const QString path = mfolder + u'/' + fileName;
    if (!QFileInfo(path).isFile()) {
        qCDebug(soundLog).noquote() << u"missing: "_s + path;
        return nullptr;
    }
    qCDebug(soundLog).noquote() << u"opening: "_s + path;
    auto sound = std::make_shared<PcmSound>(path, moutput);
    sound->load();
    return sound;
}

QString PcmSoundLibrary::defaultFolder()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QString installed =
        exeDir + u'/' + QString::fromUtf16(BuildConfig::installedDataDir) + u"/sounds"_s;
    if (QFileInfo(installed).isDir())
        return QFileInfo(installed).canonicalFilePath();
    return exeDir + u"/resources/sounds"_s;
}
