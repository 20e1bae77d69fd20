/*
 * Decodes 6532 register accesses by address and keeps the results in one global record per chip.
 * Addresses 0 to 3 reach the ports and their direction registers; above them, the address bits
 * themselves carry the settings for the PA7 edge, the prescale and the timer interrupt. Accesses
 * that clear a flag or change the timer enable end in M6532_UpdateIrq, which tells the board of a
 * new IRQ level. Saving and loading go through a fixed byte layout that does not depend on the
 * host's struct layout.
 */
#include "emu/chips/M6532.h"

#include "engine/Log.h"
#include "engine/LogBounds.h"

#include <cstring>

M6532State M6532Chips[M6532_MAX_CHIPS];
M6532Handlers M6532HandlerTable[M6532_MAX_CHIPS];

namespace {

bool BadChip(int chip) {
    if (chip >= 0 && chip < M6532_MAX_CHIPS) return false;
    Log_Counted(stderr, uint32_t(chip), "Error - 6532 Chip # > M6532_MAX_CHIPS: chip = %x Max = %x\n",
                static_cast<unsigned>(chip), M6532_MAX_CHIPS);
    return true;
}

// Output bits come from the latch and input bits from the handler. An all-output port does not
// call the handler, and the disjoint masks keep the sum free of carries.
uint8_t PortIn(uint8_t out, uint8_t ddr, uint8_t (*in)()) {
    uint8_t value = out & ddr;
    if (static_cast<uint8_t>(~ddr) != 0 && in) value += in() & static_cast<uint8_t>(~ddr);
    return value;
}

void OutputA(int chip) {
    const M6532State& s = M6532Chips[chip];
    if (s.DDRA != 0 && M6532HandlerTable[chip].PortAOut) M6532HandlerTable[chip].PortAOut(s.ORA & s.DDRA);
}

void OutputB(int chip) {
    const M6532State& s = M6532Chips[chip];
    if (s.DDRB != 0 && M6532HandlerTable[chip].PortBOut) M6532HandlerTable[chip].PortBOut(s.ORB & s.DDRB);
}

// Indexed by the low two address bits of a timer write.
constexpr uint32_t kPrescales[4] = {1, 8, 64, 1024};

// Zero has to pass, since a chip whose timer was never written is saved with prescale 0.
bool ValidPrescale(uint32_t p) {
    return p == 0 || p == 1 || p == 8 || p == 64 || p == 1024;
}

} // namespace

int M6532_ClearHandlers() {
    std::memset(M6532HandlerTable, 0, sizeof M6532HandlerTable);
    return 1;
}

// Either source holds the line up, so clearing one flag lowers it only when the other is clear or
// disabled. The handler hears changes only, and the flags themselves are left alone.
void M6532_UpdateIrq(int chip) {
    if (BadChip(chip)) return;
    M6532State& s = M6532Chips[chip];
    bool timer = (s.Flags & M6532_FLAG_TIMER) && s.TimerIrqEnabled;
    bool pa7 = (s.Flags & M6532_FLAG_PA7) && (s.Pa7Control & M6532_PA7_ENABLED);
    uint8_t irq = (timer || pa7) ? 1 : 0;
    if (irq != s.IrqOut) {
        s.IrqOut = irq;
        if (M6532HandlerTable[chip].Irq) M6532HandlerTable[chip].Irq(chip, irq);
    }
}

uint8_t M6532_Read(int chip, int address) {
    if (BadChip(chip)) return 0xFF;
    M6532State& s = M6532Chips[chip];
    const M6532Handlers& h = M6532HandlerTable[chip];
    switch (address) {
    case 0:
        return PortIn(s.ORA, s.DDRA, h.PortAIn);
    case 1:
        return s.DDRA;
    case 2:
        return PortIn(s.ORB, s.DDRB, h.PortBIn);
    case 3:
        return s.DDRB;
    default:
        break;
    }
    // An even address reads the timer, which acknowledges its flag; address bit 3 also sets the
    // timer interrupt enable anew. A read at 0x0C leaves it enabled, one at 0x04 disabled.
    if ((address & 1) == 0) {
        s.Flags &= ~M6532_FLAG_TIMER;
        s.TimerIrqEnabled = (address & 0x08) ? 1 : 0;
        M6532_UpdateIrq(chip);
        return s.TimerCount;
    }
    // The flags are copied first, so the caller still sees the PA7 flag that this read clears. The
    // timer flag stays pending.
    uint8_t flags = s.Flags;
    s.Flags &= ~M6532_FLAG_PA7;
    M6532_UpdateIrq(chip);
    return flags;
}

