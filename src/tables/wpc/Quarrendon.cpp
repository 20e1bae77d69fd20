/*
 * Adds one WPC table's own rules to the shared WPC table class, which receives the profile with
 * ROM resources, toys, texts and pictures. A launch boost is shared by several paths: the left
 * flipper and a switch arm it, OnFrame counts it down, and a solenoid or a goal reset ends it.
 * Goals come from display texts, pictures, a ball count and sound commands, and those needing
 * several steps keep their progress in the base class's goal slots. Ball handling looks at the
 * first six slots at most.
 */
#include "tables/wpc/Quarrendon.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "objects/CPBBall.h"
#include "objects/CPBPlunger.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableIdRules.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/TableForms.h"
#include "tables/wpc/QuarrendonToys.h"

#include <array>

namespace quarrendon {

constexpr RSID kPackage = 0x1201;
constexpr uint16_t kText = 0x386;
// The profile states the number of entries as a plain 6, so a change in length here must be made
// there too.
constexpr PBCallbackSetEntry kToys[] = {
    {kCBQuarrendonCaptiveBall, CaptiveBall_Set}, {kCBQuarrendonCaptiveBumper, CaptiveBumper_Set},
    {kCBQuarrendonMorlith, QuarrendonPlanetSet}, {kCBQuarrendonMorlithLock, QuarrendonLockSet},
    {kCBQuarrendonCrane, QuarrendonCraneSet},    {kCBQuarrendonComboLamp, QuarrendonComboLampSet}};
constexpr PBHeadTrackPreset kHead[4] = {{{-13, -2099, 4000}, {-13, -28, 767}},
                                        {{-13, -2205, 5000}, {-13, -97, 767}},
                                        {{-13, -2069, 6000}, {-13, -164, 767}},
                                        {{-13, -1690, 3000}, {-13, 63, 767}}};
constexpr PBFreeCam kFreeCam = RomFreeCam({0, -750, 3300}, {1500, 2750, 1500}, 90, 90);
constexpr WpcStateTexts kTexts = {{
    {"TILT"},
    {"GAME OVER", "SPIEL ENDE", "FIN DE PARTIE", "JUEGO TERMINADO"},
    {"GREAT SCORE", "SUPER-SCORE", "BIEN JOUE"},
}};
// The goal pictures in CPBTableQuarrendon::PictureId order: frames of the machine's display in the
// table's own package, or ours.
constexpr TablePictureSpec kPictureSpecs[] = {
    {"extra ball", "the words EXTRA BALL in a double frame",
     TablePictureRsid(4600, CPBTableQuarrendon::kExtraBall), kTablePictureBytes,
     [] { return CPBTableQuarrendon::Picture(CPBTableQuarrendon::kExtraBall).data(); }},
    {"replay", "the word REPLAY in large outlined letters",
     TablePictureRsid(4600, CPBTableQuarrendon::kReplay), kTablePictureBytes,
     [] { return CPBTableQuarrendon::Picture(CPBTableQuarrendon::kReplay).data(); }},
    {"million", "1,000,000 in large outlined digits", TablePictureRsid(4600, CPBTableQuarrendon::kMillion),
     kTablePictureBytes, [] { return CPBTableQuarrendon::Picture(CPBTableQuarrendon::kMillion).data(); }},
};

constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableQuarrendon",
            .tableId = 73,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 4614,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kFreeCam,
            .headTracking = kHead,
            .ejectHoldoff = 500,
            .toys = kToys,
            .toyCount = 6,
            .switchGoals = 1,
            .pictures = kPictureSpecs,
            .pictureCount = CPBTableQuarrendon::kPictures},
    .textAddress = kText,
    .forms = kWpcTwoVoiceFade,
    .texts = &kTexts,
};

constexpr RSID kDisplayTexture = RomRsid(0x11FC, 0x46);
constexpr int kBallSlots = 6;
constexpr int kBoostSwitch = 11;
constexpr int kBoostUpdates = 30;
constexpr float kFullStrength = 1.0f, kHalfStrength = 0.5f;
constexpr int kSkillSwitch = 72;
constexpr int kSkillWindow = 60;
constexpr int kForWindow = 30;
constexpr int kStatusTextSize = 19;
constexpr int kSequenceArmed = 2;
constexpr CVector3 kSpheres[2] = {{121.78f, 1743.8f, 1852.9f}, {-9.1f, 2011.43f, 1852.92f}};
// The square of a radius of 202.
constexpr float kSphereRadiusSq = 40804.0f;
constexpr float kPostRestitution = 0.001f, kBallRestitution = 0.5f;
constexpr int32_t kPostQuietMs = 2000;
// The machine's own text of its highest multiball (18 characters).
constexpr const char kSixBallText[] = "SIX BALL MADNESS !";
// sizeof also counts the closing zero, hence the 1 taken off. The blank before the exclamation
// mark is one of the 18 characters.
static_assert(sizeof kSixBallText - 1 == 18);

} // namespace quarrendon

