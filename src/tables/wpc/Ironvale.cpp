/*
 * Runs one pinball table: it turns display text and pictures, ball positions, solenoids and sound
 * commands into goals, and gives balls in a goal area their own treatment. Update sets the zone
 * lamps and the goal area's ball settings, runs the base update, and then blanks the display if a
 * known picture was found. OnSolenoid and OnSoundCommand only open countdowns in mGoalProgress for
 * some goals, and CheckForGoals uses them up. OnInit has to load all blanking pictures, or the
 * table fails to start. The guards for tilt and game over rest on counters that LaunchBall and
 * OnNewGame restart.
 */
#include "tables/wpc/Ironvale.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "engine/Log.h"
#include "engine/ResourceArchive.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBMagnet.h"
#include "objects/PBObjectKit.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableLoadReason.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/TableForms.h"
#include "tables/wpc/IronvaleToys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace ironvale {

constexpr RSID kPackage = 0x15B7;
constexpr CVector3 kGoalCentre = {-1128, -623, 440};
// The square of 262, so that InGoalArea can compare squared distances and needs no root.
constexpr float kGoalRadiusSq = 68644.0f;

constexpr PBCallbackSetEntry kToys[] = {{kCBIronvaleGoalie, IronvaleGoalieSet},
                                        {kCBIronvaleSoccerBall, IronvaleSoccerBallSet},
                                        {kCBIronvaleSoccerBallCol, IronvaleSoccerBallColSet}};
// Only the third solenoid bank has a hook; it feeds the goalie and the soccer ball.
constexpr BoardModuleHooks kHooks = {.SolenoidBank = {nullptr, nullptr, IronvaleSolenoidHook, nullptr}};
constexpr PBHeadTrackPreset kHead[4] = {{{15, -3191, 3000}, {15, -2044, 767}},
                                        {{15, -3136, 4000}, {15, -1638, 767}},
                                        {{15, -2785, 5000}, {15, -1306, 767}},
                                        {{15, -3013, 2000}, {15, -2608, 767}}};

// Reference pictures A (goals 0 and 3) and B (goal 7): in the table's own package, or ours.
enum : int { kPictureA, kPictureB };
// The rows follow kPictureA and kPictureB, the numbers CheckForGoals hands to PictureShown, so
// both orders must change together.
constexpr TablePictureSpec kPictures[] = {
    {"A", "the machine's frame of goals 0 and 3 (compared whole)", TablePictureRsid(5550, kPictureA),
     kTablePictureBytes, [] { return CPBTableIronvale::Picture('A').data(); }},
    {"B", "the machine's frame of goal 7 (compared whole)", TablePictureRsid(5550, kPictureB),
     kTablePictureBytes, [] { return CPBTableIronvale::Picture('B').data(); }},
};
// The eleven display pictures the blanking of the display compares (Init fails without them).
constexpr TableNeed kResources[] = {
    {.rsid = RomRsid(kPackage, 4),
     .kind = TableNeedKind::DisplayPicture,
     .atLeast = 1,
     .size = uint32_t(CPBTableIronvale::kBlankingPictureBytes),
     .count = uint16_t(CPBTableIronvale::kBlankingPictures),
     .note =
         "the pictures that blank the display, one record each: the picture in the display's shade layout "
         "(6,144 bytes) and the rectangle it compares (16 bytes) (docs/definition.md, \"Pictures of the "
         "display\")"},
};

// The counts for toys, pictures and resources are written by hand and must follow the arrays above
// when a row is added or removed.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableIronvale",
            .tableId = 107,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 5564,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .launchSound = RomRsid(0x15BA, 5),
            .toys = kToys,
            .toyCount = 3,
            .boardHooks = &kHooks,
            .switchGoals = 1,
            .addPlayers = 1,
            .pictures = kPictures,
            .pictureCount = 2,
            .resources = kResources,
            .resourceCount = 1},
    .textAddress = 0x386,
    .forms = kWpcTwoVoiceFade,
};

// The shade of a dot in the display's plane layout (48 bytes a row, three planes a group of 8).
int Shade(const uint8_t* planes, int x, int y) {
    // For x = 13, y = 2 the group starts at byte 2 * 48 + 1 * 3 = 99 and the dot is bit 5, counted
    // from the lowest. The shade is the number of planes with that bit set, 0 to 3.
    const uint8_t* group = planes + y * 48 + (x / 8) * 3;
    const int bit = x % 8;
    return ((group[0] >> bit) & 1) + ((group[1] >> bit) & 1) + ((group[2] >> bit) & 1);
}

} // namespace ironvale

