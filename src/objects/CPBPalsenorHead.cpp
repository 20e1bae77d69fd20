/*
 * Turns a four-faced head with a simulated motor and keeps its collision, switch, eye paths and
 * lamps in step with the angle. The motor angle runs round continuously, but only one part of each
 * turn moves the head, by a quarter turn along a curve. Update runs in a fixed order: motor, face
 * in front, eye paths, lamps, since each face decision needs the new angle and the eyes need the
 * new face. Motor and face state live in the shared gPalsenorHead, while eye and lamp state belong
 * to the object. Create has to run before SetCollisionModels, which fills the face actors it
 * makes.
 */
#include "objects/CPBPalsenorHead.h"

#include "emu/core/EmuHW.h"
#include "objects/BallActors.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "platform/MeshModel.h"
#include "scene/CActor.h"
#include "scene/CBoundingVolume.h"
#include "scene/CSimObject.h"
#include "scene/EnvMap.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

// Head turn in degrees, indexed by whole degrees of motor travel inside the window. The last four
// entries are all 90 for a reason: the motor moves 1.8 degrees per update, so its last stop inside
// the window can be as early as travel 118.2, and index 118 must already give the full quarter
// turn.
const float kPBHeadTurnCurve[kPBHeadTurnSteps] = {
    0.0f,  0.7f,  1.3f,  2.0f,  2.7f,  3.3f,  4.0f,  4.7f,  5.3f,  6.0f,  6.6f,  7.1f,  7.7f,  8.2f,
    8.8f,  9.3f,  9.9f,  10.4f, 11.0f, 12.8f, 14.6f, 16.3f, 18.1f, 19.9f, 21.7f, 23.4f, 25.2f, 27.0f,
    28.7f, 30.3f, 32.0f, 33.7f, 35.3f, 37.0f, 38.7f, 40.3f, 42.0f, 44.0f, 46.0f, 48.0f, 50.0f, 52.0f,
    54.0f, 56.0f, 58.0f, 60.0f, 62.4f, 64.9f, 67.3f, 69.8f, 72.2f, 74.7f, 77.1f, 79.6f, 82.0f, 82.3f,
    82.7f, 83.0f, 83.3f, 83.7f, 84.0f, 84.3f, 84.7f, 85.0f, 85.4f, 85.8f, 86.2f, 86.6f, 86.9f, 87.3f,
    87.7f, 88.1f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f,
    88.5f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f, 88.5f,
    88.5f, 88.5f, 88.6f, 88.6f, 88.7f, 88.7f, 88.8f, 88.8f, 88.9f, 88.9f, 89.0f, 89.1f, 89.2f, 89.3f,
    89.4f, 89.6f, 89.7f, 89.8f, 89.9f, 90.0f, 90.0f, 90.0f, 90.0f,
};

PBPalsenorHeadState gPalsenorHead = {270.0f, 0.0f, 0, 0, 0, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0};

// Repeats the initial values of the definition above; the two lists have to stay equal.
void PBPalsenorHead_ResetShared() {
    gPalsenorHead = {270.0f, 0.0f, 0, 0, 0, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0};
}

namespace palsenor_head {

constexpr float kMotorStep = 1.8f;
constexpr float kWindowStart = 30.0f;
constexpr float kWindowEnd = 150.0f;
constexpr int kTexturePackage = 3203;
constexpr int kFirstTexture = 148;
constexpr RSID kHeadSound = RSID(151 << 16) + 16;
constexpr RSID kMotorSound = RSID(3212 << 16);

// Brings an angle into 0 up to but not including 360, so -1.8 becomes 358.2. FaceOf and the motor
// window rely on this range.
float Wrap360(float a) {
    while (a >= 360.0f) a -= 360.0f;
    while (a < 0.0f) a += 360.0f;
    return a;
}

// The face whose window holds the angle; -1 between the windows.
int FaceOf(float a) {
    // Each window is 58 degrees wide and they start 90 degrees apart. The first one runs through
    // zero, from 344 round to 42, and so needs two tests.
    if (a >= 344.0f || (a >= 0.0f && a <= 42.0f)) return 0;
    if (a >= 74.0f && a <= 132.0f) return 1;
    if (a >= 164.0f && a <= 222.0f) return 2;
    if (a >= 254.0f && a <= 312.0f) return 3;
    return -1;
}

void SetActive(CBoundingVolume* volume, int on) {
    if (volume) volume->mEnabled = on;
}

// Answers null when the table, the object or its actor is absent; SetActive accepts that, so a
// table may lack these objects.
CBoundingVolume* VolumeOf(CPBTable* table, const char* name) {
    CPBTableObject* object = table ? table->FindObject(name) : nullptr;
    CActor* actor = object ? object->GetActor() : nullptr;
    return actor ? actor->mBoundingVolume : nullptr;
}

int LampLit(int lamp) {
    // Lamps are packed eight to a byte from the lowest bit: lamp 10 is byte 1, bit 2.
    return (EMUIO.Lamps[lamp / 8] >> (lamp % 8)) & 1;
}

} // namespace palsenor_head

