/*
 * Runs a System 11 table's goals, its teleport toy, its lamp panel and above all its music.
 * FilterSoundCommand swaps a request to suit the music playing, holds or drops it, starts the
 * matching script of timed replies, or puts it off for OnFrame to send. That bookkeeping sits in
 * gCorvallen, which the free function Corvallen_Replay shares. OnInit creates the reply player and
 * looks up the magnet and traps that CheckForGoals and OnFrame consult; Shutdown destroys the
 * player. Goals come from segment patterns on the display, combined with the toys, a lamp and time
 * windows.
 */
#include "tables/other/Corvallen.h"

#include "boards/Sys11Board.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "gui/GUIControlBase.h"
#include "objects/CPBBall.h"
#include "objects/CPBMagnet.h"
#include "objects/CPBTrap.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/AudioVoices.h"
#include "platform/Direct3DBase.h"
#include "platform/FrameTiming.h"
#include "platform/RendererApi.h"
#include "scene/CActor.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "table/TableGlobals.h"
#include "table/TableHudLink.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/HudLampStrip.h"
#include "tables/common/ReelToys.h"
#include "tables/common/Sys11Pieces.h"

#include <algorithm>
#include <cmath>

CorvallenModule gCorvallen;

namespace corvallen {

constexpr RSID kPackage = 0x0F78;
constexpr RSID kDisplayTexture = 0x0F720038;
constexpr RSID kTeleportSound = 0x0F7B0003;
constexpr RSID kPanelBitmap = RomRsid(0x0F7F, 0);
constexpr int kMusicChannel = 3;
constexpr int kSwitchWindow = 120;
constexpr int kLampHeldUpdates = 120;
constexpr double kDelaySeconds = 0.5;
constexpr int kNoChannel = -999;

// The sound board's replies (commands in order; 0x200 and 0x100 are the script's control steps).
constexpr SoundEventStep kReplies[] = {
    {1, 60, 0.041824f}, {1, 40, 5.262529f},
    {2, 132, 5.250697f}, {2, 164, 10.469399f}, {2, 512, 0.000001f}, {2, 164, 5.127141f},
    {2, 132, 14.238406f}, {2, 164, 15.562773f}, {2, 512, 0.000001f}, {2, 256, 0.0f},
    {3, 36, 0.042798f},
    {4, 168, 10.463317f}, {4, 168, 15.681436f}, {4, 148, 45.855f}, {4, 172, 47.136879f},
    {4, 152, 48.45295f}, {4, 176, 49.7467f}, {4, 159, 50.724693f}, {4, 180, 52.355019f},
    {4, 160, 53.671295f}, {4, 172, 54.964691f}, {4, 132, 56.284035f}, {4, 132, 58.888485f},
    {4, 132, 61.497311f}, {4, 136, 62.790779f}, {4, 132, 64.107056f}, {4, 256, 0.0f},
    {5, 32, 0.044341f}, {6, 32, 0.044341f},
    {7, 52, 0.043171f},
#define CORVALLEN_BITS(k)                                                                                      \
    {k, 1, 0.013892f}, {k, 2, 0.33693f}, {k, 4, 0.663699f}, {k, 8, 0.989248f}, {k, 16, 1.316068f},           \
        {k, 32, 1.641617f}, {k, 64, 1.968387f}, {k, 128, 2.293936f}, {k, 512, 0.000001f}, {k, 256, 0.0f}
    CORVALLEN_BITS(8),
    {9, 40, 0.041215f}, {10, 56, 0.042966f}, {11, 164, 0.044025f}, {12, 44, 0.041729f},
#define CORVALLEN_THEME(k)                                                                                     \
    {k, 48, 0.033626f}, {k, 132, 4.959676f}, {k, 194, 6.808609f}, {k, 132, 7.431177f}, {k, 194, 9.280113f},   \
        {k, 132, 9.902823f}, {k, 194, 11.7519f}, {k, 132, 12.375684f}, {k, 194, 14.223678f},                  \
        {k, 132, 14.847526f}, {k, 194, 16.694967f}, {k, 132, 17.317881f}, {k, 194, 19.166546f},               \
        {k, 132, 19.789892f}, {k, 194, 21.638609f}, {k, 132, 22.262466f}, {k, 194, 24.111185f},               \
        {k, 132, 24.733116f}, {k, 512, 0.1f}, {k, 194, 1.781486f}, {k, 132, 2.404253f}, {k, 256, -2.0f}
    CORVALLEN_THEME(15),
    CORVALLEN_BITS(64),
    {66, 44, 1.344265f},
    {67, 4, 0.973837f}, {67, 166, 3.926592f},
    {68, 8, 0.040842f}, {68, 203, 0.988942f}, {68, 201, 1.644611f}, {68, 203, 6.207211f},
    {68, 201, 6.862959f}, {68, 203, 11.429131f}, {68, 201, 12.081317f},
    {69, 16, 0.449303f},
    {70, 20, 0.000001f}, {71, 20, 0.000001f}, {72, 20, 0.000001f}, {73, 20, 0.000001f}, {74, 20, 0.000001f},
    {75, 32, 0.044341f},
    {77, 24, 0.667509f}, {78, 36, 0.610247f}, {79, 40, 0.525087f},
    {94, 56, 0.375128f},
    CORVALLEN_THEME(95),
#undef CORVALLEN_BITS
#undef CORVALLEN_THEME
};
// The two macros make 10 and 22 steps and each is used twice, which is 64 of the 119; the other 55
// are written out. Adding or removing a step means changing the number in the assertion as well.
constexpr int kReplyCount = int(sizeof kReplies / sizeof kReplies[0]);
static_assert(kReplyCount == 119, "the sound board's replies are 119 steps");

constexpr uint16_t kG1[16] = {0x0038, 0x2209, 0x083D, 0x0876, 0x2201, 0x1136, 0x2209, 0x1136,
                              0x083D, 0,      0x5036, 0x0876, 0x0079, 0x0079, 0x0038, 0};
constexpr uint16_t kG2[16] = {0, 0x0876, 0x003E, 0x1873, 0x1873, 0x2500, 0, 0x003E,
                              0x0873, 0, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0};
constexpr uint16_t kG3[16] = {0x1873, 0x0877, 0x0536, 0x0873, 0,      0x0038, 0x003F, 0x003F,
                              0x0873, 0,      0x0039, 0x003F, 0x0536, 0x2A0F, 0x003F, 0};
// These two arrays are shorter than a row, so CheckForGoals passes their lengths, 13 and 12,
// instead of the default 16.
constexpr uint16_t kG5Row0[13] = {0, 0, 0x1470, 0x2500, 0x5036, 0x0877, 0x2500, 0, 0x0038, 0x003F, 0x003F, 0x0873, 0};
constexpr uint16_t kG5Row1[12] = {0, 0, 0, 0, 0, 0x0006, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F, 0};
constexpr uint16_t kG6[16] = {0, 0, 0x086D, 0x1470, 0x2500, 0x5036, 0x0877, 0x2500,
                              0, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0, 0};
constexpr uint16_t kG7[16] = {0x001E, 0x0877, 0x0039, 0x1470, 0x0873, 0x003F, 0x2201, 0,
                              0x001E, 0x0877, 0x0039, 0x1470, 0x0873, 0x003F, 0x2201, 0};
constexpr uint16_t kG8[16] = {0, 0, 0, 0, 0x0536, 0x2209, 0x0038, 0x0038, 0x2209, 0x003F, 0x1136, 0, 0, 0, 0, 0};
constexpr uint16_t kG9[16] = {0x2201, 0x0876, 0x0079, 0,      0x1470, 0x2209, 0x1136, 0x083D,
                              0x086D, 0,      0x1873, 0x0877, 0x1136, 0x086D, 0x003F, 0x0536};
constexpr uint16_t kTilt[16] = {0, 0, 0, 0, 0, 0, 0x2201, 0x2209, 0x0038, 0x2201, 0, 0, 0, 0, 0, 0};
constexpr uint16_t kGameOver[16] = {0, 0, 0, 0x083D, 0x0877, 0x0536, 0x0079, 0, 0x003F, 0x4430, 0x0079, 0x1873, 0, 0, 0, 0};
constexpr uint16_t kAttract[16] = {0,      0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0,      0x2209,
                                   0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038, 0x086D, 0};
constexpr uint16_t kPanelRow0[16] = {0x003F, 0x1136, 0x0038, 0x2500, 0,      0x2A6D, 0x0006, 0x08E6,
                                     0x086F, 0x086D, 0,      0x0039, 0x0877, 0x0038, 0x0038, 0};
constexpr uint16_t kPanelRow1[16] = {0,      0x0006, 0x0840, 0x087F, 0x003F, 0x003F, 0x0840, 0x084F,
                                     0x0866, 0x0007, 0x0840, 0x086D, 0x084F, 0x003F, 0x003F, 0};
// Positions in row 1 that DrawHud fills with 0xFFFF while both panel patterns match. Position 10
// is not in the list and keeps its own segments.
constexpr int kPanelLitPositions[] = {7, 8, 9, 11, 12, 13, 14};

// The backbox lamps 0, 1, 2, 3, 5 and 6 over the panel; y from the panel's top in landscape
// (the portrait panel starts 40 texels lower).
constexpr HudStripLamp kPanelLamps[] = {{0, 11, 140, 63, 74}, {1, 97, 139, 63, 74},  {2, 184, 140, 63, 74},
                                        {3, 269, 139, 63, 74}, {5, 356, 140, 63, 74}, {6, 440, 139, 63, 74}};
constexpr HudLampStrip kPanelLandscape = {kPanelBitmap, 512, 128, 96, kPanelLamps, 6};
// Differs from the landscape strip by the 40 texels cut from the top: 128 - 40 = 88 and 96 + 40 =
// 136.
constexpr HudLampStrip kPanelPortrait = {kPanelBitmap, 512, 88, 136, kPanelLamps, 6};
constexpr float kPortraitTop = 40.0f;

bool Row(const uint16_t* pattern, int row, int count = 16) {
    return CPBTable::MatchAlphaDisplay(pattern, 0, count, row) != 0;
}

bool In(int value, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// The music's replacement of commands 65 to 95 (m the music playing).
int ReplaceMusicCommand(int c, int m) {
    switch (c) {
    case 65:
        // Music 4 follows command 67 through the links in PatchRows, so music 4 after request 67
        // still counts as 67, and 65 then becomes 0. After another request, 65 over music 4
        // becomes 4; over music 10 it becomes 7, and over music 5 it stays 65.
        if (m == 4 && gCorvallen.lastRequest == 67) m = 67;
        if (In(m, {1, 3, 4, 7, 9, 14, 65, 68, 70, 71, 72, 73, 74, 77, 78, 79})) return 4;
        if (In(m, {10, 15, 94, 95})) return 7;
        return m == 67 ? 0 : c;
    case 66:
        return In(m, {1, 3, 9, 10, 14, 15, 67, 68, 70, 71, 72, 73, 74, 77, 78, 79, 94, 95}) ? 2 : c;
    case 69:
        return In(m, {1, 3, 9, 10, 14, 15, 68, 70, 71, 72, 73, 74, 77, 78, 79, 94, 95}) ? 11 : c;
    case 79:
        // 512 is the row that PatchRows builds from the continuation of command 9.
        return In(m, {1, 3, 9, 14, 67, 68, 78, 79}) ? 512 : c;
    default:
        return c;
    }
}

// After every reset of the rows: two duck levels, command 512 as command 9's continuation and the
// commands that follow others.
void PatchRows() {
    if (EmuSoundCommand* row = RomTable_SoundRow(207)) row->DuckPercent = 20;
    if (EmuSoundCommand* row = RomTable_SoundRow(55)) row->DuckPercent = 0;
    EmuSoundCommand* nine = RomTable_SoundRow(9);
    EmuSoundCommand* row512 = RomTable_SoundRow(512);
    // Row 512 starts directly with what row 9 would play next, on the same channel and with the
    // same loop and duck level. Both rows must exist; otherwise 512 is left as loaded.
    if (nine && row512) {
        row512->Sample = nine->NextSample;
        row512->Channel = nine->Channel;
        row512->Loop = nine->Loop;
        row512->DuckPercent = nine->DuckPercent;
        row512->StartPosition = 0.0f;
    }
    struct Link {
        int command, next;
    };
    // Each pair is a command and the one that takes over after it, for example 12 and then 2.
    // ReplaceMusicCommand counts on the link from 67 to 4, so change the two together.
    static constexpr Link kLinks[] = {{1, 9},  {3, 4},  {7, 4},  {12, 2}, {65, 4}, {67, 4}, {68, 4},
                                      {69, 11}, {70, 5}, {71, 5}, {72, 5}, {73, 5}, {74, 5}};
    for (const Link& l : kLinks)
        if (EmuSoundCommand* row = RomTable_SoundRow(l.command)) row->NextCommand = l.next;
}

// ---- The teleport ----

int TeleportCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<CorvallenTeleportState>(toy);
    if (!s) return 0;
    CVector3 d = {toy->params[0], toy->params[1], toy->params[2]};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Scales the direction to length 1, so that speedFactor alone sets the change of speed: (0, 3,
    // 4) has length 5 and becomes (0, 0.6, 0.8). A zero vector skips the division and stays zero.
    if (length > 0.0f) d = {d.x / length, d.y / length, d.z / length};
    s->direction = d;
    s->speedFactor = toy->params[3];
    CPBTableObject* to = gCurrentTable ? gCurrentTable->FindObject("TeleportToPos") : nullptr;
    if (to && to->GetActor()) s->target = PBActor_Position(to->GetActor());
    return 1;
}

int TeleportContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<CorvallenTeleportState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!s || !ball) return 1;
    const CVector3 v = ball->GetVelocity();
    // Keeps the ball's speed but not its direction: a velocity of (3, 4, 0) is speed 5, and with a
    // factor of 2 the ball leaves at 10 along the stored direction.
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) * s->speedFactor;
    s->pendingVelocity = {s->direction.x * speed, s->direction.y * speed, s->direction.z * speed};
    // The ball stays where it is for now; TeleportUpdate moves it and clears the pointer, so one
    // contact gives one jump.
    s->pending = ball;
    PlaySoundResource(kTeleportSound, uint32_t(TableSound_EffectsVolume()));
    return 1;
}

int TeleportUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<CorvallenTeleportState>(toy);
    if (!s || !s->pending) return 1;
    s->pending->SetPosition(s->target.x, s->target.y, s->target.z);
    PBBall_SetAllVelocities(s->pending, s->pendingVelocity);
    s->pending = nullptr;
    return 1;
}

constexpr PBCallbackSetEntry kToys[] = {{kCBCorvallenTeleport, CorvallenTeleportSet}};

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableCorvallen",
            .tableId = 51,
            .cpuRom = RomRsid(kPackage, 0),
            .cpu2Rom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 3965,
            .defaultNvram = RomRsid(kPackage, 3),
            .flasherSmoothing = 1,
            .toys = kToys,
            .toyCount = 1,
            .patchSoundRows = PatchRows,
            .switchGoals = 1},
    .detector = kDetectSegments,
    .segments = {.tilt = kTilt, .gameOver = kGameOver, .initials = kAttract, .positions = 16},
    .forms = kOtherMultiballHold,
};

} // namespace corvallen

int CorvallenTeleportSet(CPBUnique* toy) {
    using namespace corvallen;
    return ReelToys_Install(toy, {.create = TeleportCreate, .update = TeleportUpdate, .contact = TeleportContact});
}

void Corvallen_Replay(int) {
    CorvallenModule& m = gCorvallen;
    // While this flag is set, FilterSoundCommand skips the branches that hold or drop music
    // requests. It is cleared after the play call, and clearing replayArmed lets a later held
    // request set a new watch.
    m.replayRunning = 1;
    Emu_PlaySoundCmd(RomTable_BoundCommand(m.lastRequest), corvallen::kMusicChannel, EMU_MAX_VOLUME);
    m.replayArmed = m.pendingRequest = m.replayRunning = 0;
}

