#include "RomGameData.h"

#include "boards/AlvinG.h"
#include "boards/BoardFlipperCoils.h"
#include "boards/Corvexa.h"
#include "boards/DataEast.h"
#include "boards/GSys3.h"
#include "boards/GSys80.h"
#include "boards/Mpu35Board.h"
#include "boards/RavelmarkBoard.h"
#include "boards/Sys11Board.h"
#include "boards/Sys7Board.h"
#include "boards/Sys9Board.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "engine/CSettingsFile.h"
#include "engine/Str.h"
#include "table/CPBTable.h"
#include "table/PBDefinitionReader.h"
#include "table/PBObjectDef.h"
#include "table/TableIdRules.h"
#include "tables/common/DataEastPieces.h"
#include "tables/common/GottliebTable.h"
#include "tables/common/WpcTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace rom_game_data {

constexpr int kGlyphs = 37; // blank, 0-9, A-Z: the display code of the System 11 initials
constexpr int kSounds = 8;
constexpr int kDataVersion = 3;     // of the 6800 program's data block
constexpr int kDataVersion6502 = 1; // of the 6502 program's
constexpr int kKickers = 4;
constexpr int kBoardBytes = 8;
constexpr size_t kHeaderBytes = 148; // D_SIZE of game6800vars.inc

enum : uint8_t { kFlagCode = 1, kFlagStored = 2, kFlagChampion = 4, kFlagFree = 8 };
constexpr uint8_t kPlaceNumber = 4; // the player's form: its number 1 to 4, not its index

char GlyphChar(int glyph) {
    if (glyph == 0) return ' ';
    return glyph <= 10 ? char('0' + glyph - 1) : char('A' + glyph - 11);
}

std::string Hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(value) & 0xFFFFu);
    return text;
}

// The matrix switches (1..96) whose stored bits an action of the board sets, whatever the
// switches held before and whatever their polarity: the action runs on all switches stored 0 and
// again on all stored 1. EMUIO's switches are left as they were.
template <class Action> std::vector<int> ChangedSwitches(Action action) {
    uint8_t kept[sizeof EMUIO.Switches];
    std::memcpy(kept, EMUIO.Switches, sizeof kept);
    std::vector<int> changed;
    for (const uint8_t stored : {uint8_t(0), uint8_t(0xFF)}) {
        std::memset(EMUIO.Switches, stored, sizeof EMUIO.Switches);
        action();
        for (int m = 1; m <= EMU_MATRIX_SWITCHES; ++m)
            if (((EMUIO.Switches[(m - 1) / 8] ^ stored) >> ((m - 1) % 8)) & 1 &&
                std::find(changed.begin(), changed.end(), m) == changed.end())
                changed.push_back(m);
    }
    std::memcpy(EMUIO.Switches, kept, sizeof kept);
    std::sort(changed.begin(), changed.end());
    return changed;
}

// ---------------------------------------------------------------------------------------------
// Our game programs: what differs between their boards
// ---------------------------------------------------------------------------------------------

// Where a show's memory step goes.
enum MemoryStep : uint8_t {
    kMemoryDirect, // the program writes the bytes into its own address space
    // The bytes go with a display row (after its cells: address, count, bytes) to the display
    // board's CPU, which writes them into its RAM while that screen is up; the row's cells show
    // the state's words.
    kMemoryInRow,
};

struct BoardProgram {
    int switchColumns;                  // of the switch matrix (8 rows each)
    int lampColumns;                    // of the lamp matrix
    int cellBytes;                      // display bytes of a position (a glyph)
    int rowBytes;                       // display bytes of a row
    int defaultSounds[kSounds];         // start, score, drain, bonus, tilt, game over, initials, high score
    void (*columns)(uint8_t* columnOf); // 16 positions -> board columns ($FF: not shown)
    // The display bytes of a segment code at a row (written the way the program writes them).
    void (*cell)(uint16_t code, int row, uint8_t* bytes);
    // The codes the board shows on a row (20 positions) for a row image of the program.
    void (*shows)(const uint8_t* image, int row, uint16_t* codes);
    // A solenoid's bank (1 to 4) and mask; false when the program cannot drive it.
    bool (*solenoid)(int matrix, uint8_t* bank, uint8_t* mask);
    // A sound command's path and byte; false when the board cannot send it.
    bool (*sound)(int command, uint8_t* path, uint8_t* byte);
    MemoryStep memory = kMemoryDirect;
    // The display bytes of glyph g (blank, 0-9, A-Z) at a row; null: the cell of its segments.
    void (*glyph)(int g, int row, uint8_t* bytes) = nullptr;
    // The board's own bytes (D_BOARD, at most kBoardBytes) for the table; null: none. false with
    // the reason.
    bool (*boardBytes)(const RomGameTable& table, std::vector<uint8_t>* bytes, std::string* why) = nullptr;
    // The board's own part of the table's facts (a serve of its own, switches of its own work
    // that never score); null: none.
    void (*facts)(RomGameTable* table) = nullptr;
    // Lamps (bit n: lamp n, as the adapter reads it by its number) the program never lights for
    // its own show.
    uint64_t keptLamps = 0;
};

// The glyph of a segment code (blank, 0-9, A-Z); kGlyphs when none shows it.
int GlyphOf(uint16_t code) {
    for (int g = 0; g < kGlyphs; ++g)
        if (WpcAlpha_Segments(GlyphChar(g)) == code) return g;
    return kGlyphs;
}

// A switch as (column, mask); column $FF: none.
void PutSwitch(std::vector<uint8_t>* bytes, int matrix) {
    bytes->push_back(uint8_t(matrix > 0 ? (matrix - 1) / 8 : 0xFF));
    bytes->push_back(uint8_t(matrix > 0 ? 1 << ((matrix - 1) % 8) : 0));
}

// The codes a row shows for a row image: the board's own display update run over latches that
// `fill` sets from the image (the board's block, the I/O block's display and the latches are
// given back as they were).
template <class Block, class Fill> void ShowsThrough(Block& block, int row, uint16_t* codes, Fill fill) {
    const Block kept = block;
    uint16_t saved[EMU_ALPHA_POSITIONS][EMU_ALPHA_ROWS];
    std::memcpy(saved, EMUIO.AlphaSegments, sizeof saved);
    std::memset(EMUIO.AlphaSegments, 0, sizeof EMUIO.AlphaSegments);
    fill();
    if (EmuHW.DisplayUpdate) EmuHW.DisplayUpdate();
    for (int p = 0; p < 20; ++p) codes[p] = EMUIO.AlphaSegments[p][row];
    std::memcpy(EMUIO.AlphaSegments, saved, sizeof saved);
    block = kept;
}

// ---- System 11 ----

bool Sys11Wide() {
    return EmuHW.BoardVariant >= 5;
}

void Sys11Columns(uint8_t* columnOf) {
    for (int p = 0; p < 16; ++p) columnOf[p] = uint8_t(p);
    // Below variant 5 columns 0 and 8 drive the numeric cells: seven characters each side.
    if (EmuHW.BoardVariant < 5) {
        for (int p = 0; p < 7; ++p) columnOf[p] = uint8_t(p + 1);
        columnOf[7] = columnOf[8] = 0xFF;
    }
}

// The two latches of a column as the board decodes them (the high byte's bit 7 and the low
// byte's exchanged), inverted for the boards that latch the complement. Variant 7's second row
// is a numeric row of one latch.
void Sys11Cell(uint16_t code, int row, uint8_t* bytes) {
    const uint8_t hi = uint8_t(code >> 8), lo = uint8_t(code);
    uint8_t low = uint8_t((lo & 0x7F) | (hi & 0x80)), high = uint8_t((hi & 0x7F) | (lo & 0x80));
    if (EmuHW.BoardVariant == 7 && row == 1) {
        low = lo;
        high = 0;
    }
    bytes[0] = Sys11Wide() ? uint8_t(~low) : low;
    bytes[1] = Sys11Wide() ? uint8_t(~high) : high;
}

// The codes a board's display update makes of a row's latches (`invert`: the bits the board's
// latches hold inverted).
template <class Block>
void ShowThroughLatches(Block& board, uint8_t invert, const uint8_t* image, int row, uint16_t* codes) {
    ShowsThrough(board, row, codes, [&] {
        std::memset(board.Latch, 0, sizeof board.Latch);
        for (int s = 0; s < 16; ++s)
            for (int k = 0; k < 2; ++k) board.Latch[2 * row + k][s] = uint8_t(image[2 * s + k] ^ invert);
    });
}

void Sys11Shows(const uint8_t* image, int row, uint16_t* codes) {
    ShowThroughLatches(Sys11_Block, Sys11Wide() ? 0xFF : 0x00, image, row, codes);
}

bool Sys11Solenoid(int matrix, uint8_t* bank, uint8_t* mask) {
    const int bit = (matrix - 1) % 8;
    *mask = uint8_t(1u << bit);
    if (matrix >= 1 && matrix <= 8) {
        *bank = 1;
        return true;
    }
    // Port B of PIA 0; from variant 1 on one of its bits selects the A/C relay.
    const int acBit = EmuHW.BoardVariant > 0 ? (Sys11_AcOnBit5 ? 5 : 3) : -1;
    if (matrix >= 9 && matrix <= 16 && bit != acBit) {
        *bank = 2;
        return true;
    }
    return false;
}

