#include "MediaSoundLibrary.h"

#include "BuildConfig.h"

#include <QAudio>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

// For developers: which sound files the program opens (off by default).
Q_LOGGING_CATEGORY(soundLog, "regiemonitor.sound", QtInfoMsg)

MediaSound::MediaSound(const QString &path)
{
    mplayer.setAudioOutput(&moutput);
    mplayer.setSource(QUrl::fromLocalFile(path));
}

void MediaSound::play()
{
    // After the end, or after a stop, start from the beginning again.
    mplayer.setPosition(0);
    mplayer.play();
}

void MediaSound::stop()
{
    mplayer.stop();
}

bool MediaSound::isPlaying() const
{
    return mplayer.playbackState() == QMediaPlayer::PlayingState;
}

void MediaSound::setVolume(int volume)
{
    // The slider feels even when it follows the ear, not the amplitude.
    const float level = std::clamp(volume, 0, 100) / 100.0f;
    moutput.setVolume(
        QAudio::convertVolume(level, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale));
}

MediaSoundLibrary::MediaSoundLibrary(const QString &folder) : mfolder(folder) {}

std::shared_ptr<Sound> MediaSoundLibrary::open(const QString &fileName)
{
    const QString path = mfolder + u'/' + fileName;
    if (!QFileInfo(path).isFile()) {
        qCDebug(soundLog).noquote() << u"missing: "_s + path;
        return nullptr;
    }
    qCDebug(soundLog).noquote() << u"opening: "_s + path;
    return std::make_shared<MediaSound>(path);
}

QString MediaSoundLibrary::defaultFolder()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QString installed =
        exeDir + u'/' + QString::fromUtf16(BuildConfig::installedDataDir) + u"/sounds"_s;
    if (QFileInfo(installed).isDir())
        return QFileInfo(installed).canonicalFilePath();
    return exeDir + u"/resources/sounds"_s;
}
