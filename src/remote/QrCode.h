#pragma once

#include <QByteArray>

#include <vector>

// A QR code's modules, made with libqrencode (error correction level M, so
// that a code on a screen with a reflection on it still reads).
class QrCode
{
public:
    // An empty code when the text does not fit into any QR code.
    static QrCode encode(const QByteArray &text);

    bool isNull() const { return msize == 0; }
    // Modules per side, without the quiet zone.
    int size() const { return msize; }
    bool dark(int x, int y) const { return mmodules.at(size_t(y) * size_t(msize) + size_t(x)); }

    // The light margin, in modules, that readers need around a code.
    static constexpr int quietModules = 4;

private:
    int msize = 0;
    std::vector<bool> mmodules;
};
