/*
 * Carries out the register accesses of the 6522 chips on their global records and turns the
 * effects into calls of the board's handlers. A port read mixes the output latch with the board's
 * input by way of the direction register. Accesses and timer expiries that change an interrupt
 * flag go on to M6522_UpdateIrq, which derives the IRQ output from IFR and IER. Time comes from
 * outside: a register write arms a timer through the Timer handler, and the expiry functions later
 * apply the ACR mode, re-arm where needed and raise the flag.
 */
#include "emu/chips/M6522.h"

#include "engine/Log.h"
#include "engine/LogBounds.h"

#include <cstring>

M6522State M6522Chips[M6522_MAX_CHIPS];
M6522Handlers M6522HandlerTable[M6522_MAX_CHIPS];

namespace {

// Returns true, after logging, for a number outside 0 to 5. The register, timer and IRQ entry
// points ask it before they index the tables; the helpers below take the number as already
// checked.
bool BadViaChip(int chip) {
    if (chip >= 0 && chip < M6522_MAX_CHIPS) return false;
    Log_Counted(stderr, uint32_t(chip), "Error - 6522 Chip # > M6522_MAX_CHIPS: chip = %x Max = %x\n",
                static_cast<unsigned>(chip), M6522_MAX_CHIPS);
    return true;
}

// Latch bits where ddr is 1, board input where it is 0. The two masks share no bit, so the
// addition cannot carry: out 0xA5, ddr 0xF0 and input 0x3C give 0xA0 + 0x0C = 0xAC.
uint8_t ViaPortIn(uint8_t out, uint8_t ddr, uint8_t (*in)()) {
    uint8_t value = out & ddr;
    // ~ddr is an int, so without the cast ~0xFF would be non-zero and an all-output port would
    // still call the input handler.
    if (static_cast<uint8_t>(~ddr) != 0 && in) value += in() & static_cast<uint8_t>(~ddr);
    return value;
}

// Input bits go out as 0. With DDRA 0 nothing is sent, so turning the whole port to input reaches
// no handler.
void ViaOutputA(int chip) {
    const M6522State& s = M6522Chips[chip];
    if (s.DDRA != 0 && M6522HandlerTable[chip].PortAOut) M6522HandlerTable[chip].PortAOut(s.ORA & s.DDRA);
}

void ViaOutputB(int chip) {
    const M6522State& s = M6522Chips[chip];
    if (s.DDRB != 0 && M6522HandlerTable[chip].PortBOut) M6522HandlerTable[chip].PortBOut(s.ORB & s.DDRB);
}

// CB2 and CA2 keep their flags when their control selects an independent interrupt (001, 011).
bool Independent(uint8_t control) {
    return control == 1 || control == 3;
}

// An access to port B acknowledges CB1, and CB2 too unless PCR bits 5 to 7 select an independent
// mode. PCR 0x20 gives control 1, so CB2 stays pending.
void ClearPortBFlags(M6522State& s) {
    s.IFR &= ~M6522_INT_CB1;
    if (!Independent((s.PCR >> 5) & 7)) s.IFR &= ~M6522_INT_CB2;
}

void ClearPortAFlags(M6522State& s) {
    s.IFR &= ~M6522_INT_CA1;
    if (!Independent((s.PCR >> 1) & 7)) s.IFR &= ~M6522_INT_CA2;
}

void StartTimer(int chip, int timer, int count) {
    if (M6522HandlerTable[chip].Timer) M6522HandlerTable[chip].Timer(chip, timer, count);
}

int Timer1Latch(const M6522State& s) {
    return s.T1LatchHigh * 256 + s.T1LatchLow;
}

bool ShiftByTimer2(const M6522State& s) {
    return ((s.ACR >> 2) & 7) == 4;
}

} // namespace

int M6522_ClearHandlers() {
    std::memset(M6522HandlerTable, 0, sizeof M6522HandlerTable);
    return 1;
}

// Bit 7 is masked out of the test because it is the result, not a source: IFR 0x40 with IER 0x40
// gives irq 1 and IFR 0xC0. The record is updated before the handler runs, so a handler that looks
// at it finds the new level.
void M6522_UpdateIrq(int chip) {
    if (BadViaChip(chip)) return;
    M6522State& s = M6522Chips[chip];
    uint8_t irq = (s.IER & s.IFR & 0x7F) != 0 ? 1 : 0;
    if (M6522HandlerTable[chip].NotifyAlways != 0 || irq != s.IrqOut) {
        s.IrqOut = irq;
        s.IFR = irq ? (s.IFR | M6522_INT_IRQ) : (s.IFR & ~M6522_INT_IRQ);
        if (M6522HandlerTable[chip].Irq) M6522HandlerTable[chip].Irq(chip, irq);
    }
}

