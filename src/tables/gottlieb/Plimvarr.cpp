/*
 * Reads the state of a System 3 machine from the text in its display board's RAM and turns
 * switches, sound commands and display pictures into ten goals. Switches and sound commands arm
 * windows in mGoalProgress, and the per-frame pass of CheckForGoals looks for the picture that
 * belongs to each. FilterSoundCommand renumbers two commands, and OnSoundCommand follows part of
 * the resulting series. Two extra balls sit in slots 3 and 4 of mBalls after the three ordinary
 * ones. They are made once the base Init has succeeded and removed before the base shuts down, and
 * the reset and counting methods stop at slot 2 to leave them alone.
 */
#include "tables/gottlieb/Plimvarr.h"

#include "boards/GSys3.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "gui/GUIControlBase.h"
#include "gui/GUIManager.h"
#include "objects/CPBBall.h"
#include "objects/CPBBallSpecial.h"
#include "objects/PBObjectKit.h"
#include "scene/CActor.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/TableForms.h"

#include <cstring>

namespace plimvarr {

constexpr RSID kPackage = 0x0F2D;
constexpr uint32_t kLine1 = 0x250, kLine2 = 0x270;
// Lives outside the class, so a new table object would inherit the old counts. The constructor and
// ResetOwnGoals both clear it for that reason.
FilterState gFilter;

constexpr PBHeadTrackPreset kHead[4] = {{{-110, -2502, 2500}, {-110, -1543, 767}},
                                        {{-110, -2571, 3500}, {-110, -1138, 767}},
                                        {{-110, -2370, 4500}, {-110, -830, 767}},
                                        {{-110, -2130, 1500}, {-110, -2205, 767}}};
// The profile's toyCount is a plain 2 and has to change together with this table.
constexpr PBCallbackSetEntry kToys[] = {{kCBPlimvarrPoolStick, CueSet},
                                        {kCBPlimvarrPoolStickPlastic, AimBaseSet}};

// The six reference pictures: frames of the machine's display in the table's own package, or ours.
const DotPicture& Picture(int index);
// Entries stand in the order of the kPicture enum, and each lambda passes that same index: P7 is
// entry 3, kPictureSpecial. The digit in the name is the goal, not the index. A new picture needs
// its place in the enum, here and in Picture's array.
constexpr TablePictureSpec kPictureSpecs[] = {
    {"P2", "the words Scratch Award above the number 10,000,000 (goal 2)", TablePictureRsid(3875, 0),
     kTablePictureBytes, [] { return Picture(0).data(); }},
    {"P3", "the words Clean Bank Shot above 1,000,000 (rows 0 to 10 compared, goal 3)",
     TablePictureRsid(3875, 1), kTablePictureBytes, [] { return Picture(1).data(); }},
    {"P4", "the words Speed Shot above 50,000,000 (rows 0 to 10 compared, goal 4)", TablePictureRsid(3875, 2),
     kTablePictureBytes, [] { return Picture(2).data(); }},
    {"P7", "the word SPECIAL in large letters (goal 7)", TablePictureRsid(3875, 3), kTablePictureBytes,
     [] { return Picture(3).data(); }},
    {"P8", "the words Super Jackpot in the top rows, the rest dark (rows 0 to 11 compared, goal 8)",
     TablePictureRsid(3875, 4), kTablePictureBytes, [] { return Picture(4).data(); }},
    {"P9", "the number 500,000,000 in dark digits on a lit background (goal 9)", TablePictureRsid(3875, 5),
     kTablePictureBytes, [] { return Picture(5).data(); }},
};

constexpr GottliebTableProfile kProfile = {
    .rom = {.className = "CPBTablePlimvarr",
            .tableId = 48,
            .cpuRom = RomRsid(kPackage, 0),
            .dmdRom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 3890,
            .defaultNvram = RomRsid(kPackage, 3),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 2,
            .patchSoundRows = CPBTablePlimvarr::PatchSoundRows,
            .addPlayers = 1,
            .pictures = kPictureSpecs,
            .pictureCount = kPictures},
    .board = kGottliebSys3,
    .schedule = {.gaps = {240, 90, 90}, .length = 50, .addPlayersDelay = 480},
    .forms = kGtbDrainClearsInitials | kGtbShutdownRatio | kGtbAddPlayersEveryFrame,
    .camera = kGtbCameraAlways,
    .playerChange = kGtbPlayerChangeB,
};

struct Text {
    uint32_t address;
    const char* text;
};
// The index is the kind IsDisplayTextShowing takes. StateShow also indexes this table with its
// kRomState kinds, so tilt, game over and initials have to stay the first three, in this order.
constexpr Text kTexts[7] = {
    {kLine2, "TILT"},      {kLine1, "GAME OVER"}, {kLine1, "Enter Initials"}, {kLine2, "HIGH GAME TO DATE"},
    {kLine1, "FREE PLAY"}, {kLine1, "MATCH"},     {kLine1, "CREDIT"}};

// Our renditions of the machine's frames (the package's own stand in for them).
DotPicture TwoLines(const char* top, const char* bottom) {
    DotPicture p{};
    DotPicture_CentredText(p, top, 2, 1, 3);
    // A null bottom leaves the lower part dark, as the SUPER JACKPOT picture needs.
    if (bottom) DotPicture_CentredText(p, bottom, 14, 2, 3);
    return p;
}
const DotPicture& Picture(int index) {
    // Drawn on the first call and kept until the program ends, so the data pointers given out by
    // kPictureSpecs stay valid.
    static const DotPicture pictures[kPictures] = {
        TwoLines("SCRATCH AWARD", "10000000"),
        TwoLines("CLEAN BANK SHOT", "1000000"),
        TwoLines("SPEED SHOT", "50000000"),
        [] {
            DotPicture p{};
            DotPicture_CentredText(p, "SPECIAL", 6, 3, 3);
            return p;
        }(),
        TwoLines("SUPER JACKPOT", nullptr),
        [] {
            DotPicture p{};
            // The lit background goes in first; the digits are then cut out of it with level 0. In
            // the other order the box would cover them.
            DotPicture_Box(p, 0, 0, 127, 31, 3);
            DotPicture_CentredText(p, "500000000", 8, 3, 0);
            return p;
        }(),
    };
    return pictures[index];
}

} // namespace plimvarr