bool Sys11Sound(int command, uint8_t* path, uint8_t* byte) {
    if (command >= 256 && command <= 511) {
        *path = 1;
        *byte = uint8_t(command - 256);
        return true;
    }
    // Bytes below 32 of the audio board drive solenoids on the boards whose row says so.
    const int written = command + (Sys11_AudioOutputsLow ? 32 : 0);
    if (command < 1 || written > 255) return false;
    *path = 0;
    *byte = uint8_t(written);
    return true;
}

constexpr BoardProgram kSys11 = {
    8,         8, 2, 32, {17, 18, 19, 20, 21, 22, 23, 24}, Sys11Columns, Sys11Cell, Sys11Shows, Sys11Solenoid,
    Sys11Sound};

// ---- The numeric boards: System 7 and 9, MPU-35, Ravelmark ----
// Their displays show seven-segment digits: the font's digits are the board's patterns, its
// letters blank.

uint16_t SevenSegmentCode(int g) {
    const char c = GlyphChar(g);
    return c >= '0' && c <= '9' ? Board6800_SevenSegment[c - '0'] : 0;
}

// The digit a code shows, 15 for a blank; -1 for a code no digit shows.
int DigitOf(uint16_t code) {
    if (code == 0) return 15;
    for (int d = 0; d < 10; ++d)
        if (code == Board6800_SevenSegment[d]) return d;
    return -1;
}

bool TwoBankSolenoid(int matrix, uint8_t* bank, uint8_t* mask, int last) {
    if (matrix < 1 || matrix > last) return false;
    *bank = matrix <= 8 ? 1 : 2;
    *mask = uint8_t(1u << ((matrix - 1) % 8));
    return true;
}

bool ByteSound(int command, uint8_t* path, uint8_t* byte) {
    if (command < 1 || command > 255) return false;
    *path = 0;
    *byte = uint8_t(command);
    return true;
}

// System 7 and 9: a strobe column's byte holds a digit of each row (row 0 the high nibble, 15 a
// blank); the rows' two displays of seven digits are columns 1-7 and 9-15.
void StrobeColumns(uint8_t* columnOf) {
    for (int p = 0; p < 16; ++p) columnOf[p] = p < 7 ? uint8_t(p + 1) : p < 9 ? 0xFF : uint8_t(p);
}

void NibbleCell(uint16_t code, int row, uint8_t* bytes) {
    const int digit = DigitOf(code) < 0 ? 15 : DigitOf(code);
    bytes[0] = row == 0 ? uint8_t(digit << 4 | 0x0F) : uint8_t(0xF0 | digit);
}
void NibbleGlyph(int g, int row, uint8_t* bytes) {
    NibbleCell(SevenSegmentCode(g), row, bytes);
}

// The strobe columns' latches of both rows (only `row` from the image, the other blank).
template <class Latch> void NibbleLatches(const uint8_t* image, int row, Latch* latchA, Latch* latchB) {
    for (int s = 0; s < 16; ++s) {
        latchA[s] = row == 0 ? Board6800_SevenSegment[image[s] >> 4] : 0;
        latchB[s] = row == 1 ? Board6800_SevenSegment[image[s] & 0x0F] : 0;
    }
}

void Sys7Shows(const uint8_t* image, int row, uint16_t* codes) {
    ShowsThrough(Sys7_Block, row, codes,
                 [&] { NibbleLatches(image, row, Sys7_Block.LatchA, Sys7_Block.LatchB); });
}

void Sys9Shows(const uint8_t* image, int row, uint16_t* codes) {
    ShowsThrough(Sys9_Block, row, codes,
                 [&] { NibbleLatches(image, row, Sys9_Block.LatchA, Sys9_Block.LatchB); });
}

bool Sys7Solenoid(int matrix, uint8_t* bank, uint8_t* mask) {
    return TwoBankSolenoid(matrix, bank, mask, 16);
}

// Five bits of a PIA port: commands 0 to 30.
bool Sys7Sound(int command, uint8_t* path, uint8_t* byte) {
    return command <= 30 && ByteSound(command, path, byte);
}

constexpr BoardProgram kSys7 = {8,
                                8,
                                1,
                                16,
                                {17, 18, 19, 20, 21, 22, 23, 24},
                                StrobeColumns,
                                NibbleCell,
                                Sys7Shows,
                                Sys7Solenoid,
                                Sys7Sound,
                                kMemoryDirect,
                                NibbleGlyph};
constexpr BoardProgram kSys9 = {8,
                                8,
                                1,
                                16,
                                {17, 18, 19, 20, 21, 22, 23, 24},
                                StrobeColumns,
                                NibbleCell,
                                Sys9Shows,
                                Sys7Solenoid,
                                ByteSound,
                                kMemoryDirect,
                                NibbleGlyph};

// MPU-35 and Ravelmark: a byte a digit (the high nibble, 15 a blank) of the four player displays;
// a row's two displays are cells 0-6 and 8-14 (0-5 and 8-13 of six digits), their positions the
// first and the last of the row's 16.
int Mpu35Digits() {
    return EmuHW.BoardVariant >= 12 ? 7 : 6;
}

void DigitColumns(uint8_t* columnOf, int digits) {
    for (int p = 0; p < 16; ++p)
        columnOf[p] = p < digits ? uint8_t(p) : p >= 16 - digits ? uint8_t(p - (16 - digits) + 8) : 0xFF;
}

void DigitCell(uint16_t code, int, uint8_t* bytes) {
    const int digit = DigitOf(code) < 0 ? 15 : DigitOf(code);
    bytes[0] = uint8_t(digit << 4 | 0x0F);
}
void DigitGlyph(int g, int row, uint8_t* bytes) {
    DigitCell(SevenSegmentCode(g), row, bytes);
}

// The displays' digits of a row: display 2 x row + cell / 8.
template <class Display>
void DigitLatches(const uint8_t* image, int row, Display* displays, const uint8_t* patterns) {
    for (int c = 0; c < 16; ++c)
        if (c % 8 < 7) displays[2 * row + c / 8][c % 8] = patterns[image[c] >> 4];
}

void Mpu35Columns(uint8_t* columnOf) {
    DigitColumns(columnOf, Mpu35Digits());
}

void Mpu35Shows(const uint8_t* image, int row, uint16_t* codes) {
    ShowsThrough(Mpu35_Block, row, codes, [&] {
        std::memset(Mpu35_Block.Displays, 0, sizeof Mpu35_Block.Displays);
        Mpu35_Block.FrameToggle = 0;
        DigitLatches(image, row, Mpu35_Block.Displays, Board6800_SevenSegment);
    });
}

// The momentary solenoids 1 to 15 (the board's number 0 to 14).
bool MomentarySolenoid(int matrix, uint8_t* bank, uint8_t* mask) {
    return TwoBankSolenoid(matrix, bank, mask, 15);
}

// The digits of a display.
bool Mpu35BoardBytes(const RomGameTable&, std::vector<uint8_t>* bytes, std::string*) {
    bytes->push_back(uint8_t(Mpu35Digits()));
    return true;
}

// Lamp 59 lit turns Vorlisse's momentary solenoids 1-3 and 13-15 into others.
constexpr BoardProgram kMpu35 = {6,
                                 8,
                                 1,
                                 16,
                                 {17, 18, 19, 20, 21, 22, 23, 24},
                                 Mpu35Columns,
                                 DigitCell,
                                 Mpu35Shows,
                                 MomentarySolenoid,
                                 ByteSound,
                                 kMemoryDirect,
                                 DigitGlyph,
                                 Mpu35BoardBytes,
                                 nullptr,
                                 uint64_t(1) << 59};

void RavelmarkColumns(uint8_t* columnOf) {
    DigitColumns(columnOf, 7);
}

void RavelmarkShows(const uint8_t* image, int row, uint16_t* codes) {
    ShowsThrough(Ravelmark_Block, row, codes, [&] {
        std::memset(Ravelmark_Block.Rows, 0, sizeof Ravelmark_Block.Rows);
        Ravelmark_Block.Toggle = 0;
        DigitLatches(image, row, Ravelmark_Block.Rows, Board6800_SevenSegmentBlank);
    });
}

// The table's adapter plays the sound-board port's bytes 64, 65 and 67 to 84 as commands 256 to
// 276 (byte + 192).
bool RavelmarkSound(int command, uint8_t* path, uint8_t* byte) {
    const int written = command - 192;
    if (written < 64 || written > 84 || written == 66) return false;
    *path = 0;
    *byte = uint8_t(written);
    return true;
}

bool RavelmarkBoardBytes(const RomGameTable&, std::vector<uint8_t>* bytes, std::string*) {
    bytes->push_back(7);
    return true;
}

