#include "ScreenRoom.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace ScreenRoom {

namespace {
// A title bar and borders as the common window managers draw them, with
// some to spare: a guess, put right by keepOnScreen once the window shows.
constexpr QMargins frameGuess(8, 48, 8, 12);

void putWithin(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen || !window->isVisible() || window->isFullScreen() || window->isMaximized())
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (area.contains(frame))
        return;
    const QSize border = frame.size() - window->size();
    const QSize size =
        window->size().boundedTo(area.size() - border).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    QRect placed(frame.topLeft(), size + border);
    placed.moveRight(std::min(placed.right(), area.right()));
    placed.moveBottom(std::min(placed.bottom(), area.bottom()));
    placed.moveLeft(std::max(placed.left(), area.left()));
    placed.moveTop(std::max(placed.top(), area.top()));
    window->move(placed.topLeft());
}

class Keeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            QPointer<QWidget> window = static_cast<QWidget *>(watched);
            // The frame is known once the window manager has framed the
            // window: at once on most, a moment later on some.
            for (int delay : {0, 250}) {
                QTimer::singleShot(delay, window, [window] {
                    if (window)
                        putWithin(window);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

QRect forContent(const QScreen *screen)
{
    if (!screen)
        return {};
    return screen->availableGeometry() - frameGuess;
}

void fit(QWidget *window, QSize wanted, const QScreen *screen)
{
    const QRect room = forContent(screen);
    if (room.isEmpty()) {
        window->resize(wanted);
        return;
    }
    window->resize(wanted.boundedTo(room.size()).expandedTo(window->minimumSize()));
    QRect placed(QPoint(), window->size());
    placed.moveCenter(room.center());
    placed.moveTop(std::max(placed.top(), room.top()));
    placed.moveLeft(std::max(placed.left(), room.left()));
    // A window's position is its frame's.
    window->move(placed.topLeft() - QPoint(frameGuess.left(), frameGuess.top()));
}

void keepOnScreen(QWidget *window)
{
    window->installEventFilter(new Keeper(window));
}

} // namespace ScreenRoom
