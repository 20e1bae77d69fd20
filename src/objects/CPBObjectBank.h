#pragma once

#include "objects/PBContact.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

class CPBBall;

constexpr int kPBBankTargets = 8;

// Bank states.
enum : int32_t {
    kPBBankDown = 0,
    kPBBankUp = 1,
    kPBBankLowering = 2,
    kPBBankRising = 3,
};

// A drop-target bank: carries up to eight targets and sinks them below the playfield when its
// solenoid fires while up, raising them again when it fires while down. An up switch and a down
// switch report its position (within a margin of each end). While it moves, a target hit pushes
// a ball that rests against the bank.
class CPBObjectBank : public CPBObjectBankBase {
public:
    const char* GetClassName() const override { return "CPBObjectBank"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_OBJBANK; }
    int Reset(int kind) override;
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // downSwitch "Vars" 0, upSwitch 1, speed 2, travel 3, startsDown 4, liftFactor 5,
    // switchMargin 6. Ends with a table-initialisation reset.
    int Create(void* m0, PBPlacement placement, int downSwitch, int upSwitch, float speed, float travel,
               int startsDown, float liftFactor, float switchMargin) override;
    // The object of that name joins the bank (a target learns its bank); unknown names and a
    // ninth target are refused. Answers 1 when it joined.
    int AddTarget(const char* name) override;

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* bank, void* contact);
    // A linked target was hit: a resting ball gets the lift when the hitting ball moves up the
    // table.
    int OnTargetHit(const ContactRecord* contact);
    // Starts raising a lowered bank; 0 when it is up.
    int OnBankSolenoid();
    // Starts lowering a raised bank; 0 when it is down.
    int RaiseTargets();
    // The collision volumes of all targets on (1) or off (0).
    int SetTargetsFlag(int value);
    // The bank and its targets at their rest heights less the depth.
    void PlaceActors();

    CPBTableObject* mTargets[kPBBankTargets] = {};
    float mTargetRestHeights[kPBBankTargets] = {};
    int32_t mTargetCount = 0;
    int32_t mState = kPBBankUp;
    int32_t mDownSwitch = 0;
    int32_t mUpSwitch = 0;
    float mSpeed = 0.0f;
    float mDepth = 0.0f;
    float mRestHeight = 0.0f;
    float mTravel = 0.0f;
    int32_t mStartsDown = 0;
    CPBBall* mTouchingBall = nullptr;
    float mLiftFactor = 0.0f;
    int32_t mTouchCountdown = 0;
    float mSwitchMargin = 0.0f;

private:
    // Up and down switches: (up, down) states; skipHigh skips positive numbers of 1000 and more.
    void SetSwitches(int up, int down, bool skipHigh) const;
    void PlaySound(int32_t rsid, bool play);
};

// A bank switch: -1 to -32 the dedicated switches (written straight into the I/O block),
// positive numbers the matrix; other numbers nothing.
void PBBank_SetSwitch(int number, int state, bool skipHigh);
