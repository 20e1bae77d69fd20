/*
 * Runs one pinball table on top of the emulated machine: the machine's lamps, switches, solenoids
 * and sound commands come in, and table lamps, kickers, a dot display and goals are driven from
 * them. Update is the hub: it settles the game-over clip, drives the lamps, runs the base table,
 * ends the solenoid delays, lets the clip player choose a clip, then moves the plunger plane and
 * polls the goals. Several other overrides just set a flag or a millisecond timer that a later
 * Update acts on. The display clips reach back into the table through the callbacks that ClipLinks
 * hands out.
 */
#include "tables/wpc/Halvercross.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "objects/CPBLamp.h"
#include "objects/CPBTrap.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "table/CPBDotController.h"
#include "table/CPBTableLighting.h"
#include "table/CPBPlayerInfo.h"
#include "table/PBObjectDef.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/TableForms.h"
#include "tables/wpc/HalvercrossToys.h"

#include <algorithm>
#include <cmath>

namespace halvercross {

constexpr RSID kPackage = 0x13F5;
// The profile states the length of this array by hand (toyCount 9), so a row added or removed here
// needs the same change there.
constexpr PBCallbackSetEntry kToys[] = {{kCBHalvercrossSkyrnell, HalvercrossSkyrnellSet},
                                        {kCBHalvercrossVostrel, HalvercrossVostrelSet},
                                        {kCBHalvercrossBossTarget, HalvercrossBossTargetSet},
                                        {kCBHalvercrossController, HalvercrossControllerSet},
                                        {kCBHalvercrossTrapDoor, HalvercrossTrapDoorSet},
                                        {kCBHalvercrossMagnetOpto, HalvercrossMagnetOptoSet},
                                        {kCBHalvercrossOmbrelDoor, HalvercrossOmbrelDoorSet},
                                        {kCBHalvercrossSoundTrigger, HalvercrossSoundTriggerSet},
                                        {kCBHalvercrossPopBumper, HalvercrossPopBumperSet}};
constexpr BoardModuleHooks kHooks = {{nullptr, nullptr, nullptr, HVCSkyrnellMotorHook}};
// Picture D, the tilt picture of Gravenholt's machine: in the table's own package, or ours.
constexpr TablePictureSpec kPictures[] = {
    {"D", "a full-screen emblem: a circle in the middle between two patterned side panels (as Gravenholt's)",
     TablePictureRsid(5100, kGravenholtTiltPicture), kTablePictureBytes,
     [] { return CPBTableGravenholt::TiltPicture().data(); }},
};
// The reference frames its display clips are recognised by (HalvercrossClips): Init fails without.
constexpr TableNeed kResources[] = {
    {.rsid = RomRsid(0x1400, 0),
     .kind = TableNeedKind::DisplayPicture,
     .atLeast = 1,
     .size = uint32_t(kHalvercrossFrameRecord),
     .count = kHalvercrossClips,
     .note =
         "the frames the display clips are recognised by, one record each: the picture in the display's "
         "shade layout (6,144 bytes), the rectangle it compares (16 bytes) and 24 bytes the game does not "
         "read (docs/definition.md, \"Pictures of the display\")"},
};
// The counts beside the toy, picture and resource arrays are plain numbers, not taken from the
// arrays, and have to be kept in step with them.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableHalvercross",
            .tableId = 90,
            .cpuRom = RomRsid(kPackage, 2),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 5118,
            .defaultNvram = RomRsid(kPackage, 3),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kWpcSharedHeadTracking,
            .nudgeScale = 8.0f,
            .tiltThreshold = 2.25f,
            .toys = kToys,
            .toyCount = 9,
            .boardHooks = &kHooks,
            .addPlayers = 1,
            .pictures = kPictures,
            .pictureCount = 1,
            .resources = kResources,
            .resourceCount = 1},
    .textAddress = 0x326,
    .forms = kWpcTwoVoiceFade | kWpcCameraResetWithoutHold,
};

