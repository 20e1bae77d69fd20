/*
 * Applies the rules, sound changes and lighting of one segment-display table on top of
 * CPBIconRowTable. Switches, solenoids and sound commands pass through overrides that update a few
 * flags and then let the event go on, while CheckForGoals awards goals by comparing the display
 * with fixed segment patterns. The solenoid port hook turns port writes into backglass motor steps
 * and a light value in EMUIO.GI[0], which StepLight then follows update by update. The sound rows
 * are edited in place: PatchRows adjusts the set, and ResumeMusicRow rewrites one row each time
 * command 4, 10 or 15 is sent.
 */
#include "tables/other/Arkenfell.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "objects/BallActors.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/SoundTriggers.h"
#include "tables/common/Sys11Pieces.h"

#include <algorithm>

ArkenfellModule gArkenfell;

namespace arkenfell {

constexpr RSID kPackage = 0x1107;
constexpr RSID kDisplayTexture = 0x11020038;
constexpr RSID kIcons = 0x11010070;
constexpr int32_t kShotWindow = 7, kLampGoal = 4;
constexpr float kHighBall = 820.0f;

constexpr uint16_t kGoal2[16] = {0, 0x0071, 0x0079, 0x1873, 0x1873, 0x2209, 0x086D, 0,
                                 0, 0,      0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0};
constexpr uint16_t kGoal3[16] = {0, 0x220F, 0x003F, 0x003E, 0x2A0F, 0x0038, 0x0079, 0,
                                 0, 0,      0x086D, 0x0039, 0x003F, 0x1873, 0x0079, 0};
constexpr uint16_t kGoal5[16] = {0x4C0A, 0x0009, 0x0009, 0x0009, 0x0009, 0x000F, 0x0840, 0,
                                 0,      0x0840, 0x086D, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F};
constexpr uint16_t kGoal6a[16] = {0, 0,      0,      0,      0,      0,      0,      0,
                                  0, 0x086D, 0x0873, 0x0079, 0x0039, 0x2209, 0x0877, 0x0038};
// Seven masks are given and the language sets the other nine to 0, so the default count of 16
// stays inside the array. Goal 6 needs this on row 1 together with kGoal6a on row 0.
constexpr uint16_t kGoal6b[16] = {0x086D, 0x0873, 0x0879, 0x0039, 0x0006, 0x0877, 0x0038};
constexpr uint16_t kGoal7[16] = {0x001E, 0x0877, 0x0039, 0x1470, 0x0873, 0x003F, 0x2201, 0,
                                 0,      0,      0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0};
constexpr uint16_t kGoal8a[16] = {0, 0,      0,      0,      0,      0,      0,      0,
                                  0, 0x0536, 0x2209, 0x0038, 0x0038, 0x2209, 0x003F, 0x1136};
constexpr uint16_t kGoal8b[16] = {0, 0,      0,      0,      0,      0,      0,      0,
                                  0, 0x88DB, 0x003F, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F};
constexpr uint16_t kGoal9[16] = {0, 0, 0x0007, 0,      0x5500, 0,      0,      0,
                                 0, 0, 0x087D, 0x086F, 0x88CF, 0x003F, 0x003F, 0x003F};
constexpr uint16_t kTilt[16] = {0, 0, 0x2201, 0x2209, 0x0038, 0x2201, 0,
                                0, 0, 0,      0x2201, 0x2209, 0x0038, 0x2201};
constexpr uint16_t kOver[16] = {0, 0x0071, 0x1873, 0x0079, 0x0079, 0,      0,
                                0, 0,      0,      0x0873, 0x0038, 0x0877, 0x2500};
constexpr uint16_t kInitials[16] = {0, 0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0,      0,
                                    0, 0x2209, 0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038};
// Has 15 entries, so its caller must pass 15 to Row; the default of 16 would run past the end.
constexpr uint16_t kDone[15] = {0, 0,      0x0876, 0x2209, 0x083D, 0x0876, 0, 0,
                                0, 0x086D, 0x0039, 0x003F, 0x1873, 0x0079, 0};

bool Row(const uint16_t* pattern, int row, int count = 16) {
    return CPBTable::MatchAlphaDisplay(pattern, 0, count, row) != 0;
}

// The music a resumed command carries on with: music m takes row r's continuation (or its sample)
// from the loop position given.
struct Resume {
    int32_t music, row;
    bool sample; // row r's sample rather than its continuation
    float loopAt;
};
// No music appears twice, so at most one entry applies. Music 3 reads row 2 because PatchRows
// gives row 3 the sample of row 2; the two differ in where they loop, 8.825 against 28.13. The
// pairs 8 and 9, 13 and 14 work the same way.
constexpr Resume kResumes[] = {{1, 1, false, 0.0f},    {2, 2, true, 8.825f},  {3, 2, true, 28.13f},
                               {7, 7, false, 0.0f},    {8, 8, true, 8.825f},  {9, 8, true, 28.13f},
                               {11, 11, true, 0.0f},   {12, 12, true, 0.0f},  {13, 13, true, 8.825f},
                               {14, 13, true, 28.13f}, {16, 16, false, 0.0f}, {17, 17, false, 0.0f},
                               {20, 20, true, 8.429f}, {21, 21, true, 9.45f}};

void PatchRows() {
    // Each pair is target, then source: row 3 takes the sample of row 2, row 9 that of row 8, row
    // 14 that of row 13, starting at 18.101. A missing row skips its own pair and not the rest.
    constexpr int kCopies[3][2] = {{3, 2}, {9, 8}, {14, 13}};
    for (const auto& copy : kCopies) {
        EmuSoundCommand* row = RomTable_SoundRow(copy[0]);
        EmuSoundCommand from{};
        if (!row || !RomTable_LoadedSoundRow(copy[1], &from)) continue;
        row->Sample = from.Sample;
        row->Loop = from.Loop;
        row->DuckPercent = from.DuckPercent;
        row->Channel = from.Channel;
        row->StartPosition = 18.101f;
    }
    for (int c : {5, 6})
        if (EmuSoundCommand* row = RomTable_SoundRow(c)) {
            row->Channel = 4;
            row->DuckPercent = 100;
        }
    auto duck = [](int from, int to) {
        for (int c = from; c <= to; ++c)
            if (EmuSoundCommand* row = RomTable_SoundRow(c)) row->DuckPercent = 100;
    };
    duck(142, 150);
    duck(170, 172);
    duck(190, 191);
    duck(196, 196);
    duck(198, 198);
    duck(203, 206);
    duck(220, 221);
    duck(231, 231);
    for (int c = 48; c <= 56; ++c)
        if (EmuSoundCommand* row = RomTable_SoundRow(c)) row->Channel = 1;
}

constexpr PBCallbackSetEntry kToys[] = {{kCBArkenfellWheel, ArkenfellWheelSet},
                                        {kCBArkenfellTrap, ArkenfellTrapSet},
                                        {kCBArkenfellBGWheel, ArkenfellBGWheelSet},
                                        {kCBArkenfellSoundTrigger, FallSoundTriggerSet}};

constexpr BoardModuleHooks kHooks = {
    {nullptr, ArkenfellSolenoidPortHook, nullptr, nullptr}, nullptr, nullptr, nullptr, nullptr};

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableArkenfell",
            .tableId = 65,
            .cpuRom = RomRsid(kPackage, 0),
            .cpu2Rom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 4364,
            .defaultNvram = RomRsid(kPackage, 3),
            .flasherSmoothing = 1,
            .toys = kToys,
            .toyCount = 4,
            .boardHooks = &kHooks,
            .patchSoundRows = PatchRows,
            .switchGoals = 1},
    .detector = kDetectSegments,
    .segments = {.tilt = kTilt, .gameOver = kOver, .initials = kInitials, .positions = 16},
};

