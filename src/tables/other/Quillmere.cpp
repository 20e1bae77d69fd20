/*
 * Follows a machine through its display patterns and sound commands and keeps the table's tilt,
 * initials, multiball, camera and goals in step with it. FollowGameState reads the display, and
 * OnSoundCommand supplies the sound that confirms a tilt; mTiltPending links the two.
 * FilterSoundCommand sends commands through the mode music rules. mMultiball is raised in OnFrame,
 * cleared by a drain or a new game, and consulted by the ball tracking and camera delay methods.
 */
#include "tables/other/Quillmere.h"

#include "boards/Corvexa.h"
#include "emu/core/EmuHW.h"
#include "objects/CPBKicker.h"
#include "table/CPBPlayerInfo.h"
#include "table/PBObjectClasses.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/CorvexaPieces.h"
#include "tables/common/SoundTriggers.h"
#include "tables/common/TableForms.h"

namespace quillmere {

constexpr RSID kPackage = 0x10D6;
constexpr PBCallbackSetEntry kToys[] = {{kCBQuillmereVellox, QuillmereVelloxSet},
                                        {kCBQuillmereTarget, QuillmereTargetSet},
                                        {kCBQuillmereCord, QuillmereCordSet},
                                        {kCBQuillmereSoundTrigger, FallSoundTriggerSet}};
// Position matters: the motor hook is third of four, index 2, and so receives solenoid byte 2.
constexpr BoardModuleHooks kHooks = {{nullptr, nullptr, QuillmereTargetMotor, nullptr}, nullptr, nullptr, nullptr, nullptr};

// Channels and duckings of nine commands.
void PatchRows() {
    const auto row = [](int command) { return RomTable_SoundRow(command); };
    for (auto [command, channel] : {std::pair{0x130, 1}, std::pair{0x41, 2}, std::pair{0x1B3, 2}, std::pair{0x80, 4},
                                    std::pair{0xE1, 2}})
        if (EmuSoundCommand* r = row(command)) r->Channel = channel;
    for (auto [command, duck] : {std::pair{0x94, 0}, std::pair{0x54, 20}, std::pair{0x58, 10}})
        if (EmuSoundCommand* r = row(command)) r->DuckPercent = duck;
    // Command 0xBA is also one of the mode starts in kMusic, so its row and that rule belong
    // together.
    if (EmuSoundCommand* r = row(0xBA)) {
        r->Loop = -1;
        r->Channel = 3;
        r->DuckPercent = 0;
    }
}

// Bit 3 of tableDrivenFlippers, value 8, stands for mFlippers[3], the flipper OnFrame drives.
// toyCount has to follow the length of kToys.
constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableQuillmere",
            .tableId = 62,
            .cpuRom = RomRsid(kPackage, 0),
            .dmdRom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 4),
            .attractChoices = 3,
            .emuSamples = 4315,
            .defaultNvram = RomRsid(kPackage, 3),
            .freeCam = &kFreeCamA,
            .multiballCameraDelay = 10,
            .tableDrivenFlippers = 1 << 3,
            .toys = kToys,
            .toyCount = 4,
            .boardHooks = &kHooks,
            .patchSoundRows = PatchRows,
            .switchGoals = 1,
            .addPlayers = 1},
    .forms = kOtherEffectFade,
    .presses = {.addPlayersDelay = 240},
};

// StateShow passes the same number as a literal, so the two have to change together.
constexpr int kTiltCommand = 0x60;

