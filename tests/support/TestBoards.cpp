/*
 * Starts an emulated pinball board on ROMs made from small test programs. TestBoard_Start clears
 * the slots, runs the family's table set-up, has TestBoard_PlaceRoms fill the board's global ROM
 * slots and ends in Emu_Init. The slots hold bare pointers, so the bytes behind them stay in gRoms
 * or in Program's cache for the life of the process. Most programs are assembled from the fixture
 * sources; the two 6809 ROMs come from byte arrays at the end. Some placing code reads piece sizes
 * that the set-up has written, which fixes the order of the two steps.
 */
#include "support/TestBoards.h"

#include "boards/AlvinG.h"
#include "boards/BoardTableLink.h"
#include "boards/Corvexa.h"
#include "boards/DataEast.h"
#include "boards/DataEastDmd.h"
#include "boards/EmuTableSetup.h"
#include "boards/FamilySetups.h"
#include "boards/GSys3.h"
#include "boards/GSys80.h"
#include "boards/Mpu35Board.h"
#include "boards/RavelmarkBoard.h"
#include "boards/Sys11Board.h"
#include "boards/Sys6Board.h"
#include "boards/Sys7Board.h"
#include "boards/Sys9Board.h"
#include "boards/Wpc.h"
#include "boards/WpcSetup.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuStateFile.h"
#include "fixtures/roms/WpcTestRom.h"
#include "support/TestRomBuilder.h"
#include "table/TableRoms.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace test_boards {

std::string Source(const char* name) {
    return std::string(PB_SOURCE_DIR) + "/tests/fixtures/roms/" + name;
}

// A program built once per process (empty when it cannot be built).
const std::vector<uint8_t>& Program(TestRomCpu cpu, const char* name,
                                    const std::vector<std::pair<std::string, uint32_t>>& segments = {}) {
    // The name alone is the key: a later call with another CPU or other segments gets the first
    // build back. A failed build is kept as an empty image and not tried again. References handed
    // out stay valid because map nodes do not move when entries are added.
    static std::map<std::string, std::vector<uint8_t>> built;
    auto it = built.find(name);
    if (it == built.end()) it = built.emplace(name, BuildTestRom(cpu, Source(name), segments).image).first;
    return it->second;
}

// A view, not a copy: the vector must outlive the slot and must not be reassigned or resized while
// the slot is in use.
BoardRomSlot Slot(const std::vector<uint8_t>& bytes) {
    return BoardRomSlot{bytes.data(), static_cast<uint32_t>(bytes.size())};
}

// Images are laid out as the CPU sees memory, so the address is also the offset into the image.
// Nothing checks the range: address + size must stay within the image.
BoardRomPiece Piece(const std::vector<uint8_t>& image, uint32_t address, uint32_t size) {
    return BoardRomPiece{image.data() + address, size, size};
}

// The ROMs built from the programs, made once.
struct Roms {
    std::vector<uint8_t> wpc;
    std::vector<uint8_t> corvexaMain, corvexaDmd;
    std::vector<uint8_t> dataEastA16, dataEastB32, dataEastDmd128, dataEastDmd192, dataEastA192;
    std::vector<uint8_t> gsys3Main, gsys3Dmd;
    std::vector<uint8_t> alvinGMain, alvinG1, alvinG2, alvinG3;
    std::vector<uint8_t> gsys80[4];
};
// Owns the bytes that the boards' slots point to, so they outlast the functions that place them.
Roms gRoms;

bool PlaceWpc(int tableId) {
    const WpcTableRow* row = Wpc_FindTableRow(tableId);
    if (!row) return false;
    // Table rows can differ in ROM size, so the image is rebuilt when the size changes. That frees
    // the old buffer, which is why the slot is set again on every call.
    if (gRoms.wpc.size() != row->RomKiB * 1024u) gRoms.wpc = wpc_test_rom::Build(row->RomKiB * 1024u);
    Wpc_CpuRom = Slot(gRoms.wpc);
    return true;
}

