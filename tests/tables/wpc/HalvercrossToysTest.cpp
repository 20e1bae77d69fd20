// The Halvercross toys made from their definitions' "Func" on a fixture of the table's class: the
// tower's cam and levels, the boss targets' switch rotation, the controller's scenes and moving
// target, the magnet opto, the trap door, the Ombrel doors, the shared sound lists, the Vostrel
// and the bumper caps.

#include "support/tables/ExtToyFixture.h"

#include "boards/BoardModuleHooks.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBLamp.h"
#include "tables/wpc/Halvercross.h"
#include "tables/wpc/HalvercrossToys.h"

#include <cmath>
#include <cstring>
#include <set>

namespace halvercross_toys_test {

using reel_table_test::gChimes;

class HalvercrossToysTest : public ext_toy_fixture::ExtToyTest<CPBTableHalvercross> {
protected:
    void SetUp() override {
        ExtToyTest::SetUp();
        HVC_Globals() = HalvercrossToyGlobals{};
        gFrameTimeMs = 16;
        gFrameScale = 1.0f;
        ball = BallInPlay();
    }
    CPBUnique* Tower() { return Toy("Skyrnell", "CPBHVCSkyrnellSetCB", {30.0f, 100.0f}); }
    // The nine boss targets (sunk 40, 10 an update), their switches 38, 68 and 88 by position.
    void BossTargets() {
        const char* names[9] = {"KetrionA",  "KetrionB", "KetrionC", "TiberlakA", "TiberlakB",
                                "TiberlakC", "TeomraA",  "TeomraB",  "TeomraC"};
        const int switches[3] = {38, 68, 88};
        for (int i = 0; i < 9; ++i)
            boss.push_back(ToyWith(names[i], "CPBHVCBossTargetSetCB", {40.0f, 10.0f}, {}, {}, switches[i % 3]));
    }
    CPBUnique* Controller() {
        for (const char* name : {"ColTroughA", "ColTroughB", "ColTroughC"}) walls.push_back(Toy(name, nullptr));
        return Toy("StandUpController", "CPBHVCControllerSetCB", {500.0f});
    }
    // The raised targets (up or rising) by index.
    std::set<int> Raised() const {
        std::set<int> up;
        for (int i = 0; i < int(boss.size()); ++i) {
            const int state = PBUnique_State<HvcBossTargetState>(boss[size_t(i)])->targetState;
            if (state == kHvcTargetUp || state == kHvcTargetRising) up.insert(i);
        }
        return up;
    }
    static void Settle(std::vector<CPBUnique*>& toys, int n) {
        for (CPBUnique* toy : toys) Updates(toy, n);
    }
    CPBBall* ball = nullptr;
    std::vector<CPBUnique*> boss;
    std::vector<CPBUnique*> walls;
};

TEST_F(HalvercrossToysTest, TheRegistrarNamesItsNineSetsInOrderAndTheMotorHook) {
    const char* names[] = {"CPBHVCSkyrnellSetCB",     "CPBHVCVostrelSetCB",    "CPBHVCBossTargetSetCB",
                           "CPBHVCControllerSetCB",   "CPBHVCTrapDoorSetCB",   "CPBHVCMagnetOptoSetCB",
                           "CPBHVCOmbrelDoorSetCB",   "CPBHVCSoundTriggerSetCB", "CPBHVCPopBumperSetCB"};
    ASSERT_EQ(PBCallbackSet_Count(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);
    EXPECT_EQ(Board_GetModuleHooks(90).SolenoidBank[3], HVCSkyrnellMotorHook);
    HVCSkyrnellMotorHook(0xFF); // no tower: nothing to drive
    EXPECT_EQ(HVCSkyrnell_GetLevel(), 0);
}

TEST_F(HalvercrossToysTest, TheCamSwitchMarksFourArcsAndTheLevelFollowsTheHeightWhileTheMotorRests) {
    CPBUnique* tower = Tower();
    auto* s = PBUnique_State<HvcTowerState>(tower);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->level, 1);
    HVCSkyrnellMotorHook(0x08); // solenoid 28: run forward
    struct Step {
        float angle;
        int camSwitch;
    };
    // 30 degrees an update: closed in [30, 90), [150, 180), [190, 270), [350, 360).
    const Step steps[] = {{30, 1}, {60, 1}, {90, 0}, {120, 0}, {150, 1}, {180, 0}, {210, 1}, {240, 1}, {270, 0}, {300, 0}};
    for (const Step& step : steps) {
        Updates(tower, 1);
        SCOPED_TRACE(step.angle);
        EXPECT_NEAR(s->cam.angle, step.angle, 1e-3f);
        EXPECT_EQ(Emu_GetSwitch(32), step.camSwitch);
        EXPECT_EQ(s->level, 1) << "the level keeps while the motor runs";
    }
    EXPECT_NEAR(At(tower).z, (0.5f - 0.5f * std::cos(300.0f * 0.017453292f)) * 100.0f, 1e-2f);
    // At rest the level comes from the height: the top from maxHeight - 2 on.
    struct Rest {
        float height;
        int level;
    };
    HVCSkyrnellMotorHook(0);
    for (const Rest& r : {Rest{1.9f, 1}, Rest{2.0f, 2}, Rest{97.9f, 2}, Rest{98.0f, 3}}) {
        s->height = r.height;
        Updates(tower, 1);
        EXPECT_EQ(HVCSkyrnell_GetLevel(), r.level) << r.height;
    }
    // Reversed, the cam turns back; a machine reset brings it home, a new game does not.
    HVCSkyrnellMotorHook(0x0C);
    Updates(tower, 1);
    EXPECT_NEAR(s->cam.angle, 270.0f, 1e-3f);
    tower->onReset(tower, 0);
    EXPECT_EQ(s->motorOn, 1u);
    tower->onReset(tower, 1);
    EXPECT_EQ(s->motorOn, 0u);
    EXPECT_EQ(s->cam.angle, 0.0f);
    EXPECT_EQ(s->level, 1);
}

TEST_F(HalvercrossToysTest, BossTargetsSinkRiseAndRotateTheirSwitchesOnHitsFromBelow) {
    BossTargets();
    CPBUnique* t = boss[1]; // KetrionB, switch 68
    auto* s = PBUnique_State<HvcBossTargetState>(t);
    EXPECT_EQ(s->targetState, kHvcTargetDown);
    EXPECT_EQ(t->mAffectsPhysics, 0);
    // A sunk target takes no hit at all.
    Touch(t, ball, {0, 10, 0});
    EXPECT_EQ(HVC_Globals().bossSwitch, 0);
    HVCBossTarget_Raise(t);
    EXPECT_EQ(Chimes(RomRsid(0x13FD, 2)), 1);
    Updates(t, 4);
    EXPECT_EQ(s->targetState, kHvcTargetUp);
    EXPECT_EQ(t->mAffectsPhysics, 1);
    EXPECT_NEAR(At(t).z, 0.0f, 1e-3f);
    // The first hit pulses the target's own switch; then 88, 38, 68 ... whichever target is hit.
    struct Hit {
        float vy;
        int pulsed; // 0: none
    };
    const Hit hits[] = {{10, 68}, {10, 88}, {-5, 0}, {10, 38}, {10, 68}};
    for (const Hit& h : hits) {
        std::memset(EMUIO.Switches, 0, sizeof EMUIO.Switches);
        Touch(t, ball, {0, h.vy, 0});
        for (int sw : {38, 68, 88}) EXPECT_EQ(Emu_GetSwitch(sw), sw == h.pulsed ? 1 : 0) << h.pulsed;
    }
    HVCBossTarget_Lower(t);
    Updates(t, 4);
    EXPECT_EQ(s->targetState, kHvcTargetDown);
    EXPECT_NEAR(At(t).z, -40.0f, 1e-3f);
}

TEST_F(HalvercrossToysTest, AFirstHitOnATargetOutsideTheRotationPulsesItsOwnSwitchEveryTime) {
    CPBUnique* t = ToyWith("KetrionA", "CPBHVCBossTargetSetCB", {40.0f, 40.0f}, {}, {}, 55);
    HVCBossTarget_Raise(t);
    Updates(t, 1);
    for (int i = 0; i < 2; ++i) {
        Emu_SetSwitch(55, 0);
        Touch(t, ball, {0, 10, 0});
        EXPECT_EQ(Emu_GetSwitch(55), 1) << i;
    }
}

TEST_F(HalvercrossToysTest, ScenesSetTheControllersModesAndTheMovingTargetMovesOnlyInMultiball) {
    BossTargets();
    CPBUnique* controller = Controller();
    auto* c = PBUnique_State<HvcControllerState>(controller);
    ASSERT_NE(c, nullptr);
    struct Scene {
        int scene;
        int mode;
        std::set<int> raised;
    };
    // Raised targets by index: Ketrion A-C 0-2, Tiberlak 3-5, Teomra 6-8.
    const Scene scenes[] = {{32, 4, {1}}, {51, 1, {0, 1, 2, 4}}, {47, 0, {}}, {52, 2, {3, 7, 5}}, {33, 0, {}},
                            {60, 3, {6, 7, 8}}, {59, 0, {}},   {114, 6, {4}}, {116, 7, {7}},     {115, 5, {1}},
                            {12, 5, {1}}};
    for (const Scene& sc : scenes) {
        HVCController_OnDmdScene(controller, sc.scene);
        EXPECT_EQ(c->mode, sc.mode) << sc.scene;
        EXPECT_EQ(Raised(), sc.raised) << sc.scene;
        Settle(boss, 5);
    }
    HVCController_OnDmdScene(controller, 40);
    EXPECT_EQ(gChimes.back() >> 16, 0x13FCu) << "one of the five game-over sounds";
    // Mode 6 with one ball: the target stays; with two it moves B, C, B, A, B every 1600 ms.
    struct Run {
        int mode;
        int scene;
        std::vector<int> path; // the Tiberlak or Teomra position raised after each move
    };
    const Run runs[] = {{6, 46, {5, 4, 3, 4}}, {7, 58, {6, 7, 8, 7}}};
    for (const Run& run : runs) {
        HVCController_OnDmdScene(controller, run.scene);
        const int frames = 1600 / 16 + 1;
        for (int i = 0; i < frames; ++i) controller->onUpdate(controller);
        EXPECT_EQ(c->step, 0) << "one ball: no move";
        CPBBall* second = BallInPlay();
        int updates = 1; // the run-out timer moves at once, then every mode's time
        for (int target : run.path) {
            for (int i = 0; i < updates; ++i) controller->onUpdate(controller);
            updates = (run.mode == 6 ? 1600 : 1400 + 15) / 16;
            Settle(boss, 5);
            SCOPED_TRACE(run.mode);
            EXPECT_EQ(Raised(), std::set<int>{target});
        }
        second->Deactivate();
    }
}

TEST_F(HalvercrossToysTest, TheControllerPicksTheTroughWallAndHoldsTheDoorsAwayFromLevelOne) {
    Tower();
    CPBUnique* left = Toy("OmbrelDoor_Left", "CPBHVCOmbrelDoorSetCB", {0, 60, -0.1f, 0.9f});
    CPBUnique* controller = Controller();
    auto* door = PBUnique_State<HvcDoorState>(left);
    Updates(controller, 1);
    EXPECT_EQ(walls[1]->mAffectsPhysics, 1) << "no ball in the trough traps: wall B";
    EXPECT_EQ(walls[0]->mAffectsPhysics + walls[2]->mAffectsPhysics, 0);
    EXPECT_EQ(door->hold, 1u);
    // Matrix lamp 38 opens the doors for 60 updates.
    EMUIO.Lamps[4] = 0x20;
    Updates(controller, 1);
    EMUIO.Lamps[4] = 0;
    EXPECT_EQ(door->hold, 0u);
    Updates(controller, 59);
    EXPECT_EQ(door->hold, 1u);
    // Away from level 1: wall A, doors held.
    PBUnique_State<HvcTowerState>(HVC_Globals().tower)->level = 3;
    EMUIO.Lamps[4] = 0x20;
    Updates(controller, 1);
    EXPECT_EQ(walls[0]->mAffectsPhysics, 1);
    EXPECT_EQ(door->hold, 1u);
}

TEST_F(HalvercrossToysTest, TheForceFieldOfModeSevenCyclesAndAMagnetOptoPassBlocksIt) {
    CPBUnique* field = Toy("ForceFieldMagnetOpto", "CPBHVCMagnetOptoSetCB", {0, 300});
    CPBUnique* optoA = Toy("MagnetOptoA", "CPBHVCMagnetOptoSetCB", {61, 300});
    CPBUnique* controller = Controller();
    auto* c = PBUnique_State<HvcControllerState>(controller);
    auto* ff = PBUnique_State<HvcMagnetOptoState>(field);
    auto* a = PBUnique_State<HvcMagnetOptoState>(optoA);
    EXPECT_EQ(ff->enabled, 0u);
    EXPECT_EQ(a->controller, controller);
    // Outside mode 7 a pass pulses the opto's switch, then it rests for hold + 1000 ms.
    Touch(optoA, ball);
    EXPECT_EQ(Emu_GetSwitch(61), 1);
    Emu_SetSwitch(61, 0);
    Touch(optoA, ball);
    EXPECT_EQ(Emu_GetSwitch(61), 0) << "holding";
    Updates(optoA, 300 / 16 + 1);
    EXPECT_EQ(a->holdTimer, 0);
    EXPECT_EQ(a->coolTimer, 1000 - 16) << "counted down in the same update";
    Updates(optoA, 1000 / 16 + 1);
    Touch(optoA, ball);
    EXPECT_EQ(Emu_GetSwitch(61), 1) << "cooled down";
    Updates(optoA, 2000 / 16);
    // Mode 7: the field is on 2000 ms, off 1000 ms, at level 0 (no tower) as away from level 2.
    HVCController_OnDmdScene(controller, 58);
    Updates(controller, 1);
    EXPECT_EQ(table->mLighting.uniqueStates[0], 1);
    EXPECT_EQ(ff->enabled, 1u);
    Updates(controller, 2000 / 16 + 1);
    EXPECT_EQ(table->mLighting.uniqueStates[3], 0);
    Updates(controller, 1000 / 16);
    EXPECT_EQ(table->mLighting.uniqueStates[3], 1);
    // A pass of "MagnetOptoA" in mode 7 switches it off for the controller's block time.
    Emu_SetSwitch(61, 0);
    Touch(optoA, ball);
    EXPECT_EQ(Emu_GetSwitch(61), 0);
    EXPECT_EQ(c->forceFieldBlock, 500);
    Updates(controller, 1);
    EXPECT_EQ(ff->enabled, 0u);
}

TEST_F(HalvercrossToysTest, TheTrapDoorHoldsOpenForItsTimeThenCloses) {
    CPBUnique* door = Toy("TrapDoorA", "CPBHVCTrapDoorSetCB", {10.0f, 5.0f, 30.0f});
    auto* s = PBUnique_State<HvcTrapDoorState>(door);
    ASSERT_EQ(HVCTrapDoor_Open(door, 100), 1);
    Updates(door, 3);
    EXPECT_EQ(s->doorState, kHvcDoorOpen);
    EXPECT_FLOAT_EQ(Rotation(door).x, -30.0f);
    EXPECT_EQ(HVCTrapDoor_Open(door, 100), 0) << "open already";
    Updates(door, 100 / 16);
    EXPECT_EQ(s->doorState, kHvcDoorOpen);
    Updates(door, 1);
    EXPECT_EQ(s->doorState, kHvcDoorClosing);
    Updates(door, 6);
    EXPECT_EQ(s->doorState, kHvcDoorClosed);
    EXPECT_FLOAT_EQ(Rotation(door).x, 0.0f);
}

TEST_F(HalvercrossToysTest, AHeldDoorCountsThreeHitsToItsSwitchAndAFreeOneSwingsByTheBallsWay) {
    CPBUnique* tower = Tower();
    CPBUnique* left = Toy("OmbrelDoor_Left", "CPBHVCOmbrelDoorSetCB", {0, 60, -0.1f, 0.8f});
    Toy("OmbrelDoor_Right", "CPBHVCOmbrelDoorSetCB", {1, 60, -0.1f, 0.8f});
    CPBUnique* ombrel = Toy("SoundTriggerOmbrel", "CPBHVCSoundTriggerSetCB");
    auto* d = PBUnique_State<HvcDoorState>(left);
    d->hold = 1;
    for (int hit = 1; hit <= 3; ++hit) {
        Touch(left, ball, {0, 10, 0});
        EXPECT_EQ(Emu_GetSwitch(78), hit == 3 ? 1 : 0) << hit;
        EXPECT_EQ(gChimes.back(), RomRsid(0x13F7, 0x166) - RSID(3 - hit)) << hit;
        Touch(left, ball, {0, 10, 0}); // within 200 ms: no count
        HVCUpdateTimers();
        for (int i = 0; i < 13; ++i) HVCUpdateTimers();
    }
    EXPECT_EQ(PBUnique_State<HvcSoundTriggerState>(ombrel)->cooldown, 5000);
    // Free and at level 1, a ball moving toward -y swings it the other way; it settles at rest.
    d->hold = 0;
    (void)tower;
    Touch(left, ball, {0, -20, 0});
    EXPECT_LT(d->swing.velocity, 0.0f);
    Updates(left, 1);
    EXPECT_NEAR(d->swing.angle, 340.0f, 1e-3f) << "20 the other way";
    Touch(left, ball, {0, 20, 0});
    EXPECT_GT(d->swing.velocity, 0.0f);
    Updates(left, 200);
    EXPECT_EQ(d->swing.velocity, 0.0f);
    EXPECT_EQ(d->swing.angle, 0.0f);
}

TEST_F(HalvercrossToysTest, SoundTriggersPlayFromTheirSharedListsUnderTheirRules) {
    Tower();
    CPBUnique* ombrel = Toy("SoundTriggerOmbrel", "CPBHVCSoundTriggerSetCB");
    CPBUnique* inlane = Toy("SoundTriggerLeftInlane", "CPBHVCSoundTriggerSetCB");
    CPBUnique* loop = Toy("SoundTriggerPlungeLoop", "CPBHVCSoundTriggerSetCB", {4});
    HVCSoundTrigger_Fill(ombrel, RomRsid(0x13FA, 10), 5);
    auto* o = PBUnique_State<HvcSoundTriggerState>(ombrel);
    // The inlane plays from the Ombrel list (while the plunge timer runs only that list sounds).
    Touch(inlane, ball, {0, 5, 0});
    ASSERT_EQ(gChimes.size(), 1u);
    EXPECT_EQ(gChimes[0] >> 16, 0x13FAu);
    EXPECT_EQ(o->cooldown, 500);
    EXPECT_EQ(HVC_Globals().plungeTimer, 4000);
    Touch(inlane, ball, {0, 5, 0});
    EXPECT_EQ(gChimes.size(), 1u) << "cooling down";
    // Five sounds, then a reshuffle whose first sound is not the last one played.
    std::vector<RSID> played = gChimes;
    for (int i = 0; i < 9; ++i) {
        o->cooldown = 0;
        Touch(inlane, ball, {0, 5, 0});
    }
    ASSERT_EQ(gChimes.size(), 10u);
    EXPECT_EQ(std::set<RSID>(gChimes.begin(), gChimes.begin() + 5).size(), 5u);
    EXPECT_NE(gChimes[5], gChimes[4]);
    EXPECT_EQ(std::set<RSID>(gChimes.begin() + 5, gChimes.end()).size(), 5u);
    // The plunge loop pulses 66 on every pass, sounds only on the first pass of a ball (moving
    // toward +y), and is armed again by the next ball.
    gChimes.clear();
    EMUIO.CurrentPlayer = 1;
    EMUIO.PlayerBall[0] = 1;
    for (int pass = 0; pass < 2; ++pass) {
        o->cooldown = 0;
        Emu_SetSwitch(66, 0);
        Touch(loop, ball, {0, 5, 0});
        EXPECT_EQ(Emu_GetSwitch(66), 1) << pass;
        Updates(loop, 1);
    }
    EXPECT_EQ(gChimes.size(), 1u);
    EMUIO.PlayerBall[0] = 2;
    Updates(loop, 1);
    o->cooldown = 0;
    Touch(loop, ball, {0, -5, 0});
    EXPECT_EQ(gChimes.size(), 1u) << "the wrong way: the pass disarms, silently";
    EXPECT_EQ(PBUnique_State<HvcSoundTriggerState>(loop)->armed, 0u);
}

TEST_F(HalvercrossToysTest, AListOfOneSoundRepeatedStillShufflesToAnEnd) {
    CPBUnique* river = Toy("SoundTriggerRiver", "CPBHVCSoundTriggerSetCB");
    auto* s = PBUnique_State<HvcSoundTriggerState>(river);
    for (int i = 0; i < 5; ++i) s->list[i] = 7;
    s->lastIndex = 4;
    s->position = 5;
    EXPECT_EQ(HVCSoundTrigger_Shuffle(river), 1);
    s->lastIndex = 0;
    EXPECT_EQ(HVCSoundTrigger_Shuffle(river), 0);
}

TEST_F(HalvercrossToysTest, TheVostrelWaitsOnItsFirstReleaseOnly) {
    CPBUnique* tool = Toy("Vostrel", "CPBHVCVostrelSetCB", {45.0f, 57.0f});
    auto* s = PBUnique_State<HvcVostrelState>(tool);
    EXPECT_EQ(tool->onSolenoid(tool, 1, 5), 0) << "no default solenoid handling";
    Updates(tool, 4);
    EXPECT_FLOAT_EQ(s->angle, 180.0f);
    EXPECT_EQ(Emu_GetSwitch(57), 1);
    tool->onSolenoid(tool, 0, 5);
    EXPECT_EQ(Chimes(RomRsid(0x13F7, 0x167)), 1);
    Updates(tool, 3000 / 16);
    EXPECT_FLOAT_EQ(s->angle, 180.0f) << "waits 3000 ms";
    Updates(tool, 5);
    EXPECT_FLOAT_EQ(s->angle, 0.0f);
    EXPECT_EQ(Emu_GetSwitch(57), 0);
    tool->onSolenoid(tool, 1, 5);
    Updates(tool, 4);
    tool->onSolenoid(tool, 0, 5);
    Updates(tool, 1);
    EXPECT_FLOAT_EQ(s->angle, 135.0f) << "later releases swing back at once";
    EXPECT_EQ(Chimes(RomRsid(0x13F7, 0x167)), 1);
    // Both lamps follow solenoid 23.
    EMUIO.Solenoids[2] = 0x40;
    Updates(tool, 1);
    EXPECT_EQ(s->lamp[0]->state + s->lamp[1]->state, 2);
}

TEST_F(HalvercrossToysTest, ABumperCapFiredAgainRestartsItsWobbleAndLamps) {
    CPBUnique* cap = Toy("PopBumperArmA", "CPBHVCPopBumperSetCB", {0, 20, -0.2f, 0.7f});
    auto* s = PBUnique_State<HvcPopBumperState>(cap);
    EXPECT_EQ(cap->onSolenoid(cap, 1, 11), 1);
    Updates(cap, 5);
    EXPECT_EQ(s->lamp[0]->state, 1);
    EXPECT_NE(s->swing.velocity, 150.0f);
    cap->onSolenoid(cap, 1, 11);
    EXPECT_EQ(s->swing.velocity, 150.0f);
    EXPECT_EQ(s->lampTimer, 250);
    Updates(cap, 250 / 16 + 1);
    EXPECT_EQ(s->lamp[1]->state, 0);
    Updates(cap, 300);
    EXPECT_EQ(s->swing.velocity, 0.0f);
    EXPECT_EQ(s->swing.angle, 0.0f);
}

} // namespace halvercross_toys_test
