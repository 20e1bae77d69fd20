/*
 * Adds one table's credits, sounds and goals to a two-place trough base. OnFrame turns the
 * machine's credits into points while a game runs. The solenoid and sound overrides leave marks
 * such as mBallServed and mSound513Marker, which CheckForGoals reads later: with a switch number
 * of 0 or more it judges that switch, and with a negative argument it does the work of an update.
 * Counts are kept by player, under the table's number or the machine's.
 */
#include "tables/other/Kingsvarrow.h"

#include "boards/Mpu35Board.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBTile.h"
#include "platform/FrameTiming.h"
#include "table/TableGlobals.h"

#include <algorithm>

namespace kingsvarrow {

constexpr RSID kPackage = 0x1139;
constexpr uint8_t kDipFactory[4] = {0x20, 0xE0, 0xF0, 0x3C};
constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableKingsvarrow",
            .tableId = 67,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 3),
            .emuSamples = 4414,
            .tiltThreshold = 3.5f,
            .ejectHoldoff = 500,
            .rollovers = kRollover10M,
            .flasherSmoothing = 1,
            .patchSoundRows = TwoPlaceTrough_PatchRows,
            .switchGoals = 1},
    .detector = kDetectLamps,
    .lamps = {.tilt = 51, .gameOver = 50, .heldUpdates = 30},
    .forms = kOtherPlayersHook | kOtherTroughStep,
    .presses = {.firstDelay = 1, .gaps = {180, 90, 90}, .length = 150, .addPlayersDelay = 420},
    .dipFactory = kDipFactory,
};

constexpr RSID kDisplayTexture = RomRsid(0x1134, 0x2A);
constexpr const char* kTargetNames[4] = {"DropTargetA", "DropTargetB", "DropTargetC", "DropTargetD"};
constexpr uint16_t kCreditDigits = 685;
constexpr int32_t kCreditWait = 60, kGoal1Ms = 6000;
constexpr uint32_t kPointsPerCredit = 50000;

// A credit digit: the high nibble of its byte, 15 (blank) counting as 0.
int Digit(uint16_t address) {
    const int digit = Mpu35_Board.Memory[address] >> 4;
    return digit == 15 ? 0 : digit;
}

} // namespace kingsvarrow

CPBTableKingsvarrow::CPBTableKingsvarrow(int) : CPBTwoPlaceTroughTable(kingsvarrow::kProfile) {}

const RomTableProfile& CPBTableKingsvarrow::Profile() {
    return kingsvarrow::kProfile.rom;
}

int CPBTableKingsvarrow::Player() const {
    return mCurrentPlayer >= 0 && mCurrentPlayer < 4 ? mCurrentPlayer : 0;
}

int CPBTableKingsvarrow::OnInit() {
    for (int i = 0; i < 4; ++i) mDropTargets[i] = FindObject(kingsvarrow::kTargetNames[i]);
    SetObjectTexture("VisibleDMD", 1, kingsvarrow::kDisplayTexture);
    return 1;
}

void CPBTableKingsvarrow::OnNewGame() {
    mCreditCountdown = kingsvarrow::kCreditWait;
}

void CPBTableKingsvarrow::OnFrame() {
    FollowMultiball();
    ConvertCredits();
}

void CPBTableKingsvarrow::ConvertCredits() {
    using namespace kingsvarrow;
    const int inGame = EmuHW.GetNumPlayers ? EmuHW.GetNumPlayers() : 0;
    // Both the wait and the conversion stand still until the machine counts as many players as the
    // table; without a GetNumPlayers hook the machine's number is taken as 0.
    if (inGame != gNumPlayers) return;
    if (mCreditCountdown > 0) {
        --mCreditCountdown;
        return;
    }
    // Address 685 holds the ones and 686 the tens: bytes 0x20 and 0xF0 read as 2 credits, worth
    // 100000 points.
    const int credits = Digit(kCreditDigits) + 10 * Digit(kCreditDigits + 1);
    if (CountActiveBalls() <= 0 || credits == 0) return;
    // The machine's player (1 to 4) owns the credits; without one (0 between games) they stay.
    const int p = EMUIO.CurrentPlayer;
    if (p < 1 || p > 4) return;
    mCreditCounts[p - 1] += credits;
    if (mCreditCounts[p - 1] >= 5) Goal(8);
    EMUIO.PlayerScores[p - 1].Low += uint32_t(credits) * kPointsPerCredit;
    Mpu35_WritePlayerScores();
    // Clearing the digits uses the credits up; left in place they would be added again on the next
    // update.
    Mpu35_WriteDigits(kCreditDigits, 0, 2);
}

