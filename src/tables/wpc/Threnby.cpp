/*
 * Connects the ROM of this table to the game: it turns display texts, sound commands and solenoids
 * into game state and goals. Sound commands pass through a filter that remembers the music state,
 * renames some of them and, on command 16, starts the reply player, which FollowGameState then
 * steps once a call. The tilt runs through a flag: a sound command raises it, FollowGameState
 * turns it into gTilted, and the trough solenoid drops it if it was not taken. CheckForGoals has
 * two uses, split by the sign of its argument: opening timed windows and one detection pass over
 * the display, lamps and balls.
 */
#include "tables/wpc/Threnby.h"

#include "boards/Wpc.h"
#include "boards/WpcSound.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundCommands.h"
#include "table/CPBSaveData.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "tables/common/BallToys.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/ThrenbyToys.h"

#include <iterator>

// Zeroed means music state 0 and an idle player. It is not part of the table object, so
// ResetOwnGoals has to stop the player explicitly.
ThrenbyReplies gThrenbyReplies = {};

namespace threnby {

constexpr RSID kPackage = 0x0F5F;
constexpr uint16_t kText = 0x386;
constexpr PBCallbackSetEntry kToys[] = {{kCBThrenbyCannonDoor, ThrenbyCannonDoorSet},
                                        {kCBThrenbyCannon, ThrenbyCannonSet},
                                        {kCBThrenbyTrenchCol, BallBrakeSet},
                                        {kCBThrenbyVanishRamp, SlowBallVanishRampSet}};
constexpr PBHeadTrackPreset kHead[4] = {{{-117, -2789, 2500}, {-117, -2047, 767}},
                                        {{-117, -2822, 3500}, {-117, -1562, 767}},
                                        {{-117, -2595, 4500}, {-117, -1213, 767}},
                                        {{-117, -2487, 1500}, {-117, -2741, 767}}};
// Picture C of goal 5: the machine's frame in the table's own package, or ours.
constexpr TablePictureSpec kPictures[] = {
    {"C", "the word JACKPOT in large dim letters inside a dim frame (goal 5)", TablePictureRsid(3925, 0),
     kTablePictureBytes, [] { return CPBTableThrenby::JackpotPicture().data(); }},
};
// The toy and picture counts are written by hand and must follow kToys and kPictures when a row is
// added. The index 0 that CheckForGoals gives PictureShown is the row in kPictures.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableThrenby",
            .tableId = 50,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 3940,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 4,
            .patchSoundRows =
                [] {
                    for (int command : {151, 164, 175, 185})
                        if (EmuSoundCommand* row = RomTable_SoundRow(command)) row->Loop = 0; // played once
                },
            .switchGoals = 1,
            .addPlayers = 1,
            .pictures = kPictures,
            .pictureCount = 1},
    .textAddress = kText,
    .forms = kWpcTwoVoiceFade | kWpcCameraResetWithoutHold,
};

constexpr int kLaunchSwitch = 34;
constexpr int kSequences = 25;
constexpr int kSequenceLength = 40;
// Goal 5's progress drops by one on each detection pass while its window is open, so this is a
// number of passes, not a time.
constexpr int kJackpotWindow = 1000;
constexpr int kSkillShotWindow = 100;
constexpr int kStatusTextSize = 30;
constexpr uint64_t kJackpotTotal = 10000000;

// The reply sequences by music state: delays in updates, -1 the end (0, 3, 14 and 19 send
// nothing). Several states share a sequence.
constexpr int32_t kSeq1[kSequenceLength] = {1, 4, 8,  7, 7, 8, 7, 7, 7, 9, 7, 8, 8, 8, 7, 10, 6, 8,
                                            7, 7, 15, 9, 7, 8, 7, 7, 7, 7, 7, 7, 9, 7, 7, 7,  -1};
