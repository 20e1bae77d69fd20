/*
 * Ties the table to its emulated machine by watching display memory, RAM, solenoids and sound
 * commands. FollowGameState reads a changed screen for goals, initials, tilt and game over, while
 * OnSoundCommand gives goals for commands. FilterSoundCommand runs the music rules and sets a
 * watch on two commands; when one ends, the callback starts a countdown that Update runs down
 * before playing the closing sequence. OnFrame keeps the drop targets in step with the machine's
 * own record. OnInit must come first, since the stopper's light is moved relative to the heights
 * it stores.
 */
#include "tables/other/Gilmorrow.h"

#include "boards/Corvexa.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBTile.h"
#include "table/PBObjectClasses.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/CorvexaPieces.h"
#include "tables/common/TableForms.h"

GilmorrowGlobals gGilmorrow = {0};

namespace gilmorrow {

constexpr RSID kPackage = 0x0D51;
constexpr PBCallbackSetEntry kToys[] = {{kCBGilmorrowBike, GilmorrowBikeSet},
                                        {kCBGilmorrowTrap, GilmorrowTrapSet}};

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableGilmorrow",
            .tableId = 15,
            .cpuRom = RomRsid(kPackage, 0),
            .dmdRom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 3414,
            .freeCam = &kFreeCamD,
            .toys = kToys,
            .toyCount = 2,
            .addPlayers = 1},
    .presses = {.addPlayersDelay = 240},
};

constexpr int kNewGameSwitch = 36;
constexpr int kStopperSolenoid = 23;
constexpr RSID kStopperUp = 0x0D4B0093, kStopperDown = 0x0D4B0092;
constexpr int kStopperLight = 60;
constexpr uint8_t kScreenShown = 0x9B; // byte 0x101 while the checker runs

// The display's patterns by their third byte: goals, then the machine's states.
struct ScreenGoal {
    uint8_t first;
    uint8_t third;
    int goal;
};
constexpr ScreenGoal kScreenGoals[] = {{0x09, 0x9E, 0}, {0x08, 0xAC, 1}, {0x02, 0x34, 3}, {0x02, 0xBE, 5},
                                       {0x08, 0xAE, 6}, {0x08, 0x96, 7}, {0x09, 0x89, 8}, {0x09, 0x51, 9}};
constexpr uint8_t kInitialsEnds[] = {0xE2, 0xE4, 0xE5, 0xE7};

struct SoundGoal {
    int command;
    int goal;
};
constexpr SoundGoal kSoundGoals[] = {{0x149, 0}, {0x70, 1}, {0x15B, 4}, {0x1B0, 4}, {0x71, 5},
                                     {0x78, 6},  {0x82, 7}, {0x80, 8},  {0x83, 9}};
// Goal 2's commands count with one ball in play and the multiball camera off.
constexpr int kOneBallGoal = 2;
constexpr int kOneBallCommands[] = {0x13F, 0x16C, 0x171, 0x173, 0x1A1, 0x1A6, 0x1BB};

// The machine's record of the targets: RAM byte and bit, "DropTarget1" first.
struct TargetBit {
    uint16_t address;
    uint8_t mask;
};
constexpr TargetBit kTargetBits[CPBTableGilmorrow::kDropTargets] = {
    {0x1007, 0x80}, {0x1007, 0x40}, {0x1007, 0x20}, {0x1007, 0x10},
    {0x100B, 0x08}, {0x100B, 0x04}, {0x100B, 0x02}, {0x100B, 0x01}};
constexpr int32_t kResyncCycle = 36;
constexpr int32_t kResyncOpenAt = 6;

// The closing sequence follows the end of these two commands.
constexpr int kWatchedMusic = 0x0D;
constexpr int kWatchedJingle = 0x15C;

