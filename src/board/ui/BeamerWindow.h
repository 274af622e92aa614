#pragma once

#include "board/BoardPlacement.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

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
// context menu; Escape leaves it), moving to another screen, a mouse pointer
// that hides over a full-screen board, and falling back to the primary screen
// when the projector is unplugged.
class BeamerWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cursorHideMs = 2000;

    explicit BeamerWindow(QWidget *parent = nullptr);
    ~BeamerWindow() override;

    beamerControl *beamerControl1 = nullptr;
    QPointer<QWidget> delegateMainWindow;

    // The context menu's entries: "Vollbild", then one per screen.
    void fillContextMenu(QMenu &menu);
    void toggleFullScreen();
    void moveToScreen(QScreen *screen);
    // The screen that held the board is gone: back to the primary screen.
    void screenRemoved(QScreen *screen);
    // Full screen on `screen`, in one step.
    void showFullScreenOn(QScreen *screen);

    // Where the window stands now, for opening the next one there.
    BoardPlacement placement() const;
    // Shows the window where `placement` says; a screen that is gone (or
    // no placement yet) opens it centred on the primary screen.
    void showAt(const BoardPlacement &placement);

    QTimer &cursorHideTimer() { return mcursorHideTimer; }

signals:
    // The board's size changed (resized, full screen, another screen).
    void boardResized(QSize size);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void boardSizeChanged();
    void pointerMoved();
    void placeOn(QScreen *screen);

    QTimer mcursorHideTimer;
};
