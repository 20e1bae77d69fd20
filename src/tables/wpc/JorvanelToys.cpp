/*
 * Turns a reel with three ball pockets and carries the balls caught in them. A solenoid call only
 * loads a countdown; the update callback does the turning, then derives from the new angle the two
 * opto switches, the pocket that may catch and the pocket that may let go. The contact callback
 * relies on those stored pockets, so catching goes by the angle of the last step. A ball is
 * released once the reel has stood still long enough at a release angle. A second toy passes its
 * contacts to the reel.
 */
#include "tables/wpc/JorvanelToys.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"

#include <cmath>

int32_t gJorvanelReelPulseCount = 0;

namespace jorvanel_toys {

constexpr float kRestAngle = 152.0f;
constexpr float kStep = 4.0f;
// One solenoid pulse runs five updates of 4 degrees each, so 20 degrees of turn.
constexpr int32_t kRunUpdates = 5;
constexpr int32_t kReleaseAfter = 10;
constexpr RSID kMotorSound = RomRsid(3913, 1);

struct Window {
    float from, to;
};

bool InAny(float angle, std::initializer_list<Window> windows) {
    for (const Window& w : windows)
        if (angle >= w.from && angle < w.to) return true;
    return false;
}

// The windows are half open: with {124, 164} an angle of 124 is in and 164 is out.
int PocketOf(float angle, const Window (&windows)[3]) {
    for (int i = 0; i < 3; ++i)
        if (angle >= windows[i].from && angle < windows[i].to) return i;
    return -1;
}

// Needs actor and baseRot to be set already. The pocket fields must agree with the rest angle: 152
// lies in the loading window 124 to 164, so pocket 0 can catch, and in no release window.
void Rest(JorvanelReelState* s) {
    s->runCountdown = 0;
    s->angle = kRestAngle;
    gJorvanelReelPulseCount = 0;
    if (s->actor) PBActor_TurnTo(s->actor, {s->baseRot.x - kRestAngle, s->baseRot.y, s->baseRot.z});
    s->loadingPocket = 0;
    s->releasePocket = -1;
    s->stoppedUpdates = 0;
    for (CPBBall*& ball : s->pockets) ball = nullptr;
}

int Create(CPBUnique* toy) {
    JorvanelReelState* s = PBUnique_MakeState<JorvanelReelState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->baseRot = PBActor_Rotation(s->actor);
    s->baseRot.x += 15.0f;
    s->reelPosition = PBActor_Position(s->actor);
    Rest(s);
    return 1;
}

// A repeated pulse reloads the countdown to five; it does not add to it.
int Solenoid(CPBUnique* toy, int state, int) {
    if (JorvanelReelState* s = PBUnique_State<JorvanelReelState>(toy); s && state == 1)
        s->runCountdown = kRunUpdates;
    return 1;
}

int Contact(CPBUnique* toy, ContactRecord* contact) {
    JorvanelReelState* s = PBUnique_State<JorvanelReelState>(toy);
    // A contact counts only with a pocket at the loading point, and a full pocket keeps the ball
    // it has.
    if (!s || !contact || s->loadingPocket < 0 || s->loadingPocket > 2 || s->pockets[s->loadingPocket])
        return 1;
    CPBBall* ball = Contact_Ball(*contact);
    if (!ball) return 1;
    const int p = s->loadingPocket;
    s->pockets[p] = ball;
    ball->mState = kPBBallCaptive;
    ball->SilenceRollSound();
    const CVector3 at = PBActor_Position(ball->BallActor());
    // Carry rotates from this offset and catch angle, so both have to be taken at the same moment.
    s->pocketOffsets[p] = {at.x - s->reelPosition.x, at.y - s->reelPosition.y, at.z - s->reelPosition.z};
    s->catchAngles[p] = s->angle;
    // Makes the next update start the motor sound again if the reel is still running.
    s->soundOn = 0;
    return 1;
}

// Each position is worked out afresh from the catch offset, so rounding does not add up, and the
// wrap at 360 does no harm because sine and cosine repeat. Caught at 152 with offset y 10, z 0, a
// ball stands at offset y 0, z -10 when the reel reaches 242.
void Carry(JorvanelReelState* s) {
    for (int p = 0; p < 3; ++p) {
        CPBBall* ball = s->pockets[p];
        if (!ball) continue;
        const float t = -(s->angle - s->catchAngles[p]) * float(M_PI) / 180.0f;
        const CVector3& o = s->pocketOffsets[p];
        const float c = std::cos(t), n = std::sin(t);
        ball->SetPosition(s->reelPosition.x + o.x, s->reelPosition.y + o.y * c - o.z * n,
                          s->reelPosition.z + o.y * n + o.z * c);
        PBActor_RefreshVolume(ball->BallActor());
    }
}

int Update(CPBUnique* toy) {
    JorvanelReelState* s = PBUnique_State<JorvanelReelState>(toy);
    if (!s) return 1;
    CSoundManager* sounds = TableSound_GetManager();
    if (!s->soundOn && s->runCountdown != 0 && sounds) sounds->PlayEffectVoice(kMotorSound, -1, nullptr);
    s->soundOn = s->runCountdown != 0;
    if (s->runCountdown == 0) {
        if (sounds) sounds->StopEffectVoice();
        // Every running step zeroes stoppedUpdates, so a pocket that merely passes the release
        // point keeps its ball. The ball goes on the eleventh still update.
        if (s->releasePocket >= 0 && s->releasePocket <= 2 && ++s->stoppedUpdates > kReleaseAfter) {
            if (CPBBall*& ball = s->pockets[s->releasePocket]) {
                ball->mState = kPBBallInPlay;
                ball = nullptr;
            }
        }
    } else {
        --s->runCountdown;
        s->angle += kStep;
        if (s->actor) PBActor_TurnTo(s->actor, {s->baseRot.x - s->angle, s->baseRot.y, s->baseRot.z});
        // The wrap has to come before the switch and pocket lookups, whose windows end at 360.
        if (s->angle >= 360.0f) s->angle -= 360.0f;
        for (int sw : {37, 38}) Emu_SetSwitch(sw, JorvanelReel_SwitchOpen(sw, s->angle) ? 0 : 1);
        s->loadingPocket = JorvanelReel_LoadingPocket(s->angle);
        s->releasePocket = JorvanelReel_ReleasePocket(s->angle);
        s->stoppedUpdates = 0;
        Carry(s);
    }
    gJorvanelReelPulseCount = 0;
    return 1;
}

int Reset(CPBUnique* toy, int kind) {
    if (JorvanelReelState* s = PBUnique_State<JorvanelReelState>(toy); s && ReelToys_ResetKind(kind)) Rest(s);
    return 1;
}

int SlotContact(CPBUnique* toy, ContactRecord* contact) {
    const CPBTable* table = toy->mTable ? toy->mTable : gCurrentTable;
    // The reel is found by its object name and its own handler gets the contact, so the catch
    // rules stand in one place. Without such an object the contact is dropped.
    auto* reel = table ? dynamic_cast<CPBUnique*>(table->FindObject("Reel")) : nullptr;
    if (reel && reel->onActorEvent) reel->onActorEvent(reel, contact);
    return 1;
}

} // namespace jorvanel_toys