CPBTableCorvallen::CPBTableCorvallen(int) : CPBOtherBoardTable(corvallen::kProfile) {}

const RomTableProfile& CPBTableCorvallen::Profile() {
    return corvallen::kProfile.rom;
}

int CPBTableCorvallen::OnInit() {
    using namespace corvallen;
    mReplies.Create(kReplies, kReplyCount, Sys11_SendSoundReply);
    // A missing object, or one of another class, leaves the pointer null, so each use of the
    // magnet and traps tests it first.
    mMagnet = dynamic_cast<CPBMagnet*>(FindObject("HoldwickMagnet"));
    mTrapA = dynamic_cast<CPBTrap*>(FindObject("TrapA"));
    mTrapB = dynamic_cast<CPBTrap*>(FindObject("TrapB"));
    // Exactly one of the two light objects is shown: PlenthLights2 with a single screen,
    // PlenthLights when gMultiScreen is set.
    if (CPBTableObject* lights = FindObject("PlenthLights2")) lights->SetVisible(gMultiScreen == 0 ? 1 : 0);
    if (CPBTableObject* lights = FindObject("PlenthLights")) lights->SetVisible(gMultiScreen != 0 ? 1 : 0);
    SetObjectTexture("VisibleDMD", 1, kDisplayTexture);
    return 1;
}

