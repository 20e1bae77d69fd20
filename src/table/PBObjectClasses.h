#pragma once

#include "table/CPBTableObject.h"

#include <cstdint>

// What the table core calls of the playfield-object classes, balls, lamps and the play camera.
// The classes themselves belong to the objects layer, which derives each one from the base here
// (CPBFlipper from CPBFlipperBase, and so on) and registers a constructor per object type
// (PBObjectRegistry.h). The object factory calls each class's creation operation with the values
// of the description in the order given here; M0 and M1 are the loaded data of models 0 and 1
// (null when absent), placement the position, scale and rotation.

class CActor;
class CPBBallBase;

// ---------------------------------------------------------------------------------------------
// Lamps
// ---------------------------------------------------------------------------------------------

// Lamp states.
enum : uint8_t {
    kPBLampOff = 0,
    kPBLampOn = 1,
    kPBLampBlinking = 11,
    kPBLampAlternate = 12,
};
// Looks that a running table script forces on a lamp (CPBLampBase::override).
enum : uint8_t {
    kPBLampScriptNone = 0,
    kPBLampScriptOn = 1,
    kPBLampScriptOff = 2,
    kPBLampScriptBlink = 3,
};

// One lamp: a model material whose texture follows a source (kPBLamp* kinds of PBObjectDef.h).
class CPBLampBase : public CPBObject {
public:
    const char* GetClassName() const override { return "CPBLamp"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_LAMP; }
    virtual int Reset(int argument) { return 1; }
    virtual void Clear() = 0;
    virtual int ApplyState() = 0;
    virtual int GetCallbackState() { return 1; }
    // Binds the lamp to material index of the material list (a mesh; null: none).
    virtual int Init(int number, void* materialList, int materialIndex, RSID onTexture, RSID offTexture,
                     uint8_t source) = 0;
    // Re-applies the look after a script changed override.
    virtual int Refresh() = 0;
    // The per-frame step by source.
    virtual int Update() = 0;

    void* onTexture = nullptr;
    void* alternateTexture = nullptr;
    void* offTexture = nullptr;
    void* material = nullptr;
    int32_t value = 0;
    int32_t disabled = 0;
    uint8_t holdFrames = 0;
    uint8_t holdLeft = 0;
    uint8_t giLevel = 0;
    uint8_t state = 0;
    uint8_t blinkPhase = 0;
    uint8_t override = 0; // kPBLampScript*
    int32_t onTime = 0;
    int32_t offTime = 0;
    int32_t blinkTimer = 0;
    int32_t number = 0;
    int32_t secondNumber = 0;
    uint8_t source = 0;
    int32_t userValue = 0; // a value of the table module's own
};

constexpr int kPBLampSetLamps = 128;
constexpr int kPBLampSetFlashers = 128;
constexpr int kPBLampSetGIs = 5;

// A lamp set (type 6): up to 128 lamps, 128 flashers and 5 GI strings on its own model.
class CPBLampSetBase : public CPBTableObject {
public:
    virtual int Create(void* model, PBPlacement placement) = 0;
    // 1, or 0 (with the set's "already added" message) when the slot is taken.
    virtual int AddLamp(int number, int materialIndex, RSID onTexture, RSID offTexture, uint8_t kind,
                        uint8_t smoothing, uint8_t giLevel) = 0;
    virtual int AddComboLamp(int number, int secondNumber, int materialIndex, RSID onTexture, RSID offTexture,
                             RSID comboTexture, uint8_t kind, uint8_t smoothing) = 0;
    virtual int AddMultiLamp(int number, int materialIndex, RSID textureBase, int frameCount) = 0;
    virtual int SetLampState(int number, int value, int flasher) = 0;

    CPBLampBase* lamps[kPBLampSetLamps] = {};
    CPBLampBase* flashers[kPBLampSetFlashers] = {};
    CPBLampBase* gis[kPBLampSetGIs] = {};
    int32_t lampCount = 0;
};

// ---------------------------------------------------------------------------------------------
// Playfield object classes (by object type)
// ---------------------------------------------------------------------------------------------

class CPBCollisionBase : public CPBTableObject {
public:
    virtual int Create(PBPlacement placement, const PBCollisionDesc& collision) = 0;
};
class CPBVisualBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement) = 0;
};
class CPBFloorBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement) = 0;
};

class CPBPlungerBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, CVector3 v0, CVector3 v3, CVector3 v11, CVector3 v8, float p6,
                       float p7) = 0;
};
class CPBPlungerButtonBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, CVector3 v0, CVector3 v3, CVector3 v8, float p6,
                       int p14) = 0;
};

// Axis tests of a flipper (mode 0 none, 1 at least, 2 at most).
struct PBFlipperAxisLimit {
    int32_t mode;
    float value;
};

class CPBFlipperBase : public CPBTableObject {
public:
    virtual int Create(void* m0, void* m1, PBPlacement placement, float p0, float p1, int flipperSteps, int leftSide,
                       int switchEOS, int specialRotation, int useXAxis) = 0;
    virtual int SetCollisionModels(RSID model0, RSID model1) = 0;

    PBFlipperPhysics mFlipperPhysics = {};
    int32_t mFeatureMask = 0;
    CActor* mFlipperActors[2] = {};
    int32_t mDisabled = 0;
    PBFlipperAxisLimit mAxisLimits[3] = {};
    int32_t mAnyAxis = 0;
    float mRaiseFraction = 0.0f; // 1.0 = fully raised

    // The flipper's contact test with a ball, and its collision with the ball over a time step.
    virtual int TestBallContact(CPBBallBase* ball) { return 0; }
    virtual void CollideWithBall(CPBBallBase* ball, float timeStep) {}
};

class CPBKickerBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, CVector3 v0, CVector3 v7, CVector3 v3, float p6, int p10,
                       float p11, float p12, const PBBallStackDef& ballStack, int p13, int p14) = 0;
    virtual int SetCollisionModel(RSID model) = 0;
};
class CPBSpinnerBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, float p0, float p1, float p2, int p3) = 0;
};
class CPBWireBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, float p0, float p1, int p2) = 0;
    CPBTableObject* mPlunger = nullptr;
    CPBTableObject* mLaunchButton = nullptr;
};
class CPBOptoBase : public CPBTableObject {
public:
    virtual int Create(void* m0, RSID onTexture, RSID offTexture, PBPlacement placement) = 0;
};
class CPBProximityBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement) = 0;
};
class CPBBumperBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, float p0) = 0;
};
class CPBSlingshotBase : public CPBTableObject {
public:
    virtual int Create(void* m0, void* m1, PBPlacement placement, float p0) = 0;
    int32_t mSolenoidDriven = 0;
};
class CPBPopBumperBase : public CPBTableObject {
public:
    virtual int Create(void* base, void* cap, PBPlacement placement, float p0, float p1, float p2) = 0;
    // A lamp (gi 0) or GI string (gi 1) of the cap.
    virtual int SetLamp(int number, RSID item1, RSID item2, int gi) = 0;
    int32_t mSolenoidDriven = 0;
    CActor* mCapActor = nullptr;
};
class CPBGateBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, float p0, float p1, float p2, float p3) = 0;
};
class CPBGateOnewayBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, float p0, float p1, float p2, float p3, float p4, float p5,
                       float p6, uint8_t p8) = 0;
    virtual int SetCollisionModels(RSID model0, RSID model1, int p3) = 0;
};
class CPBTargetBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, int p0, int p1, float p2, float p3, float p4, float p5,
                       float p6) = 0;
};
class CPBTargetPopperBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, float p0, float p1, float p2, int unused) = 0;
    char mLinkedName[kPBNameSize] = {};
};
class CPBTileBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, float p0, float p1, float p2, float p3, int p4, int p5,
                       int p6, int p7) = 0;
};
class CPBPopUpTileBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, float p0, float p1, float p2, float p3, int p4, int p5,
                       int p6) = 0;
};
class CPBTrapBase : public CPBTableObject {
public:
    // 1 while the trap holds a ball: a ball in its queue, or a held ball in state 2 or 3.
    virtual int IsHoldingBall() { return 0; }
    virtual int Create(void* m0, PBPlacement placement, CVector3 v0, CVector3 v3, float p6, float p7, int p8,
                       const PBBallStackDef& ballStack, int p9, CVector3 v10, int p13, CVector3 v14, int p17,
                       int p18) = 0;
};
class CPBCatapultBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, float p0, float p1, float p2, float p3, float p4, float p5,
                       float p6, float p7) = 0;
};
class CPBMagnetBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, float p0, float p1, float p2, float p3, float p4, int p6,
                       int p7) = 0;
    int32_t mMagnetFlag = 0;
};
class CPBStopperBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, float p0, float p1, float p2, int p3, float p4, int useXAxis,
                       int p5) = 0;
};
class CPBWheelBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, float p0, float p1, int p2, int p3, float p4) = 0;
    CActor* mSecondActor = nullptr;
    CActor* mParentActor = nullptr;
};

