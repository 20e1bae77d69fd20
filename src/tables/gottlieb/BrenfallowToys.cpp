// Brenfallow's own toys: the lid, the trap slow behind the trap door, the direction triggers, the
// Mardle and Worvel figures that wobble on springs, and the plunger-strength and counter displays.
// (The tube, the trap door and the target trap door are the shared ones of DoorToys.h.)

#include "tables/gottlieb/Brenfallow.h"

#include "engine/ResourceArchive.h"
#include "objects/CPBBall.h"
#include "objects/CPBGameCamera.h"
#include "objects/CPBPlunger.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/MeshModel.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/DoorToys.h"
#include "tables/common/ReelToys.h"
#include "tables/common/SoundTriggers.h"
#include "tables/common/TableForms.h"

#include <cmath>

namespace brenfallow {

constexpr RSID kLiftSound = 0x108C0073;
constexpr RSID kDigitBlank = 0x1084006C; // digits 0..9 follow
// A ball must stay off the Worvel figure this long before its next contact counts as a new hit.
constexpr int kWorvelHoldoffMs = 100;

// Null when the current table is of another class or there is none, so the toys test the result
// before use.
CPBTableBrenfallow* Table() {
    return dynamic_cast<CPBTableBrenfallow*>(gCurrentTable);
}

// ---- The lid ----

int LidCreate(CPBUnique* toy) {
    LidState* s = PBUnique_MakeState<LidState>(toy);
    if (!s) return 0;
    s->openSpeed = toy->params[0];
    s->closeSpeed = toy->params[1];
    s->maxOffset = toy->params[2];
    // The rest angle is kept so that later turns are set from it plus the offset and cannot drift.
    s->restY = PBActor_Rotation(toy->GetActor()).y;
    return 1;
}

// The lid can turn back halfway: a change of the solenoid only switches the direction, and
// LidUpdate carries on from the current offset. Repeating the state it has already reached does
// nothing.
int LidSolenoid(CPBUnique* toy, int state, int) {
    LidState* s = PBUnique_State<LidState>(toy);
    if (!s) return 1;
    if (state == 0 && s->state != 0) s->state = 1;
    if (state != 0 && s->state != 2) s->state = 3;
    return 1;
}

// The speeds are per update, not per second. With a speed of 4 and a limit of 10 the offset goes
// 4, 8, then 12 cut to 10, and the lid counts as open.
int LidUpdate(CPBUnique* toy) {
    LidState* s = PBUnique_State<LidState>(toy);
    if (!s) return 1;
    if (s->state == 1) {
        s->offset -= s->closeSpeed;
        if (s->offset < 0.0f) s->offset = 0.0f, s->state = 0;
    } else if (s->state == 3) {
        s->offset += s->openSpeed;
        if (s->offset > s->maxOffset) s->offset = s->maxOffset, s->state = 2;
    }
    CVector3 rotation = PBActor_Rotation(toy->GetActor());
    rotation.y = s->restY + s->offset;
    PBActor_TurnTo(toy->GetActor(), rotation);
    return 1;
}

// Closes the lid at once, without the closing movement, for the reset kinds ReelToys_ResetKind
// accepts.
int LidReset(CPBUnique* toy, int kind) {
    LidState* s = PBUnique_State<LidState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->offset = 0.0f;
    s->state = 0;
    CVector3 rotation = PBActor_Rotation(toy->GetActor());
    rotation.y = s->restY;
    PBActor_TurnTo(toy->GetActor(), rotation);
    return 1;
}

// ---- The trap slow ----

int TrapSlowCreate(CPBUnique* toy) {
    TrapSlowState* s = PBUnique_MakeState<TrapSlowState>(toy);
    if (!s) return 0;
    s->cap = toy->params[0];
    // The squared cap lets the update compare speeds without a square root for balls that are slow
    // enough.
    s->cap2 = s->cap * s->cap;
    // Looked up once, at creation. If the door is not found the pointer stays null and
    // TrapSlowContact never collects a ball.
    s->trapDoor = gCurrentTable ? dynamic_cast<CPBUnique*>(gCurrentTable->FindObject("TrapDoor")) : nullptr;
    return 1;
}

// Only notes the ball; TrapSlowUpdate does the slowing. Nothing is noted unless the door is fully
// open, and the list has room for two entries.
int TrapSlowContact(CPBUnique* toy, ContactRecord* contact) {
    TrapSlowState* s = PBUnique_State<TrapSlowState>(toy);
    const TrapDoorState* door = s ? PBUnique_State<TrapDoorState>(s->trapDoor) : nullptr;
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!door || door->state != kTrapDoorOpen || !ball) return 1;
    if (s->count >= 2) return 0;
    s->balls[s->count++] = ball;
    return 1;
}

