/*
 * Follows the emulated machine from outside: the segment patterns below are matched against its
 * display to find the tilt, game over, initials entry and most of the goals, while lamps, switches
 * and ball counts give the rest. A constant profile hands the base class the ROMs, the toys and
 * the sound-row patch. Sound commands pass through a filter that starts the reply script,
 * remembers the background music and rewrites sound rows before the command is let through or
 * replaced by 0. OnInit creates the reply script and Shutdown destroys it.
 */
#include "tables/other/Cresswater.h"

#include "boards/DataEast.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "platform/AudioVoices.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ExtBridge.h"
#include "tables/common/SoundTriggers.h"
#include "tables/common/TableForms.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace cresswater {

constexpr RSID kPackage = 0x1059;
// The profile's toyCount is written by hand as 3, so a row added or removed here needs that number
// changed too.
constexpr PBCallbackSetEntry kToys[] = {{kCBCresswaterRamp, CresswaterRampSet},
                                        {kCBCresswaterSoundTrigger, FallSoundTriggerSet},
                                        {kCBCresswaterRampLights, CresswaterRampLightsSet}};

// Row 62 plays on row 61's channel, row 64 plays row 62's sample on channel 3, row 107 on 3.
void PatchRows() {
    // A patch is skipped when a row it reads or writes is missing. Channel 3 is kMusicChannel, so
    // rows 64 and 107 count as music for MusicPlays once they are patched.
    EmuSoundCommand* r61 = RomTable_SoundRow(61);
    EmuSoundCommand* r62 = RomTable_SoundRow(62);
    EmuSoundCommand* r64 = RomTable_SoundRow(64);
    if (r61 && r62) r62->Channel = r61->Channel;
    if (r62 && r64) {
        r64->Sample = r62->Sample;
        r64->Channel = 3;
    }
    if (EmuSoundCommand* r107 = RomTable_SoundRow(107)) r107->Channel = 3;
}

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableCresswater",
            .tableId = 41,
            .cpuRom = RomRsid(kPackage, 0),
            .cpu2Rom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 4190,
            .defaultNvram = RomRsid(kPackage, 3),
            .freeCam = &kFreeCamA,
            .toys = kToys,
            .toyCount = 3,
            .patchSoundRows = PatchRows,
            .switchGoals = 1,
            .addPlayers = 1},
};

constexpr int kMusicChannel = 3;
constexpr int kFadeCommand = 8;
constexpr int32_t kFadeMs = 7000;
constexpr int kCameraSolenoid = 27;
constexpr int kHeldLamp = 23, kHeldUpdates = 120;
// The position in this list is also the index into mMarks, so switch 49 sets mMarks[3]. The list
// and mMarks must keep the same length and order.
constexpr int kMarkedSwitches[6] = {33, 34, 35, 49, 50, 51};
constexpr int kJingles[] = {15, 19,  24,  25,  27,  39,  40,  41,  44,  64,  66,  72,  75,  81, 85,
                            90, 104, 109, 116, 119, 164, 176, 180, 183, 185, 186, 197, 207, 209};

// ---- Display patterns (row 0 unless named) ----
using Row = std::array<uint16_t, 16>;
using TwoRows = std::array<uint16_t, 40>; // rows 0 and 1, 20 positions each
// Position 14 is left out when CheckForGoals compares this row, so the goal is met whatever that
// position shows.
constexpr Row kGoal0 = {0x0006, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F, 0x0000, 0x5500,
                        0x0000, 0x2A0F, 0x0877, 0x0038, 0x0038, 0x0000, 0x085B, 0x0000};
constexpr Row kGoal2 = {0x0000, 0x0000, 0x0000, 0x2201, 0x1873, 0x0877, 0x0873, 0x0000,
                        0x220F, 0x003F, 0x003F, 0x1873, 0x0000, 0x0000, 0x0000, 0x0000};
constexpr Row kGoal5 = {0x001E, 0x0877, 0x0039, 0x1470, 0x0873, 0x003F, 0x2201, 0x0000,
                        0x2A0F, 0x003E, 0x2209, 0x0038, 0x220F, 0x0000, 0x5500, 0x086D};
