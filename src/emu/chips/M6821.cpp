/*
 * Models the register side of the 6821 chips: each has two ports, A and B, with a data register, a
 * direction register and a control register. Control bit 2 decides whether the data address
 * reaches the output latch or the direction register. The board feeds CA1 and CB1 levels in; an
 * active edge latches a flag, and a read of the port data clears it. The UpdateIrq functions
 * combine flag and enable bit and call the board when the result changes. Handlers and chip
 * records are separate tables, so either can be cleared alone.
 */
#include "engine/Log.h"
#include "engine/LogBounds.h"
#include "emu/chips/M6821.h"

#include <cstdio>
#include <cstring>

M6821State M6821Chips[M6821_MAX_CHIPS];
M6821Handlers M6821HandlerBlocks[M6821_MAX_CHIPS];

namespace {

constexpr uint8_t CR_IRQ_ENABLE = 0x01;  // the CA1 (CB1) flag drives the IRQ output
constexpr uint8_t CR_EDGE_RISING = 0x02; // active edge of CA1 (CB1): set low-to-high
constexpr uint8_t CR_OUTPUT_REG = 0x04;  // register 0 (2) reaches the output register
constexpr uint8_t CR_C2_LEVEL = 0x08;    // CA2 (CB2) level; for the CB2 strobe, a pulse
constexpr uint8_t CR_C2_MODE = 0x10;     // CB2: clear selects the strobe on port B writes
constexpr uint8_t CR_C2_OUTPUT = 0x20;   // CA2 (CB2) is an output
// The part of a control byte that is kept. The CA1 (CB1) flag has its own field and is merged in
// when the register is read.
constexpr uint8_t CR_STORED = 0x3F;
constexpr uint8_t CR_FLAG1 = 0x80; // read-back of the CA1 (CB1) flag

bool CheckChip(uint8_t chip, uint16_t reg) {
    if (chip >= M6821_MAX_CHIPS) {
        Log_Counted(stderr, chip, "Error - 6821 Chip # > M6821_MAX_CHIPS: chip = %x Max = %x\n", chip,
                    M6821_MAX_CHIPS);
        return false;
    }
    if (reg > 3) {
        Log_Counted(stderr, uint32_t(chip) << 8 | reg, "Error - 6821 Invalid Address : chip = %x Addr = %x\n",
                    chip, reg);
        return false;
    }
    return true;
}

// Writing a control register: bits 6 and 7 are never stored; with bit 5 set the C2 line takes
// the level of bit 3, reported only when it changes.
void WriteControl(uint8_t& cr, uint8_t& c2, void (*c2Output)(uint8_t), uint8_t value) {
    cr = value & CR_STORED;
    if (cr & CR_C2_OUTPUT) {
        // The level is recorded even with no handler connected. While bit 5 is clear, the last
        // level stays in the record.
        uint8_t level = (cr & CR_C2_LEVEL) ? 1 : 0;
        if (level != c2 && c2Output) c2Output(level);
        c2 = level;
    }
}

// The CA1/CB1 edge rule of the chip.
bool ActiveEdge(uint8_t cr, uint8_t oldLevel, uint8_t newLevel) {
    // Expects levels of 0 or 1; the setters reduce their argument to that before they ask. A
    // repeated level is no edge.
    if (cr & CR_EDGE_RISING) return oldLevel == 0 && newLevel == 1;
    return oldLevel == 1 && newLevel == 0;
}

} // namespace

int M6821_ClearHandlers() {
    std::memset(M6821HandlerBlocks, 0, sizeof(M6821HandlerBlocks));
    return 1;
}

// Handlers stay connected but are not called, so the board does not hear of an IRQ output that
// drops to 0 here.
void M6821_ResetChips() {
    std::memset(M6821Chips, 0, sizeof(M6821Chips));
}

uint8_t M6821_ReadPortA(uint8_t chip) {
    const M6821State& s = M6821Chips[chip];
    if (s.DDRA == 0xFF) return s.ORA;
    uint8_t (*input)() = M6821HandlerBlocks[chip].InputA;
    uint8_t lines = input ? input() : 0;
    return static_cast<uint8_t>((s.ORA & s.DDRA) | (lines & ~s.DDRA));
}

uint8_t M6821_ReadPortB(uint8_t chip) {
    const M6821State& s = M6821Chips[chip];
    if (s.DDRB == 0xFF) return s.ORB;
    uint8_t (*input)() = M6821HandlerBlocks[chip].InputB;
    uint8_t lines = input ? input() : 0;
    return static_cast<uint8_t>((s.ORB & s.DDRB) | (lines & ~s.DDRB));
}