int TrapSlowUpdate(CPBUnique* toy) {
    TrapSlowState* s = PBUnique_State<TrapSlowState>(toy);
    if (!s) return 1;
    for (int i = 0; i < s->count; ++i) {
        CPBBall* ball = s->balls[i];
        CVector3 v = ball->GetVelocity();
        const float s2 = v.x * v.x + v.y * v.y + v.z * v.z;
        if (s2 > s->cap2) {
            // The factor comes from the full speed but is applied to x and y alone, so the
            // vertical speed is kept. With a cap of 10, a velocity of (12, 16, 0) has speed 20, so
            // k = 0.5 and it becomes (6, 8, 0).
            const float k = s->cap / std::sqrt(s2);
            v.x *= k;
            v.y *= k;
            PBBall_SetAllVelocities(ball, v);
        }
    }
    // The list lasts for one update. A ball still in the trap is noted again by its next contact,
    // and no ball pointer is kept longer than that.
    s->count = 0;
    return 1;
}

int TrapSlowReset(CPBUnique* toy, int kind) {
    TrapSlowState* s = PBUnique_State<TrapSlowState>(toy);
    if (s && ReelToys_ResetKind(kind) == 2) s->count = 0;
    return 1;
}

// ---- The direction triggers ----

int TriggerCreate(CPBUnique* toy) {
    DirectionTriggerState* s = PBUnique_MakeState<DirectionTriggerState>(toy);
    if (!s) return 0;
    s->direction = int32_t(toy->params[0]);
    s->kind = int32_t(toy->params[1]);
    return 1;
}

int TriggerUpdate(CPBUnique* toy) {
    if (DirectionTriggerState* s = PBUnique_State<DirectionTriggerState>(toy)) PBCountDown(&s->holdoff);
    return 1;
}

// `kind` selects the effect. 6 and 7 switch the sound of exit switch 31 on and off before the
// hold-off, ball or direction is looked at, and 7 does nothing more. The other kinds, and the rest
// of 6, need a ball and no running hold-off.
int TriggerContact(CPBUnique* toy, ContactRecord* contact) {
    DirectionTriggerState* s = PBUnique_State<DirectionTriggerState>(toy);
    CPBTableBrenfallow* table = Table();
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!s || !table) return 1;
    if (s->kind == 6) table->mExitSoundOn = 1;
    if (s->kind == 7) {
        table->mExitSoundOn = 0;
        return 1;
    }
    if (s->holdoff != 0 || !ball) return 1;
    const bool match = SoundTrigger_DirectionMatches(s->direction, ball->GetVelocity());
    // Kind 8 answers both directions: show 1 for a match and show 3 for the opposite case, which
    // ends here without a sound or a hold-off.
    if (s->kind == 8) {
        table->StartLampShow(match ? 1 : 3);
        if (!match) return 1;
    }
    if (!match) return 1;
    // Counts a ball into the lower level, as the entry switches do; switch 31 counts it out again.
    if (s->kind == 5) ++table->mLowerBalls;
    if (s->kind >= 1 && s->kind <= 4) {
        table->StartLampShow(2);
        table->EnterLowerMusic();
    }
    TableSound_PlayImpact(&toy->mSound, 100.0f);
    // One second of hold-off keeps a ball that touches the trigger over several frames from
    // counting more than once.
    s->holdoff = 1000;
    return 1;
}

// ---- The figures ----

void Wobble(FigureState* s) {
    s->tiltSpeed.x += gTableShake[0] * 0.00004f;
    s->tiltSpeed.y += gTableShake[1] * 0.00004f;
    s->tiltSpeed = (s->tiltSpeed - s->tilt * s->stiffness) * s->damping;
    s->tilt = s->tilt + s->tiltSpeed;
    // The turn is rebuilt from the rest orientation each time, so errors do not add up. The tilt
    // is added straight to the quaternion's x and y, which works as a lean only while it is small.
    s->rot = s->restRot;
    s->rot.x += s->tilt.x;
    s->rot.y += s->tilt.y;
    if (s->actor && s->actor->GetTransform()) s->actor->GetTransform()->SetOrientation(s->rot);
    PBActor_PlaceZ(s->actor, s->baseZ + s->lift);
}

