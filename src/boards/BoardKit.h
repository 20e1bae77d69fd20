#pragma once

// Pieces that the Gottlieb, Data East, Alvin G and Corvexa board drivers share: the CPU-number
// message, the boards' common sound reset, the flipper filter that follows a flipper-enable
// output, edge latches of the coin-door buttons, the dot-matrix planes of the two-plane display
// boards, the event scheduler of the cycle-driven boards and 64-bit fields of the state images.

#include "boards/BoardStateIO.h"

#include "emu/core/EmuHW.h"

#include <cstddef>
#include <cstdio>
#include <cstdint>

// Writes "Illegal cpunumber: %d for Get_Cpu_PC()\n" through DebugTrace; answers 0.
int Board_IllegalCpuNumber(int cpu);

// The sound reset of the simulated sound boards: the core's volume watch cleared, every sound
// channel reset, the music channel 3 when it is below 1 and the channel fade time 1 ms.
void Board_ResetSoundLayer();

// The flipper buttons pass while the machine's flipper-enable output is on; once it has been
// off for `limit` calls in a row all four states read released.
void Board_FilterFlippers(bool enabled, uint32_t& offCount, uint32_t limit, int* a, int* b, int* c, int* d);

// A coin-door button's press and release: answers +1 on a press, -1 on a release, 0 when the
// state (any non-zero value is pressed) did not change since the last call with this latch.
int Board_ButtonEdge(uint32_t& latch, int state);

// The row of a family's table list whose Id is the table id; null when the list has none.
template <typename Row, size_t N> const Row* Board_FindTableRow(const Row (&rows)[N], int tableId) {
    for (const Row& row : rows)
        if (row.Id == tableId) return &row;
    return nullptr;
}

// EmuHW.ScoreBytes limited to 0..8.
int Board_ScoreByteCount();
// High-score entry k: 0 the grand champion, 1..4 high scores 1..4.
EmuScore& Board_HighScoreEntry(int k);
char* Board_HighScoreInitials(int k);

// The index of the lowest (highest) set bit of v; -1 for 0.
int Board_LowestSetBit(uint32_t v);
int Board_HighestSetBit(uint32_t v);

// Places a board's four memory handlers into its CPU context (6502 or 6809 cores).
template <typename Cpu, typename Read8, typename Read16, typename Write8, typename Write16>
void Board_InstallMemory(Cpu& cpu, Read8 read8, Read16 read16, Write8 write8, Write16 write16) {
    cpu.Read8 = read8;
    cpu.Read16 = read16;
    cpu.Write8 = write8;
    cpu.Write16 = write16;
}

// Sets bit `bit` of EMUIO's first system-switch byte to on.
void Board_SetSystemSwitchBit(int bit, bool on);

// Turns two 512-byte RAM planes of a 128 x 32 board (or 1,536-byte planes of the 192 x 64 board)
// into EMUIO's shade planes: byte i of planes 0 and 1 is byte i of `a`, plane 2 byte i of `b`,
// each with its bit order reversed. A dot lit in `a` has intensity 2, one lit only in `b` 1.
void Board_TwoPlanesToShades(const uint8_t* a, const uint8_t* b, int count);

// The 64-bit fields of the stored board blocks, in the image's byte order.
void Board_WriteU64(BoardStateWriter& w, uint64_t v, bool otherOrder);
uint64_t Board_ReadU64(BoardStateReader& r, bool otherOrder);

// Writes the pieces one after the other to a state file; 0 at the first short write.
struct BoardStatePiece {
    const void* Data;
    size_t Size;
};
int Board_WritePieces(FILE* file, const BoardStatePiece* pieces, int count);

// The event scheduler of the cycle-driven boards (System 80, Alvin G): records with an absolute
// Deadline in CPU cycles, a Period, a repeat flag and an enabled flag (the record type gives
// Enabled(), Repeats() and Disable()). A run fires, in record order, every enabled record whose
// deadline is not after the clock: a repeating record is rescheduled one period after the clock
// (not after its old deadline), a one-shot record is disabled, then fire(record number) runs.
// The next deadline is the earliest of the enabled records (all ones when none is enabled).
template <typename Record, size_t N, typename Fire>
void Board_RunScheduler(Record (&records)[N], uint64_t clock, Fire fire) {
    for (size_t i = 0; i < N; ++i) {
        Record& r = records[i];
        if (!r.Enabled() || r.Deadline > clock) continue;
        if (r.Repeats())
            r.Deadline = clock + r.Period;
        else
            r.Disable();
        fire(static_cast<int>(i));
    }
}

template <typename Record, size_t N> uint64_t Board_NextDeadline(const Record (&records)[N]) {
    uint64_t next = UINT64_MAX;
    for (size_t i = 0; i < N; ++i)
        if (records[i].Enabled() && records[i].Deadline < next) next = records[i].Deadline;
    return next;
}

// The threshold of a CPU run (M6502_RunUntil from a cleared cycle count) that ends at the first
// instruction to reach deadline, the board's clock standing at clock.
inline uint32_t Board_RunThreshold(uint64_t clock, uint64_t deadline) {
    if (deadline <= clock) return 0;
    const uint64_t left = deadline - clock - 1;
    return left > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(left);
}