// Sends the given value with input bits as 0; a port with no output pin sends nothing.
void M6821_OutputA(uint8_t chip, uint8_t value) {
    const M6821State& s = M6821Chips[chip];
    if (s.DDRA == 0) return;
    if (M6821HandlerBlocks[chip].OutputA) M6821HandlerBlocks[chip].OutputA(value & s.DDRA);
}

void M6821_OutputB(uint8_t chip, uint8_t value) {
    const M6821State& s = M6821Chips[chip];
    if (s.DDRB == 0) return;
    if (M6821HandlerBlocks[chip].OutputB) M6821HandlerBlocks[chip].OutputB(value & s.DDRB);
}

// Flag and enable are combined afresh on each call, so a flag latched while the interrupt was
// disabled raises the output as soon as a control write enables it.
void M6821_UpdateIrqA(uint8_t chip) {
    M6821State& s = M6821Chips[chip];
    uint8_t level = (s.IrqA1Flag && (s.CRA & CR_IRQ_ENABLE)) ? 1 : 0;
    if (level == s.IrqAOut) return;
    s.IrqAOut = level;
    if (M6821HandlerBlocks[chip].IrqA) M6821HandlerBlocks[chip].IrqA(level);
}

void M6821_UpdateIrqB(uint8_t chip) {
    M6821State& s = M6821Chips[chip];
    uint8_t level = (s.IrqB1Flag && (s.CRB & CR_IRQ_ENABLE)) ? 1 : 0;
    if (level == s.IrqBOut) return;
    s.IrqBOut = level;
    if (M6821HandlerBlocks[chip].IrqB) M6821HandlerBlocks[chip].IrqB(level);
}

uint8_t M6821_Read(uint8_t chip, uint16_t reg) {
    if (chip >= M6821_MAX_CHIPS) {
        // Called for its log entry only; a bad chip reads as 0xFF, a bad register of a good chip
        // as 0.
        CheckChip(chip, reg);
        return 0xFF;
    }
    if (!CheckChip(chip, reg)) return 0;
    M6821State& s = M6821Chips[chip];
    switch (reg) {
    case 0:
        // Reading the port data acknowledges the CA1 interrupt; reading the direction register or
        // the control register does not. The pins are sampled before the flag is cleared.
        if (s.CRA & CR_OUTPUT_REG) {
            uint8_t value = M6821_ReadPortA(chip);
            s.IrqA1Flag = 0;
            M6821_UpdateIrqA(chip);
            return value;
        }
        return s.DDRA;
    case 1:
        return static_cast<uint8_t>(s.CRA | (s.IrqA1Flag ? CR_FLAG1 : 0));
    case 2:
        if (s.CRB & CR_OUTPUT_REG) {
            uint8_t value = M6821_ReadPortB(chip);
            s.IrqB1Flag = 0;
            M6821_UpdateIrqB(chip);
            return value;
        }
        return s.DDRB;
    default:
        return static_cast<uint8_t>(s.CRB | (s.IrqB1Flag ? CR_FLAG1 : 0));
    }
}

void M6821_Write(uint8_t chip, uint16_t reg, uint8_t value) {
    if (!CheckChip(chip, reg)) return;
    M6821State& s = M6821Chips[chip];
    const M6821Handlers& h = M6821HandlerBlocks[chip];
    switch (reg) {
    case 0:
        if (s.CRA & CR_OUTPUT_REG) {
            s.ORA = value;
            M6821_OutputA(chip, value);
        } else if (value != s.DDRA) {
            // The latch is sent again because other bits of it are now driven.
            s.DDRA = value;
            M6821_OutputA(chip, s.ORA);
        }
        break;
    case 1:
        WriteControl(s.CRA, s.CA2, h.CA2Output, value);
        M6821_UpdateIrqA(chip);
        break;
    case 2:
        if (s.CRB & CR_OUTPUT_REG) {
            s.ORB = value;
            M6821_OutputB(chip, value);
            // Bit 5 set with bit 4 clear selects the strobe, which comes after the data so that
            // the board already has the byte when CB2 falls. With CRB 0x2C the line goes to 0 and
            // straight back to 1; with 0x24 it stays low, and further port writes send no new edge
            // until something raises it.
            if ((s.CRB & CR_C2_OUTPUT) && !(s.CRB & CR_C2_MODE)) {
                // Strobe: CB2 goes low; as a pulse it comes straight back up.
                if (s.CB2 == 1 && h.CB2Output) h.CB2Output(0);
                s.CB2 = 0;
                if (s.CRB & CR_C2_LEVEL) {
                    if (h.CB2Output) h.CB2Output(1);
                    s.CB2 = 1;
                }
            }
        } else if (value != s.DDRB) {
            s.DDRB = value;
            M6821_OutputB(chip, s.ORB);
        }
        break;
    default:
        WriteControl(s.CRB, s.CB2, h.CB2Output, value);
        M6821_UpdateIrqB(chip);
        break;
    }
}

