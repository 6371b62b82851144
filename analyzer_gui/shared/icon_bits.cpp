// Small window icons drawn point by point into a bitmap.
#include "di_shared.h"

// Draws points into a square one-bit image, rows padded to whole bytes, which Create turns into a
// pixmap for the caller to free; size 50 takes 7 bytes a row, 350 in all.
DiIconBits::DiIconBits(int size)
    : size_(size > 0 ? size : 0), row_bytes_((size_ + 7) / 8), bits_(static_cast<std::size_t>(row_bytes_ * size_), 0) {}

void DiIconBits::Set(int x, int y) {
    if (x < 0 || y < 0 || x >= size_ || y >= size_) return;
    // The lowest bit is the leftmost point, as XCreateBitmapFromData reads it: x 10 is bit 2 of
    // the row's second byte.
    bits_[static_cast<std::size_t>(y * row_bytes_ + x / 8)] |= static_cast<unsigned char>(1u << (x % 8));
}

void DiIconBits::Frame() {
    const int last = size_ - 1;
    for (int i = 0; i <= last; ++i) {
        Set(i, 0);
        Set(i, last);
        Set(0, i);
        Set(last, i);
    }
}

Pixmap DiIconBits::Create(Widget w) const {
    if (!w || size_ == 0) return None;
    return XCreateBitmapFromData(XtDisplay(w), RootWindowOfScreen(XtScreen(w)),
                                 reinterpret_cast<const char *>(bits_.data()), static_cast<unsigned>(size_),
                                 static_cast<unsigned>(size_));
}
