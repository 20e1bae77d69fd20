/*
 * Runs a segment-display machine on top of the shared other-board table, reading most goals and
 * the tilt and initials states from the text its two display rows show. Sound commands carry the
 * rest: pairs of them that arrive within a second mean a game over or a goal, and the filter
 * restarts music that a jingle replaced. Writes to the solenoid port drive the clock toy, whose
 * angle then serves both a goal and the dial drawn on the heads-up display. OnFrame counts down
 * the timers that the solenoid and sound handlers set.
 */
#include "tables/other/Tessmoor.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "engine/Log.h"
#include "engine/ResourceArchive.h"
#include "gui/GUIControlBase.h"
#include "objects/CPBGameCamera.h"
#include "objects/CPBTrap.h"
#include "objects/CPBUnique.h"
#include "platform/BitmapHeader.h"
#include "platform/CPCApp.h"
#include "platform/FrameTiming.h"
#include "platform/RendererApi.h"
#include "table/TableGlobals.h"
#include "table/TableHudLink.h"
#include "table/TableLinks.h"
#include "table/TableLoadReason.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/SoundTriggers.h"
#include "tables/common/Sys11Pieces.h"

#include <algorithm>

TessmoorModule gTessmoor;

namespace tessmoor {

constexpr RSID kPackage = 0x0FF5;
constexpr RSID kDisplayTexture = 0x0FEF0043;
constexpr RSID kMotorSound = 0x0FF80000;
constexpr RSID kDialHand = 0x0FEF0002;
constexpr RSID kDialFace = 0x0FEF0001;
constexpr int32_t kOneSecondMs = 1000;
// Counted in calls of OnFrame, unlike the millisecond times beside it.
constexpr int32_t kDelayedMotorUpdates = 20;
constexpr float kMotorSoundSpeed = 150.0f;

// Each entry is the segment pattern of one display position, compared as a whole word. Entries
// left out at the end of an array are zero. Goal 1 keeps its two rows as separate arrays and tests
// them with Row, while the others are paired by Sys11_Rows.
constexpr uint16_t kGoal1a[16] = {0,      0x220F, 0x2209, 0x1136, 0x0079, 0x0840, 0x2201, 0x2209,
                                  0x0536, 0x0079, 0,      0x4430, 0x0877, 0x0038, 0x003E, 0x0079};
constexpr uint16_t kGoal1b[16] = {0, 0, 0, 0, 0, 0x88E6, 0x003F, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F};
constexpr Sys11TwoRows kGoal2 = Sys11_Rows({0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0, 0x0536, 0x003E, 0x0038,
                                            0x2201, 0x2209, 0x0873, 0x0038, 0x2209, 0x0079, 0x1873},
                                           {0, 0, 0, 0x5500, 0x0866, 0, 0, 0, 0, 0, 0, 0x5500, 0x0866});
constexpr Sys11TwoRows kGoal3 = Sys11_Rows(
    {0, 0x0039, 0x0877, 0x086D, 0x0876, 0, 0x1873, 0x0079, 0x08BD, 0, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D},
    {0, 0, 0, 0, 0, 0, 0x087D, 0x80BF, 0x003F, 0x003F, 0x003F});
constexpr Sys11TwoRows kGoal4 =
    Sys11_Rows({0, 0, 0, 0x0079, 0x5500, 0x2201, 0x1873, 0x0877, 0, 0x2A0F, 0x0877, 0x0038, 0x0038}, {});
constexpr Sys11TwoRows kGoal5 =
    Sys11_Rows({0, 0, 0, 0x083D, 0x1873, 0x2209, 0x0038, 0x0038, 0, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D},
               {0, 0, 0, 0, 0, 0x8086, 0x086D, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F});
constexpr Sys11TwoRows kGoal6 =
    Sys11_Rows({0, 0, 0, 0, 0x0039, 0x003E, 0x0873, 0, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D},
               {0, 0, 0, 0, 0, 0x88DB, 0x086D, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F});
constexpr Sys11TwoRows kGoal7 =
    Sys11_Rows({0, 0, 0, 0x1873, 0x0877, 0x0536, 0x0873, 0, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D},
               {0, 0, 0, 0x086D, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F, 0, 0x0873, 0x2201, 0x08ED});
constexpr Sys11TwoRows kGoal8 =
    Sys11_Rows({0, 0x220F, 0x1873, 0x003F, 0x0873, 0, 0x2201, 0x0877, 0x1873, 0x08BD, 0, 0x2A0F, 0x003F,
                0x1136, 0x003E, 0x086D},
               {0, 0, 0, 0x8086, 0x003F, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F, 0, 0x0873, 0x2201, 0x08ED});
constexpr Sys11TwoRows kGoal9 =
    Sys11_Rows({0, 0, 0, 0, 0x220F, 0x2209, 0x1136, 0x0079, 0x0840, 0x2201, 0x2209, 0x0536, 0x0079},
               {0, 0, 0, 0, 0x0006, 0x88DB, 0x003F, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F});
constexpr uint16_t kTilt[16] = {0, 0, 0x2201, 0x2209, 0x0038, 0x2201, 0,
                                0, 0, 0,      0x2201, 0x2209, 0x0038, 0x2201};
// The initials text: position 7 shows the player (1 to 4).
constexpr uint16_t kInitials[16] = {0x0873, 0x0038, 0x0877, 0x2500, 0x0079, 0x1873, 0, 0x0006,
                                    0,      0,      0,      0x0008, 0x0008, 0x0008, 0, 0};
constexpr uint16_t kInitialsPlayer[4] = {0x0006, 0x085B, 0x084F, 0x0866};

bool Row(const uint16_t* pattern, int row) {
    return CPBTable::MatchAlphaDisplay(pattern, 0, 16, row) != 0;
}

// Tries the same text once for each player, changing only position 7. It works on a copy because
// kInitials is constant and StateShow also uses it.
bool ShowsInitials() {
    uint16_t text[16];
    std::copy(kInitials, kInitials + 16, text);
    for (uint16_t player : kInitialsPlayer) {
        text[7] = player;
        if (Row(text, 0)) return true;
    }
    return false;
}

// The length of this list is repeated as toyCount in the profile, so both must change together.
constexpr PBCallbackSetEntry kToys[] = {{kCBTessmoorMetalPlate, TessmoorMetalPlateSet},
                                        {kCBTessmoorClock, TessmoorClockSet},
                                        {kCBTessmoorSoundTrigger, ImpactSoundTriggerSet}};

constexpr BoardModuleHooks kHooks = {
    {nullptr, TessmoorSolenoidPortHook, nullptr, nullptr}, nullptr, nullptr, nullptr, nullptr};

// The objects its start places the teleport's balls by.
enum : int { kTeleportTrap, kWarpLocation };
// The order must match the enum above, since OnInit picks the names by those indices, and
// objectCount in the profile must match the length.
constexpr TableObjectNeed kObjects[] = {
    {"Trap_Teleport", "the teleport's trap, whose balls leave from the warp location"},
    {"BallWarpLocation", "where the teleport's balls leave from"},
};

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableTessmoor",
            .tableId = 57,
            .cpuRom = RomRsid(kPackage, 0),
            .cpu2Rom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .attractChoices = 5,
            .emuSamples = 4090,
            .defaultNvram = RomRsid(kPackage, 7),
            .toys = kToys,
            .toyCount = 3,
            .boardHooks = &kHooks,
            .switchGoals = 1,
            .objects = kObjects,
            .objectCount = 2},
    .detector = kDetectSegments,
    .segments = {.tilt = kTilt, .positions = 16},
};

} // namespace tessmoor

