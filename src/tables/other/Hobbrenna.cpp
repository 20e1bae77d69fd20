/*
 * Turns the machine's lamps, solenoids, switches and sound commands into goals, spoken numbers and
 * the knocker's sound. FilterSoundCommand chooses what a command becomes, while OnSoundCommand
 * judges goals from commands and counts runs of command 8. CheckForGoals with a negative argument
 * is the regular pass that runs the counts down; with a switch number it arms a window or gives a
 * goal. The speech lock and the sound cycles live in a global shared by the filter, OnFrame and
 * the resets.
 */
#include "tables/other/Hobbrenna.h"

#include "boards/Sys7Board.h"
#include "emu/core/EmuHW.h"
#include "platform/FrameTiming.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/GateToys.h"


// The cycles are stepped before use, so -1 makes the first 0x0D give 0x30 and the first 0x0E give
// 0x50.
HobbrennaSpeech gHobbrennaSpeech = {0, 0, -1, -1};

namespace hobbrenna {

constexpr RSID kPackage = 0x1585;
// The profile's toyCount must change together with the entries here.
constexpr PBCallbackSetEntry kToys[] = {{kCBHobbrennaGateFront, GateToys_FrontGateSet},
                                        {kCBHobbrennaDiverterGate, HobbrennaDiverterGateSet}};
constexpr BoardModuleHooks kHooks = {{nullptr, CPBTableHobbrenna::OnSolenoidPortWrite, nullptr, nullptr}, nullptr, nullptr, nullptr, nullptr};

// Command 0x0D plays on channel 1, 0x0E on channel 3.
void PatchRows() {
    if (EmuSoundCommand* row = RomTable_SoundRow(0x0D)) row->Channel = 1;
    if (EmuSoundCommand* row = RomTable_SoundRow(0x0E)) row->Channel = 3;
}

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableHobbrenna",
            .tableId = 109,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 4),
            .emuSamples = 5518,
            .defaultNvram = RomRsid(kPackage, 5),
            .freeCam = &kFreeCamB,
            .launchSound = RomRsid(0x158C, 2),
            .flasherSmoothing = 1,
            .toys = kToys,
            .toyCount = 2,
            .boardHooks = &kHooks,
            .patchSoundRows = PatchRows,
            .switchGoals = 1,
            .addPlayers = 1},
    .detector = kDetectLamps,
    .forms = kOtherPlayersHook,
    .presses = {.firstDelay = 30, .gaps = {180, 90, 90}, .length = 150},
};

constexpr RSID kKnockerSound = RomRsid(0x158C, 3);
constexpr int kKnockerSolenoid = 15;
constexpr int kSpeechCommand = 9;
constexpr int32_t kSpeechLockUpdates = 60;
constexpr uint32_t kSpeechPackage = 0x1588;
constexpr int32_t kRunQuietUpdates = 60;
constexpr int kPortFlasher = 10;

// The highest set bit among bits top .. 0 of a byte (top first), -1 when none.
int HighestBit(uint8_t value, int top) {
    for (int b = top; b >= 0; --b)
        if ((value >> b) & 1) return b;
    return -1;
}

// The number the machine's RAM says (voice 0 to 3 in *voice), 0 when it says none.
int SpokenNumber(int* voice) {
    // The tens come from bits 2 to 5 of b as 20, 40, 60 or 80, bit 1 adds 10, and the units are 9
    // from bit 0 or else 1 to 8 from c. With b = 0x0A and c = 0x04 that is 40 + 10 + 3 = 53; the
    // highest number is 99.
    const uint8_t* ram = Sys7_Board.Memory + 0x1000;
    const uint8_t a = ram[0x16], b = ram[0x12], c = ram[0x11];
    *voice = HighestBit(a & 0x07, 2) + 1;
    const int tensBit = HighestBit(uint8_t(b & 0x3C), 5);
    int n = tensBit >= 2 ? (tensBit - 1) * 20 : 0;
    if (b & 0x02) n += 10;
    if (b & 0x01)
        n += 9;
    else if (c != 0)
        n += HighestBit(c, 7) + 1;
    return n;
}

} // namespace hobbrenna

CPBTableHobbrenna::CPBTableHobbrenna(int) : CPBOtherBoardTable(hobbrenna::kProfile) {
    // The speech state is global and outlives a table, so a new one must not inherit a lock or a
    // cycle.
    gHobbrennaSpeech.Reset();
}

const RomTableProfile& CPBTableHobbrenna::Profile() {
    return hobbrenna::kProfile.rom;
}

void CPBTableHobbrenna::OnSolenoidPortWrite(int value) {
    // The hook is static and has no table of its own; the cast leaves it idle when another table
    // is current. The flag becomes 4 or 0, so test it against zero, not against 1.
    if (auto* table = dynamic_cast<CPBTableHobbrenna*>(gCurrentTable)) table->mPortFlag = value & 4;
}

int CPBTableHobbrenna::Update() {
    mKnocker.Step();
    return CPBOtherBoardTable::Update();
}

void CPBTableHobbrenna::OnFrame() {
    HobbrennaSpeech& s = gHobbrennaSpeech;
    // Releasing the lock also zeroes its count, so the next lock starts from 0.
    if (s.locked && ++s.lockUpdates >= hobbrenna::kSpeechLockUpdates) s.locked = s.lockUpdates = 0;
}

int CPBTableHobbrenna::GameOver(int value) {
    mKnocker.Stop();
    return CPBOtherBoardTable::GameOver(value);
}