uint8_t M6522_Read(int chip, int reg) {
    if (BadViaChip(chip)) return 0xFF;
    M6522State& s = M6522Chips[chip];
    const M6522Handlers& h = M6522HandlerTable[chip];
    uint8_t value = 0;
    switch (reg) {
    case 0:
        value = ViaPortIn(s.ORB, s.DDRB, h.PortBIn);
        ClearPortBFlags(s);
        M6522_UpdateIrq(chip);
        break;
    case 1:
        value = ViaPortIn(s.ORA, s.DDRA, h.PortAIn);
        ClearPortAFlags(s);
        M6522_UpdateIrq(chip);
        break;
    case 2:
        value = s.DDRB;
        break;
    case 3:
        value = s.DDRA;
        break;
    case 4: {
        s.IFR &= ~M6522_INT_T1;
        M6522_UpdateIrq(chip);
        // The counter is not run down: successive reads count up to 80 and go on from 20.
        int next = s.T1CounterLow + 1;
        if (next > 80) next = 20;
        s.T1CounterLow = static_cast<uint8_t>(next);
        value = s.T1CounterLow;
        break;
    }
    case 5:
        value = s.T1CounterHigh;
        break;
    case 6:
        value = s.T1LatchLow;
        break;
    case 7:
        value = s.T1LatchHigh;
        break;
    case 8:
        value = s.T2CounterLow;
        s.IFR &= ~M6522_INT_T2;
        M6522_UpdateIrq(chip);
        break;
    case 9:
        value = s.T2CounterHigh;
        break;
    case 10:
        value = s.SR;
        s.IFR &= ~M6522_INT_SR;
        M6522_UpdateIrq(chip);
        break;
    case 11:
        value = s.ACR;
        break;
    case 12:
        value = s.PCR;
        break;
    case 13:
        value = s.IFR;
        break;
    case 14:
        value = s.IER | 0x80;
        break;
    case 15:
        // Same data as register 1, but the CA1 and CA2 flags stay pending.
        value = ViaPortIn(s.ORA, s.DDRA, h.PortAIn);
        break;
    default:
        Log_Counted(stderr, uint32_t(chip) << 8 | uint32_t(reg),
                    "Error - 6522 Invalid Address : chip = %x Addr = %x\n", static_cast<unsigned>(chip),
                    static_cast<unsigned>(reg));
        return 0;
    }
    return value;
}