bool PlaceCorvexa() {
    if (gRoms.corvexaMain.empty()) {
        gRoms.corvexaMain = CorvexaMonitorRom();
        gRoms.corvexaDmd = Display6809Rom(CORVEXA_DMD_ROM_SIZE);
    }
    Corvexa_MainRom = Slot(gRoms.corvexaMain);
    Corvexa_DmdRom = Slot(gRoms.corvexaDmd);
    return true;
}

// Points a family's pieces into the one assembled image, without copying. The table id matters to
// System 9 alone, and a board with no case here gives false.
bool PlaceBoard6800(TestBoard board, int tableId) {
    switch (board) {
    case TestBoard::Ravelmark: {
        const std::vector<uint8_t>& rom = Program(TestRomCpu::M6800, "ravelmark.asm");
        if (rom.empty()) return false;
        // Three pieces follow one another at 0x1000, 0x1800 and 0x2000. The fourth is the last 2
        // KiB, 0xF800 to 0xFFFF, where the 6800 has its vectors.
        for (int i = 0; i < 3; i++) Ravelmark_RomPieces[i] = Piece(rom, 0x1000 + 0x800 * i, 2048);
        Ravelmark_RomPieces[3] = Piece(rom, 0xF800, 2048);
        return true;
    }
    case TestBoard::Sys6: {
        const std::vector<uint8_t>& rom = Program(TestRomCpu::M6800, "sys6.asm");
        if (rom.empty()) return false;
        Sys6_RomPiece = Piece(rom, 0x6000, 0xA000);
        return true;
    }
    case TestBoard::Sys7: {
        const std::vector<uint8_t>& rom = Program(TestRomCpu::M6800, "sys7.asm");
        if (rom.empty()) return false;
        // The slots do not follow address order: sorted by address they are pieces 3, 0, 2 and 1,
        // which together cover 0xD800 to 0xFFFF without a gap.
        Sys7_RomPieces[0] = Piece(rom, 0xE000, 2048);
        Sys7_RomPieces[1] = Piece(rom, 0xF000, 4096);
        Sys7_RomPieces[2] = Piece(rom, 0xE800, 2048);
        Sys7_RomPieces[3] = Piece(rom, 0xD800, 2048);
        return true;
    }
    case TestBoard::Sys9: {
        // 16 KiB (table 5) or 4 + 8 KiB.
        const std::vector<uint8_t>& rom = Program(TestRomCpu::M6800, "sys9.asm");
        if (rom.empty()) return false;
        Sys9_RomPieces[0] = tableId == 5 ? Piece(rom, 0xC000, 0x4000) : Piece(rom, 0xD000, 0x1000);
        // Both layouts end at 0xFFFF. Table 5 has its whole program in piece 0, so piece 1 is set
        // empty; the other layout covers 0xD000 to 0xDFFF and 0xE000 to 0xFFFF.
        Sys9_RomPieces[1] = tableId == 5 ? BoardRomPiece{} : Piece(rom, 0xE000, 0x2000);
        return true;
    }
    case TestBoard::Sys11: {
        const std::vector<uint8_t>& rom = Program(TestRomCpu::M6800, "sys11.asm");
        if (rom.empty()) return false;
        Sys11_RomPieces[0] = Piece(rom, 0x4000, 0x4000);
        Sys11_RomPieces[1] = Piece(rom, 0x8000, 0x8000);
        return true;
    }
    case TestBoard::Mpu35: {
        // The sizes come from the set-up; the last piece ends at the top of the address space.
        const std::vector<uint8_t>& rom = Program(TestRomCpu::M6800, "mpu35.asm");
        if (rom.empty()) return false;
        // Start addresses of the pieces. The entry for piece 3 is not used, since its start
        // follows from its size: 0x1000 bytes would begin at 0xF000.
        const uint32_t base[4] = {0x1000, 0x5000, 0, 0};
        for (int i = 0; i < 4; i++) {
            const uint32_t size = Mpu35_RomPieces[i].Size;
            // A size of 0 marks a piece this table does not have; its slot is left as it is.
            if (!size) continue;
            Mpu35_RomPieces[i].Data = rom.data() + (i == 3 ? 0x10000 - size : base[i]);
            Mpu35_RomPieces[i].DataSize = size;
        }
        return true;
    }
    default:
        return false;
    }
}

