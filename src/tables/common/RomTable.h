#pragma once

// The frame every table class of an emulated machine stands on: one board-neutral base and a thin
// layer per board (WpcTable.h for the WPC machines, GottliebTable.h for System 80 and System 3,
// OtherBoardTable.h for the System 6/7/9/11, MPU-35, Data East, Alvin G, Corvexa and Ravelmark
// machines). A class file keeps only what differs: its profile row, its own members and its own
// rules.
//
// How a class file uses it (a full example is in the table engineers' guide):
//
//   namespace mytable {                       // file-local names live in the table's namespace
//   int MotorSet(CPBUnique* toy);             // toy setters (ToyMotion.h has the mechanisms)
//   int BellSet(CPBUnique* toy);
//   constexpr PBCallbackSetEntry kToys[] = {{"CPBMYTMotorSetCB", MotorSet}, {"CPBMYTBellSetCB", BellSet}};
//   constexpr PBHeadTrackPreset kHead[4] = {...};
//   constexpr WpcTableProfile kProfile = {
//       .rom = {.className = "CPBTableMytable", .tableId = 45,
//               .cpuRom = RomRsid(0xE97, 0), .attractState = RomRsid(0xE97, 2), .attractChoices = 8,
//               .emuSamples = 3740, .defaultNvram = RomRsid(0xE97, 10),
//               .freeCam = &kRomFreeCamStandard, .headTracking = kHead,
//               .toys = kToys, .toyCount = 2, .addPlayers = 1},
//       .textAddress = 0x386, .forms = kWpcLaunchTimer | kWpcTwoVoiceFade};
//   }
//   class CPBTableMytable : public CPBWpcTable {
//   public:
//       explicit CPBTableMytable(int = 0) : CPBWpcTable(mytable::kProfile) {}
//       void CheckForGoals(int argument) override;   // goal checker: -1 each frame, or a switch
//       int OnSoundCommand(int command) override;     // sound-call goals and windows
//   };
//
// - The profile row is constexpr data: ids, ROM, state, sound-table and NVRAM resources, tuning
//   values, the attract range, the toys' callback sets, the board hooks, the follower's gate and
//   the sound-row patch. The constructor writes all of it; 0 keeps the table core's value. The ROM
//   images reach their board's slots through the table core's routes (TableRoms_Routes): no class
//   names a slot.
// - The registrar: the constructor registers the profile's callback sets (PBCallbackSet_Register),
//   replacing the previous table's; a list longer than the 128 entries is refused whole.
// - Hooks: the profile's board hooks (Board_SetModuleHooks) and module-link entries
//   (gTableModuleLink) and its sound-row patch are installed when the table is created and removed
//   when it is deleted; no hook outlives its table.
// - Standard overrides (a class overrides what its rules need and calls the frame's body first):
//   Update = the core's update (0 ends the frame), the layer's frame work, OnFrame, the game-state
//   follower, CheckForGoals(-1); SetSwitch runs CheckForGoals(switch) first for a closing switch
//   when the profile asks; EndGame(quiet) draws the attract state again; ResetObjects re-applies
//   the sound-row patch; ResetGoalState clears the goal windows and calls ResetOwnGoals; Shutdown,
//   ResetLampGroup0, SavePlayerState, RestorePlayerState, BeginBall and OnBallLost answer 1 (the
//   ROM keeps the game).
// - The game-state follower reads ShowsState(kind) (the layer's detector: a display text, segment
//   patterns, display RAM or lamps) and latches the tilt, the machine's game over and its initials
//   entry; the profile's gate says which steps wait for a game. The end-of-game work (GameOver) runs
//   once, when the machine's game over is first seen.
// - Goals: Goal(g) records goal g through the table core's goal step (CompleteGoal). The building
//   blocks below keep their counters in the core's goal progress counters (mGoalProgress): goal
//   windows in updates or milliseconds, held-for counts, score crossings, lamp values and RAM
//   patterns.
//
// Names used for the same things elsewhere: the goal step `CompleteGoal` (also "goal award",
// "recording goal g"); `mGoalCompleted` (mGoalDone, GoalCompleted), `mGoalProgress` (mGoalCounter,
// GoalTimer, goal progress counters); `mEmulationRunning` (emulation-started flag,
// EmuInitialised); `EmuHW.MachineGameOver` (GameOverSeen) and `EmuHW.MachineEnterInitials`
// (InitialsSeen, InitialsEntry); `gFiveGoalsThisGame` (StandardGoalsReachedThisGame,
// StandardGoalsNotice, unlocked-this-game flag); `gTenGoalsThisGame` (AllGoalsReachedThisGame,
// WizardGoalsNotice); `gGameStarted` (the game-started flag, GameRunning of the WPC detectors);
// `gTilted` (Tilted, TiltSeen); `mAddPlayersActive` (mAddPlayersCount, PlayersToAdd);
// `mAddPlayersFrames` (mAddPlayersSettleFrames, AddPlayersSettle); `mAddPlayersTimer`
// (AddPlayersDelay); `gNudgeBallFactor` (NudgeShakeScale, nudge displacement scale);
// `gStartPressLength` (InitialsKeyTime, automatic start-press length); `mTroughEjectInterval`
// (trough eject hold-off); `mFlipperDisabled` (table-driven flipper flags); `mTiltDropsFlippers`
// (TiltDisablesFlippers); `mLaunchSoundRsid` (eject_sound_rsid, mEjectSoundRsid, launch sound);
// `EmuHW.SetAdjustment` (SetPlayers, the per-game players hook).

