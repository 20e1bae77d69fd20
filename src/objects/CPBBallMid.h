#pragma once

#include "objects/CPBBallRendered.h"

// The medium-detail ball: the ball mesh shared by every ball of the table, two floor reflections
// (actors 0 and 1), a specular shell (actor 3) and a top and a bottom layer (actors 4 and 5)
// whose textures slide with the position.
class CPBBallMid : public CPBBallRendered {
public:
    ~CPBBallMid() override;

    int Create(CVector3 position, CVector3 startVelocity, float maxSpeed,
               const PBBallRenderDesc* desc) override;

    void RenderActors() override;
    // The floor reflections (actors 0 and 1) take the priority; the layers keep theirs.
    void SetDrawPriority(int priority) override;
    void SetVisible(int visible) override;
    void SetPosition(float x, float y, float z) override;
    void SetVisualScale(float scale) override;
    void SetTexture(int index) override;
    // The shared mesh keeps the look of the other balls: only the power-ball flag is set, so the
    // objects treat the ball as the power ball on every quality.
    void SetCustomTexture(RSID texture, float strength) override;
    void UpdateVisuals(CVector3 displacement) override;

    void* mShadowModel = nullptr;
};
