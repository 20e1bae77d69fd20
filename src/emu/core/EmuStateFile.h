#pragma once

// The emulator state file: a snapshot of the emulated machine (machine id, the whole EMUIO block
// and the board family's own state, which each family writes and reads itself through
// EmuHW.SaveBoardState and EmuHW.LoadBoardState).
//
// Layout written (version 10, little-endian):
//   "EMUPIN", u16 version; "CSID", u16 machine id, EMUIO (8,492 bytes), the reserved byte;
//   "HWID", the board's section; "ENDEMU".
// The reader also takes images in the other byte order (header "PINEMU"), versions 0 to 10 and
// the tagless legacy WPC image of exactly 76,490 bytes.
//
// A save goes to a temporary file that replaces the state file only once it is complete, so a
// failed save keeps the previous file. A load either takes the whole image or leaves the running
// machine as it was.

#include "emu/core/EmuHW.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct M6809Context;

constexpr int EMU_STATE_VERSION = 10;
// The versions past EMU_STATE_VERSION a later build may plausibly write; a higher one is damage.
constexpr int EMU_STATE_VERSIONS_AHEAD = 4;
constexpr uint32_t EMU_STATE_MAX_SIZE = 0x80000; // most bytes read back from a file
constexpr uint32_t EMU_STATE_LEGACY_SIZE = 76490;
// The machine a state is of. The section "CSID" holds the board's id (maker and board variant),
// which the machines of one board generation share; the state also names its machine: the writer
// puts "MACH" and the machine's short name ("ulvrw_l1", at most 12 characters, zero-padded) into
// the first 16 of the EMUIO block's reserved bytes (into the block itself, so that the file holds
// the block as it is), and the reader refuses a state that names another machine. A state without
// the name (written before states named their machine) is taken on its board's id.
constexpr uint32_t kEmuStateMachineTagAt = 8092; // the EMUIO block's reserved bytes
constexpr uint32_t kEmuStateMachineTagSize = 16;
constexpr char kEmuStateMachineMark[] = "MACH";

// One byte kept beside EMUIO; Emu_Reset clears it, the state file saves and restores it.
extern uint8_t Emu_StateReservedByte;
// The image read from a file, and the version of the image being loaded.
extern uint8_t EmuState_Buffer[EMU_STATE_MAX_SIZE];
extern int EmuState_HeaderVersion;

int Emu_SaveState();
// The image Emu_SaveState writes, into out instead of the state file; 0 when the board's writer
// fails (out is then empty).
int Emu_SaveStateImage(std::vector<uint8_t>* out);
int Emu_LoadState();
int Emu_LoadStateFromResource(int32_t rsid);
int Emu_LoadStateFromBuffer(const void* image, uint32_t size);

// Why the last Emu_LoadStateFromBuffer refused its image (None after one it took).
enum class EmuStateFault : uint8_t {
    None,
    Empty,         // no bytes
    NotAState,     // it begins with neither header tag and is no tagless WPC image
    NewerVersion,  // a version a little above EMU_STATE_VERSION (a later build's)
    BadVersion,    // a version far past any a build writes: a damaged header
    BadTag,        // a section's tag is not where this layout has it
    OtherMachine,  // the state of another machine (its machine id is not the running one's)
    CutShort,      // it ends inside a section
    BoardSection,  // the board's section does not read as the running board's
    NoEndTag,      // the board's section is not followed by the end tag
    NoLegacyBoard, // a tagless image, which only a WPC machine reads
    TooLong,       // bytes follow its end tag
};
struct EmuStateRefusal {
    EmuStateFault fault = EmuStateFault::None;
    const char* section = ""; // where it stopped: "header", "CSID", "EMUIO", "HWID", "board", "end"
    int version = 0;          // the image's version (header read)
    uint16_t machineFound = 0, machineWanted = 0; // OtherMachine
    // OtherMachine of the same id: the machine's name in the state and the running one's ("ulvrw_l1").
    char nameFound[kEmuStateMachineTagSize] = {}, nameWanted[kEmuStateMachineTagSize] = {};
    uint32_t extraBytes = 0; // TooLong: the bytes after the end tag
};
const EmuStateRefusal& Emu_LastStateRefusal();
// The EMUIO section by version; 0 (EMUIO untouched) when the section runs past the end.
int Emu_LoadEmuio(EmuStateCursor* cursor, int version);
int Emu_LoadStateReservedByte(EmuStateCursor* cursor, int version);
// Exchanges the bytes of the multi-byte EMUIO fields (scores, timers, segment words).
void Emu_SwapEmuioBytes();

// Reads n bytes at the cursor into out and advances it; 0 (nothing read) past the end.
int EmuState_Read(EmuStateCursor* cursor, void* out, size_t n);
// Writes n bytes to the open state file; 0 on a short write.
int EmuState_Write(FILE* file, const void* data, size_t n);

// What the legacy image reader needs of the WPC board: its two step bytes, its tick counter, its
// 64 KiB address space, its 6809 context and its version-1 state reader. The WPC board installs
// it; without it a legacy image is refused.
struct EmuLegacyWpcBoard {
    uint8_t* ControlByte; // the control byte handed to the 6809 step
    uint8_t* StepResult;  // the last result byte of the 6809 step
    uint32_t* TickCounter;
    uint8_t* AddressSpace; // 65,536 bytes
    M6809Context* Cpu;
    int (*LoadBoardState)(EmuStateCursor* cursor, int version); // Wpc_LoadBoardState
};
void Emu_SetLegacyWpcBoard(const EmuLegacyWpcBoard* board);
