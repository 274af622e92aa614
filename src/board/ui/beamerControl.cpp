#include "beamerControl.h"

#include "board/BeamerControlHolder.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <cmath>

BeamerCanvas::BeamerCanvas(BeamerControlHolder &holder, const QList<QuestionPtr> &set,
                           QWidget *parent)
    : QWidget(parent), mholder(holder), mset(set)
{
    setFocusPolicy(Qt::NoFocus);
    // The board fills every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BeamerCanvas::setPreview(bool preview)
{
    mpreview = preview;
    update();
}

QSize BeamerCanvas::boardSize() const
{
    if (!mpreview)
        return size();
    return !mholder.boardWindowSize.isEmpty() ? mholder.boardWindowSize
                                              : BoardRenderer::standardBoard;
}

QRect BeamerCanvas::boardRect() const
{
    const QSize board = boardSize();
    if (board == size() || board.isEmpty())
        return rect();
    QRect box(QPoint(), board.scaled(size(), Qt::KeepAspectRatio));
    box.moveCenter(rect().center());
    return box;
}

void BeamerCanvas::setTestPicture(bool on)
{
    mtestPicture = on;
    update();
}

void BeamerCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    schedulePrepare();
}

void BeamerCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const BeamerControlHolder *h = &mholder;
    const QSize board = boardSize();
    if (board != size()) {
        // Painted at the board's size and scaled down, so that every
        // measurement, and with it every cut, is the board window's.
        painter.fillRect(rect(), BoardRenderer::background);
        const QRect box = boardRect();
        painter.translate(box.topLeft());
        painter.scale(double(box.width()) / board.width(), double(box.height()) / board.height());
        painter.setClipRect(QRect(QPoint(), board));
    }
    if (mtestPicture) {
        mrenderer.paintTestPicture(painter, board.width(), board.height());
        return;
    }
    mrenderer.paint(painter, *h, board.width(), board.height());
    if (board != size())
        return; // scaled text is not kept as images: nothing to prepare
    // While the multiplier screen shows, prepare the coming answer board.
    if (h->state() == BeamerControlHolder::MultiplierScreen && h->question &&
        (h->question != mwarmQuestion.lock() || size() != mwarmSize)) {
        mwarmQuestion = h->question;
        mwarmSize = size();
        QTimer::singleShot(0, this, [this] { warmUp(0); });
    }
    if (h->logoLabel1Text != mprepared.title1 || h->logoLabel2Text != mprepared.title2 ||
        h->question != mprepared.question.lock())
        schedulePrepare();
}

// One piece a turn of the event loop: at 4K the whole warm-up takes about
// two frames, a piece a few milliseconds, and a key pressed meanwhile waits
// for one piece at most. A board that moved on (another question, size or
// screen) stops warming up for the old one.
void BeamerCanvas::warmUp(int piece)
{
    const BeamerControlHolder *h = &mholder;
    if (h->state() != BeamerControlHolder::MultiplierScreen || size().isEmpty() ||
        h->question != mwarmQuestion.lock() || size() != mwarmSize)
        return;
    {
        QImage scratch = BoardRenderer::scratchFor(*this);
        QPainter painter(&scratch);
        mrenderer.warmUpPiece(painter, *h, width(), height(), piece);
    }
    if (piece + 1 < BoardRenderer::warmUpPieces)
        QTimer::singleShot(0, this, [this, piece] { warmUp(piece + 1); });
}

void BeamerCanvas::schedulePrepare()
{
    if (mpreview || mprepareScheduled)
        return;
    mprepareScheduled = true;
    // After the events of the moment: a window being dragged or a name
    // being typed prepares once, when it rests.
    QTimer::singleShot(prepareDelayMs, this, &BeamerCanvas::prepare);
}

QList<QString> BeamerCanvas::multiplierTexts() const
{
    QList<qint64> modifiers;
    for (const QuestionPtr &question : mset) {
        if (!modifiers.contains(question->pointModifier()) && modifiers.size() < 10)
            modifiers.append(question->pointModifier());
    }
    QList<QString> texts;
    for (qint64 modifier : std::as_const(modifiers))
        texts.append(BeamerControlHolder::multiplierText(modifier));
    return texts;
}

void BeamerCanvas::prepare()
{
    mprepareScheduled = false;
    const BeamerControlHolder *h = &mholder;
    if (size().isEmpty() || !isVisible())
        return;
    const QList<QString> multipliers = multiplierTexts();
    if (mprepared.size == size() && mprepared.title1 == h->logoLabel1Text &&
        mprepared.title2 == h->logoLabel2Text && mprepared.multipliers == multipliers &&
        mprepared.question.lock() == h->question)
        return;
    mprepared = {size(), h->logoLabel1Text, h->logoLabel2Text, multipliers, h->question};
    // The board as it is now, prepared one board a turn of the event loop
    // (at 4K the whole is several frames); a newer preparation takes over.
    auto snapshot = std::make_shared<const BeamerControlHolder>(h->snapshot());
    preparePiece(++mpreparation, snapshot, 0);
}

void BeamerCanvas::preparePiece(int preparation,
                                const std::shared_ptr<const BeamerControlHolder> &snapshot,
                                int piece)
{
    if (preparation != mpreparation || mprepared.size != size())
        return;
    {
        QImage scratch = BoardRenderer::scratchFor(*this);
        QPainter painter(&scratch);
        mrenderer.preparePiece(painter, *snapshot, width(), height(), mprepared.multipliers, piece);
    }
    if (piece + 1 < BoardRenderer::preparePieces(mprepared.multipliers))
        QTimer::singleShot(0, this, [this, preparation, snapshot, piece] {
            preparePiece(preparation, snapshot, piece + 1);
        });
}

beamerControl::beamerControl(BeamerControlHolder &holder, const QList<QuestionPtr> &set,
                             QWidget *parent)
    : QWidget(parent), mholder(holder)
{
    resize(300, 300);
    beamerCanvas = new BeamerCanvas(holder, set, this);
    beamerCanvas->setGeometry(0, 0, width(), height());
    Event_Open();
}

beamerControl::~beamerControl()
{
    Event_Close();
}

void beamerControl::Event_Open()
{
    if (!mregistered) {
        mholder.beamerControls.append(this);
        mregistered = true;
    }
}

void beamerControl::Event_Close()
{
    if (mregistered)
        mholder.beamerControls.removeOne(this);
    mregistered = false;
}

void beamerControl::requestRepaint()
{
    beamerCanvas->update();
}

void beamerControl::resizeEvent(QResizeEvent *event)
{
    // The canvas is anchored to all four edges.
    beamerCanvas->setGeometry(0, 0, event->size().width(), event->size().height());
}
