/*
 * Carries the emulated program's port reads and writes to per-chip callbacks, checking each
 * against the chip's control word. The records in I8255Chips keep the last control word and output
 * values. Set the callbacks first, then call I8255_ResetChips, then I8255_Init: the reset also
 * clears the flags by which Init marks the chips that handle port C as a whole. A port access in
 * the wrong direction or without a callback is logged and goes no further; such a read returns 0.
 */
#include "emu/chips/I8255.h"

#include "emu/chips/ChipLog.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"

#include <cstring>

I8255State I8255Chips[I8255_MAX_CHIPS];
// Function pointers are kept out of I8255Chips because that array's bytes go into the state image
// as they are.
I8255Handlers I8255HandlerTable[I8255_MAX_CHIPS];

namespace {

bool BadPpiChip(int chip) {
    if (chip >= 0 && chip < I8255_MAX_CHIPS) return false;
    Log_Counted(stderr, uint32_t(chip), "Error - 8255 Chip # > I8255_MAX_CHIPS: chip = %x Max = %x\n",
                static_cast<unsigned>(chip), I8255_MAX_CHIPS);
    return true;
}

// The two complaints of one port or half: used in the wrong direction, and no callback.
struct PortMessages {
    const char* wrongMode;
    const char* missing;
};

// Each port has its own texts because ChipLog counts by format and key, and the key passed with
// them is only the chip. With a shared text, complaints about ports A and B of one chip would be
// counted as one.
const PortMessages kInA = {
    "Error - 8255 Port A input handler called, but not set for Input Mode: chip = %x\n",
    "Error - 8255 No Port A input handler set: chip = %x\n"};
const PortMessages kInB = {
    "Error - 8255 Port B input handler called, but not set for Input Mode: chip = %x\n",
    "Error - 8255 No Port B input handler set: chip = %x\n"};
const PortMessages kInC = {
    "Error - 8255 Port C input handler called, but not set for Input Mode: chip = %x\n",
    "Error - 8255 No Port C input handler set: chip = %x\n"};
const PortMessages kInCU = {
    "Error - 8255 Port CU input handler called, but not set for Input Mode: chip = %x\n",
    "Error - 8255 No Port CU input handler set: chip = %x\n"};
const PortMessages kInCL = {
    "Error - 8255 Port CL input handler called, but not set for Input Mode: chip = %x\n",
    "Error - 8255 No Port CL input handler set: chip = %x\n"};
const PortMessages kOutA = {
    "Error - 8255 Port A output handler called, but not set for Output Mode: chip = %x\n",
    "Error - 8255 No Port A output handler set: chip = %x\n"};
const PortMessages kOutB = {
    "Error - 8255 Port B output handler called, but not set for Output Mode: chip = %x\n",
    "Error - 8255 No Port B output handler set: chip = %x\n"};
const PortMessages kOutC = {
    "Error - 8255 Port C output handler called, but not set for Output Mode: chip = %x\n",
    "Error - 8255 No Port C output handler set: chip = %x\n"};
const PortMessages kOutCL = {
    "Error - 8255 Port CL output handler called, but not set for Output Mode: chip = %x\n",
    "Error - 8255 No Port CL output handler set: chip = %x\n"};
const PortMessages kOutCU = {
    "Error - 8255 Port CU output handler called, but not set for Output Mode: chip = %x\n",
    "Error - 8255 No Port CU output handler set: chip = %x\n"};

// The input of a port or half: the callback when the port is set for input and has one.
uint8_t ReadInput(int chip, bool isInput, uint8_t (*in)(), const PortMessages& msg) {
    // The direction is checked before the callback, so one call logs at most one complaint.
    if (!isInput) {
        ChipLog(uint32_t(chip), msg.wrongMode, static_cast<unsigned>(chip));
        return 0;
    }
    if (!in) {
        ChipLog(uint32_t(chip), msg.missing, static_cast<unsigned>(chip));
        return 0;
    }
    return in();
}

void WriteOutput(int chip, bool isInput, void (*out)(uint8_t), uint8_t value, const PortMessages& msg) {
    if (isInput) {
        ChipLog(uint32_t(chip), msg.wrongMode, static_cast<unsigned>(chip));
        return;
    }
    if (!out) {
        ChipLog(uint32_t(chip), msg.missing, static_cast<unsigned>(chip));
        return;
    }
    out(value);
}

void WritePortC(int chip, uint8_t value) {
    I8255State& s = I8255Chips[chip];
    const I8255Handlers& h = I8255HandlerTable[chip];
    // Stored before the direction check, so a value written while the port is set for input still
    // serves as the base of later single-bit writes. 0xA5 splits into 5 and 0x0A; the upper
    // callback gets its half shifted down to bits 0 to 3.
    s.PortC = value;
    s.PortCLower = value & 0x0F;
    s.PortCUpper = value >> 4;
    if (s.HasPortCOut != 1) {
        WriteOutput(chip, s.Control & I8255_CTRL_CL_IN, h.PortCLowerOut, value & 0x0F, kOutCL);
        WriteOutput(chip, s.Control & I8255_CTRL_CU_IN, h.PortCUpperOut, s.PortCUpper, kOutCU);
    } else {
        // One input half is enough to refuse a whole-port write, while a whole-port read in
        // I8255_Read needs both halves set for input.
        WriteOutput(chip, s.Control & (I8255_CTRL_CL_IN | I8255_CTRL_CU_IN), h.PortCOut, value, kOutC);
    }
}

} // namespace

