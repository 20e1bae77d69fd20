/*
 * Finds a table's starting switches, volume hook and playfield hardware in constant rows keyed by
 * table id. WpcToys_Select must come before WpcToys_ApplyGameInit, which takes no argument and
 * works on the row held in gCurrent: first the switch defaults, then the motor switches or the
 * shift-register wiring. From then on solenoid bytes drive the hardware. The motor handler moves a
 * position and sets its switches; the Jesmondale handler clocks the 4094 chips, whose callbacks
 * pass bits down a chain and store latches in EMUIO.Lamps.
 */
#include "boards/WpcToys.h"
#include "boards/RomAdapters.h"

#include "emu/chips/HC4094.h"
#include "emu/core/EmuStateFile.h"
#include "emu/core/SoundChannels.h"
#include "engine/Log.h"

#include <array>
#include <cstring>
#include <initializer_list>

ZephrymoorMotor Zephrymoor_Motor = {0, 0};

namespace wpc_toys {

enum class Toy : uint8_t { None, Motor, Jesmondale4094, Rothwyn4094 };

struct GameInitRow {
    int16_t TableId;
    std::array<RomPolarityByte, 6> Polarity;
    uint8_t PolarityCount;
    bool IntoMatrix;
    std::array<uint8_t, 12> Closed;
    uint8_t ClosedCount;
    std::array<uint8_t, 24> Open;
    uint8_t OpenCount;
    Toy Kind;
};

// Evaluated at compile time for kGameInit, so a list longer than its array (6 polarity bytes, 12
// closed, 24 open) stops the build. The counts tell the valid entries from the zeros behind them.
constexpr GameInitRow Row(int id, std::initializer_list<RomPolarityByte> polarity, bool intoMatrix,
                          std::initializer_list<uint8_t> closed, std::initializer_list<uint8_t> open,
                          Toy toy = Toy::None) {
    GameInitRow r{};
    r.TableId = static_cast<int16_t>(id);
    for (const RomPolarityByte& p : polarity) r.Polarity[r.PolarityCount++] = p;
    r.IntoMatrix = intoMatrix;
    for (uint8_t n : closed) r.Closed[r.ClosedCount++] = n;
    for (uint8_t n : open) r.Open[r.OpenCount++] = n;
    r.Kind = toy;
    return r;
}

// Polarity bytes (byte, value), whether they also go into the switch matrix, the switches set
// closed, the switches set open, and the table's toy.
constexpr GameInitRow kGameInit[] = {
    Row(4, {{4, 0x11}}, false, {63, 72, 74}, {51, 55}),
    Row(11, {{2, 0x7F}}, false, {}, {31, 36, 37}),
    Row(12, {{2, 0x7F}, {3, 0x01}}, false, {}, {31, 36, 37, 41, 56}),
    Row(13, {{2, 0xFF}, {3, 0x3B}, {5, 0x0C}}, false, {}, {31, 38, 44, 45, 46, 47, 48}, Toy::Motor),
    Row(18, {{2, 0x3F}, {4, 0xF0}}, false, {}, {31, 36, 52}),
    Row(19, {{2, 0x3F}}, false, {43}, {16, 31, 42, 44}),
    Row(20, {{2, 0x48}}, false, {56, 57, 58}, {34, 37}),
    Row(21, {{2, 0x3F}, {3, 0x06}}, false, {78}, {31, 32, 33, 34, 35, 36, 42, 43, 74, 75, 76, 77, 78}),
    Row(22, {{6, 0x3F}, {7, 0x7F}, {8, 0xFF}}, false, {15, 16, 17, 26, 55},
        {72, 73, 74, 75, 76, 81, 83, 84, 85, 87}),
    Row(23, {{2, 0x7F}}, false, {32, 33, 34, 35}, {31, 36, 37}),
    Row(25, {{2, 0x7F}, {3, 0x03}}, false, {32, 33, 34, 35, 71, 77, 78}, {31, 36, 37, 41, 42}),
    Row(27, {{2, 0xBF}, {3, 0xFF}, {5, 0x08}}, false, {22, 24, 32, 33, 34, 35, 42, 46, 47, 48},
        {31, 36, 38, 41, 43, 44, 45}, Toy::Rothwyn4094),
    Row(31, {{0, 0x02}, {2, 0xFF}, {3, 0xFF}}, true, {32, 33, 34, 35}, {}),
    Row(32, {{2, 0xFF}, {3, 0xFF}, {5, 0x7F}}, false, {},
        {31, 32, 33, 34, 35, 36, 37, 38, 41, 42, 43, 44, 45, 46, 47, 48, 61, 62, 63, 64, 65, 66, 67}),
    Row(34, {{5, 0xBF}, {7, 0x60}}, false, {76, 77, 78}, {61, 62, 63, 64, 65, 66, 68, 86, 87}),
    Row(40, {{7, 0x1F}}, false, {56, 57, 58}, {81, 82, 83, 84, 85}),
    Row(42, {{2, 0x7F}, {3, 0x07}, {4, 0xE0}, {5, 0x3F}, {6, 0x3F}, {7, 0x30}}, true, {}, {},
        Toy::Jesmondale4094),
    Row(45, {}, false, {15, 16, 17, 32, 33}, {}),
    Row(49, {}, false, {16, 17, 18}, {}),
    Row(50, {}, false, {16, 17, 18}, {}),
    Row(52, {{0, 0x02}, {1, 0x10}, {2, 0x7F}, {3, 0xCF}}, false, {},
        {12, 25, 31, 36, 37, 41, 42, 43, 44, 47, 48}),
    Row(53, {{2, 0x7F}, {3, 0x07}}, false, {}, {31, 36, 37, 41, 42, 43}),
    Row(58, {{4, 0x7C}, {7, 0x18}}, false, {15, 16, 17, 84}, {53, 54, 55, 56, 57, 84, 85}),
    Row(59, {{4, 0x7F}, {6, 0x07}, {7, 0x02}}, false, {41, 42, 43, 44, 81},
        {51, 52, 53, 54, 55, 56, 57, 71, 72, 73, 82}),
    Row(61, {{4, 0x07}}, false, {76, 77, 78}, {51, 52, 53}),
    Row(66, {{0, 0xE0}, {2, 0x1F}}, false, {}, {16, 17, 18, 31}),
    Row(68, {{0, 0x12}, {3, 0x1F}}, false, {}, {12, 41}),
    Row(72, {{2, 0xDF}, {3, 0xE3}}, false, {32, 33, 34, 35}, {31, 37, 38, 41, 42, 46, 47, 48}),
    Row(73, {{4, 0xF8}, {5, 0x6E}, {6, 0x3F}, {7, 0x7F}}, false, {81, 82, 83, 84, 85, 86},
        {54, 55, 56, 57, 58, 62, 63, 64, 66, 67, 71, 72, 73, 74, 75, 76, 77, 87}),
    Row(75, {{2, 0x01}}, false, {16, 17, 18}, {31}),
    Row(82, {{2, 0x07}, {6, 0x7F}, {7, 0x01}}, false, {22, 25, 26, 27, 82},
        {31, 32, 33, 71, 72, 73, 74, 75, 76, 77, 81}),
    Row(83, {}, false, {15, 16, 17, 32, 33}, {}),
    Row(84, {}, false, {15, 16, 17, 32, 33}, {}),
    Row(86, {{3, 0x1F}, {4, 0xE0}, {5, 0x27}}, true, {42, 43, 44, 45}, {}),
    Row(90, {{2, 0x07}, {6, 0x7F}, {7, 0x01}}, false, {22, 25, 26, 27, 82},
        {31, 32, 33, 71, 72, 73, 74, 75, 76, 77, 81}),
    Row(107, {{2, 0x3F}, {3, 0x1F}, {4, 0x07}}, false, {},
        {31, 32, 33, 34, 35, 36, 41, 42, 43, 45, 51, 52, 53}),
};

// Null before the first WpcToys_Select and for a table without a row. It points into the constant
// table, so it never dangles.
const GameInitRow* gCurrent = nullptr;

const GameInitRow* FindRow(int tableId) {
    for (const GameInitRow& r : kGameInit)
        if (r.TableId == tableId) return &r;
    return nullptr;
}

// Volume command 96..111 sets the music channel's volume while channel 3 plays one of the listed
// commands.
template <int... Commands> int Channel3Volume(int, int level, int command) {
    // The fold is true when the channel's command equals one of the template's numbers:
    // Channel3Volume<4, 14> accepts 4 or 14. The result is 0 when the volume was set here and 1
    // when nothing was done.
    const EmuSoundChannel& ch = Emu_SoundChannels[3];
    if (!ch.Stopped && ((ch.Command == Commands) || ...) && command >= 96 && command <= 111) {
        Emu_SetChannelVolume(3, level);
        return 0;
    }
    return 1;
}

struct VolumeRow {
    int16_t TableId;
    WpcSoundVolumeFn Hook;
};

// Independent of kGameInit: table 14 has a volume hook but no starting switches there.
constexpr VolumeRow kVolume[] = {
    {4, WpcShared_OnSoundVolume},   {14, WpcShared_OnSoundVolume}, {20, Nethrecomb_OnSoundVolume},
    {22, WpcShared_OnSoundVolume},  {34, WpcShared_OnSoundVolume}, {40, WpcShared_OnSoundVolume},
    {45, Channel3Volume<15, 8, 5>}, {49, Channel3Volume<4, 14>},   {50, Channel3Volume<12, 1>},
    {58, WpcShared_OnSoundVolume},  {59, Adapter_AcceptVolume},    {61, WpcShared_OnSoundVolume},
    {75, WpcShared_OnSoundVolume},  {82, Channel3Volume<4, 14>},   {83, Channel3Volume<15, 8, 5>},
    {84, Channel3Volume<15, 8, 5>}, {90, Channel3Volume<4, 14>},
};

// Covers sixteen commands from first on, so first = 32 takes 32 to 47, and only while
// MachineGameOver is nonzero. The command only selects the rule; the volume set is level.
int MusicVolumeWhileReady(int level, int command, int first) {
    if (EmuHW.MachineGameOver && command >= first && command <= first + 15) {
        Emu_SetChannelVolume(3, level);
        return 0;
    }
    return 1;
}

// ---- Zephrymoor ----
void SetMotorSwitches() {
    // Position 0 leaves both switches off, 5 sets only 63, 6 sets both (6 % 4 is 2) and 34 sets
    // only 64. The position must not be negative here, which the wrap in
    // Zephrymoor_OnSolenoidBank3 ensures.
    const int p = Zephrymoor_Motor.Position;
    RomAdapter_SetSwitch(63, p >= 1 && p <= 30);
    RomAdapter_SetSwitch(64, p % 4 == 2 || p % 4 == 3);
}

// ---- The 4094 chains ----
void StoreLamps(int byte, uint8_t latch) {
    EMUIO.Lamps[byte] = latch;
}

void EnableChips(int count) {
    DebugTrace("HC4094 Initialized\n");
    // The Parallel handlers must be wired before this runs: a chip whose output was off reports
    // its present latch at once, without waiting for a clock. A chip already enabled is not
    // reported again.
    for (int k = 0; k < count; ++k) {
        HC4094State& chip = HC4094Chips[k];
        if (chip.OutputEnable == 0 && HC4094HandlerTable[k].Parallel)
            HC4094HandlerTable[k].Parallel(chip.Latch);
        chip.OutputEnable = 1;
    }
}

void WireJesmondale() {
    HC4094_ClearHandlers();
    // Two chains of three: 0 to 1 to 2, and 3 to 4 to 5. QS runs while its chip is being clocked,
    // so the bit is already in the next chip's Data when that chip is clocked after it.
    HC4094HandlerTable[0].QS = [](uint8_t bit) { HC4094Chips[1].Data = bit ? 1 : 0; };
    HC4094HandlerTable[1].QS = [](uint8_t bit) { HC4094Chips[2].Data = bit ? 1 : 0; };
    HC4094HandlerTable[3].QS = [](uint8_t bit) { HC4094Chips[4].Data = bit ? 1 : 0; };
    HC4094HandlerTable[4].QS = [](uint8_t bit) { HC4094Chips[5].Data = bit ? 1 : 0; };
    HC4094HandlerTable[0].Parallel = [](uint8_t v) { StoreLamps(8, v); };
    HC4094HandlerTable[1].Parallel = [](uint8_t v) { StoreLamps(9, v); };
    HC4094HandlerTable[2].Parallel = [](uint8_t v) { StoreLamps(10, v); };
    HC4094HandlerTable[3].Parallel = [](uint8_t v) { StoreLamps(11, v); };
    HC4094HandlerTable[4].Parallel = [](uint8_t v) { StoreLamps(12, v); };
    HC4094HandlerTable[5].Parallel = [](uint8_t v) { StoreLamps(13, v); };
    EnableChips(6);
}

void WireRothwyn() {
    HC4094_ClearHandlers();
    // Two chains of two: 0 to 2, and 1 to 3. The lamp bytes follow the chains, not the chip
    // numbers: 8 and 9 belong to chips 0 and 2, 10 and 11 to chips 1 and 3.
    HC4094HandlerTable[0].QS = [](uint8_t bit) { HC4094Chips[2].Data = bit ? 1 : 0; };
    HC4094HandlerTable[1].QS = [](uint8_t bit) { HC4094Chips[3].Data = bit ? 1 : 0; };
    HC4094HandlerTable[0].Parallel = [](uint8_t v) { StoreLamps(8, v); };
    HC4094HandlerTable[2].Parallel = [](uint8_t v) { StoreLamps(9, v); };
    HC4094HandlerTable[1].Parallel = [](uint8_t v) { StoreLamps(10, v); };
    HC4094HandlerTable[3].Parallel = [](uint8_t v) { StoreLamps(11, v); };
    EnableChips(4);
}

// Reads count chip records (the first count / 9 chips) after clearing all twelve; 1 when they
// were all there.
int LoadChips(EmuStateCursor* cursor, size_t count) {
    // Checked before anything is cleared, so a refused block leaves the chips and the cursor as
    // they were.
    if (!cursor || !cursor->Pos || cursor->Remaining() < count) {
        DebugLog("WPC machine state refused: the shift-register block is short");
        return 0;
    }
    // A 36-byte block fills chips 0 to 3; the clearing keeps old contents out of chips 4 to 11.
    std::memset(HC4094Chips, 0, sizeof(HC4094Chips));
    std::memcpy(HC4094Chips, cursor->Pos, count);
    cursor->Pos += count;
    return 1;
}

} // namespace wpc_toys

