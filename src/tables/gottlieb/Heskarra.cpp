/*
 * Runs the table's lights, music, initials entry and goals, together with the callbacks of its
 * three toys. Update drives the table: after the base update it steps the lights and picks the
 * music, and while the base reports running it also counts the timers down and makes the per-frame
 * goal pass. The flip-book toys reach the table through gCurrentTable and share mVoskelActive with
 * it, which is how a moving figure chooses the music. Goals often need two events: a switch or
 * sound command starts a counter, and a later command or display text must come before it runs
 * out.
 */
#include "tables/gottlieb/Heskarra.h"

#include "boards/GSys3.h"
#include "emu/core/EmuHW.h"
#include "engine/Random.h"
#include "engine/ResourceArchive.h"
#include "objects/CPBBall.h"
#include "objects/CPBGameCamera.h"
#include "objects/CPBTrap.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/BitmapHeader.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "platform/RendererApi.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "scene/CVisibleObject.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ExtBridge.h"
#include "tables/common/ReelToys.h"

#include <cmath>
#include <cstring>

namespace heskarra {

constexpr RSID kPackage = 0x1508;
constexpr RSID kSounds = 0x150B;
constexpr RSID kLadder = 0x15100000;
constexpr RSID kFlipBookModels = 0x15040000;
// The hold-off is counted in updates and the plunged ball in milliseconds, so only the first
// changes in length with the frame rate.
constexpr int kLaunchHoldOffFrames = 300;
constexpr int kPlungedBallMs = 4000;

constexpr PBCallbackSetEntry kToys[] = {
    {kCBHeskarraHole, HoleSet}, {kCBHeskarraVoskel, FlipBookSet}, {kCBHeskarraPopBumperVoskel, WobbleSet}};

// toyCount has to be kept equal to the number of entries in kToys.
constexpr GottliebTableProfile kProfile = {
    .rom = {.className = "CPBTableHeskarra",
            .tableId = 100,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 5389,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kRomFreeCamStandard,
            .launchSound = RomRsid(kSounds, 2),
            .startPressMs = 125,
            .toys = kToys,
            .toyCount = 3,
            .addPlayers = 1},
    .board = kGottliebSys3,
    .schedule = {.gaps = {180, 60, 60}, .length = 50, .addPlayersDelay = 420},
    .forms = kGtbDrainClearsInitials | kGtbShutdownRatio | kGtbPlungerCamera | kGtbMusicFade | kGtbGiAtStart |
             kGtbAlphaHud,
    .camera = kGtbCameraNoActiveBall,
};

// The second row starts right behind the first: 0x29 + 20 characters = 0x3D.
constexpr uint32_t kRow1 = 0x29, kRow2 = 0x3D;

// Compares raw bytes, so padding spaces count and a text must fill the row exactly. A smaller
// count tests only the start of the row.
bool Row(uint32_t address, const char* text, int count = 20) {
    return RomTable_MemoryMatches(GSys3_Memory, address, reinterpret_cast<const uint8_t*>(text), count) != 0;
}

// The heskarra table whose flag a flip-book figure sets; null while another table is current.
int32_t* FlipBookFlag(int index) {
    auto* table = dynamic_cast<CPBTableHeskarra*>(gCurrentTable);
    return table && index >= 0 && index < 3 ? &table->mVoskelActive[index] : nullptr;
}

void SetFlipBookFlag(int index, int32_t value) {
    if (int32_t* flag = FlipBookFlag(index)) *flag = value;
}

CSimObject* Transform(CActor* actor) {
    return actor ? actor->GetTransform() : nullptr;
}

// ---- The hole ----

int HoleCreate(CPBUnique* toy) {
    HoleState* s = PBUnique_MakeState<HoleState>(toy);
    if (!s) return 0;
    s->centre = {toy->params[0], toy->params[1], toy->params[2]};
    s->catchChance = int32_t(toy->params[3]);
    s->startRadius = toy->params[4];
    s->radiusStep = toy->params[5];
    s->holdTimeMs = toy->params[6];
    return 1;
}

// The hole is asked whether it is free for this ball before a catch is tried; the contact is
// answered with 1 either way.
int HoleContact(CPBUnique* toy, ContactRecord* contact) {
    HoleState* s = PBUnique_State<HoleState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (s && HoleSwirl_Free(*s, ball)) HoleSwirl_TryCatch(*s, ball);
    return 1;
}

// ---- The flip-book figures ----

int FlipBookCreate(CPBUnique* toy) {
    FlipBookState* s = PBUnique_MakeState<FlipBookState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    // Parameter 0 is the offset of the first model and the other nineteen follow it: 20 gives
    // 0x15040014 to 0x15040027.
    const RSID first = kFlipBookModels + RSID(int32_t(toy->params[0]));
    s->frameTime = int32_t(toy->params[2]);
    const int flag = int(toy->params[3]);
    // An index outside 0 to 2 becomes -1, which SetFlipBookFlag ignores, so such a figure plays
    // without touching the music.
    s->flagIndex = flag >= 0 && flag < 3 ? flag : -1;
    for (int i = 0; i < kFlipBookFrames; ++i) s->frames[i] = LoadResource(first + RSID(i));
    SetFlipBookFlag(s->flagIndex, 0);
    return 1;
}

// The timer is 0 only between runs, so a coil pulse during a run is ignored instead of restarting
// it. frameTime must be at least 1, because FlipBookUpdate does nothing while the timer is below
// 1.
int FlipBookSolenoid(CPBUnique* toy, int state, int) {
    FlipBookState* s = PBUnique_State<FlipBookState>(toy);
    if (s && state == 1 && s->frameTimer == 0) {
        s->frameTimer = s->frameTime;
        SetFlipBookFlag(s->flagIndex, 1);
    }
    return 1;
}

int FlipBookUpdate(CPBUnique* toy) {
    FlipBookState* s = PBUnique_State<FlipBookState>(toy);
    if (!s || s->frameTimer < 1) return 1;
    // Moves on by at most one model per call and drops the overshoot. With a frameTime of 50 and
    // updates of 16 ms the timer goes 34, 18, 2, -14, so a model lasts 64 ms.
    s->frameTimer -= gFrameTimeMs;
    if (s->frameTimer <= 0) {
        ++s->frame;
        s->frameTimer = s->frameTime;
        // After the last model the index returns to 0 and the zero timer marks the toy as idle.
        // The code below still runs in this call, so the figure ends on its first model.
        if (s->frame >= kFlipBookFrames) {
            s->frame = 0;
            s->frameTimer = 0;
            SetFlipBookFlag(s->flagIndex, 0);
        }
    }
    CVisibleModelObject* visible = s->actor ? s->actor->GetVisible() : nullptr;
    if (visible && s->frames[s->frame]) visible->SetModel(static_cast<MeshHeader*>(s->frames[s->frame]));
    return 1;
}

int FlipBookReset(CPBUnique* toy, int) {
    if (FlipBookState* s = PBUnique_State<FlipBookState>(toy)) {
        s->frame = 0;
        s->frameTimer = 0;
        SetFlipBookFlag(s->flagIndex, 0);
    }
    return 1;
}

// ---- The wobbling figure ----

int WobbleCreate(CPBUnique* toy) {
    WobbleState* s = PBUnique_MakeState<WobbleState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->swing.rest = PBActor_Orientation(s->actor);
    s->swing.damping = toy->params[0];
    s->swing.spring = toy->params[1];
    s->kick = toy->params[2];
    return 1;
}

int WobbleUpdate(CPBUnique* toy) {
    WobbleState* s = PBUnique_State<WobbleState>(toy);
    CSimObject* sim = s ? Transform(s->actor) : nullptr;
    if (!sim) return 1;
    // The position is read first and written back after the turn, so that the wobble only changes
    // the orientation.
    const CVector3 p = sim->GetPosition();
    sim->SetOrientation(s->swing.Step());
    sim->SetPosition(p);
    return 1;
}

int WobbleSolenoid(CPBUnique* toy, int state, int) {
    WobbleState* s = PBUnique_State<WobbleState>(toy);
    if (!s || state != 1) return 1;
    // A draw of 0 gives -1 and a draw of 32767 gives +1. The push is added to the velocity left
    // from earlier hits, and the kick is then applied to the sum.
    s->swing.velocity.x += float(RandomNext()) * 2.0f / 32767.0f - 1.0f;
    s->swing.velocity.y += float(RandomNext()) * 2.0f / 32767.0f - 1.0f;
    s->swing.ScaleVelocity(s->kick);
    return 1;
}

int HoleSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = HoleCreate,
                                  .update = HoleSwirl_OnUpdate,
                                  .contact = HoleContact,
                                  .reset = HoleSwirl_OnReset});
}
int FlipBookSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = FlipBookCreate,
                                  .update = FlipBookUpdate,
                                  .solenoid = FlipBookSolenoid,
                                  .reset = FlipBookReset});
}
int WobbleSet(CPBUnique* toy) {
    return ReelToys_Install(toy,
                            {.create = WobbleCreate, .update = WobbleUpdate, .solenoid = WobbleSolenoid});
}

} // namespace heskarra

