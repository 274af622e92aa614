#pragma once

#include <QColor>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>

// A paint device that records what is drawn on it instead of drawing: every
// text with its baseline position, size in pixels, colour and opacity, and
// every filled rectangle with its colour. Logical DPI 96, like a screen.
class RecordingPaintDevice : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        QPointF position; // left end of the baseline
        double pixelSize;
        QColor color;
        double opacity;
    };
    struct Rect
    {
        QRectF rect;
        QColor color;
    };

    explicit RecordingPaintDevice(QSize size);
    ~RecordingPaintDevice() override;

    QPaintEngine *paintEngine() const override;
    QList<Text> texts;
    QList<Rect> rects;

    // The texts equal to `text`, in drawing order.
    QList<Text> textsNamed(const QString &text) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize msize;
    std::unique_ptr<QPaintEngine> mengine;
};
