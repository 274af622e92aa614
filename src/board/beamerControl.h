#pragma once

#include "BoardRenderer.h"
#include "BoardView.h"
#include "questions/Question.h"

#include <QWidget>

class BeamerControlHolder;

// The canvas of a board view: every paint draws the whole board.
class BeamerCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit BeamerCanvas(QWidget *parent = nullptr);
    const BoardRenderer &renderer() const { return mrenderer; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void warmUp();

    BoardRenderer mrenderer;
    // The question and size the large texts were last prepared for.
    std::weak_ptr<Question> mwarmQuestion;
    QSize mwarmSize;
};

// A board view: paints the board from the shared board state, scaled to its
// size. Registers with the board state when it opens, leaves when it closes.
class beamerControl : public QWidget, public BoardView
{
    Q_OBJECT

public:
    explicit beamerControl(QWidget *parent = nullptr);
    ~beamerControl() override;

    // Registration with the board state; Event_Close may run more than once.
    void Event_Open();
    void Event_Close();

    // A deferred redraw of the whole board; returns at once.
    void requestRepaint() override;

    BeamerCanvas *beamerCanvas = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool mregistered = false;
};
