#pragma once

#include "objects/CPBBallRendered.h"

// The low-detail ball: the ball mesh shared by every ball of the table inside a shell that turns
// with it (actor 0), a floor reflection (actor 1), a shadow (actor 3) and an attachment.
class CPBBallLow : public CPBBallRendered {
public:
    ~CPBBallLow() override;

    int Create(CVector3 position, CVector3 startVelocity, float maxSpeed,
               const PBBallRenderDesc* desc) override;

    void RenderActors() override;
    void SetDrawPriority(int priority) override;
    void SetVisible(int visible) override;
    // Moves the actors and fades the reflection and the shadow by the height above the floor.
    void SetPosition(float x, float y, float z) override;
    void SetVisualScale(float scale) override;
    void SetTexture(int index) override;
    void SetCustomTexture(RSID texture, float strength) override;
    void UpdateVisuals(CVector3 displacement) override;

    CActor* Shell() const { return mActors[0]; }

    float mEnvStrength = 0.0f;

private:
    // The shell mesh, the ball's and the shell's looks and their textures for shown item i.
    void ShowShellAndTexture(int requested, int shown);
};