#include "boards/BoardModuleHooks.h"
#include "emu/core/SoundCommands.h"
#include "engine/ResourceArchive.h"
#include "objects/PBCallbackSets.h"
#include "platform/FrameTiming.h"
#include "table/CPBTable.h"
#include "table/TableLinks.h"
#include "table/TableNeeds.h"
#include "tables/common/DotPictures.h"

#include <cstdint>

class CPBBall;

// A package item's resource id.
constexpr RSID RomRsid(uint32_t package, uint32_t item) {
    return RSID((package << 16) | item);
}

// A free-camera volume from its centre, half extents and the two angles (the order the tables give).
constexpr PBFreeCam RomFreeCam(CVector3 centre, CVector3 halfSize, float angle, float range) {
    return PBFreeCam{halfSize, centre, angle, range};
}
// The volume most ROM tables give: centre (0, -700, 3100), half extents (1500, 2700, 1300), 90, 90.
inline constexpr PBFreeCam kRomFreeCamStandard = RomFreeCam({0, -700, 3100}, {1500, 2700, 1300}, 90, 90);

// Score roll-over counting (the unit added per roll-over of the machine's score).
enum : uint8_t {
    kRollover1M = 1,   // above 600,000 to below 400,000
    kRollover10M = 2,  // above 8,000,000 to below 2,000,000
    kRollover100M = 4, // above 80,000,000 to below 20,000,000
    kRollover1B = 8,   // above 800,000,000 to below 200,000,000
};

// The game-state follower's gate: the steps that wait for a game.
enum : uint8_t {
    kFollowTiltInGame = 1,
    kFollowOverInGame = 2,
    kFollowInitialsInGame = 4,
    kFollowAllInGame = 7,
    // The game a step waits for is the game-started flag (gGameStarted); without it the
    // game-running flag (gGameRunning).
    kFollowGameStarted = 8,
};

// The machine states the follower reads.
enum : int {
    kRomStateTilt = 0,
    kRomStateGameOver = 1,
    kRomStateInitials = 2,
};

