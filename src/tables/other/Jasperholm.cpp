/*
 * Reads a Corvexa machine's display and sound commands to follow its state, award goals and steer
 * the camera and the roulette ramp. Display patterns are polled by ShowsState, OnFrame and
 * CheckForGoals, while OnSoundCommand reacts to single commands; some goals need an event to open
 * a window and a later sound to fall inside it. The tilt needs both sources, joined by the pending
 * flag in gJasperholm. OnInit must save the ramp's values before a switch changes them, because
 * RestoreRamp writes back what was saved.
 */
#include "tables/other/Jasperholm.h"

#include "boards/Corvexa.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundCommands.h"
#include "engine/Log.h"
#include "objects/CPBKicker.h"
#include "objects/CPBRamp.h"
#include "platform/BitmapHeader.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/TableForms.h"

#include <algorithm>

JasperholmGlobals gJasperholm = {0, 0, -1, nullptr};

namespace jasperholm {

constexpr RSID kPackage = 0x0FDC;
// The profile's toyCount must equal the number of rows here.
constexpr PBCallbackSetEntry kToys[] = {{kCBJasperholmCoinRamp, JasperholmCoinRampSet},
                                        {kCBJasperholmRouletteWheel, JasperholmRouletteWheelSet},
                                        {kCBJasperholmSlotHandle, JasperholmSlotHandleSet},
                                        {kCBJasperholmSoundTrigger, JasperholmSoundTriggerSet}};
constexpr BoardModuleHooks kHooks = {
    {nullptr, nullptr, nullptr, JasperholmCoinRampMotor}, nullptr, nullptr, nullptr, nullptr};

// Five commands play on channel 0, command 0x8B on its own default (-1).
void PatchRows() {
    for (int command : {0x6C, 0x6F, 0x78, 0x8A, 0x95})
        if (EmuSoundCommand* row = RomTable_SoundRow(command)) row->Channel = 0;
    if (EmuSoundCommand* row = RomTable_SoundRow(0x8B)) row->Channel = -1;
}

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableJasperholm",
            .tableId = 55,
            .cpuRom = RomRsid(kPackage, 0),
            .dmdRom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 4065,
            .defaultNvram = RomRsid(kPackage, 3),
            .freeCam = &kFreeCamA,
            .multiballCameraDelay = 10,
            .toys = kToys,
            .toyCount = 4,
            .boardHooks = &kHooks,
            .patchSoundRows = PatchRows,
            .switchGoals = 1,
            .addPlayers = 1},
    .forms = kOtherEffectFade,
};

constexpr RSID kMiniBitmap = RomRsid(0x0FD6, 0x3C);
constexpr const uint8_t* kTilt = kCorvexaTilt;
constexpr const uint8_t* kInitials = kCorvexaInitials;
constexpr const uint8_t* kInitials2 = kCorvexaInitials2;
constexpr const uint8_t* kInitialsEnd = kCorvexaInitialsEnd;
constexpr const uint8_t* kGameOver = kCorvexaGameOver;

// The display goals in the order they are tested.
struct DisplayGoal {
    int goal;
    uint8_t pattern[3];
};
// Goal 6 has three patterns, any of which awards it. The whole table is gone through each time, so
// one match does not stop the others from being tested.
constexpr DisplayGoal kDisplayGoals[] = {{4, {0x0A, 0x9B, 0x20}}, {6, {0x02, 0x9B, 0x87}}, {6, {0x02, 0x9B, 0x5B}},
                                         {6, {0x08, 0x9B, 0xA8}}, {0, {0x02, 0x9B, 0xBE}}, {1, {0x03, 0x9B, 0x55}},
                                         {3, {0x08, 0x9B, 0xAC}}, {7, {0x08, 0x9B, 0x6C}}, {5, {0x08, 0x9B, 0x6D}}};
// These goals use mGoalProgress as the time left in their window, which CheckForGoals lowers.
constexpr int kWindowGoals[] = {1, 2, 8};
constexpr int32_t kLamp4Updates = 180;

