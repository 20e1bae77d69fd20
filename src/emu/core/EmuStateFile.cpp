/*
 * Saves the emulated machine's state as a tagged image and loads it back, undoing a load that
 * fails. An image holds a header with a version, a CSID section with the machine id, the EMUIO
 * block and one reserved byte, a HWID section written by the board, and an end tag. Emu_LoadState
 * and Emu_LoadStateFromResource both end in Emu_LoadStateFromBuffer, which takes a backup, reads
 * the sections in order and then drops or restores that backup. Both savers share WriteImage. The
 * loaders share EmuHW.StateByteSwapped, which the header sets and later reads depend on, and
 * gRefusal, which keeps the reason for a failure.
 */
#include "emu/core/EmuStateFile.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"

#include "emu/cpu/M6809.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/ResourceArchive.h"
#include "host/FileReplace.h"

#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// The EMUIO block is stored byte for byte as held in memory, and files are little-endian.
static_assert(std::endian::native == std::endian::little,
              "the state file layout assumes a little-endian host");

// Stored right after the EMUIO block; in versions 0 and 1 it is byte 4 of a 16-byte record
// instead.
uint8_t Emu_StateReservedByte = 0;
uint8_t EmuState_Buffer[EMU_STATE_MAX_SIZE];
// Set from a recognised header and put back if that load fails; a legacy image, having no such
// header, leaves it as it was.
int EmuState_HeaderVersion = 0;