void M6532_Write(int chip, int address, uint8_t value) {
    if (BadChip(chip)) return;
    M6532State& s = M6532Chips[chip];
    switch (address) {
    case 0:
        s.ORA = value;
        OutputA(chip);
        return;
    case 1:
        if (value != s.DDRA) {
            s.DDRA = value;
            OutputA(chip);
        }
        return;
    case 2:
        s.ORB = value;
        OutputB(chip);
        return;
    case 3:
        if (value != s.DDRB) {
            s.DDRB = value;
            OutputB(chip);
        }
        return;
    case 4:
    case 5:
    case 6:
    case 7:
        // The address holds the setting and the value written is ignored: address 6 enables the
        // interrupt on the negative edge, address 5 selects the positive edge with the interrupt
        // disabled.
        s.Pa7Control = static_cast<uint8_t>(((address & 2) ? M6532_PA7_ENABLED : 0) |
                                            ((address & 1) ? M6532_PA7_POSITIVE : 0));
        return;
    case 0x14:
    case 0x15:
    case 0x16:
    case 0x17:
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x1F:
        // Address bits 0 and 1 pick the prescale and bit 3 the interrupt enable. Writing 10 to
        // 0x1E selects 64 with the interrupt on, a run of 640 cycles. The old flag and its IRQ are
        // dropped before the board starts the new run.
        s.Flags &= ~M6532_FLAG_TIMER;
        s.Prescale = kPrescales[address & 3];
        s.TimerIrqEnabled = (address & 0x08) ? 1 : 0;
        M6532_UpdateIrq(chip);
        if (M6532HandlerTable[chip].Timer)
            M6532HandlerTable[chip].Timer(chip, value, static_cast<int>(s.Prescale));
        return;
    default:
        Log_Counted(stderr, uint32_t(chip) << 8 | uint32_t(address),
                    "6532 RIOT WRITE - Invalid Address : chip = %x Addr = %x\n", static_cast<unsigned>(chip),
                    static_cast<unsigned>(address));
        return;
    }
}

// Fields are placed one by one because the struct has padding around Prescale. Bytes 3 and 15 of
// each record keep the zero from the memset.
void M6532_SaveState(uint8_t* out) {
    std::memset(out, 0, M6532_STATE_SIZE);
    for (int i = 0; i < M6532_MAX_CHIPS; ++i) {
        const M6532State& s = M6532Chips[i];
        uint8_t* p = out + i * M6532_RECORD_SIZE;
        p[0] = s.Flags;
        p[1] = s.Pa7Control;
        p[2] = s.TimerCount;
        p[4] = static_cast<uint8_t>(s.Prescale);
        p[5] = static_cast<uint8_t>(s.Prescale >> 8);
        p[6] = static_cast<uint8_t>(s.Prescale >> 16);
        p[7] = static_cast<uint8_t>(s.Prescale >> 24);
        p[8] = s.TimerIrqEnabled;
        p[9] = s.ORA;
        p[10] = s.ORB;
        p[11] = s.DDRA;
        p[12] = s.DDRB;
        p[13] = s.Pa7Level;
        p[14] = s.IrqOut;
    }
}

// All six records are decoded into a local array first, so a bad prescale in a later chip cannot
// leave the earlier ones half loaded. The byte order matters to the check: 00 00 04 00 is 1024
// when byteSwapped, but 262144 otherwise and is refused.
int M6532_LoadState(const uint8_t** cursor, const uint8_t* end, bool byteSwapped) {
    if (end - *cursor < M6532_STATE_SIZE) {
        DebugLog("6532 state image is short: %d bytes, %d needed", static_cast<int>(end - *cursor),
                 M6532_STATE_SIZE);
        return 0;
    }
    M6532State loaded[M6532_MAX_CHIPS];
    for (int i = 0; i < M6532_MAX_CHIPS; ++i) {
        const uint8_t* p = *cursor + i * M6532_RECORD_SIZE;
        M6532State& s = loaded[i];
        s.Flags = p[0];
        s.Pa7Control = p[1];
        s.TimerCount = p[2];
        if (byteSwapped)
            s.Prescale = uint32_t(p[4]) << 24 | uint32_t(p[5]) << 16 | uint32_t(p[6]) << 8 | p[7];
        else
            s.Prescale = uint32_t(p[7]) << 24 | uint32_t(p[6]) << 16 | uint32_t(p[5]) << 8 | p[4];
        if (!ValidPrescale(s.Prescale)) {
            DebugLog("6532 state image refused: chip %d has prescale %d", i, static_cast<int>(s.Prescale));
            return 0;
        }
        s.TimerIrqEnabled = p[8];
        s.ORA = p[9];
        s.ORB = p[10];
        s.DDRA = p[11];
        s.DDRB = p[12];
        s.Pa7Level = p[13];
        s.IrqOut = p[14];
    }
    // Only the records are replaced; no handler is told of the loaded port or IRQ levels.
    std::memcpy(M6532Chips, loaded, sizeof loaded);
    *cursor += M6532_STATE_SIZE;
    return 1;
}
