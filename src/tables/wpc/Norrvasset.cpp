/*
 * Plugs one WPC table into the shared ROM table code: a constant profile names its resources,
 * toys, pictures and board hook, and the class overrides the steps where this table differs. A
 * start request made while the turbo wheel moves is kept as a countdown, which Update runs down
 * before it calls StartNewGame again. Goals are scored in CheckForGoals, which gets a switch
 * number or -1 for a poll of text, pictures and RAM, and in the sound callback. The callbacks
 * share mGoalProgress, whose entry 1 is set by switch 61, cleared by solenoid 2 and read when a
 * sound command arrives.
 */
#include "tables/wpc/Norrvasset.h"

#include "boards/Wpc.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "objects/CPBUnique.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/SoundTriggers.h"
#include "tables/wpc/NorrvassetToys.h"

namespace norrvasset {

constexpr RSID kPackage = 0x1378;
constexpr int32_t kLaunchHoldFrames = 120;
constexpr int32_t kWaitMs = 1000, kWheelStillMs = 4000;

constexpr PBCallbackSetEntry kToys[] = {{kCBNorrvassetTurboWheel, NorrvassetTurboWheelSet},
                                        {kCBNorrvassetRaceCar, NorrvassetRaceCarSet},
                                        {kCBNorrvassetSoundTrigger, DirectionalSoundTriggerSet},
                                        {kCBNorrvassetTurboWheelCol, NorrvassetTurboWheelColSet},
                                        {kCBNorrvassetHole, NorrvassetHoleSet}};
constexpr BoardModuleHooks kHooks = {.SolenoidBank = {nullptr, nullptr, NorrvassetWheelDriveHook, nullptr}};

// Reference pictures A to C: frames of the machine's display in the table's own package, or ours.
constexpr TablePictureSpec kPictures[] = {
    {"A",
     "a word of four large block letters between two thin rules, a circular emblem at the left edge and a "
     "cup at the right (goal 2)",
     TablePictureRsid(4975, 0), kTablePictureBytes, [] { return CPBTableNorrvasset::Picture('A').data(); }},
    {"B", "a drawing of racing cars on a track, with no text (goal 1)", TablePictureRsid(4975, 1),
     kTablePictureBytes, [] { return CPBTableNorrvasset::Picture('B').data(); }},
    {"C", "the words SUPER and JACKPOT on two lines in large letters, dark on a fully lit display (goal 9)",
     TablePictureRsid(4975, 2), kTablePictureBytes, [] { return CPBTableNorrvasset::Picture('C').data(); }},
};

// toyCount and pictureCount are written by hand and must match the rows of kToys (5) and kPictures
// (3). The order of kPictures also fixes the indexes that CheckForGoals passes to PictureShown.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableNorrvasset",
            .tableId = 86,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 4989,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kWpcMiddleHeadTracking,
            .launchSound = RomRsid(0x137B, 6),
            .toys = kToys,
            .toyCount = 5,
            .boardHooks = &kHooks,
            .switchGoals = 1,
            .addPlayers = 1,
            .pictures = kPictures,
            .pictureCount = 3},
    .forms = kWpcTwoVoiceFade | kWpcLampLevels128 | kWpcPlungerCamera,
};

} // namespace norrvasset

CPBTableNorrvasset::CPBTableNorrvasset(int) : CPBWpcTable(norrvasset::kProfile) {}

const RomTableProfile& CPBTableNorrvasset::Profile() {
    return norrvasset::kProfile.rom;
}

// All three drawings are built on the first call and kept as statics, so the data() pointers
// handed out by the kPictures lambdas stay valid. Dots run from 0 (dark) to 3 (lit). A letter
// other than 'A' or 'B' gives C.
const DotPicture& CPBTableNorrvasset::Picture(char which) {
    static const DotPicture a = [] { // four block letters between two rules, an emblem and a cup
        DotPicture p{};
        DotPicture_Box(p, 0, 3, 127, 3, 3);
        DotPicture_Box(p, 0, 28, 127, 28, 3);
        DotPicture_Frame(p, 2, 9, 15, 22, 2, 2);
        DotPicture_CentredText(p, "RACE", 8, 3, 3);
        DotPicture_Box(p, 114, 10, 124, 20, 2);
        return p;
    }();
    static const DotPicture b = [] { // racing cars on a track
        DotPicture p{};
        DotPicture_Box(p, 0, 24, 127, 31, 1);
        // Cars start at x = 6, 46 and 86 and are 25 dots wide; the next would start at 126 and run
        // past the last column, 127.
        for (int x = 6; x < 120; x += 40) DotPicture_Box(p, x, 14, x + 24, 22, 3);
        return p;
    }();
    static const DotPicture c = [] { // SUPER / JACKPOT dark on a lit display
        DotPicture p{};
        DotPicture_Box(p, 0, 0, 127, 31, 3);
        DotPicture_CentredText(p, "SUPER", 2, 2, 0);
        DotPicture_CentredText(p, "JACKPOT", 17, 2, 0);
        return p;
    }();
    return which == 'A' ? a : which == 'B' ? b : c;
}

bool CPBTableNorrvasset::WheelTurning() const {
    const auto* s = PBUnique_State<NorrvassetWheelState>(dynamic_cast<CPBUnique*>(mTurboWheel));
    // The wheel's update zeroes drive after using it, so speed has to be tested too: it keeps the
    // result until the next update.
    return s && (s->drive != 0 || s->speed > 0.0f);
}