bool PlaceDataEast(int tableId) {
    // The 128 KiB display image tells whether the set was built. It is filled after both programs
    // have been checked, so a failed build does not pass for a finished one.
    if (gRoms.dataEastDmd128.empty()) {
        const std::vector<uint8_t>& main = Program(TestRomCpu::M6800, "dataeast.asm");
        const std::vector<uint8_t>& m68k = Program(TestRomCpu::M68000, "dataeast192.s");
        if (main.empty() || m68k.empty()) return false;
        gRoms.dataEastA16.assign(main.begin() + 0x4000, main.begin() + 0x8000);
        gRoms.dataEastB32.assign(main.begin() + 0x8000, main.end());
        gRoms.dataEastDmd128 = Display6809Rom(DATAEAST_DMD_ROM_SIZE);
        // The 68000's program split into even bytes (display ROM) and odd bytes (piece A).
        gRoms.dataEastDmd192.assign(DATAEAST_DMD_ROM_SIZE, 0);
        gRoms.dataEastA192.assign(0x80000, 0);
        // Byte pairs are dealt out in turn: bytes 6 and 7 of the program both land at offset 3,
        // one in the display ROM and one in piece A. The limit on i / 2 keeps the index inside
        // piece A, and an odd last byte is dropped.
        for (size_t i = 0; i + 1 < m68k.size() && i / 2 < 0x80000; i += 2) {
            gRoms.dataEastDmd192[i / 2] = m68k[i];
            gRoms.dataEastA192[i / 2] = m68k[i + 1];
        }
    }
    const std::vector<uint8_t>& main = Program(TestRomCpu::M6800, "dataeast.asm");
    // The default for piece B is the full 64 KiB image. Table 41 replaces it with the upper half
    // and takes 0x4000 to 0x7FFF as piece A; table 64 keeps it and uses piece A for half of the
    // 68000's program.
    DataEast_PieceB = BoardRomSlot{main.data(), 0x10000};
    if (tableId == 41) {
        DataEast_PieceA = Slot(gRoms.dataEastA16);
        DataEast_PieceB = Slot(gRoms.dataEastB32);
    } else if (tableId == 64) {
        DataEast_PieceA = Slot(gRoms.dataEastA192);
        DataEastDmd_Rom = Slot(gRoms.dataEastDmd192);
    } else {
        DataEastDmd_Rom = Slot(gRoms.dataEastDmd128);
    }
    return true;
}

bool PlaceGSys80() {
    // The table's pieces cut from the program's image as its ROM set lays them out.
    const std::vector<uint8_t>& image =
        Program(TestRomCpu::M6502, "gsys80.s",
                {{"LOW", 0x1000}, {"CODE", 0x2000}, {"VECTORS", 0x3FFA}, {"HIGH", 0x9000}});
    if (image.empty()) return false;
    // These sizes are read from the board's own record, so the table's set-up must have run
    // before; they choose the layout below.
    const uint32_t* s = GSys80_RomPieces.Size;
    // Stores the bytes in gRoms first and points the slot at that copy, since the argument is gone
    // when the call returns. The pieces are cut again on each call because the layout depends on
    // the table.
    auto place = [](int p, std::vector<uint8_t> bytes) {
        gRoms.gsys80[p] = std::move(bytes);
        GSys80_RomPieces.Image[p] = Slot(gRoms.gsys80[p]);
    };
    // A first piece of 2 KiB means the layout with pieces 0, 2 and 3; piece 1 is not placed.
    if (s[0] == 0x800) {
        place(0, TestRomSlice(image, 0x1000, 0x800));
        place(2, TestRomSlice(image, 0x2000, 0x1000));
        place(3, TestRomSlice(image, 0x3000, 0x1000));
    } else {
        place(0, TestRomSlice(image, 0x2000, 0x2000));
        std::vector<uint8_t> second = TestRomSlice(image, 0x1000, 0x800);
        // A 4 KiB second piece joins two separate 2 KiB ranges, so its offset 0x800 holds what the
        // program has at 0x9000. A smaller one holds the range from 0x1000 alone.
        if (s[1] == 0x1000) {
            const std::vector<uint8_t> high = TestRomSlice(image, 0x9000, 0x800);
            second.insert(second.end(), high.begin(), high.end());
        }
        place(1, second);
    }
    return true;
}

