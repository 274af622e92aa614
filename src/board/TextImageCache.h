#pragma once

#include <QCache>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

class QPainter;

// Keeps large texts as ready images. Qt's raster engine draws every glyph
// above 64 pixels as an antialiased outline, on every paint: a title or the
// crosses on a 4K board cost ten to twenty times the fill of the whole board.
// The board repaints the same texts again and again, so each is rasterised
// once and then only blended. Bounded in bytes; least recently used goes.
//
// Most of a large text's image is empty: the room between letters and
// around the strokes. Blending an empty pixel leaves the board as it is, so
// only the parts with ink are kept and blended: on a 4K board that halves
// what a paint reads for the crosses and the answer rows, and the kept
// images take a third of the memory.
class TextImageCache
{
public:
    // Below this pixel size Qt's own glyph cache is used.
    static constexpr double largeTextPixels = 64;

    explicit TextImageCache(qsizetype maxBytes = 64 * 1024 * 1024);

    // Draws `text` with the painter's font and pen colour, baseline at
    // `position`, the same pixels as QPainter::drawText would give.
    void drawText(QPainter &painter, const QPointF &position, const QString &text);

private:
    // A part of a text's image, placed from the image's top left.
    struct Piece
    {
        QImage image;
        QPoint offset;
    };
    struct Entry
    {
        QPoint offset; // of the image's top left from the whole-pixel baseline point
        QList<Piece> pieces;
    };
    // The parts of an image that hold ink, in its pixels.
    static QList<QRect> inkedParts(const QImage &image);
    Entry *entryFor(QPainter &painter, const QPointF &phase, const QString &text);

    QCache<QString, Entry> mcache;
};