// Bits 6 and 7 of the port byte are the clock's two lines: 0x40 drives (1, 0), 0x80 drives (0, 1)
// and 0xC0 drives both. The hook is a plain function, so it has to reach the clock through the
// current table; with no clock state the write is ignored.
void TessmoorSolenoidPortHook(int byte) {
    CPBTable* table = gCurrentTable;
    auto* clock = table ? dynamic_cast<CPBUnique*>(table->FindObject("Clock")) : nullptr;
    if (auto* s = PBUnique_State<TessmoorClockState>(clock))
        TessmoorClock_Drive(s, (byte >> 6) & 1, (byte >> 7) & 1);
}

CPBTableTessmoor::CPBTableTessmoor(int) : CPBOtherBoardTable(tessmoor::kProfile) {}

const RomTableProfile& CPBTableTessmoor::Profile() {
    return tessmoor::kProfile.rom;
}

int CPBTableTessmoor::Update() {
    // Only camera type 12 is replaced, so any other view is kept when a second ball comes into
    // play.
    if (CountBallsInPlay() > 1 && mGameCamera && mGameCamera->CurrentCameraType() == 12)
        SelectDefaultCamera(5, 0);
    return CPBOtherBoardTable::Update();
}

int CPBTableTessmoor::OnInit() {
    // Only their places are read: an object of any kind will do.
    const TableObjectNeed& trapNeed = tessmoor::kObjects[tessmoor::kTeleportTrap];
    const TableObjectNeed& warpNeed = tessmoor::kObjects[tessmoor::kWarpLocation];
    CPBTableObject* teleport = FindObject(trapNeed.name);
    CPBTableObject* warp = FindObject(warpNeed.name);
    if (!teleport || !warp) {
        // When both objects are missing, the trap is the one named. Returning 0 makes the
        // initialisation fail.
        TableLoad_SetObjectReason(teleport ? warpNeed.name : trapNeed.name, false);
        return 0;
    }
    // The trap's balls leave from the warp location (its offset is added to the trap's place).
    if (auto* trap = dynamic_cast<CPBTrap*>(teleport)) {
        CVector3 at = {}, from = {};
        warp->GetPosition(&at);
        trap->GetPosition(&from);
        // With the trap at (100, 50, 0) and the warp location at (130, 20, 0) the offset is (30,
        // -30, 0). An object of another kind passes the check above but gets no offset.
        trap->mHoldOffset = at - from;
    }
    SetObjectTexture("VisibleDMD", 1, tessmoor::kDisplayTexture);
    return 1;
}