namespace {

// Non-null only while Emu_SaveState or Emu_LoadState has its stream open; both reset it after
// closing.
FILE* EmuState_File = nullptr;

EmuLegacyWpcBoard gLegacyBoard;
bool gHasLegacyBoard = false;

// An image that starts with this tag has its multi-byte numbers in the opposite byte order. It is
// only read: WriteImage writes kTagHeader.
constexpr char kTagSwapped[] = "PINEMU";
constexpr char kTagHeader[] = "EMUPIN";
constexpr char kTagEnd[] = "ENDEMU";
constexpr char kTagCsid[] = "CSID";
constexpr char kTagHwid[] = "HWID";

// 65,536 bytes, all that a 16-bit address can reach.
constexpr size_t kLegacyAddressSpace = 0x10000;

uint16_t Swap16(uint16_t v) {
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}
uint32_t Swap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
// Builds the value from single bytes, so the pointer needs no alignment: bytes 09 00 give 9.
uint16_t LE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t LE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A tag read from the image: exactly the tag's bytes (a zero byte inside fails it).
bool ReadTag(EmuStateCursor* c, const char* tag) {
    // Room for 8 bytes, so a tag passed in may not be longer; the longest used here has 6.
    uint8_t bytes[8];
    const size_t n = std::strlen(tag);
    if (!EmuState_Read(c, bytes, n)) return false;
    return std::memcmp(bytes, tag, n) == 0;
}

bool WriteU16(FILE* f, uint16_t v) {
    // Low byte first, the order LE16 reads back: 0x0109 is written as 09 01.
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    return EmuState_Write(f, b, 2);
}

// ---- Older layouts of the EMUIO section ----
enum class AlphaLayout { None, TwoRows16, ThreeRows16TwoLoaded, ThreeRows20 };

// Says where each field of an old EMUIO section lies, as byte offsets from the section's start.
// The byte counts give the stored size of arrays whose length changed between versions; arrays
// without a count are read at their present size. An entry must keep every offset plus its length
// within size, as that is all Emu_LoadEmuio checks before the copy.
struct OldLayout {
    size_t size;
    int lamps, lampBytes;
    int solenoids, prevSolenoids;
    int switches, switchBytes;
    int systemSwitches, systemSwitchBytes;
    int dmd; // 1,536 bytes
    int gi;
    int playerScores, playerBall, currentPlayer;
    // The timers are 32-bit, so openTimer lies 4 * timerCount bytes after closeTimer: for version
    // 2, 1680 + 4 * 64 = 1936.
    int closeTimer, openTimer, timerCount;
    int alpha;
    AlphaLayout alphaLayout;
    int dotCharacters; // -1 none
};

// Has neither segment data nor dot characters; what follows the open timers, from 1936 + 256 =
// 2192 up to 2256, is skipped.
constexpr OldLayout kLayout01 = {
    2256, 4, 8, 12, 20, 28, 8, 36, 2, 38, 1574, 1640, 1672, 1676, 1680, 1936, 64, -1, AlphaLayout::None, -1};
constexpr OldLayout kLayout2 = {2896,
                                1,
                                10,
                                11,
                                19,
                                27,
                                8,
                                35,
                                4,
                                39,
                                1575,
                                1640,
                                1672,
                                1676,
                                1680,
                                1936,
                                64,
                                2192,
                                AlphaLayout::TwoRows16,
                                2256};
constexpr OldLayout kLayout3 = {3028,
                                1,
                                10,
                                11,
                                19,
                                27,
                                10,
                                37,
                                4,
                                41,
                                1577,
                                1644,
                                1676,
                                1680,
                                1684,
                                2004,
                                80,
                                2324,
                                AlphaLayout::TwoRows16,
                                2388};
// Three rows of 16 two-byte segments take 96 bytes, which puts the dot characters at 2324 + 96 =
// 2420, against 2388 with two rows in version 3.
constexpr OldLayout kLayout45 = {3060,
                                 1,
                                 10,
                                 11,
                                 19,
                                 27,
                                 10,
                                 37,
                                 4,
                                 41,
                                 1577,
                                 1644,
                                 1676,
                                 1680,
                                 1684,
                                 2004,
                                 80,
                                 2324,
                                 AlphaLayout::ThreeRows16TwoLoaded,
                                 2420};
constexpr OldLayout kLayout6 = {3216,
                                1,
                                12,
                                13,
                                21,
                                29,
                                12,
                                41,
                                4,
                                45,
                                1581,
                                1648,
                                1680,
                                1684,
                                1688,
                                2072,
                                96,
                                2456,
                                AlphaLayout::ThreeRows20,
                                2576};
// The offsets equal those of version 6; only the size differs, so the 3872 - 3216 = 656 added
// bytes at the end are skipped.
constexpr OldLayout kLayout7 = {3872,
                                1,
                                12,
                                13,
                                21,
                                29,
                                12,
                                41,
                                4,
                                45,
                                1581,
                                1648,
                                1680,
                                1684,
                                1688,
                                2072,
                                96,
                                2456,
                                AlphaLayout::ThreeRows20,
                                2576};
// The display area grew to 6189 - 45 = 6144 bytes, four times 1,536, which moves every later field
// up by 4608. Only its first 1,536 bytes are loaded.
constexpr OldLayout kLayout8 = {8480,
                                1,
                                12,
                                13,
                                21,
                                29,
                                12,
                                41,
                                4,
                                45,
                                6189,
                                6256,
                                6288,
                                6292,
                                6296,
                                6680,
                                96,
                                7064,
                                AlphaLayout::ThreeRows20,
                                7184};

// Null means there is no old layout: version 9 and later store the EMUIO block as it is in memory.
// Emu_LoadEmuio turns down negative versions itself.
const OldLayout* LayoutOf(int version) {
    switch (version) {
    case 0:
    case 1:
        return &kLayout01;
    case 2:
        return &kLayout2;
    case 3:
        return &kLayout3;
    case 4:
    case 5:
        return &kLayout45;
    case 6:
        return &kLayout6;
    case 7:
        return &kLayout7;
    case 8:
        return &kLayout8;
    default:
        return nullptr;
    }
}

// Copies the fields an old section has into EMUIO. The caller must have checked that l.size bytes
// are there and cleared EMUIO, since fields and array tails the layout lacks are not touched here.
// Numbers are copied in the file's byte order; Emu_LoadEmuio swaps them afterwards.
void LoadOldLayout(const uint8_t* s, const OldLayout& l, int version) {
    EmuIOBlock& io = EMUIO;
    // The value sits in the word's low byte, whose place depends on the byte order: 1 is stored as
    // 00 00 00 01 in a swapped image, so s[3], and as 01 00 00 00 otherwise, so s[0].
    if (version <= 1)
        io.HealthLED = EmuHW.StateByteSwapped ? s[3] : s[0]; // a 4-byte word
    else
        io.HealthLED = s[0];
    std::memcpy(io.Lamps, s + l.lamps, l.lampBytes);
    std::memcpy(io.Solenoids, s + l.solenoids, sizeof(io.Solenoids));
    std::memcpy(io.PrevSolenoids, s + l.prevSolenoids, sizeof(io.PrevSolenoids));
    std::memcpy(io.Switches, s + l.switches, l.switchBytes);
    std::memcpy(io.SystemSwitches, s + l.systemSwitches, l.systemSwitchBytes);
    std::memcpy(io.DmdShades, s + l.dmd, 1536);
    std::memcpy(io.GI, s + l.gi, sizeof(io.GI));
    std::memcpy(io.PlayerScores, s + l.playerScores, sizeof(io.PlayerScores));
    std::memcpy(io.PlayerBall, s + l.playerBall, sizeof(io.PlayerBall));
    io.CurrentPlayer = s[l.currentPlayer];
    // Loads 64, 80 or 96 timers depending on the version; the rest of the array keeps the zeros it
    // was cleared to.
    std::memcpy(io.SwitchCloseTimer, s + l.closeTimer, sizeof(int32_t) * l.timerCount);
    std::memcpy(io.SwitchOpenTimer, s + l.openTimer, sizeof(int32_t) * l.timerCount);
    switch (l.alphaLayout) {
    case AlphaLayout::None:
        break;
    // Each position holds two 2-byte rows, a stride of 4: position 3, row 1 is read from alpha +
    // 14. The third row in memory stays zero.
    case AlphaLayout::TwoRows16:
        for (int p = 0; p < 16; ++p)
            for (int r = 0; r < 2; ++r) std::memcpy(&io.AlphaSegments[p][r], s + l.alpha + 4 * p + 2 * r, 2);
        break;
    // The stride is 6 because the file has three rows per position, yet only the first two are
    // copied: position 3, row 1 is at alpha + 20, and the 2 bytes after it are passed over.
    case AlphaLayout::ThreeRows16TwoLoaded:
        for (int p = 0; p < 16; ++p)
            for (int r = 0; r < 2; ++r) std::memcpy(&io.AlphaSegments[p][r], s + l.alpha + 6 * p + 2 * r, 2);
        break;
    // Here the file's array has the same shape as the one in memory, 20 positions of three rows or
    // 120 bytes, so one copy does.
    case AlphaLayout::ThreeRows20:
        std::memcpy(io.AlphaSegments, s + l.alpha, sizeof(io.AlphaSegments));
        break;
    }
    if (l.dotCharacters >= 0) std::memcpy(io.DotCharacters, s + l.dotCharacters, sizeof(io.DotCharacters));
}

// ---- Rolling back a failed load ----
// Everything a load may change, taken before it starts and put back when it fails.
struct LoadBackup {
    EmuIOBlock emuio;
    uint8_t reservedByte;
    int32_t enterInitials;
    int32_t gameOver;
    int32_t byteSwapped;
    int headerVersion;
    // The board's own state, as its SaveBoardState writes it (null: not taken).
    char* board;
    size_t boardSize;
    // The legacy reader's WPC fields.
    bool legacyTaken;
    uint8_t controlByte;
    uint8_t stepResult;
    uint32_t tickCounter;
    M6809Context cpu;
};

// There is just one backup, so a load must not start inside another.
LoadBackup gBackup;
uint8_t gAddressSpaceBackup[kLegacyAddressSpace];

// Takes the parts that any load can change. The board and legacy parts are only marked as not
// taken, and are added by TakeBoardBackup and TakeLegacyBackup just before those parts are at
// risk. The board pointer is overwritten without a free, which relies on the previous load having
// ended in DropBackup.
void TakeBackup() {
    std::memcpy(&gBackup.emuio, &EMUIO, sizeof(EMUIO));
    gBackup.reservedByte = Emu_StateReservedByte;
    gBackup.enterInitials = EmuHW.MachineEnterInitials;
    gBackup.gameOver = EmuHW.MachineGameOver;
    gBackup.byteSwapped = EmuHW.StateByteSwapped;
    gBackup.headerVersion = EmuState_HeaderVersion;
    gBackup.board = nullptr;
    gBackup.boardSize = 0;
    gBackup.legacyTaken = false;
}

// Keeps the board's state as its own writer writes it, so that a failed load can read it back.
void TakeBoardBackup() {
    // Does nothing if a backup is already held, so a second call can't replace it with a
    // half-loaded state, or if the board has no writer.
    if (gBackup.board || !EmuHW.SaveBoardState) return;
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    if (!f) return;
    // The flag may already describe the image being loaded, while RestoreBackup reads this copy
    // with the flag at 0. It is therefore written under 0 too, and the image's value is put back
    // for the rest of the load.
    const int32_t swapped = EmuHW.StateByteSwapped;
    EmuHW.StateByteSwapped = 0;
    const int ok = EmuHW.SaveBoardState(f);
    EmuHW.StateByteSwapped = swapped;
    // The buffer and size of a memory stream are only dependable after a flush or close, so they
    // are used after this line.
    std::fclose(f);
    if (ok) {
        gBackup.board = buffer;
        gBackup.boardSize = size;
    } else {
        std::free(buffer);
    }
}

// Needs a complete legacy board: the pointers are followed unchecked, and LoadLegacyImage tests
// gHasLegacyBoard first.
void TakeLegacyBackup() {
    gBackup.legacyTaken = true;
    gBackup.controlByte = *gLegacyBoard.ControlByte;
    gBackup.stepResult = *gLegacyBoard.StepResult;
    gBackup.tickCounter = *gLegacyBoard.TickCounter;
    std::memcpy(&gBackup.cpu, gLegacyBoard.Cpu, sizeof(M6809Context));
    std::memcpy(gAddressSpaceBackup, gLegacyBoard.AddressSpace, kLegacyAddressSpace);
}

void DropBackup() {
    std::free(gBackup.board);
    gBackup.board = nullptr;
}

// Puts back whatever parts were taken, then frees the board copy. A part that wasn't taken is left
// alone.
void RestoreBackup() {
    if (gBackup.board && EmuHW.LoadBoardState) {
        // Matches how TakeBoardBackup wrote the copy; the flag from before the load returns
        // further down.
        EmuHW.StateByteSwapped = 0;
        EmuStateCursor c{reinterpret_cast<const uint8_t*>(gBackup.board),
                         reinterpret_cast<const uint8_t*>(gBackup.board) + gBackup.boardSize};
        EmuHW.LoadBoardState(&c, EMU_STATE_VERSION);
    }
    if (gBackup.legacyTaken && gHasLegacyBoard) {
        *gLegacyBoard.ControlByte = gBackup.controlByte;
        *gLegacyBoard.StepResult = gBackup.stepResult;
        *gLegacyBoard.TickCounter = gBackup.tickCounter;
        std::memcpy(gLegacyBoard.Cpu, &gBackup.cpu, sizeof(M6809Context));
        std::memcpy(gLegacyBoard.AddressSpace, gAddressSpaceBackup, kLegacyAddressSpace);
    }
    // Comes after the board's loader, so the saved values stand even if that loader writes to
    // these fields.
    std::memcpy(&EMUIO, &gBackup.emuio, sizeof(EMUIO));
    Emu_StateReservedByte = gBackup.reservedByte;
    EmuHW.MachineEnterInitials = gBackup.enterInitials;
    EmuHW.MachineGameOver = gBackup.gameOver;
    EmuHW.StateByteSwapped = gBackup.byteSwapped;
    EmuState_HeaderVersion = gBackup.headerVersion;
    DropBackup();
}

// ---- Sections ----

EmuStateRefusal gRefusal;

// Always returns false, so a reader can record the reason and fail in one return statement. A
// later call replaces the earlier reason.
bool Refuse(EmuStateFault fault, const char* section) {
    gRefusal.fault = fault;
    gRefusal.section = section;
    return false;
}

// A section's tag: CutShort when the image ends before it, BadTag when other bytes stand there.
bool ReadSectionTag(EmuStateCursor* c, const char* tag, const char* section) {
    if (c->Remaining() < std::strlen(tag)) return Refuse(EmuStateFault::CutShort, section);
    return ReadTag(c, tag) || Refuse(EmuStateFault::BadTag, section);
}

static_assert(kEmuStateMachineTagAt == offsetof(EmuIOBlock, Reserved) &&
                  kEmuStateMachineTagSize <= sizeof(EmuIOBlock::Reserved),
              "a state names its machine in the EMUIO block's reserved bytes");

// The running machine's name as a state names it: the mark, then its short name, zero-padded.
void MachineTag(uint8_t tag[kEmuStateMachineTagSize]) {
    std::memset(tag, 0, kEmuStateMachineTagSize);
    std::memcpy(tag, kEmuStateMachineMark, 4);
    // A short name that doesn't fit is cut to the space after the 4-byte mark, and then no zero
    // follows it.
    std::memcpy(tag + 4, EmuHW.ShortName, strnlen(EmuHW.ShortName, kEmuStateMachineTagSize - 4));
}

// Whether a state of the current layout (its EMUIO block at emuio) names another machine than the
// running one; a state that names none is not another's.
bool NamesAnotherMachine(const uint8_t* emuio) {
    uint8_t own[kEmuStateMachineTagSize];
    MachineTag(own);
    const uint8_t* named = emuio + kEmuStateMachineTagAt;
    // Without the mark the bytes name no machine, so the state is accepted. With it, the whole tag
    // is compared, padding included, so a name that merely begins like the running one still
    // counts as different.
    if (std::memcmp(named, kEmuStateMachineMark, 4) != 0 || std::memcmp(named, own, sizeof own) == 0)
        return false;
    std::memcpy(gRefusal.nameFound, named + 4, kEmuStateMachineTagSize - 4);
    std::memcpy(gRefusal.nameWanted, own + 4, kEmuStateMachineTagSize - 4);
    return true;
}

// Checks that the state belongs to the running machine before EMUIO is touched, then loads the
// block and the reserved byte behind it.
bool LoadCsidSection(EmuStateCursor* c, int version) {
    if (!ReadSectionTag(c, kTagCsid, "CSID")) return false;
    uint8_t id[2];
    if (!EmuState_Read(c, id, 2)) return Refuse(EmuStateFault::CutShort, "CSID");
    uint16_t machine = LE16(id);
    if (EmuHW.StateByteSwapped) machine = Swap16(machine);
    // Kept for the refusal report; a load that succeeds clears them again.
    gRefusal.machineFound = machine;
    gRefusal.machineWanted = Emu_MachineId();
    if (machine != Emu_MachineId()) return Refuse(EmuStateFault::OtherMachine, "CSID"); // another board's
    // Another machine of the same board: the state names it (the current layout's EMUIO).
    if (version >= 9 && c->Remaining() >= sizeof(EmuIOBlock) && NamesAnotherMachine(c->Pos))
        return Refuse(EmuStateFault::OtherMachine, "CSID");
    // With a valid cursor and a version that passed the header check, either call can fail only
    // for lack of bytes, hence the one reason.
    return (Emu_LoadEmuio(c, version) && Emu_LoadStateReservedByte(c, version)) ||
           Refuse(EmuStateFault::CutShort, "EMUIO");
}

bool LoadHwidSection(EmuStateCursor* c, int version) {
    if (!ReadSectionTag(c, kTagHwid, "HWID")) return false;
    // Such a board is expected to have nothing between this tag and the end tag; if bytes are
    // there, ReadEndTag refuses them.
    if (!EmuHW.LoadBoardState) return true;
    TakeBoardBackup();
    // Measured before the board's loader moves the cursor. It still includes the end tag.
    const size_t left = c->Remaining();
    if (EmuHW.LoadBoardState(c, version)) return true;
    // Shorter than the running board's own section (as this program writes it): cut short.
    const bool shorter = version == EMU_STATE_VERSION && gBackup.board && left < gBackup.boardSize;
    return Refuse(shorter ? EmuStateFault::CutShort : EmuStateFault::BoardSection, "board");
}

// The end tag, which ends the state: a state is exactly as long as its machine writes it.
bool ReadEndTag(EmuStateCursor* c) {
    if (c->Remaining() < std::strlen(kTagEnd)) return Refuse(EmuStateFault::CutShort, "end");
    if (!ReadTag(c, kTagEnd)) return Refuse(EmuStateFault::NoEndTag, "end");
    if (c->Remaining() == 0) return true;
    gRefusal.extraBytes = uint32_t(c->Remaining());
    return Refuse(EmuStateFault::TooLong, "end");
}

// Reads the headerless format, picked by its exact size: two board bytes, 64 KB of address space,
// a 16-byte record, the CPU, a version 1 EMUIO section and the board's own data. It writes into
// the live machine as it goes and just returns false on failure, leaving the caller to restore the
// backup.
bool LoadLegacyImage(EmuStateCursor* c) {
    if (!gHasLegacyBoard) return Refuse(EmuStateFault::NoLegacyBoard, "header");
    TakeBoardBackup();
    TakeLegacyBackup();
    gRefusal.fault = EmuStateFault::BoardSection; // what any failure below is
    gRefusal.section = "board";
    uint8_t boardBytes[2];
    if (!EmuState_Read(c, boardBytes, 2)) return false;
    std::memset(gLegacyBoard.AddressSpace, 0, kLegacyAddressSpace);
    if (!EmuState_Read(c, gLegacyBoard.AddressSpace, kLegacyAddressSpace)) return false;
    uint8_t record[16];
    if (!EmuState_Read(c, record, sizeof(record))) return false;
    Emu_StateReservedByte = record[4];
    // The record keeps the tick counter in bytes 8 to 11 and the reserved byte in byte 4; its
    // other bytes are not used.
    uint32_t tick = LE32(record + 8);
    if (EmuHW.StateByteSwapped) tick = Swap32(tick);
    if (!M6809_LoadState(&c->Pos, c->End, gLegacyBoard.Cpu, EmuHW.StateByteSwapped != 0)) return false;
    if (!Emu_LoadEmuio(c, 1)) return false;
    // The control byte, step result and tick counter are stored after this call, so the image's
    // values replace any that the board's loader sets. They are stored even if it fails, as the
    // rollback then resets them.
    const int ok = gLegacyBoard.LoadBoardState(c, 1);
    *gLegacyBoard.ControlByte = boardBytes[0];
    *gLegacyBoard.StepResult = boardBytes[1];
    *gLegacyBoard.TickCounter = tick;
    return ok != 0;
}

// The whole image as Emu_SaveState writes it.
bool WriteImage(FILE* f) {
    bool ok = f && EmuState_Write(f, kTagHeader, 6) && WriteU16(f, EMU_STATE_VERSION);
    // The EMUIO block, its reserved bytes naming the machine.
    MachineTag(EMUIO.Reserved);
    ok = ok && EmuState_Write(f, kTagCsid, 4) && WriteU16(f, Emu_MachineId()) &&
         EmuState_Write(f, &EMUIO, sizeof(EMUIO)) && EmuState_Write(f, &Emu_StateReservedByte, 1);
    ok = ok && EmuState_Write(f, kTagHwid, 4) && (!EmuHW.SaveBoardState || EmuHW.SaveBoardState(f));
    return ok && EmuState_Write(f, kTagEnd, 6);
}

} // namespace