// How the machine shows a state (kRomState*) to the class's follower: the steps a machine of the
// class takes, in order, so that the follower sees the state. A game program of ours plays them on
// the real board (tools/romgamedata turns them into its data file); a test plays them on the
// timeline. The codes and bytes a step points to live as long as the class (constants).
enum : uint8_t {
    kShowRow = 1,      // segment codes of a display row from position 0
    kShowMemory = 2,   // bytes written into the machine's memory from an address
    kShowLamp = 3,     // a lamp lit for as long as the state is shown
    kShowSound = 4,    // a sound command sent through the board's sound path
    kShowWait = 5,     // updates to wait before the next step
    kShowSolenoid = 6, // a solenoid (a relay) on for as long as the state is shown
};
// Whose memory a kShowMemory step writes.
enum : uint8_t {
    kShowMainCpu = 0,    // the main CPU's (where the display board has no CPU of its own, its memory)
    kShowDisplayCpu = 1, // the display board's CPU's
};
struct RomShowStep {
    uint8_t kind = 0;
    uint8_t row = 0;   // kShowRow
    int32_t count = 0; // kShowRow: codes; kShowMemory: bytes
    const uint16_t* codes = nullptr;
    const uint8_t* bytes = nullptr;
    uint32_t address = 0;       // kShowMemory
    uint8_t cpu = kShowMainCpu; // kShowMemory
    // kShowLamp, kShowSolenoid: the lamp's or solenoid's index in the matrix from 0 (as IsLampOn and
    // IsSolenoidOn read them); kShowSound: the command; kShowWait: updates.
    int32_t value = 0;
};
struct RomStateShow {
    static constexpr int kMaxSteps = 8;
    RomShowStep steps[kMaxSteps];
    int32_t count = 0;

    // The builders add a step (a show of kMaxSteps steps takes no more); each answers the show.
    RomStateShow& Add(const RomShowStep& step);
    RomStateShow& Row(int row, const uint16_t* codes, int count);
    RomStateShow& Memory(uint32_t address, const uint8_t* bytes, int count, uint8_t cpu = kShowMainCpu);
    // A text's characters (no terminating zero) as a memory step.
    RomStateShow& Text(uint32_t address, const char* text, uint8_t cpu = kShowMainCpu);
    RomStateShow& Lamp(int lamp);
    RomStateShow& Solenoid(int solenoid);
    RomStateShow& Sound(int command);
    RomStateShow& Wait(int updates);
};

struct RomTableProfile {
    const char* className = nullptr; // "CPBTable" and the table word
    int32_t tableId = 0;
    // Resources: package << 16 | item (RomRsid); the sound-command table is a global index. 0: none.
    RSID cpuRom = 0;
    RSID cpu2Rom = 0;
    RSID dmdRom = 0;
    RSID attractState = 0;
    // Above 1: the attract state is attractState + 0 .. attractChoices - 1, drawn at construction
    // and again at every quiet EndGame through the table's choices (TableChoices.h: Play draws at
    // random, the table check loads each).
    int32_t attractChoices = 0;
    // With attractChoices above 1: the states to draw from, in place of consecutive items.
    const RSID* attractStates = nullptr;
    RSID emuSamples = 0;
    RSID defaultNvram = 0;
    // Tuning; 0 (or null) keeps the table core's value.
    const PBFreeCam* freeCam = nullptr;
    const PBHeadTrackPreset* headTracking = nullptr; // four presets
    RSID launchSound = 0;
    float nudgeScale = 0.0f;
    float tiltThreshold = 0.0f;
    int32_t ejectHoldoff = 0;         // ms
    int32_t multiballCameraDelay = 0; // ms
    int32_t startPressMs = 0;         // the start press and the initials key time (500)
    uint8_t rollovers = 0;            // kRollover*
    uint8_t flasherSmoothing = 0;
    uint8_t tiltDropsFlippers = 0;
    uint8_t tableDrivenFlippers = 0; // bit n: the table drives flipper slot n
    // Toys.
    const PBCallbackSetEntry* toys = nullptr;
    int32_t toyCount = 0;
    // Hooks installed for the table's life (null: none).
    const BoardModuleHooks* boardHooks = nullptr;
    const TableModuleLink* moduleLink = nullptr;
    // Rewrites rows of the working sound-command table: after every reset of the machine (the rows
    // are refilled then) and at every ResetObjects.
    void (*patchSoundRows)() = nullptr;
    // The follower's gate (kFollow*) and whether a closing switch reaches CheckForGoals.
    uint8_t followGate = 0;
    uint8_t switchGoals = 0;
    // A new game of more than one player sets the add-players request (players - 1 to add): the
    // machine's start is pressed again until it counts them.
    uint8_t addPlayers = 0;
    // The pictures the class compares with its display or shows on it (TablePictures): loaded from
    // the table's package when it holds them, our own drawings otherwise.
    const TablePictureSpec* pictures = nullptr;
    int32_t pictureCount = 0;
    // Further resources the class loads itself (its own pictures, a variant's ROM), for the list of
    // what the table needs from its package.
    const TableNeed* resources = nullptr;
    int32_t resourceCount = 0;
    // The objects the class's start looks up by name in the definition and cannot start without
    // (TableObjectNeed): its start reads this list, and the load checks it before the start.
    const TableObjectNeed* objects = nullptr;
    int32_t objectCount = 0;
};

