/*
 * Describes table 31 to the shared table code and decides when its goals are reached. Evidence for
 * a goal comes from two sides: OnSoundCommand opens windows or finishes a stage, while
 * CheckForGoals polls the display texts and runs the countdowns. The two meet in the stage fields
 * and in mGoalProgress, so a change on one side has to fit the other. FilterSoundCommand works on
 * the same command numbers and may turn one into 0.
 */
#include "tables/wpc/Kettlewick.h"

#include "boards/WpcSound.h"
#include "objects/CPBTrap.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/KettlewickToys.h"


namespace kettlewick {

constexpr RSID kPackage = 3134;
constexpr int kLightLamp = 35;
// In the stages of goals 1 and 3 these count polls of CheckForGoals, not milliseconds.
constexpr int kWindow = 240, kStageWindow = 120;

constexpr PBCallbackSetEntry kToys[] = {
    {kCBKettlewickCoffin, KettlewickCoffinSet},           {kCBKettlewickCoffinGate, KettlewickCoffinGateSet},
    {kCBKettlewickCrateGate, KettlewickCrateGateSet},     {kCBKettlewickFrog, KettlewickFrogSet},
    {kCBKettlewickFrogTarget, KettlewickFrogTargetSet},   {kCBKettlewickDiverterTrap, KettlewickDiverterTrapSet},
    {kCBKettlewickSpiderWheel, KettlewickSpiderWheelSet}, {kCBKettlewickCrateLamps, KettlewickCrateLampsSet}};
// Only the fourth solenoid bank is hooked; the spider wheel takes its two motor phases from bits 6
// and 7 of the value.
constexpr BoardModuleHooks kHooks = {.SolenoidBank = {nullptr, nullptr, nullptr, KTWSpiderWheelHook}};
constexpr PBHeadTrackPreset kHead[4] = {{{-124, -3141, 2500}, {-124, -7075, 767}},
                                        {{-124, -3207, 3500}, {-124, -7649, 767}},
                                        {{-124, -2961, 4500}, {-124, -7537, 767}},
                                        {{-124, -2840, 1500}, {-124, -5755, 767}}};
constexpr PBFreeCam kFreeCam = RomFreeCam({0, -500, 3150}, {1500, 2500, 1350}, 90, 90);
// Tilt, game over and initials; "FIN" matches every text that begins with it.
constexpr WpcStateTexts kTexts = {{
    {"TILT"},
    {"^THE ^END", "DAS ENDE", "FIN"},
    {"ENTER INITIALS", "INITIAL. EINGEBN", "ENTREZ INITIAL.", "FAVORITE GLORV"},
}};
// The texts that end the tilt state (the English one as the machine has it).
constexpr const char* kTiltEnds[] = {"UEBEREINSTIMMUNG", "LOTERIE POUR", "COINCEDENCIA", "TO STOP SPIDER"};

// toyCount is written by hand and has to equal the number of rows in kToys, so a new toy needs
// both changed.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableKettlewick",
            .tableId = 31,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 3139,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kFreeCam,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 8,
            .boardHooks = &kHooks,
            .addPlayers = 1},
    .forms = kWpcUntaggedDrain,
    .texts = &kTexts,
};

// Commands that make the simulated sound board report a status to the machine.
struct StatusReport {
    // The command is the key; the other four go to DcsSim_StartStatusReport in this order.
    int command, code, mode, first, second;
};
constexpr StatusReport kReports[] = {{256, 130, 1, 0, 100}, {225, 135, 3, 20, 0}, {226, 135, 3, 20, 0},
                                     {257, 150, 2, 0, 0},   {2105, 150, 2, 0, 0}, {2402, 161, 2, 0, 0}};

} // namespace kettlewick

// The argument is ignored: the table's id comes from the profile.
CPBTableKettlewick::CPBTableKettlewick(int) : CPBWpcTable(kettlewick::kProfile) {}

const RomTableProfile& CPBTableKettlewick::Profile() {
    return kettlewick::kProfile.rom;
}

int CPBTableKettlewick::OnInit() {
    mScoopTrap = FindObject("Scoop_Trap");
    return 1;
}

int CPBTableKettlewick::Update() {
    using namespace kettlewick;
    // The light follows lamp 35, before the machine's step.
    FollowGroupLight(&mGroupLightLevel, IsLampOn(kLightLamp));
    return CPBWpcTable::Update();
}

void CPBTableKettlewick::FollowGameState() {
    // The flag is cleared before the base detector runs, so that detector already starts from the
    // ended tilt. Outside a started game these texts change nothing.
    if (gTilted && gGameStarted) {
        for (const char* text : kettlewick::kTiltEnds)
            if (Shows(text)) gTilted = 0;
    }
    CPBWpcTable::FollowGameState();
}