int JorvanelReel_LoadingPocket(float angle) {
    // No loading window overlaps a release window, so no angle allows both. Pocket 0 loads from
    // 124 and releases from 308, about half a turn later.
    constexpr jorvanel_toys::Window kLoading[3] = {{124, 164}, {240, 280}, {8, 48}};
    return jorvanel_toys::PocketOf(angle, kLoading);
}

int JorvanelReel_ReleasePocket(float angle) {
    constexpr jorvanel_toys::Window kRelease[3] = {{308, 348}, {68, 108}, {184, 224}};
    return jorvanel_toys::PocketOf(angle, kRelease);
}

// The windows of 38 are those of 37 moved on by 30 degrees. At 140 both read open, at 172 only 38
// does; Update writes 0 for open and 1 for closed.
bool JorvanelReel_SwitchOpen(int switchNumber, float angle) {
    using jorvanel_toys::InAny;
    if (switchNumber == 37)
        return InAny(angle, {{70, 120}, {130, 150}, {190, 210}, {250, 270}, {310, 330}, {10, 30}});
    if (switchNumber == 38)
        return InAny(angle, {{100, 150}, {160, 180}, {220, 240}, {280, 300}, {340, 360}, {40, 60}});
    return false;
}

void JorvanelReelMotorHook(int value) {
    if (value & 8) ++gJorvanelReelPulseCount;
}

int JorvanelReelSet(CPBUnique* toy) {
    using namespace jorvanel_toys;
    return ReelToys_Install(
        toy, {.create = Create, .update = Update, .contact = Contact, .solenoid = Solenoid, .reset = Reset});
}

int JorvanelReelSlotSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.contact = jorvanel_toys::SlotContact});
}
