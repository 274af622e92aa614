#include "BeamerWindow.h"

#include "beamerControl.h"
#include "board/BeamerControlHolder.h"
#include "common/ui/ScreenRoom.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;

BeamerWindow::BeamerWindow(BeamerControlHolder &holder, const QList<QuestionPtr> &set,
                           QWidget *parent)
    : QWidget(parent, Qt::Window), mholder(holder)
{
    setWindowTitle(u"Beamer"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(400, 64);
    setMaximumSize(32000, 32000);
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(8, 8, 9));
    setPalette(pal);
    setAutoFillBackground(true);

    beamerControl1 = new beamerControl(holder, set, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(beamerControl1);
    resize(openingSize);

    // Watch the pointer over the board to hide it in full screen.
    beamerControl1->beamerCanvas->setMouseTracking(true);
    beamerControl1->beamerCanvas->installEventFilter(this);
    mcursorHideTimer.setSingleShot(true);
    mcursorHideTimer.setInterval(cursorHideMs);
    connect(&mcursorHideTimer, &QTimer::timeout, this, [this] {
        if (isFullScreen())
            setCursor(Qt::BlankCursor);
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &BeamerWindow::screenRemoved);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &BeamerWindow::screenAdded);

    placeOn(QGuiApplication::primaryScreen());
}

BeamerWindow::~BeamerWindow() = default;

void BeamerWindow::placeOn(QScreen *screen)
{
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Windowed, it fits the screen with its frame, as every window of the
    // program does: on a small laptop screen it opens smaller, in its shape.
    const QRect room = ScreenRoom::forContent(screen);
    if (!isFullScreen() && !room.isEmpty() &&
        (width() > room.width() || height() > room.height())) {
        resize(size().scaled(room.size(), Qt::KeepAspectRatio).expandedTo(minimumSize()));
    }
    QRect frame(QPoint(), size());
    frame.moveCenter(area.center());
    move(frame.topLeft());
    if (QWindow *handle = windowHandle())
        handle->setScreen(screen);
}

void BeamerWindow::closeEvent(QCloseEvent *event)
{
    if (auto *host = dynamic_cast<BeamerWindowHost *>(delegateMainWindow.data()))
        host->setBeamerWindow(nullptr);
    beamerControl1->Event_Close();
    // The preview goes back to the standard board.
    mholder.boardWindowSize = QSize();
    mholder.repaint();
    event->accept();
}

void BeamerWindow::boardSizeChanged()
{
    const QSize size = beamerControl1->beamerCanvas->size();
    if (isVisible() && mholder.boardWindowSize != size) {
        mholder.boardWindowSize = size;
        mholder.repaint();
    }
    emit boardResized(size);
}

BoardPlacement BeamerWindow::placement() const
{
    if (mlostPlace)
        return *mlostPlace;
    BoardPlacement placement;
    placement.valid = true;
    placement.screenName = screen() ? screen()->name() : QString();
    placement.fullScreen = isFullScreen();
    placement.geometry = placement.fullScreen ? normalGeometry() : geometry();
    return placement;
}

void BeamerWindow::showAt(const BoardPlacement &placement)
{
    const auto screens = QGuiApplication::screens();
    QList<BoardPlacement::Screen> known;
    for (const QScreen *screen : screens)
        known.append({screen->name(), screen->geometry()});
    const BoardPlacement::Target target = placement.targetAmong(known);
    if (target.screen < 0) {
        // That screen is not there: on the primary one, windowed, until a
        // screen of that name appears.
        if (placement.valid && !placement.screenName.isEmpty()) {
            mlostPlace = placement;
            const QScopedValueRollback falling(mfallingBack, true);
            standBesideConsole(QGuiApplication::primaryScreen());
            emit lostScreenChanged();
            return;
        }
        show();
        return;
    }
    QScreen *screen = screens.at(target.screen);
    if (target.geometry.isEmpty())
        placeOn(screen); // kept from an earlier run: the screen, not the size
    else
        setGeometry(target.geometry);
    if (QWindow *handle = windowHandle())
        handle->setScreen(screen);
    if (target.fullScreen)
        showFullScreenOn(screen);
    else
        show();
}

void BeamerWindow::showFullScreenOn(QScreen *screen)
{
    if (!screen)
        return;
    if (isFullScreen() && screen == this->screen())
        return;
    if (isFullScreen())
        showNormal();
    if (screen != this->screen() || !isVisible()) {
        // Moved there first: the window system puts a full-screen window on
        // the screen it stands on.
        if (!screen->geometry().contains(geometry().center()))
            placeOn(screen);
        create();
        windowHandle()->setScreen(screen);
    }
    showFullScreen();
    pointerMoved();
    hostPlaced();
}

void BeamerWindow::toggleFullScreen()
{
    if (isFullScreen()) {
        showNormal();
    } else {
        showFullScreen();
        pointerMoved();
    }
    hostPlaced();
}

void BeamerWindow::moveToScreen(QScreen *screen)
{
    if (!screen)
        return;
    const bool full = isFullScreen();
    if (full)
        showNormal();
    placeOn(screen);
    if (full)
        showFullScreen();
    hostPlaced();
}

void BeamerWindow::hostPlaced()
{
    // The host's own choice ends the wait for a screen that left.
    if (mlostPlace) {
        mlostPlace.reset();
        emit lostScreenChanged();
    }
    emit placeChanged();
}

void BeamerWindow::screenRemoved(QScreen *screen)
{
    // Emitted before Qt moves the windows of that screen elsewhere.
    if (!screen || screen != this->screen())
        return;
    if (!mlostPlace)
        mlostPlace = placement();
    const QScopedValueRollback falling(mfallingBack, true);
    QScreen *remaining = QGuiApplication::primaryScreen();
    if (remaining == screen) {
        const auto screens = QGuiApplication::screens();
        for (QScreen *other : screens) {
            if (other != screen) {
                remaining = other;
                break;
            }
        }
    }
    showNormal();
    unsetCursor();
    standBesideConsole(remaining);
    emit lostScreenChanged();
}

void BeamerWindow::standBesideConsole(QScreen *screen)
{
    if (!screen)
        return;
    // Its windowed size as the host knew it: the window system leaves full
    // screen later, and the size it reports until then is the projector's.
    // The frame is the one the window system drew around it last while it
    // was windowed (a full-screen window has none).
    const QMargins frame = frameMargins().isNull() ? mwindowedFrame : frameMargins();
    const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
    QRect console;
    if (delegateMainWindow && delegateMainWindow->isVisible() && !delegateMainWindow->isMinimized())
        console = delegateMainWindow->frameGeometry();
    const QRect place =
        boardBesideConsole(screen->availableGeometry(), console, mwindowedSize + frameExtra,
                           QSize(minimumWidth(), minimumWidth() * 9 / 16) + frameExtra);
    if (QWindow *handle = windowHandle())
        handle->setScreen(screen);
    if (place.isEmpty()) {
        // No room beside the console: out of the way, the console in front
        // with the note that says where the board is.
        resize(mwindowedSize.boundedTo(screen->availableGeometry().size()));
        placeOn(screen);
        showMinimized();
        if (delegateMainWindow) {
            delegateMainWindow->raise();
            delegateMainWindow->activateWindow();
        }
        return;
    }
    setGeometry(place.marginsRemoved(frame));
    if (isMinimized() || !isVisible())
        showNormal();
}

void BeamerWindow::screenAdded(QScreen *screen)
{
    if (!screen || !mlostPlace || screen->name() != mlostPlace->screenName)
        return;
    const BoardPlacement back = *std::exchange(mlostPlace, std::nullopt);
    // Its size on that screen, if it had one; full screen as it was.
    if (isFullScreen() || isMinimized())
        showNormal();
    showAt(back);
    emit lostScreenChanged();
    emit placeChanged();
}

QString BeamerWindow::lostScreenName() const
{
    return mlostPlace ? mlostPlace->screenName : QString();
}

void BeamerWindow::watchScreen()
{
    QWindow *handle = windowHandle();
    if (mwatchingScreen || !handle)
        return;
    mwatchingScreen = true;
    // A window dragged to another screen by the host is a place chosen; one
    // that Qt moves because its screen left is not.
    connect(handle, &QWindow::screenChanged, this, [this] {
        if (!mfallingBack && !mlostPlace)
            emit placeChanged();
    });
}

void BeamerWindow::fillContextMenu(QMenu &menu)
{
    QAction *full = menu.addAction(isFullScreen() ? u"Vollbild verlassen"_s : u"Vollbild"_s, this,
                                   &BeamerWindow::toggleFullScreen);
    full->setShortcut(QKeySequence(Qt::Key_F11));
    full->setCheckable(true);
    full->setChecked(isFullScreen());
    menu.addSeparator();
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        const QSize size = screen->size();
        const QString caption =
            u"%1 (%2 × %3)"_s.arg(screen->name()).arg(size.width()).arg(size.height());
        QAction *action = menu.addAction(caption, this, [this, screen] { moveToScreen(screen); });
        action->setCheckable(true);
        action->setChecked(screen == this->screen());
    }
}

