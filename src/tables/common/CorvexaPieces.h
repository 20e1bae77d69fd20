#pragma once

// What the Corvexa tables share: the machine's small 15 x 7 dot matrix drawn into a bitmap and its
// texture every frame.

#include <cstdint>

struct BitmapHeader;

struct CorvexaMiniMatrix {
    BitmapHeader* bitmap = nullptr;
    // The colour of a dot lit in 0, 1, 2 or 3 of its three refresh phases.
    uint32_t colours[4] = {0xFF383D40, 0xFF003C96, 0xFF003CC8, 0xFF0046FF};

    // The bitmap the dots are drawn into: taken when it holds at least 15 x 7 pixels of 32 bits
    // (else refused with a log line, and nothing is drawn). 1 when taken.
    int SetBitmap(BitmapHeader* bitmap);
    // The dots into the bitmap (one pixel a dot, coloured by how many of its three refresh phases
    // light it) and the bitmap into its texture; nothing without a bitmap.
    void Render();
};
