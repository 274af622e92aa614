#pragma once

#include <QTimer>

// A timer that carries a step counter for its handler; the timer itself
// never changes the counter.
class CounterTimer : public QTimer
{
public:
    using QTimer::QTimer;
    qint64 stepCounter = 0;
};