int CPBTableCorvallen::Shutdown() {
    mReplies.Destroy();
    return 1;
}

void CPBTableCorvallen::OnFrame() {
    using namespace corvallen;
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        auto* ball = dynamic_cast<CPBBall*>(mBalls[i]);
        if (!ball) continue;
        // Both priorities hang on the same height test, so the actor and the ball change over
        // together at 200.
        const bool high = ball->GetPosition().z >= 200.0f;
        if (CActor* actor = ball->BallActor()) actor->mDrawPriority = high ? 2447u : 2452u;
        ball->SetDrawPriority(high ? 2585 : 2598);
    }
    const int active = CountActiveBalls();
    // Two or more active balls count as multiball. So does a single active ball while trap A holds
    // one, unless the camera is in mode 3. The flag is only raised here, not lowered.
    if ((mCameraMode != 3 && active == 1 && mTrapA && mTrapA->GetTrappedBall()) || active > 1) mMultiball = 1;
    CorvallenModule& m = gCorvallen;
    // Sends the command that FilterSoundCommand put off. A delay of 0 means nothing is waiting, so
    // it has to be reset after sending or the command would go out again on every frame.
    if (m.delay > 0.0 && double(GetSecondsSinceStart()) - m.delayStart > m.delay) {
        Emu_PlaySoundCmd(RomTable_BoundCommand(m.delayedCommand), m.delayedChannel, EMU_MAX_VOLUME);
        m.delayedCommand = m.delayedChannel = 0;
        m.delay = m.delayStart = 0.0;
    }
}