constexpr RSID kDisplayTexture = RomRsid(0x13F0, 0x56);
constexpr RSID kTargetBankTextures = RomRsid(0x13EF, 0x8B);
// The first of three textures in a row, one for each lane state 0 to 2 that FollowPlungerPlane
// sets.
constexpr RSID kPlungerLaneTextures = RomRsid(0x13F0, 0x46);
constexpr int kLightString = 2;
constexpr int kMusicChannel = 3;
// Switched on by OnPlungerExit and off again by Update 2000 ms later, both through the table's own
// OnSolenoid.
constexpr int kPlungeSolenoid = 40;
// The plane starts at the plunger lane's foot (y -2713) and is gone 3780 further up.
constexpr float kPlaneStartY = -2713.0f;
// Following ends above y 1067 (-2713 + 3780).
constexpr float kPlaneTravel = 3780.0f;

// A lamp of a lamp group (null when the group or the lamp is missing).
CPBLampBase* Lamp(CPBTable& table, int group, int lamp) {
    return TableForm_LampAt(table, group, lamp);
}

// Sets the state and applies it at once. A missing lamp is passed over, so callers can hand in the
// result of Lamp unchecked.
void SetMode(CPBLampBase* lamp, int mode) {
    if (!lamp) return;
    lamp->state = uint8_t(mode);
    lamp->ApplyState();
}

// The machine counts players from 1, the array from 0. With no valid player the answer is 0, which
// the callers treat like ball 1 for colours and print as "Ball 0" in the score picture.
int MachineBall() {
    const int p = EMUIO.CurrentPlayer;
    return p >= 1 && p <= 4 ? EMUIO.PlayerBall[p - 1] : 0;
}

// The sound lists of the named triggers: the first of five sounds each.
struct TriggerSounds {
    const char* name;
    RSID first;
};
// Rows may share a list, and lists may share a package: the river takes entries 5 to 9 of 0x13FB
// and the up-kicker 0 to 4. A new list must therefore start five entries clear of its neighbours.
constexpr TriggerSounds kTriggerSounds[] = {
    {"SoundTriggerRiver", RomRsid(0x13FB, 5)},        {"SoundTriggerSmallTargetC", RomRsid(0x13F9, 0)},
    {"SoundTriggerSmallTargetD", RomRsid(0x13F9, 0)}, {"SoundTriggerSmallTargetE", RomRsid(0x13F9, 0)},
    {"SoundTriggerSmallTargetF", RomRsid(0x13F9, 0)}, {"SoundTriggerTargetA", RomRsid(0x13F8, 0)},
    {"SoundTriggerTargetB", RomRsid(0x13F8, 0)},      {"SoundTriggerTargetC", RomRsid(0x13F8, 0)},
    {"SoundTriggerTargetD", RomRsid(0x13F8, 0)},      {"SoundTriggerTargetE", RomRsid(0x13F8, 0)},
    {"SoundTriggerTargetF", RomRsid(0x13F8, 0)},      {"SoundTriggerColRamp", RomRsid(0x13FA, 0)},
    {"SoundTriggerUpKicker", RomRsid(0x13FB, 0)},     {"SoundTriggerHAlley", RomRsid(0x13FA, 5)},
    {"SoundTriggerVossel", RomRsid(0x13FA, 10)},      {"SoundTriggerLeftInlane", RomRsid(0x13FA, 10)},
    {"SoundTriggerRightInlane", RomRsid(0x13FA, 10)}, {"SoundTriggerPlungeLoop", RomRsid(0x13FA, 10)},
};

// The target-bank lamp k is out while all of its machine lamps are lit.
struct BankLampBits {
    int first, last;
};
// Both ends are included and the ranges overlap, so one machine lamp can count for several bank
// lamps: lamp 33 belongs to the first three rows.
constexpr BankLampBits kBankLampBits[5] = {{32, 33}, {32, 34}, {33, 35}, {34, 36}, {35, 36}};

} // namespace halvercross

// Static, so it is shared by all instances and outlives a table; ResetOwnGoals puts it back to 0,
// meaning no music remembered.
int32_t CPBTableHalvercross::gMusicState = 0;

// The table id argument is ignored; the id comes from the profile.
CPBTableHalvercross::CPBTableHalvercross(int) : CPBTableGravenholt(halvercross::kProfile) {}

const RomTableProfile& CPBTableHalvercross::Profile() {
    return halvercross::kProfile.rom;
}

// Defined here because the header only forward-declares the types its unique_ptr members own, and
// deleting them needs the full types. Within a destructor the call reaches this class's Shutdown.
CPBTableHalvercross::~CPBTableHalvercross() {
    Shutdown();
}