bool PlaceGSys3() {
    if (gRoms.gsys3Main.empty()) {
        gRoms.gsys3Main =
            Program(TestRomCpu::M65C02, "gsys3_main.s", {{"CODE", 0x4000}, {"VECTORS", 0xFFFA}});
        const std::vector<uint8_t>& dmd =
            Program(TestRomCpu::M65C02, "gsys3_dmd.s", {{"CODE", 0x8000}, {"VECTORS", 0xFFFA}});
        if (gRoms.gsys3Main.empty() || dmd.empty()) return false;
        // 512 KiB: banks of 16 KiB, each starting with its number; the program in the last 32.
        gRoms.gsys3Dmd.assign(GSYS3_DMD_ROM_SIZE, 0xEA);
        for (uint32_t bank = 0; bank < 32; ++bank) gRoms.gsys3Dmd[bank * 0x4000] = static_cast<uint8_t>(bank);
        // Must follow the numbering: the last 32 KiB are banks 30 and 31, and the program's bytes
        // replace the numbers written at their starts.
        std::copy(dmd.begin() + 0x8000, dmd.end(), gRoms.gsys3Dmd.end() - 0x8000);
    }
    GSys3_MainRom = Slot(gRoms.gsys3Main);
    GSys3_DmdRom = Slot(gRoms.gsys3Dmd);
    return true;
}

bool PlaceAlvinG() {
    if (gRoms.alvinGMain.empty()) {
        gRoms.alvinGMain =
            Program(TestRomCpu::M65C02, "alving_main.s", {{"CODE", 0x4000}, {"VECTORS", 0xFFFA}});
        const std::vector<uint8_t>& code = Program(TestRomCpu::I8051, "alving_dmd.s");
        if (gRoms.alvinGMain.empty() || code.empty()) return false;
        // Piece 1's second half stands in its first: the program goes there.
        gRoms.alvinG1.assign(0x10000, 0xFF);
        std::copy(code.begin(), code.begin() + 0x8000, gRoms.alvinG1.begin() + 0x8000);
        // Pieces 2 and 3: every 32 KiB bank window starts with its number.
        gRoms.alvinG2.assign(0x40000, 0);
        gRoms.alvinG3.assign(0x40000, 0);
        for (uint32_t bank = 0; bank < 16; ++bank) {
            // The sum comes to bank * 0x8000: bank 0 gives 0, bank 7 gives 0x38000, the last
            // window of piece 2, and bank 8 gives 0x40000, the first byte of piece 3. The marks
            // run from 0xB0 to 0xBF.
            const uint32_t at = (bank + 1) * 0x8000 + 0x8000 - 0x10000; // offset in pieces 2..3
            (at < 0x40000 ? gRoms.alvinG2[at] : gRoms.alvinG3[at - 0x40000]) =
                static_cast<uint8_t>(0xB0 + bank);
        }
    }
    AlvinG_MainRom = Slot(gRoms.alvinGMain);
    AlvinG_DisplayPieces[0] = Slot(gRoms.alvinG1);
    AlvinG_DisplayPieces[1] = Slot(gRoms.alvinG2);
    AlvinG_DisplayPieces[2] = Slot(gRoms.alvinG3);
    return true;
}

} // namespace test_boards

