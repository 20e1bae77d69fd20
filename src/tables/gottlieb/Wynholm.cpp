/*
 * Runs a System 80 table on top of CPBGottliebTable: it supplies the profile, remaps solenoids and
 * lamps according to a relay, and detects the table's goals. Goals draw on three sources: sound
 * commands, switch numbers and a check on each running frame of lamps, balls, targets and display
 * text. The first two mostly open windows or set marks in mGoalProgress, which the frame check or
 * a later sound command then turns into a goal. The relay state set in OnSolenoid also decides how
 * AfterEmulatorFrame shares out lamps 21 and 22.
 */
#include "tables/gottlieb/Wynholm.h"

#include "boards/GSys80.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "objects/CPBBall.h"
#include "objects/CPBTile.h"
#include "platform/FrameTiming.h"
#include "table/CPBPlayerInfo.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/TableForms.h"

#include <array>
#include <initializer_list>

namespace wynholm {

constexpr RSID kPackage = 0x1413;
constexpr uint8_t kDipFactory[4] = {0x00, 0xC0, 0xE0, 0xD3};
// toyCount in kProfile is written by hand and must match the length of this list.
constexpr PBCallbackSetEntry kToys[] = {{kCBWynholmCaptiveBall, CaptiveBall_Set},
                                        {kCBWynholmCaptiveBumper, CaptiveBumper_Set}};
constexpr auto kInitials = GottliebSegments("ENTER INITIALS  ");

constexpr GottliebTableProfile kProfile = {
    .rom = {.className = "CPBTableWynholm",
            .tableId = 94,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 5144,
            .defaultNvram = RomRsid(kPackage, 3),
            .freeCam = &kRomFreeCamStandard,
            .startPressMs = 125,
            .rollovers = kRollover100M,
            .toys = kToys,
            .toyCount = 2,
            .patchSoundRows = CPBTableWynholm::PatchSoundRows,
            .addPlayers = 1},
    .board = kGottliebSys80,
    .schedule = {.gaps = {270, 90, 90}, .length = 150, .addPlayersDelay = 510},
    .forms = kGtbDrainClearsInitials | kGtbCountFourBalls | kGtbAlphaHud | kGtbGiAtStart | kGtbPlungerCamera |
             kGtbAddPlayersEveryFrame | kGtbInitialsClose,
    .playerChange = kGtbPlayerChangeB,
    .initialsSegments = kInitials.data(),
    .initialsCount = int32_t(kInitials.size()),
    .dipFactory = kDipFactory,
};

constexpr GottliebLampCopy kLampCopies[] = {{0, 10},  {1, 11},  {2, 32},  {4, 34},  {12, 12}, {13, 13},
                                            {14, 14}, {15, 15}, {16, 16}, {17, 17}, {18, 18}, {19, 19}};

// The segment codes of the goal texts (a comma after a character adds 0x8080).
constexpr uint16_t Segment(char c) {
    // These characters have their own codes here; all others take the common code from
    // GottliebSegment.
    switch (c) {
    case 'C':
        return 0x0039;
    case 'D':
        return 0x220F;
    case 'J':
        return 0x001E;
    case 'K':
        return 0x1470;
    case 'P':
        return 0x0873;
    case 'U':
        return 0x003E;
    case '=':
        return 0x0848;
    case '0':
        return 0x003F;
    case '3':
        return 0x084F;
    default:
        return GottliebSegment(c);
    }
}
// Turns a text into twenty display codes. A comma takes no position of its own but is merged into
// the character before it, so "3," becomes 0x084F | 0x8080 = 0x88CF. Text past position 20 is
// dropped, and unused positions stay 0.
template <size_t N> constexpr std::array<uint16_t, 20> Row(const char (&text)[N]) {
    std::array<uint16_t, 20> codes{};
    size_t at = 0;
    for (size_t i = 0; i + 1 < N && at < 20; ++i) {
        if (text[i] == ',') {
            if (at > 0) codes[at - 1] = uint16_t(codes[at - 1] | 0x8080);
            continue;
        }
        codes[at++] = Segment(text[i]);
    }
    return codes;
}
constexpr auto kBonusRound = Row(" ENTER BONUS ROUND  ");
// Twenty positions of the jackpot text: the last zero lies past the row.
constexpr auto kJackpot = Row("OPERA JACKPOT=3,000,000");
constexpr auto kRahlBonus = Row("RAHL BONUS   =   3");
// The text has 18 characters; Row leaves the last two codes at 0, and they are kept out of the
// comparison.
constexpr int kRahlBonusPositions = 18;

// The table's lamp map: logical lamp n is bit map[n] - 1 for lamps 0 to 51 and 60 to 89; every
// other entry, up to the end the core reads, names no lamp.
constexpr std::array<int32_t, EMU_LAMP_MAP_SIZE> MakeLampMap() {
    std::array<int32_t, EMU_LAMP_MAP_SIZE> map{};
    for (int n = 0; n < EMU_LAMP_MAP_SIZE; ++n) map[size_t(n)] = (n <= 51 || (n >= 60 && n <= 89)) ? n + 1 : -1;
    return map;
}
// OnInit hands the emulator a pointer to this array, so it must have static lifetime.
std::array<int32_t, EMU_LAMP_MAP_SIZE> gLampMap = MakeLampMap();

// Switches that do not enter the history.
bool Unrecorded(int switchNumber) {
    // 45 and 53 are the switches OnInit assigns to the flippers; recording them would break up the
    // shot sequences that CheckForGoals looks for.
    return switchNumber == 35 || switchNumber == 42 || switchNumber == 45 || switchNumber == 53;
}

} // namespace wynholm

