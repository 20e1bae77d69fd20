/*
 * Shared building blocks for the board drivers: score and high-score access, bit searches, switch
 * and flipper filtering, plane conversion and state-image fields. The functions hold no state
 * themselves: latches and counters belong to the caller and are passed by reference, while
 * switches, scores and shades go straight into EMUIO. The 64-bit writer and reader must stay exact
 * mirrors of each other.
 */
#include "boards/BoardKit.h"

#include "boards/Board6800.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <initializer_list>

int Board_ScoreByteCount() {
    const int n = EmuHW.ScoreBytes;
    return n < 0 ? 0 : (n > 8 ? 8 : n);
}

// k must lie in 0 to 4, since every value but 0 indexes the array at k - 1.
EmuScore& Board_HighScoreEntry(int k) {
    return k == 0 ? EMUIO.ChampionScore : EMUIO.HighScores[k - 1];
}

char* Board_HighScoreInitials(int k) {
    return k == 0 ? EMUIO.ChampionInitials : EMUIO.HighScoreInitials[k - 1];
}

int Board_LowestSetBit(uint32_t v) {
    return v ? std::countr_zero(v) : -1;
}

int Board_HighestSetBit(uint32_t v) {
    return v ? 31 - std::countl_zero(v) : -1;
}

int Board_IllegalCpuNumber(int cpu) {
    Log_Counted(nullptr, uint32_t(cpu), "Illegal cpunumber: %d for Get_Cpu_PC()\n", cpu);
    return 0;
}

void Board_ResetSoundLayer() {
    std::memset(&Emu_SoundVolumeWatch, 0, sizeof(Emu_SoundVolumeWatch));
    Board6800_ResetSoundLayer();
}

void Board_FilterFlippers(bool enabled, uint32_t& offCount, uint32_t limit, int* a, int* b, int* c, int* d) {
    if (enabled) {
        offCount = 0;
        return;
    }
    // The count stops at limit, so it cannot wrap and let the buttons through again. With limit 3,
    // two disabled calls still pass the states and the third clears them.
    if (offCount < limit) ++offCount;
    if (offCount < limit) return;
    for (int* state : {a, b, c, d})
        if (state) *state = 0;
}

int Board_ButtonEdge(uint32_t& latch, int state) {
    const uint32_t now = state != 0 ? 1u : 0u;
    if (now == latch) return 0;
    latch = now;
    return now ? 1 : -1;
}

void Board_SetSystemSwitchBit(int bit, bool on) {
    const uint8_t mask = static_cast<uint8_t>(1u << (bit & 7));
    uint8_t& byte = EMUIO.SystemSwitches[0];
    byte = on ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

void Board_TwoPlanesToShades(const uint8_t* a, const uint8_t* b, int count) {
    uint8_t* out = EMUIO.DmdShades;
    // Each source byte fills three output bytes, so 512 source bytes make 1,536; the second test
    // stops the loop before the shade buffer ends.
    for (int i = 0; i < count && 3 * i + 2 < EMU_DMD_SHADE_BYTES; ++i) {
        const uint8_t first = Emu_ReverseBits8(a[i]);
        out[3 * i] = first;
        out[3 * i + 1] = first;
        out[3 * i + 2] = Emu_ReverseBits8(b[i]);
    }
}

// For 0x1122334455667788 the usual order stores the bytes 88 77 66 55 44 33 22 11, the other order
// 11 22 33 44 55 66 77 88.
void Board_WriteU64(BoardStateWriter& w, uint64_t v, bool otherOrder) {
    const uint32_t low = static_cast<uint32_t>(v);
    const uint32_t high = static_cast<uint32_t>(v >> 32);
    // The writer reverses the bytes of each word; the other order also puts the high word first.
    w.U32(otherOrder ? high : low);
    w.U32(otherOrder ? low : high);
}

uint64_t Board_ReadU64(BoardStateReader& r, bool otherOrder) {
    const uint32_t first = r.U32();
    const uint32_t second = r.U32();
    return otherOrder ? (static_cast<uint64_t>(first) << 32) | second
                      : (static_cast<uint64_t>(second) << 32) | first;
}

int Board_WritePieces(FILE* file, const BoardStatePiece* pieces, int count) {
    if (!file) return 0;
    for (int i = 0; i < count; ++i)
        if (std::fwrite(pieces[i].Data, 1, pieces[i].Size, file) != pieces[i].Size) return 0;
    return 1;
}
