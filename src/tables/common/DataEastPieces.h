#pragma once

// What the Data East dot-matrix tables share: the launch in two steps (solenoid 1 takes the
// trough's next ball into the shooter hold and closes switch 15, solenoid 2 launches it) and the
// shade overlay that replaces the display's picture on some screens (their mode music's stack is
// in ModeMusic.h).

#include "engine/ResourceArchive.h"

#include "tables/common/ModeMusic.h"

#include <cstdint>

class CPBBallBase;
class CPBTable;
struct RomStateShow;

// ---- A table's state outside its object ----
struct DataEastGlobals {
    int32_t lastScreenId;
    ModeMusicStack music;
    int32_t trackedBall;
    void Reset() {
        lastScreenId = 0;
        music = {};
        trackedBall = -1;
    }
};

// ---- The machine's state screens ----
// The dot-matrix tables' machines show the tilt, the initials request and the game over as screens
// whose three bytes (a kind, the mark of a screen shown, the screen's number) the follower reads at
// `screenBytes` of the display board's memory; the game-over screen gives way to an attract screen, as a
// screen seen again after a new game would end it. 0 for a state without one (kRomState*).
int DataEastScreenStateShow(int kind, uint32_t screenBytes, RomStateShow* show);

// ---- The shooter hold ----
// The solenoid that takes the trough's next ball into the hold, the switch the held ball closes
// and the solenoid that launches it.
inline constexpr int kDataEastFeedSolenoid = 1;
inline constexpr int kDataEastShooterSwitch = 15;
inline constexpr int kDataEastLaunchSolenoid = 2;

struct DataEastShooter {
    CPBBallBase* ball = nullptr; // the ball waiting for solenoid 2 (null when its tag had none)
    int32_t held = 0;            // 1 while a ball waits

    // Solenoid 1 (on): the trough's next ball into the hold, when none is held, the trough's
    // hold-off is over and a game runs. Solenoid 2 (on) with a ball held: the game's first eject is
    // over, the tilt is forgotten, the ball is launched and the trough's hold-off restarts.
    void OnSolenoid(CPBTable& table, int solenoid, int state);
    // The hold forgotten and switch 15 open.
    void Release();
    // Every ball back into the trough, tagged and first in, first out (so the held ball is the
    // table's own); the hold forgotten. 1.
    int FillTrough(CPBTable& table);
};

// ---- The shade overlay ----
// The overlay image of the resource: its first 6,144 bytes cover the display's shade planes. Null
// (with a log line naming the table) when the resource is missing or shorter than that.
const uint8_t* DataEast_LoadOverlay(RSID overlay, const char* table);
// One update of the overlay: while it is on, or its countdown runs, the image (when there is one)
// covers the display's shade planes; while it is off the countdown runs down.
void DataEast_StepOverlay(const uint8_t* image, int32_t on, int32_t& countdown);
