// The dot-matrix display board of Gottlieb System 3: a second 65C02 with 8 KiB of RAM, banked ROM
// and a 6845 whose start address picks the frame. Every seventh tick the board captures the frame
// into a ring of 18; the picture's four shades come from how many of them show each dot.
#include "boards/GSys3.h"

#include "boards/BoardKit.h"
#include "boards/BoardRom.h"

#include "emu/chips/M6845.h"
#include "emu/core/EmuCore.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"

#include <cstring>

namespace gsys3_dmd {

void LowerIrq() {
    M6502Context& c = GSys3Dmd_Cpu;
    c.IrqLine = 0;
    c.Pending = static_cast<uint8_t>(c.NmiLine ? M6502_PENDING_INT : 0);
}

// Bit j of a byte spread to byte j of a 64-bit word: eight counters side by side.
struct SpreadTable {
    uint64_t lane[256];
    constexpr SpreadTable() : lane() {
        for (int v = 0; v < 256; ++v)
            for (int j = 0; j < 8; ++j)
                if (v & (1 << j)) lane[v] |= uint64_t(1) << (8 * j);
    }
};
constexpr SpreadTable kSpread;

// The bank window at 0x4000-0x7FFF in the CPU's page table: the bank's 16 KiB of the display ROM,
// or the handlers where the image does not hold them (they read 0).
void MapBank() {
    Board_MapRomWindow(&GSys3Dmd_Cpu.Pages, 0x4000, 0x4000, GSys3_DmdRom, GSys3Dmd_Block.RomBank * 0x4000u);
}

void WriteControl(uint8_t value) {
    GSys3DmdBlock& d = GSys3Dmd_Block;
    d.Control5 = (value >> 5) & 1;
    d.Control6 = (value >> 6) & 1;
    d.Control7 = (value >> 7) & 1;
    EMUIO.HealthLED = static_cast<uint8_t>((EMUIO.HealthLED & 1) | (d.Control7 << 1));
    if (d.RomBank == (value & 31)) return;
    d.RomBank = value & 31;
    MapBank();
}

} // namespace gsys3_dmd

// The memory handlers, and in the CPU's page table the RAM, the bank window and the fixed ROM for
// reading, their writes dropped as the handlers drop them; the registers at 0x2000-0x3FFF stay
// with the handlers.
void GSys3Dmd_InstallMemory() {
    Board_InstallMemory(GSys3Dmd_Cpu, GSys3Dmd_ReadByte, GSys3Dmd_ReadWord, GSys3Dmd_WriteByte,
                        GSys3Dmd_WriteWord);
    EmuPageMap& pages = GSys3Dmd_Cpu.Pages;
    EmuPages_Clear(&pages);
    EmuPages_MapRam(&pages, 0x0000, 0x2000, GSys3Dmd_Memory);
    EmuPages_MapRead(&pages, 0x8000, 0x8000, GSys3Dmd_Memory + 0x8000);
    EmuPages_DiscardWrites(&pages, 0x4000, 0xC000);
    gsys3_dmd::MapBank();
}

int GSys3Dmd_Init() {
    GSys3Dmd_InstallMemory();
    DebugTrace("Gottlieb System 3 DMD Hardware Emulation Initialized\n");
    return 1;
}

void GSys3Dmd_Reset() {
    std::memset(&GSys3Dmd_Block, 0, sizeof(GSys3Dmd_Block));
    const uint32_t size = EmuHW.DmdRomSize;
    if (GSys3_DmdRom.Data && size >= 0x8000 && GSys3_DmdRom.Size >= size)
        std::memcpy(GSys3Dmd_Memory + 0x8000, GSys3_DmdRom.Data + (size - 0x8000), 0x8000);
    GSys3Dmd_Cpu = M6502Context{};
    GSys3Dmd_InstallMemory();
    GSys3Dmd_Cpu.PC = GSys3Dmd_ReadWord(M6502_VECTOR_RESET);
    GSys3Dmd_Cpu.P = 0x36;
    GSys3Dmd_Cpu.S = 0xFF;
}

void GSys3Dmd_RaiseIrq() {
    M6502Context& c = GSys3Dmd_Cpu;
    if (c.IrqLine) return;
    c.IrqLine = 1;
    c.Pending |= M6502_PENDING_INT | M6502_PENDING_HELD;
}

void GSys3Dmd_RaiseNmi() {
    M6502Context& c = GSys3Dmd_Cpu;
    if (c.NmiLine) return;
    c.NmiLine = 1;
    c.Pending |= M6502_PENDING_INT;
}