// The id argument is ignored; the table id comes from kProfile.
CPBTableWynholm::CPBTableWynholm(int) : CPBGottliebTable(wynholm::kProfile) {}

const RomTableProfile& CPBTableWynholm::Profile() {
    return wynholm::kProfile.rom;
}

// The game over is sound command 26 (with the flipper and tilt lamps dark).
int CPBTableWynholm::StateShow(int kind, RomStateShow* show) const {
    // Command 26 is also what FilterSoundCommand takes as the sign of a game over, so the two must
    // stay in step.
    if (kind != kRomStateGameOver) return CPBGottliebTable::StateShow(kind, show);
    show->Sound(26);
    return 1;
}

int CPBTableWynholm::OnInit() {
    mRelayOn = 0;
    static const char* const kTargets[5] = {"DropTargetA", "DropTargetB", "DropTargetC", "DropTargetD",
                                            "DropTargetE"};
    // A target that is missing or not a tile is stored as null, and the drop target goal then
    // can't be reached.
    for (int i = 0; i < 5; ++i) mDropTargets[i] = dynamic_cast<CPBTile*>(FindObject(kTargets[i]));
    mChaseTime = 0;
    mChaseLamp = 60;
    EmuHW.LampMap = wynholm::gLampMap.data();
    GSys80_FlipperSwitches[0] = 53; // cabinet button 1
    GSys80_FlipperSwitches[1] = 45; // cabinet button 3
    SetObjectTexture("VisibleDMD", 1, 0x140E0041);
    return 1;
}

void CPBTableWynholm::OnNewGame() {
    mObjectLevel = 0.0f;
    for (int i = 0; i < mObjectCount && i < kPBTableObjects; ++i)
        if (mObjects[i]) mObjects[i]->SetActorFloat(mObjectLevel, 1);
}

// Emptying the history keeps a shot begun before the reset from being completed after it.
void CPBTableWynholm::ResetOwnGoals() {
    mMultiballWindow = mLaneWindow = 0;
    for (int32_t& entry : mSwitchHistory) entry = 0;
    mSoundPrefix = 0;
}

// Lamps 45 to 47 are repeated on 49 to 51 even when the base update reports that the table is not
// running; the display layers, game state and goals wait until it is.
int CPBTableWynholm::Update() {
    BallQueue_Update(&mTrough);
    const int running = CPBTable::Update();
    for (int i = 0; i < 3; ++i) Emu_SetLamp(49 + i, IsLampOn(45 + i));
    if (!running) return 0;
    LayerFrame();
    FollowGameState();
    CheckForGoals(-1);
    return 1;
}

// Solenoid 13 is the relay. While it is off, 1, 2, 3, 5 and 6 are passed on as 21, 22, 23, 25 and
// 26, so one driver number can serve two devices. The relay is updated first, so a change applies
// from this very event.
int CPBTableWynholm::OnSolenoid(int solenoid, int state) {
    if (solenoid == 13) mRelayOn = state == 1 ? 1 : 0;
    if (!mRelayOn && (solenoid == 1 || solenoid == 2 || solenoid == 3 || solenoid == 5 || solenoid == 6))
        solenoid += 20;
    CPBGottliebTable::OnSolenoid(solenoid, state);
    return 1;
}

int CPBTableWynholm::OnEmulatorStep() {
    Gottlieb_CopyLampsToSolenoids(wynholm::kLampCopies, int(std::size(wynholm::kLampCopies)));
    return 1;
}

