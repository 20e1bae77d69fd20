#pragma once

#include "objects/CPBUnique.h"

#include <cstdint>

class CBoundingVolume;
class CPBTrapBase;
struct BitmapHeader;

constexpr int kPBHeadFaces = 4;
constexpr int kPBHeadFaceActors = 6;
constexpr int kPBHeadFaceLamps = 3;
constexpr int kPBHeadSwitch = 67;
constexpr int kPBHeadFirstLamp = 29;
constexpr int kPBHeadTurnSteps = 121;

// The easing curve of the head's turn (degrees) over whole degrees 0..120 of cam travel inside
// the turning window.
extern const float kPBHeadTurnCurve[kPBHeadTurnSteps];

// The head's state that outlives the object and that the table module shares: the motor cam,
// the head's rest angle, the face in front, and the module's inputs (motor on, reverse) and its
// serial register, which the head's reset clears.
struct PBPalsenorHeadState {
    float motorAngle; // degrees of the cam, 0 <= angle < 360
    float headBase;   // the head's turn latched outside the turning window
    int32_t face;     // 0..3
    int32_t previousFace;
    int32_t motorSoundPlayed;
    int32_t motorOn; // set by the table module while the machine drives the head motor
    int32_t reverse; // set while it drives it backwards
    uint32_t serialLatched;
    uint32_t serialShift;
    int32_t serialClock;
};
extern PBPalsenorHeadState gPalsenorHead;
// The state of a reset head (cam at 270 degrees, face 0, motor off, register all ones).
void PBPalsenorHead_ResetShared();

// The large head of one table (object type 42) that a motor turns between four faces: only the
// face in front collides, the first face has two eyes that catch balls, and three emulated
// lamps light the faces.
class CPBPalsenorHead : public CPBUnique, public CPBPalsenorHeadBase {
public:
    CPBPalsenorHead();

    const char* GetClassName() const override { return "CPBPalsenorHead"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_PALSENOR_HEAD; }
    int Reset(int kind) override;
    // The head actor takes the priority, the second actor the priority minus 100.
    void SetDrawPriority(int priority) override;
    int Update() override;
    // Solenoids 8, 15 and 16 switched on play the head sound; nothing else. Answers 1.
    int OnSolenoid(int state, int solenoid) override;

    using CPBUnique::Create;
    // The head actor and the second actor (turn angle 0), the six face actors, the eye traps,
    // the face materials and their 24 textures.
    int Create(void* m0, void* m1, PBPlacement placement) override;
    // One mesh volume per face (only face 0's active) and the eye paths.
    int SetCollisionModels(const RSID* models, int count) override;
    int SetParentActor(CActor* parent) override;
    // The head's turn: the second angle wrapped into [0, 360) (also in the caller's vector), the
    // environment map of slot 0 refreshed, both head actors turned.
    void SetRotation(CVector3* rotation);
    // While face 1 is in front: which eye path opens next (1 right after a ball in the left eye,
    // -1 none after a ball in the right eye, else 0). Answers 1.
    int UpdateEyeState();

    int32_t faceLampLit[kPBHeadFaceLamps] = {};
    uint8_t faceLampHold[kPBHeadFaceLamps] = {};
    BitmapHeader* litTextures[kPBHeadFaces][kPBHeadFaceLamps] = {};
    BitmapHeader* unlitTextures[kPBHeadFaces][kPBHeadFaceLamps] = {};
    CPBTrapBase* leftEyeTrap = nullptr;
    CPBTrapBase* rightEyeTrap = nullptr;
    CActor* faceActors[kPBHeadFaceActors] = {};
    CBoundingVolume* faceVolumes[kPBHeadFaces] = {};
    CBoundingVolume* leftEyePath = nullptr;
    CBoundingVolume* rightEyePath = nullptr;
    int32_t eyeState = -1;
    int32_t motion = 2;
    // The play camera's mode before the head switched it to its own view; -1 for none.
    int32_t savedCameraMode = -1;

private:
    // Every face volume and both eye paths off, then the volume of the face on.
    void ActivateFace(int face);
    // The face lamps' textures on the four face sets.
    void ShowFaceLamp(int lamp, int lit);
    static int HoldsBall(CPBTrapBase* trap);
};
