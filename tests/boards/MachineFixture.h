#pragma once

// Shared pieces of the board tests of the 6502-family, 6809, 68000 and 8051 boards: the emulation
// core started as the table set-up does it, our own test ROMs (support/TestBoards.h), the
// 6502-family test monitor, and the board's state section saved to and loaded from memory in
// either byte order.

#include "boards/BoardTestSupport.h" // StdoutCapture
#include "emu/core/EmuFixture.h"
#include "support/TestBoards.h"

#include "boards/BoardTableLink.h"
#include "boards/EmuTableSetup.h"
#include "emu/core/EmuSwitches.h"
#include "table/TableRoms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

inline std::string TestRomSource(const char* name) {
    return std::string(PB_SOURCE_DIR) + "/tests/fixtures/roms/" + name;
}

// A command of the 6502-family test monitor (tests/fixtures/roms/monitor6502.inc).
struct MonitorCommand {
    uint8_t op;
    uint16_t address;
    uint8_t value;
};
constexpr uint8_t kMonPoke = 1, kMonPeek = 2, kMonChar = 3, kMonCli = 4, kMonSei = 5;

class MachineTest : public EmuTest {
protected:
    void SetUp() override {
        EmuTest::SetUp();
        TableRoms_ClearSlots();
        ResetBoard();
    }
    // No board keeps the test's ROM images (its own memory, gone with it) for a later test.
    void TearDown() override {
        TableRoms_ClearSlots();
        EmuTest::TearDown();
    }

    // Puts the family's program-wide values back to their start (each family's fixture).
    virtual void ResetBoard() {}

    // A fresh start inside one test: the core's globals and the family's values as SetUp leaves
    // them (the test's heap stays).
    void Restart() {
        Emu_StopAllSounds(); // gives the sound-command table back to the test's heap
        ResetCoreGlobals();
        Emu_SetVoiceLayer(&voices);
        Emu_SetCurrentTable(&table);
        table.steps = 0;
        table.solenoids.clear();
        ResetBoard();
    }

    // What emu_table_setup does for a family: clear EmuHW, attach the sound-command table, power
    // the chips on, run the family's set-up, place the sound forwarders and start the core;
    // placeRoms runs between the set-up and the start, as the table's ROM images are in place by
    // then. 1 when all succeeded.
    int SetUpMachine(int (*familySetup)(int), int tableId, const std::function<void()>& placeRoms = {}) {
        EmuHW_ClearFromInitialized();
        EmuHW.SoundCommandTable = sounds.Data();
        EmuSetup_PowerOnChips();
        if (!familySetup(tableId)) return 0;
        if (placeRoms) placeRoms();
        EmuHW.FilterSoundCommand = Board_ForwardFilterSoundCommand;
        EmuHW.OnSoundCommand = Board_ForwardOnSoundCommand;
        return Emu_Init();
    }

    // The matrix numbers of the logical switches and solenoids and the logical lamps of the
    // matrix, as the maps in place give them.
    static std::vector<int> MatrixNumbers() {
        std::vector<int> numbers;
        for (int n = 0; n < 96; ++n) numbers.push_back(Emu_SwitchToMatrix(n));
        for (int i = 0; i < 128; ++i) numbers.push_back(Emu_LampFromMatrix(i));
        for (int n = 0; n < 64; ++n) numbers.push_back(Emu_SolenoidToMatrix(n));
        return numbers;
    }

    // Runs n steps of the machine.
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) EmuHW.Step();
    }

    // Runs commands through a monitor whose CPU sees `ram` (its count byte and buffer at the
    // addresses given), stepping the machine until the monitor is done; answers the buffer, with
    // the values that peeks read.
    // The 6800 monitor keeps its addresses high byte first (bigEndian).
    static std::vector<MonitorCommand> RunMonitor(uint8_t* ram, uint16_t countAt, uint16_t bufferAt,
                                                  std::vector<MonitorCommand> commands,
                                                  bool bigEndian = false) {
        for (size_t i = 0; i < commands.size(); ++i) {
            uint8_t* entry = ram + bufferAt + 4 * i;
            entry[0] = commands[i].op;
            entry[bigEndian ? 2 : 1] = static_cast<uint8_t>(commands[i].address);
            entry[bigEndian ? 1 : 2] = static_cast<uint8_t>(commands[i].address >> 8);
            entry[3] = commands[i].value;
        }
        ram[countAt] = static_cast<uint8_t>(commands.size());
        for (int i = 0; i < 10 && ram[countAt] != 0; ++i) Steps(1);
        EXPECT_EQ(ram[countAt], 0) << "the monitor did not finish";
        for (size_t i = 0; i < commands.size(); ++i) commands[i].value = ram[bufferAt + 4 * i + 3];
        return commands;
    }

    // The board's state section as its SaveBoardState writes it.
    static std::vector<uint8_t> SaveBoard() {
        char* buffer = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&buffer, &size);
        const int ok = EmuHW.SaveBoardState(f);
        std::fclose(f);
        std::vector<uint8_t> out(buffer, buffer + size);
        std::free(buffer);
        EXPECT_EQ(ok, 1);
        return out;
    }

    // Loads a section with the byte-order flag given; answers the loader's result. Checks that a
    // successful load consumed the whole section.
    static int LoadBoard(const std::vector<uint8_t>& image, bool otherOrder, int version = 10) {
        EmuHW.StateByteSwapped = otherOrder ? 1 : 0;
        EmuStateCursor c{image.data(), image.data() + image.size()};
        const int ok = EmuHW.LoadBoardState(&c, version);
        EmuHW.StateByteSwapped = 0;
        if (ok) {
            EXPECT_EQ(c.Pos, image.data() + image.size());
        }
        return ok;
    }

    // Reverses the bytes of a field of `size` bytes at `at`: the other byte order's form of it.
    static void Reverse(std::vector<uint8_t>& image, size_t at, size_t size) {
        ASSERT_LE(at + size, image.size());
        std::reverse(image.begin() + static_cast<long>(at), image.begin() + static_cast<long>(at + size));
    }
};