// The id passed in is not used; the table's number comes from the profile.
CPBTableHeskarra::CPBTableHeskarra(int) : CPBGottliebTable(heskarra::kProfile) {}

const RomTableProfile& CPBTableHeskarra::Profile() {
    return heskarra::kProfile.rom;
}

int CPBTableHeskarra::OnInit() {
    // CheckForGoals needs this object for goal 2 and simply withholds the goal if it is missing or
    // not a trap.
    mTrap = FindObject("Trap");
    mInitialsLatch = 0;
    return 1;
}

// Level 0 is the lit end. If solenoid 30 is on, StepLights fades to dark from here.
void CPBTableHeskarra::OnNewGame() {
    mLightLevel = 0.0f;
    ApplyLightLevel();
}

void CPBTableHeskarra::ResetOwnGoals() {
    // The voice is stopped only if this table's music state was using it, so another sound on it
    // is not cut off when no music was chosen.
    if (mMusicState != -1) {
        mMusicState = -1;
        if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopEffectVoice();
    }
    mPlungedBall = nullptr;
    mPlungedBallMs = 0;
    for (int32_t& flag : mVoskelActive) flag = 0;
    // Lets FilterSoundCommand report one game over; it clears this again when it does.
    mGameOverArm = 1;
}

int CPBTableHeskarra::ShowsState(int kind) {
    // The initials have their own follower (FollowInitials).
    return kind == kRomStateInitials ? 0 : CPBGottliebTable::ShowsState(kind);
}

