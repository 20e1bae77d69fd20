/*
 * Sets up table 49 from a constant profile and decides its goals from what the emulated machine
 * shows and plays. CheckForGoals opens goal windows on certain arguments and, when called with -1,
 * looks at the display for the pictures that win them; OnSoundCommand awards further goals and
 * opens a window of its own. FilterSoundCommand sees the commands too: it picks the variant for
 * command 49 and starts the replies that OnFrame sends. The last music command and the tracked
 * ball live in gGlobals, outside the table object.
 */
#include "tables/wpc/Jorvanel.h"

#include "boards/WpcSound.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/TableForms.h"
#include "tables/wpc/JorvanelToys.h"

CPBTableJorvanel::Globals CPBTableJorvanel::gGlobals;

namespace jorvanel {

constexpr RSID kPackage = 0x0F46;
constexpr RSID kDisplayTexture = RomRsid(0x0F40, 0x3A);
constexpr int kReplyByte = 0x30;
// Counted in calls of OnFrame: the first from command 48, each later one from the reply before it.
// The replies therefore come 30, 82, 134 and 211 frames after the command.
constexpr int32_t kReplyIntervals[4] = {30, 52, 52, 77};
constexpr int kTwoPlaysCommand = 49, kSecondPlay = 4094, kFirstPlay = 3;

// toyCount in the profile has to match the number of entries here.
constexpr PBCallbackSetEntry kToys[] = {{kCBJorvanelReel, JorvanelReelSet},
                                        {kCBJorvanelReelSlot, JorvanelReelSlotSet}};
constexpr BoardModuleHooks kHooks = {.SolenoidBank = {nullptr, nullptr, nullptr, JorvanelReelMotorHook}};
constexpr PBHeadTrackPreset kHead[4] = {{{-142, -3011, 2500}, {-142, -2017, 767}},
                                        {{-142, -3094, 3500}, {-142, -1577, 767}},
                                        {{-142, -2910, 4500}, {-142, -1254, 767}},
                                        {{-142, -2635, 1500}, {-142, -2723, 767}}};

// Command 140 on channel 6, 151 ducks the music whole, 50 and 51 go on with 4 and 8, and 4094
// plays the continuation of command 3's music from 26.878 s on command 3's channel.
void PatchRows() {
    if (EmuSoundCommand* row = RomTable_SoundRow(140)) row->Channel = 6;
    if (EmuSoundCommand* row = RomTable_SoundRow(151)) row->DuckPercent = 100;
    if (EmuSoundCommand* row = RomTable_SoundRow(50)) row->NextCommand = 4;
    if (EmuSoundCommand* row = RomTable_SoundRow(51)) row->NextCommand = 8;
    EmuSoundCommand three = {};
    EmuSoundCommand* row = RomTable_SoundRow(kSecondPlay);
    // The row for 4094 is filled only when it exists and command 3's row could be copied; the
    // patches above do not depend on either.
    if (!row || !RomTable_LoadedSoundRow(kFirstPlay, &three)) return;
    row->Sample = three.NextSample;
    row->Channel = three.Channel;
    row->Loop = three.Loop;
    row->DuckPercent = three.DuckPercent;
    row->StartPosition = 26.878f;
}

// The reference pictures of goals 0, 1, 3, 5 and 9: frames of the machine's display in the table's
// own package, or ours.
enum : int { kPicture0, kPicture1, kPicture3, kPicture5, kPicture9 };
// Entries must stay in the order of the enum, because its values serve both as picture numbers for
// PictureShown and in the resource ids. pictureCount in the profile has to match.
constexpr TablePictureSpec kPictures[] = {
    {"P0", "FAST CAST in outlined letters along the top, a large number below (rows 0 to 8 compared)",
     TablePictureRsid(3900, kPicture0), kTablePictureBytes,
     [] { return CPBTableJorvanel::Picture(0).data(); }},
    {"P1", "a full-frame picture without text, dark in the upper left", TablePictureRsid(3900, kPicture1),
     kTablePictureBytes, [] { return CPBTableJorvanel::Picture(1).data(); }},
    {"P3", "a framed picture with a line of small inverse text along its top edge",
     TablePictureRsid(3900, kPicture3), kTablePictureBytes,
     [] { return CPBTableJorvanel::Picture(3).data(); }},
    {"P5", "a picture on the left and a word in large outlined letters on an inverse field",
     TablePictureRsid(3900, kPicture5), kTablePictureBytes,
     [] { return CPBTableJorvanel::Picture(5).data(); }},
    {"P9", "a picture on the left, the words MONSTER SCORE and a large number below them",
     TablePictureRsid(3900, kPicture9), kTablePictureBytes,
     [] { return CPBTableJorvanel::Picture(9).data(); }},
};

constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableJorvanel",
            .tableId = 49,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 0x0F4B,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 2,
            .boardHooks = &kHooks,
            .patchSoundRows = PatchRows,
            .switchGoals = 1,
            .addPlayers = 1,
            .pictures = kPictures,
            .pictureCount = 5},
    .forms = kWpcTwoVoiceFade,
    .follow = kWpcFollowAlways,
};