constexpr Row kGoal6 = {0x0000, 0x0000, 0x0000, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D,
                        0x0000, 0x0876, 0x003F, 0x0038, 0x220F, 0x0000, 0x0000, 0x0000};
constexpr Row kGoal8 = {0x0000, 0x0000, 0x001E, 0x0877, 0x0039, 0x1470, 0x0873, 0x003F,
                        0x2201, 0x0000, 0x5036, 0x003F, 0x1136, 0x0000, 0x0000, 0x0000};
constexpr Row kGoal9 = {0x0000, 0x0000, 0x0000, 0x086D, 0x2201, 0x0876, 0x0000, 0x0536,
                        0x2209, 0x0038, 0x0038, 0x2209, 0x003F, 0x1136, 0x0000, 0x0000}; // row 1
constexpr Row kTilt = {0x0000, 0x0000, 0x2201, 0x2209, 0x0038, 0x2201, 0x0000, 0x0000,
                       0x0000, 0x0000, 0x2201, 0x2209, 0x0038, 0x2201, 0x0000, 0x0000};
constexpr Row kGameOverA = {0x0000, 0x0000, 0x0000, 0x0000, 0x083D, 0x0877, 0x0536, 0x0079,
                            0x0000, 0x003F, 0x4430, 0x0079, 0x1873, 0x0000, 0x0000, 0x0000};
constexpr Row kGameOverB = {0x0000, 0x0000, 0x0000, 0x0000, 0x0873, 0x0876, 0x0877, 0x1136,
                            0x2201, 0x003F, 0x0536, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};
constexpr Row kGameOverC = {0x0000, 0x0877, 0x5036, 0x0877, 0x1873, 0x220F, 0x0000, 0x084F,
                            0x0000, 0x0039, 0x1873, 0x0079, 0x220F, 0x2209, 0x2201, 0x086D}; // skip 7
constexpr Row kBlank = {};
constexpr Row kInitials = {0x2209, 0x0536, 0x0536, 0x003F, 0x1873, 0x2201, 0x0877, 0x0038,
                           0x0000, 0x0873, 0x0876, 0x0877, 0x1136, 0x2201, 0x003F, 0x0536};

// Index = row * 20 + position. The same six codes land at 1 to 6 on row 0 and at 29 to 34, which
// is positions 9 to 14 of row 1; the other positions stay 0.
constexpr TwoRows Goal7() {
    TwoRows r{};
    constexpr uint16_t word[6] = {0x220F, 0x003F, 0x003E, 0x2A0F, 0x0038, 0x0079};
    for (int i = 0; i < 6; ++i) {
        r[size_t(1 + i)] = word[i];
        r[size_t(20 + 9 + i)] = word[i];
    }
    return r;
}
// Both rows get the same picture: the five codes at positions 2 to 6 and again at 10 to 14, so row
// 1 fills indices 22 to 26 and 30 to 34.
constexpr TwoRows TiltCleared() {
    TwoRows r{};
    constexpr uint16_t half[5] = {0x0536, 0x0877, 0x2201, 0x0039, 0x0876};
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 5; ++i) {
            r[size_t(row * 20 + 2 + i)] = half[i];
            r[size_t(row * 20 + 10 + i)] = half[i];
        }
    return r;
}
constexpr TwoRows kGoal7 = Goal7();
constexpr TwoRows kTiltCleared = TiltCleared();

// Compares the first 16 positions of one row, though a row has 20.
bool Shows(const Row& codes, int row = 0) {
    return CPBTable::MatchAlphaDisplay(codes.data(), 0, 16, row) != 0;
}
bool ShowsTwoRows(const TwoRows& codes) {
    return Emu_AlphaMatches(codes.data(), 0, 40, 20) != 0;
}

const EmuSoundChannel* MusicChannel() {
    return &Emu_SoundChannels[kMusicChannel];
}
// A negative command asks whether any music plays. The channel's Command is trusted only while the
// channel is not stopped, since a stopped channel may still hold its last number.
bool MusicPlays(int command) {
    const EmuSoundChannel* c = MusicChannel();
    return !c->Stopped && (command < 0 || c->Command == command);
}

void SendReply(uint8_t value) {
    DataEast_SendSoundReply(value);
}

