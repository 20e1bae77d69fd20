/*
 * The table turns display RAM, solenoids and player input into goals, machine states and toy
 * movement. Each update first handles the launch input, the overlay's trigger and the flash level,
 * then runs the base table, and last looks for a new screen in the display bytes. A screen change
 * is matched against a table of ids and byte patterns, whose rows award a goal or set a machine
 * flag. Launching and trough filling go through mShooter, while sound commands pass the mode music
 * filter. State kept in gOwlsmere lives outside the table object, so the constructor and the reset
 * methods have to clear it.
 */
#include "tables/other/Owlsmere.h"

#include "boards/DataEastDmd.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "objects/CPBUnique.h"
#include "platform/ControllerState.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/TableForms.h"

#include <algorithm>
#include <cstring>

DataEastGlobals gOwlsmere;

namespace owlsmere {

constexpr RSID kPackage = 0x10EE;
// The profile's toyCount repeats the length of this list by hand, so both must change together.
constexpr PBCallbackSetEntry kToys[] = {{kCBOwlsmereArms, OwlsmereArmsSet},
                                        {kCBOwlsmereDiverterGate, OwlsmereDiverterGateSet},
                                        {kCBOwlsmereSoundTrigger, OwlsmereSoundTriggerSet},
                                        {kCBOwlsmereLever, OwlsmereLeverSet},
                                        {kCBOwlsmereHead, OwlsmereHeadSet}};

// Row 7 takes row 1's sample, channel, loop mark and ducking, and starts 47.443 s in.
void PatchRows() {
    EmuSoundCommand loaded;
    EmuSoundCommand* row = RomTable_SoundRow(7);
    // Unless both rows exist nothing is written, so row 7 is never left half patched. Its fields
    // not assigned below keep their own values.
    if (!row || !RomTable_LoadedSoundRow(1, &loaded)) return;
    row->Sample = loaded.Sample;
    row->Channel = loaded.Channel;
    row->Loop = loaded.Loop;
    row->DuckPercent = loaded.DuckPercent;
    row->StartPosition = 47.443f;
}

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableOwlsmere",
            .tableId = 64,
            .cpuRom = RomRsid(kPackage, 1),
            .cpu2Rom = RomRsid(kPackage, 0),
            .dmdRom = RomRsid(kPackage, 2),
            .attractState = RomRsid(kPackage, 3),
            .emuSamples = 4339,
            .defaultNvram = RomRsid(kPackage, 4),
            .freeCam = &kFreeCamA,
            .toys = kToys,
            .toyCount = 5,
            .patchSoundRows = PatchRows,
            .addPlayers = 1},
    .presses = {.firstDelay = 1, .gaps = {30, 30, 30}, .length = 150},
};

constexpr RSID kOverlay = RomRsid(kPackage, 5);
constexpr int kFlashSolenoid = 10;
// Counted in table updates, not in milliseconds.
constexpr int32_t kOverlayUpdates = 5;
// D1 must hold this value before the table takes D2 as the id of a screen.
constexpr uint8_t kScreenShown = 0x9B;
constexpr float kPlungerPressed = 0.2f;

// The screens that get the shade overlay (D0, D2).
constexpr uint8_t kOverlayScreens[][2] = {{3, 13},  {3, 124}, {3, 125}, {2, 13},
                                          {2, 122}, {2, 124}, {2, 126}, {11, 13}};