// The same function serves every table with a row, so the caller must also select the table, or
// the hook works on another row.
WpcGameInitFn WpcToys_GameInit(int tableId) {
    return wpc_toys::FindRow(tableId) ? WpcToys_ApplyGameInit : nullptr;
}

WpcSoundVolumeFn WpcToys_OnSoundVolume(int tableId) {
    for (const wpc_toys::VolumeRow& r : wpc_toys::kVolume)
        if (r.TableId == tableId) return r.Hook;
    return nullptr;
}

void WpcToys_Select(int tableId) {
    wpc_toys::gCurrent = wpc_toys::FindRow(tableId);
}

int WpcToys_ApplyGameInit() {
    using namespace wpc_toys;
    const GameInitRow* r = gCurrent;
    if (!r) return 1;
    const RomSwitchDefaults d = {std::span<const RomPolarityByte>(r->Polarity.data(), r->PolarityCount),
                                 r->IntoMatrix, std::span<const uint8_t>(r->Closed.data(), r->ClosedCount),
                                 std::span<const uint8_t>(r->Open.data(), r->OpenCount)};
    RomAdapter_ApplySwitchDefaults(d);
    switch (r->Kind) {
    case Toy::Motor:
        SetMotorSwitches();
        break;
    case Toy::Jesmondale4094:
        WireJesmondale();
        break;
    case Toy::Rothwyn4094:
        WireRothwyn();
        break;
    case Toy::None:
        break;
    }
    return 1;
}