void GSys3Dmd_CaptureFrame() {
    GSys3DmdBlock& d = GSys3Dmd_Block;
    const uint32_t start = 0x1000u + (static_cast<uint32_t>((M6845.R[12] << 8) | M6845.R[13]) >> 2);
    uint8_t* frame = d.Ring[d.RingIndex % GSYS3_RING_FRAMES];
    for (int i = 0; i < GSYS3_FRAME_BYTES; ++i) frame[i] = GSys3Dmd_Memory[(start + i) & 0xFFFF];
    d.RingIndex = static_cast<uint8_t>((d.RingIndex + 1) % GSYS3_RING_FRAMES);
    GSys3Dmd_RaiseNmi();
}

void GSys3Dmd_Frame() {
    const GSys3DmdBlock& d = GSys3Dmd_Block;
    uint8_t* out = EMUIO.DmdShades;
    for (int i = 0; i < GSYS3_FRAME_BYTES; ++i) {
        // How many of the 18 frames show each of the byte's eight dots (at most 18 per lane).
        uint64_t counts = 0;
        for (int f = 0; f < GSYS3_RING_FRAMES; ++f) counts += gsys3_dmd::kSpread.lane[d.Ring[f][i]];
        uint8_t p0 = 0, p1 = 0, p2 = 0;
        for (int j = 0; j < 8; ++j) {
            const unsigned n = static_cast<unsigned>((counts >> (8 * j)) & 0xFF);
            const uint8_t bit = static_cast<uint8_t>(0x80u >> j);
            if (n >= 2) p0 |= bit;
            if (n >= 6) p1 |= bit;
            if (n >= 15) p2 |= bit;
        }
        out[3 * i] = p0;
        out[3 * i + 1] = p1;
        out[3 * i + 2] = p2;
    }
}

uint8_t GSys3Dmd_ReadByte(uint16_t address) {
    if (address < 0x2000) return GSys3Dmd_Memory[address];
    if (address >= 0x8000) return GSys3Dmd_Memory[address];
    if (address >= 0x4000) {
        if (!GSys3_DmdRom.Data) return 0;
        const uint32_t offset = (GSys3Dmd_Block.RomBank * 0x4000u + (address - 0x4000u)) & 0x7FFFF;
        return offset < GSys3_DmdRom.Size ? GSys3_DmdRom.Data[offset] : 0;
    }
    if (address < 0x3000) {
        if (address == 0x2800) return M6845_ReadData();
        return 0;
    }
    if (address == 0x3000) {
        gsys3_dmd::LowerIrq();
        return GSys3Dmd_Block.CommandLatch;
    }
    Log_Counted(nullptr, address, "GSYS3DMD: Illegal Read @ %04x\n", address);
    return 0;
}

uint16_t GSys3Dmd_ReadWord(uint16_t address) {
    // Both bytes in RAM or the fixed ROM: straight from the image.
    if (address < 0x1FFF || (address >= 0x8000 && address < 0xFFFF))
        return static_cast<uint16_t>(GSys3Dmd_Memory[address] | (GSys3Dmd_Memory[address + 1] << 8));
    const uint8_t low = GSys3Dmd_ReadByte(address);
    return static_cast<uint16_t>(low | (GSys3Dmd_ReadByte(static_cast<uint16_t>(address + 1)) << 8));
}

void GSys3Dmd_WriteByte(uint16_t address, uint8_t value) {
    if (address < 0x2000) {
        GSys3Dmd_Memory[address] = value;
        return;
    }
    if (address >= 0x4000) return;
    if (address < 0x3000) {
        if (address == 0x2800)
            M6845.Address = value & 31;
        else if (address == 0x2801)
            M6845_WriteData(value);
        return;
    }
    if (address == 0x3000) {
        Log_Counted(stderr, address, "Illegal Write to DMD LATCH READ space: addr = %04x, data = %0x\n",
                    address, value);
        return;
    }
    if (address == 0x3800) {
        gsys3_dmd::WriteControl(value);
        return;
    }
    Log_Counted(stderr, address, "%4x: Illegal write to : addr = %04x, data = %0x\n", GSys3Dmd_Cpu.PC,
                address, value);
}

void GSys3Dmd_WriteWord(uint16_t address, uint16_t value) {
    GSys3Dmd_WriteByte(address, static_cast<uint8_t>(value));
    GSys3Dmd_WriteByte(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value >> 8));
}
