/*
 * Turns the sound commands of the table's ROM, its display and one lamp into ten goals. Goals 0, 4
 * and 7 are awarded by OnSoundCommand as soon as a matching command arrives. Most others only get
 * a window there, kept in mGoalProgress, and CheckForGoals must then find the confirming text or
 * picture before the window runs out. Goal 3 has no sound command and is found from the display or
 * the lamp alone. FilterSoundCommand rewrites commands apart from this, and shares the
 * added-player count with LQVSoundStopHook.
 */
#include "tables/wpc/Lindqvor.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Random.h"
#include "objects/CPBBall.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/LindqvorToys.h"

#include <algorithm>

namespace lindqvor {

constexpr RSID kPackage = 3009;
constexpr RSID kBackglassTexture = RomRsid(3004, 79);
// Windows count updates, not milliseconds: goals 3 and 5 visibly lose one per CheckForGoals pass.
constexpr int kWindow = 240, kShortWindow = 60, kCompletedWindow = 120;
constexpr int kHeldLamp = 72, kHeldUpdates = 301;
constexpr int kMusicChannel = 3, kMusicForGoal6 = 3;
constexpr int kJingles[7] = {1324, 1100, 1202, 1271, 2002, 803, 1101};

// The profile gives the lengths of this array and of kPictures as plain numbers (5 and 3), so a
// new row needs its count changed too.
constexpr PBCallbackSetEntry kToys[] = {{kCBLindqvorCowboy, LindqvorCowboySet},
                                        {kCBLindqvorCowboyBase, LindqvorCowboyBaseSet},
                                        {kCBLindqvorCowboyHat, LindqvorCowboyHatSet},
                                        {kCBLindqvorMine, LindqvorMineSet},
                                        {kCBLindqvorTrain, LindqvorTrainSet}};
// The position in the inner list picks the solenoid group: the third entry gets solenoids 17 to
// 24, the fourth 25 to 28.
constexpr BoardModuleHooks kHooks = {{nullptr, nullptr, LQVMineHook, LQVTrainHook}, nullptr, LQVSoundStopHook, nullptr, nullptr};
constexpr PBHeadTrackPreset kHead[4] = {{{-130, -2787, 2000}, {-130, -2443, 767}},
                                        {{-130, -2977, 3000}, {-130, -1866, 767}},
                                        {{-130, -2950, 4000}, {-130, -7618, 767}},
                                        {{-130, -2311, 1000}, {-130, -4381, 767}}};
// Reference pictures A to C: frames of the machine's display in the table's own package, or ours.
constexpr TablePictureSpec kPictures[] = {
    {"A", "a shaded animation frame (goal 5's picture window)", TablePictureRsid(3000, 0), kTablePictureBytes,
     [] { return CPBTableLindqvor::Picture('A').data(); }},
    {"B", "the words COMBOS and COMPLETED in two lines inside a one-dot border (goal 3)",
     TablePictureRsid(3000, 1), kTablePictureBytes, [] { return CPBTableLindqvor::Picture('B').data(); }},
    {"C", "a full-screen frame with two lines of large outlined letters (goal 6)", TablePictureRsid(3000, 2),
     kTablePictureBytes, [] { return CPBTableLindqvor::Picture('C').data(); }},
};

constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableLindqvor",
            .tableId = 25,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1), // to item 4
            .attractChoices = 4,
            .emuSamples = 3014,
            .defaultNvram = RomRsid(kPackage, 5),
            // The definition's "FreeCam" sets the volume; without one the common volume.
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 5,
            .boardHooks = &kHooks,
            .addPlayers = 1,
            .pictures = kPictures,
            .pictureCount = 3},
    .forms = kWpcTwoVoiceFade | kWpcCameraResetWithoutHold,
};

bool In(int command, std::initializer_list<int> commands) {
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

} // namespace lindqvor

// The id argument is ignored; the table's number comes from the profile.
CPBTableLindqvor::CPBTableLindqvor(int) : CPBWpcTable(lindqvor::kProfile) {}

const RomTableProfile& CPBTableLindqvor::Profile() {
    return lindqvor::kProfile.rom;
}

