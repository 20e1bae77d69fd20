/*
 * Runs table 32 around its locked balls, its two turrets and the machine's display. OnInit finds
 * the turrets, puts balls in place and recolours the light sets, and RestoreLockedBalls can set
 * the balls up again once afterwards. OnFrame gives the camera to a turret that holds a ball, and
 * a solenoid report starts the timer that takes it back. Sound commands give goals or open the
 * windows in which CheckForGoals reads the display. The tilt latch and the camera flags carry
 * state from one call to the next.
 */
#include "tables/wpc/Pemberlow.h"

#include "boards/Wpc.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBTrap.h"
#include "platform/FrameTiming.h"
#include "platform/ILighting.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/FrontEndValues.h"
#include "tables/common/SoundTriggers.h"
#include "tables/common/TableForms.h"
#include "tables/wpc/PemberlowToys.h"

namespace pemberlow {

constexpr RSID kPackage = 0x0C57;
constexpr RSID kDisplayTexture = 0x0C52004A;
constexpr int kGoalWindow = 60;
constexpr int32_t kTurretCameraReturnMs = 250;
// Separates balls on the table from locked ones: the places in kLockedBalls lie between about -930
// and -916, well below it.
constexpr float kActiveHeight = -500.0f;
constexpr int kMusicChannel = 3;
constexpr int kLightSets = 54;

constexpr PBCallbackSetEntry kToys[] = {{kCBPemberlowTroughDiverter, PemberlowTroughDiverterSet},
                                        {kCBPemberlowTurret, PemberlowTurretSet},
                                        {kCBPemberlowThrusterGI, PemberlowThrusterGISet},
                                        {kCBPemberlowSoundTrigger, ImpactSoundTriggerSet},
                                        {kCBPemberlowKessarinTarget, PemberlowKessarinTargetSet},
                                        {kCBPemberlowMainShip, PemberlowMainShipSet}};
constexpr BoardModuleHooks kHooks = {{}, Pemberlow_OnAuxOutput, nullptr, nullptr, nullptr};
// Lets RestoreLockedBalls be called without a table object, which is why it is static and looks
// for the table itself.
constexpr TableModuleLink kLink = {CPBTablePemberlow::RestoreLockedBalls, nullptr, nullptr, nullptr, nullptr};
constexpr PBHeadTrackPreset kHead[4] = {{{-24, -3172, 2500}, {-24, -2256, 767}},
                                        {{-24, -3240, 3500}, {-24, -1782, 767}},
                                        {{-24, -3137, 4500}, {-24, -1386, 767}},
                                        {{-24, -2833, 1500}, {-24, -3010, 767}}};
constexpr PBFreeCam kFreeCam = RomFreeCam({0, -750, 3300}, {1500, 2750, 1500}, 90, 90);
constexpr WpcTrapBall kLockedBalls[3] = {{"Left_Scoop_Trap", {-1168.716064f, -363.288391f, -930.014038f}},
                                         {"Left_Turret_Trap", {-1160.049927f, -648.843811f, -929.945923f}},
                                         {"Right_Turret_Trap", {1179.859131f, -656.984497f, -916.525757f}}};
// toyCount and trapBallCount are written by hand and must follow kToys and kLockedBalls.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTablePemberlow",
            .tableId = 32,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 2),
            .attractChoices = 3,
            .emuSamples = 3164,
            .defaultNvram = RomRsid(kPackage, 5),
            .freeCam = &kFreeCam,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 6,
            .boardHooks = &kHooks,
            .moduleLink = &kLink},
    .textAddress = 0x386,
    .forms = kWpcTaggedTrough,
    .trapBall = kLockedBalls,
    .trapBallCount = 3,
};

float Grey(const float* colour) {
    // The plain mean of the three channels: 0.2, 0.4 and 0.6 give 0.4.
    return (colour[0] + colour[1] + colour[2]) * 0.33333334f;
}

void SetGrey(float* colour, float v) {
    colour[0] = colour[1] = colour[2] = v;
}

// Of the first 54 sets this leaves out 0 to 10, 17 to 20, 25 and 32 to 34; GreyLightSets treats 17
// on its own.
bool Greyed(int set) {
    return (set >= 11 && set <= 16) || (set >= 21 && set <= 24) || (set >= 26 && set <= 31) ||
           (set >= 35 && set <= 53);
}

} // namespace pemberlow

CPBTablePemberlow::CPBTablePemberlow(int) : CPBWpcTable(pemberlow::kProfile) {}

const RomTableProfile& CPBTablePemberlow::Profile() {
    return pemberlow::kProfile.rom;
}

