/*
 * Dresses a ball with up to three extra static actors whose look and motion depend on a kind from
 * 1 to 11. Create must come first, since it makes the actors and loads the flip-book meshes that
 * SetKind hands out; SetKind then resets the kind's timers and ends in SetVisible. From there
 * Update reads the ball's velocity and its actor's pose and places the actors to match. The
 * satellite records serve both kind 1, which times them in milliseconds, and kind 6, which counts
 * calls of Update.
 */
#include "objects/CPBBallAttachment.h"

#include "engine/Random.h"
#include "objects/BallActors.h"
#include "platform/FrameTiming.h"
#include "scene/CStaticActor.h"

#include <cmath>
#include <cstdio>

namespace ball_attachment {

constexpr int kFirstFlipBookItem = 13;
constexpr int32_t kFlipBookInterval = 25; // ms at rest
// Compared with a squared speed, so it is reached at a speed of 150.
constexpr float kFlipBookFullSpeed = 22500.0f;
constexpr float kSatelliteBack = 80.0f;
constexpr float kSatelliteRise = 50.0f;
constexpr int32_t kSatelliteLife = 600;
constexpr int32_t kSatellitePause = 200;

struct KindLook {
    int items[kPBAttachmentActors]; // mesh items of package 255, -1 none; item -2: flip-book 0
    int32_t priority;
};

// Kinds 1 to 11.
constexpr KindLook kLooks[11] = {
    {{11, 12, 13}, kPBBallPriorityShell}, {{-2, -1, -1}, kPBBallPriorityFront},
    {{10, -1, -1}, kPBBallPriorityShell}, {{9, -1, -1}, kPBBallPriorityShell},
    {{8, -1, -1}, kPBBallPriorityFront},  {{32, 33, 34}, kPBBallPriorityBall},
    {{35, -1, -1}, kPBBallPriorityFront}, {{36, -1, -1}, kPBBallPriorityFront},
    {{37, -1, -1}, kPBBallPriorityFront}, {{39, -1, -1}, kPBBallPriorityFront},
    {{38, -1, -1}, kPBBallPriorityFront},
};

// Draw priority offsets of actor 1 by kind (kind 1 and 6 move all three).
constexpr int kPriorityOffset[12] = {0, 0, 1, -1, 0, 1, 1, 1, 1, 1, 1, 1};

// The rotation that faces along the vector in the x-y plane.
CVector3 Facing(float x, float y) {
    return {0.0f, 0.0f, CVector3{x, y, 0.0f}.GetHeadingDegrees()};
}

// A stage-0 texture of package 254 on the mesh, only when it differs.
void ShowSkin(void* mesh, int item) {
    const RSID rsid = PBResourceId(kPBBallSkinTextures, item);
    if (mesh && PBMesh_Stage0Id(mesh) != rsid) PBMesh_SetStage0Id(mesh, rsid);
}

} // namespace ball_attachment

CPBBallAttachment::~CPBBallAttachment() {
    // Only the static actors are released here; the ball, its actor and the meshes are merely
    // pointed to.
    for (CStaticActor* actor : actors) PBActor_Release(actor);
}

// The ball's actor goes under the same parent as the attachment's actors, because Update copies
// positions and orientations between them without converting.
void CPBBallAttachment::AttachTo(CActor* parent) {
    PBActor_SetParent(ballActor, parent);
    for (CStaticActor* actor : actors) PBActor_SetParent(actor, parent);
}

int CPBBallAttachment::Create(int ballNumber, CPBBall* owner, void* ballMesh) {
    ball = owner;
    ballModel = ballMesh;
    // Fetched once, so the owner must already have its ball actor when this runs.
    ballActor = owner ? owner->mActors[kPBBallActorSlot] : nullptr;
    int made = 1;
    for (int i = 0; i < kPBAttachmentActors; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "BallAttachActor%d_%d", i + 1, ballNumber);
        actors[i] = PBActor_MakeStatic(nullptr, {name, nullptr, 1.0f, 0, 0, -1, 0, 0});
        // A failed actor does not stop the loop: the rest are still made and the caller learns of
        // it from the 0 returned.
        if (!actors[i]) made = 0;
    }
    kind = 0;
    // Staggered delays of 200, 400 and 600 ms make the satellites of kind 1 set off one after
    // another.
    for (int i = 0; i < kPBAttachmentActors; ++i)
        satellites[i].delay = ball_attachment::kSatellitePause * (i + 1);
    for (int i = 0; i < kPBAttachmentFlipBook; ++i)
        flipBook[i] = LoadResource(PBResourceId(kPBBallMeshPackage, ball_attachment::kFirstFlipBookItem + i));
    return made;
}