CPBTablePlimvarr::CPBTablePlimvarr(int) : CPBGottliebTable(plimvarr::kProfile) {
    plimvarr::gFilter = {};
}

const RomTableProfile& CPBTablePlimvarr::Profile() {
    return plimvarr::kProfile.rom;
}

CPBTablePlimvarr::~CPBTablePlimvarr() {
    DeleteSpecialBalls();
}

// MakeSpecialBalls depends on the ball count, the placed objects and the gravity, so it runs only
// after the base has set itself up. If the base fails, no special ball exists and mSpecialBalls
// stays 0.
int CPBTablePlimvarr::Init() {
    if (!CPBGottliebTable::Init()) return 0;
    MakeSpecialBalls();
    mInitialsInterrupted = 0;
    SetObjectTexture("VisibleDMD", 1, 0x0F270042);
    return 1;
}

void CPBTablePlimvarr::MakeSpecialBalls() {
    // The white ball at "Tarvish", the black ball at "8Ball": their meshes, shadow and size.
    auto desc = [](RSID mesh, RSID reflection, RSID shell) {
        PBSpecialBallDesc d = {};
        d.ballMesh = mesh;
        d.reflectionMesh = reflection;
        d.shellMesh = shell;
        d.shadowScale = 5.0f;
        d.radius = 139.5f;
        d.shadowDrop = 67.5f;
        return d;
    };
    struct Special {
        const char* place;
        PBSpecialBallDesc desc;
    };
    const Special specials[2] = {{"Tarvish", desc(0x0F28002F, 0, 0x0F280037)},
                                 {"8Ball", desc(0x0F28002E, 0x0F28002E, 0x0F280038)}};
    // Slots 3 and 4 are fixed, so the count has to be exactly three. With four ordinary balls slot
    // 3 would be overwritten, and with two there would be a gap at slot 2.
    if (mBallCount != 3) {
        DebugTrace("Plimvarr: %d ordinary balls (3 expected): no special balls\n", mBallCount);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        const CPBTableObject* place = FindObject(specials[i].place);
        if (!place) {
            DebugTrace("Plimvarr: no object %s: no special balls\n", specials[i].place);
            break;
        }
        CVector3 at = {};
        place->GetPosition(&at);
        auto* ball = new CPBBallSpecial();
        ball->Create(at, {0, 0, 0}, 200.0f, &specials[i].desc);
        ball->SetGravity(mGravity.gravity, mGravity.gravity2, mGravity.blendRange, mGravity.slopeDegrees);
        // A roll volume of zero or below counts as unset and becomes 100.
        ball->SetRollSound(mBallRollSound > 0.0f ? mBallRollSound : 100.0f);
        ball->SetRadius(1.0f);
        ball->Activate();
        ball->mBallHitSound = 0x0F300003;
        if (i == 0) ball->mMass = 10.0f;
        if (i == 1) PBActor_TurnTo(ball->BallActor(), {-120, 200, 2});
        mBalls[3 + i] = ball;
        // Both counts grow with each finished ball. If the second place is missing, they stand at
        // 1 and 4, and DeleteSpecialBalls removes just the one that was made.
        mSpecialBalls = i + 1;
        mBallCount = 3 + mSpecialBalls;
    }
}