// Drives lamps the table makes up itself: 70 to 79 stay lit, and one lit lamp runs through 60 to
// 69. All ten are darkened first, so the running lamp has to be set after that loop.
int CPBTableWynholm::AfterEmulatorFrame() {
    for (int n = 70; n <= 79; ++n) Emu_SetLamp(n, 1);
    for (int n = 60; n <= 69; ++n) Emu_SetLamp(n, 0);
    mChaseTime -= gFrameTimeMs;
    if (mChaseTime < 1) {
        mChaseLamp = mChaseLamp >= 69 ? 60 : mChaseLamp + 1;
        // The timer restarts at 100 without carrying the remainder: at 16 ms a frame the lamp
        // moves every seventh frame, or 112 ms.
        mChaseTime = 100;
    }
    Emu_SetLamp(mChaseLamp, 1);
    if (!mRelayOn) {
        Emu_SetLamp(81, 0);
        Emu_SetLamp(82, 0);
    } else {
        // With the relay on, lamps 21 and 22 stand for 81 and 82. They must be read before they
        // are cleared below.
        Emu_SetLamp(81, IsLampOn(21));
        Emu_SetLamp(82, IsLampOn(22));
        Emu_SetLamp(21, 0);
        Emu_SetLamp(22, 0);
    }
    return 1;
}

// Command 26 marks the game as over only if no ball is in play or lamps 0 and 1 are both dark; at
// other times it is just a sound.
int CPBTableWynholm::FilterSoundCommand(int command) {
    if (command == 26 && !EmuHW.MachineGameOver && (CountBallsInPlay() == 0 || (!Emu_GetLamp(0) && !Emu_GetLamp(1)))) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    // Taken before the filter runs, so it tells whether a prefix was waiting when this command
    // arrived. Such a command, except 31, is turned into its root command; a negative filter
    // result is returned unchanged.
    const bool prefixed = mSoundPrefix != 0 && command != 31;
    const int filtered = FilterSys80Prefix(command);
    return prefixed && filtered >= 0 ? Emu_GetRootCommand(filtered) : filtered;
}

int CPBTableWynholm::OnSoundCommand(int command) {
    switch (command) {
    case 531:
        // Switch 1 sets this mark when lamps 40 to 44 are all lit. Clearing it first means that a
        // repeated 531 scores nothing until the mark is set again.
        if (mGoalProgress[8] != 0) {
            mGoalProgress[8] = 0;
            Goal(8);
        }
        break;
    case 534:
        // The jackpot goal needs this command while the lane window is open; the frame check then
        // looks for the jackpot text.
        if (mLaneWindow > 0) mGoalProgress[9] = 120;
        mGoalProgress[3] = 240;
        break;
    case 532:
        mGoalProgress[3] = 240;
        break;
    default:
        break;
    }
    return 1;
}

// Takes balls 0 to 3 off the table, refills the trough and only then places ball 3 as the captive
// ball, at rest and with its switch 56 closed.
int CPBTableWynholm::ResetBalls(int) {
    for (int i = 0; i < 4 && i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i]) mBalls[i]->Deactivate();
    FillTrough();
    if (mBallCount > 3 && mBalls[3]) {
        // The captive ball rests in its lane.
        CPBBallBase* ball = mBalls[3];
        if (auto* physical = dynamic_cast<CPBBall*>(ball)) physical->mBallSoundCooldownMs = 2000;
        ball->Activate();
        ball->SetPosition(-89.0f, -2416.0f, 72.0f);
        if (auto* physical = dynamic_cast<CPBBall*>(ball)) physical->SetVelocity(0.0f, 0.0f, 0.0f);
        Emu_SetSwitch(56, 1);
    }
    return 1;
}

int CPBTableWynholm::FillTrough() {
    return TableForm_FillTroughTagged(this, 5, 3);
}

// Only balls above y -2400 count. The captive ball rests at y -2416, so it is left out until it is
// knocked out of its place.
int CPBTableWynholm::CountBallsInPlay() {
    int n = 0;
    for (int i = 0; i < 4 && i < mBallCount && i < kPBTableBalls; ++i)
        n += mBalls[i] && mBalls[i]->mState != kPBBallNone && mBalls[i]->GetPosition().y > -2400.0f;
    return n;
}