// Reads all n bytes or none: when too few remain it returns 0, and the cursor and the output stay
// unchanged.
int EmuState_Read(EmuStateCursor* cursor, void* out, size_t n) {
    if (!cursor || !cursor->Pos || cursor->Remaining() < n) return 0;
    if (n) std::memcpy(out, cursor->Pos, n);
    cursor->Pos += n;
    return 1;
}

int EmuState_Write(FILE* file, const void* data, size_t n) {
    if (!file) return 0;
    return std::fwrite(data, 1, n, file) == n ? 1 : 0;
}

// Accepts a board only if every pointer in it is set; null or an incomplete one unregisters the
// current board. The structure is copied, so the caller's may go away, but what its pointers lead
// to must outlive the registration.
void Emu_SetLegacyWpcBoard(const EmuLegacyWpcBoard* board) {
    gHasLegacyBoard = board && board->ControlByte && board->StepResult && board->TickCounter &&
                      board->AddressSpace && board->Cpu && board->LoadBoardState;
    if (gHasLegacyBoard)
        gLegacyBoard = *board;
    else
        std::memset(&gLegacyBoard, 0, sizeof(gLegacyBoard));
}

// Reverses the 32-bit scores and timers and the 16-bit segment words in place; nothing else in the
// block is swapped. A second call undoes the first, so run it once for each swapped image. Fields
// that an old layout didn't fill are zero, which swapping doesn't change.
void Emu_SwapEmuioBytes() {
    EmuIOBlock& io = EMUIO;
    auto swapScore = [](EmuScore& s) {
        s.High = Swap32(s.High);
        s.Low = Swap32(s.Low);
    };
    for (EmuScore& s : io.HighScores) swapScore(s);
    swapScore(io.ChampionScore);
    for (EmuScore& s : io.PlayerScores) swapScore(s);
    auto swapTimers = [](int32_t* t, int n) {
        for (int i = 0; i < n; ++i) t[i] = static_cast<int32_t>(Swap32(static_cast<uint32_t>(t[i])));
    };
    swapTimers(io.SwitchCloseTimer, EMU_MATRIX_SWITCHES);
    swapTimers(io.SwitchOpenTimer, EMU_MATRIX_SWITCHES);
    swapTimers(io.SystemSwitchCloseTimer, EMU_SYSTEM_SWITCHES);
    swapTimers(io.SystemSwitchOpenTimer, EMU_SYSTEM_SWITCHES);
    for (auto& position : io.AlphaSegments)
        for (uint16_t& w : position) w = Swap16(w);
}

