/*
 * Draws a QR code centred in the largest square the widget holds, in black modules on white with a
 * quiet zone around them, or the placeholder text while no code is set. setText encodes the text
 * once and stores the code, paintEvent only reads it, and both sizes it hints at come from the
 * screen's physical pixel density.
 */
#include "QrCodeWidget.h"

#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

QrCodeWidget::QrCodeWidget(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void QrCodeWidget::setText(const QByteArray &text)
{
    // Empty text stores a default QrCode, which paintEvent's isNull check turns into the
    // placeholder.
    mcode = text.isEmpty() ? QrCode() : QrCode::encode(text);
    update();
}

void QrCodeWidget::setPlaceholder(const QString &text)
{
    mplaceholder = text;
    update();
}

int QrCodeWidget::minimumSide() const
{
    const QScreen *s = screen();
    const double dpi = s ? s->physicalDotsPerInch() : 0.0;
    // Some displays report nonsense; a side beyond 700 pixels helps no one.
    const int side = dpi >= 50.0 && dpi <= 600.0 ? int(std::lround(minimumMillimetres / 25.4 * dpi))
                                                 : minimumPixels;
    // At 96 dpi, 90 / 25.4 * 96 rounds to 340 and is kept; at 200 dpi it would be 709 and is cut
    // to 700; a screen reporting 40 dpi, or none, falls back to 320.
    return std::clamp(side, minimumPixels, 700);
}

QSize QrCodeWidget::sizeHint() const
{
    return {minimumSide(), minimumSide()};
}

QSize QrCodeWidget::minimumSizeHint() const
{
    return sizeHint();
}

void QrCodeWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int side = std::min(width(), height());
    const QRect square((width() - side) / 2, (height() - side) / 2, side, side);
    painter.fillRect(square, Qt::white);
    if (mcode.isNull()) {
        painter.setPen(Qt::black);
        painter.drawText(square.adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                         mplaceholder);
        return;
    }
    // Whole pixels per module keep the edges sharp for the camera.
    const int modules = mcode.size() + 2 * QrCode::quietModules;
    // With a 400-pixel square and 33 modules in all, each module is 12 pixels, 396 are drawn and
    // the 4 left over are split 2 on each side; a square smaller than the module count still gets
    // 1 pixel per module.
    const int moduleSize = std::max(1, side / modules);
    const int drawn = moduleSize * modules;
    // The origin skips the quiet-zone modules, which stay white from the square's fill.
    const QPoint origin(square.left() + (side - drawn) / 2 + QrCode::quietModules * moduleSize,
                        square.top() + (side - drawn) / 2 + QrCode::quietModules * moduleSize);
    for (int y = 0; y < mcode.size(); ++y) {
        for (int x = 0; x < mcode.size(); ++x) {
            if (mcode.dark(x, y))
                painter.fillRect(origin.x() + x * moduleSize, origin.y() + y * moduleSize,
                                 moduleSize, moduleSize, Qt::black);
        }
    }
}