int CPBTablePemberlow::OnInit() {
    mTurretLeft = FindObject("TurretLeft");
    mTurretRight = FindObject("TurretRight");
    // Before the logo screen has passed no balls are placed.
    if (gFrontEndValues.logoScreenPassed) {
        FillTrough();
        PlaceTrapBall();
    }
    // Set in both cases, so that RestoreLockedBalls does its work once after each OnInit, even if
    // no ball was placed here.
    mTrapBallPlaced = 1;
    GreyLightSets();
    SetObjectTexture("VisibleDMD", 1, pemberlow::kDisplayTexture);
    return 1;
}

void CPBTablePemberlow::GreyLightSets() {
    using namespace pemberlow;
    ILighting* lighting = Table_GetLighting();
    if (!lighting) return;
    // Bounded both ways: a lighting with fewer sets is not overrun, and sets from 54 up keep their
    // colours.
    const int sets = std::min(lighting->GetLightSetCount(), kLightSets);
    for (int i = 0; i < sets; ++i) {
        const LightSet* stored = lighting->GetLightSet(i);
        if (!stored) continue;
        // The stored set is read-only, so a copy is changed and handed back with SetLightSet.
        LightSet set = *stored;
        LightBlock& b = set.lights;
        if (Greyed(i)) {
            float a = Grey(b.light1Colour);
            // Set 38 gets full grey whatever its colour was.
            if (i == 38) a = 1.0f;
            else {
                // Halves the mean for these two: a set 23 with a mean of 0.4 ends at 0.2.
                if (i == 23 || i == 27) a *= 0.5f;
                if (i >= 11 && i <= 16) a = 1.0f;
                // Must come after the range above, which would put set 11 back to 1.0.
                if (i == 11) a = 0.9f;
            }
            SetGrey(b.light1Colour, a);
            // Set 23 is dimmed in its second light as well; set 27 is dimmed in the first only.
            SetGrey(b.light2Colour, Grey(b.light2Colour) * (i == 23 ? 0.5f : 1.0f));
            SetGrey(b.light3Colour, Grey(b.light3Colour));
            if (i == 27) SetGrey(b.ambient, 0.1f);
        } else if (i == 17) {
            // Set 17 gets a first light of 2.0 in each channel and keeps the rest as stored.
            SetGrey(b.light1Colour, 2.0f);
        }
        lighting->SetLightSet(i, set);
    }
}

void CPBTablePemberlow::OnNewGame() {
    // mTurretCameraEnabled is not touched here; ResetOwnGoals clears it.
    mLeftTurretCamera = mRightTurretCamera = mTurretCameraTimer = mSuppressCameraReset = 0;
}

void CPBTablePemberlow::OnFrame() {
    // Either flag blocks a new choice until the camera has gone back, so the view does not jump
    // from one turret to the other.
    if (mTurretCameraEnabled && !mLeftTurretCamera && !mRightTurretCamera && CountActiveBalls() < 2 &&
        !TableForm_MultiballCameraOn()) {
        // The left turret is asked first and wins when both hold a ball.
        if (PemberlowTurret_HoldsBall(mTurretLeft)) {
            mLeftTurretCamera = 1;
            SelectDefaultCamera(13, 0);
        } else if (PemberlowTurret_HoldsBall(mTurretRight)) {
            mRightTurretCamera = 1;
            SelectDefaultCamera(12, 0);
        }
    }
    // Zero means that no return is pending. From 250 at 16 ms a frame, the 16th frame brings it
    // below 1 and gives the camera back.
    if (mTurretCameraTimer > 0) {
        mTurretCameraTimer -= gFrameTimeMs;
        if (mTurretCameraTimer < 1) {
            // Both flags fall with the timer, so the next frame may choose a turret again.
            mTurretCameraTimer = mLeftTurretCamera = mRightTurretCamera = 0;
            RestorePlayerCamera();
        }
    }
}

int CPBTablePemberlow::OnSolenoid(int solenoid, int state) {
    // Either solenoid starts the return, whichever turret has the camera, and a new report starts
    // the 250 ms over.
    if (state == 1 && (solenoid == 1 || solenoid == 2) && (mLeftTurretCamera || mRightTurretCamera))
        mTurretCameraTimer = pemberlow::kTurretCameraReturnMs;
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

// A ball counts when it is in play and above kActiveHeight, so one resting at a locked place does
// not stop the turret camera or the camera reset.
int CPBTablePemberlow::CountActiveBalls() {
    int n = 0;
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i] && mBalls[i]->mState == kPBBallInPlay && mBalls[i]->GetPosition().z > pemberlow::kActiveHeight) ++n;
    return n;
}

