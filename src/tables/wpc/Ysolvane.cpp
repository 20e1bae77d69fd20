/*
 * Follows the emulated machine through its display texts and pictures, a lamp, a switch and its
 * sound commands, and derives tilt, initials, game over and the table's goals from them. The base
 * class polls it through FollowGameState and CheckForGoals, while FilterSoundCommand watches the
 * command stream. Progress towards a goal is kept in mGoalProgress under the goal's own number.
 * Apart from that, a small state machine, stepped with each HUD draw, covers certain attract
 * screens with a promotion picture.
 */
#include "tables/wpc/Ysolvane.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/SoundTriggers.h"
#include "tables/wpc/YsolvaneToys.h"

#include <array>
#include <cstring>

namespace ysolvane {

constexpr RSID kPackage = 0x11E8;
constexpr uint16_t kText = 0x326;
constexpr uint16_t kSecondLine = 0x386;
// The number of rows is repeated by hand as toyCount in the profile.
constexpr PBCallbackSetEntry kToys[] = {{kCBYsolvaneJaw, YsolvaneJawSet},
                                        {kCBYsolvaneMagnet, YsolvaneMagnetSet},
                                        {kCBYsolvaneMagnetBoost, YsolvaneMagnetBoostSet},
                                        {kCBYsolvaneSoundTrigger, FallSoundTriggerSet}};
constexpr PBHeadTrackPreset kHead[4] = {{{-110, -3130, 4000}, {-110, -151, 767}},
                                        {{-110, -3216, 5000}, {-110, -105, 767}},
                                        {{-110, -3054, 6000}, {-110, -83, 767}},
                                        {{-110, -2808, 3000}, {-110, -186, 767}}};
constexpr BoardModuleHooks kHooks = {
    {YsolvaneMagnetPulseHook, nullptr, nullptr, nullptr}, nullptr, nullptr, nullptr, nullptr};
constexpr WpcTrapBall kScoopBall = {"RightScoopTrap", {1137.1158f, -516.9034f, 725.0021f}};
// The goal pictures in CPBTableYsolvane::PictureId order: frames of the machine's display in the
// table's own package, or ours.
constexpr TablePictureSpec kPictureSpecs[] = {
    {"super jackpot", "the words SUPER over JACKPOT (goal 7)",
     TablePictureRsid(4575, CPBTableYsolvane::kSuperJackpot), kTablePictureBytes,
     [] { return CPBTableYsolvane::Picture(CPBTableYsolvane::kSuperJackpot).data(); }},
    {"jackpot", "a two-line picture with JACKPOT on the lower line (goal 8)",
     TablePictureRsid(4575, CPBTableYsolvane::kJackpot), kTablePictureBytes,
     [] { return CPBTableYsolvane::Picture(CPBTableYsolvane::kJackpot).data(); }},
    {"maker", "a two-line picture of the words of the MEET / YOUR MAKER texts (goal 9)",
     TablePictureRsid(4575, CPBTableYsolvane::kMaker), kTablePictureBytes,
     [] { return CPBTableYsolvane::Picture(CPBTableYsolvane::kMaker).data(); }},
    {"thirty million", "30,000,000 in large outlined digits (goal 5)",
     TablePictureRsid(4575, CPBTableYsolvane::kThirtyMillion), kTablePictureBytes,
     [] { return CPBTableYsolvane::Picture(CPBTableYsolvane::kThirtyMillion).data(); }},
};

// switchGoals goes with CheckForGoals, which expects switch numbers as well as its negative
// polling argument. Both texts and pictures are judged later against the address and specs given
// here.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableYsolvane",
            .tableId = 72,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 4589,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 4,
            .boardHooks = &kHooks,
            .switchGoals = 1,
            .addPlayers = 1,
            .pictures = kPictureSpecs,
            .pictureCount = CPBTableYsolvane::kPictures},
    .textAddress = kText,
    .forms = kWpcLaunchTimer | kWpcEffectVoiceFade | kWpcTaggedTrough,
    .trapBall = &kScoopBall,
};

constexpr RSID kDisplayTexture = RomRsid(0x11E3, 0x3F);
constexpr int kCommandRun = 210;
constexpr int kRunNeeded = 15;
constexpr int kScoopSwitch = 64;
constexpr int kScoopWindow = 60;
constexpr int kLampHeld = 180;
// Lamp 56, which must stay lit for kLampHeld updates to earn goal 4.
constexpr int kLamp = 7 * 8 + 0;
constexpr int kStatusTextSize = 19;
constexpr int32_t kReplacedAfter = 5;
constexpr int32_t kReplacedAtGameStart = 60;

