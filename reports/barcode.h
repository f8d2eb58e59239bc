#pragma once
// Barcodes as bars: Code 128 (subset B, or C for an even run of digits) and QR codes
// through libqrencode. The engine turns the modules into filled rectangles, so they
// are vector graphics in the PDF and the SVG.

#include "data/result.h"

#include <QString>
#include <QVector>

namespace velmora::reports {

// Widths of alternating bars and spaces (bar first), in modules, quiet zones excluded.
// Characters outside printable ASCII are an Error.
Result<QVector<int>> code128Widths(const QString& text);

// The bar/space widths of each Code 128 symbol value 0..106 (106 is the stop).
const char* code128Pattern(int value);

struct QrMatrix {
    int size = 0;
    QVector<bool> dark; // size x size, row-major
    bool at(int x, int y) const { return dark[y * size + x]; }
};
Result<QrMatrix> qrMatrix(const QString& text);

} // namespace velmora::reports