// Takes the special balls out of the count again and sets mSpecialBalls to 0. A second call
// therefore does nothing, which matters because both Shutdown and the destructor call it.
void CPBTablePlimvarr::DeleteSpecialBalls() {
    for (int i = 0; i < mSpecialBalls; ++i) {
        delete mBalls[3 + i];
        mBalls[3 + i] = nullptr;
    }
    mBallCount -= mSpecialBalls;
    mSpecialBalls = 0;
}

int CPBTablePlimvarr::Shutdown() {
    DeleteSpecialBalls();
    return CPBGottliebTable::Shutdown();
}

int CPBTablePlimvarr::Update() {
    TableForm_FadeSoundBack(&mSoundResumed);
    return CPBGottliebTable::Update();
}

int CPBTablePlimvarr::SetSoundActive(int resume) {
    return TableForm_SetSoundActiveFading(this, resume, &mSoundResumed);
}

// Successive 248s become 272, 273, 274 and then 272 again. Successive 245s climb from 288 to 302
// and stay there. Any other command clears both counters, but 248 and 245 don't clear each other:
// 245, 248, 245 gives 288, 272, 289. The result still passes through the music fade filter.
int CPBTablePlimvarr::FilterSoundCommand(int command) {
    using plimvarr::gFilter;
    if (command == 248) {
        command = 272 + gFilter.count248;
        gFilter.count248 = (gFilter.count248 + 1) % 3;
    } else if (command == 245) {
        command = 288 + gFilter.count245 < 302 ? 288 + gFilter.count245 : 302;
        // Stops at 14, where 288 + 14 is the last number of the series, 302.
        if (gFilter.count245 < 14) ++gFilter.count245;
    } else {
        gFilter = {};
    }
    return FilterSys3MusicFade(command);
}

// Gives rows 273 and 274 the sample and settings of the loaded row 272 with later start positions,
// the second twice the first. With the filter's cycle of three, repeated 248s then play successive
// parts of one sample. If row 272 isn't loaded, nothing is changed.
void CPBTablePlimvarr::PatchSoundRows() {
    EmuSoundCommand loaded = {};
    if (!RomTable_LoadedSoundRow(272, &loaded)) return;
    const float starts[2] = {19.154f, 38.308f};
    for (int i = 0; i < 2; ++i) {
        EmuSoundCommand* row = RomTable_SoundRow(273 + i);
        if (!row) return;
        row->Sample = loaded.Sample;
        row->Channel = loaded.Channel;
        row->Loop = loaded.Loop;
        row->DuckPercent = loaded.DuckPercent;
        row->StartPosition = starts[i];
    }
}

