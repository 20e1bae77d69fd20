#include "boards/WpcFixture.h"

#include "engine/FileIO.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& out, const void* data, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(data);
    out.insert(out.end(), b, b + n);
}
void PutU16(Bytes& out, uint16_t v, bool bigEndian) {
    const uint8_t b[2] = {static_cast<uint8_t>(bigEndian ? v >> 8 : v),
                          static_cast<uint8_t>(bigEndian ? v : v >> 8)};
    Put(out, b, 2);
}
void PutU32(Bytes& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
void SetU32(Bytes& image, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) image[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

// Where the board's section starts in an image of version 3 or later: header, CSID with EMUIO
// and the reserved byte, "HWID".
constexpr size_t kSectionAt = 8 + 6 + sizeof(EmuIOBlock) + 1 + 4;
constexpr size_t kBoardAt = kSectionAt + 0x10000 + M6809_STATE_SIZE;
constexpr size_t kSoundAt = kBoardAt + WPC_STATE_SIZE;

// The state image of the running machine, as the state file holds it: in this program's byte
// order, or as a writer of the other byte order writes it.
Bytes StateImage(bool other) {
    Bytes out;
    Put(out, other ? "PINEMU" : "EMUPIN", 6);
    PutU16(out, 10, other);
    Put(out, "CSID", 4);
    PutU16(out, Emu_MachineId(), other);
    if (other) {
        const EmuIOBlock keep = EMUIO;
        Emu_SwapEmuioBytes();
        Put(out, &EMUIO, sizeof(EMUIO));
        EMUIO = keep;
    } else {
        Put(out, &EMUIO, sizeof(EMUIO));
    }
    out.push_back(Emu_StateReservedByte);
    Put(out, "HWID", 4);
    Bytes section(Wpc_StateSectionSize());
    EXPECT_EQ(Wpc_WriteStateSection(section.data(), section.size(), other), section.size());
    Put(out, section.data(), section.size());
    if (EmuHW.SaveGameState) {
        uint8_t chips[HC4094_STATE_SIZE];
        HC4094_SaveState(chips);
        Put(out, chips, sizeof(chips));
    }
    Put(out, "ENDEMU", 6);
    return out;
}

// Everything of the machine that a state holds.
Bytes Snapshot() {
    Bytes out(Wpc_StateSectionSize());
    Wpc_WriteStateSection(out.data(), out.size(), false);
    Put(out, &EMUIO, sizeof(EMUIO));
    return out;
}

// Loads the image from a block of its own size, so that a read past its end is seen.
int Load(const Bytes& image) {
    std::unique_ptr<uint8_t[]> block(new uint8_t[image.size()]);
    std::copy(image.begin(), image.end(), block.get());
    return Emu_LoadStateFromBuffer(block.get(), static_cast<uint32_t>(image.size()));
}

// The record of the state versions 0 to 2: a protect limit, reserved bytes and the board words
// (19 of them for 116 bytes, 20 for 120).
Bytes OldRecord(int words) {
    Bytes r;
    PutU16(r, 0x1234, false);
    r.insert(r.end(), 10, 0xEE); // ignored
    for (int i = 0; i < 22; ++i) r.push_back(static_cast<uint8_t>(0x40 + i));
    r.insert(r.end(), 2, 0xEE); // ignored
    PutU32(r, 0xCAFEF00D);
    for (int i = 0; i < words; ++i) {
        uint32_t v = 0x100 + i;
        if (i == WPC_WORD_BANK_MASK) v = 7;
        if (i == WPC_WORD_BANK_OFFSET) v = 3 * 0x4000;
        if (i == WPC_WORD_TICK_COUNTER) v = 9;
        PutU32(r, v);
    }
    return r;
}

// The display RAM, windows, ring and ring position (8,232 bytes).
Bytes DisplayBlock() {
    Bytes d;
    for (int i = 0; i < 0x2000; ++i) d.push_back(static_cast<uint8_t>(i * 7));
    for (int w = 0; w < 6; ++w) PutU32(d, (w + 1) * 512u);
    for (int k = 0; k < 3; ++k) PutU32(d, (10 + k) * 512u);
    PutU32(d, 2);
    return d;
}

Bytes Shadows() {
    Bytes s;
    for (int i = 0; i < WPC_REGISTER_COUNT; ++i) s.push_back(static_cast<uint8_t>(0x80 + i));
    return s;
}

void ExpectOldRecord(int words) {
    EXPECT_EQ(Wpc_Board.ProtectLimit, 0x1234);
    EXPECT_EQ(Wpc_Board.Reserved[0], 0x40);
    EXPECT_EQ(Wpc_Board.Reserved[21], 0x40 + 21);
    EXPECT_EQ(Wpc_Board.Reserved[22], 0);
    EXPECT_EQ(Wpc_Board.ReservedWord, 0xCAFEF00Du);
    EXPECT_EQ(Wpc_Board.Words[WPC_WORD_IRQ_SOURCES], 0x101u);
    EXPECT_EQ(Wpc_Board.Words[WPC_WORD_BANK_OFFSET], 3u * 0x4000);
    if (words == WPC_WORD_COUNT) {
        EXPECT_EQ(Wpc_Board.Words[WPC_WORD_TICK_COUNTER], 9u);
    }
    EXPECT_EQ(Wpc_Board.Registers[0], 0x80);
    EXPECT_EQ(Wpc_ReadByte(0x4000), 3); // the bank of the loaded state
}

void ExpectDisplayBlock() {
    EXPECT_EQ(Wpc_Board.DisplayRam[100], static_cast<uint8_t>(700));
    EXPECT_EQ(Wpc_Board.WindowOffset[5], 6u * 512);
    EXPECT_EQ(Wpc_Board.Ring[2], 12u * 512);
    EXPECT_EQ(Wpc_Board.RingPosition, 2u);
}

} // namespace

class WpcStateTest : public WpcTest {
protected:
    // A machine that has run a while, answered a sound command and holds a closed switch.
    void RunningMachine(int tableId) {
        StartTable(tableId);
        EmuHW.GetClockAddress = nullptr; // the date written at a load would differ from the image
        Steps(4);
        if (EmuHW.BoardVariant >= 4)
            Send({0x03, 0xE7});
        else
            Send({0x5F});
        Steps(4);
        ASSERT_EQ(DcsSim.ReplyCount, 0u);
        Emu_SetSwitch(33, 1);
        Wpc_WriteByte(0x3FEB, 9); // an alphanumeric position, or an extension output
        Steps(1);
    }
};

TEST_F(WpcStateTest, SavedMachinesComeBackInBothByteOrders) {
    for (int tableId : {14, 20, 11, 42}) {
        SCOPED_TRACE(tableId);
        RunningMachine(tableId);
        const Bytes native = StateImage(false);
        const Bytes swapped = StateImage(true);
        ASSERT_NE(native, swapped);
        const Bytes before = Snapshot();
        Steps(3);
        const Bytes after = Snapshot();
        ASSERT_NE(before, after);
        for (const Bytes* image : {&native, &swapped}) {
            ASSERT_EQ(Load(*image), 1);
            EXPECT_EQ(Snapshot(), before);
            Steps(3);
            EXPECT_EQ(Snapshot(), after);
        }
    }
}

TEST_F(WpcStateTest, StateFileHoldsTheSameImage) {
    RunningMachine(11);
    ASSERT_EQ(Emu_SaveState(), 1);
    char path[1024];
    ASSERT_TRUE(FileIO_MapPath(EmuHW.StateFileName, path, sizeof(path)));
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file, StateImage(false));
    const Bytes before = Snapshot();
    Steps(2);
    ASSERT_EQ(Emu_LoadState(), 1);
    EXPECT_EQ(Snapshot(), before);
    std::remove(path);
}