// Shared by both figures. The Worvel figure also takes the pop bumper and its rest position,
// because the two rise and sink together.
FigureState* FigureCreate(CPBUnique* toy, bool worvel) {
    FigureState* s = PBUnique_MakeState<FigureState>(toy);
    if (!s) return nullptr;
    const float* p = toy->params;
    s->actor = toy->GetActor();
    s->baseZ = PBActor_Position(s->actor).z;
    s->maxLift = p[0];
    s->liftSpeed = p[3];
    s->restRot = s->rot = PBActor_Orientation(s->actor);
    s->damping = p[4];
    s->stiffness = p[5];
    s->maxSwing = p[6];
    s->speedScale = p[7];
    s->worvel = worvel ? 1 : 0;
    if (worvel) {
        s->bumper = gCurrentTable ? gCurrentTable->FindObject("PopBumperB") : nullptr;
        if (s->bumper) s->bumperRest = PBActor_Position(s->bumper->GetActor());
    }
    return s;
}

int MardleCreate(CPBUnique* toy) {
    return FigureCreate(toy, false) ? 1 : 0;
}

int WorvelCreate(CPBUnique* toy) {
    return FigureCreate(toy, true) ? 1 : 0;
}

// Turns a ball's hit into a push on the spring that Wobble runs. The Worvel figure ignores
// contacts unless it is fully down, so hits on it do not count while it is raised or moving.
int FigureContact(CPBUnique* toy, ContactRecord* contact) {
    FigureState* s = PBUnique_State<FigureState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!s || !ball || (s->worvel && s->liftState != 0)) return 1;
    const CVector3 v = ball->GetVelocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float ux = speed > 0.0f ? v.x / speed : v.x, uy = speed > 0.0f ? v.y / speed : v.y;
    // The strength runs from 0 to 1. With a speedScale of 200 a ball at speed 50 gives 0.25 of
    // maxSwing, and from 200 up the full push. A speedScale of 0 gives no push and avoids the
    // division.
    float f = s->speedScale != 0.0f ? speed / s->speedScale : 0.0f;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    // The axes are crossed because a push along x tips the figure about y, and a push along y tips
    // it about x with the opposite sign.
    s->tiltSpeed.x -= s->maxSwing * uy * f;
    s->tiltSpeed.y += s->maxSwing * ux * f;
    // Repeated hits add up, so the speed is scaled back to length maxSwing. With a limit of 0.04,
    // (0.06, 0.08) has length 0.1 and becomes (0.024, 0.032).
    if (std::fabs(s->tiltSpeed.x) > s->maxSwing || std::fabs(s->tiltSpeed.y) > s->maxSwing) {
        const CVector3& t = s->tiltSpeed;
        const float length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
        if (length != 0.0f) s->tiltSpeed = t * (s->maxSwing / length);
    }
    // A contact whose normal points mostly along z makes no impact sound, though it still moves
    // the figure.
    if (contact && Contact_Normal(*contact).z < 0.8f) {
        const PBSoundDef hit = {1, 30, 31, 0, 0};
        TableSound_PlayImpact(&hit, speed);
    }
    if (s->worvel) {
        CPBTable* table = gCurrentTable;
        // Each ball has its own hold-off, so two balls hitting together in a multiball do not hide
        // each other. Every contact renews the time, so a ball resting against the figure counts
        // once.
        const int which = table && table->mBallCount >= 2 && table->mBalls[1] == ball ? 1 : 0;
        if (s->ballHoldoff[which] == 0)
            if (CPBTableBrenfallow* brenfallow = Table()) brenfallow->CountWorvelHit();
        s->ballHoldoff[which] = kWorvelHoldoffMs;
    }
    return 1;
}

int MardleUpdate(CPBUnique* toy) {
    FigureState* s = PBUnique_State<FigureState>(toy);
    if (!s) return 1;
    // The jackpot blink goes before the hit flash and repeats every ten updates: six in mode 2 (10
    // down to 5), then four in mode 1. It runs until StepRules or a reset clears it.
    if (s->jackpotBlink >= 1) {
        if (--s->jackpotBlink < 1) s->jackpotBlink = 10;
        s->lampMode = s->jackpotBlink < 5 ? 1 : 2;
    } else if (s->hitFlash >= 1) {
        --s->hitFlash;
        CPBTableBrenfallow* table = Table();
        s->lampMode = table && table->mMardleLit ? 2 : 1;
    } else {
        s->lampMode = 0;
    }
    TableForm_SetLampState(toy->mObjectLamp, s->lampMode);
    Wobble(s);
    return 1;
}