void CPBTableKingsvarrow::FollowGameState() {
    // Keeps credits left at game over from becoming points in the next game.
    if (EmuHW.MachineGameOver) Mpu35_WriteDigits(kingsvarrow::kCreditDigits, 0, 2);
    CPBTwoPlaceTroughTable::FollowGameState();
}

int CPBTableKingsvarrow::OnSolenoid(int solenoid, int state) {
    if (solenoid == mTroughEjectSolenoid && state == 1) {
        // Goal 9 asks for this mark, so switch 8 closing before a ball was served does not count;
        // EndGame and RestartGame take it back.
        mBallServed = 1;
        mTiltLampCount = 0;
    }
    return CPBTwoPlaceTroughTable::OnSolenoid(solenoid, state);
}

int CPBTableKingsvarrow::OnBallDrained(CPBBallBase* ball) {
    mMultiball = 0;
    return CPBTwoPlaceTroughTable::OnBallDrained(ball);
}

int CPBTableKingsvarrow::FilterSoundCommand(int command) {
    const EmuSoundChannel& channel = Emu_SoundChannels[1];
    // A stopped channel may still hold its last command, so it is read as 0; otherwise the loop
    // would not be started again.
    const int playing = channel.Stopped ? 0 : channel.Command;
    if (command >= 336 && command <= 451) {
        if (playing != 512) Emu_PlaySoundCmd(512, 1, 31);
        return 0;
    }
    if (command == 32) {
        // Repeats while 513 plays are swallowed, so the marker counts starts of the sound and not
        // commands.
        if (playing != 513) {
            mSound513Marker = 10;
            Emu_PlaySoundCmd(513, 1, 31);
        }
        return 0;
    }
    return command;
}

int CPBTableKingsvarrow::OnSoundCommand(int command) {
    int32_t& after56 = mGoalProgress[6];
    // Goal 2 wants 57 straight after 56: 56, 57 gives it, while 56, 60, 57 does not, because
    // another command clears the mark.
    if (command == 56) {
        after56 = 1;
    } else if (command == 57 && after56) {
        after56 = 0;
        Goal(2);
    } else {
        after56 = 0;
    }
    return 1;
}

void CPBTableKingsvarrow::CheckForGoals(int argument) {
    if (argument >= 0) {
        if ((argument == 29 && IsLampOn(20)) || (argument == 32 && IsLampOn(23))) Goal(6);
        if (argument == 33) {
            if (IsLampOn(38)) Goal(7);
            if (++mSwitch33Counts[Player()] >= 5) Goal(0);
        }
        if (argument >= 21 && argument <= 24 && IsLampOn(59)) {
            bool down = true;
            for (CPBTableObject* object : mDropTargets) {
                const auto* tile = dynamic_cast<const CPBTile*>(object);
                // A target that was not found or is not a CPBTile makes down false, so goal 3
                // needs all four in place.
                down = down && tile && tile->mState != 1;
            }
            if (down) Goal(3);
        }
        if (argument == 8 && CountActiveBalls() == 0 && mBallServed && !gTilted) {
            bool lit = IsLampOn(15);
            for (int lamp = 3; lamp <= 12; ++lamp) lit = lit && IsLampOn(lamp);
            if (lit) Goal(9);
        }
        return;
    }
    const uint64_t score = GetPlayerScore(Player());
    // Counts the crossing and not the level: 490000 then 510000 gives the goal, and the next
    // update, with 510000 as the previous score, does not.
    if (score >= 500000 && mPreviousScore < 500000) Goal(4);
    mPreviousScore = score;
    if (mSound513Marker >= 10) {
        // The marker is used up even while mGoal1Ms runs, so a start within 6000 ms of the last
        // counted one is dropped, for goal 5 as well.
        mSound513Marker = 0;
        if (mGoal1Ms == 0) {
            mGoal1Ms = kingsvarrow::kGoal1Ms;
            Goal(1);
            if (++mSound513Counts[Player()] >= 3) Goal(5);
        }
    }
    if (mGoal1Ms > 0) mGoal1Ms = std::max(0, mGoal1Ms - gFrameTimeMs);
}

void CPBTableKingsvarrow::ResetOwnGoals() {
    mTiltLampCount = mGameOverLampCount = 0;
    mPreviousScore = 0;
    for (int i = 0; i < 4; ++i) mSound513Counts[i] = mCreditCounts[i] = mSwitch33Counts[i] = 0;
    mGoal1Ms = 0;
    mMultiball = 0;
}

int CPBTableKingsvarrow::EndGame(int quiet) {
    mBallServed = 0;
    return CPBTwoPlaceTroughTable::EndGame(quiet);
}

int CPBTableKingsvarrow::RestartGame() {
    mBallServed = 0;
    return CPBTwoPlaceTroughTable::RestartGame();
}