// What a screen change means: a goal, or a machine state.
enum Action : uint8_t { kGoal, kInitialsOn, kTiltOn, kInitialsOff, kGameOverOn };
// An extra test on the bytes behind the pattern, for screens that count only from a certain value.
enum Condition : uint8_t { kNone, kScoreBillion, kValue150 };
struct Screen {
    uint8_t id;
    // Compared from D0 on, so in each row with a pattern the second byte is kScreenShown and the
    // third repeats the id.
    uint8_t pattern[8];
    uint8_t length; // 0: no pattern
    Action action;
    // The goal's index for kGoal rows; the others carry -1 and must not reach Goal.
    int8_t goal;
    Condition condition;
};
// Each id has one row, so a screen change triggers at most one action.
constexpr Screen kScreens[] = {
    {101, {0x04, 0x9B, 0x65, 0x00, 0x20}, 5, kGoal, 0, kNone},
    {185, {0x02, 0x9B, 0xB9}, 3, kGoal, 1, kNone},
    {163, {0x03, 0x9B, 0xA3, 0x05}, 4, kGoal, 2, kNone},
    {108, {0x02, 0x9B, 0x6C}, 3, kGoal, 3, kNone},
    {46, {0x03, 0x9B, 0x2E}, 3, kGoal, 4, kNone},
    {51, {0x07, 0x9B, 0x33, 0x00, 0x30, 0x00, 0x00}, 7, kGoal, 5, kNone},
    {79, {0x08, 0x9B, 0x4F, 0x03, 0x50, 0x00, 0x00, 0x00}, 8, kGoal, 6, kNone},
    {91, {0x07, 0x9B, 0x5B}, 3, kGoal, 7, kScoreBillion},
    {176, {0x07, 0x9B, 0xB0}, 3, kGoal, 8, kNone},
    {174, {0x07, 0x9B, 0xAE}, 3, kGoal, 9, kValue150},
    {221, {0x02, 0x9B, 0xDD}, 3, kInitialsOn, -1, kNone},
    {225, {0x02, 0x9B, 0xE1}, 3, kTiltOn, -1, kNone},
    {226, {}, 0, kInitialsOff, -1, kNone},
    {227, {}, 0, kInitialsOff, -1, kNone},
    {230, {}, 0, kInitialsOff, -1, kNone},
    {231, {}, 0, kInitialsOff, -1, kNone},
    {248, {0x02, 0x9B, 0xF8}, 3, kGameOverOn, -1, kNone},
    {249, {}, 0, kGameOverOn, -1, kNone},
};

const uint8_t* D() {
    return DataEastDmd192_Ram + kOwlsmereScreenBytes;
}

bool Holds(const Screen& s) {
    const uint8_t* d = D();
    // A length of 0 skips the comparison, and the id alone, checked by the caller, decides.
    if (s.length && std::memcmp(d, s.pattern, s.length) != 0) return false;
    switch (s.condition) {
    case kScoreBillion:
        // Each byte supplies two decimal digits. D3 = 10 with zeros behind it gives 1,000,000,000
        // and passes, while 9, 99, 99, 99, 99 gives 999,999,999 and fails. The 64-bit casts matter
        // because a large D3 would overflow 32 bits.
        return uint64_t(d[3]) * 100000000 + uint64_t(d[4]) * 1000000 + uint64_t(d[5]) * 10000 +
                   uint64_t(d[6]) * 100 + d[7] >=
               1000000000;
    case kValue150:
        // D3 counts hundreds: 1 and 50 make 150, the lowest value that passes.
        return d[3] * 100 + d[4] >= 150;
    case kNone:
        break;
    }
    return true;
}

// The mode music's stack: 1 to 10 and 14 are background music, the even commands 48 to 62 start a
// mode, the odd ones 49 to 63 end it; 32 to 39 and 255 are silenced, 65 is never played.
constexpr ModeMusicRules kMusic = {.silenced = [](int c) { return (c >= 32 && c <= 39) || c == 255; },
                                   .background = [](int c) { return (c >= 1 && c <= 10) || c == 14; },
                                   .modeStart = [](int c) { return c >= 48 && c <= 62 && c % 2 == 0; },
                                   .modeEnd = [](int c) { return c >= 49 && c <= 63 && c % 2 == 1; },
                                   .popsAny = 0,
                                   .neverPlayed = 65};

// The current player's pad (an idle record when none is bound).
const ControllerState& Pad() {
    static const ControllerState kIdle = {};
    const CPBTable* table = gCurrentTable;
    const int index = CPBPlayerInfo::Instance()->GetControllerIndex(table ? table->mCurrentPlayer : 0);
    // The range check keeps an unbound player's index from reading outside gControllers.
    return index >= 0 && index < kControllerSlots ? gControllers[index] : kIdle;
}

// The analogue plunger: the trigger the plunger is bound to, 0 for another binding.
float PlungerValue() {
    const uint32_t binding = CPBSaveData::Image()->padBindings[kActionPlunger];
    if (!(binding & kBindingPad)) return 0.0f;
    // The left trigger wins if both trigger bits are set.
    if (binding & kBindingLeftTrigger) return Pad().mLeftTrigger;
    if (binding & kBindingRightTrigger) return Pad().mRightTrigger;
    return 0.0f;
}