int MardleReset(CPBUnique* toy, int) {
    if (FigureState* s = PBUnique_State<FigureState>(toy)) s->hitFlash = s->jackpotBlink = 0;
    return 1;
}

// Moves the bumper by the same lift as the figure. The bumper acts on balls only when the figure
// is fully down, so a raised or moving one cannot kick them.
void PlaceWorvel(FigureState* s) {
    if (s->bumper)
        PBActor_MoveTo(s->bumper->GetActor(), {s->bumperRest.x, s->bumperRest.y, s->bumperRest.z + s->lift});
    PBActor_PlaceZ(s->actor, s->baseZ + s->lift);
    PBActor_RefreshVolume(s->actor);
    if (s->bumper) s->bumper->mAffectsPhysics = s->liftState == 0 ? 1 : 0;
}

int WorvelUpdate(CPBUnique* toy) {
    FigureState* s = PBUnique_State<FigureState>(toy);
    if (!s) return 1;
    // Starting from 20, the lamp is lit for the first nine updates (19 to 11) and dark for the
    // rest.
    if (s->hitFlash >= 1) {
        --s->hitFlash;
        s->lampMode = s->hitFlash > 10 ? 1 : 0;
    } else {
        s->lampMode = 0;
    }
    TableForm_SetLampState(toy->mObjectLamp, s->lampMode);
    // Wobble places the figure with the lift of the previous update; PlaceWorvel below sets the
    // new height once the lift has moved.
    Wobble(s);
    CPBTableBrenfallow* table = Table();
    switch (s->liftState) {
    case 1:
        s->lift -= s->liftSpeed;
        if (s->lift <= 0.0f) s->lift = 0.0f, s->liftState = 0;
        break;
    case 2:
        // Reloading the flash whenever it runs out keeps the lamp blinking for as long as the
        // figure is up.
        if (s->hitFlash == 0) s->hitFlash = 20;
        break;
    case 3:
        s->lift += s->liftSpeed;
        if (s->lift > s->maxLift) s->lift = s->maxLift, s->liftState = 2;
        break;
    default:
        break;
    }
    if (table) table->mLamp72On = s->liftState != 0 ? 1 : 0;
    PlaceWorvel(s);
    for (int32_t& h : s->ballHoldoff) PBCountDown(&h);
    return 1;
}

// Any state but 0 raises the figure and 0 lowers it; WorvelUpdate does the movement. A reversal
// starts from the current height, and a figure already at the requested end stays there without a
// sound.
int WorvelSolenoid(CPBUnique* toy, int state, int) {
    FigureState* s = PBUnique_State<FigureState>(toy);
    if (!s) return 1;
    bool moved = false;
    if (state == 0 && s->liftState != 0) s->liftState = 1, moved = true;
    if (state != 0 && s->liftState != 2) s->liftState = 3, moved = true;
    if (moved) TableSound_PlayResource(kLiftSound, uint32_t(TableSound_EffectsVolume()));
    return 1;
}

// A reset leaves the figure fully raised, so its hits do not count until the solenoid goes to 0
// and it has come down.
int WorvelReset(CPBUnique* toy, int) {
    FigureState* s = PBUnique_State<FigureState>(toy);
    if (!s) return 1;
    s->lift = s->maxLift;
    s->liftState = 2;
    s->hitFlash = 0;
    PlaceWorvel(s);
    if (s->bumper) s->bumper->mAffectsPhysics = 0;
    return 1;
}

// Accepts the solenoid without acting on it, so the Mardle figure never lifts.
int ReturnOneSolenoid(CPBUnique*, int, int) {
    return 1;
}

// ---- The displays ----

struct DisplayState {
    void* materials[3];
    BitmapHeader* digits[11]; // 0..9, then the blank
    CPBPlunger* plunger;
    int32_t shown;
    int32_t blink;
    int32_t which; // the counter: 0 the Mardle count, else the Worvel count
};

DisplayState* DisplayCreate(CPBUnique* toy) {
    DisplayState* s = PBUnique_MakeState<DisplayState>(toy);
    if (!s) return nullptr;
    const auto* model = static_cast<const MeshHeader*>(toy->mModel);
    // Each material is one digit place. Without a model they stay null, and ShowDigit skips them.
    for (int i = 0; i < 3; ++i)
        s->materials[i] = model ? MeshHeader_MaterialRecord(model, uint32_t(i)) : nullptr;
    for (int d = 0; d < 10; ++d)
        s->digits[d] = static_cast<BitmapHeader*>(LoadResource(kDigitBlank + 1 + RSID(d)));
    s->digits[10] = static_cast<BitmapHeader*>(LoadResource(kDigitBlank));
    // No display value is -1, so the first update of the plunger display always draws.
    s->shown = -1;
    return s;
}

