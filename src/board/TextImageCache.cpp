#include "TextImageCache.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

TextImageCache::TextImageCache(qsizetype maxBytes) : mcache(maxBytes) {}

void TextImageCache::drawText(QPainter &painter, const QPointF &position, const QString &text)
{
    const bool large = QFontMetricsF(painter.font(), painter.device()).height() > largeTextPixels;
    // Other engines (printing, recording, OpenGL) draw text their own way;
    // leaving out the empty parts of the image is only the same as drawing
    // the whole text where the image is laid over the board.
    if (!large || text.isEmpty() || !painter.paintEngine() ||
        painter.paintEngine()->type() != QPaintEngine::Raster ||
        !painter.worldTransform().isIdentity() ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        painter.drawText(position, text);
        return;
    }
    const QPointF whole(std::floor(position.x()), std::floor(position.y()));
    if (Entry *entry = entryFor(painter, position - whole, text)) {
        // The opacity is already in the image: blending it again is slower.
        const qreal opacity = painter.opacity();
        painter.setOpacity(1.0);
        const QPointF topLeft = whole + entry->offset;
        for (const Piece &piece : std::as_const(entry->pieces))
            painter.drawImage(topLeft + piece.offset, piece.image);
        painter.setOpacity(opacity);
    } else
        painter.drawText(position, text);
}

TextImageCache::Entry *TextImageCache::entryFor(QPainter &painter, const QPointF &phase,
                                                const QString &text)
{
    const QPaintDevice *device = painter.device();
    const qreal ratio = device->devicePixelRatioF();
    // The sub-pixel phase is part of the key, so the blended image has the
    // very pixels that drawing the text at that position would give.
    const QString key = painter.font().key() + u'|' +
                        QString::number(painter.pen().color().rgba()) + u'|' +
                        QString::number(phase.x()) + u'|' + QString::number(phase.y()) + u'|' +
                        QString::number(ratio) + u'|' + QString::number(device->logicalDpiY()) +
                        u'|' + QString::number(painter.opacity()) + u'|' + text;
    if (Entry *entry = mcache.object(key))
        return entry;

    const QFontMetricsF metrics(painter.font(), device);
    const QRectF bounds = metrics.tightBoundingRect(text).translated(phase).adjusted(-2, -2, 2, 2);
    const QPoint offset(int(std::floor(bounds.left())), int(std::floor(bounds.top())));
    const QSize size(int(std::ceil(bounds.right())) - offset.x(),
                     int(std::ceil(bounds.bottom())) - offset.y());
    const qsizetype bytes = qsizetype(size.width() * ratio) * qsizetype(size.height() * ratio) * 4;
    if (size.isEmpty() || bytes > mcache.maxCost())
        return nullptr;

    auto entry = std::make_unique<Entry>();
    entry->offset = offset;
    QImage image(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    const int dotsPerMeter = int(std::lround(device->logicalDpiY() / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::transparent);
    QPainter imagePainter(&image);
    imagePainter.setFont(painter.font());
    imagePainter.setPen(painter.pen());
    imagePainter.setRenderHints(painter.renderHints());
    imagePainter.setOpacity(painter.opacity());
    imagePainter.drawText(phase - QPointF(offset), text);
    imagePainter.end();

    // Only the parts with ink are kept, each in an image of its own, so
    // that a paint reads them front to back. At other pixel ratios a part's
    // place would fall between the board's pixels: the image stays whole.
    if (ratio == 1.0) {
        for (const QRect &part : inkedParts(image))
            entry->pieces.append({image.copy(part), part.topLeft()});
    } else {
        entry->pieces.append({image, QPoint()});
    }
    qsizetype kept = 0;
    for (const Piece &piece : std::as_const(entry->pieces))
        kept += piece.image.sizeInBytes();

    Entry *raw = entry.get();
    mcache.insert(key, entry.release(), std::max<qsizetype>(kept, 1));
    return raw;
}

QList<QRect> TextImageCache::inkedParts(const QImage &image)
{
    // Bands of a few lines, each cut into the column ranges that hold ink;
    // gaps narrower than `bridged` are blended over, since every part costs
    // a call.
    constexpr int band = 16;
    constexpr int bridged = 32;
    QList<QRect> parts;
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        parts.append(image.rect());
        return parts;
    }
    const int width = image.width();
    std::vector<char> inked(size_t(std::max(width, 0)));
    for (int top = 0; top < image.height(); top += band) {
        const int rows = std::min(band, image.height() - top);
        std::fill(inked.begin(), inked.end(), 0);
        for (int y = top; y < top + rows; ++y) {
            // Premultiplied: a pixel without ink is zero in every channel.
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < width; ++x)
                inked[size_t(x)] |= line[x] != 0;
        }
        int x = 0;
        while (x < width) {
            while (x < width && !inked[size_t(x)])
                ++x;
            if (x == width)
                break;
            const int start = x;
            int last = x;
            while (x < width && x - last <= bridged) {
                if (inked[size_t(x)])
                    last = x;
                ++x;
            }
            parts.append(QRect(start, top, last - start + 1, rows));
        }
    }
    return parts;
}
