/*
 * Records painting instead of drawing it: a QPainter on RecordingPaintDevice drives
 * RecordingEngine, which appends each filled rectangle with the current brush color, and each text
 * item with its position, pixel size, pen color and opacity, to the device's lists. Pixmaps and
 * polygons are accepted and dropped. The metrics describe a 32-bit surface of the given size at 96
 * dpi and pixel ratio 1.
 */
#include "RecordingPaintDevice.h"

#include <QPaintEngineState>
#include <QTextItem>

namespace {
class RecordingEngine : public QPaintEngine
{
public:
    explicit RecordingEngine(RecordingPaintDevice *device)
        : QPaintEngine(QPaintEngine::AllFeatures), mdevice(device)
    {}

    // Painting starts and ends on any device without setup.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Only the parts flagged dirty change; the others keep their last values between calls. Only
    // colors are kept, not gradients or patterns.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyPen)
            mpen = state.pen().color();
        if (state.state() & DirtyBrush)
            mbrush = state.brush().color();
        if (state.state() & DirtyOpacity)
            mopacity = state.opacity();
    }

    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            mdevice->rects.append({rects[i], mbrush});
    }

    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // Points at 96 dpi: a 12 pt font gives 16 pixels. A font sized in pixels has a
        // pointSizeF() of -1, giving a negative value.
        const double pixels = item.font().pointSizeF() * 96.0 / 72.0;
        mdevice->texts.append({item.text(), p, pixels, mpen, mopacity});
    }

    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}

private:
    RecordingPaintDevice *mdevice;
    QColor mpen;
    QColor mbrush;
    double mopacity = 1.0;
};
} // namespace

RecordingPaintDevice::RecordingPaintDevice(QSize size)
    : msize(size), mengine(std::make_unique<RecordingEngine>(this))
{}

RecordingPaintDevice::~RecordingPaintDevice() = default;

QPaintEngine *RecordingPaintDevice::paintEngine() const
{
    return mengine.get();
}

QList<RecordingPaintDevice::Text> RecordingPaintDevice::textsNamed(const QString &text) const
{
    QList<Text> found;
    for (const Text &t : texts) {
        if (t.text == text)
            found.append(t);
    }
    return found;
}

int RecordingPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return msize.width();
    case PdmHeight:
        return msize.height();
    case PdmWidthMM:
        // Millimetres at 96 dpi (25.4 mm per 96 pixels), rounded down: 960 pixels give 254 mm.
        return msize.width() * 254 / 960;
    case PdmHeightMM:
        return msize.height() * 254 / 960;
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // A pixel ratio of 1, scaled as Qt expects for this metric.
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    // Any other metric reads as 0.
    return 0;
}