// Refuses while a ball in play is outside the corner x <= -1240, y <= 1790: (-1300, 1700) allows
// the reset, (-1300, 1800) does not. The player's multiball camera setting of 1 also refuses it.
int CPBTableWynholm::CanResetCamera() {
    for (int i = 0; i < 4 && i < mBallCount && i < kPBTableBalls; ++i) {
        const CPBBallBase* ball = mBalls[i];
        if (!ball || ball->mState != kPBBallInPlay) continue;
        const CVector3 at = ball->GetPosition();
        if (at.x > -1240.0f || at.y > 1790.0f) return 0;
    }
    const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
    return CPBPlayerInfo::Instance()->GetMultiballCamera(player) == 1 ? 0 : 1;
}

// The history holds eight switches with the newest last, so four numbers are compared with entries
// 4 to 7. A sequence must not be longer than eight.
bool CPBTableWynholm::HistoryEndsWith(std::initializer_list<int> sequence) const {
    int at = 8 - int(sequence.size());
    for (int n : sequence)
        if (mSwitchHistory[at++] != n) return false;
    return true;
}

bool CPBTableWynholm::HistoryStartsWith(std::initializer_list<int> sequence) const {
    int at = 0;
    for (int n : sequence)
        if (mSwitchHistory[at++] != n) return false;
    return true;
}

// An argument of -1 is the frame check made by Update; other values are handled as switch numbers.
// The windows count frames, while mLamp3Hold counts milliseconds.
void CPBTableWynholm::CheckForGoals(int argument) {
    using namespace wynholm;
    if (argument == -1) {
        const int n = CountActiveBalls();
        if (mMultiballWindow > 0) {
            // The window opened by switch 34 runs down only while at most one ball is active. With
            // two or more it waits, and the goal comes on the 121st such frame in a row; falling
            // back to one ball starts the count again.
            if (n <= 1) {
                --mMultiballWindow;
                mGoalProgress[1] = 0;
            } else if (++mGoalProgress[1] > 120) {
                mMultiballWindow = 0;
                Goal(1);
            }
        }
        HeldGoal(5, n >= 4, 121);
        if (MatchAlphaDisplay(kBonusRound.data(), 0, 20, 1)) Goal(4);
        StepGoalWindow(9, [] { return MatchAlphaDisplay(kJackpot.data(), 0, 20, 1) != 0; });
        bool allDown = true;
        for (const CPBTile* target : mDropTargets) allDown = allDown && target && target->mState == kPBTileDown;
        if (allDown) Goal(2);
        if (mLaneWindow > 0) --mLaneWindow;
        // Keeps lamp 3 counted as lit for 400 ms after it was last seen on, so a blinking lamp
        // doesn't break the goal. When the hold runs out, the progress from sound commands 532 and
        // 534 is dropped too.
        if (IsLampOn(3)) mLamp3Hold = 400;
        if (mLamp3Hold > 0) {
            mLamp3Hold -= gFrameTimeMs;
            if (mLamp3Hold <= 0) {
                mLamp3Hold = 0;
                mGoalProgress[3] = 0;
            }
        }
        if (mGoalProgress[3] > 0) {
            // Needs both halves: one of the two sound commands within the last 240 frames and lamp
            // 3 lit or just gone dark.
            if (mLamp3Hold > 0) Goal(3);
            --mGoalProgress[3];
        }
        if (MatchAlphaDisplay(kRahlBonus.data(), 0, kRahlBonusPositions, 1)) Goal(7);
        return;
    }
    if (argument == 1) {
        mLaneWindow = 900;
        if (IsLampOn(40) && IsLampOn(41) && IsLampOn(42) && IsLampOn(43) && IsLampOn(44)) mGoalProgress[8] = 120;
    }
    if (argument == 34) mMultiballWindow = 360;
    // Comes after the tests for switches 1 and 34, which open their windows whatever the history
    // does.
    if (Unrecorded(argument)) return;
    for (int i = 0; i < 7; ++i) mSwitchHistory[i] = mSwitchHistory[i + 1];
    mSwitchHistory[7] = argument;
    // A shot starts and ends on switch 43, and that closing 43 may open the next one. The history
    // 43, 25, 5, 43, 25, 15, 36, 43 therefore holds two shots in a row: its end gives goal 0 and
    // its start adds goal 6.
    if (HistoryEndsWith({43, 25, 15, 36, 43}) || HistoryEndsWith({43, 25, 5, 43})) {
        Goal(0);
        if (HistoryStartsWith({43, 25, 15, 36}) || HistoryStartsWith({43, 25, 5})) Goal(6);
    }
}

void CPBTableWynholm::PatchSoundRows() {
    // Zeroes the ducking of these three commands; a command with no row is skipped.
    for (int command : {17, 18, 20})
        if (EmuSoundCommand* row = RomTable_SoundRow(command)) row->DuckPercent = 0;
}
