#pragma once

#include "board/BoardPlacement.h"
#include "questions/Question.h"

#include <QMargins>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class BeamerControlHolder;
class beamerControl;
class BeamerWindow;
class QMenu;
class QScreen;

// What the board window needs of the window that opened it.
class BeamerWindowHost
{
public:
    virtual ~BeamerWindowHost() = default;
    virtual void setBeamerWindow(BeamerWindow *window) = 0;
};

// The window for the projector: one board view that fills it. Beyond that,
// the commands a host needs at the venue: full screen (F11, double click,
// context menu), moving to another screen, a mouse pointer that hides over a
// full-screen board, and falling back to the host's screen, beside the
// console, when the projector is unplugged. Escape is the round's key here
// too: it stops the intro and the cues, as on the console.
class BeamerWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cursorHideMs = 2000;
    static constexpr QSize openingSize{896, 602};

    // Shows `holder` as the board; its multiplier texts come from `set`.
    BeamerWindow(BeamerControlHolder &holder, const QList<QuestionPtr> &set,
                 QWidget *parent = nullptr);
    ~BeamerWindow() override;

    beamerControl *beamerControl1 = nullptr;
    QPointer<QWidget> delegateMainWindow;

    // The context menu's entries: "Vollbild", then one per screen.
    void fillContextMenu(QMenu &menu);
    void toggleFullScreen();
    void moveToScreen(QScreen *screen);
    // The screen that held the board is gone: back to the primary screen,
    // windowed at its windowed size and beside the console (minimised where
    // there is no room), until a screen of that name comes back.
    void screenRemoved(QScreen *screen);
    // A screen appeared: if the board had to leave one of that name, it
    // goes back there as it was.
    void screenAdded(QScreen *screen);
    // The name of the screen the board had to leave, while it waits for it.
    QString lostScreenName() const;
    // Full screen on `screen`, in one step.
    void showFullScreenOn(QScreen *screen);

    // Where the host put the window, for opening the next one there: where
    // it stands now, or the screen it had to leave while that is gone.
    BoardPlacement placement() const;
    // Shows the window where `placement` says; no placement yet opens it
    // centred on the primary screen, a screen that is gone beside the
    // console there.
    void showAt(const BoardPlacement &placement);

    QTimer &cursorHideTimer() { return mcursorHideTimer; }

signals:
    // The board's size changed (resized, full screen, another screen).
    void boardResized(QSize size);
    // The board went to another screen or in or out of full screen: by the
    // host, by the window system settling such a move, or back to a screen
    // that returned; not when a screen left.
    void placeChanged();
    // It stands somewhere else than the host put it, or back there.
    void lostScreenChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BeamerControlHolder &mholder;
    void boardSizeChanged();
    void pointerMoved();
    void placeOn(QScreen *screen);
    // Windowed on `screen`, off the console (see screenRemoved).
    void standBesideConsole(QScreen *screen);
    void watchScreen();
    void hostPlaced();

    QTimer mcursorHideTimer;
    // Where the board stood before its screen went away.
    std::optional<BoardPlacement> mlostPlace;
    bool mfallingBack = false;
    bool mwatchingScreen = false;
    // Its size outside full screen, as the host last saw it.
    QSize mwindowedSize = openingSize;
    QMargins mwindowedFrame; // the window system's frame around it, windowed
    QMargins frameMargins() const;
};