// count tells how many bytes of pattern are handed to the display test; bytes not written out are
// 0. A goal may have several rows, as goal 9 does, and either pattern scores it.
struct DisplayGoal {
    int goal;
    uint8_t pattern[10];
    int count;
};
constexpr DisplayGoal kGoals[] = {{0, {0x03, 0x9B, 0x2F}, 3},       {1, {0x09, 0x9B, 0x9A}, 3},
                                  {2, {0x08, 0x9B, 0x6B}, 3},       {3, {0x0B, 0x9B, 0x8D}, 3},
                                  {4, {0x02, 0x9B, 0xBE}, 3},       {5, {0x08, 0x9B, 0x46}, 3},
                                  {7, {0x04, 0x9B, 0x9E, 0x06}, 4}, {8, {0x08, 0x9B, 0xAE}, 3},
                                  {9, {0x03, 0x9B, 0xD8, 0x43}, 4}, {9, {0x09, 0x9B, 0x57, 0x00, 0x00, 0x50}, 10}};
constexpr int kSequenceGoal = 6;
constexpr int kSequence[9] = {0x141, 0x16C, 0x1B4, 0x16C, 0x149, 0x16C, 0x1A4, 0x16C, 0x187};

// Background 1, 2, 4, 6 to 9, 0x0C to 0x0F, 0x16, 0x17, 0xF0 to 0xF2, 0xFC; modes start on the even
// 0x20 to 0x3E and 0xBA and end on the next odd command.
constexpr ModeMusicRules kMusic = {
    .silenced = nullptr,
    .background = [](int c) {
        // The gaps are part of the rule: 3, 5, 0x0A and 0x0B are not background music.
        return c == 1 || c == 2 || c == 4 || (c >= 6 && c <= 9) || (c >= 0x0C && c <= 0x0F) || c == 0x16 ||
               c == 0x17 || (c >= 0xF0 && c <= 0xF2) || c == 0xFC;
    },
    .modeStart = [](int c) { return (c >= 0x20 && c <= 0x3E && c % 2 == 0) || c == 0xBA; },
    .modeEnd = [](int c) { return (c >= 0x21 && c <= 0x3F && c % 2 == 1) || c == 0xBB; },
    .popsAny = 0,
    .neverPlayed = 0};

} // namespace quillmere

CPBTableQuillmere::CPBTableQuillmere(int) : CPBOtherBoardTable(quillmere::kProfile) {}

const RomTableProfile& CPBTableQuillmere::Profile() {
    return quillmere::kProfile.rom;
}

int CPBTableQuillmere::OnInit() {
    // Looked up once and kept for CanResetCamera.
    mBallLock = FindObject("BallLock");
    return 1;
}

void CPBTableQuillmere::OnFrame() {
    // The fourth flipper follows the board's fourth flipper output.
    if (EmuHW.FilterFlipperButtons && mFlippers[3]) {
        // Starting at 0 makes an output that the board leaves unwritten read as off. Only the
        // fourth value is used.
        int outputs[4] = {};
        EmuHW.FilterFlipperButtons(&outputs[0], &outputs[1], &outputs[2], &outputs[3]);
        mFlippers[3]->OnSolenoid(outputs[3] != 0 ? 1 : 0, -1);
    }
    // The flag is only raised here. When the count falls back to one ball, it stays set until
    // OnBallDrained or OnNewGame clears it.
    if ((mCameraMode != 3 && CountBallsInPlay() > 1) || CountActiveBalls() > 1) mMultiball = 1;
}

void CPBTableQuillmere::OnNewGame() {
    mMultiball = 0;
}

void CPBTableQuillmere::FollowGameState() {
    using namespace quillmere;
    // A tilt needs both the screen and its sound, in either order. If the sound came recently the
    // tilt holds at once; otherwise mTiltPending leaves it to OnSoundCommand. When the screen
    // goes, the tilt ends.
    if (Corvexa_Shows(kCorvexaTilt)) {
        mTiltPending = 1;
        if (RomTable_RecentCommand(kTiltCommand, 3)) {
            mTiltPending = 0;
            gTilted = 1;
        }
    } else {
        gTilted = 0;
    }
    // Once the end screen has been seen, mInitialsEnded keeps the entry flag from being raised
    // again until ResetOwnGoals.
    if (!mInitialsEnded && (Corvexa_Shows(kCorvexaInitials) || Corvexa_Shows(kCorvexaInitials2)))
        EmuHW.MachineEnterInitials = 1;
    if (Corvexa_Shows(kCorvexaInitialsEnd)) {
        mInitialsEnded = 1;
        gTilted = 0;
    }
    // Comes after the end screen test, so the pass that sees that screen also lowers the entry
    // flag.
    if (mInitialsEnded && EmuHW.MachineEnterInitials) EmuHW.MachineEnterInitials = 0;
    // Set before the call below, so that the flag is already up when the game over is followed.
    if (Corvexa_Shows(kCorvexaGameOver)) EmuHW.MachineGameOver = 1;
    FollowMachineGameOver();
}