CPBTableIronvale::CPBTableIronvale(int) : CPBWpcTable(ironvale::kProfile) {}

const RomTableProfile& CPBTableIronvale::Profile() {
    return ironvale::kProfile.rom;
}

CPBTableIronvale::~CPBTableIronvale() {
    // Inside a destructor this runs the class's own Shutdown. If the table was shut down before,
    // the lamp pointers are already null and are not deleted twice.
    Shutdown();
}

const DotPicture& CPBTableIronvale::Picture(char which) {
    // Each picture is drawn once, on the first call, and lives until the program ends, so its data
    // pointer may be kept. A letter other than 'A' gives the second picture.
    static const DotPicture a = [] {
        DotPicture p{};
        DotPicture_Frame(p, 0, 0, 127, 31, 1, 3);
        DotPicture_CentredText(p, "GOAL", 6, 4, 3);
        return p;
    }();
    static const DotPicture b = [] {
        DotPicture p{};
        DotPicture_Box(p, 0, 0, 127, 31, 2);
        DotPicture_CentredText(p, "ULTRA", 6, 4, 0);
        return p;
    }();
    return which == 'A' ? a : b;
}

bool CPBTableIronvale::InGoalArea(const CVector3& p) {
    const float dx = p.x - ironvale::kGoalCentre.x, dy = p.y - ironvale::kGoalCentre.y,
                dz = p.z - ironvale::kGoalCentre.z;
    // A ball exactly 262 from the centre is outside. One that is 200 off in x and 150 in y gives
    // 62,500 and is inside.
    return dx * dx + dy * dy + dz * dz < ironvale::kGoalRadiusSq;
}

bool CPBTableIronvale::BallInGoalArea(int slot) const {
    const CPBBallBase* ball = slot >= 0 && slot < kPBTableBalls ? mBalls[slot] : nullptr;
    return ball && InGoalArea(ball->GetPosition());
}

int CPBTableIronvale::OnInit() {
    mSoundScript.Create(kWpcShakerBoardReplies, kWpcShakerBoardReplySteps);
    for (int i = 0; i < 4; ++i) {
        char name[32]; // room for any number
        // The objects are RolloverL81 to RolloverL84. One that is not found gives its lamp a null
        // model.
        std::snprintf(name, sizeof name, "RolloverL8%d", i + 1);
        const CPBTableObject* object = FindObject(name);
        auto* lamp = new CPBLamp();
        // The images come in pairs, off first: lamp 0 uses 0x70 and 0x71, lamp 3 uses 0x76 and
        // 0x77. Update sets the state of these lamps.
        lamp->Init(0, object ? object->mModel : nullptr, 0, RomRsid(0x15B1, 0x71 + 2 * i),
                   RomRsid(0x15B1, 0x70 + 2 * i), kPBLampScripted);
        mZoneLamps[size_t(i)] = lamp;
    }
    mMagnet = FindObject("MagnetA");
    for (int i = 0; i < kBlankingPictures; ++i) {
        ResourceRecord* record = nullptr;
        // Picture i is number 4 + i of the package, so the eleven pictures take numbers 4 to 14.
        const RSID rsid = RomRsid(ironvale::kPackage, RSID(4 + i));
        LoadResource(rsid);
        const bool loaded = LookupResource(rsid, &record) && record && record->loaded && record->data;
        DisplayPictureRect rect{};
        std::string reason;
        if (!DisplayPicture_Read(rsid, loaded ? static_cast<const uint8_t*>(record->data) : nullptr,
                                 loaded ? record->unpackedSize : 0, uint32_t(kBlankingPictureBytes), &rect,
                                 &reason)) {
            TableLoad_SetReason("%s", reason.c_str());
            // One bad picture stops the whole start, with the reason kept for the loader. The
            // lamps made above stay in mZoneLamps until Shutdown deletes them.
            return 0;
        }
        // Only the pointer is kept, not a copy, so the resource must stay loaded as long as
        // BlankingPictureShown may run.
        mDmdImages[size_t(i)] = static_cast<const uint8_t*>(record->data);
        mDmdRects[size_t(i)] = rect;
    }
    return 1;
}

int CPBTableIronvale::Shutdown() {
    mSoundScript.Destroy();
    for (CPBLampBase*& lamp : mZoneLamps) {
        delete lamp;
        lamp = nullptr;
    }
    return 1;
}