void CPBTableTessmoor::PlayMotorSound() {
    const PBSoundDef motor = {kPBSoundUnique, int32_t(tessmoor::kMotorSound), int32_t(tessmoor::kMotorSound),
                              0, 0};
    TableSound_PlayImpact(&motor, tessmoor::kMotorSoundSpeed);
}

void CPBTableTessmoor::OnFrame() {
    // Both timers stop at 0 however long the frame was, which the tests for 0 in the sound and
    // solenoid handlers rely on.
    mGameOverWindowMs = std::max(0, mGameOverWindowMs - gFrameTimeMs);
    mMotorHoldOffMs = std::max(0, mMotorHoldOffMs - gFrameTimeMs);
    // A value of 20 plays the sound on the twentieth call and then stays at 0, so one arming gives
    // one sound.
    if (mDelayedMotorSound > 0 && --mDelayedMotorSound == 0) PlayMotorSound();
}

int CPBTableTessmoor::ShowsState(int kind) {
    if (kind == kRomStateInitials) return tessmoor::ShowsInitials();
    // Game over is never answered from the display here; OnSoundCommand sets the machine's flag
    // for it instead.
    return kind == kRomStateTilt ? CPBOtherBoardTable::ShowsState(kind) : 0;
}

int CPBTableTessmoor::StateShow(int kind, RomStateShow* show) const {
    // The game over is two sound commands within a second (OnSoundCommand).
    if (kind == kRomStateGameOver) {
        show->Sound(78).Sound(203);
        return 1;
    }
    if (kind == kRomStateInitials) {
        // The stored text carries player 1 at position 7, one of the four that ShowsInitials
        // accepts.
        show->Row(0, tessmoor::kInitials, 16);
        return 1;
    }
    return CPBOtherBoardTable::StateShow(kind, show);
}