void CPBTableCorvallen::CheckForGoals(int argument) {
    using namespace corvallen;
    // A zero or positive argument is a switch number, and switch 32 opens the windows for goals 2
    // and 6. The display checks below run on negative arguments alone.
    if (argument >= 0) {
        if (argument == 32) {
            ArmGoalWindow(2, kSwitchWindow);
            ArmGoalWindow(6, kSwitchWindow);
        }
        return;
    }
    if (mMagnet && mMagnet->mPulling) Goal(0);
    if (mTrapB && mTrapB->GetTrappedBall() && Row(kG1, 0)) Goal(1);
    if (Row(kG5Row0, 0, 13) && Row(kG5Row1, 1, 12)) Goal(5);
    // The display test is passed as a function, leaving StepGoalWindow to decide when to call it.
    StepGoalWindow(2, [] { return Row(kG2, 0); });
    StepGoalWindow(6, [] { return Row(kG6, 0); });
    // Goals 7 and 8 want the same pattern on both rows, so a match on one row is not enough.
    if (Row(kG8, 0) && Row(kG8, 1)) Goal(8);
    if (Row(kG3, 0)) Goal(3);
    if (Row(kG7, 0) && Row(kG7, 1)) Goal(7);
    if (Row(kG9, 0)) Goal(9);
    HeldGoal(4, IsLampOn(23) != 0, kLampHeldUpdates);
}

void CPBTableCorvallen::ResetOwnGoals() {
    // The module outlives the table object, so its held and delayed commands have to be cleared
    // here along with the reply script.
    gCorvallen.Reset();
    mReplies.Reset();
}

