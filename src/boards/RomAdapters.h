#pragma once

// ROM adapters: the small per-game functions that a family's table set-up places into the hook
// slots of EmuHW (GameInit, ReadGameStatus, WriteGameStatus, GetMaxBalls, GetNumPlayers,
// SetAdjustment, GetClockAddress and a few sound, solenoid and state hooks). Through them the
// rest of the program reads and writes a machine's high scores, players and balls in one
// neutral form, the game-status block of EMUIO, without knowing the game ROM.
//
// This header holds what the adapters of every family share: the default bodies of the slots,
// the switch defaults of a GameInit, the block checksum, the current-player rule, packed BCD,
// the display-code initials and the validation before a write-back.

#include <cstddef>
#include <cstdint>
#include <span>

// ---- Default bodies of the hook slots ----
int Adapter_ReturnTrue();
int Adapter_ReturnFalse();
int Adapter_ReturnThree();
void Adapter_DoNothing();
// A byte hook (solenoid bank, auxiliary output) that does nothing.
void Adapter_IgnoreByte(int value);
// An OnSoundVolume hook that lets the simulator handle every volume command (answers 1).
int Adapter_AcceptVolume(int channel, int level, int command);

// ---- Switch defaults of a GameInit ----
// Sets logical switch n to state s (1 closed, 0 open) as a GameInit does: through EmuHW.SwitchMap
// when one is installed (a map entry outside 1..96 skips the switch), else matrix switch n; the
// stored bit is s XOR the switch's polarity bit. Numbers outside 0..119 name no switch and are
// skipped. Answers 1 when a switch was set.
int RomAdapter_SetSwitch(int n, int s);

// One byte of EmuHW.SwitchPolarity: bit k of byte b marks matrix position 8b + k + 1 inverted.
struct RomPolarityByte {
    uint8_t Byte;
    uint8_t Value;
};

// The starting switches of a table: polarity bytes (the others stay as the set-up left them),
// optionally the same bytes stored into the EMUIO switch matrix, then the switches set open and
// the switches set closed, in this order.
struct RomSwitchDefaults {
    std::span<const RomPolarityByte> Polarity;
    bool PolarityIntoMatrix;
    std::span<const uint8_t> Closed;
    std::span<const uint8_t> Open;
};
void RomAdapter_ApplySwitchDefaults(const RomSwitchDefaults& defaults);

// ---- Checksums and scores ----
// The ROMs' block checksum: the complement of the 16-bit sum of the bytes; stored high byte
// first in the two bytes after the block.
uint16_t RomAdapter_BlockChecksum(const uint8_t* block, size_t count);

// Packed BCD, most significant byte first: n bytes of two decimal digits each (a nibble above 9
// counts with its own value). Writing keeps the lowest 2n digits of the value.
uint64_t RomAdapter_ReadBcd(const uint8_t* bytes, int n);
void RomAdapter_WriteBcd(uint8_t* bytes, int n, uint64_t value);

// Initials as text: up to three characters, ending at a zero byte; out gets a terminating zero
// and zeros after a short text.
void RomAdapter_CopyInitials(char out[4], const uint8_t* in);

// The current player and his ball into the game-status block: player p is copied as given; for
// p = 1..4 the ball goes to that player, for any other p the four ball bytes are cleared.
void RomAdapter_ReportPlayer(uint8_t player, uint8_t ball);

// ---- Initials in the display code of some ROMs ----
// 0 blank, 1..10 "0".."9", 11..36 "A".."Z"; other codes and characters pass unchanged.
char RomAdapter_CharFromDisplayCode(uint8_t code);
uint8_t RomAdapter_DisplayCodeFromChar(char c);

// ---- Validation before a write-back ----
// 1 when both the grand champion score and high score 1 are not zero; else logs "Invalid
// hi-score data, skipping storing of data back to emulated memory!" and answers 0.
int RomAdapter_HighScoresValid();
