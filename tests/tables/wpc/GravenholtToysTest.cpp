// The Gravenholt toys made from their definitions' "Func" on a fixture of the table's class: the
// tower's cam, floors, cam switch and the balls and targets it carries, the flap targets' swing
// and latch, and the trap door's cycle.

#include "support/tables/ExtToyFixture.h"

#include "objects/CPBScenery.h"
#include "objects/CPBTarget.h"
#include "objects/CPBTrap.h"
#include "scene/CBoundingMesh.h"
#include "tables/wpc/Gravenholt.h"
#include "tables/wpc/GravenholtToys.h"

#include <cmath>

namespace gravenholt_toys_test {

using reel_table_test::Box;

// Builds the tower with the floors, targets, trap and lamps it looks after, and the flap targets
// and trap door on their own, then steps them update by update. The motor hook sets the tower's
// direction and run state; an update turns the cam, and the cam's angle gives the height that
// carried balls, flap targets and light rows share. Flap targets and the door have their own
// updates, but a latched flap target is freed by the tower's update, so the two have to be stepped
// in the right order.
class GravenholtToysTest : public ext_toy_fixture::ExtToyTest<CPBTableGravenholt> {
protected:
    void SetUp() override {
        ExtToyTest::SetUp();
        ball = BallInPlay();
    }
    // The floor gets a real mesh, because the tower switches floors by enabling and disabling
    // their mesh volumes.
    CPBCollision* Floor(const char* name) {
        return dynamic_cast<CPBCollision*>(
            field->MakeWithMesh(PB_OBJECTTYPE_COLLISION, name, Box({-50, -50, 0}, {50, 50, 10})));
    }
    CPBTrap* Trap(const char* name, CVector3 at) {
        PBObjectDef d = reel_table_test::Def(PB_OBJECTTYPE_TRAP, name);
        d.position = at;
        d.collision.given = 1;
        d.collision.shape = kVolumeSphere;
        // The fourth manual value is the sphere's radius.
        d.collision.manual[3] = 20.0f;
        return dynamic_cast<CPBTrap*>(field->Make(d));
    }
    // The tower of speed 30 degrees an update to a lift of 300, with its floors, targets, traps and
    // flap targets.
    CPBUnique* Tower() {
        // The tests pick floors by index, so the order is fixed: 0 to 2 belong to the first floor,
        // 3 to the second and 4 to 7 to the third.
        for (const char* name :
             {"Col1stFloorFloor", "Col1stFloorRubbers", "Col1stFloorWalls", "Col2ndFloorTargetWall",
              "Col3rdFloorRubbers", "Col3rdFloorScoopA", "Col3rdFloorScoopB", "Col3rdFloorScoopC"})
            floors.push_back(Floor(name));
        // Here too the index counts: 0 to 4 are the orb targets and 5 is the round one.
        for (const char* name :
             {"OrbTargetA", "OrbTargetB", "OrbTargetC", "OrbTargetD", "OrbTargetE", "RoundTarget"})
            targets.push_back(Toy(name, nullptr));
        trapA = Trap("TrapA", {0, 0, 100});
        // Half of the hit's speed becomes swing, the target latches at 60 degrees, and the swing
        // loses 1 an update. Its own z of 20 is the base to which the tower's height is added.
        flap = Toy("FlapTargetA", "CPBGRVFlapTargetSetCB", {0.5f, 60.0f, 1.0f}, nullptr, {0, 50, 20});
        Toy("SkyrnellLamps", nullptr, {}, nullptr, {5, 5, 5});
        return Toy("Skyrnell", "CPBGRVSkyrnellSetCB", {30.0f, 300.0f});
    }
    // A floor that is missing or has no mesh counts as off.
    static bool MeshOn(const CPBCollision* c) { return c && c->mMeshVolume && c->mMeshVolume->mEnabled; }
    CPBBall* ball = nullptr;
    std::vector<CPBCollision*> floors;
    std::vector<CPBUnique*> targets;
    CPBTrap* trapA = nullptr;
    CPBUnique* flap = nullptr;
};

TEST_F(GravenholtToysTest, TheRegistrarNamesItsThreeSetsAndTheBoardHook) {
    const char* names[] = {"CPBGRVSkyrnellSetCB", "CPBGRVFlapTargetSetCB", "CPBGRVTrapDoorSetCB"};
    ASSERT_EQ(PBCallbackSet_Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);
    EXPECT_EQ(Board_GetModuleHooks(82).SolenoidBank[3], GRVSkyrnellMotorHook);
    // The hook has no object argument and looks the tower up itself, so it must cope with a call
    // before there is one.
    GRVSkyrnellMotorHook(0xFF); // no tower yet: nothing to drive
}

TEST_F(GravenholtToysTest, TheCamLiftsTheTowerAlongAHalfCosineAndItsSwitchMarksTheCam) {
    CPBUnique* tower = Tower();
    field->Finish();
    auto* s = PBUnique_State<GravenholtTowerState>(tower);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->floorLevel, 1);
    EXPECT_TRUE(MeshOn(floors[0]) && MeshOn(floors[2]));
    EXPECT_FALSE(MeshOn(floors[3]) || MeshOn(floors[5]));
    EXPECT_EQ(targets[5]->mAffectsPhysics, 1) << "the round target of the first floor";
    EXPECT_EQ(targets[0]->mAffectsPhysics, 0);
    EXPECT_EQ(GRVSkyrnell_Object(), tower);
    // The motor stands until the machine runs it.
    Updates(tower, 2);
    EXPECT_EQ(s->cam.angle, 0.0f);
    // Bit 0x08 runs the motor and bit 0x04 chooses forward; 0x08 alone turns the cam backwards.
    GRVSkyrnellMotorHook(0x0C); // solenoids 28 and 27: run, forward
    struct Step {
        float angle;
        int camSwitch;
        int floor;
    };
    // Angles 30, 60 ... 360: the switch is open in [10, 90), [170, 180), [210, 270), [330, 360);
    // the floor is chosen from the height before the update's.
    const Step steps[] = {{30, 0, 1},  {60, 0, 2},  {90, 1, 2},  {120, 1, 2}, {150, 1, 2}, {180, 1, 3},
                          {210, 0, 3}, {240, 0, 3}, {270, 1, 2}, {300, 1, 2}, {330, 0, 2}, {0, 1, 2}};
    for (const Step& step : steps) {
        Updates(tower, 1);
        SCOPED_TRACE(step.angle);
        EXPECT_NEAR(s->cam.angle, step.angle, 1e-3f);
        // The factor turns degrees into radians. The curve gives 0 at 0 degrees, 150 at 90 and the
        // full 300 at 180.
        EXPECT_NEAR(s->height, (0.5f - 0.5f * std::cos(step.angle * 0.017453292f)) * 300.0f, 1e-2f);
        EXPECT_EQ(Emu_GetSwitch(32), step.camSwitch);
        EXPECT_EQ(s->floorLevel, step.floor);
        EXPECT_NEAR(At(tower).z, s->height, 1e-2f);
    }
    EXPECT_TRUE(MeshOn(floors[3]));
    EXPECT_EQ(targets[0]->mAffectsPhysics, 1) << "the orb targets of the second floor";
    EXPECT_EQ(targets[5]->mAffectsPhysics, 0);
    // Asking for the current floor changes nothing and answers 0.
    EXPECT_EQ(GRVSkyrnell_SetFloorLevel(*s, 2), 0) << "the floor it is on";
    // Backwards from 0 the cam goes to 330.
    GRVSkyrnellMotorHook(0x08);
    Updates(tower, 1);
    EXPECT_NEAR(s->cam.angle, 330.0f, 1e-3f);
    // A machine reset brings it to rest; a new game leaves it.
    GRVSkyrnellMotorHook(0x0C);
    // From 330 three steps lead through 0 and 30 to 60 degrees, a height of 75, so that the reset
    // has something to undo.
    Updates(tower, 3);
    tower->onReset(tower, 0);
    EXPECT_GT(s->height, 0.0f);
    tower->onReset(tower, 1);
    EXPECT_EQ(s->height, 0.0f);
    EXPECT_EQ(s->motorOn, 0u);
    EXPECT_EQ(s->floorLevel, 1);
}