int Emu_LoadEmuio(EmuStateCursor* cursor, int version) {
    if (!cursor || version < 0) return 0;
    const OldLayout* layout = LayoutOf(version);
    if (!layout && version < 9) return 0;
    const size_t size = layout ? layout->size : sizeof(EmuIOBlock);
    // Tested before anything is cleared, so a section that is too short leaves EMUIO as it was.
    if (!cursor->Pos || cursor->Remaining() < size) return 0;

    // Gives a defined zero to all that an old layout doesn't store.
    std::memset(&EMUIO, 0, sizeof(EMUIO));
    EmuHW.MachineEnterInitials = 0;
    EmuHW.MachineGameOver = 0;
    if (layout)
        LoadOldLayout(cursor->Pos, *layout, version);
    else
        std::memcpy(&EMUIO, cursor->Pos, sizeof(EMUIO));
    // Moves past the whole section, including bytes the old layouts skip, so the next read starts
    // at the reserved byte.
    cursor->Pos += size;
    if (EmuHW.StateByteSwapped == 1) Emu_SwapEmuioBytes();
    return 1;
}

int Emu_LoadStateReservedByte(EmuStateCursor* cursor, int version) {
    if (version == 0 || version == 1) {
        uint8_t record[16];
        if (!EmuState_Read(cursor, record, sizeof(record))) return 0;
        Emu_StateReservedByte = record[4];
        return 1;
    }
    uint8_t b;
    if (!EmuState_Read(cursor, &b, 1)) return 0;
    Emu_StateReservedByte = b;
    return 1;
}

