/*
 * Connects a System 3 machine to the shared table code through a constant profile, one
 * motor-driven toy and a few overrides. The toy's callbacks share an ArmState: the solenoid
 * callback only sets flags, and the update callback turns them into motion, a home switch and
 * sound. Goals are judged in CheckForGoals, where calls with -1 count how long lamps have been lit
 * and calls with a non-negative argument judge those counts, so the lamp sequences depend on the
 * -1 passes having run first.
 */
#include "tables/gottlieb/Drosselmay.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ExtBridge.h"
#include "tables/common/ReelToys.h"

namespace drosselmay {

constexpr RSID kPackage = 0x14D6;
// Offsets in the display CPU's memory at which the first and second text lines begin, 32 bytes
// apart.
constexpr uint32_t kLine1 = 0x26E, kLine2 = 0x28E;
constexpr RSID kArmSound = 0x14D90000;
constexpr int kArmHomeSwitch = 30;

constexpr PBCallbackSetEntry kToys[] = {{kCBDrosselmayArm, ArmSet}};
constexpr GottliebStateTexts kTexts = {
    .texts = {{{kLine2, "TILT"}}, {{kLine1, "GAME OVER"}}, {{kLine1, "Enter Initials"}}}, .displayCpu = 1};

// Pictures E and F: frames of the machine's display in the table's own package, or ours.
const DotPicture& Picture(int index);
// The lambdas put off the drawing until a picture is asked for, so the table itself can be
// constexpr. Rows follow the order of kPictureWeapon and kPictureAttack.
constexpr TablePictureSpec kPictureSpecs[] = {
    {"E", "the weapon award: large letters WEAPON over a line of small text (goal 4)",
     TablePictureRsid(5325, 0), kTablePictureBytes, [] { return Picture(0).data(); }},
    {"F", "the attack award: the word Attack over a score (goal 6)", TablePictureRsid(5325, 1),
     kTablePictureBytes, [] { return Picture(1).data(); }},
};

// toyCount has to equal the number of rows in kToys, because the profile passes that array on as a
// plain pointer.
constexpr GottliebTableProfile kProfile = {
    .rom = {.className = "CPBTableDrosselmay",
            .tableId = 97,
            .cpuRom = RomRsid(kPackage, 0),
            .dmdRom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 5339,
            .defaultNvram = RomRsid(kPackage, 3),
            .freeCam = &kRomFreeCamStandard,
            .launchSound = 0x14D90003,
            .toys = kToys,
            .toyCount = 1,
            .addPlayers = 1,
            .pictures = kPictureSpecs,
            .pictureCount = kPictures},
    .board = kGottliebSys3,
    .schedule = {.gaps = {180, 60, 60}, .length = 50, .addPlayersDelay = 420},
    .forms = kGtbDrainClearsInitials | kGtbShutdownRatio | kGtbPlungerCamera | kGtbMusicFade |
             kGtbThreeBallTrough | kGtbCountFourBalls | kGtbAddPlayersEveryFrame,
    .camera = kGtbCameraNoActiveBall,
    .playerChange = kGtbPlayerChangeA,
    .texts = &kTexts,
    .launchTiltHoldOff = 300,
};

// The goals shown as a text on the display's second line.
struct TextGoal {
    int goal;
    const char* text;
};
constexpr TextGoal kTextGoals[] = {{0, "Start a Round"},
                                   {1, "Attack"},
                                   {3, "ABYSS Shots ="},
                                   {5, "EXTRA BALL"},
                                   {9, "You have slain the Beast"}};

// Matrix lamp n (1-based), read without the lamp map.
bool MatrixLamp(int n) {
    return CPBTable::IsLampOn(n - 1);
}

// Our renditions of the machine's award frames (the package's own stand in for them).
const DotPicture& Picture(int index) {
    // Drawn once, on the first call, and kept until the program ends, so the data pointers handed
    // out by kPictureSpecs stay valid.
    static const DotPicture pictures[kPictures] = {
        [] {
            DotPicture p{};
            DotPicture_CentredText(p, "WEAPON", 2, 4, 3);
            DotPicture_CentredText(p, "AWARDED", 25, 1, 2);
            return p;
        }(),
        [] {
            DotPicture p{};
            DotPicture_CentredText(p, "ATTACK", 2, 3, 3);
            DotPicture_CentredText(p, "1,000,000", 22, 1, 3);
            return p;
        }(),
    };
    return pictures[index];
}

// ---- The arm ----

CSoundManager* Sounds() {
    return TableSound_GetManager();
}

// Needs actor and restRotation to be filled in already, as it turns the one to the other.
void ArmRest(ArmState* s) {
    s->angle = 0.0f;
    PBActor_TurnTo(s->actor, s->restRotation);
    s->running = 0;
    s->soundOn = 0;
    if (CSoundManager* sounds = Sounds()) sounds->StopEffectVoice();
    s->stopCountdown = 0;
    s->cam.angle = 0.0f;
}

int ArmCreate(CPBUnique* toy) {
    ArmState* s = PBUnique_MakeState<ArmState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    // Read before ArmRest uses it. Later angles are added to this rotation, not to the current
    // pose, so repeated turning does not drift.
    s->restRotation = PBActor_Rotation(s->actor);
    s->phaseStep = toy->params[0];
    s->angleLow = toy->params[1];
    s->angleHigh = toy->params[2];
    ArmRest(s);
    return 1;
}

// Switching off only arms a one-update countdown, and switching on again before that update
// cancels it, so a brief gap in the drive does not stop the arm.
int ArmSolenoid(CPBUnique* toy, int state, int) {
    ArmState* s = PBUnique_State<ArmState>(toy);
    if (!s) return 1;
    if (state == 1) {
        s->running = 1;
        s->stopCountdown = 0;
    } else if (state == 0) {
        s->stopCountdown = 1;
    }
    return 1;
}

// Moves the arm one phase step per update while it runs. After the solenoid goes off, the next
// update drops running but still moves, and the one after that stops the sound.
int ArmUpdate(CPBUnique* toy) {
    ArmState* s = PBUnique_State<ArmState>(toy);
    if (!s) return 1;
    if (!s->running) {
        if (s->soundOn) {
            s->soundOn = 0;
            if (CSoundManager* sounds = Sounds()) sounds->StopEffectVoice();
        }
        return 1;
    }
    if (s->stopCountdown > 0 && --s->stopCountdown <= 0) { // this update still moves
        s->running = 0;
        s->stopCountdown = 0;
    }
    s->cam.Turn(s->phaseStep);
    const float f = s->cam.Lift(1.0f);
    // A lift of 0 gives angleLow and 1 gives angleHigh: with limits 10 and 50, a lift of 0.25
    // gives (50 - 10) * 0.25 + 10 = 20.
    s->angle = (s->angleHigh - s->angleLow) * f + s->angleLow;
    // Closed over the lowest tenth of the lift, so a step that passes over the exact low point can
    // still close the switch.
    Emu_SetSwitch(kArmHomeSwitch, f <= 0.1f ? 1 : 0);
    PBActor_TurnTo(s->actor, {s->restRotation.x, s->restRotation.y, s->angle + s->restRotation.z});
    PBActor_RefreshVolume(s->actor);
    if (!s->soundOn) {
        s->soundOn = 1;
        if (CSoundManager* sounds = Sounds()) sounds->PlayEffectVoice(kArmSound, -1, nullptr);
    }
    return 1;
}

// Kinds that ReelToys_ResetKind turns down leave the arm running as it was.
int ArmReset(CPBUnique* toy, int kind) {
    ArmState* s = PBUnique_State<ArmState>(toy);
    if (s && ReelToys_ResetKind(kind)) ArmRest(s);
    return 1;
}

int ReturnOneContact(CPBUnique*, ContactRecord*) {
    return 1;
}

int ArmSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = ArmCreate,
                                  .update = ArmUpdate,
                                  .contact = ReturnOneContact,
                                  .solenoid = ArmSolenoid,
                                  .reset = ArmReset});
}

} // namespace drosselmay