// What a table of this profile needs from its package (TableNeeds.h): its ROM images as its
// board takes them, its sound table, every attract state it may draw, its NVRAM defaults, the
// profile's resources and its pictures. Appended to list (count so far); the new count.
int RomTableProfile_Needs(const RomTableProfile& profile, TableNeed* list, int count, int max);

// The frame's countdowns are in updates or in milliseconds.
enum : uint8_t { kWindowFrames = 0, kWindowMs = 1 };

class CPBRomTable : public CPBTable {
public:
    explicit CPBRomTable(const RomTableProfile& profile);
    // Removes the table's hooks, sound-row patch and start-press length.
    ~CPBRomTable() override;

    const char* GetClassName() const override { return mRom.className; }

    // ---- Standard overrides ----
    int Update() override;
    int ResetLampGroup0() override { return 1; }
    int DebugDraw() override;
    // The core's Init (0 ends it); then the attract state counts as the machine's game over already
    // seen, the profile's pictures are loaded (TablePictures), and OnInit (whose answer this is).
    int Init() override;
    int Shutdown() override { return 1; }
    int StartNewGame(int start) override;
    int SavePlayerState(int) override { return 1; }
    int RestorePlayerState(int) override { return 1; }
    int BeginBall(int) override { return 1; }
    int OnBallLost(int) override { return 1; }
    int SetSwitch(int switchNumber, int closed) override;
    int EndGame(int quiet) override;
    int ResetObjects(int kind) override;
    int ResetGoalState() override;

    // ---- What a class gives the frame ----
    // After the core's Init succeeded: named objects, textures, start values. 1, or 0 to fail.
    virtual int OnInit() { return 1; }
    // The class's own per-frame work (timers, animations, toys) before the follower and the goals.
    virtual void OnFrame() {}
    // The goal checker: -1 each frame, else the switch that has just closed.
    virtual void CheckForGoals(int argument) {}
    // The class's goal members of a game back to their start (the counters are cleared already).
    virtual void ResetOwnGoals() {}
    // The class's part of a new game (after the frame's).
    virtual void OnNewGame() {}
    // 1 while the machine shows the state of that kind (kRomState*); the layer's detector.
    virtual int ShowsState(int kind) { return 0; }
    // How the machine shows that state so that the follower sees it (RomStateShow): 1 with the
    // steps, 0 when the class does not follow it. A class whose detector or follower differs from
    // its layer's answers its own next to them.
    virtual int StateShow(int kind, RomStateShow* show) const { return 0; }
    // Guards of the follower (a hold-off after a launch, a wait after a new game).
    virtual bool TiltGuardAllows() { return true; }
    virtual bool GameOverGuardAllows() { return true; }