// The toys that carry a trapped ball actor (trapped bumper, trapped ball).
class CPBBallActorHolder : public CPBTableObject {
public:
    virtual int HasBallActor() const = 0;
    virtual void SetBallActorEnvMap(int index, CVector3 position, float value) = 0;
    virtual void SetBallActorParent(CActor* parent) = 0;
    char mLinkedName[kPBNameSize] = {};
};
class CPBTrappedBumperBase : public CPBBallActorHolder {
public:
    virtual int Create(CActor* parentActor, PBPlacement placement) = 0;
};
class CPBTrappedBallBase : public CPBBallActorHolder {
public:
    virtual int Create(void* unused, PBPlacement placement, int pointCount, const CVector3* points, float p0, float p1,
                       float p2, int p3, float p4, float p5) = 0;
    int32_t mEnvMapIndex = -1;
};

class CPBRampBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, int solenoid, float p0, float p1, int p2, int p3, int p4,
                       int value) = 0;
};
class CPBRampLiftBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, float p0, float p1) = 0;
};
class CPBDiverterBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, float p0, float p1, float p2, int standalone, int p5,
                       int p6) = 0;
    // The text split at ';' into two object names.
    virtual int SetLinkNames(const char* text) = 0;
};
class CPBDiverterOnOffBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, int p2, int flag3, int flag4) = 0;
};
class CPBBallDrainOldBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement) = 0;
};
class CPBBallDrainBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, int p0) = 0;
};

constexpr int kPBTriggerValues = 24;

class CPBPlungerExitBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, int p9) = 0;
    virtual int CreateTriggerVolume(const float* params) = 0;
    virtual int HookActorCallbacks() = 0;
};
class CPBCameraTriggerBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement) = 0;
    virtual int CreateTriggerVolume(const float* params) = 0;
    virtual int HookActorCallbacks() = 0;
};
class CPBObjectBankBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, int p0, int p1, float p2, float p3, int p4, float p5,
                       float p6) = 0;
    // The table object of that name (an earlier block's) joins the bank.
    virtual int AddTarget(const char* name) = 0;
};
class CPBKickBackBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, CVector3 v0, CVector3 v3, CVector3 v6) = 0;
};
class CPBSoundTriggerBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, int p0) = 0;
};

// A table-specific toy (type 41): its behaviour comes from the named callback set.
class CPBUniqueBase : public CPBTableObject {
public:
    virtual int Create(void* m0, PBPlacement placement, int moving, const float* params) = 0;
    // Lets the callback set of that name fill the toy's six callbacks.
    virtual int ApplyCallbackSet(const char* name) = 0;
    virtual int HookActorCallback() = 0;