int CPBTableNorrvasset::OnInit() {
    mTurboWheel = FindObject("TurboWheel");
    mStartDelayMs = 0;
    SetObjectTexture("VisibleDMD", 2, RomRsid(0x1373, 0x4A));
    return 1;
}

// While the wheel moves, the request is kept as a nonzero mStartDelayMs and the call still returns
// 1. The later call from Update passes 1, whatever start was here.
int CPBTableNorrvasset::StartNewGame(int start) {
    if (WheelTurning()) {
        mStartDelayMs = norrvasset::kWaitMs;
        return 1;
    }
    return CPBWpcTable::StartNewGame(start);
}

void CPBTableNorrvasset::OnNewGame() {
    for (int32_t& delay : gCabinetPresses.perPressDelay) delay = 30;
    gCabinetPresses.delayFrames = gGameMode == 5 ? 60 : 1;
    gStartButtonHold = 50;
    mAddPlayersTimer = 120;
    EMUIO.GI[0] = 8;
    mLightLevel = 0.0f;
    ApplyLightLevel(mLightLevel);
}

int CPBTableNorrvasset::Update() {
    if (mStartDelayMs != 0) {
        // Any motion puts the wait back to 4000 ms. With 16 ms frames the last moving frame leaves
        // 3984, and 249 still frames bring it to 0. A wheel that stops before the first check
        // waits just the 1000 ms set by StartNewGame.
        if (WheelTurning()) mStartDelayMs = norrvasset::kWheelStillMs;
        mStartDelayMs -= gFrameTimeMs;
        if (mStartDelayMs <= 0) {
            StartNewGame(1);
            mStartDelayMs = 0;
        }
    }
    FollowGiLight(&mLightLevel, 0);
    return CPBWpcTable::Update();
}

void CPBTableNorrvasset::OnFrame() {
    UpdateAddPlayers();
}

int CPBTableNorrvasset::ShowsState(int kind) {
    switch (kind) {
    case kRomStateTilt:
        return Shows("TILT");
    case kRomStateGameOver:
        return ShowsAny({"GAME OVER", "SPIELENDE", "FIN DE PARTIE"});
    case kRomStateInitials:
        return ShowsAny({"ENTER INITIALS", "PIT RECORD", "INITIAL. EINGEBN", "ENTREZ INITIAL."});
    default:
        return 0;
    }
}

void CPBTableNorrvasset::CheckForGoals(int argument) {
    // Has to come before the return below, which lets only the polling value -1 through.
    if (argument == 61) mGoalProgress[1] = 1;
    if (argument != -1) return;
    if (Shows("SKILL SHOT")) Goal(0);
    if (Shows("TURBO MULT")) Goal(4);
    if (Shows("CHECKERED ")) Goal(5);
    // "COMPLETED" right after "LITEUP WAVE"; "50,000,000" right after "RACE COW".
    auto sequence = [this](int goal, const char* first, const char* then) {
        // The step is kept in the goal's own progress entry. The second text must be up by the
        // first poll that finds the first one gone: "RACE COW" and then a poll with neither text
        // clears the step, and a later "50,000,000" does not count. Both texts up together score
        // in a single poll.
        int32_t& step = mGoalProgress[goal];
        if (step == 0 && Shows(first)) step = 1;
        if (step != 1) return;
        if (Shows(then)) {
            step = 0;
            Goal(goal);
        } else if (!Shows(first)) {
            step = 0;
        }
    };
    sequence(3, "LITEUP WAVE", "COMPLETED");
    sequence(6, "RACE COW", "50,000,000");
    if (PictureShown(0)) Goal(2);
    if (PictureShown(1)) Goal(1);
    if (PictureShown(2)) Goal(9);
    if (WpcAddressSpace[0x8B0] >= 200) Goal(7);
    if (WpcAddressSpace[0x8B3] == 1) Goal(8);
}

int CPBTableNorrvasset::OnSolenoid(int solenoid, int state) {
    // Ends the chance that switch 61 opened, so the sound commands below score goal 1 just between
    // the two events.
    if (solenoid == 2 && state == 1) mGoalProgress[1] = 0;
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

int CPBTableNorrvasset::OnSoundCommand(int command) {
    if (((command >= 2609 && command <= 2613) || (command >= 2941 && command <= 2946)) &&
        mGoalProgress[1] == 1)
        Goal(1);
    return 1;
}

int CPBTableNorrvasset::StateShow(int kind, RomStateShow* show) const {
    // (The tilt waits out the hold after a launch.)
    if (kind == kRomStateTilt) return ShowText(kind, "TILT", show, norrvasset::kLaunchHoldFrames);
    return CPBWpcTable::StateShow(kind, show);
}

int CPBTableNorrvasset::LaunchBall(CPBBallBase* ball) {
    // Set before a ball is looked for, so the tilt hold runs even when there is none to launch.
    mLaunchTimer = norrvasset::kLaunchHoldFrames;
    if (!ball) ball = LaunchableBall();
    if (!ball) return 1;
    return CPBWpcTable::LaunchBall(ball);
}

int CPBTableNorrvasset::GetTrackedBall() {
    return TrackBall([this](int i) { return BallKindByState(i); }, 1, false, &gTrackedBall);
}
