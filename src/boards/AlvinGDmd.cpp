// The Alvin G dot-matrix display board: an 8051 with 32 KiB of external RAM, banked ROM built
// from three pieces, a command latch on its INT0 and a frame pulse of the main board on INT1. Its
// picture is three 512-byte sub-frames of the RAM page that port 1 selects.
#include "boards/AlvinG.h"

#include "boards/BoardKit.h"

#include "emu/core/EmuCore.h"
#include "emu/core/EmuSwitches.h"
#include "emu/cpu/I8051.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"

#include <algorithm>
#include <cstring>
#include <vector>

AlvinGDmdBlock AlvinGDmd_Block;

namespace alving_dmd {

std::vector<uint8_t> gRom;

int Pc() {
    return EmuHW.Get_Cpu_PC ? EmuHW.Get_Cpu_PC(1) : -1;
}

uint8_t ReadCode(uint32_t address) {
    const uint32_t a = address & 0xFFFF;
    const uint32_t offset = a < 0x8000 ? a : ((AlvinGDmd_Block.RomBank & 31u) + 1) * 0x8000u + a;
    // A bank whose window lies beyond the built image reads 0.
    return offset < gRom.size() ? gRom[offset] : 0;
}

void WriteCode(uint32_t address, uint8_t value) {
    Log_Counted(nullptr, address & 0xFFFF, "%4x: Illegal write to DMD ROM space: addr = %04x, data = %0x\n",
                Pc(), address & 0xFFFF, value);
}

// The core's code pages: the fixed lower half and the bank in the upper half, each page where
// the built image holds all of it (the rest reads through ReadCode).
void MapCode(uint32_t first, uint32_t size) {
    for (uint32_t a = first; a < first + size; a += EmuPageMap::kPageSize) {
        const uint32_t offset = a < 0x8000 ? a : ((AlvinGDmd_Block.RomBank & 31u) + 1) * 0x8000u + a;
        const bool whole = offset + EmuPageMap::kPageSize <= gRom.size();
        EmuPages_MapRead(&I8051CodePages, a, EmuPageMap::kPageSize, whole ? gRom.data() + offset : nullptr);
    }
}

void ControlWrite(uint32_t address, uint8_t value) {
    AlvinGDmd_Block.LastControl = value;
    if (address < 0x8000) {
        Log_Counted(nullptr, address, "%4x: DMD Invalid Control Regs Address = %04x, data = %0x\n", Pc(),
                    address, value);
        return;
    }
    switch (address >> 12) {
    case 0xA: {
        const bool moved = ((AlvinGDmd_Block.RomBank ^ value) & 31) != 0;
        AlvinGDmd_Block.RomBank = value;
        if (moved) MapCode(0x8000, 0x8000);
        break;
    }
    case 0xD:
    case 0xE:
        Log_Counted(nullptr, address,
                    "%4x: WARNING! DMD writing to Not Connected Address Space = %04x, data = %0x\n", Pc(),
                    address, value);
        break;
    default:
        break;
    }
}

uint8_t ReadData(uint32_t address) {
    if (address < 0x10000) return ReadCode(address);
    const uint32_t a = address & 0xFFFF;
    if (a < 0x8000) return AlvinGDmd_Block.Ram[a];
    if (a < 0x9000) {
        uint8_t tcon = I8051_ReadSfr(I8051_ADDR_TCON);
        I8051_WriteSfr(I8051_ADDR_TCON, static_cast<uint8_t>(tcon & ~I8051_TCON_IE0));
        I8051.Int0Line = 0;
        return AlvinGDmd_Block.Command;
    }
    ControlWrite(a, 0);
    return 0;
}

void WriteData(uint32_t address, uint8_t value) {
    if (address < 0x10000) {
        WriteCode(address, value);
        return;
    }
    const uint32_t a = address & 0xFFFF;
    if (a < 0x8000) {
        AlvinGDmd_Block.Ram[a] = value;
        return;
    }
    ControlWrite(a, value);
}

uint8_t ReadPort(int port) {
    // Port 1 reads its frame page shifted out of the port's eight bits.
    if (port == 1) return static_cast<uint8_t>(AlvinGDmd_Block.FramePage << 11);
    return 0;
}

void WritePort(int port, uint8_t value) {
    AlvinGDmdBlock& d = AlvinGDmd_Block;
    if (port == 1) {
        d.FramePage = value & 15;
    } else if (port == 3) {
        d.PlaneMode = value & 1;
        d.Led = (value >> 1) & 1;
        d.Port3Bit5 = (value >> 5) & 1;
        EMUIO.HealthLED = static_cast<uint8_t>((EMUIO.HealthLED & ~2u) | (d.Led << 1));
    }
}

// An external interrupt line of the 8051 driven by the main board: the request flag as the
// line's trigger mode takes it, then the line high; a request is taken at once when it can be.
// Answers whether the request flag is set.
bool RaiseLine(uint8_t enableBit, uint8_t edgeModeBit, uint8_t requestBit, uint32_t& line, uint32_t high) {
    const uint8_t ie = I8051_ReadSfr(I8051_ADDR_IE);
    uint8_t tcon = I8051_ReadSfr(I8051_ADDR_TCON);
    if (ie & enableBit) {
        const bool level = !(tcon & edgeModeBit);
        if (level || line == 0) tcon |= requestBit;
        I8051_WriteSfr(I8051_ADDR_TCON, tcon);
    }
    line = high;
    if (tcon & requestBit) {
        I8051Memory.CycleBudget -= I8051_CheckInterrupts();
        return true;
    }
    return false;
}

} // namespace alving_dmd