void CPBTableIronvale::OnNewGame() {
    for (int32_t& delay : gCabinetPresses.perPressDelay) delay = 90;
    gCabinetPresses.delayFrames = 60;
    gStartButtonHold = 150;
    mAddPlayersTimer = 360;
    // Starts the hold in which GameOverGuardAllows refuses a game over; OnFrame counts it down.
    mGameOverHoldMs = kGameOverHoldMs;
}

void CPBTableIronvale::FollowGoalArea() {
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        auto* ball = dynamic_cast<CPBBall*>(mBalls[i]);
        if (!ball || ball->mState != kPBBallInPlay) continue;
        const bool inside = InGoalArea(ball->GetPosition());
        if (inside) {
            // Renewed on each update inside the area and not cleared on leaving, so the ball goes
            // out with the full 2000.
            ball->mBallSoundCooldownMs = 2000;
        } else if (!mInGoalArea[i]) {
            // mInGoalArea remembers which slots were given the area's settings. On the first
            // update outside, the loop falls through once and gives the normal values back; after
            // that the ball is skipped here.
            continue; // a ball the area never took keeps what others gave it
        }
        mInGoalArea[i] = inside;
        ball->mImmovable = inside;
        ball->mFixedPartnerRestitution = inside ? 0.001f : 0.5f;
        ball->mNudgeImmune = inside;
        ball->mControlLock = inside;
        ball->mNotWatchable = inside;
    }
}

int CPBTableIronvale::BlankingPictureShown() const {
    for (int i = 0; i < kBlankingPictures; ++i) {
        const uint8_t* picture = mDmdImages[size_t(i)];
        if (!picture) continue;
        // x1 and y1 are exclusive, and dots outside the rectangle may differ. The first picture
        // that matches wins, so the order of the pictures matters.
        const DisplayPictureRect& r = mDmdRects[size_t(i)];
        bool same = true;
        for (int y = r.y0; y < r.y1 && same; ++y)
            for (int x = r.x0; x < r.x1 && same; ++x)
                same = ironvale::Shade(EMUIO.DmdShades, x, y) == ironvale::Shade(picture, x, y);
        if (same) return i;
    }
    return -1;
}

void CPBTableIronvale::BlankDisplay() {
    switch (BlankingPictureShown()) {
    case 0:
        // A match sets the time anew, so it runs from the last update that found the picture. At
        // 16 ms a frame, 1000 lasts 63 updates.
        mDmdBlankMs = 1000;
        break;
    case 2:
    case 3:
    case 4:
        mDmdBlankMs = 10000;
        break;
    case 8:
    case 9:
    case 10:
        mDmdBlankMs = 2000;
        break;
    case 1:
    case 5:
    case 6:
    case 7:
        // Ends a running blank without starting one: the display is cleared once more in this
        // update, and the subtraction below takes the rest to 0 or less.
        if (mDmdBlankMs > 0) mDmdBlankMs = 1;
        break;
    default:
        break;
    }
    if (mDmdBlankMs <= 0) return;
    mDmdBlankMs -= gFrameTimeMs;
    std::memset(EMUIO.DmdShades, 0, sizeof EMUIO.DmdShades);
}

int CPBTableIronvale::Update() {
    for (int i = 0; i < 4; ++i) {
        CPBLampBase* lamp = mZoneLamps[size_t(i)];
        if (!lamp) continue;
        // Machine lamps 56 to 59 drive zone lamps 0 to 3.
        const int on = IsLampOn(56 + i);
        lamp->state = uint8_t(on ? kPBLampOn : kPBLampOff);
        lamp->value = on;
        lamp->ApplyState();
        lamp->Update();
    }
    // Comes before the base update, so that the balls already carry the area's settings when it
    // runs.
    FollowGoalArea();
    const int updated = CPBWpcTable::Update();
    BlankDisplay();
    return updated;
}

void CPBTableIronvale::OnFrame() {
    UpdateAddPlayers();
    // The floor of 0 matters because GameOverGuardAllows tests for exactly 0: 8 ms left minus a 16
    // ms frame must not become -8.
    mGameOverHoldMs = std::max(0, mGameOverHoldMs - gFrameTimeMs);
}

