// The Draxholt toys made from their definitions' "Func" on a fixture of the table's class: the
// alien figures' rise, drop, animation phases and alien sound level; the main saucer's lamps
// clocked in by the board hook, its flasher, its coil kick and the lights it carries.

#include "support/tables/ExtToyFixture.h"

#include "objects/PBObjectKit.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/Draxholt.h"
#include "tables/wpc/DraxholtToys.h"

#include <cmath>

namespace draxholt_toys_test {

class DraxholtToysTest : public ext_toy_fixture::ExtToyTest<CPBTableDraxholt> {
protected:
    // An alien rising 10 units at 5 an update, one pass in each phase, with its two echoes.
    CPBUnique* Alien(const char* name) {
        const std::string a = std::string(name) + "EchoA", b = std::string(name) + "EchoB";
        Toy(a.c_str(), nullptr);
        Toy(b.c_str(), nullptr);
        return ToyWith(name, kCBDraxholtAlien, {10, 5, 0, 1, 1, 1}, {a.c_str(), b.c_str()}, {0, 0, 20});
    }
    static DraxholtAlienState* A(CPBUnique* toy) { return PBUnique_State<DraxholtAlienState>(toy); }
};

TEST_F(DraxholtToysTest, TheRegistrarListsThreeSets) {
    const char* names[] = {"CPBDRXAlienSetCB", "CPBDRXMainUFOSetCB", "CPBDRXSoundTriggerSetCB"};
    ASSERT_EQ(PBCallbackSet_Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);
}

TEST_F(DraxholtToysTest, AnAlienRisesWhileItsCoilIsOnAndFallsFourUpdatesAfter) {
    CPBUnique* alien = Alien("Alien");
    field->Finish();
    DraxholtAlienState* s = A(alien);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->phase, 0);
    alien->onSolenoid(alien, 1, 5);
    Updates(alien, 2);
    EXPECT_EQ(s->motion, 2) << "up";
    EXPECT_FLOAT_EQ(s->height, 10.0f);
    EXPECT_FLOAT_EQ(At(alien).z, 30.0f);
    EXPECT_FLOAT_EQ(At(table->FindObject("AlienEchoA")).z, 30.0f) << "the echoes ride along";
    EXPECT_EQ(s->phase, 3) << "the top starts the lively phase";
    alien->onSolenoid(alien, 1, 5); // up: stays
    EXPECT_EQ(s->motion, 2);
    alien->onSolenoid(alien, 0, 5);
    Updates(alien, 3);
    EXPECT_EQ(s->motion, 2);
    Updates(alien, 1);
    EXPECT_EQ(s->motion, 3) << "falling after four updates";
    Updates(alien, 2);
    EXPECT_EQ(s->motion, 0);
    EXPECT_FLOAT_EQ(At(alien).z, 20.0f);
    // The lively phase steps down to the still one, its position kept inside its sequence.
    for (int i = 0; i < 40; ++i) {
        Updates(alien, 1);
        ASSERT_GE(s->position, 0);
        ASSERT_LT(s->position, s->length + 10);
    }
    EXPECT_EQ(s->phase, 0);
    EXPECT_EQ(s->position, 0);
}

TEST_F(DraxholtToysTest, RisingAliensRaiseTheSoundLevelOnlyInAGame) {
    CPBUnique* aliens[3] = {Alien("A1"), Alien("A2"), Alien("A3")};
    field->Finish();
    for (CPBUnique* alien : aliens) alien->onSolenoid(alien, 1, 5);
    EXPECT_EQ(table->mAlienSoundLevel, 0) << "no game";
    for (CPBUnique* alien : aliens) {
        alien->onSolenoid(alien, 0, 5);
        Updates(alien, 10);
    }
    table->mGameState = kPBGameBallInPlay;
    for (CPBUnique* alien : aliens) alien->onSolenoid(alien, 1, 5);
    EXPECT_EQ(table->mAlienSoundLevel, 3);
    aliens[0]->onSolenoid(aliens[0], 1, 5); // its hold-off runs: no second step
    EXPECT_EQ(table->mAlienSoundLevel, 3);
    // Ten updates after it is back down the level drops by one.
    aliens[0]->onSolenoid(aliens[0], 0, 5);
    Updates(aliens[0], 6); // up, drop after 4, down after 2 more
    ASSERT_EQ(A(aliens[0])->motion, 0);
    Updates(aliens[0], 9);
    EXPECT_EQ(table->mAlienSoundLevel, 3);
    Updates(aliens[0], 1);
    EXPECT_EQ(table->mAlienSoundLevel, 2);
}