// Each picture is drawn once, on the first call, and lives until the program ends, so the data()
// pointers handed out by kPictures stay valid. Any letter other than A or B gives C.
const DotPicture& CPBTableLindqvor::Picture(char which) {
    static const DotPicture a = [] {
        // A shaded frame of the rescue animation: a figure on rails under a full moon.
        DotPicture p{};
        for (int x = 0; x < 128; ++x) {
            DotPicture_Dot(p, x, 28, 2);
            if (x % 6 == 0)
                for (int y = 29; y < 32; ++y) DotPicture_Dot(p, x, y, 1);
        }
        DotPicture_Box(p, 96, 3, 108, 15, 3);
        DotPicture_Box(p, 40, 12, 46, 27, 2);
        DotPicture_Box(p, 41, 6, 45, 11, 3);
        return p;
    }();
    static const DotPicture b = [] {
        DotPicture p{};
        DotPicture_Frame(p, 0, 0, 127, 31, 1, 3);
        DotPicture_CentredText(p, "COMBOS", 4, 2, 3);
        DotPicture_CentredText(p, "COMPLETED", 18, 2, 3);
        return p;
    }();
    static const DotPicture c = [] {
        DotPicture p{};
        DotPicture_CentredText(p, "SHOOT", 1, 3, 1);
        DotPicture_CentredText(p, "OUT", 17, 3, 1);
        DotPicture_Frame(p, 0, 0, 127, 31, 1, 3);
        return p;
    }();
    return which == 'A' ? a : which == 'B' ? b : c;
}

int CPBTableLindqvor::OnInit() {
    SetObjectTexture("Backglass", 0, lindqvor::kBackglassTexture);
    return 1;
}

// With three players the count is 4. FilterSoundCommand takes one off for each start sound it
// catches.
void CPBTableLindqvor::OnNewGame() {
    mFirstSoundReplaced = 0;
    // Two sounds for each added player.
    if (gNumPlayers >= 2) mAddPlayersActive = 2 * gNumPlayers - 2;
}

// Also lets the next start sound be replaced again. The windows in mGoalProgress are not cleared
// here.
void CPBTableLindqvor::ResetOwnGoals() {
    mFirstSoundReplaced = mCompletedSeen = mPictureWindow = mLampUpdates = 0;
}

int CPBTableLindqvor::PickRandomSoundCommand() {
    return lindqvor::kJingles[RandomNext() % 7];
}

// The tests are independent, not an else chain, because one command may serve several goals: 68
// opens the windows of both goal 5 and goal 9.
int CPBTableLindqvor::OnSoundCommand(int command) {
    using namespace lindqvor;
    if (In(command, {1014, 1042})) Goal(0);
    if (command == 20) ArmGoalWindow(1, kWindow);
    if (In(command, {161, 163, 165, 167, 309, 700, 702, 1950, 1951, 1952, 1953, 1955, 1956, 1959, 1962, 1966}))
        ArmGoalWindow(2, kWindow);
    if (In(command, {528, 533, 542, 543, 1185, 1252})) Goal(4);
    if (In(command, {68, 835})) ArmGoalWindow(5, kWindow);
    // Command 199 switches goal 5 from waiting for its text to waiting for picture A, with 60
    // updates instead of 240.
    if (command == 199 && !GoalDone(5)) {
        ArmGoalWindow(5, kShortWindow);
        mPictureWindow = 1;
    }
    if (In(command, {529, 530, 532, 851, 1039, 1218, 1430, 1433, 2017})) ArmGoalWindow(6, kWindow);
    if (In(command, {864, 874, 1147, 1248, 2027})) Goal(7);
    if (In(command, {247, 249, 251, 253, 293, 295, 1308})) ArmGoalWindow(8, kWindow);
    if (command == 68) ArmGoalWindow(9, kWindow);
    return 1;
}

