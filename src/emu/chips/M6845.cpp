/*
 * Keeps the one 6845 register record and gives access to the register that its Address field
 * selects. Writes are cut to each register's width, and reads answer for R14 to R17 alone. Loading
 * converts the older word layout into the 20-byte record that saving copies out as it stands.
 */
#include "emu/chips/M6845.h"

#include "engine/Log.h"

#include <cstring>

M6845State M6845;

namespace {

// The bits of R0 to R15 that a data write keeps; R16 and R17 (light pen) are read-only.
constexpr uint8_t kWriteMask[16] = {0xFF, 0xFF, 0xFF, 0x0F, 0x7F, 0x1F, 0x7F, 0x7F,
                                    0x03, 0x1F, 0x7F, 0x1F, 0x3F, 0xFF, 0x3F, 0xFF};

uint32_t Word(const uint8_t* p, bool byteSwapped) {
    if (byteSwapped) return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

} // namespace

void M6845_WriteData(uint8_t value) {
    int reg = M6845.Address & 31;
    // Selected numbers 16 to 31 change nothing, which also keeps the index inside both tables.
    if (reg < 16) M6845.R[reg] = value & kWriteMask[reg];
}

uint8_t M6845_ReadData() {
    int reg = M6845.Address & 31;
    if (reg >= 14 && reg <= 17) return M6845.R[reg];
    return 0;
}

void M6845_SaveState(uint8_t* out) {
    std::memcpy(out, &M6845, M6845_STATE_SIZE);
}

int M6845_LoadState(const uint8_t** cursor, const uint8_t* end, int version, bool byteSwapped) {
    std::memset(&M6845, 0, sizeof M6845);
    const int size = version >= 8 ? M6845_STATE_SIZE : M6845_LEGACY_STATE_SIZE;
    if (end - *cursor < size) {
        DebugLog("6845 state image is short: %d bytes, %d needed", static_cast<int>(end - *cursor), size);
        return 0;
    }
    const uint8_t* p = *cursor;
    if (version >= 8) {
        std::memcpy(&M6845, p, M6845_STATE_SIZE);
    } else {
        M6845.Address = static_cast<uint8_t>(Word(p, byteSwapped));
        for (int i = 0; i < 12; ++i) M6845.R[i] = static_cast<uint8_t>(Word(p + 4 * (1 + i), byteSwapped));
        // The last three register pairs share a word each, with the even register in bits 8 to 15:
        // 0x00001234 in word 13 gives R12 = 0x12 and R13 = 0x34.
        for (int pair = 0; pair < 3; ++pair) {
            uint32_t w = Word(p + 4 * (13 + pair), byteSwapped);
            M6845.R[12 + 2 * pair] = static_cast<uint8_t>(w >> 8);
            M6845.R[13 + 2 * pair] = static_cast<uint8_t>(w);
        }
        M6845.Reserved = static_cast<uint8_t>(Word(p + 4 * 16, byteSwapped));
    }
    *cursor += size;
    return 1;
}