void BeamerWindow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    fillContextMenu(menu);
    unsetCursor();
    menu.exec(event->globalPos());
}

void BeamerWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape is not taken here: it stops the intro and the cues, as the
    // console's key line says, wherever the focus is.
    if (event->key() == Qt::Key_F11) {
        toggleFullScreen();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void BeamerWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        if (isFullScreen()) {
            mcursorHideTimer.start();
        } else {
            mcursorHideTimer.stop();
            unsetCursor();
        }
        // A window system settles a move later than it was asked for, and
        // may report the states in between: the place kept is the one it
        // shows last.
        if (isVisible() && !mfallingBack && !mlostPlace)
            emit placeChanged();
    }
    QWidget::changeEvent(event);
}

void BeamerWindow::resizeEvent(QResizeEvent *event)
{
    // The windowed size to fall back to, never a full screen's in passing.
    const QScreen *on = screen();
    if (!mfallingBack && !mlostPlace && windowState() == Qt::WindowNoState &&
        !(on && size() == on->geometry().size()))
        mwindowedSize = size();
    if (!isFullScreen() && !frameMargins().isNull())
        mwindowedFrame = frameMargins();
    QWidget::resizeEvent(event);
}

void BeamerWindow::moveEvent(QMoveEvent *event)
{
    if (!isFullScreen() && !frameMargins().isNull())
        mwindowedFrame = frameMargins();
    QWidget::moveEvent(event);
}

QMargins BeamerWindow::frameMargins() const
{
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

bool BeamerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == beamerControl1->beamerCanvas) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            watchScreen();
            boardSizeChanged();
        } else if (event->type() == QEvent::MouseMove) {
            pointerMoved();
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            toggleFullScreen();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BeamerWindow::pointerMoved()
{
    unsetCursor();
    if (isFullScreen())
        mcursorHideTimer.start();
}