// Mode commands come in pairs, an even start from 0x28 to 0x36 and the odd end right after it, so
// 0x2A is a start and 0x2B an end.
constexpr ModeMusicRules kMusic = {
    .silenced = [](int c) { return c == 0x54 || c == 0x64 || c == 0x97; },
    .background = [](int c) {
        return (c >= 2 && c <= 0x0A) || (c >= 0x0C && c <= 0x0F) || (c >= 0x16 && c <= 0x19) || c == 0x1D ||
               c == 0x20 || c == 0x9D;
    },
    .modeStart = [](int c) { return c >= 0x28 && c <= 0x36 && c % 2 == 0; },
    .modeEnd = [](int c) { return c >= 0x29 && c <= 0x37 && c % 2 == 1; },
    .popsAny = 0,
    .neverPlayed = 0};

uint8_t Screen(int offset) {
    return CorvexaDmd_Memory[0x100 + offset];
}

void PlayEndSequence() {
    Emu_StopSoundChannel(3);
    TableSound_PlaySequence(4, RSID(0x0D53010F), RSID(0x0D530117), RSID(0x0D53001A), RSID(0x0D53001B));
}

// Light 60 of the current table's lighting; null without one.
PBLightRecord* StopperLight() {
    CPBTable* table = gCurrentTable;
    if (!table || kStopperLight >= table->mLighting.recordCount) return nullptr;
    return &table->mLighting.records[kStopperLight];
}

float HeightOf(const CPBTableObject* object) {
    CVector3 at = {};
    object->GetPosition(&at);
    return at.z;
}

} // namespace gilmorrow

// Runs when a watched command ends. It is given no table object, so the countdown is kept in
// gGilmorrow: 60 updates after command 0x15C, 120 after the other.
void Gilmorrow_OnMusicEnd(int command) {
    gGilmorrow.endCountdown = command == gilmorrow::kWatchedJingle ? 60 : 120;
}

CPBTableGilmorrow::CPBTableGilmorrow(int) : CPBOtherBoardTable(gilmorrow::kProfile) {
    gGilmorrow.Reset();
}

const RomTableProfile& CPBTableGilmorrow::Profile() {
    return gilmorrow::kProfile.rom;
}

CPBTableGilmorrow::~CPBTableGilmorrow() {
    // The watch is global and this callback belongs to the table, so it must not outlast it; a
    // watch with another callback is left alone.
    if (Emu_SoundEndWatch.Callback == Gilmorrow_OnMusicEnd) Emu_ClearSoundEndWatch();
}

int CPBTableGilmorrow::OnInit() {
    using namespace gilmorrow;
    static constexpr const char* kNames[kDropTargets] = {"DropTarget1", "DropTarget2", "DropTarget3", "DropTarget4",
                                                         "DropTarget5", "DropTarget6", "DropTarget7", "DropTarget8"};
    for (int i = 0; i < kDropTargets; ++i) mDropTargets[i] = FindObject(kNames[i]);
    mStopper = FindObject("Stopper");
    if (mStopper) mStopperZ = HeightOf(mStopper);
    const PBLightRecord* light = StopperLight();
    mHasLight = light ? 1 : 0;
    if (light) mLightZ = light->position.z;
    return 1;
}

int CPBTableGilmorrow::Update() {
    if (gGilmorrow.endCountdown > 0 && --gGilmorrow.endCountdown == 0) gilmorrow::PlayEndSequence();
    const int answer = CPBOtherBoardTable::Update();
    FollowStopperLight();
    return answer;
}

void CPBTableGilmorrow::FollowStopperLight() {
    PBLightRecord* light = gilmorrow::StopperLight();
    if (!light || !mHasLight || !mStopper) return;
    // The offset is taken from the stored heights and not added up over updates, so it cannot
    // drift: a stopper 4 above its start puts the light 4 above its own.
    light->position.z = mLightZ + (gilmorrow::HeightOf(mStopper) - mStopperZ);
}

void CPBTableGilmorrow::OnFrame() {
    ResyncDropTargets();
}