// Returns 1 with the new state in place, or 0 with the backup restored and the reason in gRefusal.
// Empty input is refused before a backup is taken, so there is nothing to undo.
int Emu_LoadStateFromBuffer(const void* image, uint32_t size) {
    const uint8_t* start = static_cast<const uint8_t*>(image);
    int ok = 0;
    gRefusal = EmuStateRefusal{};
    if (!start || size == 0) {
        Refuse(EmuStateFault::Empty, "header");
    } else {
        // Has to precede the header check, which already changes the byte order flag.
        TakeBackup();
        EmuStateCursor c{start, start + size};
        uint8_t header[8];
        bool valid = false;
        int version = 0;
        const bool whole = EmuState_Read(&c, header, sizeof(header));
        if (whole && std::memcmp(header, kTagSwapped, 6) == 0) {
            EmuHW.StateByteSwapped = 1;
            // The version itself is stored swapped: bytes 00 09 read as 0x0900 and become 9.
            version = Swap16(LE16(header + 6));
            valid = version <= EMU_STATE_VERSION;
        } else if (whole && std::memcmp(header, kTagHeader, 6) == 0) {
            EmuHW.StateByteSwapped = 0;
            version = LE16(header + 6);
            valid = version <= EMU_STATE_VERSION;
        }
        gRefusal.version = version;
        if (valid) {
            EmuState_HeaderVersion = version;
            // Runs in the image's order and stops at the first section that fails, so the reason
            // recorded is that section's.
            ok = LoadCsidSection(&c, version) && LoadHwidSection(&c, version) && ReadEndTag(&c);
        } else if (size == EMU_STATE_LEGACY_SIZE) {
            // Starts again from the first byte, as the 8 bytes tried as a header are data in this
            // format.
            c = EmuStateCursor{start, start + size};
            ok = LoadLegacyImage(&c);
        } else if (version > EMU_STATE_VERSION + EMU_STATE_VERSIONS_AHEAD) {
            Refuse(EmuStateFault::BadVersion, "header");
        } else if (version > EMU_STATE_VERSION) {
            Refuse(EmuStateFault::NewerVersion, "header");
        } else {
            // A start of a header tag that the image ends in is a header cut short.
            const size_t n = size < 6 ? size : 6;
            // Compares only the bytes there are. An image of just "EMU" matches the start of a tag
            // and is reported as cut short; three other letters are reported as not a state.
            const bool begun =
                std::memcmp(start, kTagHeader, n) == 0 || std::memcmp(start, kTagSwapped, n) == 0;
            Refuse(!whole && begun ? EmuStateFault::CutShort : EmuStateFault::NotAState, "header");
        }
        if (ok) {
            gRefusal = EmuStateRefusal{};
            DropBackup();
            Emu_ResetSoundChannels();
            Emu_ClearSoundEndWatch();
        } else {
            RestoreBackup();
        }
    }
    DebugTrace(ok ? "Emulation state loaded \n" : "Failed to load Emulation state\n");
    return ok;
}