void CPBTableQuillmere::CheckForGoals(int argument) {
    // Goals are judged only in the display pass, -1; switch numbers are ignored.
    if (argument != -1) return;
    for (const quillmere::DisplayGoal& g : quillmere::kGoals)
        if (Corvexa_Shows(g.pattern, g.count)) Goal(g.goal);
}

int CPBTableQuillmere::OnSoundCommand(int command) {
    using namespace quillmere;
    int32_t& heard = mGoalProgress[kSequenceGoal];
    // heard is the index of the next expected command. Other commands do not reset it, so 0x141,
    // any other sound and then 0x16C still give 2. After the ninth it stays at 9, and the range
    // test stops both a second score and a read past the array.
    if (heard >= 0 && heard < 9 && command == kSequence[heard] && ++heard == 9) Goal(kSequenceGoal);
    if (command == kTiltCommand && mTiltPending) {
        mTiltPending = 0;
        gTilted = 1;
    }
    return 1;
}

int CPBTableQuillmere::FilterSoundCommand(int command) {
    // Command 31 ends the initials and bypasses the music rules unchanged.
    if (command == 31) {
        Corvexa_InitialsOver();
        return command;
    }
    return mMusic.Filter(quillmere::kMusic, command);
}

int CPBTableQuillmere::OnSolenoid(int solenoid, int state) {
    // Only the switching on of solenoid 2 counts, and only in camera mode 3: the view returns to
    // the current player's own mode.
    if (solenoid == 2 && state == 1 && mCameraMode == 3)
        SelectDefaultCamera(CPBPlayerInfo::Instance()->GetCameraMode(mCurrentPlayer), 0);
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

int CPBTableQuillmere::OnBallDrained(CPBBallBase* ball) {
    // Counted before the base class handles the drain. With three balls the flag stays; with two
    // or fewer it is cleared.
    if (CountBallsInPlay() <= 2) mMultiball = 0;
    return CPBOtherBoardTable::OnBallDrained(ball);
}

int CPBTableQuillmere::GetTrackedBall() {
    // In multiball no ball is tracked, and mTrackedBall keeps its last value.
    if (mMultiball) return -1;
    return TrackBall([this](int slot) { return BallKindByState(slot); }, 2, true, &mTrackedBall);
}

int CPBTableQuillmere::SetMultiballCameraDelay(int negative) {
    if (mMultiball) return mMultiballCameraDelayLength;
    // The base call comes first because it may change the length returned below; in multiball it
    // is skipped and the stored length stands.
    CPBOtherBoardTable::SetMultiballCameraDelay(negative);
    return mMultiballCameraDelayLength;
}

int CPBTableQuillmere::CanResetCamera() {
    return Corvexa_CanResetCamera(*this, mBallLock);
}

void CPBTableQuillmere::ResetOwnGoals() {
    // Clearing mInitialsEnded lets FollowGameState report initials again, and the next line
    // empties the mode music's stack.
    mInitialsEnded = mTiltPending = 0;
    mMusic = {};
}

// The tilt screen and the sound the follower waits for with it.
int CPBTableQuillmere::StateShow(int kind, RomStateShow* show) const {
    return Corvexa_StateShow(kind, CorvexaShows{0x60}, show);
}