// The argument is unused, as the table number comes from the profile. Clearing the option makes a
// newly built table start in normal play.
CPBTableQuarrendon::CPBTableQuarrendon(int) : CPBWpcTable(quarrendon::kProfile) {
    gTable73GameOption = 0;
}

const RomTableProfile& CPBTableQuarrendon::Profile() {
    return quarrendon::kProfile.rom;
}

const DotPicture& CPBTableQuarrendon::Picture(PictureId which) {
    // Drawn once, on the first call, and kept for the life of the program, so the returned
    // reference and its data stay valid.
    static const std::array<DotPicture, kPictures> pictures = [] {
        std::array<DotPicture, kPictures> p{};
        DotPicture_Frame(p[kExtraBall], 0, 0, 127, 31, 1, 3);
        DotPicture_Frame(p[kExtraBall], 2, 2, 125, 29, 1, 2);
        DotPicture_CentredText(p[kExtraBall], "EXTRA BALL", 9, 2, 3);
        DotPicture_CentredText(p[kReplay], "REPLAY", 5, 3, 3);
        DotPicture_CentredText(p[kMillion], "1,000,000", 5, 3, 3);
        return p;
    }();
    // An index out of range gives the first picture instead of reading past the array.
    return pictures[which >= 0 && which < kPictures ? which : 0];
}

int CPBTableQuarrendon::OnInit() {
    // Null when the object is missing or of another type, so each use of mPlungerB tests it.
    mPlungerB = dynamic_cast<CPBPlungerButton*>(FindObject("PlungerB"));
    SetObjectTexture("VisibleDMD", 2, quarrendon::kDisplayTexture);
    return 1;
}

void CPBTableQuarrendon::OnNewGame() {
    if (gTable73GameOption) {
        // Must be set before the next line, which passes the player count on for the coin pulses.
        gNumPlayers = 1;
        Cabinet_ArmCoinPulses(gNumPlayers);
    }
    RomTable_ScheduleStartPresses(gTable73GameOption ? 120 : 60, 90, 50);
}

// Sets the countdown back to 30 instead of adding to it, so repeated triggers never store up more
// than one full boost.
void CPBTableQuarrendon::ArmLaunchBoost() {
    mLaunchBoost = quarrendon::kBoostUpdates;
    if (mPlungerB) mPlungerB->mLaunchScale = quarrendon::kFullStrength;
}

float CPBTableQuarrendon::LaunchStrength() const {
    return mLaunchBoost > 0 ? quarrendon::kFullStrength : quarrendon::kHalfStrength;
}

void CPBTableQuarrendon::CaptureBalls() {
    using namespace quarrendon;
    for (int i = 0; i < kBallSlots && i < mBallCount; ++i) {
        auto* ball = dynamic_cast<CPBBall*>(mBalls[i]);
        if (!ball || ball->mState == kPBBallNone) continue;
        // Position alone decides; speed is not looked at. As this runs each frame, a ball found
        // outside both spheres gets its normal settings back at once.
        const bool captured = RomTable_InSpheres(ball->GetPosition(), kSpheres, 2, kSphereRadiusSq);
        ball->mImmovable = captured ? 1 : 0;
        ball->mFixedPartnerRestitution = captured ? kPostRestitution : kBallRestitution;
        ball->mControlLock = captured ? 1 : 0;
        // Renewed each frame while captured, so up to 2000 ms of quiet can remain after the ball
        // is free.
        if (captured) ball->mBallSoundCooldownMs = kPostQuietMs;
    }
}

void CPBTableQuarrendon::OnFrame() {
    // A held flipper arms the boost again each frame, before the countdown below. The last held
    // frame leaves 29, so full strength ends on the 29th frame after release unless something else
    // steps in.
    if (IsLeftFlipperBeyond(nullptr)) ArmLaunchBoost();
    if (mLaunchBoost > 0 && --mLaunchBoost < 1) {
        mLaunchBoost = 0;
        if (mPlungerB) mPlungerB->mLaunchScale = quarrendon::kHalfStrength;
    }
    CaptureBalls();
}

