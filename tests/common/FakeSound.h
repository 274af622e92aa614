/*
 * Fakes the sound library for tests: each open() records the requested name in `opened`, returns
 * null for names listed in `missing`, and otherwise hands out a FakeSound kept under that name.
 * Each FakeSound writes its play, stop and volume calls into its library's one log, and takeLog()
 * empties it. Tests can set `waiting` and `level` on a sound directly to steer what the panel
 * sees.
 */
#pragma once

#include "board/Sound.h"

#include <QHash>
#include <QStringList>

// Sounds that record what the panel does with them, in one shared log:
// "play <file> <volume>", "stop <file>", "volume <file> <volume>".
class FakeSoundLibrary : public SoundLibrary
{
public:
    class FakeSound : public Sound
    {
    public:
        FakeSound(FakeSoundLibrary &library, QString name)
            : mlibrary(library), mname(std::move(name))
        {}
        void play() override
        {
            playing = true;
            mlibrary.log << QStringLiteral("play %1 %2").arg(mname).arg(volume);
        }
        void stop() override
        {
            playing = false;
            mlibrary.log << QStringLiteral("stop %1").arg(mname);
        }
        bool isPlaying() const override { return playing; }
        // A sound counts as waiting only while it also plays, so a stopped sound never reports
        // waiting even with `waiting` set.
        bool isWaitingToPlay() const override { return playing && waiting; }
        double outputLevel() const override { return level; }
        void setVolume(int v) override
        {
            volume = v;
            mlibrary.log << QStringLiteral("volume %1 %2").arg(mname).arg(v);
        }
        bool playing = false;
        bool waiting = false; // "still being read": a play waits for it
        int volume = -1;
        double level = -1;

    private:
        FakeSoundLibrary &mlibrary;
        QString mname;
    };

    std::shared_ptr<Sound> open(const QString &fileName) override
    {
        opened << fileName;
        // The name is already in `opened`, but no sound is kept for it.
        if (missing.contains(fileName))
            return nullptr;
        auto sound = std::make_shared<FakeSound>(*this, fileName);
        // A second open of the same name replaces the kept sound, so sound() returns the newest
        // one.
        sounds.insert(fileName, sound);
        return sound;
    }

    // Null for a name never opened or listed in `missing`.
    FakeSound *sound(const QString &fileName) const { return sounds.value(fileName).get(); }
    // Each check sees only the entries since the previous take.
    QStringList takeLog() { return std::exchange(log, {}); }

    QStringList log;
    QStringList opened;
    QStringList missing; // files that "cannot be opened"
    QHash<QString, std::shared_ptr<FakeSound>> sounds;
};

inline const QString introFile = QStringLiteral("Far_Away_Sting.mp3");
inline const QString wrongFile = QStringLiteral("FA_Wrong_Way_1_1.wav");
inline const QString correctFile = QStringLiteral("LQ_Correct_Answer_01.wav");
