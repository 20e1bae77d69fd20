/*
 * Adapts the shared WPC table class to table 75: it recognises display pictures and texts, turns
 * switches, lamps and sound commands into goals, and gives the machine timed replies to its music
 * commands. The replies are built at compile time; OnInit hands them to mSoundScript, and
 * FilterSoundCommand starts the run for the command that goes out. CheckForGoals and
 * OnSoundCommand share the counters in mGoalProgress: one opens a window of time that the other
 * tests. mNoBallFeature, mFeatureCamera and mEjectedBall carry switch and solenoid events over to
 * the camera and to the choice of the followed ball.
 */
#include "tables/wpc/Marrowdeep.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBBall.h"
#include "objects/CPBTrap.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/MarrowdeepToys.h"

#include <array>

namespace marrowdeep {

constexpr RSID kPackage = 0x1233;
constexpr uint16_t kText = 0x323;
constexpr uint16_t kHighScoreText = 0x383;
constexpr PBCallbackSetEntry kToys[] = {{kCBMarrowdeepWheel, MarrowdeepWheelSet},
                                        {kCBMarrowdeepBGWheel, MarrowdeepBGWheelSet},
                                        {kCBMarrowdeepSoundTrigger, MarrowdeepSoundTriggerSet}};

// Commands that repeat the music of others (command, the one it repeats).
void LinkRows() {
    constexpr std::pair<int, int> kLinks[] = {{17, 1}, {19, 5}, {20, 4},  {21, 3}, {22, 7},
                                              {23, 2}, {24, 8}, {25, 10}, {26, 11}};
    // A command without a row in the sound table gives null and is skipped. With a row, command 17
    // for example gets DuplicateOf 1.
    for (const auto& [command, of] : kLinks)
        if (EmuSoundCommand* row = RomTable_SoundRow(command)) row->DuplicateOf = of;
}

// The six reference pictures in CPBTableMarrowdeep::PictureId order: frames of the machine's display
// in the table's own package, or ours.
constexpr TablePictureSpec kPictureSpecs[] = {
    {"tilt", "the word TILT in huge block letters over the whole display",
     TablePictureRsid(4650, CPBTableMarrowdeep::kTiltPicture), kTablePictureBytes,
     [] { return CPBTableMarrowdeep::Picture(CPBTableMarrowdeep::kTiltPicture).data(); }},
    {"quick 1", "the words QUICK and SCORE in large letters on the left half (left half compared)",
     TablePictureRsid(4650, CPBTableMarrowdeep::kQuick1), kTablePictureBytes,
     [] { return CPBTableMarrowdeep::Picture(CPBTableMarrowdeep::kQuick1).data(); }},
    {"quick 2", "the same words in a second layout (left half compared)",
     TablePictureRsid(4650, CPBTableMarrowdeep::kQuick2), kTablePictureBytes,
     [] { return CPBTableMarrowdeep::Picture(CPBTableMarrowdeep::kQuick2).data(); }},
    {"million", "the word MILLION inside a thick frame", TablePictureRsid(4650, CPBTableMarrowdeep::kMillion),
     kTablePictureBytes, [] { return CPBTableMarrowdeep::Picture(CPBTableMarrowdeep::kMillion).data(); }},
    {"award 1", "a frame of a large animation with a row of zeros at the lower left",
     TablePictureRsid(4650, CPBTableMarrowdeep::kAward1), kTablePictureBytes,
     [] { return CPBTableMarrowdeep::Picture(CPBTableMarrowdeep::kAward1).data(); }},
    {"award 2", "the next frame of that animation", TablePictureRsid(4650, CPBTableMarrowdeep::kAward2),
     kTablePictureBytes, [] { return CPBTableMarrowdeep::Picture(CPBTableMarrowdeep::kAward2).data(); }},
};

// toyCount is written by hand and must change together with kToys, while pictureCount follows the
// enum.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableMarrowdeep",
            .tableId = 75,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 4664,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kRomFreeCamStandard,
            .launchSound = RomRsid(0x1236, 9),
            .toys = kToys,
            .toyCount = 3,
            .patchSoundRows = LinkRows,
            .switchGoals = 1,
            .addPlayers = 1,
            .pictures = kPictureSpecs,
            .pictureCount = CPBTableMarrowdeep::kPictures},
    .textAddress = kText,
    .forms = kWpcTwoVoiceFade | kWpcCameraResetWithoutHold,
};

constexpr int kMusicChannel = 3;
constexpr int kStopMusic = 4;
// Added to the music command on channel 3: music 1 gives 289 and music 12 gives 300, the range of
// keys that BuildReplies fills for the rewritten commands.
constexpr int kRewrite = 288;
constexpr int kStatusTextSize = 19;

