#pragma once

#include "objects/CPBBall.h"

#include <cstdint>

class CActor;
class CPBBallAttachment;
class CStaticActor;

// What the ball render qualities and the special ball share on top of the physics ball: the
// ball mesh, the creation steps around their own actors, the attachment they own and the
// release of their actors when they go.
class CPBBallRendered : public CPBBall {
public:
    // Hides the actors and takes their models away (the actor manager keeps the actors until the
    // table unload) and deletes the attachment.
    ~CPBBallRendered() override;

    // The quality's creation: start position, start velocity, maximum speed, render settings
    // (null: all zero). Answers 1.
    virtual int Create(CVector3 position, CVector3 startVelocity, float maxSpeed,
                       const PBBallRenderDesc* desc) = 0;
    int Setup(CVector3 start, CVector3 velocity, float speedLimit, const PBBallRenderDesc& render) override {
        return Create(start, velocity, speedLimit, &render);
    }

    // The ball actor (actor slot 2).
    CActor* BallActor() const { return mActors[kPBBallActorSlot]; }

    // ---- Shared creation steps ----
    // Stores the start values and loads the ball packages first..last under "Ball Assets" and
    // 256..257 under "Ball Reflection Assets" (each range once).
    void LoadBallPackages(CVector3 position, CVector3 startVelocity, float maxSpeed, int first, int last);
    // The ball actor "BallActor%d" with the mesh (the number it took is kept in mBallNumber),
    // with the sphere of radius 72; 0 when the pool is used up.
    int MakeBallActor(void* mesh);
    // Hidden at the start position, the sphere placed, the physics state initialised.
    void FinishCreate();
    // The owned attachment, made with the ball's number and the mesh.
    void MakeAttachment(void* mesh);
    // The ball texture that a new ball starts with (the player's choice or the standard ball).
    void ApplyStartTexture();

    // ---- Texture steps shared by the qualities ----
    // The start of every texture choice: -1 releases the texture group (and with renderGroup the
    // render-texture group) and stops, a power ball stops; otherwise the groups are released
    // and the index recorded. True when the choice goes on.
    bool BeginTextureChoice(int index, bool renderGroup);
    // The plain choice: the texture of the index on the ball mesh.
    void ApplyPlainTexture(int index);
    // Loads 252:index under "Custom Texture" and makes it stage 0 of the mesh (a missing texture
    // leaves the mesh as it was, with a log line).
    static void* ShowBallTexture(void* mesh, int index);
    // Stage 0 of the shadow mesh 255:5: 253:(i - 68) for 68 <= i <= 74, else 254:6.
    static void ShowShadowTexture(int index);

    void* mBallModel = nullptr;
    CPBBallAttachment* mOwnAttachment = nullptr;
    int32_t mBallNumber = -1;
};

// The balls whose floor reflection is the mirrored ball (actor 0), with a shadow of their own
// and the table's environment layer on the ball: the high-detail and the special ball. The shell
// (actor 4) and the attachment are used when the ball has them.
class CPBBallMirrored : public CPBBallRendered {
public:
    // Releases the shadow as the base releases the slotted actors.
    ~CPBBallMirrored() override;

    CActor* Reflection() const { return mActors[0]; }
    CActor* Shell() const { return mActors[4]; }

    void RenderActors() override;
    // The ball actor and the reflection take the environment texture.
    void SetEnvMap(uint32_t texture) override;
    // The ball actor's environment strength.
    void SetReflection(float value) override;
    float GetReflection() override;
    // The reflection and the shadow take the priority, then the attachment.
    void SetDrawPriority(int priority) override;
    void SetVisible(int visible) override;
    // The ball actor and the reflection take the scale, the shadow the scale times its own.
    void SetVisualScale(float scale) override;
    // The texture on the ball mesh, the power-ball flag and the ball actor's strength.
    void SetCustomTexture(RSID texture, float strength) override;
    // Rolling, the reflection turning the other way, and the attachment.
    void UpdateVisuals(CVector3 displacement) override;

    float mEnvStrength = 0.0f;
    CStaticActor* mShadow = nullptr;
    float mShadowScale = 1.0f;
};

// How a texture index sets up the attachment (the attachment table of the texture choice).
struct PBAttachmentChoice {
    int32_t kind;        // attachment kind
    int32_t ballMesh;    // 1: the ball actor shows the ball mesh, 0: no mesh
    float envFactor;     // the ball actor's environment strength = envStrength x this; < 0 keeps it
    int32_t textureItem; // the texture item that is shown: -1 keeps the index
};
// The row of an index; low selects the low-detail rows (67 keeps its own texture, 75 to 79 show
// the ball mesh and texture 75).
PBAttachmentChoice PBBall_AttachmentChoice(int index, bool low);
// The specular factor of a requested index.
float PBBall_SpecularFactor(int index);
