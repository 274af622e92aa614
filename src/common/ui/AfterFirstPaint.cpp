/*
 * Runs the work once, after the window's first paint or after one second, whichever fires first,
 * then deletes itself.
 */
#include "AfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

AfterFirstPaint::AfterFirstPaint(QWidget *window, std::function<void()> work)
    : QObject(window), mwork(std::move(work))
{
    window->installEventFilter(this);
    QTimer::singleShot(1000, this, &AfterFirstPaint::run);
}

bool AfterFirstPaint::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        QTimer::singleShot(0, this, &AfterFirstPaint::run); // once the paint is done
    return false;
}

void AfterFirstPaint::run()
{
    // Clearing mwork before the call keeps a later paint or the timer from running it again.
    if (mwork)
        std::exchange(mwork, nullptr)();
    deleteLater();
}
