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
    std::unique_ptr<playControl> panelOwner;
    playControl &panel;
    BeamerWindow board;

    ShowBench() : panelOwner(makePanel(app, sounds)), panel(*panelOwner)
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
    static std::unique_ptr<playControl> makePanel(App &app, SoundLibrary &sounds)
    {
        app.questions = Bench::germanQuestionSet(20);
        app.createBeamerControlHolder();
        return std::make_unique<playControl>(sounds);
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
