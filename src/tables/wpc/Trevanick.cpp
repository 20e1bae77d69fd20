/*
 * Follows the emulated machine through its sound commands and its alphanumeric display.
 * FilterSoundCommand keeps back the volume commands and command 136, which OnFrame plays later
 * from a countdown. OnSoundCommand opens goal windows, and CheckForGoals then looks for the
 * matching display line while they last; goal 2 needs no text. RestartMusic runs as the volume
 * callback, once OnNewGame has installed it, and shares the countdown with OnFrame.
 */
#include "tables/wpc/Trevanick.h"

#include "boards/WpcSound.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/SoundChannels.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/TrevanickToys.h"

#include <algorithm>
#include <vector>

namespace trevanick {

constexpr RSID kPackage = 0x0D6A;
constexpr RSID kBackglassTexture = 0x0D6500A6;
constexpr int kHeldCommand = 136, kHeldUpdates = 4;
constexpr int kMusicChannel = 3, kHeldChannel = 4, kVolume = 31;
constexpr int kGangwayStage = 10; // goal 3's first line

constexpr PBCallbackSetEntry kToys[] = {{kCBTrevanickZeboEyes, TrevanickZeboEyesSet},
                                        {kCBTrevanickZeboEyelids, TrevanickZeboEyelidsSet},
                                        {kCBTrevanickZeboChin, TrevanickZeboChinSet},
                                        {kCBTrevanickTrapDoor, TrevanickTrapDoorSet}};
constexpr BoardModuleHooks kHooks = {.SolenoidBank = {nullptr, nullptr, Trevanick_OnSolenoids17To24, nullptr}};
constexpr PBHeadTrackPreset kHead[4] = {{{1, -3134, 3500}, {1, -325, 767}},
                                        {{1, -3230, 4500}, {1, -215, 767}},
                                        {{1, -3082, 5500}, {1, -135, 767}},
                                        {{1, -2726, 2500}, {1, -530, 767}}};
constexpr PBFreeCam kFreeCam = RomFreeCam({0, -500, 4150}, {1500, 2500, 1650}, 90, 90);
constexpr WpcStateTexts kTexts = {{{"TILT"}, {"OVER"}, {"ENTER INITIALS"}}};
// toyCount is written by hand and must match the rows of kToys, so a toy added there needs it
// raised.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableTrevanick",
            .tableId = 4,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 3438,
            .freeCam = &kFreeCam,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 4,
            .boardHooks = &kHooks},
    .textAddress = 0x385,
    .gameOverTextAddress = 0x386,
    .forms = kWpcUntaggedDrain,
    .follow = kWpcFollowAlways,
    .texts = &kTexts,
};

struct GoalLine {
    int goal;
    const char* rows[2];
};
constexpr const char* k250k = "     250,000";
constexpr const char* k1m = "     1,000,000";
// Row order is free, since Patterns files the lines by goal number. Goal 2 has no row, and 10 is a
// second line for goal 3, not a goal of its own.
constexpr GoalLine kLines[] = {{0, {" ZEBO'S HIDEOUT ", k250k}},
                               {1, {"TREVANICK FRENZY", ""}},
                               {kGangwayStage, {"  GANGWAY BONUS ", k250k}},
                               {3, {" EXTRA BALL LIT ", ""}},
                               {4, {"    ZEBO GULP   ", k250k}},
                               {5, {"  SAUSAGE BONUS ", k1m}},
                               {6, {"  MILLION PLUS  ", "     3,000,000"}},
                               {7, {" TRAP DOOR BONUS", k1m}},
                               {8, {"  SUPER FRENZY  ", ""}},
                               {9, {"   4-WAY COMBO  ", k1m}}};

const std::vector<uint16_t>& Patterns(int goal) {
    static const std::vector<std::vector<uint16_t>> patterns = [] {
        // Ten lines use the numbers 0 to 10, so there is one slot more than lines and slot 2 stays
        // empty. A number above 10 would write past the end.
        std::vector<std::vector<uint16_t>> all(std::size(kLines) + 1);
        for (const GoalLine& line : kLines) {
            WpcAlpha_AddRow(all[size_t(line.goal)], line.rows[0]);
            WpcAlpha_AddRow(all[size_t(line.goal)], line.rows[1]);
        }
        return all;
    }();
    return patterns[size_t(goal)];
}

CPBTableTrevanick* Current() {
    return dynamic_cast<CPBTableTrevanick*>(gCurrentTable);
}

} // namespace trevanick

CPBTableTrevanick::CPBTableTrevanick(int) : CPBWpcTable(trevanick::kProfile) {}

const RomTableProfile& CPBTableTrevanick::Profile() {
    return trevanick::kProfile.rom;
}

bool CPBTableTrevanick::ShowsGoalLine(int goal) {
    // Goal 2 is refused because its pattern list is empty.
    if (goal < 0 || goal > trevanick::kGangwayStage || goal == 2) return false;
    const std::vector<uint16_t>& p = trevanick::Patterns(goal);
    return Emu_AlphaMatches(p.data(), 0, int(p.size()), 16) != 0;
}