// ---- The reply script's steps ----
// Per command: its number of steps, the first and last times (s) and the times it is known to
// begin with; the steps between are spread evenly. Every step sends the command back.
struct ReplyKey {
    // The first field is used only when no known times are given. When they are given, the first
    // of them takes its place and the spread starts at the last of them. An unused slot is 0, so a
    // known time has to be above 0.
    int32_t key;
    int32_t steps;
    float first;
    float last;
    std::array<float, 4> known; // 0: none further
};

// Emits the steps in the order of the keys, then of time, so a new key must be inserted at its
// sorted place. The counts here add up to 708 + 9 * 102 + 102 + 274 = 2002, the value of
// kCresswaterReplySteps.
std::vector<SoundEventStep> BuildReplySteps() {
    std::vector<ReplyKey> keys = {
        {7, 291, 0.154f, 253.013f, {0.154f, 0.564f, 2.727f, 2.875f}},
        {24, 4, 6.434f, 9.152f, {}},
        {43, 12, 0.017f, 8.478f, {}},
        {51, 76, 0.017f, 11.189f, {}},
        {63, 48, 0.007f, 9.454f, {}},
        {78, 3, 0.004f, 0.313f, {0.004f, 0.157f, 0.313f}},
        {79, 4, 0.004f, 0.479f, {}},
        {80, 5, 0.005f, 0.655f, {}},
        {91, 102, 1.796f, 21.311f, {}},
        {94, 2, 0.004f, 0.156f, {0.004f, 0.156f}},
        {98, 53, 0.122f, 7.486f, {}},
        {107, 102, 0.022f, 19.544f, {}},
        {118, 6, 0.001f, 0.836f, {}},
    };
    for (int key = 130; key <= 138; ++key) keys.push_back({key, 102, 0.020f, 19.547f, {}});
    keys.push_back({143, 102, 0.014f, 19.528f, {}});
    keys.push_back({231, 274, 0.005f, 39.990f, {}});
    std::vector<SoundEventStep> steps;
    steps.reserve(kCresswaterReplySteps);
    for (const ReplyKey& k : keys) {
        std::vector<float> known;
        for (float t : k.known)
            if (t > 0.0f) known.push_back(t);
        // With known times the anchor is the index of the last one, otherwise 0. Key 7 has four,
        // so its anchor is 3 and its spread starts at 2.875 s.
        const int anchor = std::max(int(known.size()) - 1, 0); // the spread starts here
        const float from = known.empty() ? k.first : known.back();
        for (int i = 0; i < k.steps; ++i) {
            // The last step lands on k.last. Key 24 has no known times: 6.434 + 2.718 * i / 3
            // gives 6.434, 7.340, 8.246 and 9.152 s. For key 7, step 4 falls at 2.875 + 250.138 /
            // 287, about 3.747 s. Keys 78 and 94 have all their times known and never reach the
            // division, whose divisor would be 0 for them.
            const float t = i < int(known.size())
                                ? known[size_t(i)]
                                : from + (k.last - from) * float(i - anchor) / float(k.steps - 1 - anchor);
            steps.push_back({k.key, k.key, t});
        }
    }
    return steps;
}

} // namespace cresswater

// The list is built at the first call and lives as long as the program, so the pointer stays valid
// after the table is gone. A total that differs from the constant gives null, and OnInit then
// creates no script; a change to any step count therefore needs kCresswaterReplySteps changed as
// well.
const SoundEventStep* Cresswater_ReplySteps() {
    static const std::vector<SoundEventStep> steps = cresswater::BuildReplySteps();
    return steps.size() == size_t(kCresswaterReplySteps) ? steps.data() : nullptr;
}

CPBTableCresswater::CPBTableCresswater(int) : CPBOtherBoardTable(cresswater::kProfile) {}

const RomTableProfile& CPBTableCresswater::Profile() {
    return cresswater::kProfile.rom;
}

int CPBTableCresswater::OnInit() {
    if (const SoundEventStep* steps = Cresswater_ReplySteps())
        mScript.Create(steps, kCresswaterReplySteps, cresswater::SendReply);
    return 1;
}

int CPBTableCresswater::Shutdown() {
    mScript.Destroy();
    return 1;
}

