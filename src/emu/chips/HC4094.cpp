/*
 * Steps the shift registers one clock call at a time. A DATA, STROBE or OUTPUT ENABLE level
 * written to a record has no effect until the next HC4094_SetClock, which shifts, latches and
 * drives the parallel outputs in that order.
 */
#include "emu/chips/HC4094.h"

#include "engine/Log.h"
#include "engine/LogBounds.h"

#include <cstring>

HC4094State HC4094Chips[HC4049_MAX_CHIPS];
HC4094Handlers HC4094HandlerTable[HC4049_MAX_CHIPS];

int HC4094_ClearHandlers() {
    std::memset(HC4094HandlerTable, 0, sizeof HC4094HandlerTable);
    return 1;
}

void HC4094_SetClock(int chip, int level) {
    if (chip < 0 || chip >= HC4049_MAX_CHIPS) {
        Log_Counted(stderr, uint32_t(chip), "Error - 4094 Chip # > HC4049_MAX_CHIPS: chip = %x Max = %x\n",
                    static_cast<unsigned>(chip), HC4049_MAX_CHIPS);
        return;
    }
    HC4094State& s = HC4094Chips[chip];
    const HC4094Handlers& h = HC4094HandlerTable[chip];
    if (s.Clock == 0 && level != 0) {
        // The top bit is taken before the shift: Shift 0x81 with DATA 1 becomes 0x03 and sends 1
        // to QS.
        uint8_t leaving = s.Shift >> 7;
        s.ShiftedOut = leaving;
        s.Shift = static_cast<uint8_t>((s.Shift << 1) | (s.Data & 1));
        s.QS = leaving;
        if (h.QS) h.QS(leaving);
    } else if (s.Clock != 0 && level == 0) {
        s.QSPrime = s.Shift >> 7;
        if (h.QSPrime) h.QSPrime(s.QSPrime);
    }
    s.Clock = level != 0 ? 1 : 0;
    // Done on every call, edge or not, so a newly raised STROBE latches even when the clock level
    // is unchanged.
    if (s.Strobe != 0) s.Latch = s.Shift;
    if (s.OutputEnable != 0 && h.Parallel) h.Parallel(s.Latch);
}

void HC4094_SaveState(uint8_t* out) {
    std::memcpy(out, HC4094Chips, HC4094_STATE_SIZE);
}

int HC4094_LoadState(const uint8_t** cursor, const uint8_t* end) {
    if (end - *cursor < HC4094_STATE_SIZE) {
        DebugLog("4094 state image is short: %d bytes, %d needed", static_cast<int>(end - *cursor),
                 HC4094_STATE_SIZE);
        return 0;
    }
    std::memcpy(HC4094Chips, *cursor, HC4094_STATE_SIZE);
    *cursor += HC4094_STATE_SIZE;
    return 1;
}