constexpr IconRowProfile kRow = {.firstLamp = 56, .count = 8, .firstLitLamp = 57, .icons = kIcons};

} // namespace arkenfell

void ArkenfellSolenoidPortHook(int byte) {
    // Bit 1 works inverted: set it gives 0, clear it gives 8, which StepLight scales to full
    // light. This comes before the lookup, so the light follows the port even when no table or
    // wheel is found.
    EMUIO.GI[0] = (byte & 0x02) ? 0 : 8;
    CPBTable* table = gCurrentTable;
    auto* wheel = table ? dynamic_cast<CPBUnique*>(table->FindObject("BackglassWheel")) : nullptr;
    if (auto* s = PBUnique_State<ArkenfellBGWheelState>(wheel))
        ArkenfellBGWheel_Drive(s, (byte >> 4) & 1, (byte >> 5) & 1);
}

CPBTableArkenfell::CPBTableArkenfell(int) : CPBIconRowTable(arkenfell::kProfile, arkenfell::kRow) {}

const RomTableProfile& CPBTableArkenfell::Profile() {
    return arkenfell::kProfile.rom;
}

// GI value 8 gives a target of 8 * 0.125 = 1.0. From 0 the level then runs 0.34, 0.68, 1.0, and
// back down 0.66, 0.32, 0, so a full change takes three updates; min and max stop it at the
// target.
void CPBTableArkenfell::StepLight() {
    const float target = float(EMUIO.GI[0]) * 0.125f;
    if (target > mLightLevel)
        mLightLevel = std::min(mLightLevel + 0.34f, target);
    else
        mLightLevel = std::max(mLightLevel - 0.34f, target);
    mLightLevel = std::clamp(mLightLevel, 0.0f, 1.0f);
}