int I8255_ClearHandlers() {
    std::memset(I8255HandlerTable, 0, sizeof I8255HandlerTable);
    return 1;
}

void I8255_ResetChips() {
    std::memset(I8255Chips, 0, sizeof I8255Chips);
}

void I8255_Init() {
    for (int chip = 0; chip < 4; ++chip) {
        // The flags are only set here, not cleared, so a chip whose callback is removed later
        // stays on the whole-port path until I8255_ResetChips.
        if (I8255HandlerTable[chip].PortCIn) I8255Chips[chip].HasPortCIn = 1;
        if (I8255HandlerTable[chip].PortCOut) I8255Chips[chip].HasPortCOut = 1;
    }
    DebugTrace("8255 PPI Initialized - Chips: %d\n", 4);
}

uint8_t I8255_Read(int chip, int address) {
    if (BadPpiChip(chip)) return 0xFF;
    const I8255State& s = I8255Chips[chip];
    const I8255Handlers& h = I8255HandlerTable[chip];
    switch (address) {
    case 0:
        return ReadInput(chip, s.Control & I8255_CTRL_A_IN, h.PortAIn, kInA);
    case 1:
        return ReadInput(chip, s.Control & I8255_CTRL_B_IN, h.PortBIn, kInB);
    case 2: {
        if (s.HasPortCIn == 1) {
            const uint8_t both = I8255_CTRL_CL_IN | I8255_CTRL_CU_IN;
            return ReadInput(chip, (s.Control & both) == both, h.PortCIn, kInC);
        }
        uint8_t upper = ReadInput(chip, s.Control & I8255_CTRL_CU_IN, h.PortCUpperIn, kInCU);
        uint8_t lower = ReadInput(chip, s.Control & I8255_CTRL_CL_IN, h.PortCLowerIn, kInCL);
        // The upper callback also returns its half in bits 0 to 3: 0x0A and 5 join to 0xA5.
        return static_cast<uint8_t>((upper & 0x0F) * 16 + (lower & 0x0F));
    }
    case 3:
        // Control is 0 until the first control word is written, so bit 7 is added here; the read
        // then gives 0x80.
        return s.Control | 0x80;
    default:
        // The address is part of the key, so each bad address of a chip is counted by itself: chip
        // 1, address 5 gives 0x105.
        ChipLog(uint32_t(chip) << 8 | uint32_t(address),
                "Error - 8255 Invalid Address : chip = %x Addr = %x\n", static_cast<unsigned>(chip),
                static_cast<unsigned>(address));
        return 0;
    }
}

void I8255_Write(int chip, int address, uint8_t value) {
    if (BadPpiChip(chip)) return;
    I8255State& s = I8255Chips[chip];
    const I8255Handlers& h = I8255HandlerTable[chip];
    switch (address) {
    case 0:
        s.PortA = value;
        WriteOutput(chip, s.Control & I8255_CTRL_A_IN, h.PortAOut, value, kOutA);
        break;
    case 1:
        s.PortB = value;
        WriteOutput(chip, s.Control & I8255_CTRL_B_IN, h.PortBOut, value, kOutB);
        break;
    case 2:
        WritePortC(chip, value);
        break;
    case 3:
        // With bit 7 clear, the byte changes one bit of port C: bits 1 to 3 name it and bit 0 is
        // its new level. 0x0D sets bit 6 and 0x0C clears it, so a stored 0x21 becomes 0x61 after
        // 0x0D, and the whole port is sent out again.
        if (value & 0x80) {
            s.Control = value;
        } else {
            int bit = (value >> 1) & 7;
            uint8_t c = static_cast<uint8_t>(s.PortCUpper * 16 + s.PortCLower);
            if (value & 1)
                c |= static_cast<uint8_t>(1u << bit);
            else
                c &= static_cast<uint8_t>(~(1u << bit));
            WritePortC(chip, c);
        }
        break;
    default:
        ChipLog(uint32_t(chip) << 8 | uint32_t(address),
                "Error - 8255 Invalid Address : chip = %x Addr = %x\n", static_cast<unsigned>(chip),
                static_cast<unsigned>(address));
        break;
    }
}

void I8255_SaveState(uint8_t* out) {
    std::memcpy(out, I8255Chips, I8255_STATE_SIZE);
}

int I8255_LoadState(const uint8_t** cursor, const uint8_t* end) {
    // A short image changes neither the chips nor the caller's cursor.
    if (end - *cursor < I8255_STATE_SIZE) {
        DebugLog("8255 state image is short: %d bytes, %d needed", static_cast<int>(end - *cursor),
                 I8255_STATE_SIZE);
        return 0;
    }
    std::memcpy(I8255Chips, *cursor, I8255_STATE_SIZE);
    *cursor += I8255_STATE_SIZE;
    return 1;
}