int CPBTableIronvale::StateShow(int kind, RomStateShow* show) const {
    // (The tilt and the game over wait out their holds.)
    if (kind == kRomStateTilt) return ShowText(kind, "TILT", show, kTiltHoldFrames);
    // The hold is in milliseconds and is turned into frames of 16 ms: 5000 / 16 gives 312.
    if (kind == kRomStateGameOver) return ShowText(kind, "GAME OVER", show, kGameOverHoldMs / 16);
    return CPBWpcTable::StateShow(kind, show);
}

void CPBTableIronvale::FollowGameState() {
    if (gTiltFrames < UINT16_MAX) ++gTiltFrames;
    CPBWpcTable::FollowGameState();
}

void CPBTableIronvale::CheckForGoals(int argument) {
    if (argument != -1) return;
    const bool a = PictureShown(ironvale::kPictureA);
    if (a) Goal(0);
    // Goal 3 needs the same picture as goal 0, but within 120 checks of solenoid 5 coming on.
    if (a && mGoalProgress[3] > 0) Goal(3);
    if (PictureShown(ironvale::kPictureB)) Goal(7);
    // Balls in the goal area are left out of this count, so one held there and one in free play
    // are not enough.
    if (CountActiveBalls() >= 2) Goal(1);
    if (Shows("SKILL SHOT: 30,000,000")) Goal(6);
    if (Shows("GERMANY DEFEATED")) Goal(8);
    if (Shows("YOU WIN !!!")) Goal(9);
    int32_t& varnock = mGoalProgress[2];
    if (varnock == 0 && Shows("VARNOCK")) {
        varnock = 1;
    } else if (varnock == 1) {
        // The award text is looked for before the chain is given up, so it counts even if VARNOCK
        // has gone from the display. If both are missing, the chain starts over.
        if (Shows("AWARDS:")) {
            Goal(2);
            varnock = 0;
        } else if (!Shows("VARNOCK")) {
            varnock = 0;
        }
    }
    if (mGoalProgress[5] > 0) {
        // The step comes before the test, which still gives 120 checks: the last one runs as the
        // count goes from 1 to 0. The magnet only has to pull in one of them.
        --mGoalProgress[5];
        const auto* magnet = dynamic_cast<const CPBMagnet*>(mMagnet);
        if (magnet && magnet->mPulling) Goal(5);
    }
    // Stepped after the picture test above, so the value 120 set by OnSolenoid is good for 120
    // checks.
    if (mGoalProgress[3] > 0) --mGoalProgress[3];
}

void CPBTableIronvale::ResetOwnGoals() {
    mDmdBlankMs = 100;
    mSoundScript.Reset();
}

int CPBTableIronvale::OnSolenoid(int solenoid, int state) {
    if (solenoid == 5 && state == 1) mGoalProgress[3] = 120;
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

int CPBTableIronvale::LaunchBall(CPBBallBase* ball) {
    // Restarts the tilt hold: TiltGuardAllows refuses until FollowGameState has counted 300
    // updates.
    gTiltFrames = 0;
    return CPBWpcTable::LaunchBall(ball);
}

int CPBTableIronvale::CountActiveBalls() {
    int n = 0;
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i] && mBalls[i]->mState == kPBBallInPlay && !BallInGoalArea(i)) ++n;
    return n;
}

int CPBTableIronvale::GetTrackedBall() {
    return TrackBall(
        [this](int i) {
            const int kind = BallKindByState(i);
            // Only a free ball is turned into a held one; other kinds pass through unchanged.
            return kind == kRomBallFree && BallInGoalArea(i) ? kRomBallHeld : kind;
        },
        2, true, &mTrackedBall);
}

int CPBTableIronvale::EndGame(int quiet) {
    if (quiet) mDmdBlankMs = 100;
    CPBWpcTable::EndGame(quiet);
    // Cleared after the base call as well, so that nothing it leaves in the shades stays visible.
    if (quiet) std::memset(EMUIO.DmdShades, 0, sizeof EMUIO.DmdShades);
    return 1;
}

int CPBTableIronvale::FilterSoundCommand(int command) {
    return mSoundScript.Filter(command);
}

int CPBTableIronvale::OnSoundCommand(int command) {
    // Opens the window in which CheckForGoals watches the magnet for goal 5.
    if (command == 115) mGoalProgress[5] = 120;
    if (command == 312 || command == 321 || command == 330 || command == 348 || command == 357) Goal(4);
    return 1;
}

int CPBTableIronvale::CanResetCamera() {
    // Balls lying in the goal area do not count as active, so they do not block a camera reset.
    if (CountActiveBalls() > 0) return 0;
    return TableForm_MultiballCameraOn() ? 0 : 1;
}