// Returns the command to go on with, or 0 when the request is held, dropped or put off. The
// incoming number is kept beside the replaced one because the steps below need both.
int CPBTableCorvallen::FilterSoundCommand(int command) {
    using namespace corvallen;
    CorvallenModule& m = gCorvallen;
    const int incoming = command;
    const int music = Sys11_MusicCommand();
    int c = command;
    if (c == 0) {
        m.pendingRequest = 0;
    } else if (c >= 65 && c <= 95) {
        // For music 1, 3, 7, 8 or 13 this result is used only during a replay, because the
        // branches below return first. The replacement tables still list some of these for that
        // case.
        c = ReplaceMusicCommand(c, music);
        // While music 3 or 7 plays a music request waits for its end; music 1, 8 and 13 take
        // none. Sound effects pass.
        if (!m.replayRunning) {
            if (music == 3 || music == 7) {
                m.pendingRequest = incoming;
                // One watch is enough for the music playing, so a further request updates
                // pendingRequest without setting the watch again.
                if (!m.replayArmed) {
                    m.replayArmed = 1;
                    Emu_SoundEndWatch = {music, 1, Corvallen_Replay};
                }
                return 0;
            }
            if (music == 1 || music == 8 || music == 13) return 0;
        }
    }
    // Records the number as it came in, not its replacement: 65 over music 10 goes on as 7, but
    // lastRequest becomes 65. ReplaceMusicCommand reads this to tell what led to music 4.
    if (incoming >= 65 && incoming <= 79) m.lastRequest = incoming;
    // Looks at the replaced command. Just the rows that play on the music channel start a reply
    // script, so effects leave the running one alone. The reply 0 is sent when that channel's slot
    // already has a key.
    const EmuSoundCommand* row = (c >= 1 && c <= 95) || c == 512 ? RomTable_SoundRow(c) : nullptr;
    if (row && row->Channel == kMusicChannel && mReplies.Get()) {
        mReplies.Start(c);
        if (mReplies.Get()->mSlots[kMusicChannel].Key != 0) Sys11_SendSoundReply(0);
    }
    // These five wait half a second: command, channel and start time are stored, 0 is returned,
    // and OnFrame sends the command later. There is a single place for this, so a newer one
    // replaces the one waiting. The channel is -999 when the row is missing.
    if (c >= 70 && c <= 74) {
        const EmuSoundCommand* delayed = RomTable_SoundRow(c);
        m.delayedCommand = c;
        m.delayedChannel = delayed ? delayed->Channel : kNoChannel;
        m.delay = kDelaySeconds;
        m.delayStart = GetSecondsSinceStart();
        return 0;
    }
    return c;
}

int CPBTableCorvallen::FindHudDisplays() {
    CPBOtherBoardTable::FindHudDisplays();
    // Tested after the base call, since the display may not have been found.
    if (mHudLcdDisplay) {
        mHudLcdDisplay->mColumnsPerRow = 20;
        mHudLcdDisplay->mNumericDotAsBar = 1;
    }
    return 1;
}

int CPBTableCorvallen::DrawHud() {
    using namespace corvallen;
    // Changes the segments before the base class draws, so the filled positions appear in this
    // same frame. The first index is the position, the second the row.
    if (Row(kPanelRow0, 0) && Row(kPanelRow1, 1))
        for (int p : kPanelLitPositions) EMUIO.AlphaSegments[p][1] = 0xFFFF;
    CPBOtherBoardTable::DrawHud();
    // The text display has been drawn by now; this test skips the lamp panel alone when the HUD
    // display is hidden and the table is not enabled.
    if (!TableMenu_HudDisplayVisible() && !mEnabled) return 1;
    auto* bitmap = static_cast<BitmapHeader*>(LoadResource(kPanelBitmap));
    if (!bitmap) return 1;
    const float width = float(Renderer_GetTargetWidth()), height = float(Renderer_GetTargetHeight());
    std::vector<BitmapQuad> quads;
    if (width >= height) {
        // At 1920 by 1080 the scale is 0.8, so the 512 wide panel covers 409.6 pixels and starts
        // at 1510.4, flush with the right edge; its top is at 810.
        const float sx = width / 1920.0f * 0.8f;
        quads = HudLampStrip_Quads(kPanelLandscape, width - 512.0f * sx, height * 0.75f, 0.0f, width, height);
    } else {
        GUIControlBase* hud = PBHudLink().hudContainer ? PBHudLink().hudContainer() : nullptr;
        GUIControlBase* control = hud ? hud->FindControlByName("LCD HUD") : nullptr;
        // Without the control the panel sits at the screen's foot.
        const float left = control ? control->mLeft : 0.0f;
        const float top = control ? control->mTop : height * 0.85f;
        const float across = control ? control->mRight - control->mLeft : width;
        quads = HudLampStrip_Quads(kPanelPortrait, left, top, across, width, height);
        // Relies on the first quad being the panel and skips the top 40 texels of its bitmap,
        // which the portrait layout leaves out.
        quads[0].srcV = kPortraitTop;
    }
    // Each quad is a copy that gets the loaded bitmap just before it is drawn, in list order, so
    // the lamps land on top of the panel.
    for (BitmapQuad quad : quads) {
        quad.bitmap = bitmap;
        DrawBitmapQuad(&quad);
    }
    return 1;
}
