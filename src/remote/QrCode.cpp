/*
 * Encodes bytes as an 8-bit QR code of the smallest version that fits. Bit 0 of each row-major
 * module byte becomes a dark module.
 */
#include "QrCode.h"

#include <qrencode.h>

QrCode QrCode::encode(const QByteArray &text)
{
    QrCode code;
    QRcode *encoded = QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M);
    if (!encoded)
        return code;
    code.msize = encoded->width;
    code.mmodules.resize(size_t(encoded->width) * size_t(encoded->width));
    for (size_t i = 0; i < code.mmodules.size(); ++i)
        code.mmodules[i] = (encoded->data[i] & 1) != 0;
    QRcode_free(encoded);
    return code;
}