CPBPalsenorHead::CPBPalsenorHead() {
    // eyeState chooses the open eye path: 0 the left, 1 the right, -1 neither.
    eyeState = -1;
}

int CPBPalsenorHead::HoldsBall(CPBTrapBase* trap) {
    return trap && trap->IsHoldingBall() ? 1 : 0;
}

int CPBPalsenorHead::Create(void* m0, void* m1, PBPlacement placement) {
    // The head starts at angle zero, which puts face 0 in front, as Reset also does.
    placement.rotation.y = 0.0f;
    PBObject_MakeActor(this, "CPBPalsenorHead", 0, m0, placement);
    mSecondActor = PBObject_MakeSecondActor(this, "CPBPalsenorHead", 0, m1, placement);
    for (int i = 0; i < kPBHeadFaceActors; ++i)
        faceActors[i] = PBObject_MakeSecondActor(this, "CPBPalsenorFace%d", i, nullptr, placement);
    CPBTable* table = mTable ? mTable : gCurrentTable;
    if (table) {
        // The result is null if the name is unknown or the object is not a trap; HoldsBall counts
        // that as no ball.
        leftEyeTrap = dynamic_cast<CPBTrapBase*>(table->FindObject("LeftEyeTrap"));
        rightEyeTrap = dynamic_cast<CPBTrapBase*>(table->FindObject("RightEyeTrap"));
    }
    for (int k = 0; k < kPBHeadFaces; ++k)
        for (int i = 0; i < kPBHeadFaceLamps; ++i) {
            // Textures come in unlit and lit pairs, three pairs to a face: face 2, lamp 1 uses
            // items 148 + 12 + 2 = 162 unlit and 163 lit. ShowFaceLamp computes the same numbers,
            // so both places have to change together.
            const int item = palsenor_head::kFirstTexture + 6 * k + 2 * i;
            unlitTextures[k][i] =
                static_cast<BitmapHeader*>(LoadResource(PBResourceId(palsenor_head::kTexturePackage, item)));
            litTextures[k][i] = static_cast<BitmapHeader*>(
                LoadResource(PBResourceId(palsenor_head::kTexturePackage, item + 1)));
        }
    for (uint8_t& hold : faceLampHold) hold = 0;
    return 1;
}

int CPBPalsenorHead::SetCollisionModels(const RSID* models, int count) {
    if (mActor) PBActor_SetContactHandler(mActor, this, PBObject_FlagContact);
    for (int f = 0; f < kPBHeadFaces; ++f) {
        CActor* actor = faceActors[f];
        // Faces beyond count keep a null volume, which ActivateFace tolerates.
        if (!actor || !models || f >= count) continue;
        actor->CreateBoundingMesh(models[f]);
        faceVolumes[f] = actor->mBoundingVolume;
        PBActor_SetContactHandler(actor, this, PBObject_FlagContact);
        PBActor_Show(actor, 0);
        palsenor_head::SetActive(faceVolumes[f], 0);
    }
    // Only the front face may collide, and face 0 is in front at the start.
    palsenor_head::SetActive(faceVolumes[0], 1);
    CPBTable* table = mTable ? mTable : gCurrentTable;
    leftEyePath = palsenor_head::VolumeOf(table, "LeftEyePathCol");
    rightEyePath = palsenor_head::VolumeOf(table, "RightEyePathCol");
    return 1;
}

int CPBPalsenorHead::SetParentActor(CActor* parent) {
    PBActor_SetParent(mSecondActor, parent);
    PBActor_SetParent(mActor, parent);
    return 1;
}

void CPBPalsenorHead::SetDrawPriority(int priority) {
    PBActor_SetPriority(mActor, priority);
    PBActor_SetPriority(mSecondActor, priority - 100);
}