TEST_F(GravenholtToysTest, ATrappedBallAndTheFlapTargetsRideWithTheTower) {
    CPBUnique* tower = Tower();
    field->Finish();
    auto* s = PBUnique_State<GravenholtTowerState>(tower);
    ball->SetPosition(0, 0, 100);
    trapA->TrapBall(ball);
    // One update with the motor off lets the tower notice the trapped ball at its resting height;
    // from then on the ball rises by the tower's height.
    Updates(tower, 1);
    EXPECT_EQ(s->carriedBall[0], ball);
    GRVSkyrnellMotorHook(0x0C);
    Updates(tower, 3); // to 90 degrees: half the lift
    EXPECT_NEAR(ball->GetPosition().z, 100.0f + 150.0f, 1e-2f);
    EXPECT_NEAR(At(flap).z, 20.0f + 150.0f, 1e-2f);
    trapA->ReleaseBall();
    // The release is noticed in the next update, which empties the slot.
    Updates(tower, 1);
    EXPECT_EQ(s->carriedBall[0], nullptr);
    // Hooks reach no tower once it is gone.
    field.reset();
    GRVSkyrnellMotorHook(0x0C);
    EXPECT_EQ(GRVSkyrnell_Object(), nullptr);
}

TEST_F(GravenholtToysTest, TheLightRowsRiseWithTheTowerOnceTheTableSavedThem) {
    CPBUnique* tower = Tower();
    field->Finish();
    // The rows get different heights before OnInit saves them as the base. The lift is added to
    // each saved value: row 5 goes from 50 to 350.
    for (int i = 0; i < 6; ++i) table->mLighting.records[i].position.z = 10.0f * float(i);
    table->OnInit();
    GRVSkyrnellMotorHook(0x0C);
    Updates(tower, 6); // 180 degrees: the whole lift
    EXPECT_NEAR(table->mLighting.records[0].position.z, 300.0f, 1e-2f);
    EXPECT_NEAR(table->mLighting.records[5].position.z, 350.0f, 1e-2f);
    EXPECT_EQ(table->mLighting.records[6].position.z, 0.0f) << "six rows only";
}

