#include "PcmSoundLibrary.h"

#include "BuildConfig.h"
#include "CueVoice.h"
#include "DefaultOutput.h"

#include <QAudio>
#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

// For developers: which sound files the program opens (off by default).
Q_LOGGING_CATEGORY(soundLog, "regiemonitor.sound", QtInfoMsg)

QAudioFormat PcmSound::sinkFormat()
{
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

PcmSound::PcmSound(const QString &path, std::shared_ptr<const DefaultOutput> output,
                   std::shared_ptr<AudioThread> audio)
    : mpath(path), moutput(std::move(output)), maudio(std::move(audio)),
      mvoice(new CueVoice(maudio->thread(), maudio->mix()))
{
    connect(mvoice, &CueVoice::ended, this, [this](quint64 take) {
        if (take == mtake)
            mplaying = false;
    });
}

PcmSound::~PcmSound()
{
    if (mdecodeThread) {
        // A decoding still under way is given up.
        mdecodeThread->quit();
        mdecodeThread->wait();
    }
    // The voice closes its sink as it is deleted, in its own thread, and is
    // gone before the thread may end. The audio thread never waits for this
    // one, so the wait is short.
    QMetaObject::invokeMethod(
        mvoice, [voice = mvoice] { delete voice; }, Qt::BlockingQueuedConnection);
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

namespace {
// Qt's decoder in a thread of its own: its buffers arrive there, so neither
// the decoding nor the collecting and converting of the samples takes time
// from the window's thread. Deletes itself and ends its thread when done.
class QtDecoding : public QObject
{
public:
    using Done = std::function<void(std::shared_ptr<const QByteArray>)>;
    QtDecoding(QString path, Done done) : mpath(std::move(path)), mdone(std::move(done)) {}

    void start()
    {
        mdecoder = new QAudioDecoder(this);
        connect(mdecoder, &QAudioDecoder::bufferReady, this, [this] {
            while (mdecoder->bufferAvailable())
                append(mdecoder->read());
        });
        connect(mdecoder, &QAudioDecoder::finished, this, [this] { finish(true); });
        connect(mdecoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this,
                [this] { finish(false); });
        mdecoder->setSource(QUrl::fromLocalFile(mpath));
        mdecoder->start();
    }

private:
    void append(const QAudioBuffer &buffer)
    {
        const QAudioFormat f = buffer.format();
        if (!buffer.isValid() || f.channelCount() < 1)
            return;
        if (maudio.channels == 0) {
            maudio.channels = f.channelCount();
            maudio.sampleRate = f.sampleRate();
        }
        if (f.channelCount() != maudio.channels || f.sampleRate() != maudio.sampleRate)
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
        appendSamples(maudio, buffer.constData<char>(), buffer.byteCount(), encoding);
    }

    void finish(bool ok)
    {
        if (!mdecoder)
            return;
        mdecoder->disconnect(this);
        mdecoder->stop();
        auto pcm = std::make_shared<QByteArray>();
        if (ok && maudio.frameCount() > 0) {
            const QAudioFormat f = PcmSound::sinkFormat();
            *pcm = toInt16(maudio, f.sampleRate(), f.channelCount());
        } else {
            qCDebug(soundLog).noquote() << u"cannot decode: "_s + mpath;
        }
        maudio = {};
        mdecoder = nullptr;
        mdone(std::move(pcm));
        QThread::currentThread()->quit();
    }

    QString mpath;
    Done mdone;
    QAudioDecoder *mdecoder = nullptr;
    PcmAudio maudio;
};
} // namespace

void PcmSound::decodeWithQt()
{
    if (mdecodeThread)
        return;
    std::weak_ptr<PcmSound> self = weak_from_this();
    auto *job = new QtDecoding(mpath, [self](std::shared_ptr<const QByteArray> pcm) {
        QMetaObject::invokeMethod(
            qApp,
            [self, pcm] {
                if (auto sound = self.lock())
                    sound->finishDecoding(pcm);
            },
            Qt::QueuedConnection);
    });
    mdecodeThread = std::make_unique<QThread>();
    mdecodeThread->setObjectName(u"sound decoding"_s);
    job->moveToThread(mdecodeThread.get());
    connect(mdecodeThread.get(), &QThread::started, job, &QtDecoding::start);
    // The job and its decoder end in their own thread.
    connect(mdecodeThread.get(), &QThread::finished, job, &QObject::deleteLater);
    mdecodeThread->start(QThread::LowPriority);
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
    stopVoice();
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
    const quint64 take = ++mtake;
    mplaying = true;
    QMetaObject::invokeMethod(
        mvoice, [voice = mvoice, device, pcm = mpcm, take] { voice->start(device, pcm, take); },
        Qt::QueuedConnection);
}

void PcmSound::stopVoice()
{
    if (!std::exchange(mplaying, false))
        return;
    ++mtake;
    QMetaObject::invokeMethod(mvoice, &CueVoice::stop, Qt::QueuedConnection);
}

void PcmSound::stop()
{
    mpendingPlay = false;
    stopVoice();
}

double PcmSound::outputLevel() const
{
    return mplaying ? mvoice->level() : 0.0;
}

bool PcmSound::isPlaying() const
{
    return mpendingPlay || mplaying;
}

void PcmSound::setVolume(int volume)
{
    mvoice->setGain(gainFor(volume));
}

PcmSoundLibrary::PcmSoundLibrary(const QString &folder) : mfolder(folder) {}

void PcmSoundLibrary::setUp()
{
    if (maudio)
        return;
    moutput = std::make_shared<DefaultOutput>();
    maudio = std::make_shared<AudioThread>();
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
    setUp();
    auto sound = std::make_shared<PcmSound>(path, moutput, maudio);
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
