#pragma once

#include "board/BoardRenderer.h"
#include "board/BoardView.h"
#include "questions/Question.h"

#include <QWidget>

class BeamerControlHolder;

// The canvas of a board view: every paint draws the whole board.
class BeamerCanvas : public QWidget
{
    Q_OBJECT

public:
    static constexpr int prepareDelayMs = 150;

    // Paints `holder`; prepares the multiplier texts of the questions in `set`.
    BeamerCanvas(BeamerControlHolder &holder, const QList<QuestionPtr> &set,
                 QWidget *parent = nullptr);
    const BoardRenderer &renderer() const { return mrenderer; }

    // A preview paints the board as the board window shows it: at that
    // window's size (the standard 16:9 board while none is open), scaled
    // into its box and centred, so every shortened text matches.
    void setPreview(bool preview);
    bool isPreview() const { return mpreview; }
    // The board size the texts are fitted to, and where the board stands.
    QSize boardSize() const;
    QRect boardRect() const;

    // The venue's test picture instead of the board; the board state is
    // left alone, so switching it off shows the board as it was.
    void setTestPicture(bool on);
    bool showsTestPicture() const { return mtestPicture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    BeamerControlHolder &mholder;
    const QList<QuestionPtr> &mset;
    void warmUp(int piece);
    void prepare();
    void preparePiece(int preparation, const std::shared_ptr<const BeamerControlHolder> &snapshot,
                      int piece);
    void schedulePrepare();
    QList<QString> multiplierTexts() const;

    BoardRenderer mrenderer;
    bool mpreview = false;
    bool mtestPicture = false;
    // The question and size the large texts were last prepared for.
    std::weak_ptr<Question> mwarmQuestion;
    QSize mwarmSize;
    // What the last preparation covered; a change prepares again.
    struct Prepared
    {
        QSize size;
        QString title1;
        QString title2;
        QList<QString> multipliers;
        std::weak_ptr<Question> question;
    } mprepared;
    bool mprepareScheduled = false;
    int mpreparation = 0; // counts the preparations; an older one stops
};

// A board view: paints the board from the shared board state, scaled to its
// size. Registers with the board state when it opens, leaves when it closes.
class beamerControl : public QWidget, public BoardView
{
    Q_OBJECT

public:
    beamerControl(BeamerControlHolder &holder, const QList<QuestionPtr> &set,
                  QWidget *parent = nullptr);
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
    BeamerControlHolder &mholder;
    bool mregistered = false;
};