// Makes the lamps and the dot controller before the base Init runs. It goes straight to
// CPBWpcTable::Init, past any version in CPBTableGravenholt. Each bank lamp takes a pair of
// neighbouring textures: lamp 3 gets entries 6 and 7 after kTargetBankTextures. Without a
// "TargetBank" object the lamps are still made, on a null model.
int CPBTableHalvercross::Init() {
    using namespace halvercross;
    CPBTableObject* bank = FindObject("TargetBank");
    for (int i = 0; i < 5; ++i) {
        mTargetBankLamps[i] = std::make_unique<CPBLamp>();
        mTargetBankLamps[i]->Init(i, bank ? bank->mModel : nullptr, i, kTargetBankTextures + RSID(2 * i),
                                  kTargetBankTextures + RSID(2 * i + 1), 0);
    }
    mDots = std::make_unique<CPBDotController>();
    mDots->MoveTo(128, 32);
    mDots->LoadDigitFont();
    return CPBWpcTable::Init();
}

// Looks up the objects that the other methods use, and returns 0 when the reference frames can't
// be loaded. The objects found after that point then stay null.
int CPBTableHalvercross::OnInit() {
    using namespace halvercross;
    Dmd_SetPalette8();
    mPlungerPlane = FindObject("PlungerPlane");
    // The resting place is read once, before anything moves the plane; LaunchBall and
    // FollowPlungerPlane both position the plane from it.
    mPlungerPlaneHome = PBActor_Position(mPlungerPlane ? mPlungerPlane->GetActor() : nullptr);
    mPlungerTravel = 0.0f;
    mPlungerLaneColors = std::make_unique<CPBMultiLamp>();
    mPlungerLaneColors->textureBase = int32_t(kPlungerLaneTextures);
    mPlungerLaneColors->textureCount = 3;
    CPBTableObject* colours = FindObject("PlungerLaneColors");
    mPlungerLaneColors->Init(0, colours ? colours->mModel : nullptr, 0, kPlungerLaneTextures + 1,
                             kPlungerLaneTextures, kPBLampMultiLamp);
    // The clip player can only recognise a picture it has a reference for, so one bad frame fails
    // the whole table.
    if (!mClips.LoadFrames()) return 0;
    mPopperTrap = FindObject("PopperTrap");
    mUpKicker = FindObject("UpKicker");
    mTroughTrap = FindObject("TroughTrap");
    mTrapDoor = dynamic_cast<CPBUnique*>(FindObject("TrapDoorA"));
    SetUpSoundTriggers();
    SetObjectTexture("VisibleDMD", 1, kDisplayTexture);
    return 1;
}

// The cast gives null both for a missing object and for one that is not a CPBUnique, and that null
// is passed on to the fill function.
void CPBTableHalvercross::SetUpSoundTriggers() {
    for (const halvercross::TriggerSounds& row : halvercross::kTriggerSounds)
        HVCSoundTrigger_Fill(dynamic_cast<CPBUnique*>(FindObject(row.name)), row.first, 5);
}

// Can run more than once, by a call and again from the destructor, since resetting an empty
// pointer does nothing. The dot controller is null from here on, which is why Update tests it.
int CPBTableHalvercross::Shutdown() {
    mPlungerLaneColors.reset();
    for (auto& lamp : mTargetBankLamps) lamp.reset();
    mDots.reset();
    return 1;
}

// Takes a fresh snapshot of score, ball and controller state for one SelectClip call. The dot
// controller pointer is borrowed and the callbacks carry this table as their context, so the
// result must not be kept beyond the table's life.
HalvercrossClipLinks CPBTableHalvercross::ClipLinks() {
    CPBUnique* controller = dynamic_cast<CPBUnique*>(FindObject("StandUpController"));
    HalvercrossClipLinks links;
    links.dots = mDots.get();
    links.controllerState = HVCController_Mode(controller);
    links.standUpPhase = HVCController_Step(controller);
    // Keeps the index within the player list, whatever the current player is.
    const int player = std::clamp(mCurrentPlayer, 0, kPBPlayers - 1);
    links.score = CPBPlayerInfo::Instance()->GetScore(player);
    links.ball = halvercross::MachineBall();
    links.context = this;
    // The lambdas capture nothing, so that they convert to plain function pointers; the table
    // comes back through the context argument.
    links.frame7 = [](void* self) { static_cast<CPBTableHalvercross*>(self)->CountClip7(); };
    links.frame109 = [](void* self) { static_cast<CPBTableHalvercross*>(self)->Goal(3); };
    links.clipStarting = [](void* self, int clip) {
        auto* table = static_cast<CPBTableHalvercross*>(self);
        HVCController_OnDmdScene(dynamic_cast<CPBUnique*>(table->FindObject("StandUpController")), clip);
    };
    return links;
}