    char mUniqueLinks[kPBObjectLinks][kPBNameSize] = {};
    int32_t mHasAnimations = 0;
    RSID mAnimations[kPBObjectAnims] = {};
};
// The head toy (type 42): a table-specific toy (a CPBUniqueBase of the objects layer) that also
// offers the head's creation steps.
class CPBPalsenorHeadBase {
public:
    virtual ~CPBPalsenorHeadBase() = default;
    virtual int Create(void* m0, void* m1, PBPlacement placement) = 0;
    virtual int SetCollisionModels(const RSID* models, int count) = 0;
    virtual int SetParentActor(CActor* parent) = 0;
    CActor* mSecondActor = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Balls
// ---------------------------------------------------------------------------------------------

// Ball render settings of the definition ("BallRender").
struct PBBallRenderDesc {
    float environmentBlend;
    void* environmentTexture;
    int32_t mainBlendMode;
    int32_t mainEnvBlendMode;
    int32_t reflectionBlendMode;
    int32_t reflectionEnvBlendMode;
};

// Ball states.
enum : int32_t {
    kPBBallNone = 0,
    kPBBallInPlay = 1,
    kPBBallTrapping = 2,
    kPBBallCaptive = 3,
};

// A ball (CPBBallLow, CPBBallMid and CPBBallHD of the objects layer).
class CPBBallBase : public CPBObject {
public:
    const char* GetClassName() const override { return "CPBBall"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_BALL; }
    // What the table's game flow and debug overlay call besides the creation set-up.
    virtual void SetPosition(float x, float y, float z) {}
    virtual CVector3 GetPosition() const { return {}; }
    virtual int IsVisible() const { return 0; }
    virtual void SetVisualScale(float scale) {}
    virtual void SilenceRollSound() {}
    // Clears the ball's stuck-ball mark.
    virtual void ClearStuckMark() { mStuckMark = 0; }

    // The start set-up: start position, start velocity, speed limit, render settings.
    virtual int Setup(CVector3 start, CVector3 velocity, float speedLimit, const PBBallRenderDesc& render) = 0;
    virtual void SetGravity(CVector3 gravity, CVector3 gravity2, float blendRange, float slopeDegrees) = 0;
    virtual void SetRollSound(float level) = 0;
    virtual void SetRadius(float sizeFactor) = 0;
    virtual void AttachTo(CActor* parent) = 0;
    virtual void SetTexture(int index) = 0;
    virtual void SetVisible(int visible) = 0;
    // The table's per-frame step of every ball (before the balls move).
    virtual void FrameUpdate() {}
    // Puts the ball in play at its start position and velocity; answers whether it was in play.
    virtual int Activate() { return 0; }
    // Takes the ball out of play, back to its start position.
    virtual void Deactivate() {}

    int32_t mState = kPBBallNone;
    int32_t mKind = 0;
    int32_t mTextureIndex = 0;

    // ---- What the heads-up display and the lighting pass read of a ball (and GetPosition) ----
    virtual CVector3 GetVelocity() const { return {}; }
    // Held in a toy: never marked by the stuck-ball request.
    virtual int IsHeldByToy() const { return 0; }
    // The ball's own glow (the special ball kinds 66, 67 and 77 light only while it is on).
    virtual int HasOwnGlow() const { return 0; }
    // Zero velocity and a fresh physics body (the stuck-ball reset, before Activate).
    virtual void ResetPhysics() {}
    // The stuck-ball request's mark, and where the ball was when it was marked.
    int32_t mStuckMark = 0;
    CVector3 mStuckMarkPosition = {};
};

// ---------------------------------------------------------------------------------------------
// Play camera
// ---------------------------------------------------------------------------------------------

class CPBGameCameraBase : public CPBObject {
public:
    const char* GetClassName() const override { return "CPBGameCamera"; }
    int GetObjectType() const override { return 0; }
    // A table load's start: no cameras, no choices, no interpolation pair.
    virtual void Reset() = 0;
    // Loads the camera definition file of the table ("CamerasFile").
    virtual int LoadCameraFile(RSID rsid) = 0;
    // Selects a camera type (11: the fly-by); 0 when the table has no camera of the type.
    virtual int SetCameraType(int type) = 0;
    // The n-th camera of the current camera's type for the screen orientation. 1.
    virtual int SelectVariant(int n) = 0;
    // Cameras of the current camera's type before the current one; 0 without one.
    virtual int GetVariantIndex() = 0;
    // One camera step (following the ball, or with null the table's own choice) and the view
    // write; 0 only when the free camera runs without a table.
    virtual int ApplyToView(CPBBallBase* ball) = 0;
    // Starts and stops the fly-by; each answers whether the active flag changed.
    virtual int Activate() = 0;
    virtual int Deactivate() = 0;
    // The current camera's type (0 without one), the fly-by's active flag, and the landscape
    // cameras of a type that the screen's aspect pair let through.
    virtual int CurrentCameraType() const = 0;
    virtual int IsActive() const = 0;
    virtual int CountOfType(int type) const = 0;

    // The two camera parameter sets (a new game copies the default parameters into both).
    float mCameraParams[2][8] = {};
};