// The reference is to shared storage that the next Emu_LoadStateFromBuffer overwrites, so copy it
// to keep it. Loads that return before reaching that function, such as when the file can't be
// opened, leave the previous report in place.
const EmuStateRefusal& Emu_LastStateRefusal() {
    return gRefusal;
}

// Needs a resource that is already loaded and unpacked; it doesn't load one itself, and returns 0
// otherwise.
int Emu_LoadStateFromResource(int32_t rsid) {
    ResourceRecord* record = nullptr;
    if (!LookupResource(rsid, &record) || !record || !record->loaded || !record->data ||
        record->unpackedSize == 0)
        return 0;
    return Emu_LoadStateFromBuffer(record->data, record->unpackedSize);
}

int Emu_SaveState() {
    char path[1024];
    if (EmuHW.StateFileName[0] == '\0' || !FileIO_MapPath(EmuHW.StateFileName, path, sizeof(path))) {
        DebugTrace("Failed to create %s state file!\n", EmuHW.StateFileName);
        return 0;
    }
    // Written beside the state file and renamed over it once complete (the board writes through a
    // stream: the image is gathered in memory first).
    HostFileReplace replace;
    if (!Host_ReplaceBegin(&replace, path)) {
        DebugTrace("Failed to create %s state file!\n", EmuHW.StateFileName);
        return 0;
    }
    char* bytes = nullptr;
    size_t size = 0;
    EmuState_File = open_memstream(&bytes, &size);
    FILE* f = EmuState_File;
    bool ok = WriteImage(f);
    // Closing completes the buffer and its size, so it must happen before the write below, and an
    // error in closing counts as a failed save.
    if (f) ok = (std::fclose(f) == 0) && ok;
    EmuState_File = nullptr;
    ok = ok && Host_ReplaceWrite(&replace, bytes, size);
    std::free(bytes);
    // Each replacement that was begun ends here in either a commit or an abort. The abort covers a
    // failed image as well as a failed write.
    if (ok) {
        ok = Host_ReplaceCommit(&replace);
    } else {
        Host_ReplaceAbort(&replace);
    }
    if (!ok) {
        DebugTrace("Failed to save Emulation state\n");
        return 0;
    }
    DebugTrace("Emulation state saved \n");
    return 1;
}