int CPBTableArkenfell::Update() {
    StepLight();
    SetObjectsDarkness(1.0f - mLightLevel);
    return CPBIconRowTable::Update();
}

int CPBTableArkenfell::OnInit() {
    CPBIconRowTable::OnInit();
    SetObjectTexture("VisibleDMD", 1, arkenfell::kDisplayTexture);
    return 1;
}

// Starts dark with the light already switched on, so the next updates fade the playfield up. The
// values are set after the base call so that they win over whatever it did.
void CPBTableArkenfell::OnNewGame() {
    CPBIconRowTable::OnNewGame();
    mLightLevel = 0.0f;
    EMUIO.GI[0] = 8;
    SetObjectsDarkness(1.0f);
}

void CPBTableArkenfell::OnFrame() {
    CPBBallBase* first = mBallCount > 0 ? mBalls[0] : nullptr;
    if (auto* ball = dynamic_cast<CPBBall*>(first); ball && ball->mState != kPBBallNone) {
        const bool high = ball->GetPosition().z >= arkenfell::kHighBall;
        PBActor_SetPriority(ball->BallActor(), high ? 2452 : 2652);
        ball->SetDrawPriority(high ? 2598 : 2698);
    }
    CPBIconRowTable::OnFrame();
}

void CPBTableArkenfell::FollowGameState() {
    CPBIconRowTable::FollowGameState();
    // Comes after the base call, so it can withdraw an initials flag that the base has just
    // raised.
    if (EmuHW.MachineEnterInitials && arkenfell::Row(arkenfell::kDone, 0, 15)) EmuHW.MachineEnterInitials = 0;
}

void CPBTableArkenfell::CheckForGoals(int s) {
    using namespace arkenfell;
    if (s == 34) mGoalProgress[kShotWindow] = 60;
    if (s >= 0) return;
    if (Row(kGoal6a, 0) && Row(kGoal6b, 1)) Goal(6);
    if (Row(kGoal3, 0)) Goal(3);
    if (Row(kGoal2, 0)) Goal(2);
    if (Row(kGoal5, 0)) Goal(5);
    if (Row(kGoal8a, 0) && Row(kGoal8b, 1)) Goal(8);
    // A reference, so the countdown survives in mGoalProgress between calls. Switch 34 sets it to
    // 60, and the text is then tested in up to 60 passes, at 60 down to 1. A match closes the
    // window at once, so one opening gives goal 7 once.
    int32_t& window = mGoalProgress[kShotWindow];
    if (window > 0) {
        if (Row(kGoal7, 0)) {
            Goal(7);
            window = 0;
        }
        window = std::max(0, window - 1);
    }
    HeldGoal(kLampGoal, IsLampOn(16), 121);
    if (CountActiveBalls() == 0 && Row(kGoal9, 0)) Goal(9);
}

void CPBTableArkenfell::ResetOwnGoals() {
    CPBIconRowTable::ResetOwnGoals();
    mSwitch25 = 0;
    mAwardPending = 0;
    gArkenfell.rememberedMusic = 0;
}