int CPBTablePlimvarr::OnSoundCommand(int command) {
    switch (command) {
    case 13:
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
        break;
    case 95:
        mGoalProgress[4] = 120;
        break;
    case 244:
        // One command arms two windows: goal 9 with 1000 and goal 7 with 100.
        mGoalProgress[9] = 1000;
        mGoalProgress[7] = 100;
        break;
    case 289:
        mGoalProgress[5] = 1;
        break;
    case 290:
    case 291:
    case 292:
        // Goal 5 wants 289 to 293 in order. 289 sets the progress to 1, 290 moves 1 to 2, 291
        // moves 2 to 3, 292 moves 3 to 4, and 293 gives the goal only at 4. A number out of turn
        // changes nothing, while a new 289 starts over at 1. In the filter's numbering these are
        // the second to sixth 245 of a run.
        if (mGoalProgress[5] == command - 289) mGoalProgress[5] = command - 288;
        break;
    case 293:
        if (mGoalProgress[5] == 4) {
            mGoalProgress[5] = 0;
            Goal(5);
        }
        break;
    case 5:
        // Counts only after switch 95 has armed goal 0 in CheckForGoals.
        if (mGoalProgress[0] >= 1) Goal(0);
        break;
    case 27:
        Goal(7);
        break;
    case 29:
        Goal(6);
        break;
    case 47:
        Goal(1);
        break;
    case 35:
        if (mGoalProgress[8] >= 1) {
            // Goal 8 can also come from the Super Jackpot picture, so the window is closed before
            // the goal is given.
            mGoalProgress[8] = 0;
            Goal(8);
        }
        break;
    default:
        break;
    }
    return 1;
}

void CPBTablePlimvarr::ResetOwnGoals() {
    plimvarr::gFilter = {};
}

// Puts only the three ordinary balls back; the limit of 3 leaves the special balls where they are.
// Each ball is marked kPBBallNone before FillTrough runs.
int CPBTablePlimvarr::ResetBalls(int) {
    for (int i = 0; i < 3 && i < mBallCount && i < kPBTableBalls; ++i) {
        CPBBallBase* ball = mBalls[i];
        if (!ball) continue;
        ball->Deactivate();
        ball->SetVisible(0);
        if (auto* physical = dynamic_cast<CPBBall*>(ball))
            physical->SetPosition(physical->mStartPosition.x, physical->mStartPosition.y,
                                  physical->mStartPosition.z);
        ball->mState = kPBBallNone;
    }
    FillTrough();
    return 1;
}

int CPBTablePlimvarr::GetTrackedBall() {
    // A forced index wins over the camera mode and may also name a special ball, since mBallCount
    // includes them. Otherwise camera mode 3 follows ball 0, and elsewhere two or more balls in
    // play give -1.
    if (mForcedTrackedBall >= 0 && mForcedTrackedBall < mBallCount) return mForcedTrackedBall;
    if (mCameraMode == 3) return 0;
    return CountBallsInPlay() < 2 ? 0 : -1;
}

// Counts every ordinary ball whose state isn't kPBBallNone, so a captive ball is included.
// CountActiveBalls takes only kPBBallInPlay and leaves it out.
int CPBTablePlimvarr::CountBallsInPlay() {
    int n = 0;
    for (int i = 0; i < 3 && i < mBallCount && i < kPBTableBalls; ++i)
        n += mBalls[i] && mBalls[i]->mState != kPBBallNone;
    return n;
}

int CPBTablePlimvarr::CountActiveBalls() {
    int n = 0;
    for (int i = 0; i < 3 && i < mBallCount && i < kPBTableBalls; ++i)
        n += mBalls[i] && mBalls[i]->mState == kPBBallInPlay;
    return n;
}