void CPBBallAttachment::SetKind(int newKind) {
    using namespace ball_attachment;
    kind = newKind;
    // Written for every kind, so that leaving kind 6 clears the flag again.
    if (ball) ball->mSatellite = newKind == 6 ? 1 : 0;
    if (newKind >= 1 && newKind <= 11) {
        const KindLook& look = kLooks[newKind - 1];
        for (int i = 0; i < kPBAttachmentActors; ++i) {
            const int item = look.items[i];
            // The actor keeps whatever mesh an earlier kind gave it; SetVisible hides it for kinds
            // that use only the first actor.
            if (item == -1) continue;
            void* mesh = item == -2 ? flipBook[0] : LoadResource(PBResourceId(kPBBallMeshPackage, item));
            PBActor_SetMesh(actors[i], mesh);
            PBActor_SetPriority(actors[i], look.priority);
            if (i == 0 && (newKind == 4 || newKind == 5)) kindModel = mesh;
        }
        switch (newKind) {
        case 2:
            frame = 0;
            frameTimer = kFlipBookInterval;
            break;
        case 4:
        case 9:
            blinkOn = 0;
            // A zero timer makes the first animated Update flip the blink at once.
            blinkTimer = 0;
            break;
        case 5:
            blinkOn = 0;
            blinkTimer = 0;
            orientation = PBActor_Orientation(ballActor);
            break;
        case 6:
            for (Satellite& s : satellites) s.timer = RandomRange(10, 90);
            break;
        default:
            break;
        }
    }
    SetVisible(1);
}

void CPBBallAttachment::SetVisible(int v) {
    visible = v;
    // Undoes the 1.5 scale of kind 2, which would otherwise carry over to the next kind.
    PBActor_SetScale(actors[0], 1.0f);
    // Kinds 1 and 6 start hidden even when made visible, because their cycles in Update show each
    // actor in its turn.
    if (v == 0 || kind == 0 || kind == 1 || kind == 6) {
        for (CStaticActor* actor : actors) PBActor_Show(actor, 0);
        return;
    }
    PBActor_Show(actors[0], 1);
    PBActor_Show(actors[1], 0);
    PBActor_Show(actors[2], 0);
    if (kind == 2) PBActor_SetScale(actors[0], 1.5f);
}

void CPBBallAttachment::SetDrawPriority(int priority) {
    if (kind <= 0 || kind > 11) return;
    if (kind == 1 || kind == 6) {
        for (CStaticActor* actor : actors) PBActor_SetPriority(actor, priority + (kind == 6 ? 1 : 0));
        return;
    }
    // With priority 10, kind 3 gets 9, kind 4 gets 10 and kind 2 gets 11. The table is indexed by
    // the kind itself, unlike kLooks, which starts at kind 1.
    PBActor_SetPriority(actors[0], priority + ball_attachment::kPriorityOffset[kind]);
}

// Counts calls, not milliseconds, so the blink rate follows the rate of animated updates.
void CPBBallAttachment::StepBlink() {
    if (--blinkTimer > 0) return;
    blinkOn = 1 - blinkOn;
    blinkTimer = RandomRange(60, 360);
}

// Each satellite alternates between waiting, while its delay is positive, and a 600 ms flight from
// a fixed launch point that no longer follows the ball. s2 is the squared speed.
void CPBBallAttachment::UpdateSatellites(const CVector3& p, const CVector3& v, float s2) {
    using namespace ball_attachment;
    for (int i = 0; i < kPBAttachmentActors; ++i) {
        Satellite& s = satellites[i];
        CStaticActor* actor = actors[i];
        if (s.delay > 0) {
            s.delay -= gFrameTimeMs;
            if (s.delay > 0) continue;
            const float speed = std::sqrt(s2);
            // Scales the velocity to length 80 to launch behind the ball: (30, 40, 0) has speed
            // 50, giving an offset of (48, 64, 0). A ball at rest skips the division by zero.
            s.position = speed > 0.0f ? p - v * (kSatelliteBack / speed) : p;
            s.position.z -= kSatelliteBack;
            s.delay = 0;
            s.timer = 0;
            const int r = RandomNext();
            const int r2 = RandomNext();
            s.rotation = {0.0f, 0.0f, float(r) * 359.0f / 32767.0f};
            s.spin = float(r2) * 6.0f / 32767.0f - 3.0f;
            // Behind a slow ball the satellite stays hidden for this whole flight, though its
            // timer still runs.
            if (s2 > 10.0f) PBActor_Show(actor, visible);
            continue;
        }
        s.timer += gFrameTimeMs;
        if (s.timer < kSatelliteLife) {
            float phase = float(s.timer) / float(kSatelliteLife) * 360.0f;
            if (phase >= 360.0f) phase = 359.999f;
            s.rotation.z += s.spin;
            // One full cosine period lifts it and brings it back: 50 at 150 ms, 100 at 300 ms,
            // near 0 again at 600 ms.
            const float rise = kSatelliteRise * (1.0f - std::cos(phase * kDegToRad));
            PBActor_SetPosition(actor, s.position + CVector3{0.0f, 0.0f, rise});
            PBActor_SetRotation(actor, s.rotation);
        } else {
            PBActor_Show(actor, 0);
            s.delay = kSatellitePause;
        }
    }
}

