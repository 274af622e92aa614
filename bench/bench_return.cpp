// The show's return after a crash, and the intro's decoding that runs beside
// the start:
//   decode_intro_ms              the intro's MP3 from opening to samples ready
//                                for the sink (on whichever threads decode it)
//   restore_to_board_painted_ms  from the click on "Wiederherstellen" to the
//                                end of the board's first paint on the
//                                projector after it, in full screen where it
//                                stood (the round's pixels)
// Both with the program's own sounds, two screens on the offscreen platform.
#include "BenchSupport.h"
#include "TwoScreens.h"
#include "board/KeptBoardPlace.h"
#include "board/ui/BeamerWindow.h"
#include "board/ui/PcmSoundLibrary.h"
#include "board/ui/beamerControl.h"
#include "play/RoundFile.h"
#include "play/RoundState.h"
#include "startup/Startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {
double decodeIntroMs()
{
    PcmSoundLibrary library(PcmSoundLibrary::defaultFolder());
    QElapsedTimer clock;
    clock.start();
    const std::shared_ptr<Sound> intro = library.open(u"Far_Away_Sting.mp3"_s);
    auto *sound = dynamic_cast<PcmSound *>(intro.get());
    if (!sound)
        return -1;
    QEventLoop loop;
    QObject::connect(sound, &PcmSound::loaded, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (!sound->isLoaded())
        loop.exec();
    return sound->hasSound() ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

// Watches for the first paint of a board window on `screenName`.
class BoardPainted : public QObject
{
public:
    explicit BoardPainted(QString screenName) : mscreenName(std::move(screenName)) {}
    std::function<void()> painted;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !painted)
            return false;
        auto *canvas = qobject_cast<QWidget *>(watched);
        auto *board = canvas ? qobject_cast<BeamerWindow *>(canvas->window()) : nullptr;
        if (board && canvas == board->beamerControl1->beamerCanvas &&
            board->screen()->name() == mscreenName && board->isFullScreen()) {
            // Once the paint handler has run.
            QTimer::singleShot(0, this, [this] {
                if (painted)
                    std::exchange(painted, nullptr)();
            });
        }
        return false;
    }

private:
    QString mscreenName;
};

double restoreToBoardPaintedMs(QApplication &application)
{
    QTemporaryDir folder;
    RoundState state;
    state.leftPoints = 120;
    state.rightPoints = 85;
    state.boardMode = 1;
    state.logoLabel1Text = u"TRAU"_s;
    state.logoLabel2Text = u"WETTE"_s;
    state.playedQuestions = {0, 2};
    QFile round(RoundFile::pathIn(folder.path()));
    QFile place(KeptBoardPlace::pathIn(folder.path()));
    if (!round.open(QIODevice::WriteOnly) || !place.open(QIODevice::WriteOnly))
        return -1;
    round.write(state.bytes());
    place.write(KeptBoardPlace::toBytes({u"Projektor"_s, true}));
    round.close();
    place.close();

    QElapsedTimer clock;
    double result = -1;
    BoardPainted watch(u"Projektor"_s);
    application.installEventFilter(&watch);
    // The host's click on "Wiederherstellen", stamped as it is made.
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        const auto buttons = box->buttons();
        for (QAbstractButton *button : buttons) {
            if (button->text() == u"Wiederherstellen"_s) {
                answer.stop();
                // Paints before the answer (the board opened blank while
                // the host decides) do not count.
                watch.painted = [&] {
                    result = double(clock.nsecsElapsed()) / 1e6;
                    QCoreApplication::quit();
                };
                clock.start();
                button->click();
                return;
            }
        }
    });
    answer.start();
    QTimer::singleShot(30000, &application, &QCoreApplication::quit);
    runProgram(application, folder.path(), {});
    application.removeEventFilter(&watch);
    return result;
}
} // namespace

int main(int argc, char *argv[])
{
    useTwoScreens();
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);

    QList<double> decode;
    for (int i = 0; i < 5; ++i)
        decode << decodeIntroMs();
    std::sort(decode.begin(), decode.end());
    Bench::report("decode_intro_ms", decode.at(decode.size() / 2), "ms");

    QList<double> restore;
    for (int i = 0; i < 5; ++i)
        restore << restoreToBoardPaintedMs(application);
    std::sort(restore.begin(), restore.end());
    Bench::report("restore_to_board_painted_ms", restore.at(restore.size() / 2), "ms");
    return 0;
}