void CPBTableKettlewick::CheckForGoals(int argument) {
    using namespace kettlewick;
    // Only a call with a negative argument is a poll; any other would run the countdowns down too
    // fast.
    if (argument >= 0) return;
    StepGoalWindow(0, [this] { return Shows("SKILL SHOT"); });
    if (!GoalDone(1)) {
        int32_t& countdown = mGoalProgress[1];
        // The text opens a stage of 240 polls, and command 366 finishes it in OnSoundCommand. When
        // the countdown runs out the stage drops back to 0 and the text has to be seen again. A
        // countdown already at 0 also ends the stage.
        if (!mGoal1Stage) {
            if (Shows("BONUS HELD")) {
                mGoal1Stage = 1;
                countdown = kWindow;
            }
        } else if (countdown <= 0 || --countdown == 0) {
            countdown = mGoal1Stage = 0;
        }
    }
    StepGoalWindow(2, [this] { return Shows("THE SPELL"); });
    if (!GoalDone(3)) {
        int32_t& countdown = mGoalProgress[3];
        if (!mGoal3Stage) {
            if (Shows("TELEPATHETIC")) {
                mGoal3Stage = 1;
                countdown = kStageWindow;
            }
        } else if (Shows("POWER")) {
            // The text is tested before the countdown, so "POWER" on the 120th poll after the
            // first text still counts. The stage is cleared before the goal is reported, which
            // keeps a later sound command from reporting it again.
            countdown = mGoal3Stage = 0;
            Goal(3);
        } else if (--countdown <= 0) {
            countdown = mGoal3Stage = 0;
        }
    }
    StepGoalWindow(4, [this] { return ShowsAny({"EXTRA BALL", "^EXTRA ^BALL"}); });
    TwoTextGoal(5, mGoal5Stage, "BEAT THE CRATE", "25,000 X 10");
    StepGoalWindow(6, [this] { return Shows("SECRET PASSAGE"); });
    TwoTextGoal(7, mGoal7Stage, "LEAPER MANIA", "COMPLETED");
    StepGoalWindow(8, [this] { return Shows("MULTIBALL!"); });
    StepGoalWindow(9, [this] { return Shows("SPIDER MANIA"); });
}

void CPBTableKettlewick::ResetOwnGoals() {
    // The countdowns of goals 1 and 3 can stay as they are: with the stage at 0 they are not read,
    // and a new stage writes them afresh.
    mGoal1Stage = mGoal3Stage = mGoal5Stage = mGoal7Stage = 0;
}

int CPBTableKettlewick::FilterSoundCommand(int command) {
    for (const kettlewick::StatusReport& r : kettlewick::kReports)
        if (r.command == command) DcsSim_StartStatusReport(r.code, r.mode, r.first, r.second);
    // Each swallowed command uses up one count. With mAddPlayersActive at 2, the commands 366,
    // 2154, 366 come out as 0, 0, 366.
    if (mAddPlayersActive > 0 && (command == 2154 || command == 366)) {
        --mAddPlayersActive;
        return 0;
    }
    return command;
}

int CPBTableKettlewick::OnSoundCommand(int command) {
    using namespace kettlewick;
    switch (command) {
    case 253: ArmGoalWindow(7, kWindow); break;
    case 254:
    case 3132: ArmGoalWindow(6, kWindow); break;
    case 272:
    case 2362: ArmGoalWindow(0, kWindow); break;
    // The stage is nonzero only while its countdown runs, so no separate time test is needed here.
    case 366:
        if (!GoalDone(1) && mGoal1Stage) {
            mGoal1Stage = 0;
            Goal(1);
        }
        break;
    case 371:
        // The two tests are independent: one 371 can open the windows of goals 9 and 5 together.
        if (!RomTable_RecentCommand(371, 2)) ArmGoalWindow(9, kWindow);
        if (ChannelCommand(3) == 21) ArmGoalWindow(5, kWindow);
        break;
    case 374: ArmGoalWindow(2, kWindow); break;
    case 2332:
    case 2333:
    case 2334:
        // Works on the same stage as the "POWER" text; whichever comes first clears it, so the
        // other finds nothing to finish.
        if (!GoalDone(3) && mGoal3Stage) {
            mGoal3Stage = 0;
            Goal(3);
        }
        break;
    case 2376:
    case 2095: ArmGoalWindow(4, kWindow); break;
    case 3033: ArmGoalWindow(8, kWindow); break;
    default: break;
    }
    return 1;
}

int CPBTableKettlewick::CanResetCamera() {
    // A ball resting in the scoop keeps the camera where it is.
    if (auto* scoop = dynamic_cast<CPBTrap*>(mScoopTrap); scoop && scoop->IsHoldingBall()) return 0;
    return CPBTable::CanResetCamera();
}