// Lamp 49 lit stops the adapter reading the scores.
constexpr BoardProgram kRavelmark = {6,
                                     8,
                                     1,
                                     16,
                                     {256, 257, 259, 260, 261, 262, 263, 264},
                                     RavelmarkColumns,
                                     DigitCell,
                                     RavelmarkShows,
                                     MomentarySolenoid,
                                     RavelmarkSound,
                                     kMemoryDirect,
                                     DigitGlyph,
                                     RavelmarkBoardBytes,
                                     nullptr,
                                     uint64_t(1) << 49};

// ---- Data East ----
// The display image's rows: 16 cells of two bytes, then the memory write of a dot-matrix screen.
constexpr int kDataEastRowBytes = 48;

void DataEastColumns(uint8_t* columnOf) {
    for (int p = 0; p < 16; ++p) columnOf[p] = uint8_t(p);
}

// The alphanumeric board latches a code as System 11 below variant 5 does.
void DataEastAlphaCell(uint16_t code, int row, uint8_t* bytes) {
    const uint8_t hi = uint8_t(code >> 8), lo = uint8_t(code);
    bytes[0] = uint8_t((lo & 0x7F) | (hi & 0x80));
    bytes[1] = uint8_t((hi & 0x7F) | (lo & 0x80));
    (void)row;
}

void DataEastAlphaShows(const uint8_t* image, int row, uint16_t* codes) {
    ShowThroughLatches(DataEast_Block, 0x00, image, row, codes);
}

// The dot-matrix boards draw a cell's glyph (our display programs, dmd6809.asm, dmd68000.s).
void DotGlyph(int g, int, uint8_t* bytes) {
    bytes[0] = uint8_t(g);
    bytes[1] = 0;
}
void DotCell(uint16_t code, int row, uint8_t* bytes) {
    DotGlyph(GlyphOf(code), row, bytes);
}
void DotShows(const uint8_t* image, int, uint16_t* codes) {
    for (int p = 0; p < 20; ++p) {
        const int g = p < 16 ? image[2 * p] : 0;
        codes[p] = g < kGlyphs ? WpcAlpha_Segments(GlyphChar(g)) : 0xFFFF;
    }
}

// Solenoids 1-8 on the latch, 9-16 on PIA 0 port B but solenoid 10, the A/C select.
bool DataEastSolenoid(int matrix, uint8_t* bank, uint8_t* mask) {
    *mask = uint8_t(1u << ((matrix - 1) % 8));
    if (matrix >= 1 && matrix <= 8) {
        *bank = 1;
        return true;
    }
    if (matrix >= 9 && matrix <= 16 && matrix != 10) {
        *bank = 2;
        return true;
    }
    return false;
}

// The board's kind (0 alphanumeric, 1 dot matrix 128 x 32, 2 192 x 64), then the shooter lane's
// switch and the launch solenoid of the dot-matrix tables (none for the others).
bool DataEastBoardBytes(const RomGameTable& t, std::vector<uint8_t>* bytes, std::string* why) {
    const DataEastKind kind = DataEast_KindOf(EmuHW.BoardVariant);
    if (kind == DATAEAST_DMD_128X16) {
        *why = "its 128 x 16 display board runs no program of ours";
        return false;
    }
    const bool dots = kind >= DATAEAST_DMD_128X32;
    bytes->push_back(uint8_t(kind == DATAEAST_DMD_192X64 ? 2 : dots ? 1 : 0));
    PutSwitch(bytes, dots ? Emu_SwitchToMatrix(kDataEastShooterSwitch) : 0);
    uint8_t bank = 0, mask = 0;
    if (dots && !DataEastSolenoid(Emu_SolenoidToMatrix(kDataEastLaunchSolenoid), &bank, &mask)) {
        *why = "the program cannot drive its launch solenoid";
        return false;
    }
    bytes->push_back(bank);
    bytes->push_back(mask);
    (void)t;
    return true;
}

// The dot-matrix tables serve into their shooter lane with solenoid 1, whatever their
// definition's trough eject (the table's own kicker); the lane's switch, which the board's launch
// reads, never scores.
void DataEastFacts(RomGameTable* t) {
    if (DataEast_KindOf(EmuHW.BoardVariant) < DATAEAST_DMD_128X32) return;
    t->ejectSolenoid = Emu_SolenoidToMatrix(kDataEastFeedSolenoid);
    t->quietSwitches.push_back(Emu_SwitchToMatrix(kDataEastShooterSwitch));
}

// The two displays differ in their cells and in where a show's memory step goes.
constexpr BoardProgram DataEastBoard(void (*cell)(uint16_t, int, uint8_t*),
                                     void (*shows)(const uint8_t*, int, uint16_t*), MemoryStep memory,
                                     void (*glyph)(int, int, uint8_t*)) {
    return {8,
            8,
            2,
            kDataEastRowBytes,
            {210, 211, 212, 213, 214, 215, 216, 217},
            DataEastColumns,
            cell,
            shows,
            DataEastSolenoid,
            ByteSound,
            memory,
            glyph,
            DataEastBoardBytes,
            DataEastFacts};
}
constexpr BoardProgram kDataEastAlpha =
    DataEastBoard(DataEastAlphaCell, DataEastAlphaShows, kMemoryDirect, nullptr);
constexpr BoardProgram kDataEastDots = DataEastBoard(DotCell, DotShows, kMemoryInRow, DotGlyph);

const BoardProgram* DataEastProgram() {
    return DataEast_KindOf(EmuHW.BoardVariant) <= DATAEAST_ALPHA_16 ? &kDataEastAlpha : &kDataEastDots;
}

// ---- Corvexa ----
// Solenoids 1-32 in banks 1 to 4.
bool CorvexaSolenoid(int matrix, uint8_t* bank, uint8_t* mask) {
    if (matrix < 1 || matrix > 32) return false;
    *bank = uint8_t((matrix - 1) / 8 + 1);
    *mask = uint8_t(1u << ((matrix - 1) % 8));
    return true;
}

// A command goes through its page's prefix (path 0 $FD, 1 $FE, 2 $FC on the second sound board);
// the sound board takes $FE's bytes below $30 as volumes, a byte 0 as a reset and a prefix byte as
// a prefix.
bool CorvexaSound(int command, uint8_t* path, uint8_t* byte) {
    const int page = command >> 8, low = command & 0xFF;
    const bool second = EmuHW.SoundInit == CorvexaSnd_Init2;
    if (command < 0 || page > (second ? 2 : 1) || low == 0 || low >= 0xFC || (page == 1 && low < 0x30))
        return false;
    *path = uint8_t(page);
    *byte = uint8_t(low);
    return true;
}

// For each flipper (left, right, second left, second right): the cabinet switch bit of its button
// and the mask of its coils in bank 4 (solenoids 25-32).
bool CorvexaBoardBytes(const RomGameTable& t, std::vector<uint8_t>* bytes, std::string* why) {
    const int8_t* coils = Corvexa_FlipperCoilsInUse();
    for (int f = 0; f < 4; ++f) {
        const int button = t.flipperButtons[f];
        uint8_t mask = 0;
        for (int k = 0; k < 2; ++k) {
            const int coil = coils[2 * f + k];
            if (coil <= 0) continue;
            if (coil < 25 || coil > 32) {
                *why = "its flipper coil " + std::to_string(coil) +
                       " is outside the program's bank of flipper coils";
                return false;
            }
            mask = uint8_t(mask | 1u << (coil - 25));
        }
        // Buttons 1 to 4 have bits 0 to 3 of their own, 5 and 7 share bit 4.
        const int bit = button >= 1 && button <= 4 ? button - 1 : button == 5 || button == 7 ? 4 : -1;
        if (mask && bit < 0) {
            *why = "its flipper button " + std::to_string(button) + " is none of the cabinet's";
            return false;
        }
        bytes->push_back(mask ? uint8_t(1u << bit) : 0);
        bytes->push_back(mask);
    }
    return true;
}

constexpr BoardProgram kCorvexa = {8,
                                   8,
                                   2,
                                   kDataEastRowBytes,
                                   {210, 211, 212, 213, 214, 215, 216, 217},
                                   DataEastColumns,
                                   DotCell,
                                   DotShows,
                                   CorvexaSolenoid,
                                   CorvexaSound,
                                   kMemoryInRow,
                                   DotGlyph,
                                   CorvexaBoardBytes};

// ---- WPC ----
// Solenoids 1-28 in banks 1 to 4 (bank 4: 25-28); the flipper coils are the board's own.
bool WpcSolenoid(int matrix, uint8_t* bank, uint8_t* mask) {
    if (matrix < 1 || matrix > 28) return false;
    *bank = uint8_t((matrix - 1) / 8 + 1);
    *mask = uint8_t(1u << ((matrix - 1) % 8));
    return true;
}

// The later sound board takes two bytes (paths 0 to 3: the high byte), $55 first starting a
// volume; the earlier one a byte (path 4), or $7A and a byte for commands 256-511 (path 5), $79
// and $7A being its prefixes.
bool WpcSound(int command, uint8_t* path, uint8_t* byte) {
    if (EmuHW.BoardVariant >= 4) {
        if (command < 1 || command > 0x3FF) return false;
        *path = uint8_t(command >> 8);
        *byte = uint8_t(command);
        return true;
    }
    if (command >= 256 && command <= 511) {
        *path = 5;
        *byte = uint8_t(command - 256);
        return true;
    }
    if (command < 1 || command > 255 || command == 0x79 || command == 0x7A) return false;
    *path = 4;
    *byte = uint8_t(command);
    return true;
}