void CPBTableGilmorrow::ResyncDropTargets() {
    using namespace gilmorrow;
    for (int i = 0; i < kDropTargets; ++i) {
        int32_t& c = mResync[i];
        const auto* target = dynamic_cast<const CPBTile*>(mDropTargets[i]);
        // The counter runs only while a target is down and the machine's bit for it is clear; once
        // they agree, it goes back to 0.
        if (!target || target->mState != kPBTileDown || (Corvexa_Memory[kTargetBits[i].address] & kTargetBits[i].mask)) {
            c = 0;
            continue;
        }
        // The first frame of a mismatch loads 36 and the next ones count down. The switch opens on
        // the 30th of these, at 6, and closes on the 36th, giving the machine a fresh closing to
        // register. A mismatch that persists starts over on the frame after.
        if (c == 0) {
            c = kResyncCycle;
            continue;
        }
        --c;
        if (c == kResyncOpenAt) Emu_SetSwitch(target->mSwitch, 0);
        if (c <= 0) Emu_SetSwitch(target->mSwitch, 1);
    }
}

void CPBTableGilmorrow::FollowGameState() {
    if (gilmorrow::Screen(1) != gilmorrow::kScreenShown) return;
    // The screen is read first, since it can set the game over that FollowMachineGameOver is there
    // to follow.
    CheckScreen();
    FollowMachineGameOver();
}

void CPBTableGilmorrow::CheckScreen() {
    using namespace gilmorrow;
    const uint8_t third = Screen(2);
    // Only a change of the third byte is acted on, so a standing screen gives its goal once. A
    // change in the first byte alone goes unnoticed, and the tilt and game-over tests below are
    // passed over too.
    if (third == mLastScreenByte) return;
    mLastScreenByte = third;
    const uint8_t first = Screen(0);
    for (const ScreenGoal& g : kScreenGoals)
        if (third == g.third && first == g.first) Goal(g.goal);
    if ((third == 0xDD && first == 0x02) || (third == 0xDE && first == 0x03)) EmuHW.MachineEnterInitials = 1;
    for (uint8_t end : kInitialsEnds)
        if (third == end) EmuHW.MachineEnterInitials = 0;
    if (Corvexa_Shows(kCorvexaTilt)) gTilted = 1;
    if (Corvexa_Shows(kCorvexaGameOver)) EmuHW.MachineGameOver = 1;
}

void CPBTableGilmorrow::OnNewGame() {
    Emu_SetSwitch(gilmorrow::kNewGameSwitch, 1);
    for (int32_t& c : mResync) c = 0;
}

int CPBTableGilmorrow::OnBallDrained(CPBBallBase*) {
    return CPBOtherBoardTable::OnBallDrained(nullptr);
}

int CPBTableGilmorrow::OnSolenoid(int solenoid, int state) {
    using namespace gilmorrow;
    if (solenoid == kStopperSolenoid) SetObjectTexture("Stopper", 0, state ? kStopperUp : kStopperDown);
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

int CPBTableGilmorrow::FilterSoundCommand(int command) {
    using namespace gilmorrow;
    const int answer = mMusic.Filter(kMusic, command);
    // The watch is set on what the filter lets through, not on what was asked for. A single watch
    // is held, so a later watched command replaces an earlier one.
    if (answer == kWatchedMusic || answer == kWatchedJingle) Emu_SoundEndWatch = {answer, 1, Gilmorrow_OnMusicEnd};
    return answer;
}

int CPBTableGilmorrow::OnSoundCommand(int command) {
    using namespace gilmorrow;
    for (const SoundGoal& g : kSoundGoals)
        if (command == g.command) Goal(g.goal);
    for (int c : kOneBallCommands)
        if (command == c && CountActiveBalls() == 1 && !TableForm_MultiballCameraOn()) Goal(kOneBallGoal);
    return 1;
}

int CPBTableGilmorrow::CanResetCamera() {
    // A ball held in TrapB refuses the camera reset; a missing or empty trap leaves the question
    // to the base class.
    if (auto* trap = dynamic_cast<CPBTrapBase*>(FindObject("TrapB")); trap && trap->IsHoldingBall()) return 0;
    return CPBOtherBoardTable::CanResetCamera();
}

void CPBTableGilmorrow::ResetOwnGoals() {
    mLastScreenByte = 0;
    mMusic = {};
    // Dropping the countdown keeps a closing sequence that is still pending from playing after the
    // reset.
    gGilmorrow.endCountdown = 0;
}