constexpr int32_t kSeq2[kSequenceLength] = {1, 12, 12, 12, 12, 24, 12, 12, 12, 12, 24, -1};
constexpr int32_t kSeq4[kSequenceLength] = {1, 10, 10, 10, 10, 10, 10, 10, 10, -1};
constexpr int32_t kSeq5[kSequenceLength] = {1, 6, 9, 9, 9, 9, 9,  9, 9,  8, 10,
                                            9, 9, 9, 9, 9, 9, 14, 3, 16, -1};
// Traced from the update after command 16: beats on updates 1, 9, 17, 25 and 33, then the end
// reply on update 49. The first delay only leads up to the first beat.
constexpr int32_t kSeq6[kSequenceLength] = {1, 8, 8, 8, 8, 16, -1};
constexpr int32_t kSeq9[kSequenceLength] = {1, 15, 15, 15, 15, -1};
constexpr int32_t kSeq11[kSequenceLength] = {1, 11, 11, 11, 22, 11, -1};
constexpr int32_t kSeq13[kSequenceLength] = {1, 9, 9, 18, -1};
constexpr int32_t kSilent[kSequenceLength] = {-1};
// Indexed by music state, 0 to 24. States 25 and 26 can be set by the filter but have no entry
// here, so ReplySequence gives null for them.
constexpr const int32_t* kSequenceOf[kSequences] = {
    kSilent, kSeq1,   kSeq2, kSilent, kSeq4, kSeq5, kSeq6,   kSeq6, kSeq6,  kSeq9,  kSeq5, kSeq11, kSeq11,
    kSeq13,  kSilent, kSeq4, kSeq6,   kSeq6, kSeq6, kSilent, kSeq9, kSeq11, kSeq13, kSeq1, kSeq2};

constexpr uint8_t kReplyBeat = 1;
constexpr uint8_t kReplyEnd = 5;

// The command a music command 16 plays in a music state.
int MusicCommand(int state) {
    // States up to 16 map straight: state 5 plays 517. From 17 on the order is irregular, so the
    // table below decides: 17 also plays 517, while 21 plays 513.
    if (state <= 16) return 512 + state;
    constexpr int kHigh[] = {517, 521, 519, 520, 513, 522, 524, 526, 514, 515}; // states 17 to 26
    // Above 26 the straight rule applies again, so 27 gives 539.
    return state - 17 < int(std::size(kHigh)) ? kHigh[state - 17] : 512 + state;
}

} // namespace threnby

// The argument is ignored; the table id comes from the profile.
CPBTableThrenby::CPBTableThrenby(int) : CPBWpcTable(threnby::kProfile) {}

const RomTableProfile& CPBTableThrenby::Profile() {
    return threnby::kProfile.rom;
}

// Drawn once, on the first call, and kept for the rest of the program, so the data pointer handed
// out through kPictures stays valid.
const DotPicture& CPBTableThrenby::JackpotPicture() {
    static const DotPicture picture = [] {
        DotPicture p{};
        DotPicture_Frame(p, 0, 0, 127, 31, 2, 1);
        DotPicture_CentredText(p, "JACKPOT", 8, 3, 1);
        return p;
    }();
    return picture;
}

const int32_t* CPBTableThrenby::ReplySequence(int musicState) {
    return musicState >= 0 && musicState < threnby::kSequences ? threnby::kSequenceOf[musicState] : nullptr;
}

int CPBTableThrenby::OnInit() {
    SetObjectTexture("VisibleDMD", 1, RomRsid(0x0F59, 0x38));
    return 1;
}

void CPBTableThrenby::OnFrame() {
    if (!mInitialsShown) {
        const PBSaveImage* save = CPBSaveData::Image();
        const bool launch = IsInputHeld(save->padBindings[kActionLaunch]) ||
                            IsInputHeld(save->keyBindings[kActionLaunch]) || TableMenu_LaunchButtonPressed();
        // Written on each frame in both directions, so letting go of the button also opens the
        // switch.
        SetSwitch(threnby::kLaunchSwitch, launch ? 1 : 0);
    }
}