int WpcShared_OnSoundVolume(int, int level, int command) {
    return wpc_toys::MusicVolumeWhileReady(level, command, 96);
}

int Nethrecomb_OnSoundVolume(int, int level, int command) {
    return wpc_toys::MusicVolumeWhileReady(level, command, 32);
}

// Switches 63 and 64 keep their state here; the next bank write or GameInit of this table sets
// them from the new position.
void Zephrymoor_ResetMotor() {
    Zephrymoor_Motor = ZephrymoorMotor{0, 0};
}

void Zephrymoor_OnSolenoidBank3(int value) {
    ZephrymoorMotor& m = Zephrymoor_Motor;
    // 0x10 steps forward, 0x20 steps back, and both together hold the position. A repeated byte
    // does not step again: from a last byte of 0, the bytes 0x10, 0x10 move one step, but 0x10,
    // 0x30, 0x10 move two.
    if (value != 0x30) {
        if ((value & 0x10) && m.LastBank != 0x10) ++m.Position;
        if ((value & 0x20) && m.LastBank != 0x20) --m.Position;
    }
    // The remainder of a negative number is negative in C++, hence the added 64: a step back from
    // 0 gives -1 and then 63. A step forward from 63 gives 0.
    m.Position = ((m.Position % 64) + 64) % 64;
    m.LastBank = value;
    wpc_toys::SetMotorSwitches();
}

