#pragma once

#include "objects/CPBBallRendered.h"

#include <cstdint>

class CStaticActor;

// The look of a special ball, twelve 32-bit words as its creator passes them.
struct PBSpecialBallDesc {
    float environmentStrength;
    uint32_t environmentTexture; // texture handle of the ball actor's environment layer
    int32_t unused2;
    int32_t environmentBlendMode;
    int32_t unused4;
    int32_t unused5;
    RSID ballMesh;
    RSID reflectionMesh; // 0: none
    RSID shellMesh;      // 0: none
    float shadowScale;
    float radius; // of the ball and its sphere
    float shadowDrop;
};
static_assert(sizeof(PBSpecialBallDesc) == 48, "a special ball's descriptor is twelve words");

// A ball whose look its creator fixes: its own mesh, an optional reflection (actor 0) and shell
// (actor 4) and a shadow of a given size below it. It is a power ball from its creation, so the
// player's ball choice never changes it.
class CPBBallSpecial : public CPBBallMirrored {
public:
    ~CPBBallSpecial() override;

    // The render settings' strength with the standard ball mesh, no reflection and no shell.
    int Create(CVector3 position, CVector3 startVelocity, float maxSpeed,
               const PBBallRenderDesc* desc) override;
    int Create(CVector3 position, CVector3 startVelocity, float maxSpeed, const PBSpecialBallDesc* desc);

    // The shadow sits the descriptor's drop below the ball.
    void SetPosition(float x, float y, float z) override;
    // Scales the ball actor, the reflection and the shadow (the shadow keeps its descriptor
    // size as the unit); the shell and the sphere keep theirs.
    void SetRadius(float scale) override;
    // The ball's actors only: the shadow keeps its parent.
    void AttachTo(CActor* parent) override;
    // Only -1 acts: a special ball is a power ball from its creation.
    void SetTexture(int index) override;
    // The reflection hangs one diameter below the ball at a fixed faint alpha.
    void UpdateShadow() override;

    void* mReflectionModel = nullptr;
    float mShadowDrop = 0.0f;
};
