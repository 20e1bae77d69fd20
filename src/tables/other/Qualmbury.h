#pragma once

// Table 60 (Qualmbury), a System 11 machine with segment displays: the shaker motor on solenoid 22
// (a pad vibration, its sound and the view's shake), lamps 58 to 64 as an icon strip, command 64
// chosen by the music, a reworked sound table, the multiball flag and camera reset it shares with
// Arkenfell, and ten goals; the toys are the fault that slides out and swaps two objects, the
// vanishing ramp and the shared sound trigger.

#include "tables/common/ToyMotion.h"
#include "tables/other/IconRowTable.h"

#include <cstdint>

class CActor;

class CPBTableQualmbury : public CPBIconRowTable {
public:
    explicit CPBTableQualmbury(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    // The view's shake and the shaker's run-on, then the followed lamps.
    void OnFrame() override;
    int ShowsState(int kind) override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnSolenoid(int solenoid, int state) override;
    int FilterSoundCommand(int command) override;
    std::vector<IconQuad> IconLayout(float screenW, float screenH, float left, float right, float top,
                                     float pictureW, float pictureH, bool highlightLit) override;

    // The shaker motor on or off (nothing while no game runs): the pad vibration once a run, its
    // sound on the effect voice and the view's shake.
    void SetShaker(int on);

    int32_t mShakerRunOn = 0; // updates
    int32_t mVibrationGiven = 0;
    int32_t mShakerOn = 0;
    ToyShake mShake = {};
};

// What outlives the table object: the latch of goal 9 (set once the display showed its text,
// never cleared while the program runs).
struct QualmburyModule {
    int32_t goal9Latch = 0;
};
extern QualmburyModule gQualmbury;

struct QualmburyFaultState {
    CPBTableObject* second;
    CPBTableObject* first;
    int32_t motion; // kQualmburyFault*
    CActor* actor;
    CVector3 rest;
    CVector3 travel;
    float progress; // 0 at rest .. 1 out
    float step;
};
enum : int32_t {
    kQualmburyFaultRest = 0,
    kQualmburyFaultBack = 1,
    kQualmburyFaultOut = 2,
    kQualmburyFaultMovingOut = 3
};

int QualmburyFaultSet(CPBUnique* toy);
int QualmburyVanishRampSet(CPBUnique* toy);
