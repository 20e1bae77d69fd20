/*
 * Runs a ROM-driven table from what its emulated machine shows and does. The constants and the
 * profile give the shared base class the ROM, its saved states, the toys and the port hook; the
 * overrides then watch display texts, a lamp, a solenoid and sound calls. From these they keep the
 * tilt, initials and game-over flags in step and award goals. Some goals need two signs close
 * together, so a first text or sound arms a window, and CheckForGoals looks for the second until
 * the window runs out.
 */
#include "tables/wpc/Rothwyn.h"

#include "emu/core/EmuHW.h"
#include "engine/ResourceArchive.h"
#include "platform/MeshModel.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/RothwynToys.h"

namespace rothwyn {

constexpr RSID kPackage = 3060;
constexpr RSID kStopperLit = RomRsid(3053, 121), kStopperDark = RomRsid(3053, 120);
constexpr RSID kDisplayTexture = RomRsid(3054, 58);
constexpr int kStopperLamp = 60;
constexpr int kGoalWindow = 60, kJumpsWindow = 120, kUltimateWindow = 20;

constexpr RSID kAttractStates[] = {RomRsid(kPackage, 1), RomRsid(kPackage, 3), RomRsid(kPackage, 4)};
constexpr PBCallbackSetEntry kToys[] = {
    {kCBRothwynJumpRopeGravity, RTWJumpRopeGravitySet}, {kCBRothwynJumpRope, RTWJumpRopeSet},
    {kCBRothwynJumpRopeTrap, RTWJumpRopeTrapSet},       {kCBRothwynJumpRopeMagnet, RTWJumpRopeMagnetSet},
    {kCBRothwynFists, RTWFistsSet},                     {kCBRothwynJabScoop, RTWJabScoopSet},
    {kCBRothwynFighter, RTWFighterSet},                 {kCBRothwynFighterHead, RTWFighterHeadSet},
    {kCBRothwynFighterArm, RTWFighterArmSet},           {kCBRothwynPunchingBag, RTWPunchingBagSet},
    {kCBRothwynFighterBase, RTWFighterBaseSet}};
constexpr BoardModuleHooks kHooks = {{nullptr, nullptr, nullptr, RTWGeneralPortHook}, nullptr, nullptr, nullptr, nullptr};
constexpr PBHeadTrackPreset kHead[4] = {{{-120, -2768, 2000}, {-120, -2380, 767}},
                                        {{-120, -2911, 3000}, {-120, -1846, 767}},
                                        {{-120, -2763, 4000}, {-120, -1450, 767}},
                                        {{-120, -2324, 1000}, {-120, -3360, 767}}};
// The counts must match the arrays given with them: 3 attract states and 11 toys.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableRothwyn",
            .tableId = 27,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .attractChoices = 3,
            .attractStates = kAttractStates,
            .emuSamples = 3065,
            .defaultNvram = RomRsid(kPackage, 2),
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 11,
            .boardHooks = &kHooks},
    .forms = kWpcTwoVoiceFade | kWpcUntaggedDrain | kWpcCameraResetWithoutHold,
};

// A window of updates: armed, it is counted down each update, never below 0.
void CountDown(int32_t& window) {
    if (window >= 1) --window;
}

} // namespace rothwyn

CPBTableRothwyn::CPBTableRothwyn(int) : CPBWpcTable(rothwyn::kProfile) {}

const RomTableProfile& CPBTableRothwyn::Profile() {
    return rothwyn::kProfile.rom;
}

int CPBTableRothwyn::OnInit() {
    // Without the object the stopper's light is skipped.
    mStopper = FindObject("Stopper");
    mStopperTexture = 0;
    SetObjectTexture("VisibleDMD", 1, rothwyn::kDisplayTexture);
    return 1;
}

void CPBTableRothwyn::OnNewGame() {
    RomTable_ScheduleStartPresses(gGameMode == 5 ? 60 : 1, 30, 50);
    gCabinetPresses.perPressDelay[0] = 60;
}

void CPBTableRothwyn::OnFrame() {
    using namespace rothwyn;
    // The texture is put on again each frame, changed or not; without the object or its model only
    // mStopperTexture follows the lamp.
    const RSID texture = IsLampOn(kStopperLamp) ? kStopperLit : kStopperDark;
    mStopperTexture = texture;
    if (!mStopper || !mStopper->mModel) return;
    MeshHeader_SetMaterialTexture(static_cast<MeshHeader*>(mStopper->mModel), 0, 0, uint32_t(texture),
                                  static_cast<BitmapHeader*>(LoadResource(texture)));
}

void CPBTableRothwyn::FollowGameState() {
    if (!gTilted && Shows("TILT")) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    // Worked out in a local and stored once, so the later tests win: with GAME OVER newly shown
    // together with ENTER INITIALS, the flag is cleared and then set to 1. It is stored before
    // FollowMachineGameOver runs.
    int initials = EmuHW.MachineEnterInitials;
    if (initials && Shows("MATCH FOR FREE GAME")) initials = 0;
    if (!EmuHW.MachineGameOver && Shows("GAME OVER")) {
        EmuHW.MachineGameOver = 1;
        initials = 0;
    }
    if (Shows("ENTER INITIALS")) initials = 1;
    EmuHW.MachineEnterInitials = initials;
    FollowMachineGameOver();
}

void CPBTableRothwyn::CheckForGoals(int argument) {
    using namespace rothwyn;
    if (argument >= 0) return;
    if (Shows("TRAINING JEWEL")) Goal(0);
    if (Shows("FINISHING BONUS")) Goal(4);
    if (Shows("CASH PRIZE")) Goal(6);
    const bool knockout = Shows("YOU KNOCKED HIM OUT");
    if (knockout) Goal(5);
    // A knockout is also a win, so it gives goals 5 and 2 together.
    if (knockout || Shows("YOU WON THE FIGHT")) Goal(2);
    StepGoalWindow(1, [this] { return Shows("JAB COMBO"); });
    StepGoalWindow(8, [this] { return Shows("MARRENDOLIVASTRINE"); });
    // Every text that begins with "30" arms goal 7's window (scores such as "30,..." too).
    if (Shows("30")) mJumpsWindow = kJumpsWindow;
    // The arming call counts too: 120 is cut to 119 and JUMPS is looked for at once, so the window
    // spans 120 calls in all. Seeing the first text again refills it.
    if (mJumpsWindow >= 1) {
        CountDown(mJumpsWindow);
        if (Shows("JUMPS")) Goal(7);
    }
    if (Shows("YOU ARE THE")) mUltimateWindow = kUltimateWindow;
    if (mUltimateWindow >= 1) {
        CountDown(mUltimateWindow);
        if (Shows("ULTIMATE!")) Goal(9);
    }
}

int CPBTableRothwyn::OnSolenoid(int solenoid, int state) {
    if (solenoid == 1 && state == 1 && mCameraMode == 3) SelectDefaultCamera(9, 0);
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

int CPBTableRothwyn::OnSoundCommand(int command) {
    using namespace rothwyn;
    // During initials entry, sound 286 marks its end; at other times it does nothing here.
    if (EmuHW.MachineEnterInitials && command == 286) {
        EmuHW.MachineEnterInitials = 0;
        return 1;
    }
    // These two arm the windows that CheckForGoals steps for goals 1 and 8.
    if (command == 145) ArmGoalWindow(1, kGoalWindow);
    if (command == 1679) ArmGoalWindow(8, kGoalWindow);
    // The game state test keeps the sound from earning the goal when no game is on.
    if (command == 1836 && mGameState != kPBGameNone) Goal(3);
    return 1;
}