void CPBTableThrenby::StepReplies() {
    ThrenbyReplies& r = gThrenbyReplies;
    // Idle has to leave here. Otherwise the count would go to -1, fall through the next test and
    // send replies nobody asked for.
    if (r.countdown == 0) return;
    if (--r.countdown > 0) return;
    const int32_t* sequence = ReplySequence(r.sequence);
    // The step advances inside this test, before the delay is read, so the index stays below 40.
    // Running off the end stops the player without an end reply.
    if (!sequence || ++r.step >= threnby::kSequenceLength) {
        r.countdown = 0;
        return;
    }
    const int32_t delay = sequence[r.step];
    // The -1 ends a sequence; the zeros that fill the rest of each array would end it as well.
    if (delay < 1) {
        WpcSnd_QueueReply(threnby::kReplyEnd);
        r.countdown = 0;
        return;
    }
    WpcSnd_QueueReply(threnby::kReplyBeat);
    r.countdown = delay;
}

int CPBTableThrenby::ShowsState(int kind) {
    if (!gGameStarted) return 0;
    switch (kind) {
    case kRomStateTilt:
        return mTiltPending ? 1 : 0;
    case kRomStateGameOver:
        return ShowsAny({"GAME OVER", "SPIELENDE", "FIN DE PARTIE"});
    case kRomStateInitials:
        if (ShowsAny({"ENTER INITIALS", "INITIAL. EINGEBN", "ENTREZ INITIAL.", "GREAT SCORE", "SUPER-SCORE",
                      "BIEN JOUE"}))
            return 1;
        // These two texts count as initials entry only while no ball is in play.
        return CountBallsInPlay() == 0 && (Shows("MOST SHIPS SUNK") || Shows("BATEAUX C")) ? 1 : 0;
    default:
        return 0;
    }
}

int CPBTableThrenby::StateShow(int kind, RomStateShow* show) const {
    // The tilt is its sound; the game over and the initials are the layer's texts.
    if (kind != kRomStateTilt) return CPBWpcTable::StateShow(kind, show);
    show->Sound(220);
    return 1;
}

void CPBTableThrenby::FollowGameState() {
    StepReplies();
    // A pending tilt is taken once and only during a game; while gTilted is already set the flag
    // stays up until the trough solenoid clears it.
    if (!gTilted && gGameStarted && mTiltPending) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
        mTiltPending = 0;
    }
    auto initials = [this] {
        mInitialsShown = 1;
        EmuHW.MachineEnterInitials = 1;
    };
    // Runs only on the change to game over. The initials flag is cleared first and set again only
    // if the display asks for initials now, so an old one does not carry over.
    if (!EmuHW.MachineGameOver && ShowsState(kRomStateGameOver)) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
        if (ShowsState(kRomStateInitials)) initials();
        FollowMachineGameOver();
        return;
    }
    if (EmuHW.MachineEnterInitials && (Shows("FREE PLAY") || Shows("BALL 1") || Shows("BALL PLAY")))
        EmuHW.MachineEnterInitials = 0;
    // Comes after the clearing above, so an initials text wins when both kinds are on the display.
    // mInitialsShown is not cleared here; ResetOwnGoals does that.
    if (ShowsState(kRomStateInitials)) initials();
    FollowMachineGameOver();
}