int CPBTableTrevanick::OnInit() {
    SetObjectTexture("VisibleCabinet_Backglass", 0, trevanick::kBackglassTexture);
    return 1;
}

void CPBTableTrevanick::OnNewGame() {
    // The callback is given a level but no table, so RestartMusic is static and finds the table
    // through Current.
    PreDcsVolumeCallback = RestartMusic;
}

void CPBTableTrevanick::RestartMusic(int) {
    using namespace trevanick;
    CPBTableTrevanick* table = Current();
    const int current = ChannelCommand(kMusicChannel);
    const int32_t held = table ? table->mDelayedSoundTimer : 0;
    // A held 136 overrides this exit: with 512 playing and the timer at 3, the music still starts
    // again. The timer is then cleared so that OnFrame does not play 136 over it.
    if (held == 0 && (current == 512 || current == 513)) return;
    if (table) table->mDelayedSoundTimer = 0;
    Emu_PlaySoundCmd(current == 14 ? 513 : 512, kMusicChannel, kVolume);
}

void CPBTableTrevanick::OnFrame() {
    using namespace trevanick;
    // From 4 the timer runs 3, 2, 1, 0, and the fourth call plays the command.
    if (mDelayedSoundTimer > 0 && --mDelayedSoundTimer == 0) Emu_PlaySoundCmd(kHeldCommand, kHeldChannel, kVolume);
}

int CPBTableTrevanick::FilterSoundCommand(int command) {
    switch (command) {
    case 30:
    case 31:
        // At 0 or 100 the level no longer moves, but the callback still runs.
        PreDcsVolumeLevel = command == 30 ? std::max(PreDcsVolumeLevel - 1, 0) : std::min(PreDcsVolumeLevel + 1, 100);
        if (PreDcsVolumeCallback) PreDcsVolumeCallback(PreDcsVolumeLevel);
        return 0;
    // A second 136 during the wait sets the count back to 4, so the two give one sound.
    case trevanick::kHeldCommand: mDelayedSoundTimer = trevanick::kHeldUpdates; return 0;
    default: return command;
    }
}

int CPBTableTrevanick::OnSoundCommand(int command) {
    switch (command) {
    case 8:
        if (RomTable_NewestCommand() == 270) Goal(2);
        break;
    case 156: ArmGoalWindow(0, 120); break;
    case 160:
        if (mGangwayArmed) ArmGoalWindow(3, 30);
        break;
    case 173: ArmGoalWindow(9, 60); break;
    case 174: ArmGoalWindow(7, 60); break;
    case 195:
    case 339:
        // Back to the first stage: the gangway line has to be seen again before EXTRA BALL LIT
        // counts.
        mGangwayArmed = 0;
        ArmGoalWindow(3, 60);
        break;
    case 200:
    case 346: ArmGoalWindow(6, 60); break;
    case 265:
    case 268: ArmGoalWindow(5, 60); break;
    case 274: SetCameraMode(5); break;
    case 305:
    case 350:
        ArmGoalWindow(4, 30);
        if (ChannelCommand(3) == 7) SelectDefaultCamera(12, 0);
        break;
    case 313:
        // Both windows open together; CheckForGoals closes the other one when either goal is
        // reached.
        ArmGoalWindow(1, 30);
        ArmGoalWindow(8, 30);
        break;
    default: break;
    }
    return 1;
}

void CPBTableTrevanick::CheckForGoals(int argument) {
    using namespace trevanick;
    if (argument >= 0) return;
    StepGoalWindow(0, [] { return ShowsGoalLine(0); });
    if (StepGoalWindow(1, [] { return ShowsGoalLine(1); })) mGoalProgress[8] = 0;
    if (GoalWindowOpen(3)) {
        // Goal 3 is stepped by hand because it has two stages. Seeing the gangway line, even as
        // the count falls from 1 to 0, gives a fresh 120 updates in which EXTRA BALL LIT must
        // appear. One line is tested per update, so the stages need at least two updates.
        int32_t& window = mGoalProgress[3];
        --window;
        if (!mGangwayArmed) {
            if (ShowsGoalLine(kGangwayStage)) {
                window = 120;
                mGangwayArmed = 1;
            }
        } else if (ShowsGoalLine(3)) {
            window = mGangwayArmed = 0;
            Goal(3);
        }
    }
    // A window that has run out loses its first stage too, so command 160 cannot reopen it at the
    // second.
    if (mGoalProgress[3] <= 0) mGangwayArmed = 0;
    for (int goal : {4, 5, 6, 7}) StepGoalWindow(goal, [goal] { return ShowsGoalLine(goal); });
    if (StepGoalWindow(8, [] { return ShowsGoalLine(8); })) mGoalProgress[1] = 0;
    StepGoalWindow(9, [] { return ShowsGoalLine(9); });
}

void CPBTableTrevanick::ResetOwnGoals() {
    // Clearing the timer also drops a held 136, which would otherwise sound after the reset.
    mGangwayArmed = mDelayedSoundTimer = 0;
}
