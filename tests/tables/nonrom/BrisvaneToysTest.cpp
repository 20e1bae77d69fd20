// The Brisvane toys made from their definitions' "Func" on a fixture table of the Brisvane class
// (whose constructor registers them): the rising figure and its linked part, the bell's swing,
// kick and switch samples for the library, the cannon's turn, capture and shot, the diverter's
// collision swap, the lower drain's fifth ball and the lamp-chosen pictures.

#include "support/tables/ExtToyFixture.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "tables/common/ExtDll.h"
#include "tables/nonrom/BrisvaneToys.h"
#include "tables/nonrom/ExtLibraryTables.h"

#include <cmath>
#include <cstring>

namespace brisvane_toys_test {

int gHpCalls = 0;
int gHpArgs[4] = {};
void RecordHp(int a, int b, int c, int d, const uint8_t*) {
    ++gHpCalls;
    gHpArgs[0] = a, gHpArgs[1] = b, gHpArgs[2] = c, gHpArgs[3] = d;
}

class BrisvaneToysTest : public ext_toy_fixture::ExtToyTest<CPBTableBrisvane> {
protected:
    void SetUp() override {
        ExtToyTest::SetUp();
        gHpCalls = 0;
        gExtDll.halvard_set_hp_switch_entry = RecordHp;
    }
    void TearDown() override {
        gExtDll.halvard_set_hp_switch_entry = nullptr;
        ExtToyTest::TearDown();
    }
    // A toy with its set, place, values, first link and switch.
    CPBUnique* Toy(const char* name, const char* set, CVector3 at, std::vector<float> vars = {},
                   const char* link = nullptr, int switchNumber = kPBNoSwitch) {
        CPBUnique* toy =
            ToyWith(name, set, vars, link ? std::vector<const char*>{link} : std::vector<const char*>{}, at,
                    switchNumber);
        EXPECT_NE(toy, nullptr) << name;
        return toy;
    }
    static CVector3 Turn(CPBUnique* toy) { return Rotation(toy); }
    static void SetLamp(int lamp, int on) {
        const uint8_t bit = uint8_t(1u << (lamp % 8));
        EMUIO.Lamps[lamp / 8] = on ? uint8_t(EMUIO.Lamps[lamp / 8] | bit) : uint8_t(EMUIO.Lamps[lamp / 8] & ~bit);
    }
};

TEST_F(BrisvaneToysTest, TheTableRegistersItsSetsAndTheDancerCarriesItsLinkedPart) {
    const char* names[8] = {"CPBBrisvaneDancerSetCB",   "CPBBrisvaneDancerLegSetCB", "CPBBrisvaneBellSetCB",
                            "CPBBrisvaneCannonSetCB",   "CPBBrisvaneDiverterSetCB",  "CPBBrisvaneLowerDrainSetCB",
                            "CPBBrisvaneFireButtonSetCB", "CPBBrisvaneHornsSetCB"};
    ASSERT_EQ(PBCallbackSet_Count(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);

    CPBUnique* hat = Toy("Hat", nullptr, {0, 100, 0});
    CPBUnique* dancer = Toy("Dancer", "CPBBrisvaneDancerSetCB", {0, 0, 0}, {10, 25, 0}, "Hat");
    dancer->onSolenoid(dancer, 1, 7);
    Updates(dancer, 2);
    EXPECT_FLOAT_EQ(Turn(dancer).y, -20.0f);
    const float a = 20.0f * 0.017453292f;
    EXPECT_NEAR(At(hat).y, 100.0f * std::cos(a), 1e-3f);
    EXPECT_NEAR(At(hat).z, 100.0f * std::sin(a), 1e-3f);
    // Off while rising: it falls back from the angle it reached.
    dancer->onSolenoid(dancer, 0, 7);
    Updates(dancer, 1);
    EXPECT_FLOAT_EQ(Turn(dancer).y, -10.0f);
    Updates(dancer, 2);
    EXPECT_FLOAT_EQ(Turn(dancer).y, 0.0f);
    EXPECT_NEAR(At(hat).y, 100.0f, 1e-3f);
    // Up to its maximum, then a machine reset brings it and its part down.
    dancer->onSolenoid(dancer, 1, 7);
    Updates(dancer, 5);
    EXPECT_FLOAT_EQ(Turn(dancer).y, -25.0f);
    dancer->onReset(dancer, 1);
    EXPECT_FLOAT_EQ(Turn(dancer).y, 0.0f);
    EXPECT_NEAR(At(hat).z, 0.0f, 1e-3f);

    // The leg turns the other way and sounds on both edges, from the package of the table id.
    CPBUnique* leg = Toy("Leg", "CPBBrisvaneDancerLegSetCB", {0, 0, 0}, {10, 25});
    leg->onSolenoid(leg, 1, 8);
    Updates(leg, 1);
    EXPECT_FLOAT_EQ(Turn(leg).y, 10.0f);
    table->mTableId = 93;
    leg->onSolenoid(leg, 0, 8);
    EXPECT_EQ(Chimes((RSID(0x129A) << 16) | 0x14), 1);
    EXPECT_EQ(Chimes((RSID(0x148E) << 16) | 0x15), 1);
}

TEST_F(BrisvaneToysTest, TheBellSwingsSamplesItsSwitchesAndTakesOneKickASecond) {
    // No spring, no damping: the bell keeps the speed a kick gives it.
    CPBUnique* bell = Toy("Bell", "CPBBrisvaneBellSetCB", {0, 0, 0}, {1, 0, 5, 10, -10, 10, 22, 0});
    Updates(bell, 1);
    EXPECT_EQ(gHpCalls, 1);
    EXPECT_EQ(gHpArgs[0], 0);
    EXPECT_EQ(gHpArgs[1], 1);
    EXPECT_EQ(gHpArgs[2], 14);
    EXPECT_EQ(gHpArgs[3], 2);
    const uint8_t* samples = BrisvaneToys_BellSamples();
    for (int i = 0; i < kBrisvaneBellSamples; ++i) EXPECT_EQ(samples[i], 1) << "at rest, sample " << i;

    bell->onSolenoid(bell, 1, 3); // from 0 half way between -10 and 10: +11
    Updates(bell, 2);
    EXPECT_FLOAT_EQ(Turn(bell).x, 22.0f);
    bell->onSolenoid(bell, 1, 3); // within a second: ignored
    Updates(bell, 1);             // 22 to 33 in 66 samples of 1/6 degree
    EXPECT_FLOAT_EQ(Turn(bell).x, 33.0f);
    int open = 0;
    for (int i = 0; i < kBrisvaneBellSamples; ++i) open += samples[i];
    EXPECT_EQ(open, 66 - 32);
    for (int i : {5, 22, 32, 49}) EXPECT_EQ(samples[i], 1) << i;
    for (int i : {6, 21, 33, 48}) EXPECT_EQ(samples[i], 0) << i;

    Updates(bell, 60); // the second is over: the next kick counts, limited to 30
    bell->onSolenoid(bell, 1, 3);
    const float before = Turn(bell).x;
    Updates(bell, 1);
    EXPECT_FLOAT_EQ(Turn(bell).x - before, 30.0f);

    // A ball touching a bell at rest swings it by the gain.
    CPBUnique* second = Toy("Bell2", "CPBBrisvaneBellSetCB", {500, 0, 0}, {1, 0, 5, 10, -10, 10, 22, 0});
    Touch(second, Ball({500, -100, 30}), {0, 20, 0});
    Updates(second, 1);
    EXPECT_FLOAT_EQ(Turn(second).x, 5.0f);
}

TEST_F(BrisvaneToysTest, TheCannonTurnsOnItsMotorCarriesACapturedBallAndFiresIt) {
    // R 100, speed 10, home below 5, far from 90, switches 40 and 41, half a degree a unit,
    // launch speed 20.
    Emu_SetSwitch(41, 1);
    CPBUnique* cannon = Toy("Cannon", "CPBBrisvaneCannonSetCB", {0, 0, 0}, {100, 10, 5, 90, 40, 41, 0.5f, 20, 20},
                            nullptr, 42);
    EXPECT_EQ(Emu_GetSwitch(40), 1);
    EXPECT_EQ(Emu_GetSwitch(41), 0) << "reported open at creation whatever it was";

    cannon->onSolenoid(cannon, 1, 32);
    Updates(cannon, 1);
    EXPECT_NEAR(Turn(cannon).z, 0.5f * 0.5f, 1e-4f) << "slow from home";
    int frames = 1;
    while (Emu_GetSwitch(40) && frames < 100) Updates(cannon, 1), ++frames;
    EXPECT_GT(Turn(cannon).z, 0.5f * 5.0f);
    while (!Emu_GetSwitch(41) && frames < 200) Updates(cannon, 1), ++frames;
    EXPECT_GE(Turn(cannon).z, 0.5f * 90.0f);

    // Off and on again within three frames keeps it turning; off for three frames stops it.
    cannon->onSolenoid(cannon, 0, 32);
    Updates(cannon, 2);
    cannon->onSolenoid(cannon, 1, 32);
    float z = Turn(cannon).z;
    Updates(cannon, 2);
    EXPECT_NE(Turn(cannon).z, z);
    cannon->onSolenoid(cannon, 0, 32);
    Updates(cannon, 3);
    z = Turn(cannon).z;
    Updates(cannon, 2);
    EXPECT_EQ(Turn(cannon).z, z);

    // A ball that touches it is held on its switch and turned with it; another coil fires it along
    // the cannon's heading.
    CPBBall* ball = Ball({0, 100, 0});
    ball->Activate();
    ball->SetPosition(0, 100, 0);
    Touch(cannon, ball, {0, 0, 0});
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    EXPECT_EQ(Emu_GetSwitch(42), 1);
    const float b = Turn(cannon).z * 0.017453292f;
    EXPECT_NEAR(ball->GetPosition().x, -100.0f * std::sin(b), 1e-2f);
    EXPECT_NEAR(ball->GetPosition().y, 100.0f * std::cos(b), 1e-2f);
    cannon->onSolenoid(cannon, 1, 5);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_EQ(Emu_GetSwitch(42), 0);
    EXPECT_NEAR(ball->mVelocity.x, std::sin(-b) * 20.0f, 1e-3f);
    EXPECT_NEAR(ball->mVelocity.y, std::cos(-b) * 20.0f, 1e-3f);
    // Within 100 ms of the shot a touch neither captures nor switches.
    Updates(cannon, 6);
    Touch(cannon, ball, {0, 5, 0});
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_EQ(Emu_GetSwitch(42), 0);
    Updates(cannon, 1);
    Touch(cannon, ball, {0, 5, 0});
    EXPECT_EQ(ball->mState, kPBBallCaptive);

    // A reset reports the home switches again and forgets the ball.
    Emu_SetSwitch(41, 1);
    cannon->onReset(cannon, 1);
    EXPECT_EQ(Emu_GetSwitch(40), 1);
    EXPECT_EQ(Emu_GetSwitch(41), 0);
    EXPECT_FLOAT_EQ(Turn(cannon).z, 0.0f);
    cannon->onSolenoid(cannon, 1, 5);
    EXPECT_EQ(ball->mState, kPBBallCaptive) << "a forgotten ball is not fired";

    // A launch range given upside down fires at no speed.
    CPBUnique* dud = Toy("Dud", "CPBBrisvaneCannonSetCB", {800, 0, 0}, {100, 10, 5, 90, 43, 44, 0.5f, 30, 10});
    CPBBall* other = Ball({800, 100, 0});
    other->Activate();
    Touch(dud, other, {3, 3, 0});
    other->SetVelocity(7.0f, 7.0f, 0.0f);
    dud->onSolenoid(dud, 1, 5);
    EXPECT_EQ(other->mVelocity.x, 0.0f);
    EXPECT_EQ(other->mVelocity.y, 0.0f);
}

TEST_F(BrisvaneToysTest, TheDiverterSwapsCollisionWhenOpenAndClosesAfterItsHold) {
    CPBUnique* wall = Toy("Wall", nullptr, {0, 200, 0});
    CPBUnique* flap = Toy("Flap", "CPBBrisvaneDiverterSetCB", {0, 0, 0}, {10, 30, 2}, "Wall");
    EXPECT_EQ(flap->mAffectsPhysics, 1);
    EXPECT_EQ(wall->mAffectsPhysics, 0);
    flap->onSolenoid(flap, 1, 9);
    Updates(flap, 2);
    EXPECT_FLOAT_EQ(Turn(flap).x, -20.0f);
    EXPECT_EQ(flap->mAffectsPhysics, 1);
    Updates(flap, 1);
    EXPECT_FLOAT_EQ(Turn(flap).x, -30.0f);
    EXPECT_EQ(flap->mAffectsPhysics, 0);
    EXPECT_EQ(wall->mAffectsPhysics, 1);
    flap->onSolenoid(flap, 0, 9);
    Updates(flap, 1);
    EXPECT_FLOAT_EQ(Turn(flap).x, -30.0f) << "held open";
    Updates(flap, 1);
    EXPECT_FLOAT_EQ(Turn(flap).x, -20.0f);
    Updates(flap, 2);
    EXPECT_FLOAT_EQ(Turn(flap).x, 0.0f);
    EXPECT_EQ(flap->mAffectsPhysics, 1);
    EXPECT_EQ(wall->mAffectsPhysics, 0);
}

TEST_F(BrisvaneToysTest, TheLowerDrainKeepsTheFifthBallAndKicksItBack) {
    for (int i = 0; i < 4; ++i) Ball({float(i) * 200, -500, 30});
    CPBUnique* drain = Toy("Drain", "CPBBrisvaneLowerDrainSetCB", {0, 0, 0}, {0, 50, 0, 100, 200, -300});
    Updates(drain, 7);
    EXPECT_EQ(Emu_GetSwitch(49), 0) << "no fifth ball to take";

    CPBBall* fifth = Ball({1000, -500, 30});
    drain->onReset(drain, 1);
    Updates(drain, 6);
    EXPECT_EQ(fifth->mState, kPBBallNone);
    Updates(drain, 1);
    EXPECT_EQ(fifth->mState, kPBBallCaptive);
    EXPECT_EQ(Emu_GetSwitch(49), 1);
    EXPECT_FLOAT_EQ(fifth->GetPosition().y, 200.0f);
    EXPECT_EQ(fifth->mControlLock, 1);
    EXPECT_EQ(fifth->mNotWatchable, 1);

    drain->onSolenoid(drain, 1, 11);
    EXPECT_EQ(fifth->mState, kPBBallInPlay);
    EXPECT_FLOAT_EQ(fifth->mVelocity.y, 50.0f);
    EXPECT_EQ(Emu_GetSwitch(49), 0);
    // It comes back and is held again.
    Touch(drain, fifth, {0, -10, 0});
    EXPECT_EQ(fifth->mState, kPBBallCaptive);
    EXPECT_EQ(Emu_GetSwitch(49), 1);
    // At a slow frame rate the kick is a tenth stronger.
    gFrameScale = 0.3f;
    drain->onSolenoid(drain, 1, 11);
    EXPECT_FLOAT_EQ(fifth->mVelocity.y, 55.0f);
    gFrameScale = 0.5f;
    // A ball lost under the table goes back to the drain.
    fifth->SetPosition(0, 0, -600);
    Updates(drain, 1);
    EXPECT_FLOAT_EQ(fifth->GetPosition().z, -300.0f);
}

TEST_F(BrisvaneToysTest, ThePicturesFollowTheirLamps) {
    CPBUnique* fire = Toy("Fire", "CPBBrisvaneFireButtonSetCB", {0, 0, 0});
    CPBUnique* horns = Toy("Horns", "CPBBrisvaneHornsSetCB", {0, 0, 0});
    struct Case {
        int lamps[3];
        int fire, horns;
    } cases[] = {
        {{0, 0, 0}, 0, 0}, {{1, 0, 0}, 1, 1}, {{0, 1, 0}, 2, 2}, {{0, 0, 1}, 4, 0}, {{1, 1, 1}, 7, 3},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) {
            SetLamp(58 + k, c.lamps[k]);
            SetLamp(52 + k, c.lamps[k]);
        }
        Updates(fire, 1);
        Updates(horns, 1);
        EXPECT_EQ(BrisvaneToys_PictureIndex(fire), c.fire);
        EXPECT_EQ(BrisvaneToys_PictureIndex(horns), c.horns);
    }
}

} // namespace brisvane_toys_test