// Solenoid 4 and sound command 161 can both lead here, and both callers test mAwardPending first.
// Clearing it means whichever comes second awards nothing.
void CPBTableArkenfell::AwardShot() {
    Goal(1);
    mAwardPending = 0;
    RestorePlayerCamera();
}

// Goal 0 needs switch 28 as the very next closure after 25: 25, 28 awards it, while 25, 30, 28
// does not, because every other closure clears mSwitch25. Openings leave the flags alone.
int CPBTableArkenfell::SetSwitch(int s, int closed) {
    if (closed) {
        if (s == 11) {
            mAwardPending = 1;
            SelectDefaultCamera(12, 1);
            mSwitch25 = 0;
        } else if (s == 25) {
            mSwitch25 = 1;
        } else {
            if (s == 28 && mSwitch25) Goal(0);
            mSwitch25 = 0;
        }
    }
    return CPBIconRowTable::SetSwitch(s, closed);
}

int CPBTableArkenfell::OnSolenoid(int solenoid, int state) {
    if (state == 1 && solenoid == 4 && mAwardPending) AwardShot();
    return CPBIconRowTable::OnSolenoid(solenoid, state);
}

void CPBTableArkenfell::ResumeMusicRow(int c) {
    using namespace arkenfell;
    int m = Sys11_MusicCommand();
    // When the music reported is itself one of the three commands, the lookup uses the music
    // remembered from before. Otherwise a second such command would search kResumes for 4, 10 or
    // 15, find nothing and leave the row without a continuation.
    if (m == 4 || m == 10 || m == 15) m = gArkenfell.rememberedMusic;
    EmuSoundCommand* row = RomTable_SoundRow(c);
    if (row) {
        // The row is reused, so it is emptied first: a music with no entry in kResumes must not
        // inherit the continuation filled in for an earlier one.
        row->NextCommand = 0;
        row->DuckPercent = 0;
        row->Loop = 0;
        row->NextSample = 0;
        row->LoopPosition = 0.0f;
        row->StartPosition = 0.0f;
    }
    for (const Resume& r : kResumes) {
        EmuSoundCommand from{};
        if (r.music != m || !row || !RomTable_LoadedSoundRow(r.row, &from)) continue;
        row->NextSample = r.sample ? from.Sample : from.NextSample;
        row->Loop = from.Loop;
        row->DuckPercent = from.DuckPercent;
        row->Channel = from.Channel;
        row->LoopPosition = r.loopAt;
    }
    gArkenfell.rememberedMusic = m;
}

int CPBTableArkenfell::FilterSoundCommand(int c) {
    if (c == 4 || c == 10 || c == 15) ResumeMusicRow(c);
    if (c == 161 && mAwardPending) AwardShot();
    return c;
}

std::vector<CPBIconRowTable::IconQuad> CPBTableArkenfell::IconLayout(float screenW, float screenH, float,
                                                                     float right, float top, float pictureW,
                                                                     float pictureH, bool highlightLit) {
    const bool landscape = screenW > screenH;
    const float sx = landscape ? screenW / 1920.0f * 0.88f : screenH / 1920.0f;
    const float sy = landscape ? screenH / 1080.0f * 0.88f : screenW / 1080.0f;
    const float w = pictureW * sx * 0.6f, h = pictureH * sy * 0.6f;
    // On a 1920 by 1080 screen a picture 100 wide gets w = 100 * 0.88 * 0.6 = 52.8, and the strip
    // starts 7.75 * 52.8 = 409.2 left of right. Portrait places a single icon instead.
    const float x = landscape ? right - w * 7.75f : right - w, y = top * 0.75f;
    if (!landscape) return {{mHighlight, highlightLit, x, y, w, h}};
    std::vector<IconQuad> icons;
    // With mHighlight at 3, icons 0 to 2 are lit, icon 3 follows highlightLit and the later ones
    // are dark.
    for (int i = 0; i < mRow.count; ++i)
        icons.push_back({i, i == mHighlight ? highlightLit : i < mHighlight, x + w * float(i), y, w, h});
    return icons;
}