// The game over is sound command 170; the initials the layer's text (FollowInitials reads it); a
// tilt that the launch's hold-off would not latch is shown after it.
int CPBTableHeskarra::StateShow(int kind, RomStateShow* show) const {
    // LaunchBall sets the hold-off to 300 and Update takes off one per frame, so after 302 frames
    // TiltGuardAllows answers true again. The tilt then still goes through the base class.
    if (kind == kRomStateTilt) show->Wait(heskarra::kLaunchHoldOffFrames + 2);
    if (kind != kRomStateGameOver) return CPBGottliebTable::StateShow(kind, show);
    show->Sound(170);
    return 1;
}

void CPBTableHeskarra::ApplyLightLevel() {
    SetObjectGroupParam(0, mLightLevel);
}

void CPBTableHeskarra::SelectMusic(int state) {
    // Update calls this at each pass; without this test the sound would restart every frame.
    if (state == mMusicState) return;
    mMusicState = state;
    CSoundManager* sounds = TableSound_GetManager();
    if (!sounds) return;
    sounds->StopEffectVoice();
    static constexpr RSID kMusic[3] = {RomRsid(heskarra::kSounds, 0), RomRsid(heskarra::kSounds, 1),
                                       RomRsid(heskarra::kSounds, 5)};
    if (state >= 0 && state < 3) sounds->PlayEffectVoice(kMusic[state], 1, nullptr);
}

