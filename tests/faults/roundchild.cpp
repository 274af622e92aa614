// A show in a process that the fault tests kill at any moment:
//   roundchild <folder> <first>  puts back the round left in the folder, then
//                                plays actions first, first+1, ... of the
//                                round script on the real panel, printing
//                                "ROUND i" after each
#include "FakeSound.h"
#include "board/BeamerControlHolder.h"
#include "files/BackgroundWriter.h"
#include "play/RoundFile.h"
#include "play/ui/playControl.h"
#include "questions/App.h"

#include <QApplication>

#include <cstdio>

#include "RoundScript.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    App app(folder);
    app.load();
    app.createBeamerControlHolder();
    FakeSoundLibrary sounds;
    Round play(app, *app.beamerControlHolder());
    playControl panel(play, sounds);
    panel.refillQuestions();
    BackgroundWriter writer;
    RoundFile round(folder, nullptr, &writer);
    const std::optional<RoundState> leftover = round.takeLeftover();
    round.startRecording();
    round.follow(&play);
    if (leftover)
        play.restore(*leftover);
    for (long long i = QByteArray(argv[2]).toLongLong();; ++i) {
        RoundScript::step(panel, i);
        // Reported once the action's round is on disk; a kill may still
        // come while the writer's thread writes it.
        round.waitForWrites();
        std::printf("ROUND %lld\n", i);
        std::fflush(stdout);
    }
}