// TestBoard_Start picks a row by the board's enum value, so the rows must stand in the order of
// the enumerators; a row added or moved here needs the same change there.
const std::vector<TestBoardFamily>& TestBoard_Families() {
    static const std::vector<TestBoardFamily> families = {
        {TestBoard::Wpc, "WPC", Wpc_TableSetup, {14, 20, 11, 42}},
        {TestBoard::Corvexa, "Corvexa", Corvexa_TableSetup, {15, 16, 55, 62}},
        {TestBoard::Ravelmark, "Ravelmark", Ravelmark_TableSetup, {46}},
        {TestBoard::Sys6, "System 6", Sys6_TableSetup, {1}},
        {TestBoard::Sys7, "System 7", Sys7_TableSetup, {3, 109}},
        {TestBoard::Sys9, "System 9", Sys9_TableSetup, {5, 9}},
        {TestBoard::Sys11, "System 11", Sys11_TableSetup, {2, 7, 29, 51, 54}},
        {TestBoard::Mpu35, "MPU-35", Mpu35_TableSetup, {36, 67, 88, 106, 108}},
        {TestBoard::GSys80, "System 80", GSys80_TableSetup, {33, 37, 39, 94}},
        {TestBoard::GSys3, "System 3", GSys3_TableSetup, {44, 47, 77, 87}},
        {TestBoard::DataEast, "Data East", DataEast_TableSetup, {41, 64, 80}},
        {TestBoard::AlvinG, "Alvin G", AlvinG_TableSetup, {98, 113}},
    };
    return families;
}

// Fills the ROM slots of one family and returns false when a program could not be built or the
// table is unknown to the WPC list. The families on a 6800 without a display ROM share the default
// branch. MPU-35 and System 80 need their set-up to have run first.
bool TestBoard_PlaceRoms(TestBoard board, int tableId) {
    using namespace test_boards;
    switch (board) {
    case TestBoard::Wpc:
        return PlaceWpc(tableId);
    case TestBoard::Corvexa:
        return PlaceCorvexa();
    case TestBoard::DataEast:
        return PlaceDataEast(tableId);
    case TestBoard::GSys80:
        return PlaceGSys80();
    case TestBoard::GSys3:
        return PlaceGSys3();
    case TestBoard::AlvinG:
        return PlaceAlvinG();
    default:
        return PlaceBoard6800(board, tableId);
    }
}

// Returns 0 when the ROMs or the set-up fail, otherwise what Emu_Init returns. The board must be a
// valid index into the family list.
int TestBoard_Start(TestBoard board, int tableId, const void* soundCommandTable) {
    const TestBoardFamily& family = TestBoard_Families()[static_cast<size_t>(board)];
    EmuHW_ClearFromInitialized();
    Emu_SetLegacyWpcBoard(nullptr);
    // As a table's load does: no ROM piece of a test before stays in a slot this table leaves empty.
    TableRoms_ClearSlots();
    EmuHW.SoundCommandTable = soundCommandTable;
    EmuSetup_PowerOnChips();
    // WPC is placed before its set-up, which it can be because PlaceWpc takes the size from the
    // table's row. The others come after theirs, since MPU-35 and System 80 cut their pieces by
    // the sizes the set-up leaves; placed earlier, MPU-35 would find no sizes and skip its pieces.
    if (board == TestBoard::Wpc && !TestBoard_PlaceRoms(board, tableId)) return 0;
    if (!family.setup(tableId)) return 0;
    if (board != TestBoard::Wpc && !TestBoard_PlaceRoms(board, tableId)) return 0;
    EmuHW.FilterSoundCommand = Board_ForwardFilterSoundCommand;
    EmuHW.OnSoundCommand = Board_ForwardOnSoundCommand;
    return Emu_Init();
}