// The board's kind (bit 0 the alphanumeric display, bit 1 the flipper board, bit 2 the later
// board's flipper ports); for each flipper (left, right, second left, second right) the mask of
// the coils the definition names (solenoids 29-36); then the bits of their buttons as the board
// reads them, two flippers a byte (the first in the high nibble; 0 with no coils).
bool WpcBoardBytes(const RomGameTable& t, std::vector<uint8_t>* bytes, std::string* why) {
    static constexpr int kButtonBit[8] = {3, 2, 1, 0, 7, 6, 5, 4};
    const int v = EmuHW.BoardVariant;
    bytes->push_back(uint8_t((v <= 1 ? 1 : 0) | (v >= 3 && v <= 5 ? 2 : 0) | (v == 6 ? 4 : 0)));
    uint8_t buttons[2] = {0, 0};
    for (int f = 0; f < 4; ++f) {
        uint8_t mask = 0;
        for (int k = 0; k < 2 && v >= 3; ++k) {
            const int coil = Board_FlipperCoils[f][k];
            if (coil <= 0) continue;
            if (coil < 29 || coil > 36) {
                *why = "its flipper coil " + std::to_string(coil) + " is none of the flipper board's";
                return false;
            }
            mask = uint8_t(mask | 1u << (coil - 29));
        }
        const int button = t.flipperButtons[f];
        if (mask && (button < 1 || button > 8)) {
            *why = "its flipper button " + std::to_string(button) + " is none of the flipper board's";
            return false;
        }
        bytes->push_back(mask);
        if (mask) buttons[f / 2] = uint8_t(buttons[f / 2] | kButtonBit[button - 1] << (f % 2 ? 0 : 4));
    }
    bytes->insert(bytes->end(), buttons, buttons + 2);
    return true;
}

constexpr BoardProgram kWpc = {8,
                               8,
                               2,
                               32,
                               {210, 211, 212, 213, 214, 215, 216, 217},
                               DataEastColumns,
                               DotCell,
                               DotShows,
                               WpcSolenoid,
                               WpcSound,
                               kMemoryDirect,
                               DotGlyph,
                               WpcBoardBytes};

// The boards of our programs (with the family's set-up for the table in place).
struct BoardOfFamily {
    EmuFamily family;
    const BoardProgram* (*board)();
};
constexpr BoardOfFamily kBoards[] = {
    {EmuFamily::Sys11, [] { return &kSys11; }},         {EmuFamily::Sys7, [] { return &kSys7; }},
    {EmuFamily::Sys9, [] { return &kSys9; }},           {EmuFamily::Mpu35, [] { return &kMpu35; }},
    {EmuFamily::Ravelmark, [] { return &kRavelmark; }}, {EmuFamily::DataEast, DataEastProgram},
    {EmuFamily::Corvexa, [] { return &kCorvexa; }},     {EmuFamily::Wpc, [] { return &kWpc; }},
};

const BoardProgram* BoardOf(EmuFamily family) {
    for (const BoardOfFamily& b : kBoards)
        if (b.family == family) return b.board();
    return nullptr;
}

// ---- The data block ----

class Writer {
public:
    std::vector<uint8_t> bytes;
    bool lowFirst = false; // words with their low byte first (the 6502 programs)
    void Byte(int v) { bytes.push_back(uint8_t(v)); }
    void Word(int v) {
        Byte(lowFirst ? v : v >> 8);
        Byte(lowFirst ? v >> 8 : v);
    }
    void WordAt(size_t at, int v) {
        bytes[at] = uint8_t(lowFirst ? v : v >> 8);
        bytes[at + 1] = uint8_t(lowFirst ? v >> 8 : v);
    }
    void Bytes(const uint8_t* from, size_t n) { bytes.insert(bytes.end(), from, from + n); }
};

// What the encoders of both programs share: the table, the reason of a refusal, the switches as
// (column, mask), the switches that never score and the lamps free for the program's own show.
struct EncoderBase {
    const RomGameTable& t;
    std::string* error;

    bool Fail(const std::string& why) {
        if (error) *error = std::string(t.className) + " (table " + std::to_string(t.tableId) + "): " + why;
        return false;
    }

    bool Switch(Writer& w, int matrix, const char* what, int columns) {
        if (matrix == 0) {
            w.Byte(0xFF);
            w.Byte(0);
            return true;
        }
        const int column = (matrix - 1) / 8;
        if (column >= columns)
            return Fail(std::string("the ") + what + " switch (matrix " + std::to_string(matrix) +
                        ") is outside the board's switch matrix");
        w.Byte(column);
        w.Byte(1 << ((matrix - 1) % 8));
        return true;
    }

    // The programs serve balls from a trough of 1 to 6 switches.
    bool TroughFits() {
        if (t.troughSwitches.empty() || t.troughSwitches.size() > 6)
            return Fail("the program serves balls from a trough of 1 to 6 switches, the table has " +
                        std::to_string(t.troughSwitches.size()));
        return true;
    }

    // The start, tilt, coin and trough switches (the trough's six places).
    bool Switches(Writer& w, int columns) {
        if (!Switch(w, t.startSwitch, "start", columns) || !Switch(w, t.tiltSwitch, "tilt", columns) ||
            !Switch(w, t.coinSwitch, "coin", columns))
            return false;
        for (size_t i = 0; i < 6; ++i)
            if (!Switch(w, i < t.troughSwitches.size() ? t.troughSwitches[i] : 0, "trough", columns)) return false;
        return true;
    }

    // `columns` bytes: the polarity of the switches, then those that never score.
    void SwitchMasks(Writer& w, int columns) const {
        for (int c = 0; c < columns; ++c) w.Byte(c < 12 ? t.switchPolarity[c] : 0);
        uint8_t quiet[12] = {};
        for (int m : t.quietSwitches)
            if (m >= 1 && (m - 1) / 8 < columns)
                quiet[(m - 1) / 8] = uint8_t(quiet[(m - 1) / 8] | (1 << ((m - 1) % 8)));
        for (int c = 0; c < columns; ++c) w.Byte(quiet[c]);
    }

    // The lamps the program may light for its own show (`columns` bytes): all but those of the
    // shows and those of `taken`.
    void FreeLamps(Writer& w, int columns, const std::vector<int>& taken = {}) const {
        uint8_t free[16];
        std::memset(free, 0xFF, sizeof free);
        auto take = [&](int lamp) {
            if (lamp >= 0 && lamp < 128) free[lamp / 8] = uint8_t(free[lamp / 8] & ~(1 << (lamp % 8)));
        };
        for (int kind = 0; kind < 3; ++kind)
            for (int i = 0; t.shows[kind] && i < t.show[kind].count; ++i)
                if (t.show[kind].steps[i].kind == kShowLamp) take(t.show[kind].steps[i].value);
        for (int lamp : taken) take(lamp);
        for (int c = 0; c < columns; ++c) w.Byte(free[c]);
    }

    // The steps of a show that both programs write alike: a lamp (3 column mask), a wait (4
    // frames) and a memory write (5 the main CPU's, 6 the display board's: address, count, bytes).
    // *done false for a step of another kind.
    bool SharedStep(Writer& w, const RomShowStep& step, int lampColumns, bool displayCpu, bool* done) {
        *done = true;
        switch (step.kind) {
        case kShowLamp:
            if (step.value < 0 || step.value >= lampColumns * 8)
                return Fail("its lamp " + std::to_string(step.value) + " is outside the board's lamp matrix");
            w.Byte(3);
            w.Byte(step.value / 8);
            w.Byte(1 << (step.value % 8));
            return true;
        case kShowWait:
            w.Byte(4);
            w.Byte(std::clamp(step.value, 1, 255));
            return true;
        case kShowMemory:
            if (!step.bytes || step.count < 1 || step.count > 255 || step.address > 0xFFFF)
                return Fail("a memory step of its show is empty or too long");
            if (step.cpu != kShowMainCpu && !displayCpu)
                return Fail("its show writes a display board's memory, and its board has no display CPU");
            w.Byte(step.cpu == kShowMainCpu ? 5 : 6);
            w.Word(int(step.address));
            w.Byte(step.count);
            w.Bytes(step.bytes, size_t(step.count));
            return true;
        default:
            *done = false;
            return true;
        }
    }
};

struct Encoder : EncoderBase {
    const BoardProgram& board;
    uint8_t columnOf[16] = {};
    int kind = 0; // of the scene being written (kRomState*)

    bool Switch(Writer& w, int matrix, const char* what) {
        return EncoderBase::Switch(w, matrix, what, board.switchColumns);
    }