TEST_F(WpcStateTest, TruncatedOrCorruptImagesAreRefused) {
    RunningMachine(20);
    const Bytes good = StateImage(false);
    struct BadCase {
        const char* name;
        size_t length;  // 0: whole
        size_t patchAt; // 0: none
        uint32_t value;
        const char* message; // the board's log line, or null
    };
    const BadCase cases[] = {
        {"short address space", kSectionAt + 100, 0, 0, "the board section is short"},
        {"short CPU context", kSectionAt + 0x10000 + 50, 0, 0, "the board section is short"},
        {"short board state", kBoardAt + 4000, 0, 0, "the board section is short"},
        {"short sound block", kSoundAt + 20, 0, 0, "the sound section is short"},
        {"no end tag", good.size() - 3, 0, 0, nullptr},
        {"bank offset beyond the ROM", 0, kBoardAt + 0x00A4, 0x7FFFC000, "ROM bank offset"},
        {"bank offset inside a bank", 0, kBoardAt + 0x00A4, 0x100, "ROM bank offset"},
        {"bank mask beyond the ROM", 0, kBoardAt + 0x005C, 0x1000, "ROM bank mask"},
        {"switch column", 0, kBoardAt + 0x00AC, 9, "switch column"},
        {"display window", 0, kBoardAt + 0x20B0, 0x2000, "display window"},
        {"display ring", 0, kBoardAt + 0x20C8, 0x201, "display ring"},
        {"display ring position", 0, kBoardAt + 0x20D4, 3, "display ring position"},
        {"reply count", 0, kSoundAt + 0x10, 5, "the sound section is short or out of range"},
    };
    const Bytes before = Snapshot();
    for (const BadCase& k : cases) {
        SCOPED_TRACE(k.name);
        Bytes image = good;
        if (k.length) image.resize(k.length);
        if (k.patchAt) SetU32(image, k.patchAt, k.value);
        TraceCapture trace;
        EXPECT_EQ(Load(image), 0);
        EXPECT_NE(trace.Text().find("Failed to load Emulation state"), std::string::npos);
        if (k.message) {
            EXPECT_NE(trace.Text().find(std::string("WPC machine state refused: ") + k.message),
                      std::string::npos)
                << trace.Text();
        }
        EXPECT_EQ(Snapshot(), before); // the running machine is kept
    }
    // The good image still loads.
    EXPECT_EQ(Load(good), 1);
}

