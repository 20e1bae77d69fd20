#pragma once

// What the Corvexa tables share: the machine's small 15 x 7 dot matrix drawn into a bitmap and its
// texture every frame, the screens that tell the machine's states, the sound of the initials'
// end and the camera's reset beside a ball lock.

#include <cstdint>

// The machine's screens: bytes 0x100 on of the display board's RAM.
inline constexpr uint8_t kCorvexaTilt[3] = {0x02, 0x9B, 0xE1};
inline constexpr uint8_t kCorvexaInitials[3] = {0x02, 0x9B, 0xDD};
inline constexpr uint8_t kCorvexaInitials2[3] = {0x03, 0x9B, 0xDE};
inline constexpr uint8_t kCorvexaInitialsEnd[3] = {0x0C, 0x9B, 0xE4};
inline constexpr uint8_t kCorvexaGameOver[3] = {0x02, 0x9B, 0xF8};

struct BitmapHeader;
class CPBTable;
class CPBTableObject;

struct CorvexaMiniMatrix {
    BitmapHeader* bitmap = nullptr;
    // The colour of a dot lit in 0, 1, 2 or 3 of its three refresh phases.
    uint32_t colours[4] = {0xFF383D40, 0xFF003C96, 0xFF003CC8, 0xFF0046FF};

    // The bitmap the dots are drawn into: taken when it holds at least 15 x 7 pixels of 32 bits
    // (else refused with a log line, and nothing is drawn). 1 when taken.
    int SetBitmap(BitmapHeader* bitmap);
    // The dots into the bitmap (one pixel a dot, coloured by how many of its three refresh phases
    // light it) and the bitmap into its texture; nothing without a bitmap.
    void Render();
};

// 1 when no ball is in play but those the ball lock (a kicker; may be null) holds, and the
// player's multiball camera is off.
int Corvexa_CanResetCamera(CPBTable& table, const CPBTableObject* ballLock);

// The display board's RAM from 0x100 holds the pattern of `count` bytes.
bool Corvexa_Shows(const uint8_t* pattern, int count = 3);
// How a Corvexa machine shows the tilt, the initials entry and the game over (RomStateShow): its
// screen in the display board's RAM; where the table's follower also waits for a sound command,
// that command a few updates after the screen (tiltSound, overSound; -1: none); the game over
// after the initials' end screen where the follower needs that first (initialsEnd, its 3 bytes).
struct RomStateShow;
struct CorvexaShows {
    int tiltSound = -1;
    int overSound = -1;
    const uint8_t* initialsEnd = nullptr;
};
int Corvexa_StateShow(int kind, const CorvexaShows& shows, RomStateShow* show);
// Sound command 31: the initials entry is over (the machine's flag cleared) and its table sound
// plays at the effects' volume.
void Corvexa_InitialsOver();