    // The profile's add-players request for a game of more than one player.
    void RequestAddPlayers();
    // The camera back to the current player's own mode (CPBPlayerInfo::GetCameraMode).
    void RestorePlayerCamera();
    // The play camera after the plunger lane's: SelectDefaultCamera with the current player's own
    // mode, or 5 while the player's multiball camera is on or the multiball camera delay runs.
    void SelectPlayCamera();
    // The first ball neither in play nor held (a ball a trap is taking may be launched); null
    // when there is none.
    CPBBallBase* LaunchableBall() const;
    // The ball the camera follows, by the class's own reading of its balls: kindOf(slot) answers
    // kRomBallFree, kRomBallHeld or kRomBallOut. A valid forced index wins; -2 without balls. One
    // free ball: its index; several: -1 (both remembered in *remembered). None: the remembered
    // index when at least `heldForRemembered` balls are held, the held ball itself when exactly one
    // is and `oneHeldTracked`, else -2.
    template <class KindOf>
    int TrackBall(KindOf kindOf, int heldForRemembered, bool oneHeldTracked, int32_t* remembered);
    // The reading of a ball slot by its state alone: in play free, trapping or captive held.
    int BallKindByState(int slot) const;

    // ---- The follower ----
    // Tilt, game over and initials from ShowsState under the profile's gate, then the end-of-game
    // work once when the game over is first seen (FollowMachineGameOver). A class whose machine
    // shows its states in steps of its own replaces it (and ends with FollowMachineGameOver).
    virtual void FollowGameState();

    // ---- Goals ----
    void Goal(int goal) { CompleteGoal(mRom.tableId, goal); }
    bool GoalDone(int goal) const { return goal >= 0 && goal < kPBGoals && mGoalCompleted[goal] != 0; }
    // A window of `length` updates (kWindowFrames) or ms (kWindowMs) opens for the goal unless it is
    // done; a trigger while it runs restarts it at its full length.
    void ArmGoalWindow(int goal, int length, uint8_t unit = kWindowFrames);
    bool GoalWindowOpen(int goal) const { return goal >= 0 && goal < kPBGoals && mGoalProgress[goal] > 0; }
    // One update of a goal's window: while it runs it is counted down, then `holds` is asked; when
    // it holds the window closes and the goal is recorded (a match closes it also when the goal is
    // then refused). 1 when it held.
    template <class Holds> int StepGoalWindow(int goal, Holds holds);
    // Held for `updates` updates: the counter counts the updates in a row in which `holds` is true
    // (0 when it is not); the goal is recorded in the update in which it reaches `updates`.
    void HeldGoal(int goal, bool holds, int updates);
    // The current player's score (with the roll-over counts) is at least the threshold.
    bool ScoreAtLeast(uint64_t threshold);
    // Every object of the table takes the darkness (0 lit to 1 dark) as its actor's first float.
    void SetObjectsDarkness(float darkness);

    // The profile's picture i: the package's own, or our drawing (never null for a picture of the
    // profile). Shown: the display's rows first..last equal it.
    const uint8_t* PictureData(int i) const { return mTablePictures.Data(i); }
    bool PictureShown(int i, int first = 0, int last = 31) const {
        return mTablePictures.Shown(i, first, last);
    }

    RomTableProfile mRom;
    TablePictures mTablePictures;
    // The unit of each goal's window.
    uint8_t mGoalWindowUnit[kPBGoals] = {};

protected:
    // The layer's frame work before the class's OnFrame.
    virtual void LayerFrame() {}
    // The attract state from the profile's (attractState, attractChoices), drawn again.
    void DrawAttractState();
};

// How TrackBall's reader sees a ball slot.
enum : int { kRomBallOut = 0, kRomBallFree = 1, kRomBallHeld = 2 };

template <class KindOf>
int CPBRomTable::TrackBall(KindOf kindOf, int heldForRemembered, bool oneHeldTracked, int32_t* remembered) {
    if (mForcedTrackedBall >= 0 && mForcedTrackedBall < mBallCount) return mForcedTrackedBall;
    if (mBallCount <= 0) return -2;
    int free = 0, lastFree = -1, held = 0, lastHeld = -1;
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        if (!mBalls[i]) continue;
        const int kind = kindOf(i);
        if (kind == kRomBallFree) {
            ++free;
            lastFree = i;
        } else if (kind == kRomBallHeld) {
            ++held;
            lastHeld = i;
        }
    }
    if (free == 1) return *remembered = lastFree;
    if (free >= 2) return *remembered = -1;
    if (oneHeldTracked && held == 1) return lastHeld;
    return held >= heldForRemembered && held > 0 ? *remembered : -2;
}