    // The row image of a row of codes (positions from `count` on blank), checked against what
    // the board shows for it.
    bool RowImage(Writer& w, int row, const uint16_t* codes, int count) {
        std::vector<uint8_t> image(size_t(board.rowBytes), 0);
        uint8_t blank[8] = {};
        board.cell(0, row, blank);
        for (int c = 0; c * board.cellBytes < board.rowBytes; ++c)
            std::memcpy(&image[size_t(c * board.cellBytes)], blank, size_t(board.cellBytes));
        for (int p = 0; p < 16; ++p) {
            if (columnOf[p] == 0xFF) continue;
            board.cell(p < count ? codes[p] : 0, row, &image[size_t(columnOf[p] * board.cellBytes)]);
        }
        uint16_t shown[20] = {};
        board.shows(image.data(), row, shown);
        for (int p = 0; p < 20; ++p) {
            const uint16_t want = p < count ? codes[p] : 0;
            if (shown[p] != want)
                return Fail("its display cannot show " + Hex(want) + " at position " + std::to_string(p) +
                            " of row " + std::to_string(row) + " (it shows " + Hex(shown[p]) + ")");
        }
        w.bytes.insert(w.bytes.end(), image.begin(), image.end());
        return true;
    }

    // The display bytes of glyph g at a row.
    void Glyph(int g, int row, uint8_t* bytes) const {
        if (board.glyph)
            board.glyph(g, row, bytes);
        else
            board.cell(WpcAlpha_Segments(GlyphChar(g)), row, bytes);
    }

    // A memory step that goes with a screen: row 0 shows the state's words, its memory write the
    // step's bytes.
    bool ScreenOfMemory(Writer& w, const RomShowStep& step) {
        if (!step.bytes || step.count < 1 || step.address > 0xFFFF)
            return Fail("a memory step of its show is empty or too long");
        const int cells = 16 * board.cellBytes;
        if (step.count > board.rowBytes - cells - 3)
            return Fail("a memory step of its show has " + std::to_string(step.count) +
                        " bytes, more than its screen can carry");
        static const char* const kWords[3] = {"TILT", "GAME OVER", "ENTER INITIALS"};
        const std::string words = kWords[std::clamp(kind, 0, 2)];
        std::vector<uint8_t> image(size_t(board.rowBytes), 0);
        const int first = (16 - int(words.size())) / 2;
        for (int p = 0; p < 16; ++p) {
            const char c = p >= first && p < first + int(words.size()) ? words[size_t(p - first)] : ' ';
            int g = 0;
            for (int k = 0; k < kGlyphs; ++k)
                if (GlyphChar(k) == c) g = k;
            if (columnOf[p] != 0xFF) Glyph(g, 0, &image[size_t(columnOf[p] * board.cellBytes)]);
        }
        image[size_t(cells)] = uint8_t(step.address >> 8);
        image[size_t(cells + 1)] = uint8_t(step.address);
        image[size_t(cells + 2)] = uint8_t(step.count);
        for (int k = 0; k < step.count; ++k) image[size_t(cells + 3 + k)] = step.bytes[k];
        w.Byte(1);
        w.Byte(0);
        w.bytes.insert(w.bytes.end(), image.begin(), image.end());
        return true;
    }

    bool Scene(Writer& w, const RomStateShow& show) {
        for (int i = 0; i < show.count; ++i) {
            const RomShowStep& step = show.steps[i];
            if (step.kind == kShowMemory && step.cpu == kShowDisplayCpu && board.memory == kMemoryInRow) {
                if (!ScreenOfMemory(w, step)) return false;
                continue;
            }
            bool done = false;
            if (!SharedStep(w, step, board.lampColumns, false, &done)) return false;
            if (done) continue;
            switch (step.kind) {
            case kShowRow:
                if (step.row > 1 || !step.codes || step.count < 0 || step.count > 20)
                    return Fail("a display row of its show is not one of the two rows of 20 positions");
                w.Byte(1);
                w.Byte(step.row);
                if (!RowImage(w, step.row, step.codes, step.count)) return false;
                break;
            case kShowSound: {
                uint8_t path = 0, byte = 0;
                if (!board.sound(step.value, &path, &byte))
                    return Fail("its board cannot send the sound command " + std::to_string(step.value));
                w.Byte(2);
                w.Byte(path);
                w.Byte(byte);
                break;
            }
            case kShowSolenoid:
                return Fail("its show holds a solenoid on, which the 6800 program does not");
            default:
                return Fail("its show has a step of an unknown kind");
            }
        }
        w.Byte(0);
        return true;
    }

