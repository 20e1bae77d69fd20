/*
 * Awards goals from timed lamps, switches and the number of balls, and rewrites some sound
 * commands on their way. The periodic pass of CheckForGoals refreshes and ages the lamp windows
 * and hold timers; CheckSwitch, reached for arguments of 0 or more, reads those windows as the
 * last pass left them. The remembered music command is a global that the constructor sets back to
 * 0.
 */
#include "tables/other/Millbrecken.h"

#include "emu/core/SoundChannels.h"
#include "platform/FrameTiming.h"

int32_t gMillbreckenMusic = 0;

namespace millbrecken {

constexpr RSID kPackage = 0x0E00;
constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableMillbrecken",
            .tableId = 5,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .attractChoices = 4,
            .emuSamples = 3589,
            .switchGoals = 1},
    .detector = kDetectLamps,
    .forms = kOtherEffectFade | kOtherKnockerVoice,
};

constexpr RSID kDisplayTexture = RomRsid(0x0DFB, 0x4F);

// One goal for a range of lamps, both ends included, that must stay lit together for the given
// time.
struct Hold {
    int goal;
    int first, last; // lamps
    int32_t ms;
};
constexpr Hold kHolds[3] = {{2, 14, 14, 1000}, {4, 24, 26, 2000}, {6, 32, 34, 3000}};

// A countdown in ms one update on, not below 0.
void CountDown(int32_t& ms) {
    // Stopping at exactly 0 matters, because CheckSwitch tests windows with == 0 as well as > 0.
    if (ms > 0) ms = ms > gFrameTimeMs ? ms - gFrameTimeMs : 0;
}

} // namespace millbrecken

CPBTableMillbrecken::CPBTableMillbrecken(int) : CPBOtherBoardTable(millbrecken::kProfile) {
    gMillbreckenMusic = 0;
}

const RomTableProfile& CPBTableMillbrecken::Profile() {
    return millbrecken::kProfile.rom;
}

int CPBTableMillbrecken::Init() {
    // (An attract state that the definition took away stays away.)
    if (mAttractStateRsid != 0) DrawAttractState();
    return CPBOtherBoardTable::Init();
}

int CPBTableMillbrecken::OnInit() {
    SetObjectTexture("VisibleDMD", 1, millbrecken::kDisplayTexture);
    return 1;
}

int CPBTableMillbrecken::OnBallDrained(CPBBallBase*) {
    return CPBOtherBoardTable::OnBallDrained(nullptr);
}

int CPBTableMillbrecken::FilterSoundCommand(int command) {
    switch (command) {
    case 0x00:
    case 0x0B:
    case 0xBE:
    case 0xBF:
        Emu_ResetSoundChannels();
        return -1;
    case 0x0C:
    case 0x0D:
        gMillbreckenMusic = command;
        return command;
    case 0x0E:
        return gMillbreckenMusic;
    default:
        return command;
    }
}

void CPBTableMillbrecken::CheckForGoals(int argument) {
    using namespace millbrecken;
    if (argument >= 0) {
        CheckSwitch(argument);
        return;
    }
    // Refreshed before the countdown, so a lit lamp 48 leaves 984 after a 16 ms frame and its full
    // time starts to run when it goes dark.
    if (IsLampOn(48)) mLamp48Window = 1000;
    if (IsLampOn(46)) mLamp46Window = 200;
    if (IsLampOn(47)) mLamp47Window = 200;
    for (int32_t* window : {&mLamp48Window, &mLamp46Window, &mLamp47Window}) CountDown(*window);

    for (int i = 0; i < 3; ++i) {
        const Hold& h = kHolds[i];
        bool lit = true;
        for (int lamp = h.first; lamp <= h.last; ++lamp) lit = lit && IsLampOn(lamp);
        int32_t& hold = mHolds[i];
        // A hold of 0 means not running: the first lit pass loads the time and later ones
        // subtract. For lamp 14 at 20 ms a frame, the goal comes 50 passes after the load; if the
        // lamp stays lit, the timer then starts anew.
        if (!lit) {
            hold = 0;
        } else if (hold == 0) {
            hold = h.ms;
        } else {
            hold -= gFrameTimeMs;
            if (hold <= 0) {
                hold = 0;
                Goal(h.goal);
            }
        }
    }

    const int balls = CountActiveBalls();
    if (balls == 3) Goal(3);
    if (balls == 0) {
        bool pattern = IsLampOn(63);
        for (int lamp = 8; lamp <= 13; ++lamp) pattern = pattern && IsLampOn(lamp);
        for (int lamp = 49; lamp <= 57; ++lamp) pattern = pattern && IsLampOn(lamp);
        for (int lamp = 58; lamp <= 62; ++lamp) pattern = pattern && !IsLampOn(lamp);
        if (pattern) Goal(9);
    }
}

void CPBTableMillbrecken::CheckSwitch(int a) {
    if (mLamp48Window > 0 && a == 32) Goal(0);
    const bool lane = a >= 17 && a <= 23;
    if (!lane && !((a == 14 || a == 15) && IsLampOn(14))) return;
    int lit = 0;
    // Lane switch a belongs to lamp a - 1, which is left out, so the six other lamps must be lit.
    // For switches 14 and 15 no lamp is left out, and any six of the seven are enough.
    for (int lamp = 16; lamp <= 22; ++lamp)
        if (!(lane && lamp == a - 1) && IsLampOn(lamp)) ++lit;
    if (lit < 6) return;
    Goal(1);
    // Goals 8 and 5 exclude each other: one window must be open and the other run out.
    if (mLamp47Window > 0 && mLamp46Window == 0) Goal(8);
    if (mLamp46Window > 0 && mLamp47Window == 0) Goal(5);
    if (a == 20) {
        Goal(7);
    } else if (a == 14 || a == 15) {
        // Demands the same six lamps that switch 20 needs, which skips its own lamp 19.
        bool six = true;
        for (int lamp : {16, 17, 18, 20, 21, 22}) six = six && IsLampOn(lamp);
        if (six) Goal(7);
    }
}
