#pragma once

// Shared helpers of the board tests: ROM programs of ours assembled at test time with crasm (and
// placed for a table by support/TestBoards.h), a fixture that starts a table's machine on the
// real board, state images in either byte order, and capture of the boards' standard-output
// messages.

#include "emu/core/EmuFixture.h"

#include "boards/BoardCommon.h"
#include "boards/FamilySetups.h"
#include "support/TestBoards.h"

#include <cstdint>
#include <string>
#include <vector>

// A 64 KiB image of an assembled program (bytes the program does not set are 0xFF).
struct RomImage {
    std::vector<uint8_t> Bytes;
    bool Ok = false;
    const uint8_t* At(uint32_t address) const { return Bytes.data() + address; }
};

// Assembles tests/fixtures/roms/<name> with crasm (once per process).
const RomImage& AssembleRom(const std::string& name);

// A ROM piece that points into the image.
BoardRomPiece RomPiece(const RomImage& rom, uint32_t address, uint32_t size);

// Everything a machine session leaves behind is cleared before each test.
class BoardTest : public EmuTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The family setup of the table id, then Emu_Init (which resets the machine).
    void StartTable(int (*setup)(int), int tableId);
    void Step(int steps = 1) {
        for (int i = 0; i < steps; i++) EmuHW.Step();
    }
    // A sound-command row with a sample on a channel.
    void SoundRow(int command, int channel, int duplicateOf = 0) {
        sounds.SetRow(command, 0x1000 + static_cast<uint32_t>(command), 0, channel, 0, 0, duplicateOf);
    }
    bool Played(int command) const;

    // The board's state section in the given byte order, then loaded back through the family's
    // loader (with the state file's byte-order flag set accordingly).
    std::vector<uint8_t> SaveSection(int (*save)(FILE*, bool), bool byteSwapped);
    int LoadSection(const std::vector<uint8_t>& bytes, bool byteSwapped, int version = 10);
};

// Standard output written while it lives.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    std::string Text();

private:
    bool mDone = false;
    std::string mText;
};