// Called before the base update, so the states set here are in place when that runs. The bumper
// and mini-game timers count down here as well.
void CPBTableHalvercross::DriveLamps() {
    using namespace halvercross;
    const int ms = gFrameTimeMs;
    SetMode(Lamp(*this, 0, 107), IsLampOn(29));
    // While no ball is launched, a blinking launch lamp is set up anew on each update, so its
    // blink timer never gets past the start. After the launch it is left to blink by itself, 250
    // ms on and 250 ms off; only a lamp found at state 0 is started again.
    if (CPBLampBase* launch = Lamp(*this, 12, 125))
        if (launch->state == 0 || (!mBallLaunched && launch->state == kPBLampBlinking)) {
            launch->value = mBallLaunched ? 1 : 0;
            launch->state = kPBLampBlinking;
            launch->blinkPhase = mBallLaunched ? 1 : 0;
            launch->onTime = launch->offTime = 250;
            launch->blinkTimer = 0;
            launch->ApplyState();
        }
    // A timer above 0 means the bumper's lamps are lit. They are put out once, on the update in
    // which the time runs out: bumper 1 owns lamps 112, 113 and 123.
    for (int k = 0; k < 3; ++k) {
        if (mBumperFlashTimer[k] <= 0) continue;
        mBumperFlashTimer[k] -= ms;
        if (mBumperFlashTimer[k] > 0) continue;
        mBumperFlashTimer[k] = 0;
        for (int lamp : {110 + 2 * k, 111 + 2 * k, 122 + k}) TableForm_SetLampState(Lamp(*this, 7, lamp), 0);
    }
    // The timer starts at 4000 when all six targets are hit. For its first 500 ms the flags are
    // wiped on each update, so hits in that time don't count towards the next round; later ones
    // do.
    if (mMiniGameTimer > 0) {
        mMiniGameTimer = std::max(0, mMiniGameTimer - ms);
        if (mMiniGameTimer > 3500) std::fill(std::begin(mMiniGameFlags), std::end(mMiniGameFlags), 0);
    }
    mMiniGameCount = 0;
    // Outside the pause, lamps 116 to 121 show which targets were hit, and lamps 101 to 106 follow
    // machine lamps 0 to 5. During the pause lamps 116 to 121 follow the machine lamps instead.
    // The count can reach six only at the last target, so the change takes effect with the next
    // update.
    for (int k = 0; k < 6; ++k) {
        CPBLampBase* lamp = Lamp(*this, k < 3 ? 10 : 11, 116 + k);
        if (mMiniGameTimer == 0) {
            if (mMiniGameFlags[k] == 1) ++mMiniGameCount;
            SetMode(Lamp(*this, 1 + k, 101 + k), IsLampOn(k));
            SetMode(lamp, mMiniGameFlags[k]);
            if (mMiniGameCount == 6) mMiniGameTimer = 4000;
        } else {
            SetMode(lamp, IsLampOn(k));
        }
    }
    // The count is scratch for the loop above; the flags are what lasts between updates.
    mMiniGameCount = 0;
    for (int k = 0; k < 5; ++k) {
        bool all = true;
        for (int bit = kBankLampBits[k].first; bit <= kBankLampBits[k].last; ++bit)
            all = all && IsLampOn(bit);
        SetMode(mTargetBankLamps[k].get(), all ? 0 : 1);
    }
}

