#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs `work` once, right after `window` has painted for the first time (or
// after a second at the latest, should it not paint): what the first look
// at a window does not need waits behind it. Owned by the window.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *window, std::function<void()> work);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run();

    std::function<void()> mwork;
};
