/*
 * Follows a System 3 machine through the texts in its display board's RAM and gives goals from
 * texts, switches, one sound command and one byte of game memory. The base class answers tilt and
 * game over from kTexts, while the initials are handled here because several texts announce them.
 * The skill shot is a small state in mGoalProgress[0] shared by three methods: LaunchBall resets
 * it, CheckForGoals opens and scores it, and OnSolenoid shuts it. The step of the sound series
 * lives in gModule, outside the table object.
 */
#include "tables/gottlieb/Samvrey.h"

#include "boards/GSys3.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ExtBridge.h"

namespace samvrey {

constexpr RSID kPackage = 0x13AA;
constexpr uint32_t kTop = 0x250, kMiddle = 0x2D0, kBottom = 0x310;
constexpr RSID kSkillShotCoilSound = 0x13AD0000;
constexpr int kSkillShotCoil = 7;
Module gModule;

constexpr PBCallbackSetEntry kToys[] = {{kCBSamvreyGlove, GloveSet}, {kCBSamvreyComboLamp, ComboLampSet}};
// The empty third entry is the initials, which ShowsState and StateShow answer themselves.
constexpr GottliebStateTexts kTexts = {.texts = {{{kMiddle, "TILT"}}, {{kTop, "GAME OVER"}}, {}}, .displayCpu = 1};

constexpr GottliebTableProfile kProfile = {
    .rom = {.className = "CPBTableSamvrey",
            .tableId = 87,
            .cpuRom = RomRsid(kPackage, 0),
            .dmdRom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 5039,
            .defaultNvram = RomRsid(kPackage, 3),
            .freeCam = &kRomFreeCamStandard,
            .launchSound = 0x13AD0005,
            .toys = kToys,
            .toyCount = 2,
            .addPlayers = 1},
    .board = kGottliebSys3,
    .schedule = {.gaps = {180, 60, 60}, .length = 50, .addPlayersDelay = 420},
    .forms = kGtbDrainClearsInitials | kGtbShutdownRatio | kGtbPlungerCamera | kGtbMusicFade |
             kGtbThreeBallTrough | kGtbCountFourBalls | kGtbAddPlayersEveryFrame,
    .camera = kGtbCameraNoBallInPlay,
    .playerChange = kGtbPlayerChangeA,
    .texts = &kTexts,
    .launchTiltHoldOff = 300,
};

// The texts of the machine asking for initials.
constexpr const char* kInitialsTexts[] = {"HIGH GAME TO DATE", "You beat high HOME RUNS", "You beat high CATCHES",
                                          "You beat high GRAND SLAMS", "You beat high STEALS"};

struct TextGoal {
    int goal;
    const char* text;
    const char* bottom; // null: none
    uint32_t at;
};
// With a bottom text, both texts have to show at once: goal 6 needs "Combo Award" in the middle
// and "80,000,000" at the bottom. Goals 0, 4 and 9 have their own tests elsewhere.
constexpr TextGoal kTextGoals[] = {{1, "Trade all Cards for", nullptr, kMiddle},
                                   {2, "7TH INNING", nullptr, kMiddle},
                                   {6, "Combo Award", "80,000,000", kMiddle},
                                   {7, "DOUBLE Super Jackpot", nullptr, kMiddle},
                                   {5, "WORLD SERIES", nullptr, kMiddle},
                                   {3, "GRAND SLAM", "DERBY", kTop},
                                   {8, "ALL-STARS Award", "90,000,000", kMiddle}};

} // namespace samvrey

CPBTableSamvrey::CPBTableSamvrey(int) : CPBGottliebTable(samvrey::kProfile) {
    // The module outlives the table object, so a new table starts by clearing it.
    samvrey::gModule.Reset();
}

const RomTableProfile& CPBTableSamvrey::Profile() {
    return samvrey::kProfile.rom;
}

int CPBTableSamvrey::OnInit() {
    Dmd_SetAltPalette();
    mBallDrain = FindObject("Ball_Drain");
    SetObjectTexture("VisibleDMD", 0, 0x13A5005D);
    return 1;
}

void CPBTableSamvrey::OnNewGame() {
    for (int n : {6, 80, 81, 90, 91}) Emu_SetSwitch(n, 0);
    // These four switches are cleared only when a switch map is set.
    if (EmuHW.SwitchMap)
        for (int n : {100, 101, 110, 111}) Emu_SetSwitch(n, 0);
}

