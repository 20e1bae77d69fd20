// A user's wrong ROM image of the right size (another machine's program) is loaded and played:
// whatever its program does (stray reads and writes, writes to ROM, registers no chip has, a sound
// command after another; run into memory where nothing answers, it makes a stray read with every
// instruction), a minute of it leaves a log of a few kilobytes, never the megabytes a line per
// stray access wrote. Every board family, through the machine's start and stop as a table's load
// and its end run them, with the program's log sinks.

#include "emu/core/EmuFixture.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"
#include "support/TempDir.h"
#include "support/TestBoards.h"
#include "table/TableMachine.h"
#include "table/TableRoms.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace wrong_rom_log_test {

// A minute of the machine: its steps are a 60th of a second each.
constexpr int kMinuteOfSteps = 60 * 60;
constexpr size_t kLogBound = 1000 * 1000;

std::string Name(const testing::TestParamInfo<TestBoard>& info) {
    std::string out;
    for (char c : std::string(TestBoard_Families()[size_t(info.param)].name))
        if (std::isalnum(static_cast<unsigned char>(c))) out += c;
    return out;
}

// The ROM images a table's machine takes, read from its slots after a start on our own programs.
struct Images {
    int tableId = 0;
    std::map<RSID, std::vector<uint8_t>> bytes; // per resource the routes read
    bool ok = false;
};

constexpr RSID kSources[3] = {RSID(0x7100) << 16, RSID(0x7200) << 16, RSID(0x7300) << 16};

// A table of the family whose every ROM slot our program fills, and the images it took.
Images RightImages(TestBoard board) {
    Images images;
    for (int id : TestBoard_Families()[size_t(board)].tables) {
        if (!TestBoard_Start(board, id, nullptr)) continue;
        PBRomRoute routes[kPBRomRoutesMax];
        const int count = TableRoms_Routes(id, routes, kPBRomRoutesMax);
        images.bytes.clear();
        bool all = count > 0;
        for (int i = 0; i < count; ++i) {
            const uint8_t* data = *routes[i].target.data;
            const uint32_t size = *routes[i].target.size;
            all = all && data && size;
            if (data && size)
                images.bytes[TableRoms_RouteRsid(routes[i], kSources[routes[i].source])].assign(data,
                                                                                                data + size);
        }
        if (EmuHW.Shutdown) EmuHW.Shutdown();
        if (!all) continue;
        images.tableId = id;
        images.ok = true;
        return images;
    }
    return images;
}

struct Source {
    std::map<RSID, std::vector<uint8_t>> bytes;
    std::vector<uint8_t> root{0};
};

TableMachineBytes Read(void* context, RSID rsid) {
    auto* source = static_cast<Source*>(context);
    auto it = source->bytes.find(rsid);
    // A package's own resource, whose items the routes read, has bytes of its own.
    const std::vector<uint8_t>& bytes = it == source->bytes.end() ? source->root : it->second;
    return TableMachineBytes{bytes.data(), uint32_t(bytes.size()), true};
}

class WrongRomLogTest : public EmuTest, public testing::WithParamInterface<TestBoard> {
protected:
    void SetUp() override {
        EmuTest::SetUp();
        mDir.Enter();
        ASSERT_EQ(OpenLogFile("Log.txt"), 1);
        // As the program sends them: its trace and its debugger output are lines of the log.
        Host_SetDebugOutputSink(Log_ToLogSink, nullptr);
        Log_SetTraceSink(Log_ToLogSink, nullptr);
    }
    void TearDown() override {
        Host_SetDebugOutputSink(nullptr, nullptr);
        Log_SetTraceSink(nullptr, nullptr);
        CloseLogFile();
        TableRoms_ClearSlots();
        EmuTest::TearDown();
    }

    TempDir mDir;
};

TEST_P(WrongRomLogTest, AMinuteOfAnotherMachinesProgramLeavesASmallLog) {
    const TestBoard board = GetParam();
    const Images right = RightImages(board);
    ASSERT_TRUE(right.ok) << "our program of the family did not start";

    // The same sizes, with the next family's program in them.
    const Images other = RightImages(TestBoard((int(board) + 1) % int(TestBoard_Families().size())));
    ASSERT_TRUE(other.ok);
    std::vector<uint8_t> program;
    for (const auto& [rsid, bytes] : other.bytes) program.insert(program.end(), bytes.begin(), bytes.end());
    Source source;
    for (const auto& [rsid, bytes] : right.bytes) {
        std::vector<uint8_t>& wrong = source.bytes[rsid];
        wrong.resize(bytes.size());
        for (size_t i = 0; i < wrong.size(); ++i) wrong[i] = program[i % program.size()];
    }
    TableRoms_ClearSlots();

    testing::internal::CaptureStderr();
    TableMachineRoms roms;
    roms.tableId = right.tableId;
    for (int s = 0; s < 3; ++s) roms.sources[s] = kSources[s];
    char reason[256] = {};
    const int started = TableMachine_Start(roms, Read, &source, reason, int(sizeof reason));
    for (int step = 0; started && step < kMinuteOfSteps; ++step) EmuHW.Step();
    if (started) TableMachine_Stop();
    const std::string errors = testing::internal::GetCapturedStderr();
    CloseLogFile();
    ASSERT_EQ(started, 1) << reason;

    const std::string log = mDir.Read("Log.txt");
    EXPECT_LT(log.size(), kLogBound);
    // The bound comes from the counted lines, not from the log's cap.
    EXPECT_EQ(log.find(kLogFullLine), std::string::npos) << log.substr(0, 4000);
    EXPECT_LT(errors.size(), kLogBound) << errors.substr(0, 4000);
    RecordProperty("LogBytes", int(log.size()));
    RecordProperty("StderrBytes", int(errors.size()));
}

std::vector<TestBoard> AllBoards() {
    std::vector<TestBoard> boards;
    for (const TestBoardFamily& family : TestBoard_Families()) boards.push_back(family.board);
    return boards;
}

INSTANTIATE_TEST_SUITE_P(EveryBoardFamily, WrongRomLogTest, testing::ValuesIn(AllBoards()), Name);

} // namespace wrong_rom_log_test
