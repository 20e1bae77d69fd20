#pragma once

#include "engine/Vector.h"
#include "objects/CPBBall.h"

#include <cstdint>

class CActor;
class CStaticActor;

constexpr int kPBAttachmentActors = 3;
constexpr int kPBAttachmentFlipBook = 18;

// The extra actors that a special ball texture shows with a ball: rising satellites (kind 1), a
// flip-book ring under it (2), an arrow along its path (3, 4), a shell that carries its rolling
// (5), flashes around it (6), skins (7, 8, 11) and lights (9, 10). Kind 0 shows nothing. The
// high- and low-detail balls own one each; the ball's texture choice sets the kind.
class CPBBallAttachment : public CPBBallAttachmentBase {
public:
    struct Satellite {
        CVector3 position;
        CVector3 rotation; // degrees
        int32_t timer;     // ms (kind 6: updates)
        int32_t delay;     // ms
        float spin;        // degrees per update
    };

    CPBBallAttachment() = default;
    ~CPBBallAttachment() override;
    CPBBallAttachment(const CPBBallAttachment&) = delete;
    CPBBallAttachment& operator=(const CPBBallAttachment&) = delete;

    const char* GetClassName() const { return "CPBBallAttachment"; }
    int GetObjectType() const { return 1; }
    // Parents the ball actor and the three actors to the parent's simulation object (null: none).
    void AttachTo(CActor* parent);

    // The three hidden actors "BallAttachActor1_%d" to "BallAttachActor3_%d" with the ball
    // number, the satellite delays 200, 400 and 600 ms, the flip-book meshes. 1, 0 when the
    // actor pool is used up.
    int Create(int ballNumber, CPBBall* ball, void* ballMesh);
    // The kind's meshes, priorities and start state (the ball's satellite flag is 1 for kind 6
    // only), then SetVisible (1).
    void SetKind(int kind);
    void SetVisible(int visible) override;
    void SetDrawPriority(int priority) override;
    // The kind's motion; timers and animations advance only with animate set.
    int Update(int animate) override;
    void SetParent(CActor* parent) override { AttachTo(parent); }

    CPBBall* ball = nullptr;
    void* ballModel = nullptr;
    void* kindModel = nullptr;
    CActor* ballActor = nullptr;
    int32_t kind = 0;
    CStaticActor* actors[kPBAttachmentActors] = {};
    int32_t visible = 0;
    void* flipBook[kPBAttachmentFlipBook] = {};
    int32_t frame = 0;
    int32_t frameTimer = 0;
    int32_t blinkOn = 0;
    int32_t blinkTimer = 0;
    CQuaternion orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    Satellite satellites[kPBAttachmentActors] = {};

private:
    void UpdateSatellites(const CVector3& p, const CVector3& v, float s2);
    void UpdateFlashes(const CVector3& p, int animate);
    // The blink of kinds 4 and 5: blinkOn flips when the timer runs out (60 to 360 updates).
    void StepBlink();
};