// The commands that FilterSoundCommand remembers as the last music. 49 is not among them, as it is
// replaced by 3 or 4094.
bool IsMusic(int command) {
    return (command >= 2 && command <= 14) || command == 19 || command == 20 || command == 48 ||
           (command >= 50 && command <= 52);
}

bool SecondPlayAfter(int music) {
    return music == 5 || (music >= 8 && music <= 13) || (music >= 50 && music <= 52);
}

} // namespace jorvanel

// The id passed in is ignored; the profile carries the table's id.
CPBTableJorvanel::CPBTableJorvanel(int) : CPBWpcTable(jorvanel::kProfile) {}

const RomTableProfile& CPBTableJorvanel::Profile() {
    return jorvanel::kProfile.rom;
}

// The pictures are drawn once, on the first call, and then kept. The goal number is not the array
// index: goals 0, 1, 3 and 5 map to entries 0 to 3, and any other number gets the last entry,
// meant for goal 9.
const DotPicture& CPBTableJorvanel::Picture(int goal) {
    static const DotPicture pictures[5] = {
        [] { // FAST CAST in outlined letters, a large number below
            DotPicture p{};
            DotPicture_CentredText(p, "FAST CAST", 0, 1, 3);
            DotPicture_Frame(p, 0, 0, 127, 7, 1, 1);
            DotPicture_CentredText(p, "5,000,000", 12, 3, 3);
            return p;
        }(),
        [] { // a full-frame picture, dark in the upper left
            DotPicture p{};
            DotPicture_Box(p, 0, 0, 127, 31, 2);
            DotPicture_Box(p, 0, 0, 47, 13, 0);
            DotPicture_Frame(p, 60, 6, 120, 26, 3, 3);
            return p;
        }(),
        [] { // a framed picture, a line of small inverse text along its top
            DotPicture p{};
            DotPicture_Frame(p, 0, 0, 127, 31, 2, 3);
            DotPicture_Box(p, 0, 0, 127, 7, 3);
            DotPicture_CentredText(p, "BOAT RACE", 1, 1, 0);
            return p;
        }(),
        [] { // a picture on the left, a word in large outlined letters on an inverse field
            DotPicture p{};
            DotPicture_Frame(p, 2, 2, 33, 29, 2, 2);
            DotPicture_Box(p, 38, 0, 127, 31, 3);
            DotPicture_Text(p, "REEL", 46, 6, 4, 1);
            return p;
        }(),
        [] { // a picture on the left, MONSTER SCORE and a large number below
            DotPicture p{};
            DotPicture_Frame(p, 2, 2, 33, 29, 2, 2);
            DotPicture_Text(p, "MONSTER SCORE", 40, 2, 1, 3);
            DotPicture_Text(p, "20,000,000", 40, 12, 2, 3);
            return p;
        }(),
    };
    switch (goal) {
    case 0:
        return pictures[0];
    case 1:
        return pictures[1];
    case 3:
        return pictures[2];
    case 5:
        return pictures[3];
    default:
        return pictures[4];
    }
}

int CPBTableJorvanel::OnInit() {
    SetObjectTexture("VisibleDMD", 1, jorvanel::kDisplayTexture);
    return 1;
}

void CPBTableJorvanel::OnFrame() {
    // A countdown of 0 means that no reply is due. Otherwise the reply goes out in the frame where
    // the count reaches 0, and after the fourth nothing is loaded, which ends the script.
    if (mReplyCountdown == 0 || --mReplyCountdown != 0) return;
    WpcSnd_QueueReply(jorvanel::kReplyByte);
    ++mReplyStep;
    if (mReplyStep < 4) mReplyCountdown = jorvanel::kReplyIntervals[mReplyStep];
}

void CPBTableJorvanel::FollowGameState() {
    // The flag is read before the base class runs, so that a tilt beginning in this call shows up
    // as a change. The tilt sound noted earlier is then forgotten.
    const int tilted = gTilted;
    CPBWpcTable::FollowGameState();
    if (!tilted && gTilted) mTiltSoundHeard = 0;
}

