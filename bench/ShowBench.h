#pragma once

#include "BenchSupport.h"
#include "board/ui/BeamerWindow.h"
#include "board/ui/PcmSoundLibrary.h"
#include "play/ui/playControl.h"
#include "questions/App.h"

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>

// The show as the benchmarks run it: twenty questions, the play panel with
// the real cues, and the board window at 3840 × 2160, both shown.
struct ShowBench
{
    QTemporaryDir folder;
    App app{folder.path()};
    PcmSoundLibrary sounds{QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../resources/sounds")};
    std::unique_ptr<Round> round;
    std::unique_ptr<playControl> panelOwner;
    playControl &panel;
    BeamerWindow board;

    ShowBench()
        : round(makeRound(app)), panelOwner(std::make_unique<playControl>(*round, sounds)),
          panel(*panelOwner), board(*app.beamerControlHolder(), app.questions)
    {
        panel.resize(1010, 550);
        panel.refillQuestions();
        panel.show();
        board.setGeometry(0, 0, 3840, 2160);
        board.show();
        panel.preloadSounds(); // as the main window does once it is shown
        QApplication::processEvents();
    }

private:
    static std::unique_ptr<Round> makeRound(App &app)
    {
        app.questions = Bench::germanQuestionSet(20);
        app.createBeamerControlHolder();
        return std::make_unique<Round>(app, *app.beamerControlHolder());
    }
};

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
