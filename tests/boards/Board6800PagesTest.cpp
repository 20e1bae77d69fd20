/*
 * Runs one set of checks over a table of 6800 board families, comparing two routes to the same
 * memory: the CPU's page map, which gives direct pointers, and the board's read and write
 * callbacks. Each table row supplies the machine, its callbacks, its save function and a way to
 * clear its state. The fixture clears the machine's globals and starts the board on the row's
 * table. One test then compares the routes page by page, and the other runs the board with and
 * without its map and compares what comes out.
 */
#include "boards/BoardTestSupport.h"

#include "boards/Board6800.h"
#include "boards/DataEast.h"
#include "boards/Mpu35Board.h"
#include "boards/RavelmarkBoard.h"
#include "boards/Sys11Board.h"
#include "boards/Sys6Board.h"
#include "boards/Sys7Board.h"
#include "boards/Sys9Board.h"
#include "emu/chips/M6821.h"
#include "emu/core/EmuHW.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace board6800_pages_test {

// A 6800 board family on one of its tables, with its machine's pieces.
struct Family {
    // Also the suffix of the test's name, so it must be unique and hold letters, digits or
    // underscores.
    const char* Name;
    TestBoard Board;
    int TableId;
    // Points at a global board object; both DataEast rows share one, so a test must start from a
    // cleared machine.
    Board6800* Machine;
    uint8_t (*Read)(uint16_t);
    void (*Write)(uint16_t, uint8_t);
    int (*Save)(FILE*);
    // Filled with lambdas that capture nothing, since only those convert to a plain function
    // pointer.
    void (*ClearBlocks)();
    // Places a row leaves out are zero-filled by aggregate initialization.
    uint16_t Devices[8]; // an address of each device page (0 ends the list)
};

// clang-format off
const Family kFamilies[] = {
    {"Sys6", TestBoard::Sys6, 1, &Sys6_Board, Sys6_ReadByte, Sys6_WriteByte, Sys6_SaveState,
     [] { std::memset(&Sys6_Block, 0, sizeof(Sys6_Block)); },
     {0x2200, 0x2400, 0x2800, 0x3000}},
    {"Sys7", TestBoard::Sys7, 3, &Sys7_Board, Sys7_ReadByte, Sys7_WriteByte, Sys7_SaveState,
     [] { std::memset(&Sys7_Block, 0, sizeof(Sys7_Block)); },
     {0x2100, 0x2200, 0x2400, 0x2800, 0x3000}},
    {"Sys9", TestBoard::Sys9, 9, &Sys9_Board, Sys9_ReadByte, Sys9_WriteByte, Sys9_SaveState,
     [] { std::memset(&Sys9_Block, 0, sizeof(Sys9_Block)); },
     {0x2100, 0x2200, 0x2400, 0x2800, 0x3000}},
    {"Sys11", TestBoard::Sys11, 51, &Sys11_Board, Sys11_ReadByte, Sys11_WriteByte, Sys11_SaveState,
     [] { std::memset(&Sys11_Block, 0, sizeof(Sys11_Block)); },
     {0x2100, 0x2200, 0x2400, 0x2800, 0x2C00, 0x3000, 0x3400}},
    {"Mpu35", TestBoard::Mpu35, 88, &Mpu35_Board, Mpu35_ReadByte, Mpu35_WriteByte, Mpu35_SaveState,
     [] { std::memset(&Mpu35_Block, 0, sizeof(Mpu35_Block)); },
     {0x0088, 0x0090}},
    {"Ravelmark", TestBoard::Ravelmark, 46, &Ravelmark_Board,
     Ravelmark_ReadByte, Ravelmark_WriteByte, Ravelmark_SaveState,
     [] { std::memset(&Ravelmark_Block, 0, sizeof(Ravelmark_Block)); },
     {0x0088, 0x0090, 0x00A0, 0x00C0}},
    {"DataEastAlphanumeric", TestBoard::DataEast, 41, &DataEast_Board,
     DataEast_ReadByte, DataEast_WriteByte, DataEast_SaveState,
     [] { std::memset(&DataEast_Block, 0, sizeof(DataEast_Block)); },
     {0x2100, 0x2200, 0x2400, 0x2800, 0x2C00, 0x3000, 0x3400}},
    {"DataEast128x32", TestBoard::DataEast, 80, &DataEast_Board,
     DataEast_ReadByte, DataEast_WriteByte, DataEast_SaveState,
     [] { std::memset(&DataEast_Block, 0, sizeof(DataEast_Block)); },
     {0x2100, 0x2200, 0x2400, 0x2800, 0x2C00, 0x3000, 0x3400}},
};
// clang-format on

void PrintTo(const Family& f, std::ostream* os) {
    *os << f.Name;
}

class Board6800Pages : public BoardTest, public testing::WithParamInterface<Family> {
protected:
    // The table's machine on our ROM, from a cleared board.
    void Start() {
        const Family& f = GetParam();
        // Also wipes Cpu.Pages, so no page pointer from an earlier table survives into this start.
        std::memset(f.Machine, 0, sizeof(*f.Machine));
        f.ClearBlocks();
        std::memset(M6821Chips, 0, sizeof(M6821Chips));
        std::memset(&EMUIO, 0, sizeof(EMUIO));
        // ASSERT_EQ returns from the function it stands in, which must therefore be void; State()
        // returns a value and uses EXPECT_EQ.
        ASSERT_EQ(TestBoard_Start(f.Board, f.TableId, nullptr), 1);
    }
    std::vector<uint8_t> State() {
        char* buffer = nullptr;
        size_t size = 0;
        FILE* file = open_memstream(&buffer, &size);
        EXPECT_EQ(GetParam().Save(file), 1);
        // open_memstream brings buffer and size up to date on a flush or close, so the file is
        // closed before they are read. The buffer is then ours to free.
        std::fclose(file);
        std::vector<uint8_t> bytes(buffer, buffer + size);
        std::free(buffer);
        return bytes;
    }
};

