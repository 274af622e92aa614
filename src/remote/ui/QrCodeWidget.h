#pragma once

#include "remote/QrCode.h"

#include <QWidget>

// Shows a QR code in black on white with its quiet zone, whole modules only,
// as large as the widget allows and never smaller than a code a phone reads
// from a metre off a laptop screen.
class QrCodeWidget : public QWidget
{
    Q_OBJECT

public:
    // The smallest side, in millimetres on the screen, and in pixels where
    // the screen does not say how large its pixels are.
    static constexpr double minimumMillimetres = 90.0;
    static constexpr int minimumPixels = 320;

    explicit QrCodeWidget(QWidget *parent = nullptr);

    // Empty text: no code, and the placeholder text instead.
    void setText(const QByteArray &text);
    void setPlaceholder(const QString &text);
    const QrCode &code() const { return mcode; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int minimumSide() const;

    QrCode mcode;
    QString mplaceholder;
};
