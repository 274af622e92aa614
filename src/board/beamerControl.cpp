/*
 * Paints the board through a canvas that fills the view, reading the shared board state from the
 * application's holder on each paint. While the multiplier screen shows, the canvas queues a
 * warm-up that renders into an off-screen image, so the coming board's large texts are ready when
 * they are needed. The view adds itself to the holder's list of views on open and removes itself
 * on close.
 */
#include "beamerControl.h"

#include "BeamerControlHolder.h"
#include "questions/App.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <cmath>

namespace {
BeamerControlHolder *holder()
{
    // Null when no application instance exists; callers then skip the board state.
    return App::instance() ? App::instance()->beamerControlHolder() : nullptr;
}
} // namespace

BeamerCanvas::BeamerCanvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // The board fills every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BeamerCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    BeamerControlHolder *h = holder();
    if (!h) {
        // Without board state the opaque canvas must still cover every pixel.
        painter.fillRect(rect(), BoardRenderer::background);
        return;
    }
    mrenderer.paint(painter, *h, width(), height());
    // While the multiplier screen shows, prepare the coming answer board.
    if (h->state() == BeamerControlHolder::MultiplierScreen && h->question &&
        (h->question != mwarmQuestion.lock() || size() != mwarmSize)) {
        // Recording the question and size first means later paints for the same pair queue no
        // further warm-up.
        mwarmQuestion = h->question;
        mwarmSize = size();
        // Deferred to the event loop so the current paint finishes first.
        QTimer::singleShot(0, this, &BeamerCanvas::warmUp);
    }
}

void BeamerCanvas::warmUp()
{
    BeamerControlHolder *h = holder();
    // The state may have changed before the queued call ran; then nothing is prepared.
    if (!h || h->state() != BeamerControlHolder::MultiplierScreen)
        return;
    // Same size, pixel ratio and resolution as the canvas, so the prepared
    // texts are the ones the next paints look up.
    const qreal ratio = devicePixelRatioF();
    QImage scratch(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(ratio);
    // Dots per inch divided by 0.0254 metres per inch: 96 dpi gives 3780 dots per metre.
    const int dotsPerMeter = int(std::lround(logicalDpiY() / 0.0254));
    scratch.setDotsPerMeterX(dotsPerMeter);
    scratch.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&scratch);
    mrenderer.warmUp(painter, *h, width(), height());
}

beamerControl::beamerControl(QWidget *parent) : QWidget(parent)
{
    resize(300, 300);
    beamerCanvas = new BeamerCanvas(this);
    beamerCanvas->setGeometry(0, 0, width(), height());
    Event_Open();
}

beamerControl::~beamerControl()
{
    Event_Close();
}

void beamerControl::Event_Open()
{
    // The flag keeps the view from being appended twice.
    if (BeamerControlHolder *h = holder(); h && !mregistered) {
        h->beamerControls.append(this);
        mregistered = true;
    }
}

void beamerControl::Event_Close()
{
    if (BeamerControlHolder *h = holder(); h && mregistered)
        h->beamerControls.removeOne(this);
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