int CPBTableHobbrenna::OnBallDrained(CPBBallBase*) {
    // The lamps are read at the drain because goal 9 is judged later, when the speech command
    // comes. The result stands until the next drain or reset.
    bool lit = IsLampOn(48) && IsLampOn(49) && IsLampOn(50);
    for (int lamp = 8; lamp <= 21; ++lamp) lit = lit && IsLampOn(lamp);
    mDrainLampsLit = lit ? 1 : 0;
    return CPBOtherBoardTable::OnBallDrained(nullptr);
}

int CPBTableHobbrenna::OnSolenoid(int solenoid, int state) {
    using namespace hobbrenna;
    if (solenoid == kKnockerSolenoid) mKnocker.OnSolenoid(state, kKnockerSound);
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

int CPBTableHobbrenna::FilterSoundCommand(int command) {
    using namespace hobbrenna;
    HobbrennaSpeech& s = gHobbrennaSpeech;
    switch (command) {
    case kSpeechCommand: {
        if (s.locked) {
            // A repeat while locked restarts the count, so the lock ends only after 60 frames
            // without another command 9.
            s.lockUpdates = 0;
            return -1;
        }
        int voice = 0;
        const int n = SpokenNumber(&voice);
        // A RAM that says no number has nothing to speak.
        if (n <= 0) return -1;
        // Numbers start at 1 and samples at 0: voice 2 saying 53 takes entry 52 of package 0x158A.
        if (EmuSoundCommand* row = RomTable_SoundRow(kSpeechCommand))
            row->Sample = RomRsid(kSpeechPackage + uint32_t(voice), uint32_t(n - 1));
        s.locked = 1;
        return kSpeechCommand;
    }
    case 0x0C:
        // Command 0x0C starts the 0x0E cycle over; the 0x0D cycle runs on.
        s.cycle0E = -1;
        return command;
    case 0x0D:
        // The results run from 0x30 to 0x4F and then wrap; those of 0x0E run from 0x50 to 0x72, so
        // the two ranges never meet.
        s.cycle0D = (s.cycle0D + 1) % 32;
        return 0x30 + s.cycle0D;
    case 0x0E:
        s.cycle0E = (s.cycle0E + 1) % 35;
        return 0x50 + s.cycle0E;
    default:
        return command;
    }
}

void CPBTableHobbrenna::JudgeCommand8Run() {
    // A run counts by its exact length: 5 gives goal 4, 9 gives goal 3, and 6 gives nothing. That
    // is why it is judged when it has ended and not while it grows. Goal 7 comes with the fourth
    // run of nine.
    if (mCommand8Run == 5) Goal(4);
    if (mCommand8Run == 9) {
        Goal(3);
        if (++mNineRuns > 3) Goal(7);
    }
    mCommand8Run = 0;
}

int CPBTableHobbrenna::OnSoundCommand(int command) {
    if (command == 8) {
        ++mCommand8Run;
        mCommand8Timer = hobbrenna::kRunQuietUpdates;
    } else if (mCommand8Run > 0) {
        // Another command ends the run at once. It is judged before this command's own goals, and
        // the quiet countdown is stopped with it.
        mCommand8Timer = 0;
        JudgeCommand8Run();
    }
    // The diverter gate opens this window when it turns deep (HobbrennaToys.cpp).
    if (command == 2 && GoalWindowOpen(0)) {
        Goal(0);
        mGoalProgress[0] = 0;
    }
    if (command == hobbrenna::kSpeechCommand && mDrainLampsLit) Goal(9);
    if (command == 0x12 && GoalWindowOpen(1)) Goal(1);
    return 1;
}

void CPBTableHobbrenna::CheckForGoals(int argument) {
    // A switch number returns early, so the countdowns below do not run faster when switches
    // close.
    if (argument >= 0) {
        if (argument >= 34 && argument <= 37) ArmGoalWindow(1, 60);
        if ((argument == 38 && IsLampOn(37)) || (argument == 39 && IsLampOn(38))) Goal(8);
        return;
    }
    const int balls = CountActiveBalls();
    // Only a step from one ball to two counts as a multiball; falling from three to two does not.
    // The third one gives goal 6.
    if (balls == 2 && mPreviousBalls == 1) {
        Goal(2);
        if (++mMultiballs >= 3) Goal(6);
    }
    mPreviousBalls = balls;
    HeldGoal(5, IsLampOn(22), 61);
    for (int goal : {0, 1})
        if (mGoalProgress[goal] > 0) --mGoalProgress[goal];
    // Without another command 8 for 60 passes the run is over, and it is judged here.
    if (mCommand8Timer > 0 && --mCommand8Timer == 0) JudgeCommand8Run();
}

void CPBTableHobbrenna::ResetOwnGoals() {
    // mPortFlag is left alone, since it mirrors the machine's port and not the progress of a game.
    mPreviousBalls = mMultiballs = mCommand8Run = mCommand8Timer = mNineRuns = mDrainLampsLit = 0;
    gHobbrennaSpeech.Reset();
}

int CPBTableHobbrenna::UpdateLightLevels() {
    using namespace hobbrenna;
    // The level must be taken before the base class updates the levels, as the port flasher works
    // from the earlier value.
    const float before = mFlasherLevels[kPortFlasher];
    CPBOtherBoardTable::UpdateLightLevels();
    Sys7_PortFlasher(*this, kPortFlasher, before, mPortFlag);
    return 1;
}