// The reply script: the music commands 1 to 12 send a beat (1) at steady intervals and go round;
// the rewritten commands 289 to 300 send a short run of beats and end with 5.
constexpr int kReplySteps = 2033;
constexpr int32_t kLoop = 0x100;
// Appends the steps key by key, with the closing step of a key last. The sum is 329 steps for
// music 1, 10 x 148 for music 2 to 11, 152 for music 12, 11 for 289 and 61 for 290 to 300, which
// makes 2033.
constexpr std::array<SoundEventStep, kReplySteps> BuildReplies() {
    std::array<SoundEventStep, kReplySteps> steps{};
    int n = 0;
    // A write past the last slot is an error in constant evaluation, so too many steps do not
    // compile.
    auto add = [&](int32_t key, int32_t value, float time) { steps[size_t(n++)] = {key, value, time}; };
    // Music 1: 328 beats from 0.013 s about 0.24 s apart; music 2 to 12: 147 beats each (151 for
    // music 12), each a little faster than the last.
    for (int k = 0; k < 328; ++k) add(1, 1, 0.013f + float(k) * 0.2401f);
    add(1, kLoop, 0.0f);
    for (int key = 2; key <= 12; ++key) {
        const int beats = key == 12 ? 151 : 147;
        // Key 2 gets 0.29 s and key 12 gets 0.24 s, so the last of music 12's 151 beats falls at
        // 0.02 + 150 x 0.24 = 36.02 s.
        const float interval = 0.30f - 0.005f * float(key);
        for (int k = 0; k < beats; ++k) add(key, 1, 0.02f + float(k) * interval);
        add(key, kLoop, 0.0f);
    }
    // The rewritten commands: 289 ten beats from 0.117 s and 5 at 2.4 s; 292 its 5 at once; the
    // others five beats and 5.
    for (int k = 0; k < 10; ++k) add(289, 1, 0.117f + float(k) * 0.2f);
    add(289, 5, 2.4f);
    for (int key = 290; key <= 300; ++key) {
        if (key == 292) {
            add(292, 5, 0.0f);
            continue;
        }
        for (int k = 0; k < 5; ++k) add(key, 1, 0.1f + float(k) * 0.25f);
        add(key, 5, 1.5f);
    }
    return steps;
}
constexpr std::array<SoundEventStep, kReplySteps> kReplies = BuildReplies();
// Slots left over would stay zero, so a script that comes out short would end with key 0 and fail
// here.
static_assert(kReplies[kReplySteps - 1].Key == 300, "the script's 2033 steps end with key 300");

// The status total; 0 without one.
uint64_t Total() {
    return CPBWpcTable::StatusTotal(kStatusTextSize);
}

} // namespace marrowdeep

// The id argument is ignored: the table number comes from the profile.
CPBTableMarrowdeep::CPBTableMarrowdeep(int) : CPBWpcTable(marrowdeep::kProfile) {}

const RomTableProfile& CPBTableMarrowdeep::Profile() {
    return marrowdeep::kProfile.rom;
}

// Draws the pictures on the first call and returns references into that one static array, which
// stay valid afterwards. An id outside 0 to 5, kPictures included, gives the tilt picture.
const DotPicture& CPBTableMarrowdeep::Picture(PictureId which) {
    static const std::array<DotPicture, kPictures> pictures = [] {
        std::array<DotPicture, kPictures> p{};
        DotPicture_CentredText(p[kTiltPicture], "TILT", 1, 6, 3);
        DotPicture_Text(p[kQuick1], "QUICK", 2, 2, 2, 3);
        DotPicture_Text(p[kQuick1], "SCORE", 2, 17, 2, 3);
        // Starts at column 70, in the right half that the quick-score test leaves out, so it does
        // not affect the match.
        DotPicture_Text(p[kQuick1], "GET READY", 70, 13, 1, 1);
        DotPicture_Text(p[kQuick2], "QUICK", 6, 8, 2, 2);
        DotPicture_Text(p[kQuick2], "SCORE", 30, 8, 2, 3);
        DotPicture_Frame(p[kMillion], 0, 0, 127, 31, 3, 3);
        DotPicture_CentredText(p[kMillion], "MILLION", 9, 2, 3);
        for (int f = 0; f < 2; ++f) {
            // Relies on kAward2 following kAward1 in the enum. The second frame keeps the zeros in
            // place and moves the box and its frame 8 columns to the right: the box runs from 40
            // to 80, then from 48 to 88.
            DotPicture& award = p[kAward1 + f];
            for (int k = 0; k < 6; ++k) DotPicture_Text(award, "0", 2 + 6 * k, 26, 1, 2);
            DotPicture_Box(award, 40 + 8 * f, 2, 80 + 8 * f, 22, 3);
            DotPicture_Frame(award, 36 + 8 * f, 0, 84 + 8 * f, 24, 1, 1);
        }
        return p;
    }();
    return pictures[which >= 0 && which < kPictures ? which : 0];
}