TEST_F(DraxholtToysTest, AResetSetsARaisedAlienDownInItsRecordOnly) {
    CPBUnique* alien = Alien("Alien");
    field->Finish();
    alien->onSolenoid(alien, 1, 5);
    Updates(alien, 2);
    alien->onReset(alien, 2);
    DraxholtAlienState* s = A(alien);
    EXPECT_EQ(s->motion, 0);
    EXPECT_FLOAT_EQ(s->height, 0.0f);
    EXPECT_FLOAT_EQ(At(alien).z, 30.0f) << "the actor stays until it next rises";
    alien->onSolenoid(alien, 1, 5);
    Updates(alien, 1);
    EXPECT_FLOAT_EQ(At(alien).z, 25.0f);
}

TEST_F(DraxholtToysTest, TheHookClocksTheSaucerLampsInAndTheFlasherFollowsSolenoid23) {
    DRXSaucerLampsHook(0x10); // no saucer: nothing
    Toy("Second", nullptr);
    PBLightRecord& row = table->mLighting.records[0];
    row.position = {1, 2, 3};
    table->mLighting.uniqueRecords[3] = &row;
    CPBUnique* saucer = ToyWith("Saucer", kCBDraxholtMainUfo, {0.9f, 0.1f, 0.5f, 0.0f}, {"Second"}, {100, 0, 0});
    field->Finish();
    auto* s = PBUnique_State<DraxholtSaucerState>(saucer);
    ASSERT_EQ(DRXSaucerState(), s);
    // Clock high; low with data 1; high; low with data 0; low again latches 2.
    for (int b : {0x10, 0x20, 0x10, 0x00}) DRXSaucerLampsHook(b);
    EXPECT_EQ(s->latched, 0);
    DRXSaucerLampsHook(0x00);
    EXPECT_EQ(s->latched, 2);
    EMUIO.Solenoids[2] = 0x40; // solenoid 23
    Updates(saucer, 1);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(table->mLighting.GetUniqueLight(k), k == 14 ? 1 : 0) << k;
    EXPECT_EQ(table->mLighting.GetUniqueLight(16), 1);
    EXPECT_EQ(s->lamps[14]->state, kPBLampOn);
    EXPECT_EQ(s->flasher->state, kPBLampOn);
    EXPECT_FLOAT_EQ(row.position.x, 101.0f) << "the lights ride with the saucer";
    saucer->onReset(saucer, 0);
    EXPECT_EQ(s->lamps[14]->state, kPBLampOff);
    table->mLighting.uniqueRecords[3] = nullptr;
    // Once the saucer is gone the hook writes nowhere.
    saucer->onDestroy(saucer);
    EXPECT_EQ(DRXSaucerState(), nullptr);
    DRXSaucerLampsHook(0x10);
}

TEST_F(DraxholtToysTest, ACoilKickWithoutSpreadSwingsTheSaucerAlongXAndTheSpringSettlesIt) {
    Toy("Second", nullptr);
    CPBUnique* saucer = ToyWith("Saucer", kCBDraxholtMainUfo, {0.9f, 0.1f, 0.5f, 0.0f}, {"Second"});
    field->Finish();
    auto* s = PBUnique_State<DraxholtSaucerState>(saucer);
    const CQuaternion rest = s->swing.rest;
    saucer->onSolenoid(saucer, 1, 8);
    EXPECT_FLOAT_EQ(s->swing.velocity.x, 0.5f);
    EXPECT_FLOAT_EQ(s->swing.velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(s->swing.velocity.z, 0.0f);
    saucer->onSolenoid(saucer, 0, 8);
    EXPECT_FLOAT_EQ(s->swing.velocity.x, 0.5f) << "only a kick";
    Updates(saucer, 1);
    EXPECT_NE(Facing(saucer).x, rest.x);
    EXPECT_FLOAT_EQ(Facing(table->FindObject("Second")).x, Facing(saucer).x) << "both parts swing";
    Updates(saucer, 300);
    EXPECT_NEAR(Facing(saucer).x, rest.x, 1e-4f);
}

} // namespace draxholt_toys_test
