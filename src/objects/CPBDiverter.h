#pragma once

#include "objects/PBContact.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

class CPBCollision;

// Diverter states.
enum : int8_t {
    kPBDiverterClosed = 0,
    kPBDiverterClosing = 1,
    kPBDiverterOpening = 2,
    kPBDiverterOpen = 3,
};

// A flap that turns about z between a closed and an open angle while its solenoid holds it open.
// With a "Link" ("closed;open") it switches between two mesh collision shapes when it reaches an
// end; without one its own volume turns with it. Its solenoid sound entry, when its two sounds
// differ, is an opening and a closing sound.
class CPBDiverter : public CPBDiverterBase {
public:
    CPBDiverter();

    const char* GetClassName() const override { return "CPBDiverter"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_DIVERTER; }
    int Reset(int kind) override;
    void LinkObjects() override;
    // Always 0: the flap's volume moves, so the contact search tests it whole.
    int IsEnabled() const override { return 0; }
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // step "Vars" 0 (degrees per frame, signed), openAngle 1 (added to the rotation's z),
    // holdFrames 2, ownVolume (no "Link"), openSwitch 5, closedSwitch 6.
    int Create(void* m0, PBPlacement placement, float step, float openAngle, float holdFrames, int ownVolume,
               int openSwitch, int closedSwitch) override;
    // "closed;open": the text before the first ';' names the closed shape, the rest the open one.
    int SetLinkNames(const char* text) override;

    static int ContactCallback(void* diverter, void* contact);

    CPBCollision* mClosedShape = nullptr;
    CPBCollision* mOpenShape = nullptr;
    int8_t mState = kPBDiverterClosed;
    float mStep = 0.0f;
    float mClosedAngle = 0.0f;
    float mOpenAngle = 0.0f;
    int32_t mOwnVolume = 0;
    char mClosedShapeName[kPBNameSize] = {};
    char mOpenShapeName[kPBNameSize] = {};
    int8_t mHoldFrames = 0;
    int8_t mHoldCounter = 0;
    int32_t mOpenSwitch = 0;
    int32_t mClosedSwitch = 0;

private:
    // The closed shape solid and the open one passable (or the other way round).
    void UseShapes(bool open);
    // The two sounds of the solenoid sound entry are an opening and a closing sound.
    bool HasSoundPair() const { return mSolenoidSound.first != mSolenoidSound.second; }
    void PlayPairSound(int32_t rsid);
    void TurnTo(float angle);
};

// A volume that does not move: its solenoid switches whether the ball bounces off it, after a
// delay of frames (switching on at once when immediate).
class CPBDiverterOnOff : public CPBDiverterOnOffBase {
public:
    CPBDiverterOnOff();

    const char* GetClassName() const override { return "CPBDiverterOnOff"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_DIVERTER_ONOFF; }
    int Reset(int kind) override;
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // delay "Vars" 2 (frames, 0 = 1), energisedSolid ("Vars" 3 is 0), immediate ("Vars" 4).
    int Create(void* m0, PBPlacement placement, int delay, int energisedSolid, int immediate) override;

    int8_t mTarget = 0;
    int32_t mEnergised = 1;
    int32_t mCountdown = 0;
    int32_t mDelay = 1;
    int32_t mImmediate = 0;
};