TEST_F(GravenholtToysTest, AFlapTargetSwingsBackLatchesAndFallsBackWhenTheTowerIsLow) {
    CPBUnique* tower = Tower();
    field->Finish();
    auto* s = PBUnique_State<GravenholtFlapState>(flap);
    ASSERT_NE(s, nullptr);
    Touch(flap, ball, {0, 30, 0});
    EXPECT_FLOAT_EQ(s->angle, 15.0f) << "0.5 x 30 at once";
    EXPECT_FLOAT_EQ(s->swingSpeed, 15.0f);
    // 0.5 x 20 = 10 is less than the swing of 15 already there, so the hit is ignored and not
    // added.
    Touch(flap, ball, {0, 20, 0});
    EXPECT_FLOAT_EQ(s->angle, 15.0f) << "a weaker hit adds nothing";
    EXPECT_EQ(flap->mAffectsPhysics, 1);
    // The swing drops by 1 before it is added: 15 + 14 = 29, and the next two updates add 13 and
    // 12 for 54.
    Updates(flap, 1);
    EXPECT_FLOAT_EQ(s->angle, 29.0f);
    EXPECT_EQ(flap->mAffectsPhysics, 0) << "swung far back: the ball passes";
    Updates(flap, 2);
    EXPECT_FLOAT_EQ(s->angle, 54.0f);
    EXPECT_EQ(s->latched, 0u);
    // 54 + 11 = 65 goes past the limit, so the angle is cut to 60 and the target latches.
    Updates(flap, 1);
    EXPECT_EQ(s->latched, 1u);
    EXPECT_FLOAT_EQ(s->angle, 60.0f);
    EXPECT_FLOAT_EQ(Rotation(flap).x, 60.0f);
    Updates(flap, 5);
    EXPECT_FLOAT_EQ(s->angle, 60.0f) << "latched";
    // The tower at rest frees it; it swings forward again.
    Updates(tower, 1);
    EXPECT_EQ(s->latched, 1u) << "the tower only frees the targets while it moves";
    // With the motor running, one update at a low height is enough to free the target; the swing
    // back then happens in the target's own updates.
    GRVSkyrnellMotorHook(0x0C);
    Updates(tower, 1);
    EXPECT_EQ(s->latched, 0u);
    Updates(flap, 20);
    EXPECT_EQ(s->angle, 0.0f);
    EXPECT_EQ(flap->mAffectsPhysics, 1);
}

