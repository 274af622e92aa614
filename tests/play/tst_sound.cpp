// The three real cues through Qt Multimedia on a PulseAudio null sink.
#include "board/MediaSoundLibrary.h"

#include <QAudio>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// The streams the sound server has open right now.
int streamCount()
{
    QProcess pactl;
    pactl.start(u"pactl"_s, {u"list"_s, u"short"_s, u"sink-inputs"_s});
    pactl.waitForFinished(5000);
    const QByteArray out = pactl.readAllStandardOutput().trimmed();
    return out.isEmpty() ? 0 : int(out.count('\n') + 1);
}
int uncorkedStreamCount()
{
    QProcess pactl;
    pactl.start(u"pactl"_s, {u"list"_s, u"sink-inputs"_s});
    pactl.waitForFinished(5000);
    return int(pactl.readAllStandardOutput().count("Corked: no"));
}
} // namespace

class tst_Sound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("needs the PulseAudio fixture of the test suite");
    }

    void allCuesPlayToTheirEnd()
    {
        MediaSoundLibrary library(QStringLiteral(SOUND_DIR));
        QList<std::shared_ptr<Sound>> cues;
        for (const QString &file :
             {u"Far_Away_Sting.mp3"_s, u"FA_Wrong_Way_1_1.wav"_s, u"LQ_Correct_Answer_01.wav"_s}) {
            auto sound = library.open(file);
            QVERIFY2(sound, qPrintable(file));
            sound->setVolume(80);
            sound->play();
            cues << sound;
        }
        QTRY_VERIFY_WITH_TIMEOUT(streamCount() >= 1, 10000); // the server really plays them
        for (const auto &cue : std::as_const(cues)) {
            auto &player = static_cast<MediaSound &>(*cue).player();
            QTRY_COMPARE_WITH_TIMEOUT(player.mediaStatus(), QMediaPlayer::EndOfMedia, 30000);
            QCOMPARE(player.error(), QMediaPlayer::NoError);
            QVERIFY(!cue->isPlaying());
            QVERIFY(player.duration() > 500);
        }
        auto &intro = static_cast<MediaSound &>(*cues.first()).player();
        QVERIFY2(intro.duration() > 9000 && intro.duration() < 11000,
                 qPrintable(QString::number(intro.duration())));
        // Played again after its end, a cue starts from the beginning.
        cues.last()->play();
        QTRY_VERIFY_WITH_TIMEOUT(cues.last()->isPlaying(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<MediaSound &>(*cues.last()).player().mediaStatus(),
                                  QMediaPlayer::EndOfMedia, 15000);
    }

    void stopAndVolumeActOnTheRealPlayer()
    {
        MediaSoundLibrary library(QStringLiteral(SOUND_DIR));
        auto sound = library.open(u"Far_Away_Sting.mp3"_s);
        auto &real = static_cast<MediaSound &>(*sound);
        sound->setVolume(100);
        QCOMPARE(real.output().volume(), 1.0f);
        sound->setVolume(0);
        QCOMPARE(real.output().volume(), 0.0f);
        sound->setVolume(50);
        QVERIFY(real.output().volume() > 0.0f && real.output().volume() < 0.5f);
        sound->play();
        QTRY_VERIFY_WITH_TIMEOUT(real.player().position() > 300, 10000);
        QVERIFY(sound->isPlaying());
        sound->stop();
        QVERIFY(!sound->isPlaying());
        QCOMPARE(real.player().playbackState(), QMediaPlayer::StoppedState);
        // The server no longer plays it: its stream is gone or paused (corked).
        QTRY_VERIFY_WITH_TIMEOUT(streamCount() == 0 || uncorkedStreamCount() == 0, 10000);
    }

    void missingOrBrokenFilesStaySilent()
    {
        QTemporaryDir folder;
        MediaSoundLibrary library(folder.path());
        QVERIFY(!library.open(u"Far_Away_Sting.mp3"_s));
        QFile broken(folder.path() + u"/FA_Wrong_Way_1_1.wav"_s);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("RIFF this is not a wave file at all");
        broken.close();
        auto sound = library.open(u"FA_Wrong_Way_1_1.wav"_s);
        QVERIFY(sound);
        sound->setVolume(100);
        sound->play(); // neither a crash nor a hang
        auto &player = static_cast<MediaSound &>(*sound).player();
        QTRY_VERIFY_WITH_TIMEOUT(player.error() != QMediaPlayer::NoError ||
                                     player.mediaStatus() == QMediaPlayer::InvalidMedia,
                                 10000);
        sound->stop();
    }
};

QTEST_MAIN(tst_Sound)
#include "tst_sound.moc"