TEST_F(WpcStateTest, OlderStateVersions) {
    // Version 2 of a dot-matrix table: step bytes, memory and CPU, the 120-byte record, the
    // register shadows, the display block, the sound block.
    StartTable(20);
    Bytes v2;
    Put(v2, "EMUPIN", 6);
    PutU16(v2, 2, false);
    Put(v2, "CSID", 4);
    PutU16(v2, Emu_MachineId(), false);
    v2.insert(v2.end(), 2896, 0); // the EMUIO section of version 2
    v2.push_back(0);              // the reserved byte
    Put(v2, "HWID", 4);
    v2.push_back(0x0B); // cycles
    PutU32(v2, 0x01);   // the step result
    Bytes memory(0x10000, 0);
    memory[0x1234] = 0x99;
    memory[0xFFFE] = 0x80;
    Put(v2, memory.data(), memory.size());
    uint8_t cpu[M6809_STATE_SIZE] = {};
    cpu[14] = 0x2E; // PC 0x802E
    cpu[15] = 0x80;
    const size_t cpuAt = v2.size();
    Put(v2, cpu, sizeof(cpu));
    const Bytes record = OldRecord(WPC_WORD_COUNT);
    Put(v2, record.data(), record.size());
    const Bytes shadows = Shadows();
    Put(v2, shadows.data(), shadows.size());
    const Bytes display = DisplayBlock();
    Put(v2, display.data(), display.size());
    Bytes sound(PREDCS_STATE_SIZE, 0);
    sound[0x28] = 1; // one byte expected
    Put(v2, sound.data(), sound.size());
    Put(v2, "ENDEMU", 6);
    // Cut inside the CPU context: refused, and nothing is read past the image.
    EXPECT_EQ(Load(Bytes(v2.begin(), v2.begin() + long(cpuAt + 10))), 0);
    ASSERT_EQ(Load(v2), 1);
    EXPECT_EQ(Wpc_Board.Cycles, 0x0B);
    EXPECT_EQ(Wpc_Board.StepResult, 1u);
    EXPECT_EQ(WpcAddressSpace[0x1234], 0x99);
    EXPECT_EQ(Wpc_Cpu.PC(), 0x802E);
    ExpectOldRecord(WPC_WORD_COUNT);
    ExpectDisplayBlock();
    Steps(2); // and it runs

    // Version 1 of an alphanumeric table is read with the dot-matrix layout and the newer sound
    // board's block; memory and CPU are not part of it.
    StartTable(14);
    WpcAddressSpace[0x1234] = 0x42;
    Bytes v1;
    Put(v1, "EMUPIN", 6);
    PutU16(v1, 1, false);
    Put(v1, "CSID", 4);
    PutU16(v1, Emu_MachineId(), false);
    v1.insert(v1.end(), 2256, 0);
    v1.insert(v1.end(), 16, 0); // the reserved byte's record
    Put(v1, "HWID", 4);
    const Bytes record1 = OldRecord(WPC_WORD_COUNT - 1);
    ASSERT_EQ(record1.size(), 116u);
    Put(v1, record1.data(), record1.size());
    Put(v1, display.data(), display.size());
    Put(v1, shadows.data(), shadows.size());
    Bytes dcs(DCS_STATE_SIZE_OLD, 0);
    dcs[0x30] = 17; // the report timer
    Put(v1, dcs.data(), dcs.size());
    Put(v1, "ENDEMU", 6);
    ASSERT_EQ(Load(v1), 1);
    EXPECT_EQ(WpcAddressSpace[0x1234], 0x42);
    ExpectOldRecord(WPC_WORD_COUNT - 1);
    ExpectDisplayBlock();
    EXPECT_EQ(DcsSim.ReportTimer, 17u);

    // The tagless image of the first version, through the core's legacy reader.
    StartTable(20);
    Bytes legacy;
    legacy.push_back(0x07); // the cycles byte
    legacy.push_back(0x01); // the step result
    Put(legacy, memory.data(), memory.size());
    uint8_t legacyRecord[16] = {};
    legacyRecord[8] = 21; // the tick counter
    Put(legacy, legacyRecord, sizeof(legacyRecord));
    Put(legacy, cpu, sizeof(cpu));
    legacy.insert(legacy.end(), 2256, 0);
    Put(legacy, record1.data(), record1.size());
    Put(legacy, display.data(), display.size());
    Put(legacy, shadows.data(), shadows.size());
    Put(legacy, dcs.data(), dcs.size());
    ASSERT_EQ(legacy.size(), EMU_STATE_LEGACY_SIZE);
    ASSERT_EQ(Load(legacy), 1);
    EXPECT_EQ(Wpc_Board.Cycles, 0x07);
    EXPECT_EQ(Wpc_Board.StepResult & 0xFF, 1u);
    EXPECT_EQ(Wpc_Board.Words[WPC_WORD_TICK_COUNTER], 21u);
    EXPECT_EQ(WpcAddressSpace[0x1234], 0x99);
    ExpectDisplayBlock();
    Steps(2);
}