    bool Encode(std::vector<uint8_t>* out) {
        const BoardGamePlaces& p = t.places;
        if (!TroughFits()) return false;
        const int highScores = p.HighScoreCount ? p.HighScoreCount : 4;
        // (Packed BCD holds two digits a byte, the other forms one.)
        const int highScoreBytes = !p.HighScoreDigits                  ? p.ScoreBytes
                                   : p.HighScoreForm == kBoardScoreBcd ? (p.HighScoreDigits + 1) / 2
                                                                       : p.HighScoreDigits;
        // (A machine may keep no ball where its adapter reads it: the program keeps its own.)
        if (!p.PlayerIndex || !p.HighScores || p.ScoreBytes < 2 || p.ScoreBytes > 8 || highScores > 4 ||
            highScoreBytes < 1 || highScoreBytes > 8)
            return Fail("its board's adapter does not tell every place of the game");
        if (p.ScoreForm > kBoardScoreDigitsLow || p.HighScoreForm > kBoardScoreDigitsLow)
            return Fail("its board keeps its scores in a form the 6800 program does not write");
        if (p.Champion && p.ChampionInitialsCode != p.InitialsCode)
            return Fail("the grand champion's initials are kept in another code than the high scores'");
        if (t.kickers.size() > size_t(kKickers))
            return Fail("the program empties " + std::to_string(kKickers) +
                        " holes by their solenoids, the table has " + std::to_string(t.kickers.size()));
        board.columns(columnOf);

        Writer w;
        w.Byte('G');
        w.Byte('D');
        w.Byte(kDataVersion);
        w.Byte((p.InitialsCode ? kFlagCode : 0) | (p.PlayersAsStored ? kFlagStored : 0) |
               (p.Champion ? kFlagChampion : 0) | (t.freePlay ? kFlagFree : 0));
        w.Byte(std::clamp(t.ballsPerGame, 1, 9));
        w.Byte(int(t.troughSwitches.size()));
        if (!Switches(w, board.switchColumns)) return false;
        SwitchMasks(w, 8);
        // The lamps the board keeps for itself, as the matrix numbers them.
        std::vector<int> kept;
        for (int lamp = 0; lamp < 64; ++lamp)
            if ((board.keptLamps >> lamp) & 1) kept.push_back(Emu_LampToMatrix(lamp) - 1);
        FreeLamps(w, 8, kept);
        uint8_t bank = 0, mask = 0;
        if (!board.solenoid(t.ejectSolenoid, &bank, &mask))
            return Fail("the program cannot drive the trough eject solenoid (matrix " +
                        std::to_string(t.ejectSolenoid) + ") on its board");
        w.Byte(bank);
        w.Byte(mask);
        for (uint16_t place : {p.Scores, p.PlayerIndex, p.Ball, p.Players, p.MaxBalls, p.HighScores,
                               p.HighScoreInitials, p.Champion, p.ChampionInitials})
            w.Word(place);
        w.Byte(p.ScoreBytes);
        for (int command : board.defaultSounds) {
            uint8_t path = 0, byte = 0;
            if (!board.sound(command, &path, &byte))
                return Fail("its board cannot send the program's sounds");
            w.Byte(path);
            w.Byte(byte);
        }
        for (uint8_t c : columnOf) w.Byte(c);
        const size_t fontAt = w.bytes.size();
        w.Word(0);
        const size_t scenesAt = w.bytes.size();
        for (int i = 0; i < 3; ++i) w.Word(0);
        w.Byte(p.ScoreForm);
        w.Byte(p.HighScoreForm);
        w.Byte(highScores);
        w.Byte(highScoreBytes);
        w.Byte(p.PlayerPart | (p.PlayerFromOne ? kPlaceNumber : 0));
        w.Byte(p.BallPart);
        w.Byte(p.PlayersPart);
        w.Word(p.GameOver);
        w.Byte(p.GameOverMask);
        w.Byte(int(t.kickers.size()));
        for (int k = 0; k < kKickers; ++k) {
            if (k >= int(t.kickers.size())) {
                w.Word(0xFF00);
                w.Word(0);
                continue;
            }
            if (!Switch(w, t.kickers[size_t(k)].switchNumber, "kicker")) return false;
            if (!board.solenoid(t.kickers[size_t(k)].solenoid, &bank, &mask))
                return Fail("the program cannot drive the kicker solenoid (matrix " +
                            std::to_string(t.kickers[size_t(k)].solenoid) + ") on its board");
            w.Byte(bank);
            w.Byte(mask);
        }
        // The strides of the places, the score's fixed zeros.
        w.Byte(p.ScoreStride ? p.ScoreStride : p.ScoreBytes);
        w.Byte(p.HighScoreStride ? p.HighScoreStride : highScoreBytes);
        w.Byte(p.InitialsStride ? p.InitialsStride : 3);
        w.Byte(p.ScoreInTens ? 1 : 0);
        std::vector<uint8_t> own;
        if (board.boardBytes) {
            std::string why;
            if (!board.boardBytes(t, &own, &why)) return Fail(why);
            if (own.size() > size_t(kBoardBytes))
                return Fail("its board's own bytes do not fit the data block");
        }
        own.resize(size_t(kBoardBytes), 0);
        w.bytes.insert(w.bytes.end(), own.begin(), own.end());
        if (w.bytes.size() != kHeaderBytes) return Fail("the data block's header is not the program's");

        // The glyphs of row 0, then those of row 1 (a board may show them differently there).
        w.WordAt(fontAt, int(w.bytes.size()));
        for (int row = 0; row < 2; ++row)
            for (int g = 0; g < kGlyphs; ++g) {
                uint8_t cell[8] = {};
                Glyph(g, row, cell);
                for (int k = 0; k < board.cellBytes; ++k) w.Byte(cell[k]);
            }
        for (kind = 0; kind < 3; ++kind) {
            if (!t.shows[kind]) continue;
            w.WordAt(scenesAt + 2 * size_t(kind), int(w.bytes.size()));
            if (!Scene(w, t.show[kind])) return false;
        }
        *out = std::move(w.bytes);
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// The 6502 program: what differs between its boards
// ---------------------------------------------------------------------------------------------

// The display of a table as the 6502 program drives it (the family's set-up ran).
struct Display6502 {
    uint8_t board[4] = {};   // the board file's bytes (D_BOARD)
    uint8_t columnOf[16] = {};
    uint8_t scoreEnd = 15;   // the position of a score's last digit on row 0 ...
    uint8_t scoreDigits = 10; // ... and the digits it shows
    bool displayCpu = false; // a display board that runs our display program
    std::string refusal;     // why the program cannot drive this display ("" when it can)
    // A glyph's cell (g: 0 blank, 1-10 digits, 11-36 letters) on a row.
    void (*cell)(int glyph, int row, uint8_t* bytes) = nullptr;
    // The image of a row of segment codes (positions from `count` on blank); "" or why the
    // display cannot show them.
    std::string (*rowImage)(const uint16_t* codes, int count, int row, uint8_t* image) = nullptr;
};

struct Board6502Program {
    EmuFamily family;
    int switchColumns; // SWCOLS, LCOLS, DCELL and DROW of its board file
    int lampColumns;
    int cellBytes;
    int rowBytes;
    int defaultSounds[kSounds];
    int lastSound; // commands 1 to lastSound
    void (*display)(Display6502* d);
    // A solenoid (matrix number) as a bank (1 to 4) and mask; false when the board cannot drive it.
    bool (*solenoid)(int matrix, uint8_t* bank, uint8_t* mask);
    // The lamps the board drives itself (flipper relay, sound lamp), the program's flags.
    std::vector<int> (*boardLamps)(const Display6502& d);
    uint8_t (*flags)();
};

constexpr uint8_t kFlag6502GameRelay = 16;
constexpr int kMemoryWrites6502 = 4; // the entries of MEMLOG

std::string NoRows(const uint16_t*, int, int, uint8_t*) {
    return "its display shows no rows of segments to our program";
}

// Bank n of eight solenoids from 1 on (1 to `banks`).
bool SolenoidBanks(int matrix, int banks, uint8_t* bank, uint8_t* mask) {
    if (matrix < 1 || matrix > 8 * banks) return false;
    *bank = uint8_t((matrix - 1) / 8 + 1);
    *mask = uint8_t(1u << ((matrix - 1) % 8));
    return true;
}

std::vector<int> NoBoardLamps(const Display6502&) {
    return {};
}
uint8_t NoFlags() {
    return 0;
}

// ---- System 80 ----

bool GSys80Text() {
    return EmuHW.BoardVariant >= 13;
}

// A numeric display's entry of each position of a row (both rows alike): entries 0-5 show at
// columns 5-0, 6-11 at 13-8; the seven-digit displays show entry 14 at column 6 and 12 at 14.
void GSys80Display(Display6502* d) {
    if (GSys80Text()) {
        d->board[0] = 2;
        for (int p = 0; p < 16; ++p) d->columnOf[p] = uint8_t(p);
        d->cell = [](int glyph, int, uint8_t* bytes) { bytes[0] = uint8_t(GlyphChar(glyph)); };
        d->rowImage = [](const uint16_t* codes, int count, int, uint8_t* image) -> std::string {
            for (int p = 0; p < 20; ++p) {
                const uint16_t want = p < count ? codes[p] : 0;
                int code = -1;
                for (int c = 0; c < 256 && code < 0; ++c)
                    if ((c & 0x7F) >= 32 && GSys80_CharacterPattern(uint8_t(c)) == want) code = c;
                if (code < 0) return "its display has no character of the segments " + Hex(want);
                image[p] = uint8_t(code);
            }
            return "";
        };
    } else {
        const bool seven = EmuHW.BoardVariant >= 5;
        d->board[0] = seven ? 1 : 0;
        for (int p = 0; p < 16; ++p) d->columnOf[p] = 0xFF;
        for (int e = 0; e < 6; ++e) {
            d->columnOf[5 - e] = uint8_t(e);
            d->columnOf[13 - e] = uint8_t(6 + e);
        }
        if (seven) {
            d->columnOf[6] = 14;
            d->columnOf[14] = 12;
        }
        d->scoreEnd = seven ? 6 : 5;
        d->scoreDigits = seven ? 7 : 6;
        d->cell = [](int glyph, int, uint8_t* bytes) {
            bytes[0] = uint8_t(glyph >= 1 && glyph <= 10 ? glyph - 1 : 15);
        };
        d->rowImage = NoRows;
    }
    // The sound command's fifth bit is a lamp: 5 on System 80B, 10 on the others.
    const int lamp = GSys80Text() ? 4 : 9;
    d->board[1] = uint8_t(lamp / 8);
    d->board[2] = uint8_t(1u << (lamp % 8));
}

// One solenoid of 1-8 at a time, and 9.
bool GSys80Solenoid(int matrix, uint8_t* bank, uint8_t* mask) {
    if (matrix == 9) {
        *bank = 2;
        *mask = 1;
        return true;
    }
    return matrix >= 1 && matrix <= 8 && SolenoidBanks(matrix, 1, bank, mask);
}

// Lamp 0 (the flipper relay), 1 (the tilt) and the sound lamp.
std::vector<int> GSys80BoardLamps(const Display6502& d) {
    int sound = 8 * d.board[1];
    for (int b = d.board[2]; b > 1; b >>= 1) ++sound;
    return {0, 1, sound};
}

// On System 80 and 80A the flipper relay is the game relay, lit from the start of a game to its
// end, a tilted ball and the bonus too: the classes read its going dark as the game over.
uint8_t GSys80Flags() {
    return GSys80Text() ? 0 : kFlag6502GameRelay;
}

// ---- System 3 ----

bool GSys3Dmd() {
    return EmuHW.BoardVariant >= GSYS3_FIRST_DMD_VARIANT;
}

// A segment code of the other displays in the System 3 display's bits.
uint16_t GSys3Segments(uint16_t code) {
    uint16_t out = 0;
    for (int b = 0; b < 16; ++b)
        if (code & (1u << kGottliebSys3SegmentMap[b])) out = uint16_t(out | (1u << b));
    return out;
}

// The alphanumeric display: a column's two latches (low, high) of a row; the dot-matrix display
// board: the glyph's code for our display program.
void GSys3Display(Display6502* d) {
    for (int p = 0; p < 16; ++p) d->columnOf[p] = uint8_t(p);
    d->board[0] = GSys3Dmd() ? 1 : 0;
    d->displayCpu = GSys3Dmd();
    if (GSys3Dmd()) {
        d->cell = [](int glyph, int, uint8_t* bytes) {
            bytes[0] = uint8_t(glyph);
            bytes[1] = 0;
        };
        d->rowImage = NoRows;
        return;
    }
    d->cell = [](int glyph, int, uint8_t* bytes) {
        const uint16_t code = GSys3Segments(WpcAlpha_Segments(GlyphChar(glyph)));
        bytes[0] = uint8_t(code);
        bytes[1] = uint8_t(code >> 8);
    };
    d->rowImage = [](const uint16_t* codes, int count, int, uint8_t* image) -> std::string {
        for (int p = 0; p < 20; ++p) {
            const uint16_t code = p < count ? codes[p] : 0;
            image[2 * p] = uint8_t(code);
            image[2 * p + 1] = uint8_t(code >> 8);
        }
        return "";
    };
}

bool GSys3Solenoid(int matrix, uint8_t* bank, uint8_t* mask) {
    return SolenoidBanks(matrix, 4, bank, mask);
}

// ---- Alvin G ----

void AlvinGDisplay(Display6502* d) {
    if (EmuHW.BoardVariant < 1) {
        d->refusal = "the program drives the dot-matrix display board only, and its machine has the "
                     "alphanumeric display";
        return;
    }
    for (int p = 0; p < 16; ++p) d->columnOf[p] = uint8_t(p);
    d->board[0] = 1;
    d->displayCpu = true;
    d->cell = [](int glyph, int, uint8_t* bytes) { bytes[0] = uint8_t(glyph); };
    d->rowImage = NoRows;
}

constexpr Board6502Program kBoards6502[] = {
    {EmuFamily::GSys80, 8, 7, 1, 20, {17, 18, 19, 20, 21, 22, 23, 24}, 31, GSys80Display, GSys80Solenoid,
     GSys80BoardLamps, GSys80Flags},
    {EmuFamily::GSys3, 12, 16, 2, 40, {17, 18, 19, 20, 21, 22, 23, 24}, 254, GSys3Display, GSys3Solenoid,
     NoBoardLamps, NoFlags},
    {EmuFamily::AlvinG, 12, 12, 1, 16, {33, 34, 35, 36, 37, 38, 39, 40}, 255, AlvinGDisplay, GSys3Solenoid,
     NoBoardLamps, NoFlags},
};

const Board6502Program* Board6502Of(EmuFamily family) {
    for (const Board6502Program& b : kBoards6502)
        if (b.family == family) return &b;
    return nullptr;
}

// The program's code of a score form (CODE_* of game6502.inc); -1 for a form it does not take.
int FormCode(uint8_t form) {
    switch (form) {
    case kBoardScoreBcd:
        return 0;
    case kBoardScoreBcdLowFirst:
        return 1;
    case kBoardScoreText:
        return 2;
    case kBoardScoreDigitsLowFirst:
        return 3;
    case kBoardScoreDigitsLow:
        return 4;
    default:
        return -1;
    }
}

// The data block of game6502.inc (its header and RomGameData.h hold the layout).
struct Encoder6502 : EncoderBase {
    const Board6502Program& board;
    Display6502 display;

    bool Scene(Writer& w, const RomStateShow& show) {
        // The program notes the memory of four writes to clear it again when the state ends.
        int writes = 0;
        for (int i = 0; i < show.count; ++i) writes += show.steps[i].kind == kShowMemory;
        if (writes > kMemoryWrites6502)
            return Fail("its show writes memory in " + std::to_string(writes) +
                        " steps, and the 6502 program clears " + std::to_string(kMemoryWrites6502) +
                        " when the state ends");
        for (int i = 0; i < show.count; ++i) {
            const RomShowStep& step = show.steps[i];
            bool done = false;
            if (!SharedStep(w, step, board.lampColumns, display.displayCpu, &done)) return false;
            if (done) continue;
            switch (step.kind) {
            case kShowRow: {
                if (step.row > 1 || !step.codes || step.count < 0 || step.count > 20)
                    return Fail("a display row of its show is not one of the two rows of 20 positions");
                std::vector<uint8_t> image(size_t(board.rowBytes), 0);
                const std::string why = display.rowImage(step.codes, step.count, step.row, image.data());
                if (!why.empty()) return Fail(why);
                w.Byte(1);
                w.Byte(step.row);
                w.Bytes(image.data(), image.size());
                break;
            }
            case kShowSound:
                if (step.value < 1 || step.value > board.lastSound)
                    return Fail("its board cannot send the sound command " + std::to_string(step.value));
                w.Byte(2);
                w.Byte(step.value);
                break;
            case kShowSolenoid: {
                uint8_t bank = 0, mask = 0;
                if (!board.solenoid(step.value + 1, &bank, &mask))
                    return Fail("its board cannot hold the solenoid " + std::to_string(step.value + 1) + " on");
                w.Byte(7);
                w.Byte(bank);
                w.Byte(mask);
                break;
            }
            default:
                return Fail("its show has a step of an unknown kind");
            }
        }
        w.Byte(0);
        return true;
    }

    bool Encode(std::vector<uint8_t>* out) {
        const BoardGamePlaces& p = t.places;
        board.display(&display);
        if (!display.refusal.empty()) return Fail(display.refusal);
        if (!TroughFits()) return false;
        if (!t.kickers.empty())
            return Fail("the 6502 program empties no holes by their solenoids, the table has " +
                        std::to_string(t.kickers.size()));
        const int scoreDigits = p.ScoreDigits ? p.ScoreDigits : 2 * p.ScoreBytes;
        const int highDigits = p.HighScoreDigits ? p.HighScoreDigits : 2 * p.ScoreBytes;
        if (!p.PlayerIndex || !p.Ball || p.HighScoreCount < 1 || p.HighScoreCount > 5 || !p.HighScores ||
            scoreDigits < 2 || scoreDigits + p.ScoreInTens > 10 || highDigits < 2 ||
            highDigits + p.HighScoreInTens > 10)
            return Fail("its board's adapter does not tell every place of the game");
        if (FormCode(p.ScoreForm) < 0 || FormCode(p.HighScoreForm) < 0)
            return Fail("its board keeps its scores in a form the 6502 program does not write");

        Writer w;
        w.lowFirst = true;
        w.Byte('G');
        w.Byte('D');
        w.Byte(kDataVersion6502);
        w.Byte((p.PlayersAsStored ? kFlagStored : 0) | (t.freePlay ? kFlagFree : 0) | board.flags());
        w.Byte(std::clamp(t.ballsPerGame, 1, 9));
        w.Byte(int(t.troughSwitches.size()));
        if (!Switches(w, board.switchColumns)) return false;
        SwitchMasks(w, 12);
        FreeLamps(w, 16, board.boardLamps(display));
        uint8_t bank = 0, mask = 0;
        if (!board.solenoid(t.ejectSolenoid, &bank, &mask))
            return Fail("the program cannot drive the trough eject solenoid (matrix " +
                        std::to_string(t.ejectSolenoid) + ") on its board");
        w.Byte(bank);
        w.Byte(mask);
        w.Bytes(display.board, 4);
        for (int command : board.defaultSounds) w.Byte(command);
        w.Bytes(display.columnOf, 16);
        const size_t fontAt = w.bytes.size();
        w.Word(0);
        const size_t scenesAt = w.bytes.size();
        for (int i = 0; i < 3; ++i) w.Word(0);
        const int scoreStride = p.ScoreStride ? p.ScoreStride : p.ScoreBytes;
        for (int k = 0; k < 4; ++k) w.Word(p.ScoreAt[1] ? p.ScoreAt[k] : p.Scores + k * scoreStride);
        w.Word(p.HighScores);
        w.Word(p.HighScoreInitials);
        w.Word(p.PlayerIndex);
        w.Word(p.Ball);
        w.Word(p.Players ? p.Players : 0xFFFF);
        w.Word(p.MaxBalls ? p.MaxBalls : 0xFFFF);
        w.Byte(FormCode(p.ScoreForm) | (p.ScoreInTens ? 0x80 : 0));
        w.Byte(scoreDigits);
        w.Byte(FormCode(p.HighScoreForm) | (p.HighScoreInTens ? 0x80 : 0));
        w.Byte(highDigits);
        w.Byte(p.HighScoreCount);
        w.Byte(p.HighScoreStride ? p.HighScoreStride : p.ScoreBytes);
        w.Byte(!p.HighScoreInitials ? 0 : p.InitialsNibbles ? 3 : p.InitialsCode ? 2 : 1);
        w.Byte(p.InitialsStride ? p.InitialsStride : 3);
        w.Byte(p.BallAscii);
        // The player byte: the player's index + 1 and 0 without a game, or the index and $FF.
        w.Byte(p.PlayerFromOne ? 1 : 0);
        w.Byte(p.PlayerFromOne ? 0 : 0xFF);
        w.Byte(display.scoreEnd);
        w.Byte(display.scoreDigits);

        // The glyphs of row 0, then those of row 1.
        w.WordAt(fontAt, int(w.bytes.size()));
        for (int row = 0; row < 2; ++row)
            for (int g = 0; g < kGlyphs; ++g) {
                uint8_t cell[8] = {};
                display.cell(g, row, cell);
                w.Bytes(cell, size_t(board.cellBytes));
            }
        for (int kind = 0; kind < 3; ++kind) {
            if (!t.shows[kind]) continue;
            w.WordAt(scenesAt + 2 * size_t(kind), int(w.bytes.size()));
            if (!Scene(w, t.show[kind])) return false;
        }
        *out = std::move(w.bytes);
        return true;
    }
};

} // namespace rom_game_data

namespace rom_game_data {

// The rows of a "PBObject" block: a ball drain with a switch and a solenoid is an outhole.
void ReadKicker(CSettingsFile* file, const char* block, std::vector<RomKicker>* kickers) {
    int error = 0;
    if (!file->OpenTable(block, &error) || error != 0) return;
    const int rows = file->GetTableRowCount(&error);
    int type = -1;
    RomKicker kicker;
    for (int i = 0; i < rows && error == 0; ++i) {
        char key[64];
        const int kind = pb_definition_read::ReadRowKey(file, key, sizeof key, &error);
        if (kind < 0) break;
        if (kind == 0) continue;
        if (StrEqualNoCase(key, "Object")) {
            char name[128];
            if (pb_definition_read::Word(file, name, sizeof name)) type = PBObjectType_FromName(name);
        } else if (StrEqualNoCase(key, "Switch")) {
            pb_definition_read::Int(file, &kicker.switchNumber);
        } else if (StrEqualNoCase(key, "Solenoid")) {
            pb_definition_read::Int(file, &kicker.solenoid);
        }
        file->SkipToLineEnd();
    }
    if (type == PB_OBJECTTYPE_BALLDRAIN && kicker.switchNumber > 0 && kicker.solenoid > 0)
        kickers->push_back(kicker);
}

} // namespace rom_game_data

int RomGameData_ReadDefinition(CPBTable& table, const char* path, uint32_t rsid,
                               std::vector<RomKicker>* kickers) {
    PBTableDefinition_Reset(&table);
    PBTableDefinition_ClearFlipperCoils();
    CSettingsFile* file = new CSettingsFile;
    if (!file) return 0;
    int ok = 0;
    int error = 0;
    if (file->Open(path ? path : "", rsid)) {
        if (const char* name = file->FindFirstTableOfType("PBTable", &error)) {
            char block[512];
            std::snprintf(block, sizeof block, "%s", name);
            table.ReadTableSection(file, block, &error);
            ok = 1;
        }
        if (kickers) {
            kickers->clear();
            std::vector<std::string> blocks;
            for (const char* name = file->FindFirstTableOfType("PBObject", &error); name;
                 name = file->FindNextTableOfType(&error))
                blocks.push_back(name);
            for (const std::string& block : blocks) rom_game_data::ReadKicker(file, block.c_str(), kickers);
        }
    }
    delete file;
    return ok;
}

int RomGameData_Gather(CPBRomTable& table, RomGameTable* out, std::string* error,
                       const std::vector<RomKicker>& kickers) {
    RomGameTable t;
    t.tableId = table.mTableId;
    t.className = table.GetClassName();
    t.family = EmuSetup_FamilyOf(t.tableId);
    t.ballsPerGame = table.mBallsPerGame > 0 ? table.mBallsPerGame : 3;
    auto fail = [&](const std::string& why) {
        if (error) *error = std::string(t.className) + " (table " + std::to_string(t.tableId) + "): " + why;
        EmuHW_ClearFromInitialized();
        return 0;
    };
    EmuHW_ClearFromInitialized();
    if (!EmuSetup_RunFamilySetup(t.tableId)) return fail("no board family sets its machine up");
    if (!EmuSetup_GamePlaces(t.tableId, &t.places))
        return fail("its board family does not tell where it keeps its game");

    // The start button as the board presses it, and the switches the machine's set-up closes.
    using rom_game_data::ChangedSwitches;
    if (TableRules_StartOnSwitch44(t.tableId)) {
        t.startSwitch = Emu_SwitchToMatrix(44);
    } else if (EmuHW.PressStart) {
        const std::vector<int> start = ChangedSwitches([] { EmuHW.PressStart(1, 0); });
        t.startSwitch = start.empty() ? 0 : start.front();
    }
    if (EmuHW.GameInit) t.quietSwitches = ChangedSwitches([] { EmuHW.GameInit(); });
    // The polarity of the switches, as the set-up and the machine's own set-up leave it.
    std::memcpy(t.switchPolarity, EmuHW.SwitchPolarity, sizeof t.switchPolarity);

    t.tiltSwitch = table.mTiltSwitch > 0 ? Emu_SwitchToMatrix(table.mTiltSwitch) : 0;
    for (int i = 0; i < table.mTroughSwitchCount && i < kPBTroughSwitches; ++i) {
        const int m = Emu_SwitchToMatrix(table.mTroughSwitches[i]);
        if (!m)
            return fail("its trough switch " + std::to_string(table.mTroughSwitches[i]) +
                        " is not in the matrix");
        t.troughSwitches.push_back(m);
    }
    t.ejectSolenoid = Emu_SolenoidToMatrix(table.mTroughEjectSolenoid);
    // The definition's kickers.
    for (const RomKicker& k : kickers) {
        const RomKicker m = {Emu_SwitchToMatrix(k.switchNumber), Emu_SolenoidToMatrix(k.solenoid)};
        if (!m.switchNumber || !m.solenoid)
            return fail("its kicker of switch " + std::to_string(k.switchNumber) + " and solenoid " +
                        std::to_string(k.solenoid) + " is not in the matrix");
        t.kickers.push_back(m);
        t.quietSwitches.push_back(m.switchNumber);
    }
    for (int m : {t.startSwitch, t.tiltSwitch, t.coinSwitch}) t.quietSwitches.push_back(m);
    t.quietSwitches.insert(t.quietSwitches.end(), t.troughSwitches.begin(), t.troughSwitches.end());
    // (A definition without its "Controls" row keeps the buttons the table's load starts from.)
    static constexpr int kLoadButtons[4] = {1, 3, 5, 7};
    const int32_t* buttons = table.mFlipperButtonSwitches;
    const bool controls = buttons[0] || buttons[1] || buttons[2] || buttons[3];
    for (int f = 0; f < 4; ++f) {
        t.flipperButtons[f] = controls ? buttons[f] : kLoadButtons[f];
        if (buttons[f] > 0) t.quietSwitches.push_back(Emu_SwitchToMatrix(buttons[f]));
    }
    if (const rom_game_data::BoardProgram* board = rom_game_data::BoardOf(t.family))
        if (board->facts) board->facts(&t);
    if (!t.ejectSolenoid) return fail("it has no trough eject solenoid in the matrix");

    for (int kind = 0; kind < 3; ++kind) t.shows[kind] = table.StateShow(kind, &t.show[kind]) != 0;
    EmuHW_ClearFromInitialized();
    *out = t;
    return 1;
}

namespace rom_game_data {

int NoProgram(const char* className, int tableId, std::string* error) {
    if (error)
        *error = std::string(className) + " (table " + std::to_string(tableId) +
                 "): its board family has no game program of ours that reads a data file yet";
    return 0;
}

// The data block of our 6800 program (game6800.inc) for the table's board.
bool Encode6800(const RomGameTable& table, std::vector<uint8_t>* bytes, std::string* error) {
    Encoder encoder{{table, error}, *BoardOf(table.family)};
    return encoder.Encode(bytes);
}

// The encoder of each family with a program that reads a data file: the family's layout, written
// with the family's set-up for the table id in place (its display variant, its sound paths).
struct FamilyEncoder {
    EmuFamily family;
    bool (*encode)(const RomGameTable& table, std::vector<uint8_t>* bytes, std::string* error);
};
// The data block of the 6502 program (game6502.inc) for the table's board.
bool Encode6502(const RomGameTable& table, std::vector<uint8_t>* bytes, std::string* error) {
    Encoder6502 encoder{{table, error}, *Board6502Of(table.family), {}};
    return encoder.Encode(bytes);
}

constexpr FamilyEncoder kEncoders[] = {
    {EmuFamily::Ravelmark, Encode6800}, {EmuFamily::Sys7, Encode6800},   {EmuFamily::Sys9, Encode6800},
    {EmuFamily::Sys11, Encode6800},     {EmuFamily::Mpu35, Encode6800},  {EmuFamily::GSys80, Encode6502},
    {EmuFamily::GSys3, Encode6502},     {EmuFamily::DataEast, Encode6800}, {EmuFamily::AlvinG, Encode6502},
    {EmuFamily::Corvexa, Encode6800},   {EmuFamily::Wpc, Encode6800}};

const FamilyEncoder* EncoderOf(EmuFamily family) {
    for (const FamilyEncoder& e : kEncoders)
        if (e.family == family) return &e;
    return nullptr;
}

} // namespace rom_game_data

bool RomGameData_HasEncoder(EmuFamily family) {
    return rom_game_data::EncoderOf(family) != nullptr;
}

int RomGameData_Encode(const RomGameTable& table, std::vector<uint8_t>* bytes, std::string* error) {
    const rom_game_data::FamilyEncoder* encoder = rom_game_data::EncoderOf(table.family);
    if (!encoder) return rom_game_data::NoProgram(table.className, table.tableId, error);
    EmuHW_ClearFromInitialized();
    EmuSetup_RunFamilySetup(table.tableId);
    const bool ok = encoder->encode(table, bytes, error);
    EmuHW_ClearFromInitialized();
    return ok ? 1 : 0;
}

int RomGameData_Make(CPBRomTable& table, std::vector<uint8_t>* bytes, std::string* error,
                     const std::vector<RomKicker>& kickers) {
    if (!RomGameData_HasEncoder(EmuSetup_FamilyOf(table.mTableId)))
        return rom_game_data::NoProgram(table.GetClassName(), table.mTableId, error);
    RomGameTable facts;
    return RomGameData_Gather(table, &facts, error, kickers) && RomGameData_Encode(facts, bytes, error) ? 1
                                                                                                        : 0;
}

int RomGameData_Place(std::vector<uint8_t>& image, const std::vector<uint8_t>& data, std::string* error) {
    static const char kMark[] = "GAMEDATA";
    const auto at = std::search(image.begin(), image.end(), kMark, kMark + 8);
    if (at == image.end() || image.end() - at < 10) {
        if (error) *error = "the program keeps no room for a data block (no \"GAMEDATA\" mark)";
        return 0;
    }
    const size_t room = size_t(at[8]) << 8 | at[9];
    if (data.size() > room) {
        if (error)
            *error = "the data block of " + std::to_string(data.size()) +
                     " bytes does not fit the program's room of " + std::to_string(room);
        return 0;
    }
    std::copy(data.begin(), data.end(), at);
    return 1;
}