// Wraps the caller's vector in place, and Update reads the wrapped angle back from it. Both actors
// get the same rotation so that the two models stay together.
void CPBPalsenorHead::SetRotation(CVector3* rotation) {
    rotation->y = palsenor_head::Wrap360(rotation->y);
    EnvMap_FlipObjectSlot(0);
    PBActor_SetRotation(mActor, *rotation);
    PBActor_SetRotation(mSecondActor, *rotation);
}

// Picks the next eye while face 1 is in front: the left path with both traps empty, the right one
// once the left trap holds a ball, neither when only the right trap does. Update carries the
// choice out.
int CPBPalsenorHead::UpdateEyeState() {
    if (gPalsenorHead.face != 1) return 1;
    if (HoldsBall(leftEyeTrap))
        eyeState = 1;
    else if (HoldsBall(rightEyeTrap))
        eyeState = -1;
    else
        eyeState = 0;
    return 1;
}

// Only plays the head sound; the motion comes from the motor state that Update reads.
int CPBPalsenorHead::OnSolenoid(int stateValue, int solenoid) {
    if ((solenoid == 8 || solenoid == 15 || solenoid == 16) && stateValue != 0)
        TableSound_PlayResource(palsenor_head::kHeadSound, uint32_t(TableSound_EffectsVolume()));
    return 1;
}

// Switches everything off first, so at most one face volume is on afterwards; a face outside the
// range leaves all of them off. The eye paths close too, and Update reopens the right one in the
// same step if face 1 has come to the front.
void CPBPalsenorHead::ActivateFace(int face) {
    for (CBoundingVolume* volume : faceVolumes) palsenor_head::SetActive(volume, 0);
    palsenor_head::SetActive(leftEyePath, 0);
    palsenor_head::SetActive(rightEyePath, 0);
    if (face >= 0 && face < kPBHeadFaces) palsenor_head::SetActive(faceVolumes[face], 1);
}

void CPBPalsenorHead::ShowFaceLamp(int lamp, int lit) {
    void* model = mModel;
    if (!model) return;
    // One machine lamp drives the same position on each face, so all faces change together,
    // including those turned away. Materials are numbered three to a face: face 2, lamp 1 is
    // material 7.
    for (int k = 0; k < kPBHeadFaces; ++k) {
        BitmapHeader* texture = lit ? litTextures[k][lamp] : unlitTextures[k][lamp];
        if (!texture) continue;
        const int item = palsenor_head::kFirstTexture + 6 * k + 2 * lamp + (lit ? 1 : 0);
        MeshHeader_SetMaterialTexture(static_cast<MeshHeader*>(model), uint32_t(3 * k + lamp), 0,
                                      uint32_t(PBResourceId(palsenor_head::kTexturePackage, item)), texture);
    }
}

int CPBPalsenorHead::Reset(int kind) {
    PBPalsenorHeadState& head = gPalsenorHead;
    head.motorOn = 0;
    head.reverse = 0;
    head.serialLatched = 0xFFFFFFFFu;
    head.serialShift = 0xFFFFFFFFu;
    head.serialClock = 0;
    // These two kinds stop the motor and clear the serial state but leave the head, its face and
    // its lamps as they are.
    if (kind == 0 || kind == 5) return 1;
    if (mActor && mActor->GetTransform()) {
        CVector3 rotation = *mActor->GetTransform()->GetRotation();
        rotation.y = 0.0f;
        PBActor_SetRotation(mActor, rotation);
        PBActor_SetRotation(mSecondActor, rotation);
    }
    for (int i = 0; i < kPBHeadFaceLamps; ++i) {
        faceLampLit[i] = 0;
        faceLampHold[i] = 0;
    }
    eyeState = -1;
    // 270 lies outside the turning window, so the motor first runs idle and Update takes headBase
    // from the real angle before a turn begins.
    head.motorAngle = 270.0f;
    head.headBase = 0.0f;
    head.face = 0;
    head.previousFace = 0;
    // Needed here because the face already reads 0, so Update would see no change and would not
    // switch the volumes.
    ActivateFace(0);
    return 1;
}