// Any digit outside 0..9 selects the blank picture; callers pass -1 to clear a place.
void ShowDigit(DisplayState* s, int material, int digit) {
    BitmapHeader* picture = s->digits[digit >= 0 && digit <= 9 ? digit : 10];
    if (s->materials[material] && picture) MeshMaterial_SetTexture(s->materials[material], 0, picture);
}

int ScoreDisplayCreate(CPBUnique* toy) {
    DisplayState* s = DisplayCreate(toy);
    if (!s) return 0;
    s->plunger = gCurrentTable ? dynamic_cast<CPBPlunger*>(gCurrentTable->FindObject("Plunger")) : nullptr;
    return 1;
}

// Shows the plunger's pull in percent. While message 2 is up, which switch 75 sets and switch 72
// clears, it blinks the strength of the last launch instead.
int ScoreDisplayUpdate(CPBUnique* toy) {
    DisplayState* s = PBUnique_State<DisplayState>(toy);
    CPBTableBrenfallow* table = Table();
    if (!s || !table) return 1;
    int value = 0;
    if (s->plunger && s->plunger->mMaxPull > 0.0f)
        value = int(s->plunger->mPull / s->plunger->mMaxPull * 100.0f);
    value = value < 0 ? 0 : (value > 100 ? 100 : value);
    if (table->mMessage == 2) {
        // Counts 10 down to 1 and starts again: five updates visible (10 to 6), then five hidden.
        if (--s->blink <= 0) s->blink = 10;
        toy->SetVisible(s->blink > 5 ? 1 : 0);
        value = s->plunger ? int(s->plunger->mLastLaunchFraction * 100.0f) : 0;
    } else {
        s->blink = 0;
        toy->SetVisible(1);
    }
    if (value == s->shown) return 1;
    s->shown = value;
    // 100 needs all three places. Smaller values use the first two, with a leading zero, and blank
    // the third: 7 shows as 0, 7, blank.
    if (value == 100) {
        ShowDigit(s, 0, 1);
        ShowDigit(s, 1, 0);
        ShowDigit(s, 2, 0);
    } else {
        ShowDigit(s, 0, value / 10);
        ShowDigit(s, 1, value % 10);
        ShowDigit(s, 2, -1);
    }
    return 1;
}

int CounterDisplayCreate(CPBUnique* toy) {
    DisplayState* s = DisplayCreate(toy);
    if (!s) return 0;
    s->which = int32_t(toy->params[0]);
    return 1;
}

// Draws the hits still to go, as two digits, on every update. The counts belong to the table; this
// toy only reads them.
int CounterDisplayUpdate(CPBUnique* toy) {
    DisplayState* s = PBUnique_State<DisplayState>(toy);
    CPBTableBrenfallow* table = Table();
    if (!s || !table) return 1;
    const int value = s->which ? table->mWorvelCount : table->mMardleCount;
    ShowDigit(s, 0, value / 10);
    ShowDigit(s, 1, value % 10);
    s->shown = value;
    return 1;
}

int LidSet(CPBUnique* toy) {
    return ReelToys_Install(
        toy, {.create = LidCreate, .update = LidUpdate, .solenoid = LidSolenoid, .reset = LidReset});
}
int TrapSlowSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = TrapSlowCreate,
                                  .update = TrapSlowUpdate,
                                  .contact = TrapSlowContact,
                                  .reset = TrapSlowReset});
}
// There is no reset handler, so a running hold-off simply counts out across a reset.
int DirectionTriggerSet(CPBUnique* toy) {
    return ReelToys_Install(toy,
                            {.create = TriggerCreate, .update = TriggerUpdate, .contact = TriggerContact});
}
int MardleSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = MardleCreate,
                                  .update = MardleUpdate,
                                  .contact = FigureContact,
                                  .solenoid = ReturnOneSolenoid,
                                  .reset = MardleReset});
}
int WorvelSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = WorvelCreate,
                                  .update = WorvelUpdate,
                                  .contact = FigureContact,
                                  .solenoid = WorvelSolenoid,
                                  .reset = WorvelReset});
}
int ScoreDisplaySet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = ScoreDisplayCreate, .update = ScoreDisplayUpdate});
}
int CounterDisplaySet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = CounterDisplayCreate, .update = CounterDisplayUpdate});
}

} // namespace brenfallow