float CPBTableTessmoor::ClockAngle() {
    auto* s = PBUnique_State<TessmoorClockState>(dynamic_cast<CPBUnique*>(FindObject("Clock")));
    return s ? s->angle : 0.0f;
}

void CPBTableTessmoor::CheckForGoals(int s) {
    using namespace tessmoor;
    // Opens a one-second window for goal 0, which OnSoundCommand awards if command 82 arrives
    // before it runs out. The window shrinks only in the polled calls, those with a negative
    // argument.
    if (s == 49) mGoalProgress[0] = kOneSecondMs;
    if (s >= 0) return;
    mGoalProgress[0] = std::max(0, mGoalProgress[0] - gFrameTimeMs);
    if (Row(kGoal1a, 0) && Row(kGoal1b, 1)) Goal(1);
    auto* clock = PBUnique_State<TessmoorClockState>(dynamic_cast<CPBUnique*>(FindObject("Clock")));
    // Goal 1 has a second way besides the display text. The hand moves in steps of 1.8 degrees, so
    // this range takes in motor positions 63, 64 and 65, at 113.4, 115.2 and 117 degrees.
    HeldGoal(1, clock && clock->angle >= 113.0f && clock->angle <= 117.0f, 61);
    if (Sys11_Shows(kGoal2)) Goal(2);
    if (Sys11_Shows(kGoal3)) Goal(3);
    if (Sys11_Shows(kGoal4)) Goal(4);
    // A second way to goal 4, from lamp 8 instead of the display text.
    HeldGoal(4, IsLampOn(8), 151);
    if (Sys11_Shows(kGoal5)) Goal(5);
    if (Sys11_Shows(kGoal6)) Goal(6);
    if (Sys11_Shows(kGoal7)) Goal(7);
    if (Sys11_Shows(kGoal8)) Goal(8);
    if (Sys11_Shows(kGoal9)) Goal(9);
}

void CPBTableTessmoor::ResetOwnGoals() {
    mMotorHoldOffMs = 0;
    mGameOverWindowMs = 0;
    // Forgets the music of the game before, so that a later jingle cannot bring it back.
    gTessmoor.rememberedMusic = 0;
}