TEST_F(GravenholtToysTest, TheTrapDoorOpensClosesAndReportsOnlyFullyOpen) {
    // The door moves 5 degrees an update over 45 degrees and reports on switch 47. The defined
    // pose is the open one, so the rotation is the angle minus 45.
    CPBUnique* door = Toy("TrapDoor", "CPBGRVTrapDoorSetCB", {5.0f, 45.0f, 47.0f});
    field->Finish();
    auto* s = PBUnique_State<GravenholtTrapDoorState>(door);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(Rotation(door).x, -45.0f) << "created open: the closed pose is 45 below";
    door->onSolenoid(door, 1, 12);
    EXPECT_EQ(Chimes(RomRsid(0x12FE, 6)), 1);
    // Eight updates make 40 degrees, still short of open, so the switch stays off; the ninth
    // reaches 45 and closes it.
    Updates(door, 8);
    EXPECT_FLOAT_EQ(s->angle, 40.0f);
    EXPECT_EQ(Emu_GetSwitch(47), 0);
    Updates(door, 1);
    EXPECT_EQ(s->doorState, kGrvDoorOpen);
    EXPECT_EQ(Emu_GetSwitch(47), 1);
    EXPECT_FLOAT_EQ(Rotation(door).x, 0.0f);
    door->onSolenoid(door, 1, 12);
    EXPECT_EQ(Chimes(RomRsid(0x12FE, 6)), 1) << "open already: no sound";
    // Released before it is open: it keeps opening five updates, then closes from there with its
    // sound; its switch never closes.
    door->onReset(door, 1);
    door->onSolenoid(door, 1, 12);
    Updates(door, 1);
    door->onSolenoid(door, 0, 12);
    Updates(door, 4);
    EXPECT_FLOAT_EQ(s->angle, 25.0f);
    // Still no closing sound, so the reset above has shut the open door silently.
    EXPECT_EQ(Chimes(RomRsid(0x12FE, 5)), 0);
    // The fifth update since the release still adds its 5 degrees, then turns the door: 30
    // degrees, state closing, one sound.
    Updates(door, 1);
    EXPECT_FLOAT_EQ(s->angle, 30.0f);
    EXPECT_EQ(s->doorState, kGrvDoorClosing);
    EXPECT_EQ(Chimes(RomRsid(0x12FE, 5)), 1);
    EXPECT_EQ(Emu_GetSwitch(47), 0);
    // 30 degrees at 5 an update take six updates.
    Updates(door, 6);
    EXPECT_EQ(s->doorState, kGrvDoorClosed);
    EXPECT_EQ(s->angle, 0.0f);
    // Turned on again while it closes, it opens again.
    door->onSolenoid(door, 1, 12);
    door->onSolenoid(door, 0, 12);
    Updates(door, 6);
    EXPECT_EQ(s->doorState, kGrvDoorClosing);
    door->onSolenoid(door, 1, 12);
    Updates(door, 1);
    EXPECT_EQ(s->doorState, kGrvDoorOpening);
}

TEST_F(GravenholtToysTest, TheCoinDoorScreenKeepsTargetsAndDoorAtAGameEnd) {
    // A speed of 50 is more than the 45 degrees of travel, so one update opens the door fully.
    CPBUnique* door = Toy("TrapDoor", "CPBGRVTrapDoorSetCB", {50.0f, 45.0f, -1000.0f});
    CPBUnique* target = Toy("FlapTargetB", "CPBGRVFlapTargetSetCB", {1.0f, 30.0f, 0.5f});
    field->Finish();
    door->onSolenoid(door, 1, 12);
    Updates(door, 1);
    // A hit of 40 at full strength goes past the 30 degree limit, so the target is latched after
    // one update.
    Touch(target, ball, {0, 40, 0});
    Updates(target, 1);
    ASSERT_EQ(PBUnique_State<GravenholtFlapState>(target)->latched, 1u);
    // The toys ask this global link whether the screen is shown. While it answers 1, the reset for
    // a game's end leaves both as they are.
    gTableMenuLink.coinDoorScreenShown = [] { return 1; };
    door->onReset(door, 4);
    target->onReset(target, 4);
    EXPECT_EQ(PBUnique_State<GravenholtTrapDoorState>(door)->doorState, kGrvDoorOpen);
    EXPECT_EQ(PBUnique_State<GravenholtFlapState>(target)->latched, 1u);
    // With no function set the screen counts as not shown, and the same reset now closes the door
    // and frees the target. Clearing it also keeps the global from reaching other tests.
    gTableMenuLink.coinDoorScreenShown = nullptr;
    door->onReset(door, 4);
    target->onReset(target, 4);
    EXPECT_EQ(PBUnique_State<GravenholtTrapDoorState>(door)->doorState, kGrvDoorClosed);
    EXPECT_EQ(PBUnique_State<GravenholtFlapState>(target)->latched, 0u);
}

} // namespace gravenholt_toys_test
