/*
 * These callbacks animate a plate that throws a held ball back into play, place a captive ball
 * with its bumper, and drive a picture and four tiles from lamps. Each exported Set function
 * installs one toy's callbacks through ReelToys_Install, and the create callback builds the state
 * that the later ones fetch again from the toy. The plate works in two timed stages: its solenoid
 * starts a delay, and the update then asks CPBTableMorvane for the launch and swaps the visible
 * object for a while. The captive ball and bumper lean on shared helpers and add only their own
 * location, ball slot and link name.
 */
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "table/CPBTableObject.h"
#include "table/TableGlobals.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/LampPictureToy.h"
#include "tables/common/ReelToys.h"
#include "tables/other/Morvane.h"

namespace morvane_toys {

constexpr int32_t kLaunchDelayMs = 500;
constexpr int kCaptiveSlot = 5; // the table's sixth ball
constexpr uint32_t kPicturePackage = 0x0E77;
constexpr const char* kTileNames[4] = {"TileBlackA", "TileBlackB", "TileBlackC", "TileBlackD"};

// ---- Metal plate ----

void ShowResting(MorvanePlateState* s, bool resting) {
    // Either linked object may be absent, so each is tested alone and the other still switches.
    if (s->resting) s->resting->SetVisible(resting ? 1 : 0);
    if (s->launched) s->launched->SetVisible(resting ? 0 : 1);
}

CPBTableObject* Linked(const CPBUnique* toy, int i) {
    return gCurrentTable ? gCurrentTable->FindObject(toy->LinkName(i)) : nullptr;
}

// Params 0 to 2 hold the launch velocity and param 3 the time in ms for which the launched object
// shows. That time must be above zero, since PlateUpdate brings the resting object back only while
// swapMs counts down.
int PlateCreate(CPBUnique* toy) {
    MorvanePlateState* s = PBUnique_MakeState<MorvanePlateState>(toy);
    if (!s) return 0;
    s->position = PBActor_Position(toy->GetActor());
    s->velocity = {toy->params[0], toy->params[1], toy->params[2]};
    s->launched = Linked(toy, 2);
    s->resting = Linked(toy, 1);
    s->swapTime = int32_t(toy->params[3]);
    ShowResting(s, true);
    return 1;
}

int PlateUpdate(CPBUnique* toy) {
    MorvanePlateState* s = PBUnique_State<MorvanePlateState>(toy);
    if (!s) return 1;
    // The swap timer runs before the launch delay, so a launch in this update keeps its full swap
    // time instead of losing one frame of it.
    if (s->swapMs > 0) {
        s->swapMs -= gFrameTimeMs;
        if (s->swapMs <= 0) {
            s->swapMs = 0;
            ShowResting(s, true);
        }
    }
    if (s->launchDelayMs > 0) {
        s->launchDelayMs -= gFrameTimeMs;
        if (s->launchDelayMs <= 0) {
            s->launchDelayMs = 0;
            auto* table = dynamic_cast<CPBTableMorvane*>(toy->mTable);
            // The plate changes its look only when a ball really left. With no held ball the delay
            // is spent, and another solenoid pulse is needed to try again.
            if (table && table->LaunchHeldBall(s->position, s->velocity)) {
                ShowResting(s, false);
                s->swapMs = s->swapTime;
            }
        }
    }
    return 1;
}

int PlateSolenoid(CPBUnique* toy, int state, int) {
    MorvanePlateState* s = PBUnique_State<MorvanePlateState>(toy);
    // A further pulse during the delay starts the 500 ms again; it does not queue a second launch.
    if (s && state == 1) s->launchDelayMs = kLaunchDelayMs;
    return 1;
}

int PlateReset(CPBUnique* toy, int kind) {
    MorvanePlateState* s = PBUnique_State<MorvanePlateState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    // Clearing both timers also cancels a launch still pending, which would otherwise fire after
    // the reset.
    s->swapMs = s->launchDelayMs = 0;
    ShowResting(s, true);
    return 1;
}

// ---- Captive ball and bumper ----

int CaptiveCreate(CPBUnique* toy) {
    if (!CaptiveBall_OnCreate(toy)) return 0;
    CaptiveBallState* s = PBUnique_State<CaptiveBallState>(toy);
    // The shared create runs first because it makes the state; the hold position and slot are then
    // set for this table.
    const CPBTableObject* home = gCurrentTable ? gCurrentTable->FindObject("CaptiveBallLocation") : nullptr;
    s->hold = PBActor_Position(home ? home->GetActor() : nullptr);
    s->slot = kCaptiveSlot;
    return 1;
}

int BumperCreate(CPBUnique* toy) {
    return LinkedToy_CreateNamed(toy, "CaptiveBallBack");
}

int Answer1(CPBUnique*) {
    return 1;
}

// ---- Light sequence ----

int SequenceCreate(CPBUnique* toy) {
    const RSID base = RomRsid(kPicturePackage, 0) + RSID(int32_t(toy->params[0]));
    return LampPicture_Create(toy, base, 6);
}

int SequenceUpdate(CPBUnique* toy) {
    const LampPictureState* s = PBUnique_State<LampPictureState>(toy);
    if (!s) return 1;
    // The four lamps form a binary code from 0 to 15, which relies on IsLampOn answering 0 or 1.
    // Lamps 68, 69 and 71 lit give 1 + 2 + 8 = 11, the row with picture 3 and only the last tile
    // at 1.
    const int c = CPBTable::IsLampOn(68) + 2 * CPBTable::IsLampOn(69) + 4 * CPBTable::IsLampOn(70) +
                  8 * CPBTable::IsLampOn(71);
    struct Row {
        int c;
        float tiles[4];
        int picture;
    };
    static constexpr Row kRows[] = {{0, {1, 1, 1, 1}, 0},  {7, {0, 0, 0, 0}, 4},  {11, {0, 0, 0, 1}, 3},
                                    {13, {0, 1, 1, 0}, 2}, {14, {1, 0, 0, 0}, 1}, {15, {0, 0, 0, 0}, 5}};
    // A code without a row, such as 5, keeps the present picture and leaves the tiles as they
    // were.
    int picture = s->index;
    for (const Row& row : kRows) {
        if (row.c != c) continue;
        for (int i = 0; i < 4; ++i)
            if (CPBTableObject* tile = gCurrentTable ? gCurrentTable->FindObject(kTileNames[i]) : nullptr)
                tile->SetActorFloat(row.tiles[i], 1);
        picture = row.picture;
    }
    return LampPicture_Show(toy, picture);
}

} // namespace morvane_toys

int MorvaneMetalPlateSet(CPBUnique* toy) {
    using namespace morvane_toys;
    return ReelToys_Install(toy, {.create = PlateCreate,
                                  .update = PlateUpdate,
                                  .solenoid = PlateSolenoid,
                                  .reset = PlateReset});
}

int MorvaneCaptiveBallSet(CPBUnique* toy) {
    using namespace morvane_toys;
    return ReelToys_Install(toy, {.create = CaptiveCreate,
                                  .update = CaptiveBall_OnUpdate,
                                  .contact = CaptiveBall_OnActorEvent,
                                  .reset = CaptiveBall_OnReset});
}

int MorvaneCaptiveBumperSet(CPBUnique* toy) {
    using namespace morvane_toys;
    return ReelToys_Install(toy, {.create = BumperCreate, .update = Answer1, .contact = CaptiveBumper_OnActorEvent});
}

int MorvaneLightSequenceSet(CPBUnique* toy) {
    using namespace morvane_toys;
    return ReelToys_Install(toy, {.create = SequenceCreate, .update = SequenceUpdate});
}