// Any non-zero level counts as 1. The old level has to be compared before it is overwritten. With
// CRA 0x01, going from 1 to 0 sets the flag and raises the IRQ; with 0x03 it takes 0 to 1.
void M6821_SetCA1(uint8_t chip, uint8_t level) {
    if (chip >= M6821_MAX_CHIPS) return;
    M6821State& s = M6821Chips[chip];
    level = level ? 1 : 0;
    if (ActiveEdge(s.CRA, s.CA1, level)) {
        s.IrqA1Flag = 1;
        M6821_UpdateIrqA(chip);
    }
    s.CA1 = level;
}

void M6821_SetCB1(uint8_t chip, uint8_t level) {
    if (chip >= M6821_MAX_CHIPS) return;
    M6821State& s = M6821Chips[chip];
    level = level ? 1 : 0;
    if (ActiveEdge(s.CRB, s.CB1, level)) {
        s.IrqB1Flag = 1;
        M6821_UpdateIrqB(chip);
    }
    s.CB1 = level;
}

void M6821_SaveState(uint8_t* out) {
    for (int i = 0; i < M6821_MAX_CHIPS; i++) {
        const M6821State& s = M6821Chips[i];
        // This order is the saved format, and M6821_LoadState picks the fields by the same
        // positions.
        const uint8_t fields[14] = {s.ORA, s.ORB,  s.CRA,  s.CRB,       s.CA1,       s.CA2,     s.CB1,
                                    s.CB2, s.DDRA, s.DDRB, s.IrqA1Flag, s.IrqB1Flag, s.IrqAOut, s.IrqBOut};
        std::memcpy(out + i * 14, fields, 14);
    }
}

// Reads the older 16-byte records, where bytes 3, 5, 7, 9, 11 and 13 are skipped. They hold no
// interrupt flags or IRQ outputs, so these keep the zeros of the reset.
int M6821_LoadLegacyState(const uint8_t** cursor, const uint8_t* end) {
    M6821_ResetChips();
    const uint8_t* p = *cursor;
    if (end < p || end - p < M6821_LEGACY_STATE_SIZE) return 0;
    for (int i = 0; i < M6821_MAX_CHIPS; i++, p += 16) {
        M6821State& s = M6821Chips[i];
        s.ORA = p[0];
        s.ORB = p[1];
        s.CRA = p[2] & CR_STORED;
        s.CRB = p[4] & CR_STORED;
        s.CA1 = p[6];
        s.CA2 = p[8];
        s.CB1 = p[10];
        s.CB2 = p[12];
        s.DDRA = p[14];
        s.DDRB = p[15];
    }
    *cursor = p;
    return 1;
}

// Versions up to 5 use the older layout. The reset comes before the length check, so a short image
// returns 0 with all chips cleared and the cursor unmoved.
int M6821_LoadState(const uint8_t** cursor, const uint8_t* end, uint16_t version) {
    M6821_ResetChips();
    if (version <= 5) return M6821_LoadLegacyState(cursor, end);
    const uint8_t* p = *cursor;
    if (end < p || end - p < M6821_STATE_SIZE) return 0;
    for (int i = 0; i < M6821_MAX_CHIPS; i++, p += 14) {
        M6821State& s = M6821Chips[i];
        s.ORA = p[0];
        s.ORB = p[1];
        s.CRA = p[2] & CR_STORED;
        s.CRB = p[3] & CR_STORED;
        s.CA1 = p[4];
        s.CA2 = p[5];
        s.CB1 = p[6];
        s.CB2 = p[7];
        s.DDRA = p[8];
        s.DDRB = p[9];
        s.IrqA1Flag = p[10];
        s.IrqB1Flag = p[11];
        s.IrqAOut = p[12];
        s.IrqBOut = p[13];
    }
    *cursor = p;
    return 1;
}
