#pragma once

#include "objects/PBContact.h"
#include "table/CPBTable.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

class CPBBall;

// The immediate drain: a touching ball leaves play at once and is handed to the table.
class CPBBallDrain : public CPBBallDrainBase {
public:
    const char* GetClassName() const override { return "CPBBallDrain"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_BALLDRAIN; }
    int Reset(int kind) override { return 1; }
    // reportFirst: "Vars" 0, report the ball to the table before removing it.
    int Create(void* m0, PBPlacement placement, int reportFirst) override;
    static int OnBallContact(void* drain, void* contact);

    int32_t mReportFirst = 0;
};

// The outhole of an emulated table: touching balls are held and close its switch; each pulse of
// its solenoid passes the oldest ball to the table.
class CPBBallDrainOld : public CPBBallDrainOldBase {
public:
    const char* GetClassName() const override { return "CPBBallDrainOld"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_BALLDRAIN; }
    int Reset(int kind) override;
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    int Create(void* m0, PBPlacement placement) override;
    static int OnBallContact(void* drain, void* contact);
    // A ball put into the outhole without a contact (trough filling). Answers 1.
    int AddBall(CPBBall* ball);

    CPBBall* mHeld[kPBTableBalls] = {};
    int32_t mHeldCount = 0;
    int32_t mRecloseTimer = 0;

private:
    bool Hold(CPBBall* ball);
};

// The drain sound: "MechSound" 0 at speed 100, else table sound 38 at the effects volume
// (scaled: through the table sound scaler at factor 1.0).
void PBDrain_PlaySound(const CPBTableObject& drain, bool scaled);