// Either the pad or the keyboard binding of the action is enough.
bool Held(int action) {
    const PBSaveImage* save = CPBSaveData::Image();
    return CPBTable::IsInputHeld(save->padBindings[action]) ||
           CPBTable::IsInputHeld(save->keyBindings[action]);
}

} // namespace owlsmere

CPBTableOwlsmere::CPBTableOwlsmere(int) : CPBOtherBoardTable(owlsmere::kProfile) {
    // The globals outlive a table object, so a new table would otherwise start with the last one's
    // screen id, tracked ball and music stack.
    gOwlsmere.Reset();
}

const RomTableProfile& CPBTableOwlsmere::Profile() {
    return owlsmere::kProfile.rom;
}

int CPBTableOwlsmere::Init() {
    std::memset(mLastScreen, 0, sizeof mLastScreen);
    return CPBOtherBoardTable::Init();
}

int CPBTableOwlsmere::OnInit() {
    mShooter.ball = nullptr;
    mShooter.held = 0;
    mLaunchLever = FindObject("PlungerLever");
    mLeftArm = FindObject("TobrinArmLeft");
    mRightArm = FindObject("TobrinArmRight");
    mOverlay = DataEast_LoadOverlay(owlsmere::kOverlay, "Owlsmere");
    return 1;
}

int CPBTableOwlsmere::Update() {
    FollowLaunchInput();
    // This compares the display bytes as they stand before the base update, whereas CheckScreen
    // below reads them after it.
    WatchScreen();
    if (OtherBoard_StepLevel(&mFlashLevel, IsSolenoidOn(owlsmere::kFlashSolenoid)))
        SetObjectGroupParam(0, mFlashLevel);
    const int running = CPBTable::Update();
    // The overlay is stepped even when the base update answers 0 and the rest is skipped.
    DataEast_StepOverlay(mOverlay, mOverlayOn, mOverlayCountdown);
    if (!running) return 0;
    UpdateAddPlayers();
    // While D1 differs, lastScreenId stays as it is, so the same screen coming back after a gap
    // does not count as new.
    if (owlsmere::D()[1] == owlsmere::kScreenShown) CheckScreen();
    return 1;
}

int CPBTableOwlsmere::FollowLaunchInput() {
    // The lever ignores input during initials entry and in the next player menu. mLaunchInputLast
    // keeps its old value meanwhile.
    if (EmuHW.MachineEnterInitials || TableMenu_CurrentState() == kMenuNextPlayer) return 1;
    OwlsmereLeverState* lever = PBUnique_State<OwlsmereLeverState>(dynamic_cast<CPBUnique*>(mLaunchLever));
    if (!lever) return 0;
    const int pressed = owlsmere::Held(kActionPlunger) || owlsmere::Held(kActionLaunch) ||
                        owlsmere::PlungerValue() > owlsmere::kPlungerPressed;
    // Only the change from released to pressed counts, so a held button moves the lever once. A
    // press while it swings (motion 1 or 3) is used up without effect; LeverUpdate carries out the
    // motion set here.
    if (pressed && !mLaunchInputLast) {
        if (lever->motion == 0)
            lever->motion = 1;
        else if (lever->motion == 2)
            lever->motion = 3;
    }
    mLaunchInputLast = pressed;
    return 1;
}

void CPBTableOwlsmere::WatchScreen() {
    const uint8_t* d = owlsmere::D();
    // Any change in the three bytes first ends the overlay, and a listed screen then starts it
    // afresh. The bytes 3, 0x9B, 13 match the entry {3, 13}.
    if (std::memcmp(d, mLastScreen, 3) != 0) {
        mOverlayOn = 0;
        for (const auto& screen : owlsmere::kOverlayScreens)
            if (d[0] == screen[0] && d[1] == owlsmere::kScreenShown && d[2] == screen[1]) {
                mOverlayOn = 1;
                mOverlayCountdown = owlsmere::kOverlayUpdates;
            }
    }
    std::memcpy(mLastScreen, d, 3);
}