// Only a negative argument runs the checks; with any other value no window is counted down.
void CPBTableLindqvor::CheckForGoals(int argument) {
    using namespace lindqvor;
    if (argument >= 0) return;
    StepGoalWindow(1, [this] { return Shows("QUICK DRAW!"); });
    StepGoalWindow(2, [this] { return Shows("BAD GUY SHOT!"); });
    // The text COMPLETED opens a window of 120 updates in which picture B must appear, the update
    // that saw the text being the first. mCompletedSeen stops text that stays on the display from
    // refilling the window. It is cleared on the update after the window reaches 0, and from then
    // on the text can open a new one.
    if (!GoalDone(3)) {
        int32_t& window = mGoalProgress[3];
        if (!mCompletedSeen && Shows("COMPLETED")) {
            mCompletedSeen = 1;
            window = kCompletedWindow;
        }
        if (window < 1) {
            mCompletedSeen = 0;
        } else {
            --window;
            if (PictureShown(1)) {
                window = mCompletedSeen = 0;
                Goal(3);
            }
        }
    }
    // Asked again because the picture may have just awarded the goal. This second way needs the
    // lamp lit on 301 updates in a row; a single dark one starts the count from 0.
    if (!GoalDone(3)) {
        mLampUpdates = Emu_GetLamp(kHeldLamp) ? mLampUpdates + 1 : 0;
        if (mLampUpdates >= kHeldUpdates) {
            mLampUpdates = 0;
            Goal(3);
        }
    }
    // Goal 5 is stepped by hand because its window has two modes. fiveRan is taken before the
    // count drops, so the update that goes from 1 to 0 still looks at the display. In picture mode
    // that last update also ends the mode if picture A is not there.
    int32_t& five = mGoalProgress[5];
    const bool fiveRan = five > 0;
    if (fiveRan) --five;
    if (mPictureWindow) {
        if (PictureShown(0)) {
            five = mPictureWindow = 0;
            Goal(5);
        } else if (fiveRan && five == 0) {
            mPictureWindow = 0;
        }
    } else if (fiveRan && Shows("TARVE SAVED!")) {
        five = 0;
        Goal(5);
    }
    // Picture C is enough by itself, but the score text counts only while the music channel's
    // command is 3.
    StepGoalWindow(6, [this] {
        return PictureShown(2) || (ChannelCommand(kMusicChannel) == kMusicForGoal6 && Shows("500,000"));
    });
    StepGoalWindow(8, [this] { return Shows("BALL ADDED"); });
    StepGoalWindow(9, [this] { return Shows("YOU WIN"); });
}

// Returns the command to be played instead of the given one; 0 swallows it.
int CPBTableLindqvor::FilterSoundCommand(int command) {
    if (!mFirstSoundReplaced && lindqvor::In(command, {1202, 1271, 2002, 803})) {
        mFirstSoundReplaced = 1;
        return PickRandomSoundCommand();
    }
    // Each of these four uses up one added-player sound, but only 856 is heard, as a jingle. Once
    // the count is 0 they pass unchanged.
    if (mAddPlayersActive > 0 && lindqvor::In(command, {856, 857, 858, 292})) {
        --mAddPlayersActive;
        return command == 856 ? PickRandomSoundCommand() : 0;
    }
    if (command == 73) return RomTable_NewestCommand() == 72 ? 22 : command;
    // The command itself still passes; only the machine's flag for entering initials is cleared.
    if (command == 990) EmuHW.MachineEnterInitials = 0;
    return command;
}

// A valid forced index wins, whatever that ball's state. Otherwise -1 means several balls are in
// play and -2 that none was found.
int CPBTableLindqvor::GetTrackedBall() {
    if (mForcedTrackedBall >= 0 && mForcedTrackedBall < mBallCount) return mForcedTrackedBall;
    if (CountBallsInPlay() > 1) return -1;
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i] && mBalls[i]->mState == kPBBallInPlay) return i;
    return -2;
}

// Returns 0 to refuse the stop and 1 to allow it. The cast gives null when another table or none
// is running, and the stop is then allowed.
int LQVSoundStopHook(int channel) {
    const auto* table = dynamic_cast<const CPBTableLindqvor*>(gCurrentTable);
    return table && table->mAddPlayersActive > 0 && channel == 6 ? 0 : 1;
}