TEST_F(WpcStateTest, LoadingWritesTheClockIntoTheMachine) {
    StartTable(11);
    const Bytes image = StateImage(false);
    gHour = 9;
    ASSERT_EQ(Load(image), 1);
    gHour = 14;
    const uint16_t clock = static_cast<uint16_t>(EmuHW.GetClockAddress());
    const uint8_t expected[7] = {0x07, 0xE8, 3, 5, 3, 9, 37}; // 2024-03-05, Tuesday, 09:37
    EXPECT_EQ(std::memcmp(WpcAddressSpace + clock, expected, 7), 0);
    EXPECT_EQ(std::memcmp(WpcAddressSpace + 0x1800, expected, 5), 0);
    EXPECT_EQ(WpcAddressSpace[0x1806], 1);
    const uint16_t c = RomAdapter_BlockChecksum(WpcAddressSpace + 0x1800, 7);
    EXPECT_EQ(WpcAddressSpace[0x1807], c >> 8);
    EXPECT_EQ(WpcAddressSpace[0x1808], c & 0xFF);
}

TEST_F(WpcStateTest, RomImagesThatDoNotFitAreRefused) {
    struct RomCase {
        const char* name;
        uint32_t size; // 0: no image
    };
    const RomCase cases[] = {
        {"no image", 0}, {"truncated", 512 * 1024 - 1}, {"half", 256 * 1024}, {"too long", 1024 * 1024}};
    int enabled = 0;
    static int* gEnabled;
    gEnabled = &enabled;
    gBoardTableLink.SetTableEnabled = [] { ++*gEnabled; };
    for (const RomCase& k : cases) {
        SCOPED_TRACE(k.name);
        rom = wpc_test_rom::Build(1024 * 1024);
        Wpc_CpuRom = BoardRomSlot{k.size ? rom.data() : nullptr, k.size};
        EmuSetup_TableId = 11;
        TraceCapture trace;
        EXPECT_EQ(emu_table_setup(), 0);
        EXPECT_NE(trace.Text().find("WPC ROM image refused"), std::string::npos) << trace.Text();
        EXPECT_EQ(enabled, 0);
    }
    StartTable(11);
    EXPECT_EQ(enabled, 1);
}