void CPBTableThrenby::CheckForGoals(int argument) {
    if (argument == 44) ArmGoalWindow(5, threnby::kJackpotWindow);
    if (argument >= 31 && argument <= 33) ArmGoalWindow(0, threnby::kSkillShotWindow);
    // An argument of 0 or more only opens windows; everything below belongs to the detection pass.
    // A text that stays on the display calls Goal again on each pass.
    if (argument >= 0) return;
    StepGoalWindow(0, [this] { return Shows("SKILL SHOT"); });
    if (Shows("3 BANK RICOCHET")) Goal(6);
    if (Shows("SNEAK ATTACK!")) Goal(3);
    if (Shows("SHIP #5 SUNK")) Goal(9);
    if (CountBallsInPlay() == 3) Goal(4);
    if (Shows("2 WAY COMBO!") || Shows("3 WAY COMBO!")) Goal(1);
    // Goal 7 takes two stages. The first text sets the latch, and the first pass without it looks
    // for the score once and drops the latch either way, so a blank pass between the two loses the
    // goal.
    int32_t& broadside = mGoalProgress[7];
    if (Shows("DOUBLE BROADSIDE")) {
        broadside = 1;
    } else if (broadside == 1) {
        broadside = 0;
        if (Shows("32,000,000")) Goal(7);
    }
    // Seeing the picture closes the window and hands over to the score check below, which can
    // already succeed in the same pass.
    if (GoalWindowOpen(5)) {
        --mGoalProgress[5];
        if (PictureShown(0)) {
            mGoalProgress[5] = 0;
            mJackpotScorePending = 1;
        }
    }
    if (mJackpotScorePending) {
        const uint64_t total = StatusTotal(threnby::kStatusTextSize);
        // A total of 0 keeps the check waiting for a later pass. The first other total decides:
        // 10,000,000 is not enough, 10,000,001 is.
        if (total != 0) {
            mJackpotScorePending = 0;
            if (total > threnby::kJackpotTotal) Goal(5);
        }
    }
    if (IsLampOn(31)) Goal(2);
}

int CPBTableThrenby::OnSoundCommand(int command) {
    if (command == 220) mTiltPending = 1;
    if (command == 259) Goal(8);
    return 1;
}

int CPBTableThrenby::OnSolenoid(int solenoid, int state) {
    // Only switching on counts. A tilt still pending when the trough ejects a ball is dropped.
    if (solenoid == mTroughEjectSolenoid && state) mTiltPending = 0;
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

int CPBTableThrenby::GetTrackedBall() {
    return TrackBall([this](int i) { return BallKindByState(i); }, 2, true, &mTrackedBall);
}

int CPBTableThrenby::FilterSoundCommand(int command) {
    ThrenbyReplies& r = gThrenbyReplies;
    // The state before this command; the cases below choose by what was set earlier, after
    // musicState has been overwritten.
    const int m = r.musicState;
    switch (command) {
    case 17:
        r.musicState = 5;
        // From state 1 command 17 plays 5, from state 10 it plays 529 and from state 2 it plays
        // 528. All leave state 5, so a following command 16 plays 517.
        if (m == 1 || m == 3 || m == 5 || m == 17 || m == 21 || m == 26) return 5;
        return m == 10 ? 529 : 528;
    case 21:
        r.musicState = 21;
        return m == 1 || m == 3 ? 1 : 7;
    case 528:
    case 529:
        r.musicState = 5;
        return command;
    case 16: {
        // A state without a sequence, or a sequence that sends nothing, leaves the player idle.
        const int32_t* sequence = ReplySequence(m);
        r.sequence = m;
        r.step = 0;
        // Each command 16 restarts the sequence from its beginning. In state 6 the count becomes 1
        // and 518 is played; in state 25 the count stays 0 and 514 is played.
        r.countdown = sequence && sequence[0] > 0 ? sequence[0] : 0;
        return threnby::MusicCommand(m);
    }
    default:
        // Commands 4 and 15 are passed on without becoming a state.
        if ((command >= 1 && command <= 3) || (command >= 5 && command <= 14) ||
            (command >= 18 && command <= 20) || (command >= 22 && command <= 26))
            r.musicState = command;
        return command;
    }
}

// The music state is kept on purpose of order: only the player stops, and a later command 16 still
// finds the state to play.
void CPBTableThrenby::ResetOwnGoals() {
    mTiltPending = 0;
    mJackpotScorePending = 0;
    mInitialsShown = 0;
    gThrenbyReplies.sequence = 0;
    gThrenbyReplies.step = 0;
    gThrenbyReplies.countdown = 0;
}