// Two paths lead through these states: Featuring, Varno, Ending and LookFor, Codes, Ending. Ending
// holds the picture for a while and then returns to None.
enum : int32_t {
    kScreenNone = 0,
    kScreenFeaturing = 10,
    kScreenVarno = 11,
    kScreenLookFor = 20,
    kScreenCodes = 21,
    kScreenEnding = 100
};

} // namespace ysolvane

CPBTableYsolvane::CPBTableYsolvane(int) : CPBWpcTable(ysolvane::kProfile) {}

const RomTableProfile& CPBTableYsolvane::Profile() {
    return ysolvane::kProfile.rom;
}

const DotPicture& CPBTableYsolvane::Picture(PictureId which) {
    // Built together on the first call and kept, because the picture specs hand out pointers into
    // this array.
    static const std::array<DotPicture, kPictures> pictures = [] {
        std::array<DotPicture, kPictures> p{};
        DotPicture_CentredText(p[kSuperJackpot], "SUPER", 1, 2, 3);
        DotPicture_CentredText(p[kSuperJackpot], "JACKPOT", 17, 2, 3);
        DotPicture_CentredText(p[kJackpot], "MULTIBALL", 2, 1, 2);
        DotPicture_CentredText(p[kJackpot], "JACKPOT", 12, 3, 3);
        DotPicture_CentredText(p[kMaker], "MEET", 1, 2, 2);
        DotPicture_CentredText(p[kMaker], "YOUR MAKER", 17, 2, 3);
        DotPicture_Frame(p[kThirtyMillion], 0, 0, 127, 31, 1, 1);
        DotPicture_CentredText(p[kThirtyMillion], "30 000 000", 9, 2, 3);
        return p;
    }();
    // An id out of range gets the first picture, so the index stays inside the array.
    return pictures[which >= 0 && which < kPictures ? which : 0];
}

int CPBTableYsolvane::OnInit() {
    mTrapBallPlaced = 1;
    mScreenState = mScreenHold = 0;
    SetObjectTexture("VisibleDMD", 2, ysolvane::kDisplayTexture);
    return 1;
}

int CPBTableYsolvane::Update() {
    // Cleared before the base update, so boosts have to be written anew for each update and none
    // carries over from the last one.
    std::memset(mMagnetBoost, 0, sizeof mMagnetBoost);
    return CPBWpcTable::Update();
}

void CPBTableYsolvane::OnNewGame() {
    RomTable_ScheduleStartPresses(gGameMode == 5 ? 60 : 1, 30, 50);
    mAddPlayersTimer = 120;
    // A MATCH seen in the last game must not let a later FREE PLAY text end this one.
    mMatchSeen = 0;
    // If a replacement is under way when the game starts, the picture stays for another 60 HUD
    // draws instead of uncovering the rest of the attract screen.
    if (mScreenState != ysolvane::kScreenNone) {
        mScreenHold = ysolvane::kReplacedAtGameStart;
        mScreenState = ysolvane::kScreenEnding;
    }
}

void CPBTableYsolvane::OnFrame() {
    UpdateAddPlayers();
}

void CPBTableYsolvane::FollowGameState() {
    // The tilt text counts only in a started game with the launch timer run out. Players still
    // waiting to be added are added at this point.
    if (!gTilted && gGameStarted && mLaunchTimer == 0 && ShowsState(kRomStateTilt)) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    // The text alone is not enough: there must also be no active ball left, and the flag must not
    // be set yet.
    if (CountActiveBalls() < 1 && !EmuHW.MachineGameOver && gGameStarted && ShowsState(kRomStateGameOver)) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    if (gGameStarted) {
        if (ShowsState(kRomStateInitials)) EmuHW.MachineEnterInitials = 1;
        if (Shows("MATCH")) mMatchSeen = 1;
    }
    // Second way to a game over: FREE PLAY ends the game only after MATCH has been seen since the
    // last new game.
    if (mMatchSeen && Shows("FREE PLAY")) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    FollowMachineGameOver();
}

