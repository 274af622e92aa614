#pragma once

#include <QImage>
#include <QString>

// A scene the board shows instead of the round while it is set: an
// invitation to answer a survey on the guests' phones. The code's modules
// come ready (one pixel per module, dark on light, no margin), so that the
// board needs to know nothing of how they are made.
struct BoardInvitation
{
    QString headline;  // "Macht mit bei unserer Umfrage!"
    QImage code;       // the page's address as a QR code
    QString address;   // the same address in words
    QString countLine; // "87 Gäste haben mitgemacht"
};