// One of the three newest commands of the sound history is the command.
bool RecentlyPlayed(int command) {
    const EmuSoundHistory& h = Emu_SoundHistory;
    // The count is capped at the buffer's size so that the index stays inside it. With five
    // entries, indexes 4, 3 and 2 are looked at; with none the answer is false.
    const int count = std::min<int>(h.Count, EMU_SOUND_HISTORY);
    for (int i = count - 1; i >= 0 && i >= count - 3; --i)
        if (h.Commands[i] == command) return true;
    return false;
}

} // namespace jasperholm

CPBTableJasperholm::CPBTableJasperholm(int) : CPBOtherBoardTable(jasperholm::kProfile) {
    // The globals outlive the table object, so a new table must clear what the last one left.
    gJasperholm.Reset();
}

const RomTableProfile& CPBTableJasperholm::Profile() {
    return jasperholm::kProfile.rom;
}

int CPBTableJasperholm::Shows(const uint8_t* pattern) {
    return Corvexa_Shows(pattern) ? 1 : 0;
}

int CPBTableJasperholm::OnInit() {
    using namespace jasperholm;
    mMini.SetBitmap(static_cast<BitmapHeader*>(LoadResource(kMiniBitmap)));
    mRamp = dynamic_cast<CPBRamp*>(FindObject("ColRouletteRamp"));
    mBallLock = FindObject("BallLock");
    // The ramp is optional; without it the switches that move it do nothing.
    if (mRamp) {
        mSavedRampValue1 = mRamp->mDownAngle;
        mSavedRampValue3 = mRamp->mSpeed;
    }
    return 1;
}

int CPBTableJasperholm::Render() {
    // The small matrix is brought up to date before the table itself is drawn.
    mMini.Render();
    CPBOtherBoardTable::Render();
    return 1;
}

void CPBTableJasperholm::OnFrame() {
    using namespace jasperholm;
    // The roulette camera pushes every free ball a little.
    if (mCameraMode == 12) mNudgeVelocity[0] = mNudgeVelocity[1] = 0.25f;
    // The tilt lasts only while its screen shows, so the flag drops in the first frame without it.
    if (!Shows(kTilt)) gTilted = 0;
    if (Shows(kInitialsEnd)) {
        gJasperholm.initialsEnded = 1;
        gTilted = 0;
    }
    // Once the end screen was seen, the initials flag is held down until ResetOwnGoals clears
    // initialsEnded.
    if (gJasperholm.initialsEnded && EmuHW.MachineEnterInitials) EmuHW.MachineEnterInitials = 0;
}

int CPBTableJasperholm::ShowsState(int kind) {
    using namespace jasperholm;
    switch (kind) {
    case kRomStateTilt:
        // The tilt shows, and the machine's tilt sound confirms it.
        if (!Shows(kTilt)) return 0;
        // The sound may come before or after the screen. If it came first, RecentlyPlayed finds it
        // below; if not, this flag lets OnSoundCommand set the tilt when it arrives.
        gJasperholm.tiltPending = 1;
        if (!RecentlyPlayed(0x1A4) && !RecentlyPlayed(0x135)) return 0;
        gJasperholm.tiltPending = 0;
        return 1;
    case kRomStateInitials:
        // After the end screen an initials pattern still on the display must not start the entry
        // again.
        return !gJasperholm.initialsEnded && (Shows(kInitials) || Shows(kInitials2));
    case kRomStateGameOver:
        return Shows(kGameOver);
    default:
        return 0;
    }
}

void CPBTableJasperholm::CheckForGoals(int argument) {
    using namespace jasperholm;
    for (const DisplayGoal& g : kDisplayGoals)
        if (Shows(g.pattern)) Goal(g.goal);
    // A call with an argument of 0 or more must not age the windows or the lamp count, which would
    // then run faster than the updates.
    if (argument >= 0) {
        // Argument 10 opens goal 2's window, which commands 0x140, 0x16A and 0x190 can then use.
        if (argument == 10) ArmGoalWindow(2, 120);
        return;
    }
    for (int goal : kWindowGoals)
        if (mGoalProgress[goal] > 0) --mGoalProgress[goal];
    // Only an unbroken run counts: lamp 4 dark in a single pass starts it over, and the goal comes
    // on the 181st lit pass.
    mLamp4Count = IsLampOn(4) ? mLamp4Count + 1 : 0;
    if (mLamp4Count > kLamp4Updates) Goal(2);
}