// Every mapped page reads as the callback reads it, and a write through it changes the image as
// the callback's write does; neither says anything (a callback that reports or acts is no plain
// memory). The device pages are left unmapped.
TEST_P(Board6800Pages, MappedPagesDoWhatTheCallbacksDo) {
    const Family& f = GetParam();
    Start();
    Board6800& b = *f.Machine;
    const EmuPageMap& pages = b.Cpu.Pages;
    StdoutCapture out;
    int readable = 0;
    for (uint32_t page = 0; page < 256; page++) {
        if (pages.Read[page] != nullptr) {
            readable++;
            for (uint32_t i = 0; i < 256; i++)
                ASSERT_EQ(pages.Read[page][i], f.Read(static_cast<uint16_t>(page * 256 + i)))
                    << std::hex << page * 256 + i;
        }
        // A page without a write pointer leaves its writes to the callback, so there is no second
        // route to compare.
        if (pages.Write[page] == nullptr) continue;
        for (uint32_t i : {0x00u, 0x5Au, 0xA5u, 0xFFu}) {
            const uint16_t a = static_cast<uint16_t>(page * 256 + i);
            // The operators work on int and the cast keeps the low byte: a stored 0x00 at offset
            // 0x5A gives 0xA5.
            const uint8_t value = static_cast<uint8_t>(~pages.Write[page][i] ^ i);
            std::vector<uint8_t> before(b.Memory, b.Memory + BOARD6800_SPACE);
            f.Write(a, value);
            std::vector<uint8_t> byCallback(b.Memory, b.Memory + BOARD6800_SPACE);
            // Puts the old bytes back, so the direct write starts from the same image as the
            // callback did.
            std::memcpy(b.Memory, before.data(), before.size());
            pages.Write[page][i] = value;
            // Compares the whole address space, so a callback that also changes a byte elsewhere,
            // such as a mirror, shows up. The distance from the start is the address of the first
            // difference.
            const auto differ = std::mismatch(byCallback.begin(), byCallback.end(), b.Memory).first;
            EXPECT_EQ(differ, byCallback.end())
                << "a write to " << std::hex << a << " differs at " << (differ - byCallback.begin());
        }
    }
    EXPECT_EQ(out.Text(), "");
    // Guards against an empty map, with which the loops above would pass without comparing
    // anything.
    EXPECT_GT(readable, 16);
    for (uint16_t device : f.Devices)
        if (device != 0) {
            // The high byte picks the page: 0x2200 gives page 0x22. 0x0088 and 0x0090 both give
            // page 0, so for those boards the whole zero page must go through the callbacks.
            EXPECT_TRUE(pages.Read[device >> 8] == nullptr && pages.Write[device >> 8] == nullptr)
                << std::hex << device;
        }
}

// The machine runs our ROM to the same state, outputs and messages with its map as with every
// access through the callbacks.
TEST_P(Board6800Pages, MachineRunsAlikeWithAndWithoutItsMap) {
    constexpr int kSteps = 24;
    std::vector<uint8_t> states[2];
    std::string messages[2];
    uint8_t lamps[2][sizeof(EMUIO.Lamps)], solenoids[2][sizeof(EMUIO.Solenoids)];
    uint16_t segments[2][sizeof(EMUIO.AlphaSegments) / 2];
    for (int mapped = 0; mapped < 2; mapped++) {
        Start();
        // Start() has to come first, as this empties the map of the started board; pass 0 then
        // steps through the callbacks alone.
        if (!mapped) EmuPages_Clear(&GetParam().Machine->Cpu.Pages);
        {
            // The inner block ends the capture before the state is saved and before the next pass
            // opens its own.
            StdoutCapture out;
            Step(kSteps);
            messages[mapped] = out.Text();
        }
        // Copied out now because the next pass clears the same globals.
        states[mapped] = State();
        std::memcpy(lamps[mapped], EMUIO.Lamps, sizeof(EMUIO.Lamps));
        std::memcpy(solenoids[mapped], EMUIO.Solenoids, sizeof(EMUIO.Solenoids));
        std::memcpy(segments[mapped], EMUIO.AlphaSegments, sizeof(EMUIO.AlphaSegments));
    }
    EXPECT_EQ(states[0], states[1]);
    EXPECT_EQ(messages[0], messages[1]);
    EXPECT_EQ(std::memcmp(lamps[0], lamps[1], sizeof(lamps[0])), 0);
    EXPECT_EQ(std::memcmp(solenoids[0], solenoids[1], sizeof(solenoids[0])), 0);
    EXPECT_EQ(std::memcmp(segments[0], segments[1], sizeof(segments[0])), 0);
    // Two empty images would also compare equal; the state must hold more than the address space
    // alone.
    EXPECT_GT(states[0].size(), size_t{BOARD6800_SPACE});
}

// Without the name function the instances would be numbered rather than named after their rows.
INSTANTIATE_TEST_SUITE_P(Families, Board6800Pages, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<Family>& i) { return std::string(i.param.Name); });

} // namespace board6800_pages_test