// Turns what the display shows into state flags. The order matters: game over clears
// mInitialsScreen before the initials are judged, so leaving that screen for game over raises no
// initials request, and FollowMachineGameOver runs last to see the flags of this pass.
void CPBTableCresswater::FollowGameState() {
    using namespace cresswater;
    // Acts once per tilt, because gTilted stays set until CheckForGoals sees the kTiltCleared
    // picture.
    if (!gTilted && Shows(kTilt)) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    // Any of the three pictures will do; the third is compared without position 7.
    if (!EmuHW.MachineGameOver &&
        (Shows(kGameOverA) || Shows(kGameOverB) || MatchAlphaDisplayExcept(kGameOverC.data(), 7))) {
        mInitialsScreen = 0;
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    if (Shows(kInitials)) {
        mInitialsScreen = 1;
    } else if (mInitialsScreen) {
        // The request is raised on the first pass after the initials row has gone, not while it is
        // shown.
        mInitialsScreen = 0;
        EmuHW.MachineEnterInitials = 1;
    }
    FollowMachineGameOver();
}

int CPBTableCresswater::StateShow(int kind, RomStateShow* show) const {
    using namespace cresswater;
    switch (kind) {
    case kRomStateTilt:
        show->Row(0, kTilt.data(), 16);
        return 1;
    case kRomStateGameOver:
        show->Row(0, kGameOverA.data(), 16);
        return 1;
    case kRomStateInitials:
        // The machine asks for the initials, then clears the request to take them.
        show->Row(0, kInitials.data(), 16).Wait(10).Row(0, kBlank.data(), 16);
        return 1;
    default:
        return 0;
    }
}

void CPBTableCresswater::CheckForGoals(int argument) {
    using namespace cresswater;
    // Zero or more is a switch number and only updates the marks; a negative argument is the poll
    // that judges the goals. Closing the last of the six switches thus sets mAllMarked here, and
    // goal 4 follows at a later poll.
    if (argument >= 0) {
        if (GoalsBlocked()) return;
        const int* mark = std::find(std::begin(kMarkedSwitches), std::end(kMarkedSwitches), argument);
        if (mark == std::end(kMarkedSwitches)) return;
        mMarks[mark - std::begin(kMarkedSwitches)] = 1;
        mAllMarked =
            std::all_of(std::begin(mMarks), std::end(mMarks), [](int32_t m) { return m == 1; }) ? 1 : 0;
        return;
    }
    if (MatchAlphaDisplayExcept(kGoal0.data(), 14)) Goal(0);
    if (Shows(kGoal2)) Goal(2);
    // The flag is set before the goal is asked for, so goal 3 gets a single chance until
    // ResetOwnGoals, however many multiballs follow.
    if (!mMultiballSeen && CountActiveBalls() >= 2) {
        mMultiballSeen = 1;
        Goal(3);
    }
    if (mAllMarked == 1) Goal(4);
    // Lamp 23 has to stay lit for kHeldUpdates updates, not just flash.
    HeldGoal(1, IsLampOn(kHeldLamp) != 0, kHeldUpdates);
    if (Shows(kGoal5)) Goal(5);
    if (Shows(kGoal6)) Goal(6);
    if (ShowsTwoRows(kGoal7)) Goal(7);
    if (Shows(kGoal8)) Goal(8);
    // The counterpart of the tilt test in FollowGameState: without it the next tilt would not be
    // noticed.
    if (ShowsTwoRows(kTiltCleared)) gTilted = 0;
    if (Shows(kGoal9, 1)) Goal(9);
}

void CPBTableCresswater::ResetOwnGoals() {
    mInitialsScreen = 0;
    std::fill(std::begin(mMarks), std::end(mMarks), 0);
    mBackgroundMusic = 0;
    mMultiballSeen = 0;
    mScript.Reset();
}

// Returns the command to play, or 0 in its place. The checks build on each other: the background
// music is noted first, the jingles then link to it, and the rule for music 40 comes last and may
// replace that link.
int CPBTableCresswater::FilterSoundCommand(int command) {
    using namespace cresswater;
    // Runs before any return, so the machine gets its replies even for a command the filter turns
    // into 0.
    mScript.Start(command);
    const int c = command;
    if (c == kFadeCommand) {
        // Command 8 itself is never passed on; it only fades a music that is playing, and a
        // channel without a voice just gets the hold flag.
        if (MusicPlays(-1)) {
            EmuSoundChannel& channel = Emu_SoundChannels[kMusicChannel];
            channel.FadeHold = 1;
            if (channel.Voice) Audio_FadeVolume(channel.Voice, 0, kFadeMs);
        }
        return 0;
    }
    // Command 43 is remembered as 42, so a jingle after it leads back to the sample of row 42.
    if (c == 4 || c == 5 || c == 6 || c == 7 || c == 42 || c == 43 || c == 60)
        mBackgroundMusic = c == 43 ? 42 : c;
    if (std::find(std::begin(kJingles), std::end(kJingles), c) != std::end(kJingles)) {
        // Music 43 is not interrupted: a jingle requested during it is dropped before its row is
        // touched.
        if (MusicPlays(43)) return 0;
        if (c == 25) mBackgroundMusic = 4;
        EmuSoundCommand* row = RomTable_SoundRow(c);
        const EmuSoundCommand* music = RomTable_SoundRow(mBackgroundMusic);
        // The jingle's row is pointed at the background music's sample as its next one, which is
        // how the music returns afterwards. With 6 remembered, jingle 72 gets row 6's sample. A
        // missing row leaves the old link.
        if (row && music) row->NextSample = music->Sample;
    }
    // Music 40 plays to its end. A request for 5 meanwhile becomes the next sample of row 40
    // instead of cutting in, and 119 is dropped.
    if (MusicPlays(40)) {
        if (c == 5) {
            EmuSoundCommand* row = RomTable_SoundRow(40);
            const EmuSoundCommand* five = RomTable_SoundRow(5);
            if (row && five) row->NextSample = five->Sample;
        }
        if (c == 5 || c == 119) return 0;
    }
    return c;
}

// Only a camera in mode 3 is switched back to the mode chosen by the current player; the base
// class still gets the solenoid in every case.
int CPBTableCresswater::OnSolenoid(int solenoid, int state) {
    if (solenoid == cresswater::kCameraSolenoid && state == 1 && mCameraMode == 3)
        SelectDefaultCamera(CPBPlayerInfo::Instance()->GetCameraMode(mCurrentPlayer), 0);
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

// EMUIO.CurrentPlayer counts from 1 and mCurrentPlayer from 0: machine player 2 while
// mCurrentPlayer is 0 is a change, as 2 - 1 differs from 0. Values outside 1 to 4 are ignored. A
// change during a pending initials request ends that request first, and only then does the base
// class switch players.
int CPBTableCresswater::UpdateCurrentPlayer() {
    const int m = EMUIO.CurrentPlayer;
    const bool change = gNumPlayers >= 2 && mEmulated && !EmuHW.MachineGameOver && m >= 1 && m <= 4 &&
                        m - 1 != mCurrentPlayer;
    if (change && EmuHW.MachineEnterInitials) {
        if (gExtBridgeMenuBack) gExtBridgeMenuBack();
        EmuHW.MachineEnterInitials = 0;
    }
    return CPBOtherBoardTable::UpdateCurrentPlayer();
}

int CPBTableCresswater::GetTrackedBall() {
    return TrackBall([this](int slot) { return BallKindByState(slot); }, 2, true, &mTrackedBall);
}

int CPBTableCresswater::CanResetCamera() {
    return CountActiveBalls() == 0 && !TableForm_MultiballCameraOn() ? 1 : 0;
}

// With no ball in play the tilt pulse is swallowed and the base class is not asked.
int CPBTableCresswater::PulseTiltSwitch() {
    return CountActiveBalls() == 0 ? 0 : CPBOtherBoardTable::PulseTiltSwitch();
}

// The request and its remembered value go to 0 together, before the base class handles the drain,
// so neither is left over from the ball that ended.
int CPBTableCresswater::OnBallDrained(CPBBallBase* ball) {
    EmuHW.MachineEnterInitials = 0;
    mPrevInitialsEntry = 0;
    return CPBOtherBoardTable::OnBallDrained(ball);
}