void CPBBallAttachment::UpdateFlashes(const CVector3& p, int animate) {
    for (CStaticActor* actor : actors) PBActor_SetPosition(actor, p);
    if (!animate) return;
    for (int i = 0; i < kPBAttachmentActors; ++i) {
        Satellite& s = satellites[i];
        // A timer of 10 stays hidden for four updates, shows at 5 down to 1, then hides at 0. The
        // new rotation is set while hidden, so the jump is not seen.
        if (--s.timer <= 0) {
            const CVector3 rotation = {0.0f, float(RandomNext()) * 359.0f / 32767.0f, 180.0f};
            s.timer = RandomRange(10, 90);
            PBActor_Show(actors[i], 0);
            PBActor_SetRotation(actors[i], rotation);
        } else if (s.timer <= 5) {
            PBActor_Show(actors[i], 1);
        }
    }
}

int CPBBallAttachment::Update(int animate) {
    using namespace ball_attachment;
    if (!ball || kind <= 0 || kind > 11) return 1;
    const CVector3 v = ball->mVelocity;
    const float s2 = v.LengthSquared();
    const CVector3 p = ballActor ? ballActor->GetPosition() : ball->GetPosition();
    const bool captive = ball->mState == kPBBallCaptive;
    CStaticActor* first = actors[0];
    switch (kind) {
    case 1:
        if (animate) UpdateSatellites(p, v, s2);
        break;
    case 2:
        if ((animate && s2 > 7.0f) || captive) {
            frameTimer -= gFrameTimeMs;
            if (frameTimer <= 0) {
                float f = s2 / kFlipBookFullSpeed;
                f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
                frame = (frame + 1) % kPBAttachmentFlipBook;
                // Faster balls turn pages sooner: speed 75 gives f = 0.25 and 18 ms, while 150 or
                // more gives 0 and a new page every update.
                frameTimer = int32_t((1.0f - f) * float(kFlipBookInterval));
            }
            PBActor_SetMesh(first, flipBook[frame]);
        }
        PBActor_SetPosition(first, p - CVector3{0.0f, 0.0f, 36.0f});
        // A nearly still ball keeps its last heading, as the direction of a tiny velocity means
        // little.
        if (s2 > 8.0f) PBActor_SetRotation(first, Facing(v.x, -v.y));
        break;
    case 3:
    case 4:
        if (s2 > 10.0f || captive) {
            PBActor_SetRotation(first, Facing(v.x, -v.y));
            PBActor_SetPosition(first, p);
        }
        if (kind == 4 && animate) {
            StepBlink();
            ShowSkin(kindModel, blinkOn ? 17 : 8);
        }
        break;
    case 5: {
        if (animate) {
            StepBlink();
            // One flag picks both skins, so ball and attachment change together.
            ShowSkin(ballModel, 12 + blinkOn);
            ShowSkin(kindModel, 14 + blinkOn);
        }
        const CQuaternion turn = PBActor_Orientation(ballActor);
        QuatMultiply(&orientation, &turn, &orientation); // turn x orientation
        PBActor_SetOrientation(first, orientation);
        // The ball's turn has just been folded into orientation; clearing it here leaves only new
        // rolling for the next update to add, instead of counting the same turn twice.
        PBActor_SetRotation(ballActor, {0.0f, 0.0f, 0.0f});
        PBActor_SetPosition(first, p);
        break;
    }
    case 6:
        UpdateFlashes(p, animate);
        break;
    case 7:
    case 8:
    case 11:
        PBActor_SetPosition(first, p);
        PBActor_SetOrientation(first, PBActor_Orientation(ballActor));
        break;
    case 9:
    case 10:
        // Both signs are reversed compared with kinds 2 to 4, so these face the opposite way.
        if (s2 > 100.0f) PBActor_SetRotation(first, Facing(-v.x, v.y));
        PBActor_SetPosition(first, p);
        if (kind == 9) {
            if (animate && --blinkTimer <= 0) {
                blinkOn = 1 - blinkOn;
                blinkTimer = RandomRange(2, 30);
                // Some of the waits in the blinkOn 0 state are stretched, which breaks the quick
                // flicker with longer pauses.
                if (blinkOn == 0 && RandomRange(1, 10) >= 8) blinkTimer += RandomRange(100, 350);
            }
            ShowSkin(PBActor_Mesh(first), blinkOn ? 22 : 23);
        }
        break;
    default:
        break;
    }
    return 1;
}