// The timers and the clip choice run even when the base update returns 0; the plunger plane, the
// layers and the goal polling don't.
int CPBTableHalvercross::Update() {
    using namespace halvercross;
    const int ms = gFrameTimeMs;
    CPBUnique* controller = dynamic_cast<CPBUnique*>(FindObject("StandUpController"));
    const bool controllerAt2 = controller && HVCController_Mode(controller) == 2;
    const int active = CountActiveBalls();
    // The delay is kept at 2000 ms while balls are in play and the controller is in mode 2. It
    // counts down once no ball is active, so the game-over clip comes two seconds after the last
    // one.
    if (controllerAt2 && active != 0) mGameOverClipDelay = 2000;
    if (mGameOverClipDelay > 0 && active == 0) mGameOverClipDelay = std::max(0, mGameOverClipDelay - ms);
    // Clip 10, the ball-save clip, holds the game-over clip back. The test on gCurrentClip stops a
    // repeat, because PlayGameOverClip sets it to 40.
    if (controllerAt2 && mGameOverClipDelay == 0 && mDots && mDots->mClipId != 10 &&
        HalvercrossClips::gCurrentClip != 40 && active == 0)
        mClips.PlayGameOverClip(mDots.get());
    HVCUpdateTimers();
    // PlayGameOverClip switches the clip choice off; it comes on again once the dot controller
    // holds some clip other than 40.
    if (mDots && mDots->mClipId >= 0 && mDots->mClipId != 40 && !mClips.mClipsEnabled)
        mClips.mClipsEnabled = 1;
    DriveLamps();
    const int ran = CPBTable::Update();
    FollowGiLight(&mLightLevel, kLightString);
    // This timer and the two below share one form: 0 is idle, and the subtraction inside the
    // condition makes the action happen once, on the update that reaches or passes 0.
    if (mPlungeSolenoidTimer > 0 && (mPlungeSolenoidTimer -= ms) <= 0) {
        mPlungeSolenoidTimer = 0;
        OnSolenoid(kPlungeSolenoid, 0);
    }
    if (mPopperTimer > 0 && (mPopperTimer -= ms) <= 0) {
        mPopperTimer = 0;
        if (mPopperTrap) mPopperTrap->OnSolenoid(1, -1);
    }
    if (mKickerTimer > 0 && (mKickerTimer -= ms) <= 0) {
        mKickerTimer = 0;
        if (mUpKicker) mUpKicker->OnSolenoid(1, -1);
    }
    // PauseOnTexts must run on each update because it also counts down its own hold time. The
    // links are built only when a clip may be chosen.
    if (mClips.PauseOnTexts(EmuHW.MachineEnterInitials, ms)) mClips.SelectClip(ClipLinks(), ms);
    if (!ran) return 0;
    FollowPlungerPlane();
    LayerFrame();
    FollowGameState();
    // A negative argument asks for the goals read from texts and the ball count; SetSwitch passes
    // real switch numbers to the same method.
    CheckForGoals(-1);
    return 1;
}

// Moves the plane by the ball's progress in y alone. A ball at y -713 gives a travel of 2000, so
// the plane stands 2000 above its home. Past the end of the travel the ball is forgotten and the
// plane hidden, and GetLightLevel leaves the lane lights to the base class again.
void CPBTableHalvercross::FollowPlungerPlane() {
    using namespace halvercross;
    if (mLaunchedBall && mPlungerPlane) {
        mPlungerTravel = mLaunchedBall->GetPosition().y - kPlaneStartY;
        PBActor_MoveTo(mPlungerPlane->GetActor(), mPlungerPlaneHome + CVector3{0, mPlungerTravel, 0});
        if (mPlungerTravel > kPlaneTravel) {
            mLaunchedBall = nullptr;
            mPlungerPlane->SetVisible(0);
        }
    }
    if (mPlungerLaneColors) {
        // Ball 1, 2 or 3 gives state 0, 1 or 2. Ball 0 (no player) is shown as ball 1, and
        // anything above 3 as ball 3.
        mPlungerLaneColors->state = uint8_t(std::clamp(MachineBall() - 1, 0, 2));
        mPlungerLaneColors->ApplyState();
        mPlungerLaneColors->Update();
    }
}

// A second exit within the two seconds starts the time again, so the solenoid stays on until 2000
// ms after the last one.
int CPBTableHalvercross::OnPlungerExit() {
    OnSolenoid(halvercross::kPlungeSolenoid, 1);
    mPlungeSolenoidTimer = 2000;
    return CPBWpcTable::OnPlungerExit();
}

// Clips still waiting belong to the ball that was lost and are dropped; a clip already playing is
// not touched.
int CPBTableHalvercross::OnBallDrained(CPBBallBase* ball) {
    mClips.mClipQueue.clear();
    return CPBWpcTable::OnBallDrained(ball);
}

