#pragma once

#include "table/CPBObject.h"

#include <cstdint>

class CActor;
class CMovingActor;
class CStaticActor;
class IActorOwner;

// The visible ball of a mechanism that holds a ball for good (the trapped ball, the trapped
// bumper, a toy's crane), drawn in the table's render quality without being a ball. The holder
// makes the member of the table's quality (PBTrappedBallActor_New), calls Create, then
// SetPosition and Refresh as its ball moves, BindEnvMap once and AttachTo with the table's parent
// actor, and deletes it with itself.
class CPBTrappedBallActor : public CPBObject {
public:
    // Hides the actors and takes their models away (the actor manager keeps them until unload).
    ~CPBTrappedBallActor() override;
    const char* GetClassName() const override { return "CPBTrappedBallActor"; }
    int GetObjectType() const override { return 1; }
    // The ball actor "TrappedBallActor%d" and the quality's further actors. 1, 0 when the actor
    // pool is used up.
    virtual int Create() = 0;
    // The per-frame refresh of the look.
    virtual int Refresh() { return 1; }
    virtual int BindEnvMap(int slot, float x, float y, float z, float strength) { return 1; }
    virtual void SetPosition(float x, float y, float z) = 0;
    virtual CActor* GetShadowActor() { return nullptr; }
    virtual void AttachTo(CActor* parent) = 0;

    CMovingActor* ballActor = nullptr;
    // HD and Low: the shadow; Mid: the specular shell.
    CStaticActor* secondActor = nullptr;
    // The owner the holder gives the actors (its own owner record), set before Create.
    IActorOwner* owner = nullptr;

protected:
    // The moving ball actor with the mesh: scale 1, rotation 0, priority 2452, positioned by the
    // holder, callback-first flag clear, visible.
    int MakeBallActor(void* mesh);
};

class CPBTrappedBallActorHD : public CPBTrappedBallActor {
public:
    int Create() override;
    // The ball actor shows the current texture of its environment-map slot.
    int Refresh() override;
    // Only with a ball actor: the slot, its capture point, the slot's texture, the strength and
    // the table's main environment blend mode.
    int BindEnvMap(int slot, float x, float y, float z, float strength) override;
    void SetPosition(float x, float y, float z) override;
    CActor* GetShadowActor() override;
    void AttachTo(CActor* parent) override;

    int32_t envSlot = -1;
};

class CPBTrappedBallActorMid : public CPBTrappedBallActor {
public:
    ~CPBTrappedBallActorMid() override;
    int Create() override;
    void SetPosition(float x, float y, float z) override;
    void AttachTo(CActor* parent) override;

    CStaticActor* reflectionTop = nullptr;
    CStaticActor* reflectionBottom = nullptr;
};

class CPBTrappedBallActorLow : public CPBTrappedBallActor {
public:
    int Create() override;
    void SetPosition(float x, float y, float z) override;
    void AttachTo(CActor* parent) override;
};

// The member of a render quality (0 Low, 1 Mid, 2 HD; others give HD), not yet created.
CPBTrappedBallActor* PBTrappedBallActor_New(int quality);