int CPBTablePlimvarr::UpdateCurrentPlayer() {
    const int machine = EMUIO.CurrentPlayer;
    // The machine numbers players from 1 and mCurrentPlayer from 0: machine player 2 with
    // mCurrentPlayer 1 is no change. Values outside 1 to 4 are ignored.
    const bool change = gNumPlayers >= 2 && mEmulated && !EmuHW.MachineGameOver && machine >= 1 &&
                        machine <= 4 && machine != mCurrentPlayer + 1;
    if (change && mInitialsInterrupted) {
        // The interrupted initials screen goes away with the player change, not through the menus.
        mInitialsInterrupted = 0;
        if (GUIManager* gui = GUIManager::Instance())
            if (GUIControlBase* control = gui->FindControl(11, "")) control->SetActiveAndVisible(0);
        EmuHW.MachineEnterInitials = 0;
    }
    return CPBGottliebTable::UpdateCurrentPlayer();
}

int CPBTablePlimvarr::IsDisplayTextShowing(int kind) {
    if (kind < 0 || kind > 6) return 0;
    const plimvarr::Text& t = plimvarr::kTexts[kind];
    // The length leaves out the terminating zero, so whatever follows the text on the display
    // doesn't matter.
    return RomTable_MemoryMatches(GSys3Dmd_Memory, t.address, reinterpret_cast<const uint8_t*>(t.text),
                                  int(std::strlen(t.text)));
}

int CPBTablePlimvarr::ShowsState(int kind) {
    switch (kind) {
    case kRomStateTilt:
        // The text alone isn't enough for a tilt; solenoid 30 has to be on as well.
        return Emu_GetSolenoid(30) && IsDisplayTextShowing(0);
    case kRomStateGameOver:
        // The match display counts as game over too.
        return IsDisplayTextShowing(1) || IsDisplayTextShowing(5);
    case kRomStateInitials:
        return IsDisplayTextShowing(2);
    default:
        return 0;
    }
}

// The display board's texts the class reads, the tilt with the tilt solenoid.
int CPBTablePlimvarr::StateShow(int kind, RomStateShow* show) const {
    if (kind < kRomStateTilt || kind > kRomStateInitials) return 0;
    if (kind == kRomStateTilt) show->Solenoid(30);
    show->Text(plimvarr::kTexts[kind].address, plimvarr::kTexts[kind].text, kShowDisplayCpu);
    return 1;
}

void CPBTablePlimvarr::FollowGameState() {
    // FREE PLAY, MATCH or CREDIT on the display means the machine has left the initials although
    // the flag is still up. With several players, mInitialsInterrupted tells UpdateCurrentPlayer
    // to hide the initials control at the next player change.
    if (EmuHW.MachineEnterInitials && gGameRunning &&
        (IsDisplayTextShowing(4) || IsDisplayTextShowing(5) || IsDisplayTextShowing(6))) {
        EmuHW.MachineEnterInitials = 0;
        if (gNumPlayers > 1) mInitialsInterrupted = 1;
    }
    CPBGottliebTable::FollowGameState();
}

// A switch number only arms a window and returns; -1 runs the picture tests. Switches 95 and 27
// have nothing to do with the sound commands of the same numbers.
void CPBTablePlimvarr::CheckForGoals(int argument) {
    using namespace plimvarr;
    switch (argument) {
    case 95:
        if (!GoalDone(0)) mGoalProgress[0] = 60;
        return;
    case 103:
        mGoalProgress[2] = 200;
        return;
    case 27:
    case 37:
        mGoalProgress[3] = 60;
        return;
    case 90:
        mGoalProgress[8] = 400;
        return;
    case -1:
        break;
    default:
        return;
    }
    struct Window {
        int goal;
        int picture;
        int lastRow;
    };
    // The last row limits the comparison. TwoLines places the number at 14, so a limit of 10
    // compares the words of goals 3 and 4 without the amount.
    constexpr Window kWindows[] = {{2, kPictureScratch, 31},   {3, kPictureBankShot, 10},
                                   {4, kPictureSpeedShot, 10}, {8, kPictureSuperJackpot, 11},
                                   {9, kPictureBig, 31},       {7, kPictureSpecial, 31}};
    for (const Window& w : kWindows)
        StepGoalWindow(w.goal, [this, &w] { return PictureShown(w.picture, 0, w.lastRow); });
}