int CPBTableJasperholm::OnSoundCommand(int command) {
    // A sound outside its window is ignored, and one inside closes the window, so each opening
    // awards its goal once.
    auto inWindow = [this](int goal) {
        if (!GoalWindowOpen(goal)) return;
        Goal(goal);
        mGoalProgress[goal] = 0;
    };
    switch (command) {
    case 0x16:
        // Command 0x16 opens goal 1's window, and 0x136 to 0x138 score in it.
        ArmGoalWindow(1, 120);
        break;
    case 0x8C:
    case 0x8D:
        // Goal 8 gets half the time, 60, for command 0x7F to follow.
        ArmGoalWindow(8, 60);
        break;
    case 0x7F:
        inWindow(8);
        break;
    case 0x136:
    case 0x137:
    case 0x138:
        inWindow(1);
        break;
    case 0x140:
    case 0x16A:
    case 0x190:
        inWindow(2);
        break;
    case 0x18E:
        Goal(0);
        break;
    case 0xA4:
        Goal(3);
        break;
    case 0xA3:
        Goal(5);
        break;
    case 0x17D:
        Goal(7);
        break;
    case 0xDB:
        Goal(9);
        break;
    case 0x135:
    case 0x1A4:
        // Without the tilt screen seen first, these sounds alone do not tilt the table.
        if (gJasperholm.tiltPending) {
            gTilted = 1;
            gJasperholm.tiltPending = 0;
        }
        break;
    case 0x16D:
        // The flag marks that this command moved the camera, so solenoid 23 gives the player's
        // camera back only in that case.
        mCameraReturn = 1;
        SelectDefaultCamera(13, 1);
        break;
    default:
        break;
    }
    return 1;
}

void CPBTableJasperholm::RestoreRamp() {
    if (!mRamp) return;
    mRamp->mDownAngle = mSavedRampValue1;
    mRamp->mSpeed = mSavedRampValue3;
}

void CPBTableJasperholm::ResetOwnGoals() {
    mCameraReturn = 0;
    // A game may end with the ramp still moved, so the next one starts from the saved values.
    RestoreRamp();
    gJasperholm.tiltPending = 0;
    gJasperholm.initialsEnded = 0;
    mLamp4Count = 0;
}

int CPBTableJasperholm::SetSwitch(int switchNumber, int closed) {
    // Two switches of the playfield only: the machine never sees them.
    if (switchNumber == 200) {
        if (mRamp) {
            mRamp->mDownAngle = 0.0f;
            mRamp->mSpeed = 2.0f;
            mRamp->mUpAngle = -54.0f;
        }
        return 1;
    }
    if (switchNumber == 201) {
        RestoreRamp();
        return 1;
    }
    return CPBOtherBoardTable::SetSwitch(switchNumber, closed);
}

int CPBTableJasperholm::OnSolenoid(int solenoid, int state) {
    // Only switching on matters here; the base class receives both states.
    if (state == 1) {
        if (solenoid == 1) RestoreRamp();
        // Only camera 3 is left on solenoid 2; another view the player is in stays.
        if (solenoid == 2 && mCameraMode == 3)
            SelectDefaultCamera(CPBPlayerInfo::Instance()->GetCameraMode(mCurrentPlayer), 0);
        if (solenoid == 23 && mCameraReturn) {
            mCameraReturn = 0;
            RestorePlayerCamera();
        }
    }
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

int CPBTableJasperholm::FilterSoundCommand(int command) {
    // The command only signals that the initials are over and is still played.
    if (command == 31) Corvexa_InitialsOver();
    return command;
}

int CPBTableJasperholm::CanResetCamera() {
    return Corvexa_CanResetCamera(*this, mBallLock);
}

int CPBTableJasperholm::GetTrackedBall() {
    // The tracked ball is kept in the globals, so code outside this class can read it.
    return TrackBall([this](int slot) { return this->BallKindByState(slot); }, 2, true, &gJasperholm.trackedBall);
}

// The tilt screen and the sound the follower waits for with it.
int CPBTableJasperholm::StateShow(int kind, RomStateShow* show) const {
    // The tilt is shown with 0x1A4, one of the two sounds that ShowsState accepts as confirmation.
    return Corvexa_StateShow(kind, CorvexaShows{0x1A4}, show);
}