// Makes a display ROM of 16 KiB banks that a test can tell apart: offset 0x100 of each bank holds
// its number, the rest is filler. The program sits at the start of the last 32 KiB. The size must
// be a multiple of 0x4000 and at least 0x8000.
std::vector<uint8_t> Display6809Rom(uint32_t size) {
    static const uint8_t kProgram[] = {0x10, 0xCE, 0x2F, 0xFF, 0x1C, 0xAF, 0x7C, 0x00, 0x10, 0x20,
                                       0xFB, 0xB6, 0x30, 0x03, 0xB7, 0x00, 0x11, 0xB7, 0x40, 0x00,
                                       0x7C, 0x00, 0x12, 0x3B, 0x7C, 0x00, 0x13, 0x3B};
    std::vector<uint8_t> rom(size, 0x12);
    for (uint32_t bank = 0; bank < size / 0x4000; ++bank)
        rom[bank * 0x4000 + 0x100] = static_cast<uint8_t>(bank);
    uint8_t* fixed = rom.data() + size - 0x8000; // seen at 0x8000
    std::copy(std::begin(kProgram), std::end(kProgram), fixed);
    // The entries point into kProgram by offset, 0x8018 being its byte 0x18, so a change to the
    // program's length or order must be carried over here.
    const uint16_t vectors[] = {0x8018, 0x800B, 0x8000, 0x8000, 0x8000}; // 0xFFF6 .. 0xFFFF
    for (int i = 0; i < 5; ++i) {
        // The 6809 reads addresses high byte first: entry 0 puts 0x80 at 0xFFF6 and 0x18 at
        // 0xFFF7.
        fixed[0x7FF6 + 2 * i] = static_cast<uint8_t>(vectors[i] >> 8);
        fixed[0x7FF7 + 2 * i] = static_cast<uint8_t>(vectors[i]);
    }
    return rom;
}

// Makes the main ROM in the same form as the display ROM, but with marks from 0xB0 to 0xB7 in its
// eight banks; bank 2, for example, has 0xB2 at offset 0x8100 of the image.
std::vector<uint8_t> CorvexaMonitorRom() {
    static const uint8_t kMonitor[] = {0x10, 0xCE, 0x1F, 0xFF, 0x1C, 0xAF, 0x7C, 0x00, 0x84, 0xB6, 0x00, 0x80,
                                       0x27, 0xF8, 0x8E, 0x01, 0x00, 0xA6, 0x84, 0xE6, 0x03, 0x10, 0xAE, 0x01,
                                       0x81, 0x01, 0x26, 0x04, 0xE7, 0xA4, 0x20, 0x08, 0x81, 0x02, 0x26, 0x04,
                                       0xE6, 0xA4, 0xE7, 0x03, 0x30, 0x04, 0x7A, 0x00, 0x80, 0x26, 0xE2, 0x20,
                                       0xD5, 0x7C, 0x00, 0x85, 0x3B, 0x7C, 0x00, 0x86, 0x3B};
    std::vector<uint8_t> rom(CORVEXA_MAIN_ROM_SIZE, 0x12);
    for (uint32_t bank = 0; bank < 8; ++bank) rom[bank * 0x4000 + 0x100] = static_cast<uint8_t>(0xB0 + bank);
    uint8_t* fixed = rom.data() + CORVEXA_MAIN_ROM_SIZE - 0x8000;
    // The monitor is shorter than 0x100 bytes, so it does not reach a bank mark that lies in this
    // fixed part.
    std::memcpy(fixed, kMonitor, sizeof(kMonitor));
    // As in the display ROM, these are offsets into the byte array plus 0x8000: 0x8031 and 0x8035
    // are bytes 49 and 53 of kMonitor, and the other three name its first byte.
    const uint16_t vectors[] = {0x8031, 0x8035, 0x8000, 0x8000, 0x8000}; // 0xFFF6 .. 0xFFFF
    for (int i = 0; i < 5; ++i) {
        fixed[0x7FF6 + 2 * i] = static_cast<uint8_t>(vectors[i] >> 8);
        fixed[0x7FF7 + 2 * i] = static_cast<uint8_t>(vectors[i]);
    }
    return rom;
}