// Turns the rapid pulses of solenoid 14 into few sounds. The first pulse plays at once and blocks
// further ones for a second. Each release restarts both that block and the delayed sound, so while
// pulses keep coming nothing more is heard, and 20 updates after the last release the sound plays
// once more.
int CPBTableTessmoor::OnSolenoid(int solenoid, int state) {
    if (solenoid == 14) {
        if (state != 1) {
            mDelayedMotorSound = tessmoor::kDelayedMotorUpdates;
            mMotorHoldOffMs = tessmoor::kOneSecondMs;
        } else if (mMotorHoldOffMs <= 0) {
            PlayMotorSound();
            mMotorHoldOffMs = tessmoor::kOneSecondMs;
        }
    }
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

// Runs before a command is played and can replace it or start music beside it. With music 5 on
// channel 3, command 163 stores 5; if 170 then arrives while 163 is still on that channel, 5 is
// started again and 170 is played as well.
int CPBTableTessmoor::FilterSoundCommand(int c) {
    const int music = RomTable_ChannelCommand(3);
    switch (c) {
    case 163:
        gTessmoor.rememberedMusic = music;
        return c;
    case 170:
    case 92:
    case 169:
    case 173:
    case 174:
        // The test on 163 matters: once other music has taken the channel, it must not be replaced
        // by the remembered one.
        if (music == 163) Emu_PlaySoundCmd(gTessmoor.rememberedMusic, 3, 31);
        return c;
    case 10:
        // Command 10 itself is never passed on; it becomes 8 over music 6 and 7 over anything
        // else.
        return music == 6 ? 8 : 7;
    default:
        return c;
    }
}

// Recognises the game over as 78 followed by 203 within a second. Any other command in between
// closes the window, so 78, 82, 203 does not end the game.
int CPBTableTessmoor::OnSoundCommand(int c) {
    if (c == 78) {
        mGameOverWindowMs = tessmoor::kOneSecondMs;
        return 1;
    }
    if (c == 203) {
        if (mGameOverWindowMs != 0) {
            EmuHW.MachineGameOver = 1;
            EmuHW.MachineEnterInitials = 0;
        }
        // The window is used up by 203 whether or not it was open, so a second 203 needs a new 78.
        mGameOverWindowMs = 0;
        return 1;
    }
    if (c == 82 && mGoalProgress[0] > 0) {
        Goal(0);
        // Closing the window here means that a repeated 82 does not award goal 0 again until event
        // 49 opens it anew.
        mGoalProgress[0] = 0;
    }
    mGameOverWindowMs = 0;
    if (c == 4) EmuHW.MachineEnterInitials = 0;
    return 1;
}

int CPBTableTessmoor::GetTrackedBall() {
    return TrackBall([this](int slot) { return BallKindByState(slot); }, 1, false, &mTrackedBall);
}

int CPBTableTessmoor::DrawHud() {
    CPBOtherBoardTable::DrawHud();
    // Drawn after the base class's display so that the dial lies over it.
    return DrawHudExtras();
}

// Scales the size by the longer screen side and the portrait offsets by the shorter one, so
// turning the screen keeps the scale. On 1920 by 1080 in landscape, with right 1920 and top 40,
// the dial is 160 wide at (1760, 30). On 1080 by 1920 in portrait, a control at (100, 300) of
// width 400 puts it at (595, 200).
CPBTableTessmoor::Dial CPBTableTessmoor::DialPlace(float screenW, float screenH, bool landscape, float right,
                                                   float top, const float* control) {
    const float s1 = std::max(screenW, screenH) / 1920.0f, s2 = std::min(screenW, screenH) / 1080.0f;
    const float size = 160.0f * s1;
    if (landscape) return {right - size, top * 0.75f, size};
    if (!control) return {s2, s2, size};
    return {(control[2] - size) * 0.5f + control[0] + 375.0f * s2, control[1] - 100.0f * s2, size};
}

int CPBTableTessmoor::DrawHudExtras() {
    using namespace tessmoor;
    if (!TableMenu_HudDisplayVisible() && !mEnabled) return 1;
    const float w = float(Renderer_GetTargetWidth()), h = float(Renderer_GetTargetHeight());
    float left = 0.0f, top = 0.0f;
    GetLayoutOffset(&left, &top);
    // The link is a function that may not be set, and the container or its control may be missing
    // as well; DialPlace then gets null and uses its fixed corner place.
    GUIControlBase* hud = PBHudLink().hudContainer ? PBHudLink().hudContainer() : nullptr;
    GUIControlBase* lcd = hud ? hud->FindControlByName("LCD HUD") : nullptr;
    const float control[3] = {lcd ? lcd->mLeft : 0.0f, lcd ? lcd->mTop : 0.0f,
                              lcd ? lcd->mRight - lcd->mLeft : 0.0f};
    // The layout offset is added to the screen width to get the right edge, which only the
    // landscape case uses.
    const Dial d = DialPlace(w, h, gLandscapeLayout != 0, left + w, top, lcd ? control : nullptr);
    const float half = d.size * 0.5f;
    // The hand is drawn first and the face over it. The hand is placed by the dial's centre, the
    // face by its corner. Each picture is skipped on its own if it does not load.
    if (auto* hand = static_cast<BitmapHeader*>(LoadResource(kDialHand))) {
        BitmapQuad q = {hand,   0,      0, float(hand->width), float(hand->height), d.x + half, d.y + half,
                        d.size, d.size, 0};
        // The picture is unturned at a clock angle of 28 degrees, so the starting angle of 19.8
        // draws it at -8.2.
        DrawBitmapQuadRotated(&q, ClockAngle() - 28.0f);
    }
    if (auto* face = static_cast<BitmapHeader*>(LoadResource(kDialFace))) {
        BitmapQuad q = {face, 0, 0, float(face->width), float(face->height), d.x, d.y, d.size, d.size, 0};
        DrawBitmapQuad(&q);
    }
    return 1;
}