void CPBTableHeskarra::StepLights() {
    // Solenoid bit 30 out: the lamp pairs and the playfield lit; on: dark.
    const bool dark = IsSolenoidOn(30) != 0;
    // Only the first two lamps present in each of these groups are driven; empty slots are
    // skipped, and a group beyond the table's count is left out.
    for (int set : {9, 10}) {
        CPBLampSetBase* lamps = set < mLampGroupCount ? mLampGroups[set] : nullptr;
        for (int i = 0, found = 0; lamps && i < kPBLampSetLamps && found < 2; ++i) {
            CPBLampBase* lamp = lamps->lamps[i];
            if (!lamp) continue;
            ++found;
            lamp->state = dark ? kPBLampOff : kPBLampOn;
            lamp->ApplyState();
        }
    }
    EMUIO.GI[0] = dark ? 0 : 8;
    const float target = dark ? 1.0f : 0.0f;
    if (mLightLevel != target) {
        // The fade takes three steps: 0, 0.34, 0.68, then 1.02 cut to 1. The clamp makes the level
        // meet the target exactly, which is what ends the fade.
        mLightLevel += dark ? 0.34f : -0.34f;
        mLightLevel = mLightLevel < 0.0f ? 0.0f : (mLightLevel > 1.0f ? 1.0f : mLightLevel);
        ApplyLightLevel();
    }
}

int CPBTableHeskarra::Update() {
    const int running = CPBTable::Update();
    StepLights();
    const int a = mVoskelActive[0], b = mVoskelActive[1], c = mVoskelActive[2];
    // All three figures together give state 0. Otherwise the middle one decides: a with b gives 1,
    // a with c gives 2, and none gives -1, which is silence.
    SelectMusic(a && b && c ? 0 : (b ? 1 : (a || c ? 2 : -1)));
    UpdateAddPlayers();
    // The lights, music and added players above are followed even when the base update reports not
    // running; the timers and goals below then stand still.
    if (!running) return 0;
    if (mLaunchHoldOff > 0) --mLaunchHoldOff;
    // Forgetting the ball after four seconds is what puts a time limit on goal 2.
    if (mPlungedBallMs > 0) {
        mPlungedBallMs -= gFrameTimeMs;
        if (mPlungedBallMs < 1) {
            mPlungedBallMs = 0;
            mPlungedBall = nullptr;
        }
    }
    LayerFrame();
    FollowInitials();
    FollowGameState();
    CheckForGoals(-1);
    return 1;
}

// The latch raises MachineEnterInitials once per request. If something else clears the flag while
// the text still shows, it is not raised again until the text has gone and come back.
void CPBTableHeskarra::FollowInitials() {
    const bool asking = gGameRunning && Sys3TextShowing(2);
    if (!mInitialsLatch && asking) {
        mInitialsLatch = 1;
        EmuHW.MachineEnterInitials = 1;
    } else if (mInitialsLatch && !asking) {
        mInitialsLatch = 0;
    }
    if (EmuHW.MachineEnterInitials && !asking) EmuHW.MachineEnterInitials = 0;
    // The front end's initials screen is closed only once the flag is down and a ball is in play.
    if (!EmuHW.MachineEnterInitials && TableMenu_CurrentState() == kMenuEnterInitials &&
        CountBallsInPlay() != 0 && gExtBridgeMenuBack)
        gExtBridgeMenuBack();
}

int CPBTableHeskarra::DrawHudExtras() {
    const int32_t w = Renderer_GetTargetWidth(), h = Renderer_GetTargetHeight();
    if (w <= 0 || h <= 0) return 1;
    // The longer side is measured against 1920 and the shorter against 1080, so a portrait screen
    // gets the same size. At 1920 by 1080 the ladder is 96 by 384 and starts at x = 1824 plus the
    // layout offset.
    const float sx = float(w > h ? w : h) / 1920.0f, sy = float(w < h ? w : h) / 1080.0f;
    const float dw = 128.0f * sx * 0.75f, dh = 512.0f * sy * 0.75f;
    float left = 0.0f, top = 0.0f;
    GetLayoutOffset(&left, &top);
    auto draw = [&](RSID rsid) {
        auto* bitmap = static_cast<BitmapHeader*>(LoadResource(rsid));
        if (!bitmap) return;
        BitmapQuad quad = {bitmap, 0.0f, 0.0f, 128.0f, 512.0f, left + float(w) - dw, top, dw, dh, 0};
        DrawBitmapQuad(&quad);
    };
    // The ladder goes first because the lit rungs are drawn over it in the same rectangle. Lamps
    // 91 to 95 select the five bitmaps that follow it.
    draw(heskarra::kLadder);
    for (int rung = 0; rung < 5; ++rung)
        if (IsLampOn(91 + rung)) draw(heskarra::kLadder + 1 + RSID(rung));
    return 1;
}