const uint8_t* AlvinGDmd_RomImage(uint32_t* size) {
    if (size) *size = static_cast<uint32_t>(alving_dmd::gRom.size());
    return alving_dmd::gRom.data();
}

void AlvinGDmd_InstallCallbacks() {
    using namespace alving_dmd;
    I8051Memory.ReadOpcode = ReadCode;
    I8051Memory.ReadArgument = ReadCode;
    I8051Memory.ReadCode = ReadCode;
    I8051Memory.ReadMemory = ReadData;
    I8051Memory.WriteMemory = WriteData;
    I8051Memory.WriteCode = WriteCode;
    I8051Memory.ReadPort = ReadPort;
    I8051Memory.WritePort = WritePort;
    // The ROM and the bank the block names, and the external RAM below the command latch.
    EmuPages_Clear(&I8051CodePages);
    EmuPages_Clear(&I8051DataPages);
    MapCode(0x0000, 0x10000);
    EmuPages_MapRam(&I8051DataPages, 0x0000, 0x8000, AlvinGDmd_Block.Ram);
}

int AlvinGDmd_Init() {
    using alving_dmd::gRom;
    // Piece 1 (its second half also standing in its first with the upper-half-first flag), then
    // pieces 2 and 3 one after the other.
    const uint32_t* sizes = AlvinG_Settings.PieceSize;
    gRom.assign(sizes[0] + sizes[1] + sizes[2], 0);
    uint32_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const BoardRomSlot& piece = AlvinG_DisplayPieces[i];
        if (piece.Data) std::memcpy(gRom.data() + at, piece.Data, std::min(piece.Size, sizes[i]));
        at += sizes[i];
    }
    if (AlvinG_Settings.UpperHalfFirst && sizes[0] >= 0x10000)
        std::memcpy(gRom.data(), gRom.data() + 0x8000, 0x8000);
    AlvinGDmd_InstallCallbacks();
    DebugTrace("Alvin G DMD Hardware Emulation Initialized\n");
    return 1;
}

void AlvinGDmd_Reset() {
    std::memset(&AlvinGDmd_Block, 0, sizeof(AlvinGDmd_Block));
    AlvinGDmd_InstallCallbacks();
    I8051_Reset();
}

void AlvinGDmd_Frame() {
    const AlvinGDmdBlock& d = AlvinGDmd_Block;
    const uint32_t base = (d.FramePage & 15u) * 2048u;
    const uint32_t m = d.PlaneMode & 1u;
    uint8_t* out = EMUIO.DmdShades;
    for (uint32_t i = 0; i < 512; ++i) {
        out[3 * i] = Emu_ReverseBits8(d.Ram[base + i]);
        out[3 * i + 1] = Emu_ReverseBits8(d.Ram[base + 512 * m + i]);
        out[3 * i + 2] = Emu_ReverseBits8(d.Ram[base + 1024 * m + i]);
    }
}

void AlvinGDmd_SendCommand(uint8_t command) {
    AlvinG_CatchUpDisplay();
    AlvinGDmd_Block.Command = command;
    alving_dmd::RaiseLine(0x01, I8051_TCON_IT0, I8051_TCON_IE0, I8051.Int0Line, 2);
}

void AlvinGDmd_FramePulse() {
    AlvinG_CatchUpDisplay();
    alving_dmd::RaiseLine(0x04, I8051_TCON_IT1, I8051_TCON_IE1, I8051.Int1Line, 1);
    // A pulse the core did not take at once is lost.
    I8051_WriteSfr(I8051_ADDR_TCON, static_cast<uint8_t>(I8051_ReadSfr(I8051_ADDR_TCON) & ~I8051_TCON_IE1));
    I8051.Int1Line = 0;
}
