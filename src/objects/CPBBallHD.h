#pragma once

#include "objects/CPBBallRendered.h"
#include "platform/ILighting.h"

class CStaticActor;

// The high-detail ball: its own copy of the ball mesh with the table's environment layer, the
// mirrored ball as its floor reflection (actor 0), a shadow that follows it and an attachment.
class CPBBallHD : public CPBBallRendered {
public:
    CPBBallHD();
    // Frees the mesh copy and releases the ball texture.
    ~CPBBallHD() override;

    int Create(CVector3 position, CVector3 startVelocity, float maxSpeed,
               const PBBallRenderDesc* desc) override;

    void RenderActors() override;
    void SetEnvMap(uint32_t texture) override;
    void SetReflection(float value) override;
    float GetReflection() override;
    void SetDrawPriority(int priority) override;
    void SetVisible(int visible) override;
    void SetPosition(float x, float y, float z) override;
    void SetVisualScale(float scale) override;
    void AttachTo(CActor* parent) override;
    void SetTexture(int index) override;
    void SetCustomTexture(RSID texture, float strength) override;
    void UpdateVisuals(CVector3 displacement) override;
    void UpdateShadow() override;

    CActor* Reflection() const { return mActors[0]; }

    float mEnvStrength = 0.0f;
    LightSet mDefBallLightSet = {};
    LightSet mBallLightSet = {};
    CStaticActor* mShadow = nullptr;

private:
    // Steps 8 and 9 of the texture choice: "Def_Ball" (taken once) with its specular colour
    // scaled, installed as light set 0.
    void ApplySpecular(float factor);
};
