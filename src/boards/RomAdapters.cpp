/*
 * Supplies stock hook bodies and converts between a game ROM's data formats and the neutral values
 * in EMUIO. The switch functions work on shared state: RomAdapter_SetSwitch reads the map and
 * polarity in EmuHW and writes the matrix in EMUIO, so both must be in place before it runs. The
 * checksum, BCD and text helpers touch just their arguments.
 */
#include "boards/RomAdapters.h"

#include "emu/core/EmuHW.h"
#include "engine/Log.h"

#include <cstring>

int Adapter_ReturnTrue() {
    return 1;
}
int Adapter_ReturnFalse() {
    return 0;
}
int Adapter_ReturnThree() {
    return 3;
}
void Adapter_DoNothing() {}
void Adapter_IgnoreByte(int) {}
int Adapter_AcceptVolume(int, int, int) {
    return 1;
}

int RomAdapter_SetSwitch(int n, int s) {
    if (n < 0 || n >= EMU_SWITCH_MAP_SIZE) return 0;
    // Map entries count from 1, so an entry of 0 becomes -1 and is skipped below, as is n = 0
    // without a map. Unmapped n = 10 gives m = 9: byte 1, mask 0x02.
    const int m = EmuHW.SwitchMap ? EmuHW.SwitchMap[n] - 1 : n - 1;
    if (m < 0 || m >= EMU_MATRIX_SWITCHES) return 0;
    const uint8_t mask = static_cast<uint8_t>(1u << (m % 8));
    const int bit = ((s ? 1 : 0) ^ ((EmuHW.SwitchPolarity[m / 8] >> (m % 8)) & 1)) & 1;
    uint8_t& byte = EMUIO.Switches[m / 8];
    byte = bit ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
    return 1;
}

void RomAdapter_ApplySwitchDefaults(const RomSwitchDefaults& d) {
    // Polarity goes in first because RomAdapter_SetSwitch reads it for the stored bit. Open runs
    // before Closed, so a number in both lists ends closed.
    for (const RomPolarityByte& p : d.Polarity) {
        if (p.Byte >= sizeof(EmuHW.SwitchPolarity)) continue;
        EmuHW.SwitchPolarity[p.Byte] = p.Value;
        if (d.PolarityIntoMatrix) EMUIO.Switches[p.Byte] = p.Value;
    }
    for (uint8_t n : d.Open) RomAdapter_SetSwitch(n, 0);
    for (uint8_t n : d.Closed) RomAdapter_SetSwitch(n, 1);
}

uint16_t RomAdapter_BlockChecksum(const uint8_t* block, size_t count) {
    uint16_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum = static_cast<uint16_t>(sum + block[i]);
    // Bytes 0x01 and 0x02 sum to 3 and give 0xFFFC; an empty block gives 0xFFFF.
    return static_cast<uint16_t>(~sum);
}

uint64_t RomAdapter_ReadBcd(const uint8_t* bytes, int n) {
    uint64_t value = 0;
    // 0x12 0x34 reads as 12 * 100 + 34 = 1234; 0x1A counts as 10 + 10 = 20.
    for (int i = 0; i < n; ++i) value = value * 100 + (bytes[i] >> 4) * 10 + (bytes[i] & 0x0F);
    return value;
}

void RomAdapter_WriteBcd(uint8_t* bytes, int n, uint64_t value) {
    // Fills from the last byte backwards, lowest pair first: 12345 in two bytes becomes 0x23 0x45.
    for (int i = n - 1; i >= 0; --i) {
        const unsigned pair = static_cast<unsigned>(value % 100);
        value /= 100;
        bytes[i] = static_cast<uint8_t>(((pair / 10) << 4) | (pair % 10));
    }
}

void RomAdapter_CopyInitials(char out[4], const uint8_t* in) {
    std::memset(out, 0, 4);
    for (int i = 0; i < 3 && in[i] != 0; ++i) out[i] = static_cast<char>(in[i]);
}

void RomAdapter_ReportPlayer(uint8_t player, uint8_t ball) {
    EMUIO.CurrentPlayer = player;
    // The cast turns player 0 into 255, so one comparison sends both 0 and numbers above 4 to the
    // clearing branch.
    if (static_cast<uint8_t>(player - 1) <= 3)
        EMUIO.PlayerBall[player - 1] = ball;
    else
        std::memset(EMUIO.PlayerBall, 0, sizeof(EMUIO.PlayerBall));
}

char RomAdapter_CharFromDisplayCode(uint8_t code) {
    if (code == 0) return ' ';
    // Code 1 + 47 is 48, "0"; code 11 + 54 is 65, "A".
    if (code <= 10) return static_cast<char>(code + 47);
    if (code <= 36) return static_cast<char>(code + 54);
    return static_cast<char>(code);
}

uint8_t RomAdapter_DisplayCodeFromChar(char c) {
    if (c == ' ') return 0;
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - 47);
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 54);
    return static_cast<uint8_t>(c);
}

int RomAdapter_HighScoresValid() {
    // Each score is tested as a whole 64-bit value (a sum of its two words could wrap to zero).
    if (EMUIO.ChampionScore.Value() != 0 && EMUIO.HighScores[0].Value() != 0) return 1;
    DebugTrace("Invalid hi-score data, skipping storing of data back to emulated memory!");
    return 0;
}