// count may be null. The steps are static data, so the caller does not free them.
const SoundEventStep* CPBTableMarrowdeep::ReplySteps(int* count) {
    if (count) *count = marrowdeep::kReplySteps;
    return marrowdeep::kReplies.data();
}

int CPBTableMarrowdeep::OnInit() {
    mSoundScript.Create(marrowdeep::kReplies.data(), marrowdeep::kReplySteps);
    // Null when the object found is not a trap; OnSolenoid checks for that before using it.
    mTrapA = dynamic_cast<CPBTrap*>(FindObject("TrapA"));
    SetObjectTexture("VisibleDMD", 1, RomRsid(0x122E, 0x48));
    SetObjectTexture("BackglassWheel", 0, RomRsid(0x122E, 0x49));
    return 1;
}

int CPBTableMarrowdeep::Shutdown() {
    mSoundScript.Destroy();
    return 1;
}

void CPBTableMarrowdeep::OnFrame() {
    // A ball in play ends the wait for solenoid 1 that switch 56 began.
    if (mNoBallFeature && CountActiveBalls() > 0) mNoBallFeature = 0;
}

// Answers from the current display, and with 0 until a game has started. NEW RECORD counts as
// initials entry only while no ball is active; the other initials texts need no such condition.
int CPBTableMarrowdeep::ShowsState(int kind) {
    if (!gGameStarted) return 0;
    switch (kind) {
    case kRomStateTilt:
        return PictureShown(kTiltPicture) ? 1 : 0;
    case kRomStateGameOver:
        return ShowsAny({"GAME OVER", "SPIELENDE", "FIN DE PARTIE"});
    case kRomStateInitials:
        return ShowsAny({"GREAT SCORE", "SUPER-SCORE", "BIEN JOUE"}) ||
                       (Shows("NEW RECORD") && CountActiveBalls() < 1)
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

int CPBTableMarrowdeep::StateShow(int kind, RomStateShow* show) const {
    // (The tilt is a picture of its own on the dots.)
    if (kind == kRomStateInitials) return ShowText(kind, "GREAT SCORE", show);
    return kind == kRomStateGameOver ? CPBWpcTable::StateShow(kind, show) : 0;
}

// Copies what the display shows into the shared flags, with FollowMachineGameOver last so that it
// runs on the flags just set. The flags for tilt and game over guard their own branches, so the
// missing players are added once per tilt.
void CPBTableMarrowdeep::FollowGameState() {
    if (!gTilted && gGameStarted && ShowsState(kRomStateTilt)) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    if (!EmuHW.MachineGameOver && ShowsState(kRomStateGameOver)) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    // The flag itself keeps this test running after the entry text has left the display. It stays
    // 1 until HIGH SCORE or GRAND CHAMPION stands at the high-score text address; if one is there
    // from the start, the result is 0 at once.
    if (ShowsState(kRomStateInitials) || EmuHW.MachineEnterInitials)
        EmuHW.MachineEnterInitials = TextShows(marrowdeep::kHighScoreText, "HIGH SCORE") ||
                                             TextShows(marrowdeep::kHighScoreText, "GRAND CHAMPION")
                                         ? 0
                                         : 1;
    FollowMachineGameOver();
}

// An argument of 0 or more is a switch that closed; a negative one is the regular step. The
// countdowns and display tests run in the regular step, so the windows below are measured in
// steps, not in seconds.
void CPBTableMarrowdeep::CheckForGoals(int argument) {
    using namespace marrowdeep;
    // The quick-score layouts are compared on the display's left half.
    auto leftHalf = [this](PictureId which) {
        return Dmd_FramesMatchByShade(EMUIO.DmdShades, PictureData(which), DMD_REFERENCE_SIZE) != 0;
    };
    int32_t* c = mGoalProgress;
    if (argument == 56 && CountActiveBalls() < 1) mNoBallFeature = 1;
    // Opens 360 steps in which either quick-score layout earns goal 1; the first match closes the
    // window.
    if (argument == 31) c[1] = 360;
    // Opens two windows that OnSoundCommand tests: 30 steps for command 192 (goal 0) and 60 steps
    // for command 60 with more than one ball active (goal 5).
    if (argument == 62) {
        c[0] = 30;
        c[5] = 60;
        // c[7] counts the steps lamp 25 has been lit without a break, so it must have been on for
        // at least 121 of them.
        if (c[7] > 120) Goal(7);
    }
    if (argument >= 0) return;
    if (c[1] > 0) {
        --c[1];
        if (leftHalf(kQuick1) || leftHalf(kQuick2)) {
            Goal(1);
            c[1] = 0;
        }
    }
    if (c[0] > 0) --c[0];
    if (c[5] > 0) --c[5];
    if (PictureShown(kMillion)) Goal(3);
    if (PictureShown(kAward1) || PictureShown(kAward2)) Goal(6);
    // One step with lamp 37 dark starts the count again from 0.
    c[4] = IsLampOn(37) ? c[4] + 1 : 0;
    if (c[4] > 120) Goal(4);
    // A sequence kept in c[8]: CLOWN sets 1, TIME after it sets 2, and the first step that shows
    // neither ends it and looks at the total. TIME without an earlier CLOWN changes nothing. The
    // lowest total that earns goal 8 is 5,000,000.
    if (Shows("CLOWN")) {
        c[8] = 1;
    } else if (Shows("TIME")) {
        if (c[8] == 1) c[8] = 2;
    } else if (c[8] == 2) {
        c[8] = 0;
        if (Total() > 4999999) Goal(8);
    }
    // After command 190 this waits for a total above 5,000,000 and then decides once: 12,000,000
    // ends the wait without a goal, 16,000,000 earns goal 9. A missing total reads as 0 and
    // prolongs the wait.
    if (c[9] == 1) {
        const uint64_t total = Total();
        if (total > 5000000) {
            if (total > 15000000) Goal(9);
            c[9] = 0;
        }
    }
    c[7] = IsLampOn(25) ? c[7] + 1 : 0;
}

int CPBTableMarrowdeep::OnSoundCommand(int command) {
    int32_t* c = mGoalProgress;
    if (command == 60 && c[5] > 0 && CountActiveBalls() > 1) Goal(5);
    if (command == 78) Goal(2);
    if (command == 192 && c[0] > 0) Goal(0);
    // A command other than 190 cancels the wait for the total.
    c[9] = command == 190 ? 1 : 0;
    return 1;
}

// The counters in mGoalProgress are not touched here, and mTrapA is kept because OnInit looks it
// up once.
void CPBTableMarrowdeep::ResetOwnGoals() {
    mSoundScript.Reset();
    mNoBallFeature = 0;
    mFeatureCamera = 0;
    mEjectedBall = nullptr;
}

int CPBTableMarrowdeep::OnSolenoid(int solenoid, int state) {
    if (state) {
        // The ball is noted before the base class handles the solenoid. With an empty trap, the
        // ball noted earlier stays.
        if (solenoid == 4 && mTrapA)
            if (CPBBall* ball = mTrapA->GetTrappedBall()) mEjectedBall = ball;
        if (solenoid == 5) {
            if (mFeatureCamera) {
                mFeatureCamera = 0;
                RestorePlayerCamera();
            }
            mNoBallFeature = 0;
            mEjectedBall = nullptr;
        }
        // mFeatureCamera keeps a repeated pulse from selecting the camera again.
        if (solenoid == 1 && mNoBallFeature && CountActiveBalls() == 0 && !mFeatureCamera) {
            mFeatureCamera = 1;
            SelectDefaultCamera(12, 1);
        }
    }
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

int CPBTableMarrowdeep::LaunchBall(CPBBallBase* ball) {
    // Drops the flag without restoring the camera, so a later solenoid 5 does not call
    // RestorePlayerCamera either.
    mFeatureCamera = 0;
    if (!ball) ball = LaunchableBall();
    if (!ball) return 1;
    return CPBWpcTable::LaunchBall(ball);
}

// Reports the ball thrown out of TrapA as held while it is in fact free, so TrackBall gets no free
// ball for it. Its other states pass unchanged.
int CPBTableMarrowdeep::GetTrackedBall() {
    return TrackBall(
        [this](int i) {
            const int kind = BallKindByState(i);
            return kind == kRomBallFree && mBalls[i] == mEjectedBall ? int(kRomBallHeld) : kind;
        },
        2, false, &mTrackedBall);
}

// Starts the reply script under the command that is returned, so the replies fit the rewritten
// music. Command 16 during music 1 asks for 289, which has ten beats and a closing 5. During music
// 4 the channel is stopped here and 0 is returned; without music, 16 passes unchanged.
int CPBTableMarrowdeep::FilterSoundCommand(int command) {
    const int music = ChannelCommand(marrowdeep::kMusicChannel);
    if (command == 16 && music > 0) {
        if (music == marrowdeep::kStopMusic) {
            Emu_StopSoundChannel(marrowdeep::kMusicChannel);
            mSoundScript.Start(16);
            return 0;
        }
        command = RomTable_BoundCommand(music + marrowdeep::kRewrite);
    }
    mSoundScript.Start(command);
    return command;
}