void Jesmondale_OnSolenoidBank3(int value) {
    const int clock = (value >> 5) & 1;
    // The clock goes first, so an edge uses the Data and Strobe of the byte before: 0x40 followed
    // by 0x60 shifts a 1 into chip 0. The chips go in ascending order because QS fills the Data of
    // a higher chip; in descending order a bit would reach the next chip one clock late.
    for (int k = 0; k < 6; ++k) HC4094_SetClock(k, clock);
    for (int k = 0; k < 6; ++k) HC4094Chips[k].Strobe = static_cast<uint8_t>((value >> 4) & 1);
    // Only the head of each chain takes its data from the board byte; the chips behind it are fed
    // through QS.
    HC4094Chips[0].Data = static_cast<uint8_t>((value >> 6) & 1);
    HC4094Chips[3].Data = static_cast<uint8_t>((value >> 7) & 1);
}

int Wpc4094_SaveGameState(FILE* file) {
    if (!file) return 0;
    uint8_t block[HC4094_STATE_SIZE];
    HC4094_SaveState(block);
    return EmuState_Write(file, block, sizeof(block));
}

int Jesmondale_LoadGameState(EmuStateCursor* cursor, int version) {
    // Images below version 9 are taken to hold no chip block for this table, so nothing is read
    // and the chips keep their contents.
    if (version < 9) return 1;
    return wpc_toys::LoadChips(cursor, HC4094_STATE_SIZE);
}

int Rothwyn_LoadGameState(EmuStateCursor* cursor, int version) {
    // Below version 9 the block has only the four chips that this table wires, 4 * 9 = 36 bytes.
    return wpc_toys::LoadChips(cursor, version < 9 ? 4 * HC4094_RECORD_SIZE : HC4094_STATE_SIZE);
}