CPBTableDrosselmay::CPBTableDrosselmay(int) : CPBGottliebTable(drosselmay::kProfile) {}

const RomTableProfile& CPBTableDrosselmay::Profile() {
    return drosselmay::kProfile.rom;
}

int CPBTableDrosselmay::OnInit() {
    Dmd_SetAltPalette();
    // CountBallsInPlay hands this object on, so its answer depends on this lookup.
    mBallDrain = FindObject("Ball_Drain");
    return 1;
}

void CPBTableDrosselmay::ResetOwnGoals() {
    mMultiballWindow = 0;
    mLampRecentFrames = 0;
}

// Sets the tilt, game-over and initials flags from the display texts. FollowMachineGameOver comes
// last and so sees the flags as updated in this pass.
void CPBTableDrosselmay::FollowGameState() {
    using namespace drosselmay;
    const bool running = gGameRunning != 0;
    if (!gTilted && running && TiltGuardAllows() && ShowsState(kRomStateTilt)) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    // The initials entry ends once the display neither asks for initials nor names a player;
    // the front end's initials screen then closes while a ball is in play.
    enum { kCheckEntry, kCloseScreen, kDone } step = kCheckEntry;
    bool asking = false;
    if (EmuHW.MachineGameOver || running) {
        if (!EmuHW.MachineGameOver && ShowsState(kRomStateGameOver)) {
            EmuHW.MachineGameOver = 1;
            EmuHW.MachineEnterInitials = 0;
        }
        asking = running && ShowsState(kRomStateInitials);
        if (asking) EmuHW.MachineEnterInitials = 1;
    }
    // While the display asks, step stays kCheckEntry and becomes kDone below. Otherwise flag 0
    // goes straight to closing, and flag 1 has the display checked again: once neither Enter
    // Initials nor Player matches, the flag drops to 0 and the screen can close in the same pass.
    if (!asking) step = EmuHW.MachineEnterInitials == 0 ? kCloseScreen
                        : EmuHW.MachineEnterInitials == 1 ? kCheckEntry
                                                           : kDone;
    if (step == kCheckEntry) {
        if ((running && ShowsState(kRomStateInitials)) || Gottlieb_DisplayShows(kLine1, "Player")) {
            step = kDone;
        } else {
            EmuHW.MachineEnterInitials = 0;
            step = kCloseScreen;
        }
    }
    if (step == kCloseScreen && TableMenu_CurrentState() == kMenuEnterInitials && CountBallsInPlay() != 0 &&
        gExtBridgeMenuBack)
        gExtBridgeMenuBack();
    FollowMachineGameOver();
}