void CPBTableOwlsmere::CheckScreen() {
    using namespace owlsmere;
    const uint8_t* d = D();
    const int id = d[2];
    // The rows are tried once, when the id changes. A pattern or condition that fails then is not
    // tried again until another id has been seen, because lastScreenId is updated either way.
    if (id != gOwlsmere.lastScreenId) {
        DebugTrace(" DMD_ID = %x, LAST = %x\n", unsigned(id), unsigned(gOwlsmere.lastScreenId));
        for (const Screen& s : kScreens) {
            if (s.id != id || !Holds(s)) continue;
            switch (s.action) {
            case kGoal:
                // A screen can return many times in a game, so a goal already done is not awarded
                // again.
                if (!GoalDone(s.goal)) Goal(s.goal);
                break;
            case kInitialsOn:
                EmuHW.MachineEnterInitials = 1;
                break;
            case kTiltOn:
                gTilted = 1;
                break;
            case kInitialsOff:
                EmuHW.MachineEnterInitials = 0;
                break;
            case kGameOverOn:
                EmuHW.MachineGameOver = 1;
                break;
            }
        }
    }
    gOwlsmere.lastScreenId = id;
    FollowMachineGameOver();
}

int CPBTableOwlsmere::StateShow(int kind, RomStateShow* show) const {
    return DataEastScreenStateShow(kind, kOwlsmereScreenBytes, show);
}

int CPBTableOwlsmere::OnSoundCommand(int command) {
    // Goal 1 has two sources, this command and screen 185.
    if (command == 154) Goal(1);
    return 1;
}

int CPBTableOwlsmere::FilterSoundCommand(int command) {
    return gOwlsmere.music.Filter(owlsmere::kMusic, command);
}

int CPBTableOwlsmere::OnSolenoid(int solenoid, int state) {
    // The shooter handles the solenoid first, but the base class's answer is the one returned.
    mShooter.OnSolenoid(*this, solenoid, state);
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

int CPBTableOwlsmere::FillTrough() {
    return mShooter.FillTrough(*this);
}

int CPBTableOwlsmere::GetTrackedBall() {
    return TrackBall([this](int slot) { return this->BallKindByState(slot); }, 2, true,
                     &gOwlsmere.trackedBall);
}

int CPBTableOwlsmere::CanResetCamera() {
    // Balls carried by the arms do not hold the camera back: with two balls counted and one on
    // each arm the result is 0, and a reset is allowed unless the multiball camera is on.
    int balls = CountBallsInPlay();
    for (const CPBTableObject* arm : {mLeftArm, mRightArm})
        if (OwlsmereArmBall(arm)) --balls;
    return balls <= 0 && !TableForm_MultiballCameraOn() ? 1 : 0;
}

int CPBTableOwlsmere::PulseTiltSwitch() {
    // With no active ball the tilt pulse is dropped and 0 returned.
    return CountActiveBalls() == 0 ? 0 : CPBOtherBoardTable::PulseTiltSwitch();
}

int CPBTableOwlsmere::OnBallDrained(CPBBallBase* ball) {
    // The entry flag and its remembered previous value are cleared together, before the base class
    // handles the drain.
    EmuHW.MachineEnterInitials = 0;
    mPrevInitialsEntry = 0;
    return CPBOtherBoardTable::OnBallDrained(ball);
}

void CPBTableOwlsmere::OnNewGame() {
    mFlashLevel = 0.0f;
    // The group is written here directly, since Update writes it only when the level steps.
    SetObjectGroupParam(0, mFlashLevel);
    gOwlsmere.music.stack.clear();
}

void CPBTableOwlsmere::ResetOwnGoals() {
    // No row has id 0, so the next screen with a listed id is seen as a change, even one already
    // examined.
    gOwlsmere.lastScreenId = 0;
    gOwlsmere.music.background = 0;
    mLaunchInputLast = 0;
    mOverlayOn = 1;
    mOverlayCountdown = owlsmere::kOverlayUpdates;
}

int CPBTableOwlsmere::EndGame(int quiet) {
    // Only a quiet end releases the shooter's ball, and it does so before the base class ends the
    // game.
    if (quiet) mShooter.Release();
    return CPBOtherBoardTable::EndGame(quiet);
}