// On failure the vector is left empty, never with part of an image, because it is cleared first
// and filled only once the stream has closed without error.
int Emu_SaveStateImage(std::vector<uint8_t>* out) {
    if (!out) return 0;
    out->clear();
    char* bytes = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&bytes, &size);
    bool ok = WriteImage(f);
    if (f) ok = (std::fclose(f) == 0) && ok;
    if (ok && bytes) out->assign(bytes, bytes + size);
    std::free(bytes);
    return ok ? 1 : 0;
}

int Emu_LoadState() {
    EmuState_File = FileIO_OpenMapped(EmuHW.StateFileName, "rb");
    if (!EmuState_File) {
        DebugTrace("Failed to open %s state file!\n", EmuHW.StateFileName);
        return 0;
    }
    // Stays -1 if seeking fails. Nothing is then read, and the load ends at the check for zero
    // bytes.
    long size = -1;
    if (std::fseek(EmuState_File, 0, SEEK_END) == 0) size = std::ftell(EmuState_File);
    std::fseek(EmuState_File, 0, SEEK_SET);
    // Checked before reading, because the whole file goes into the fixed-size EmuState_Buffer.
    if (size > static_cast<long>(EMU_STATE_MAX_SIZE)) {
        DebugTrace("Emu State File Size (%d) is larger than buffer capactity of (%d)\n",
                   size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size),
                   static_cast<int>(EMU_STATE_MAX_SIZE));
        std::fclose(EmuState_File);
        EmuState_File = nullptr;
        return 0;
    }
    const size_t got =
        size > 0 ? std::fread(EmuState_Buffer, 1, static_cast<size_t>(size), EmuState_File) : 0;
    std::fclose(EmuState_File);
    EmuState_File = nullptr;
    if (got == 0) {
        DebugTrace("Failed to copy the Emu State File into memory!\n");
        return 0;
    }
    // Only the bytes actually read are parsed.
    const int ok = Emu_LoadStateFromBuffer(EmuState_Buffer, static_cast<uint32_t>(got));
    DebugTrace(ok ? "Emulation state loaded \n" : "Failed to load Emulation state\n");
    return ok;
}