template <class Holds> int CPBRomTable::StepGoalWindow(int goal, Holds holds) {
    if (!GoalWindowOpen(goal)) return 0;
    int32_t& window = mGoalProgress[goal];
    window -= mGoalWindowUnit[goal] == kWindowMs ? gFrameTimeMs : 1;
    if (window < 0) window = 0;
    if (!holds()) return 0;
    window = 0;
    Goal(goal);
    return 1;
}

// ---- Pieces a class uses outside its table object ----

// The working row of a sound command; null without a working table or for a command outside
// 0 .. 4095 (table code computes command numbers: every index goes through here).
EmuSoundCommand* RomTable_SoundRow(int command);
// The row of the loaded "emuSamples" table (as the resource holds it, whatever was patched);
// 0 without one or for a command outside 0 .. 4095.
int RomTable_LoadedSoundRow(int command, EmuSoundCommand* out);
// A command number for the sound path: the command, or -1 (play nothing) outside 0 .. 4095.
int RomTable_BoundCommand(int command);

// The sound-command history (the commands the machine played before the one at hand): one of its
// `newest` newest entries (at most the ten it keeps) is the command; and its newest entry, or the
// entry `back` places before it (0 when there is none).
bool RomTable_RecentCommand(int command, int newest = EMU_SOUND_HISTORY);
int RomTable_NewestCommand(int back = 0);
// The command a sound channel plays: 0 while it is stopped or for a channel that does not exist.
int RomTable_ChannelCommand(int channel);

// The decimal digits among the first `size` characters of the text (up to its end), in their
// order, every other character skipped, as one number. 1 with the value; 0 when there is no digit
// or the number does not fit in 64 bits.
int RomTable_ParseDigits(const char* text, int size, uint64_t* value);

// The number a text begins with, as a machine's display writes it (spaces before it skipped, the
// digits up to the first other character). 1 with the value; 0 when the text does not begin with
// a digit or the number does not fit in 64 bits.
int RomTable_LeadingNumber(const char* text, int size, uint64_t* value);
// A total as a display shows it ("12,500,000"): 0 when the text does not begin with a number (or
// begins with 0); else the leading number of the text with every comma taken out.
uint64_t RomTable_DisplayTotal(const char* text, int size);

// A new game's automatic start presses (armed by Cabinet_ArmCoinPulses): the first after `first`
// frames, the next three `gap` frames apart, each held `length` ms.
void RomTable_ScheduleStartPresses(int first, int gap, int length);

// The point lies inside one of the spheres (its squared distance to a centre is below radiusSq).
bool RomTable_InSpheres(const CVector3& point, const CVector3* centres, int count, float radiusSq);
// A ball resting in a parking place of the playfield (parked 1): left out of the nudges, the
// steering and the attendant's reset, and silent against other balls for 500 ms while slower
// than 20 units an update; parked 0 gives the three back.
void RomTable_ParkBall(CPBBall* ball, int parked);

// The position (1-based) of the last lit lamp of the list, 0 when none is lit: the value a group
// of lamps shows as a counter.
int RomTable_HighestLitLamp(const int* lamps, int count);

// The operator's option that keeps toys from taking a special camera is set.
bool RomTable_SpecialCameraOff();

// A run of bytes of a machine's memory (a 64 KiB image) equals the pattern.
int RomTable_MemoryMatches(const uint8_t* memory, uint32_t address, const uint8_t* pattern, int count);
// The value of count (1 to 4) bytes of a machine's memory, the first the most significant (a mode
// number or a counter the ROM keeps); 0 for a run outside the memory.
uint32_t RomTable_MemoryValue(const uint8_t* memory, uint32_t address, int count);
