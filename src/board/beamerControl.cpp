#include "beamerControl.h"

#include "BeamerControlHolder.h"
#include "questions/App.h"

#include <QPainter>
#include <QResizeEvent>

namespace {
BeamerControlHolder *holder()
{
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
    if (BeamerControlHolder *h = holder())
        mrenderer.paint(painter, *h, width(), height());
    else
        painter.fillRect(rect(), BoardRenderer::background);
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