int CPBTablePemberlow::CanResetCamera() {
    const int active = CountActiveBalls();
    // Refuses one single request and is then used up. CheckForGoals sets it when the text of goal
    // 6 is matched.
    if (mSuppressCameraReset) {
        mSuppressCameraReset = 0;
        return 0;
    }
    return active == 0 && !TableForm_MultiballCameraOn() && mCameraHoldTimer == 0 ? 1 : 0;
}

void CPBTablePemberlow::RestoreLockedBalls(int) {
    auto* table = dynamic_cast<CPBTablePemberlow*>(gCurrentTable);
    // Does nothing when another table or none is current, or when the balls were already restored
    // since the last OnInit.
    if (!table || !table->mTrapBallPlaced) return;
    for (const WpcTrapBall& row : pemberlow::kLockedBalls)
        if (CPBTableObject* trap = table->FindObject(row.trap)) trap->Reset(5);
    table->FillTrough();
    table->PlaceTrapBall();
    table->mTrapBallPlaced = 0;
}

void CPBTablePemberlow::FollowGameState() {
    // The tilt the follower latched is written off the display once the core has cleared it, so
    // that the text left standing does not tilt the next game.
    if (!gTilted && mTiltLatch) {
        mTiltLatch = 0;
        // Replacing one character is enough to stop the old text from matching.
        Wpc_WriteRam(mWpc.textAddress, 'D');
    }
    // Kept from before the base call, so the latch is set only for a tilt that this call found. A
    // tilt raised elsewhere leaves the display text alone.
    const int32_t tilted = gTilted;
    CPBWpcTable::FollowGameState();
    if (!tilted && gTilted) mTiltLatch = 1;
}

void CPBTablePemberlow::CheckForGoals(int argument) {
    if (argument >= 0) return;
    StepGoalWindow(1, [this] { return Shows("IS LIT"); });
    // The text with 9 is looked for one position further in, as the number is one digit shorter.
    StepGoalWindow(0, [this] { return Shows("10 CAVERNS") || TextShows(mWpc.textAddress + 1, "9 CAVERNS"); });
    // Has no window: the text gives goal 5 whenever it is seen.
    if (Shows("ALL DISPATCHED")) Goal(5);
    // The match also makes the next CanResetCamera answer 0.
    if (StepGoalWindow(6, [this] { return Shows("DISTANT REALMS"); })) mSuppressCameraReset = 1;
    StepGoalWindow(7, [this] { return Shows("DASH 9.9"); });
    StepGoalWindow(9, [this] { return Shows("VELDRAN SECTOR"); });
}

void CPBTablePemberlow::ResetOwnGoals() {
    mTiltLatch = mTurretCameraEnabled = 0;
}

int CPBTablePemberlow::FilterSoundCommand(int command) {
    // Stops what channel 3 plays before the command goes on unchanged.
    if (command == 220) Emu_StopSoundChannel(pemberlow::kMusicChannel);
    return command;
}

int CPBTablePemberlow::OnSoundCommand(int command) {
    using namespace pemberlow;
    switch (command) {
    case 103:
    // Goal 1 has two ways in: these commands give it at once, while 1021 opens a window for its
    // text.
    case 110: Goal(1); break;
    case 317: Goal(3); break;
    case 540:
        // Also after the goal: a later match then only holds the camera.
        mGoalProgress[6] = kGoalWindow;
        // Written along with the count, since both are set here without ArmGoalWindow.
        mGoalWindowUnit[6] = kWindowFrames;
        break;
    case 549: Goal(8); break;
    case 607: ArmGoalWindow(0, kGoalWindow); break;
    case 613: Goal(2); break;
    case 1021: ArmGoalWindow(1, kGoalWindow); break;
    case 1034:
    case 1044: Goal(4); break;
    case 1047: ArmGoalWindow(9, kGoalWindow); break;
    case 1108: ArmGoalWindow(7, kGoalWindow); break;
    default: break;
    }
    return 1;
}

void Pemberlow_OnAuxOutput(int value) {
    // The low four bits go to the upper half of byte 4 and the high four to the lower half of byte
    // 5. A value of 0x93 adds 0x30 and 0x09, and its top bit also selects switch column 8. Bits
    // are only added here, none are cleared.
    EMUIO.Solenoids[4] |= uint8_t((value & 0x0F) << 4);
    EMUIO.Solenoids[5] |= uint8_t((value >> 4) & 0x0F);
    if (value & 0x80) Wpc_Board.SwitchColumn = 8;
}
