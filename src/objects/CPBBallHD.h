#pragma once

#include "objects/CPBBallRendered.h"
#include "platform/ILighting.h"

// The high-detail ball: its own copy of the ball mesh with the table's environment layer, the
// mirrored ball as its floor reflection (actor 0), a shadow that follows it and an attachment.
class CPBBallHD : public CPBBallMirrored {
public:
    // Frees the mesh copy and releases the ball texture.
    ~CPBBallHD() override;

    int Create(CVector3 position, CVector3 startVelocity, float maxSpeed,
               const PBBallRenderDesc* desc) override;

    void SetPosition(float x, float y, float z) override;
    // The ball's actors, then the shadow and the reflection, follow the parent.
    void AttachTo(CActor* parent) override;
    void SetTexture(int index) override;
    // The reflection fades by the height, at a third of the alpha, its strength with it.
    void UpdateShadow() override;

    LightSet mDefBallLightSet = {};
    LightSet mBallLightSet = {};

private:
    // Steps 8 and 9 of the texture choice: "Def_Ball" (taken once) with its specular colour
    // scaled, installed as light set 0.
    void ApplySpecular(float factor);
};