// Adds the table's own effects to a solenoid switching on, then passes each call to the base.
// Solenoids 11 to 13 flash bumpers 0 to 2, but not in a tilt. Solenoid 3 opens the trap door only
// if the trough trap holds a ball.
int CPBTableHalvercross::OnSolenoid(int solenoid, int state) {
    if (state == 1) {
        if (solenoid >= 11 && solenoid <= 13 && !gTilted) FlashBumper(solenoid - 11);
        auto* trap = dynamic_cast<CPBTrap*>(mTroughTrap);
        if (solenoid == 3 && trap && trap->GetTrappedBall()) HVCTrapDoor_Open(mTrapDoor, 100);
    }
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

// Lights the lamps and leaves it to DriveLamps to put them out. Another hit within the 200 ms sets
// the full time again, so the lamps stay lit without a gap.
int CPBTableHalvercross::FlashBumper(int bumper) {
    for (int lamp : {110 + 2 * bumper, 111 + 2 * bumper, 122 + bumper})
        TableForm_SetLampState(halvercross::Lamp(*this, 7, lamp), 1);
    mBumperFlashTimer[std::clamp(bumper, 0, 2)] = 200;
    return 1;
}

int CPBTableHalvercross::FillTrough() {
    return TableForm_FillTroughTagged(this, 6, mTroughSwitchCount);
}

// Starts the plunger lane's show for a new ball. The plane goes home and the travel to 0, so that
// lights 4 to 10 begin dark and come up as the ball climbs. They take their colour from the
// machine's ball number: third component for ball 1 or none, second for ball 2, first for later
// balls.
int CPBTableHalvercross::LaunchBall(CPBBallBase* ball) {
    mLaunchedBall = ball;
    if (mPlungerPlane) {
        mPlungerPlane->SetVisible(1);
        PBActor_MoveTo(mPlungerPlane->GetActor(), mPlungerPlaneHome);
    }
    mPlungerTravel = 0.0f;
    const int b = halvercross::MachineBall();
    const CVector3 colour = b <= 1   ? CVector3{0, 0, 3.9f}
                            : b == 2 ? CVector3{0, 3.9f, 0}
                                     : CVector3{3.9f, 0, 0};
    for (int i = 4; i <= 10; ++i) {
        mLighting.uniqueStates[i] = 1;
        if (PBLightRecord* row = mLighting.uniqueRecords[i]) row->colour = colour;
    }
    return CPBWpcTable::LaunchBall(ball);
}

// Gives the mini-game and plunger-lane lights their own levels and leaves the rest to the base. In
// the mini-game pause it calls itself with index 0 to 5, which is outside 116 to 121, so it goes
// no deeper than once.
float CPBTableHalvercross::GetLightLevel(int kind, int index) {
    if (gLightsForcedOn) return 1.0f;
    if (kind == kPBLightLamp && index >= 116 && index <= 121) {
        if (mMiniGameTimer == 0) return mMiniGameFlags[index - 116] ? 1.0f : 0.0f;
        return GetLightLevel(kPBLightLamp, index - 116);
    }
    if (kind == kPBLightUnique && mLighting.GetUniqueLight(index) && index >= 4 && index <= 10 &&
        mLaunchedBall)
        if (const PBLightRecord* row = mLighting.uniqueRecords[index]) {
            // A light at the plane's start is reached at once (the distance would divide by zero).
            const float distance = row->position.y - halvercross::kPlaneStartY;
            if (distance == 0.0f) return 1.0f;
            // The tenth power keeps a light dark until the plane is close: at half the distance
            // the level is about 0.001, at nine tenths about 0.35, and from the full distance on
            // it is held at 1.
            return std::clamp(std::pow(mPlungerTravel / distance, 10.0f), 0.0f, 1.0f);
        }
    return CPBTable::GetLightLevel(kind, index);
}

// Goals look at closings only. The mini-game flag is set rather than counted, so hitting one
// target repeatedly still gives one of the six.
int CPBTableHalvercross::SetSwitch(int switchNumber, int closed) {
    if (closed) CheckForGoals(switchNumber);
    if (switchNumber >= 41 && switchNumber <= 46) mMiniGameFlags[switchNumber - 41] = 1;
    // Switches 100 and 101 exist only in the table and are not passed to the base. The timer
    // starts only from 0, so a ball that closes the switch again doesn't put the kick off.
    if (switchNumber == 100) {
        if (closed && mPopperTimer == 0) mPopperTimer = 3000;
        return 1;
    }
    if (switchNumber == 101) {
        if (closed && mKickerTimer == 0) mKickerTimer = 1000;
        return 1;
    }
    return CPBTable::SetSwitch(switchNumber, closed);
}

// Works on the result of the base filter. While switches 76 and 77 are both closed, it protects
// the running music: with 14 playing, another 14 is dropped, command 3 becomes 14, and 7 becomes
// whatever music is remembered. Returning 0 means that no command is passed on.
int CPBTableHalvercross::FilterSoundCommand(int command) {
    command = CPBTableGravenholt::FilterSoundCommand(command);
    if (Emu_GetSwitch(76) && Emu_GetSwitch(77)) {
        const int music = gMusicState;
        if (command == music && ChannelCommand(halvercross::kMusicChannel) == music) return 0;
        if (command == 3) {
            gMusicState = 14;
            SetCommandChannel(14);
            return 14;
        }
        if (command == 7) command = music;
    }
    // These commands are taken as music and remembered, whether or not the two switches are
    // closed.
    if (command == 9 || command == 13 || command == 14 || command == 15 || command == 16 || command == 19 ||
        command == 28 || command == 29)
        gMusicState = command;
    SetCommandChannel(command);
    return command;
}

// Spreads effects over the idle channels so that they don't cut each other off. The choice is
// written into the shared sound row, so it has to be made again for each command, before that
// command is played. Commands below 1 have no row, and rows on the music channel stay there.
void CPBTableHalvercross::SetCommandChannel(int command) {
    EmuSoundCommand* row = command >= 1 ? RomTable_SoundRow(command) : nullptr;
    if (!row || row->Channel == halvercross::kMusicChannel) return;
    int channel = 0;
    for (int c = 0; c < 12; ++c)
        if (c != halvercross::kMusicChannel && Emu_SoundChannels[c].Stopped) {
            channel = c;
            break;
        }
    row->Channel = channel;
}

// Clears what a game leaves behind, including the clip player's queue and holds, the counts for
// clip 7 and the remembered music.
void CPBTableHalvercross::ResetOwnGoals() {
    CPBTableGravenholt::ResetOwnGoals();
    mClips.ResetGame();
    mGameOverClipDelay = 2000;
    std::fill(std::begin(mClip7Count), std::end(mClip7Count), 0);
    mMiniGameTimer = 0;
    mPopperTimer = 0;
    std::fill(std::begin(mMiniGameFlags), std::end(mMiniGameFlags), 0);
    gMusicState = 0;
    // Not each command number has a row, hence the test. Ducking is switched off in those that
    // exist.
    for (int c = 0; c < EMU_SOUND_COMMANDS; ++c)
        if (EmuSoundCommand* row = RomTable_SoundRow(c)) row->DuckPercent = 0;
}

// Goal 1 is reported at each call, and goal 6 at the fifth and at each later one. The count is
// kept by player and lasts until ResetOwnGoals.
void CPBTableHalvercross::CountClip7() {
    Goal(1);
    int32_t& count = mClip7Count[std::clamp(mCurrentPlayer, 0, 3)];
    if (++count >= 5) Goal(6);
}

// Called in two ways: with a closed switch's number, where just 64 and 67 matter, and with -1 once
// per update for the rest. A text that stays on the display reports its goal again on each update.
void CPBTableHalvercross::CheckForGoals(int argument) {
    if (argument == 64 || argument == 67) Goal(4);
    if (argument >= 0) return;
    // "Video Mode Lit" begins with the same words but only announces the mode, so it has to be
    // ruled out.
    if (Shows("Video Mode") && !Shows("Video Mode Lit")) Goal(1);
    if (Shows("Zenthaporing")) Goal(2);
    if (ShowsAny({"High 50 Loops", "High 51 Loops", "High 52 Loops", "High 53 Loops", "High 54 Loops",
                  "High 55 Loops"}))
        Goal(7);
    if (Shows("Targets 2,000,000")) Goal(5);
    if (Shows("7 Valmers, Same Ball")) Goal(9);
    if (TextsInTurn(mGoalProgress[8], "300,000,000", "KORBUL JACKPOT")) Goal(8);
    if (CountActiveBalls() >= 3) Goal(0);
}