int CPBPalsenorHead::Update() {
    using namespace palsenor_head;
    PBPalsenorHeadState& head = gPalsenorHead;
    CPBTable* table = mTable ? mTable : gCurrentTable;
    CVector3 rotation =
        mActor && mActor->GetTransform() ? *mActor->GetTransform()->GetRotation() : CVector3{};
    float a = rotation.y;

    if (!head.motorOn) {
        motion = 2;
    } else {
        // A running motor switches to camera mode 12 while one of the first four balls is in play.
        // The test against 12 keeps savedCameraMode from being overwritten with 12 on the
        // following updates.
        if (table && gGameStarted && !table->mBallLaunched && table->mCameraMode != 12) {
            bool inPlay = false;
            for (int i = 0; i < 4 && i < table->mBallCount; ++i)
                inPlay = inPlay || (table->mBalls[i] && table->mBalls[i]->mState == kPBBallInPlay);
            if (inPlay) {
                savedCameraMode = table->mCameraMode;
                table->SelectDefaultCamera(12, 0);
            }
        }
        if (!head.reverse) {
            // At 1.8 degrees per update a full motor turn takes 200 updates.
            head.motorAngle += kMotorStep;
            motion = 1;
        } else {
            head.motorAngle -= kMotorStep;
            motion = 0;
        }
        head.motorAngle = Wrap360(head.motorAngle);
        if (head.motorAngle >= kWindowStart && head.motorAngle <= kWindowEnd) {
            // Travel is measured from the edge where the motor enters the window, so both
            // directions read the curve from its start. Forward at 75.6 the travel is 45.6, index
            // 45, and the head stands at headBase + 60; in reverse at 104.4 the same index gives
            // headBase - 60.
            const float travel = motion == 1 ? head.motorAngle - kWindowStart : kWindowEnd - head.motorAngle;
            int index = int(travel);
            if (index >= kPBHeadTurnSteps) index = kPBHeadTurnSteps - 1;
            a = motion == 1 ? head.headBase + kPBHeadTurnCurve[index]
                            : head.headBase - kPBHeadTurnCurve[index];
            rotation.y = a;
            SetRotation(&rotation);
            a = rotation.y;
            // Outside the window the flag is cleared again, so sound and vibration start once per
            // quarter turn and not on each update.
            if (!head.motorSoundPlayed) {
                head.motorSoundPlayed = 1;
                TableSound_PlayResource(kMotorSound, uint32_t(TableSound_EffectsVolume()));
                if (mSolenoidVibration.durationMs != 0)
                    PBVibrate(mSolenoidVibration.durationMs, mSolenoidVibration.left,
                              mSolenoidVibration.right);
            }
        } else {
            // The base follows the head only outside the window. Inside, the angle already
            // contains the curve, and taking it as the base would add the turn again on each
            // update.
            head.headBase = a;
            head.motorSoundPlayed = 0;
            PBVibrate(0, 0.0f, 0.0f);
        }
    }

    // The face in front and the head switch.
    head.previousFace = head.face;
    const int face = FaceOf(a);
    // Between two windows the last face stays current, while the switch below already reads open.
    // Turning from 0 to 90, the switch opens past 42 and closes again at 74, when face 1 takes
    // over. Face 3 reads open as well.
    if (face >= 0) head.face = face;
    if (table) table->SetSwitch(kPBHeadSwitch, face >= 0 && face <= 2 ? 1 : 0);
    if (head.face != head.previousFace) ActivateFace(head.face);

    // The eyes of face 1.
    if (head.face == 1) {
        // Each path stays open until its trap holds a ball, then closes and eyeState falls to -1.
        // The other eye does not open by itself; that takes another call of UpdateEyeState.
        if (eyeState == 0) {
            if (HoldsBall(leftEyeTrap)) {
                eyeState = -1;
                SetActive(leftEyePath, 0);
            } else {
                SetActive(leftEyePath, 1);
            }
        } else if (eyeState == 1) {
            if (HoldsBall(rightEyeTrap)) {
                eyeState = -1;
                SetActive(rightEyePath, 0);
            } else {
                SetActive(rightEyePath, 1);
            }
        } else {
            SetActive(leftEyePath, 0);
            SetActive(rightEyePath, 0);
        }
    }

    // The face lamps, held two updates after the machine lets them go.
    for (int i = 0; i < kPBHeadFaceLamps; ++i) {
        const int before = faceLampLit[i];
        if (LampLit(kPBHeadFirstLamp + i)) {
            // With the lamp off, the first update lowers the hold to 1 and the face stays lit; the
            // second lowers it to 0 and darkens it. A lamp that reads dark for a single update
            // therefore does not flicker.
            faceLampHold[i] = 2;
            faceLampLit[i] = 1;
        } else {
            if (faceLampHold[i] != 0) --faceLampHold[i];
            if (faceLampHold[i] == 0) faceLampLit[i] = 0;
        }
        // Textures are changed only when the shown state changes, not on each update.
        if (faceLampLit[i] != before) ShowFaceLamp(i, faceLampLit[i]);
    }

    CPBTableObject::Update();
    return 1;
}