TEST_F(WpcStateTest, ASaveThatCannotBeWrittenFails) {
    StartTable(11);
    EmuHW.SaveGameState = [](FILE*) { return 1; }; // a table block that always succeeds
    char buffer[100];
    FILE* f = fmemopen(buffer, sizeof(buffer), "w");
    ASSERT_NE(f, nullptr);
    std::setvbuf(f, nullptr, _IONBF, 0);
    EXPECT_EQ(Wpc_SaveState(f), 0);
    std::fclose(f);
    EXPECT_EQ(Wpc_SaveState(nullptr), 0);
}

// A loaded context comes with an empty page table: the load maps the board's memory again, with
// the loaded bank and display windows, so the CPU reads them without the callbacks.
TEST_F(WpcStateTest, ALoadMapsTheLoadedBankAndWindows) {
    RunningMachine(11);
    Wpc_WriteByte(0x3FFC, 29);
    Wpc_WriteByte(0x3FB9, 5); // window 0x3000 shows page 5
    const Bytes image = StateImage(false);
    StartTable(11);
    ASSERT_EQ(Load(image), 1);
    const EmuPageMap& pages = Wpc_Cpu.Pages;
    EXPECT_EQ(pages.Read[0x40], rom.data() + 29 * 0x4000);
    EXPECT_EQ(pages.Read[0x7F], rom.data() + 29 * 0x4000 + 0x3F00);
    EXPECT_EQ(pages.Read[0x30], Wpc_Board.DisplayRam + 5 * WPC_PAGE_SIZE);
    EXPECT_EQ(pages.Write[0x31], Wpc_Board.DisplayRam + 5 * WPC_PAGE_SIZE + 0x100);
    EXPECT_EQ(pages.Write[0x00], WpcAddressSpace);
    EXPECT_EQ(pages.Read[0x80], WpcAddressSpace + 0x8000);
    // The registers' page and the writes to ROM stay off the plain memory.
    EXPECT_EQ(pages.Read[0x3F], nullptr);
    EXPECT_EQ(pages.Write[0x3F], nullptr);
    EXPECT_NE(pages.Write[0x80], WpcAddressSpace + 0x8000);
    EXPECT_EQ(Wpc_ReadByte(0x4000), 29);
}