int CPBTableJorvanel::ShowsState(int kind) {
    if (!gGameRunning) return 0;
    switch (kind) {
    case kRomStateTilt:
        // The sound noted by OnSoundCommand counts as well, so the tilt is still reported when the
        // display does not show the word.
        return Shows("TILT") || mTiltSoundHeard;
    case kRomStateGameOver:
        return ShowsAny({"GAME OVER", "SPIELENDE", "FIN DE PARTIE"});
    case kRomStateInitials:
        // The texts cover the machine's English, German and French displays.
        return ShowsAny({"ENTER INITIALS", "INITIAL. EINGEBN", "ENTREZ INITIAL.", "GREAT SCORE"}) ||
               ShowsAny({"SUPER-SCORE", "BIEN JOUE", "BIGGEST LIAR", "BESTER LUEGNER"}) ||
               ShowsAny({"PLUS GRAND MENTEUR", "TOP BOAT ROCKER", "TOP BOOT-ROCKER", "TOP SECOUEUR"});
    default:
        return 0;
    }
}

// An argument other than -1 can only open windows and returns at once; the pictures are checked in
// the -1 calls alone.
void CPBTableJorvanel::CheckForGoals(int argument) {
    using namespace jorvanel;
    switch (argument) {
    case -1:
        break;
    case 62:
        ArmGoalWindow(1, 120);
        return;
    case 63:
        ArmGoalWindow(3, 100);
        return;
    case 34:
        // One event opens two windows: goal 2 is then decided by a sound in OnSoundCommand, goal 9
        // by a picture below.
        ArmGoalWindow(2, 100);
        ArmGoalWindow(9, 60);
        return;
    case 47:
    case 48:
        ArmGoalWindow(0, 100);
        return;
    default:
        return;
    }
    StepGoalWindow(1, [this] { return PictureShown(kPicture1); });
    StepGoalWindow(3, [this] { return PictureShown(kPicture3); });
    StepGoalWindow(5, [this] { return PictureShown(kPicture5); });
    // The count is not lowered here, unlike goal 2's below, so time alone does not close this
    // window in this function.
    if (mGoalProgress[9] > 0 && PictureShown(kPicture9)) { // this window waits for its picture
        mGoalProgress[9] = 0;
        Goal(9);
    }
    // Only rows 0 to 8 are compared, which leaves the large number under the words out of the
    // match.
    StepGoalWindow(0, [this] { return PictureShown(kPicture0, 0, 8); });
    // Goal 2 has no picture to look for, so its window is only counted down here, one per -1 call.
    if (mGoalProgress[2] > 0) --mGoalProgress[2];
    // This text needs no window; command 292 in OnSoundCommand is the other way to goal 4.
    if (Shows("FEED FRENZY")) Goal(4);
}

void CPBTableJorvanel::ResetOwnGoals() {
    mTiltSoundHeard = 0;
    mReplyStep = 0;
    // Also stops a reply script under way, since OnFrame does nothing at 0.
    mReplyCountdown = 0;
}

int CPBTableJorvanel::FilterSoundCommand(int command) {
    using namespace jorvanel;
    if (command == kTwoPlaysCommand)
        return SecondPlayAfter(gGlobals.lastMusicCommand) ? kSecondPlay : kFirstPlay;
    if (IsMusic(command)) gGlobals.lastMusicCommand = command;
    // Another 48 during the script starts it again from the first interval.
    if (command == 48) {
        mReplyStep = 0;
        mReplyCountdown = kReplyIntervals[0];
    }
    return command;
}

int CPBTableJorvanel::OnSoundCommand(int command) {
    switch (command) {
    case 185:
        // Stays set until a new tilt begins or the goals are reset.
        mTiltSoundHeard = 1;
        break;
    case 222:
        // The picture that wins goal 5 is looked for in CheckForGoals.
        ArmGoalWindow(5, 200);
        break;
    case 264:
        Goal(7);
        break;
    case 267:
    case 291:
    case 295:
    case 296:
        // These sounds count only after argument 34 has opened the window. Setting it to 0 closes
        // it, so a following sound does not award the goal again.
        if (GoalWindowOpen(2)) {
            mGoalProgress[2] = 0;
            Goal(2);
        }
        break;
    case 284:
        Goal(6);
        break;
    case 285:
        Goal(8);
        break;
    case 292:
        Goal(4);
        break;
    default:
        break;
    }
    return 1;
}

int CPBTableJorvanel::CanResetCamera() {
    return TableForm_CanResetCameraNoBallInPlay(this);
}

int CPBTableJorvanel::GetTrackedBall() {
    // The tracked ball is handed over by address from gGlobals, so the value outlasts a single
    // call.
    return TrackBall([this](int i) { return BallKindByState(i); }, 2, true, &gGlobals.trackedBall);
}