void CPBTableYsolvane::CheckForGoals(int argument) {
    using namespace ysolvane;
    // Zero and above are switch numbers. Switch 64 opens a window of 60 for goal 5, and the
    // polling tests below are left to the calls with a negative argument.
    if (argument == kScoopSwitch) ArmGoalWindow(5, kScoopWindow);
    if (argument >= 0) return;
    int32_t* c = mGoalProgress;
    if (Shows("SKILL SHOT AWARD")) Goal(0);
    if (Shows("PAYBACK TIME")) Goal(3);
    if (Shows("JUMPS")) Goal(2);
    if (Shows("AIR COMPLETED")) Goal(6);
    // The lamp has to be held, so a short flash does not earn the goal.
    HeldGoal(4, IsLampOn(kLamp) != 0, kLampHeld);
    if (PictureShown(kSuperJackpot)) Goal(7);
    // The picture only arms goal 8, because the total comes later in the status text. The flag
    // stays set across calls until a total can be read.
    if (PictureShown(kJackpot)) c[8] = 1;
    if (c[8]) {
        const uint64_t total = StatusTotal(kStatusTextSize);
        // Needs at least 100,000,000. The first total above zero settles it either way: 99,999,999
        // drops the flag without the goal, while 0 means there is nothing to read yet and the wait
        // goes on.
        if (total > 99999999) Goal(8);
        if (total > 0) c[8] = 0;
    }
    // Worked out before the test and not inside it: behind the || it would be skipped while the
    // picture shows, and c[9] would miss a step.
    const bool maker = TextsInTurn(c[9], "MEET", "YOUR MAKER", kSecondLine);
    if (PictureShown(kMaker) || maker) Goal(9);
    StepGoalWindow(5, [this] { return PictureShown(kThirtyMillion); });
}

// Returns 1 when the display was overwritten. The texts are read from the machine and not from the
// shades, so covering the picture does not disturb the steps.
int CPBTableYsolvane::ReplaceAttractScreen() {
    using namespace ysolvane;
    bool copy = false;
    switch (mScreenState) {
    case kScreenNone:
        if (Shows("FEATURING")) {
            mScreenState = kScreenFeaturing;
            copy = true;
        } else if (Shows("LOOK FOR")) {
            // Only noted here; the display is left alone until CODES HERE appears.
            mScreenState = kScreenLookFor;
        }
        break;
    // Has no time limit: the picture stays until VARNO appears.
    case kScreenFeaturing:
        if (Shows("VARNO")) mScreenState = kScreenVarno;
        copy = true;
        break;
    case kScreenVarno:
    case kScreenCodes:
        // Both states wait for their own text to go away. The picture is then held for 5 more
        // draws, so the change of screens underneath stays hidden.
        if (!Shows(mScreenState == kScreenVarno ? "VARNO" : "CODES HERE")) {
            mScreenHold = kReplacedAfter;
            mScreenState = kScreenEnding;
        }
        copy = true;
        break;
    case kScreenLookFor:
        if (Shows("CODES HERE")) {
            mScreenState = kScreenCodes;
            copy = true;
        }
        break;
    case kScreenEnding:
        // The last draw of the hold still copies the picture; a hold of 60 therefore covers 60
        // draws.
        if (--mScreenHold < 1) {
            mScreenHold = 0;
            mScreenState = kScreenNone;
        }
        copy = true;
        break;
    default:
        break;
    }
    // Copies as many bytes as the shade buffer holds, so the promotion screen must be at least
    // that large.
    if (copy) std::memcpy(EMUIO.DmdShades, DotPictures_PromotionScreen().data(), sizeof EMUIO.DmdShades);
    return copy ? 1 : 0;
}

int CPBTableYsolvane::DrawHud() {
    // Has to come before the base class draws, so that the HUD shows the replaced shades. The hold
    // counts draws, not updates.
    ReplaceAttractScreen();
    return CPBWpcTable::DrawHud();
}

int CPBTableYsolvane::OnSolenoid(int solenoid, int state) {
    // In camera mode 3 the pulse of solenoid 2 brings back the play camera. The base class gets
    // the solenoid in either case.
    if (solenoid == 2 && state == 1 && mCameraMode == 3) SelectPlayCamera();
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

int CPBTableYsolvane::GetTrackedBall() {
    return TrackBall([this](int i) { return BallKindByState(i); }, 1, false, &mTrackedBall);
}

int CPBTableYsolvane::EndGame(int quiet) {
    // A quiet end drops a running replacement at once; any other end lets it finish.
    if (quiet) mScreenState = mScreenHold = 0;
    return CPBWpcTable::EndGame(quiet);
}

int CPBTableYsolvane::FilterSoundCommand(int command) {
    // Counts command 210 in a row and judges the run when a different command ends it: 15 and then
    // another give goal 1, 14 do not. While the run lasts no goal is given. The command itself
    // passes unchanged.
    int32_t& run = mGoalProgress[1];
    if (command == ysolvane::kCommandRun) {
        ++run;
    } else {
        if (run >= ysolvane::kRunNeeded) Goal(1);
        run = 0;
    }
    return command;
}