void CPBTableSamvrey::ResetOwnGoals() {
    samvrey::gModule.cmd243Step = 0;
}

int CPBTableSamvrey::ShowsState(int kind) {
    if (kind != kRomStateInitials) return CPBGottliebTable::ShowsState(kind);
    // One of the five texts on the middle line is enough; other kinds go to the base class.
    for (const char* text : samvrey::kInitialsTexts)
        if (Gottlieb_DisplayShows(samvrey::kMiddle, text)) return 1;
    return 0;
}

// The initials: the display board's first text of the machine asking for them.
int CPBTableSamvrey::StateShow(int kind, RomStateShow* show) const {
    if (kind != kRomStateInitials) return CPBGottliebTable::StateShow(kind, show);
    // Names only the first text, although ShowsState accepts any of the five.
    show->Text(samvrey::kMiddle, samvrey::kInitialsTexts[0], kShowDisplayCpu);
    return 1;
}

// Stands in for the base version and doesn't call it. Tilt and game over are only raised here,
// while the initials flag is worked out afresh on each call and drops as soon as its text is gone.
void CPBTableSamvrey::FollowGameState() {
    const bool running = gGameRunning != 0;
    if (!gTilted && running && TiltGuardAllows() && ShowsState(kRomStateTilt)) {
        gTilted = 1;
        // Players still requested are added at the moment the tilt is noticed.
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    if (!EmuHW.MachineGameOver && running && ShowsState(kRomStateGameOver)) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    EmuHW.MachineEnterInitials = running && ShowsState(kRomStateInitials) ? 1 : 0;
    // Leaves the initials menu if it is still open although the machine no longer asks for
    // initials and a ball is in play.
    if (!EmuHW.MachineEnterInitials && TableMenu_CurrentState() == kMenuEnterInitials && CountBallsInPlay() != 0 &&
        gExtBridgeMenuBack)
        gExtBridgeMenuBack();
    FollowMachineGameOver();
}

void CPBTableSamvrey::CheckForGoals(int argument) {
    using namespace samvrey;
    int32_t& skillShot = mGoalProgress[0]; // 0 closed, 1 open, 2 closed by the coil until a launch
    if (argument >= 0) {
        // Switches 7, 17 and 27 score the skill shot only while it is open; the goal closes it.
        if ((argument == 7 || argument == 17 || argument == 27) && skillShot == 1) {
            Goal(0);
            skillShot = 0;
        }
        return;
    }
    if (argument != -1) return;
    // Opens only from 0. After the coil has set 2, the text may stay on the display without
    // opening the shot again.
    if (Gottlieb_DisplayShows(kMiddle, "SKILL SHOT") && skillShot == 0) skillShot = 1;
    for (const TextGoal& g : kTextGoals)
        if (Gottlieb_DisplayShows(g.at, g.text) && (!g.bottom || Gottlieb_DisplayShows(kBottom, g.bottom)))
            Goal(g.goal);
    if (GSys3_Memory[0x385] >= 43) Goal(9);
}

int CPBTableSamvrey::OnSoundCommand(int command) {
    if (command == 107) Goal(4);
    return 1;
}

int CPBTableSamvrey::FilterSoundCommand(int command) {
    // The filter keeps its place in the series through this pointer; ResetOwnGoals sets it back to
    // 0.
    return FilterSys3RisingSeries(command, &samvrey::gModule.cmd243Step);
}

int CPBTableSamvrey::OnSolenoid(int solenoid, int state) {
    if (state && solenoid == samvrey::kSkillShotCoil) {
        TableSound_PlayResource(samvrey::kSkillShotCoilSound, uint32_t(TableSound_EffectsVolume()));
        // Shuts the skill shot until LaunchBall sets 0. For example, launch gives 0, the text 1,
        // the coil 2, and switch 17 after that gives no goal.
        mGoalProgress[0] = 2;
    }
    return CPBGottliebTable::OnSolenoid(solenoid, state);
}

int CPBTableSamvrey::LaunchBall(CPBBallBase* ball) {
    // Cleared before the base launches the ball, so each launch can open the skill shot anew.
    mGoalProgress[0] = 0;
    return CPBGottliebTable::LaunchBall(ball);
}