void CPBTableQuarrendon::FollowGameState() {
    // The flag guards against repeats, so missing players are added once per tilt, not on each
    // frame that shows the text.
    if (!gTilted && gGameStarted && ShowsState(kRomStateTilt)) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    if (!EmuHW.MachineGameOver && gGameStarted && ShowsState(kRomStateGameOver)) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    if (gGameStarted && ShowsState(kRomStateInitials)) EmuHW.MachineEnterInitials = 1;
    // Comes after the initials test, so when both texts show together the flag ends at 0.
    if (EmuHW.MachineEnterInitials && Shows("AWARD")) EmuHW.MachineEnterInitials = 0;
    // Last, so that it works on the flags as this pass has left them.
    FollowMachineGameOver();
}

void CPBTableQuarrendon::CheckForGoals(int argument) {
    using namespace quarrendon;
    if (argument == kSkillSwitch) ArmGoalWindow(0, kSkillWindow);
    // A value of 0 or more is a switch number and can only open the skill window; the display is
    // examined on negative calls.
    if (argument >= 0) return;
    StepGoalWindow(0, [this] { return Shows("SKILL SHOT"); });
    if (Shows("2 WAY COMBO")) Goal(1);
    if (Shows("3 WAY COMBO")) Goal(5);
    if (Shows("SNIPER AWARD")) Goal(3);
    // Either sign is enough: the text, or six balls in play, the most that CountActiveBalls can
    // return.
    if (Shows(kSixBallText) || CountActiveBalls() > 5) Goal(9);
    if (PictureShown(kExtraBall) || PictureShown(kReplay)) Goal(4);
    if (PictureShown(kMillion)) Goal(7);
    // Arming comes before the step, so both texts can count even when they first show in the same
    // pass.
    if (Shows("FOR")) ArmGoalWindow(2, kForWindow);
    StepGoalWindow(2, [this] { return Shows("3,000,000"); });
    int32_t& bonus = mGoalProgress[8];
    // While the bonus text shows, this only remembers it; the total is read once the text has
    // gone. A total of 250,000,000 meets the goal and 150,000,000 does not, and both end the wait.
    // A total of 0 keeps waiting for a later pass.
    if (ShowsAny({"TOTAL BONUS", "TOTAL BONU0"})) {
        bonus = 1;
    } else if (bonus) {
        const uint64_t total = StatusTotal(kStatusTextSize);
        if (total > 199999999) Goal(8);
        if (total >= 1) bonus = 0;
    }
}

void CPBTableQuarrendon::ResetOwnGoals() {
    mLaunchBoost = 0;
    if (mPlungerB) mPlungerB->mLaunchScale = quarrendon::kHalfStrength;
}

int CPBTableQuarrendon::OnSolenoid(int solenoid, int state) {
    // Leaves 1 instead of 0, because OnFrame's countdown puts the plunger back to half strength
    // only when it steps from 1 to 0.
    if (state == 1 && solenoid == 9 && mLaunchBoost > 1) mLaunchBoost = 1;
    if (state == 1 && solenoid == 8 && mCameraMode == 3) SelectPlayCamera();
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

int CPBTableQuarrendon::OnSoundCommand(int command) {
    int32_t& sequence = mGoalProgress[6];
    // Tested before the next line overwrites the slot. Command 232 must follow 82 directly: 82,
    // 232 meets the goal, while 82, 10, 232 does not, since the 10 clears the slot.
    if (command == 232 && sequence == quarrendon::kSequenceArmed) Goal(6);
    sequence = command == 82 ? quarrendon::kSequenceArmed : 0;
    return 1;
}

int CPBTableQuarrendon::SetSwitch(int n, int closed) {
    // Only closing the switch arms the boost; the change is passed on to the base class either
    // way.
    if (closed && n == quarrendon::kBoostSwitch) ArmLaunchBoost();
    return CPBWpcTable::SetSwitch(n, closed);
}

// Counts balls in any state but none, so held ones are included; CountActiveBalls takes only those
// in play.
int CPBTableQuarrendon::CountBallsInPlay() {
    int n = 0;
    for (int i = 0; i < quarrendon::kBallSlots && i < mBallCount; ++i)
        n += mBalls[i] && mBalls[i]->mState != kPBBallNone;
    return n;
}

int CPBTableQuarrendon::CountActiveBalls() {
    int n = 0;
    for (int i = 0; i < quarrendon::kBallSlots && i < mBallCount; ++i)
        n += mBalls[i] && mBalls[i]->mState == kPBBallInPlay;
    return n;
}

int CPBTableQuarrendon::GetTrackedBall() {
    // Slots from the seventh on are reported as out, which keeps tracking to the same six balls as
    // the counts.
    return TrackBall([this](int i) { return i < quarrendon::kBallSlots ? BallKindByState(i) : kRomBallOut; },
                     2, false, &mTrackedBall);
}

int CPBTableQuarrendon::CanResetCamera() {
    return TableForm_CanResetCameraNoBallInPlay(this);
}