int CPBTableHeskarra::FilterSoundCommand(int command) {
    command = FilterSys3MusicFade(command);
    // The test uses the command as the music fade filter returned it. Clearing the arm means a
    // repeated 170 cannot report the game over twice before the next ResetOwnGoals.
    if (command == 170 && !EmuHW.MachineGameOver && mGameOverArm) {
        mGameOverArm = 0;
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    return command;
}

int CPBTableHeskarra::OnSoundCommand(int command) {
    if (command == 192) ArmGoalWindow(5, 240);
    if (command == 227) ArmGoalWindow(7, 240);
    // This command gives goal 4 by itself, and goals 6 and 8 as well if their counters from
    // CheckForGoals are still running.
    if (command == 247) {
        Goal(4);
        if (mGoalProgress[6] >= 1) Goal(6);
        if (mGoalProgress[8] >= 1) Goal(8);
    }
    return 1;
}

int CPBTableHeskarra::LaunchBall(CPBBallBase* ball) {
    // Set before the base launch so that the tilt guard already refuses while the launch runs.
    mLaunchHoldOff = heskarra::kLaunchHoldOffFrames;
    return CPBGottliebTable::LaunchBall(ball);
}

// A new release replaces the remembered ball and starts the four seconds again.
int CPBTableHeskarra::OnPlungerRelease(CPBBallBase* ball) {
    mPlungedBall = ball;
    mPlungedBallMs = heskarra::kPlungedBallMs;
    return 1;
}

void CPBTableHeskarra::CheckForGoals(int argument) {
    using heskarra::kRow1;
    using heskarra::kRow2;
    using heskarra::Row;
    // Argument -1 is the per-frame pass from Update. The others are single events that either
    // start a counter of 120 passes, starting it afresh if it still runs, or test the trap.
    switch (argument) {
    case 23:
    case 24:
        mGoalProgress[6] = 120;
        return;
    case 35:
        mGoalProgress[8] = 120;
        return;
    case 21: {
        auto* trap = dynamic_cast<CPBTrap*>(mTrap);
        // The ball in the trap must be the one last plunged, still remembered, and the only one in
        // play.
        if (mPlungedBall && trap && trap->GetTrappedBall() == mPlungedBall && CountBallsInPlay() == 1)
            Goal(2);
        return;
    }
    case -1:
        break;
    default:
        return;
    }
    if (Row(kRow1, "BANJO BONUS= 000000 ") || Row(kRow1, "BANJO BONUS=  000000")) Goal(0);
    if (Row(kRow1, "    YOU ADVANCED    ") && Row(kRow2, "     MULTIPLIER     ")) Goal(1);
    if (Row(kRow1, "  POP BUMPER ROUND  ")) Goal(3);
    // Only the first 12 characters are compared, so the amount behind the equals sign may be
    // anything.
    StepGoalWindow(7, [] { return Row(kRow1, "DORN'S POT =", 12); });
    // The literals are split because a hex escape takes in every hex digit that follows; joined
    // up, the zeros would become part of the escape. The pieces add up to the full row: 16 + 1 + 3
    // = 20.
    if (Row(kRow1, " TIMES 7 -    50"
                   "\xB0"
                   "000") ||
        Row(kRow1, " TIMES 1 -   "
                   "\xB3"
                   "50"
                   "\xB0"
                   "000"))
        Goal(9);
    // The counter drops before the row is read, so the pass that takes it from 1 to 0 can still
    // give the goal.
    if (mGoalProgress[5] >= 1) {
        --mGoalProgress[5];
        if (Row(kRow2, "WATERMELON -  50"
                       "\xB0"
                       "000"))
            Goal(5);
    }
    // These two counters only run down here; OnSoundCommand is where they are tested.
    if (mGoalProgress[6] >= 1) --mGoalProgress[6];
    if (mGoalProgress[8] >= 1) --mGoalProgress[8];
}