void M6522_Write(int chip, int reg, uint8_t value) {
    if (BadViaChip(chip)) return;
    M6522State& s = M6522Chips[chip];
    const M6522Handlers& h = M6522HandlerTable[chip];
    switch (reg) {
    case 0:
        s.ORB = value;
        ViaOutputB(chip);
        ClearPortBFlags(s);
        M6522_UpdateIrq(chip);
        break;
    case 1:
        s.ORA = value;
        ViaOutputA(chip);
        ClearPortAFlags(s);
        M6522_UpdateIrq(chip);
        break;
    case 2:
        if (value != s.DDRB) {
            s.DDRB = value;
            ViaOutputB(chip);
        }
        break;
    case 3:
        if (value != s.DDRA) {
            s.DDRA = value;
            ViaOutputA(chip);
        }
        break;
    case 4:
    case 6:
        s.T1LatchLow = value;
        break;
    case 5:
        // The high byte loads the counter and starts timer 1, so the low latch has to be written
        // first: 0x34, then 0x12, gives a count of 4660. The flag is cleared before the start, so
        // the new run begins without a stale interrupt.
        s.T1CounterHigh = s.T1LatchHigh = value;
        s.T1CounterLow = s.T1LatchLow;
        // One-shot with PB7 output: the pin goes low for the length of the run, and
        // M6522_Timer1Expired raises it again.
        if ((s.ACR >> 6) == 2) {
            s.ORB &= 0x7F;
            ViaOutputB(chip);
        }
        s.IFR &= ~M6522_INT_T1;
        M6522_UpdateIrq(chip);
        StartTimer(chip, 1, Timer1Latch(s));
        break;
    case 7:
        s.T1LatchHigh = value;
        break;
    case 8:
        s.T2LatchLow = value;
        break;
    case 9:
        s.T2CounterHigh = s.T2LatchHigh = value;
        s.T2CounterLow = s.T2LatchLow;
        if ((s.ACR & 0x20) == 0) StartTimer(chip, 2, value * 256 + s.T2LatchLow);
        s.IFR &= ~M6522_INT_T2;
        M6522_UpdateIrq(chip);
        break;
    case 10:
        s.SR = value;
        // In this mode loading SR also starts the shift clock; T2LatchLow 50 asks for 100 cycles
        // per shift.
        if (ShiftByTimer2(s)) StartTimer(chip, 2, 2 * s.T2LatchLow);
        s.IFR &= ~M6522_INT_SR;
        M6522_UpdateIrq(chip);
        break;
    case 11: {
        uint8_t oldMode = s.ACR >> 6;
        s.ACR = value;
        if (oldMode == 3) {
            StartTimer(chip, 1, Timer1Latch(s));
        } else if (oldMode == 2) {
            s.ORB = (s.ORB & 0x7F) | ((s.IFR & M6522_INT_T1) ? 0x80 : 0);
            ViaOutputB(chip);
        }
        break;
    }
    case 12: {
        uint8_t oldPcr = s.PCR;
        s.PCR = value;
        uint8_t ca2 = (oldPcr >> 1) & 7;
        if (ca2 >= 6 && s.CA2 != (ca2 & 1)) {
            s.CA2 = ca2 & 1;
            if (h.CA2Out) h.CA2Out(s.CA2);
        }
        uint8_t cb2 = (oldPcr >> 5) & 7;
        if (cb2 >= 6 && s.CB2 != (cb2 & 1)) {
            s.CB2 = cb2 & 1;
            if (h.CB2Out) h.CB2Out(s.CB2);
        }
        break;
    }
    case 13:
        s.IFR &= ~(value & 0x7F);
        M6522_UpdateIrq(chip);
        break;
    case 14:
        // Bit 7 chooses set or clear for the sources marked in bits 0 to 6: 0xC0 enables timer 1,
        // 0x40 disables it, and the unmarked enables keep their state.
        if (value & 0x80)
            s.IER |= value & 0x7F;
        else
            s.IER &= ~(value & 0x7F);
        M6522_UpdateIrq(chip);
        break;
    case 15:
        s.ORA = value;
        ViaOutputA(chip);
        break;
    default:
        Log_Counted(stderr, uint32_t(chip) << 8 | uint32_t(reg),
                    "Error - 6522 Invalid Address : chip = %x Addr = %x\n", static_cast<unsigned>(chip),
                    static_cast<unsigned>(reg));
        break;
    }
}

// Modes 1 and 3 re-arm from the latches, so a latch written during a run takes effect at the next
// one. Mode 3 also inverts PB7 at each expiry, which makes a square wave; mode 2 ends its single
// low pulse.
void M6522_Timer1Expired(int chip) {
    if (BadViaChip(chip)) return;
    M6522State& s = M6522Chips[chip];
    uint8_t mode = s.ACR >> 6;
    if (mode == 1 || mode == 3) StartTimer(chip, 1, Timer1Latch(s));
    if (mode == 3) {
        s.ORB ^= 0x80;
        ViaOutputB(chip);
    } else if (mode == 2) {
        s.ORB |= 0x80;
        ViaOutputB(chip);
    }
    if ((s.IFR & M6522_INT_T1) == 0) {
        s.IFR |= M6522_INT_T1;
        M6522_UpdateIrq(chip);
    }
}

void M6522_Timer2Expired(int chip) {
    if (BadViaChip(chip)) return;
    M6522State& s = M6522Chips[chip];
    if (ShiftByTimer2(s)) {
        // The top bit re-enters at the bottom, so the pattern repeats after eight shifts. The
        // handler is called only when the bit shifted out is 0: 0x41 becomes 0x82 with a call,
        // 0x81 becomes 0x03 without one.
        uint8_t leaving = s.SR >> 7;
        s.SR = static_cast<uint8_t>((s.SR << 1) | leaving);
        if (leaving == 0 && M6522HandlerTable[chip].ShiftRegister)
            M6522HandlerTable[chip].ShiftRegister(chip);
        StartTimer(chip, 2, 2 * s.T2LatchLow);
    }
    if ((s.IFR & M6522_INT_T2) == 0) {
        s.IFR |= M6522_INT_T2;
        M6522_UpdateIrq(chip);
    }
}

void M6522_SaveState(uint8_t* out) {
    std::memcpy(out, M6522Chips, M6522_STATE_SIZE);
}

int M6522_LoadState(const uint8_t** cursor, const uint8_t* end) {
    if (end - *cursor < M6522_STATE_SIZE) {
        DebugLog("6522 state image is short: %d bytes, %d needed", static_cast<int>(end - *cursor),
                 M6522_STATE_SIZE);
        return 0;
    }
    // Restores the records only: no handler is called and no timer is started.
    std::memcpy(M6522Chips, *cursor, M6522_STATE_SIZE);
    *cursor += M6522_STATE_SIZE;
    return 1;
}