void CPBTableDrosselmay::CheckForGoals(int argument) {
    using namespace drosselmay;
    if (argument >= 0) {
        // Lamp 87 must have been lit for 61 passes in a row before argument 32 opens a window of
        // 240 passes, in which two counted balls give goal 2.
        if (argument == 32 && mGoalProgress[2] >= 61) mMultiballWindow = 240;
        if (argument == 22 && mGoalProgress[4] >= 61 && mLampRecentFrames != 0) Goal(4);
        return;
    }
    if (argument != -1) return;
    for (const TextGoal& g : kTextGoals)
        if (Gottlieb_DisplayShows(kLine2, g.text)) Goal(g.goal);
    if (PictureShown(kPictureWeapon)) Goal(4);
    if (PictureShown(kPictureAttack)) Goal(6);
    // Counts passes in a row with the lamp lit; one dark pass starts again from 0, and the count
    // stops at INT32_MAX instead of overflowing.
    auto count = [](int32_t& counter, bool lit) {
        if (!lit)
            counter = 0;
        else if (counter < INT32_MAX)
            ++counter;
    };
    count(mGoalProgress[2], MatrixLamp(87));
    bool row = true;
    for (int n = 3; n <= 8; ++n) row = row && MatrixLamp(n);
    count(mGoalProgress[4], row);
    // A lit lamp leaves 99 after the decrement below, so the value stays above zero for 98 more
    // passes once the lamp goes dark.
    if (MatrixLamp(94)) mLampRecentFrames = 100;
    if (mLampRecentFrames > 0) --mLampRecentFrames;
    if (mMultiballWindow > 0) {
        --mMultiballWindow;
        if (CountBallsInPlay() >= 2) Goal(2);
    }
}

int CPBTableDrosselmay::OnSoundCommand(int command) {
    if (command == 0x3E) Goal(8);
    if (command == 0x6D) Goal(7);
    return 1;
}
