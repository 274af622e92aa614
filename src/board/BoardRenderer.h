#pragma once

#include "TextImageCache.h"

#include <QColor>
#include <QString>

class BeamerControlHolder;
class QPainter;

// Paints the whole board from the board state onto any painter, scaled to
// W x H logical pixels. Knows nothing of widgets, so it can be tested and
// measured on an image.
class BoardRenderer
{
public:
    static inline const QColor background{8, 8, 8};
    static inline const QColor foreground{163, 169, 102};
    static inline const QColor boxGrey{181, 181, 181};
    static inline const QColor unlitGrey{109, 106, 102};
    static inline const QColor crossRed{255, 0, 0};
    static inline const QString fontFamily = QStringLiteral("Arial");
    // Answer rows that would be drawn smaller than this are left out.
    static constexpr double minimumRowPixels = 5;

    // Paints every layer of the current mode; nothing carries over between
    // calls except the measurement statistics below.
    void paint(QPainter &painter, const BeamerControlHolder &holder, int W, int H);

    // Paints, where nobody sees it, the answer board as it will look once
    // answers are uncovered and crosses shown, so that the large texts are
    // ready when the host uncovers them. Meant for the pause of the
    // multiplier screen.
    void warmUp(QPainter &painter, const BeamerControlHolder &holder, int W, int H);

    // Draws `text` centred in a canvas `canvasWidth` wide on baseline y,
    // lowering the font size until it fits. Leaves the reduced size set.
    void drawTextCenter(QPainter &painter, int canvasWidth, const QString &text, int y);

    // Width measurements made by the last drawTextCenter call.
    int lastFitMeasurements() const { return mlastFitMeasurements; }

    // Font size in board units (one unit = one logical pixel of the device).
    float fontSize() const { return mfontSize; }
    void setFontSize(QPainter &painter, float size);

private:
    void paintTitleScreen(QPainter &painter, const BeamerControlHolder &holder, int W, int H);
    void paintMultiplierScreen(QPainter &painter, const BeamerControlHolder &holder, int W, int H);
    void paintAnswerBoard(QPainter &painter, const BeamerControlHolder &holder, int W, int H);
    void paintLargeCrosses(QPainter &painter, const BeamerControlHolder &holder, int W, int H);
    void drawPoints(QPainter &painter, qint64 value, int slot, int W, int H);
    double textWidth(QPainter &painter, const QString &text) const;
    void drawText(QPainter &painter, const QPointF &position, const QString &text);

    TextImageCache mtextImages;
    float mfontSize = 12;
    int mlastFitMeasurements = 0;
};
