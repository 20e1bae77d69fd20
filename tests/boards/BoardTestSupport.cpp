/*
 * Assembles test ROM programs, starts a table's machine for a test, and moves board state and
 * standard output through memory. Each test begins with cleared chips, handlers, hooks and ROM
 * slots. The table's setup must succeed before Emu_Init, and a step function must be in place
 * before a test steps the machine.
 */
#include "boards/BoardTestSupport.h"

#include "boards/Board6800.h"
#include "boards/BoardTableLink.h"
#include "emu/chips/M6821.h"
#include "support/TestRomBuilder.h"
#include "table/TableRoms.h"

#include <cstdio>
#include <map>

const RomImage& AssembleRom(const std::string& name) {
    // Map nodes stay put when other names are added, so returned references and pieces pointing
    // into the bytes remain usable.
    static std::map<std::string, RomImage> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        const TestRom built =
            BuildTestRom(TestRomCpu::M6800, std::string(PB_SOURCE_DIR) + "/tests/fixtures/roms/" + name);
        RomImage rom;
        rom.Ok = !built.image.empty();
        // A failed build still gives 64 KiB of 0xFF, so offsets below 0x10000 stay in range; Ok
        // tells it apart.
        rom.Bytes = rom.Ok ? built.image : std::vector<uint8_t>(0x10000, 0xFF);
        it = cache.emplace(name, rom).first;
    }
    return it->second;
}

BoardRomPiece RomPiece(const RomImage& rom, uint32_t address, uint32_t size) {
    return BoardRomPiece{rom.At(address), size, size};
}

void BoardTest::SetUp() {
    EmuTest::SetUp();
    std::memset(M6821Chips, 0, sizeof(M6821Chips));
    M6821_ClearHandlers();
    Board6800_TableHooks = {};
    gBoardTableLink = {};
    TableRoms_ClearSlots();
}

// No board keeps the test's ROM images (its own memory, gone with it) for a later test.
void BoardTest::TearDown() {
    M6821_ClearHandlers();
    TableRoms_ClearSlots();
    EmuTest::TearDown();
}

void BoardTest::StartTable(int (*setup)(int), int tableId) {
    EmuHW.SoundCommandTable = sounds.Data();
    ASSERT_EQ(setup(tableId), 1);
    ASSERT_EQ(Emu_Init(), 1);
    ASSERT_NE(EmuHW.Step, nullptr);
}

bool BoardTest::Played(int command) const {
    for (int i = 0; i < Emu_SoundHistory.Count; i++)
        if (Emu_SoundHistory.Commands[i] == command) return true;
    return false;
}

std::vector<uint8_t> BoardTest::SaveSection(int (*save)(FILE*, bool), bool byteSwapped) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(save(f, byteSwapped), 1);
    // The close must precede the copy, because open_memstream settles buffer and size only on a
    // flush or close.
    std::fclose(f);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

int BoardTest::LoadSection(const std::vector<uint8_t>& bytes, bool byteSwapped, int version) {
    EmuHW.StateByteSwapped = byteSwapped ? 1 : 0;
    EmuStateCursor cursor{bytes.data(), bytes.data() + bytes.size()};
    const int ok = EmuHW.LoadBoardState(&cursor, version);
    if (ok) {
        // An accepted section must be consumed to its last byte.
        EXPECT_EQ(cursor.Pos, bytes.data() + bytes.size());
    }
    EmuHW.StateByteSwapped = 0;
    return ok;
}

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
}

StdoutCapture::~StdoutCapture() {
    Text();
}

std::string StdoutCapture::Text() {
    // GetCapturedStdout ends the capture, so later calls, the destructor's included, reuse the
    // kept text.
    if (!mDone) {
        std::fflush(stdout);
        mText = testing::internal::GetCapturedStdout();
        mDone = true;
    }
    return mText;
}
