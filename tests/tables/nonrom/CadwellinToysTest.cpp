// The Cadwellin toys made from their definitions' "Func" on a fixture table of the Cadwellin class
// (whose constructor registers them), with the library's LCD frame and motor played by the test:
// the movie screen, the captive ball and its bumper, the three-ball lane, the arm that swings the
// Vennet and the table's light, and the figures' jiggle.

#include "support/tables/ExtToyFixture.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "scene/CActor.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/CSimObject.h"
#include "tables/common/ExtDll.h"
#include "tables/nonrom/CadwellinToys.h"
#include "tables/nonrom/ExtLibraryTables.h"

#include <cmath>
#include <cstring>

namespace cadwellin_toys_test {

int gLcdFrame = 0;
int gMotor = 0;
int LcdFrame(int) {
    return gLcdFrame;
}
int MotorPos(int) {
    return gMotor;
}

class CadwellinToysTest : public ext_toy_fixture::ExtToyTest<CPBTableCadwellin> {
protected:
    void SetUp() override {
        ExtToyTest::SetUp();
        gLcdFrame = gMotor = 0;
        gExtDll.halvard_get_lcd_frame_fn = LcdFrame;
        gExtDll.halvard_get_motor_pos_fn = MotorPos;
    }
    void TearDown() override {
        gExtDll.halvard_get_lcd_frame_fn = nullptr;
        gExtDll.halvard_get_motor_pos_fn = nullptr;
        ExtToyTest::TearDown();
    }
    CPBUnique* Toy(const char* name, const char* set, CVector3 at, std::vector<float> vars = {},
                   std::vector<const char*> links = {}) {
        CPBUnique* toy = ToyWith(name, set, vars, links, at);
        EXPECT_NE(toy, nullptr) << name;
        return toy;
    }
};

TEST_F(CadwellinToysTest, TheTableRegistersItsSetsAndTheMovieScreenFollowsTheLibraryFrame) {
    const char* names[8] = {"CPBCDWLMoviePlaneSetCB",       "CPBCDWCaptiveBallSetCB",
                            "CPBCDWCaptiveBumperSetCB",     "CPBCDWCaptiveMultiBallSetCB",
                            "CPBCDWCaptiveMultiBumperSetCB", "CPBCDWVennetSetCB",
                            "CPBCDWVennetArmSetCB",         "CPBCDWTobrickSetCB"};
    ASSERT_EQ(PBCallbackSet_Count(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);

    CPBUnique* movie = Toy("MoviePlane", "CPBCDWLMoviePlaneSetCB", {0, 0, 0});
    EXPECT_EQ(CadwellinToys_MovieFrame(movie), -1);
    Updates(movie, 1);
    EXPECT_EQ(CadwellinToys_MovieFrame(movie), 0);
    gLcdFrame = 12;
    Updates(movie, 1);
    EXPECT_EQ(CadwellinToys_MovieFrame(movie), 12);
    movie->onReset(movie, 1);
    EXPECT_EQ(CadwellinToys_MovieFrame(movie), -1) << "the next frame sets the picture again";
    Updates(movie, 1);
    EXPECT_EQ(CadwellinToys_MovieFrame(movie), 12);
    gExtDll.halvard_get_lcd_frame_fn = nullptr;
    Updates(movie, 1);
    EXPECT_EQ(CadwellinToys_MovieFrame(movie), 0);
}

TEST_F(CadwellinToysTest, TheCaptiveBallIsTakenKeptAndKickedByItsBumper) {
    CPBBall* player = Ball();
    CPBBall* captive = Ball();
    CPBUnique* flipper = Toy("FlipperLeft", nullptr, {-300, -900, 0});
    Toy("CaptiveHome", nullptr, {300, 400, 20});
    CPBUnique* lane = Toy("CaptiveBall", "CPBCDWCaptiveBallSetCB", {300, 450, 20}, {10, 0, -40, 0, 1},
                          {"CaptiveHome"});
    CPBUnique* bumper = Toy("CaptiveBumper", "CPBCDWCaptiveBumperSetCB", {300, 350, 20}, {}, {"CaptiveBall"});
    Updates(lane, 6);
    EXPECT_EQ(captive->mState, kPBBallNone);
    Updates(lane, 1);
    EXPECT_EQ(captive->mState, kPBBallInPlay);
    EXPECT_FLOAT_EQ(captive->GetPosition().y, 400.0f);
    EXPECT_EQ(captive->mControlLock + captive->mNotWatchable + captive->mNudgeImmune, 3);
    EXPECT_TRUE(CBoundingVolumeManager::GetInstance()->IsPairExcluded(captive->BallActor(), flipper->GetActor()));

    // The bumper kicks only after the captive ball touched its toy.
    Touch(bumper, player, {0, 5, 0});
    EXPECT_EQ(captive->mVelocity.y, 0.0f);
    Touch(lane, player, {0, 5, 0});
    Touch(bumper, player, {0, 5, 0});
    EXPECT_EQ(captive->mVelocity.y, 0.0f) << "another ball does not arm it";
    Touch(lane, captive, {0, 0, 0});
    Touch(bumper, player, {0, 5, 0}); // half the speed scale: half the kick
    EXPECT_FLOAT_EQ(captive->mVelocity.y, -20.0f);
    // Within 100 ms of a kick a touch does not arm it.
    Touch(lane, captive, {0, 0, 0});
    Touch(bumper, player, {0, 50, 0});
    EXPECT_FLOAT_EQ(captive->mVelocity.y, 0.0f);

    // A game reset while the coin-door screen shows leaves the ball; a machine reset brings it home.
    captive->SetPosition(300, 900, 20);
    gTableMenuStub.state = 66;
    lane->onReset(lane, 0);
    EXPECT_FLOAT_EQ(captive->GetPosition().y, 900.0f);
    gTableMenuStub.state = 0;
    lane->onReset(lane, 1);
    EXPECT_FLOAT_EQ(captive->GetPosition().y, 400.0f);
    // A slot beyond the table's balls holds nothing; its bumper does nothing.
    CPBUnique* empty = Toy("Empty", "CPBCDWCaptiveBallSetCB", {0, 0, 0}, {10, 0, -40, 0, 5}, {"CaptiveHome"});
    CPBUnique* emptyBumper = Toy("EmptyBumper", "CPBCDWCaptiveBumperSetCB", {0, 0, 0}, {}, {"Empty"});
    Updates(empty, 8);
    Touch(empty, captive, {0, 0, 0});
    Touch(emptyBumper, player, {0, 5, 0});
    EXPECT_EQ(captive->mVelocity.y, 0.0f);
}

TEST_F(CadwellinToysTest, TheLaneKicksItsLowestBallBelowTheTopAndSoftensThoseBalls) {
    CPBBall* player = Ball();
    CPBBall* balls[3] = {Ball(), Ball(), Ball()};
    Toy("LaneA", nullptr, {0, 1000, 20});
    Toy("LaneB", nullptr, {0, 1200, 20});
    Toy("LaneC", nullptr, {0, 1400, 20});
    CPBUnique* lane =
        Toy("Lane", "CPBCDWCaptiveMultiBallSetCB", {0, 1200, 20}, {10, 0, 40, 0, 1}, {"LaneA", "LaneB", "LaneC"});
    CPBUnique* bumper = Toy("LaneBumper", "CPBCDWCaptiveMultiBumperSetCB", {0, 900, 20}, {}, {"Lane"});
    Updates(lane, 8);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(balls[i]->mState, kPBBallInPlay) << i;
        EXPECT_EQ(balls[i]->mCollision.skipAsPartner, 0) << "lane balls meet each other";
    }
    EXPECT_FLOAT_EQ(balls[2]->GetPosition().y, 1400.0f);
    EXPECT_EQ(balls[0]->mImmovable, 1);
    EXPECT_FLOAT_EQ(balls[0]->mFixedPartnerRestitution, 0.001f);
    EXPECT_EQ(balls[2]->mImmovable, 0);
    EXPECT_FLOAT_EQ(balls[2]->mFixedPartnerRestitution, 0.5f);

    Touch(bumper, player, {0, 20, 0});
    EXPECT_EQ(balls[1]->mVelocity.y, 0.0f) << "not armed";
    Touch(lane, player, {0, 20, 0}); // any touch of the lane arms it
    Touch(bumper, player, {0, 20, 0});
    EXPECT_FLOAT_EQ(balls[1]->mVelocity.y, 40.0f);
    EXPECT_EQ(balls[0]->mVelocity.y, 0.0f);
    EXPECT_EQ(balls[2]->mVelocity.y, 0.0f);
}

TEST_F(CadwellinToysTest, TheArmFollowsTheMotorWithItsEncoderAndCarriesTheVennetAndTheLight) {
    table->mLighting.position = {100, 0, 500};
    CPBUnique* vennet = Toy("Vennet", "CPBCDWVennetSetCB", {0, 300, 0}, {1, 0, 1, 10});
    CPBUnique* arm = Toy("VennetArm", "CPBCDWVennetArmSetCB", {0, 0, 0}, {92}, {"Vennet"});
    struct Case {
        int motor, s71, s72, s73;
    } cases[] = {{0, 1, 0, 1}, {1, 1, 1, 0}, {2, 0, 1, 0}, {3, 0, 0, 0}, {4, 1, 0, 0}, {-1, 0, 0, 1}};
    for (const Case& c : cases) {
        Emu_SetSwitch(71, 0);
        Emu_SetSwitch(72, 0);
        gMotor = c.motor;
        Updates(arm, 1);
        EXPECT_EQ(Emu_GetSwitch(71), c.s71) << c.motor;
        EXPECT_EQ(Emu_GetSwitch(72), c.s72) << c.motor;
        EXPECT_EQ(Emu_GetSwitch(73), c.s73) << c.motor;
    }
    gMotor = 30; // 30 degrees about the swing axis
    Updates(arm, 1);
    const CVector3 placed = At(vennet);
    const CVector3 light = table->mLighting.position;
    const float d = std::sqrt(placed.x * placed.x + placed.y * placed.y + placed.z * placed.z);
    EXPECT_NEAR(d, 300.0f, 1e-2f) << "turned about the arm, not moved away";
    EXPECT_GT(std::fabs(placed.x) + std::fabs(placed.z), 1.0f);
    EXPECT_NEAR(std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z),
                std::sqrt(100.0f * 100.0f + 500.0f * 500.0f), 1e-2f);
    // A motor that stands still leaves the Vennet and the light where they are.
    vennet->GetActor()->GetTransform()->SetPosition({9, 9, 9});
    table->mLighting.position = {1, 2, 3};
    Updates(arm, 1);
    EXPECT_FLOAT_EQ(At(vennet).x, 9.0f);
    EXPECT_FLOAT_EQ(table->mLighting.position.z, 3.0f);
    // Back to 0: the Vennet returns to its place.
    gMotor = 0;
    Updates(arm, 1);
    EXPECT_NEAR(At(vennet).y, 300.0f, 1e-2f);
    EXPECT_NEAR(At(vennet).x, 0.0f, 1e-2f);
}

TEST_F(CadwellinToysTest, TheFiguresJiggleFromHitsAndNudges) {
    // No spring, no damping loss: the jiggle keeps its speed.
    CPBUnique* vennet = Toy("Vennet", "CPBCDWVennetSetCB", {0, 0, 0}, {1, 0, 1, 10});
    CPBBall* ball = Ball();
    Touch(vennet, ball, {0, 10, 0});
    EXPECT_EQ(Emu_GetSwitch(68), 1);
    Updates(vennet, 1);
    EXPECT_FLOAT_EQ(Facing(vennet).x, -1.0f) << "a hit within its strength is not scaled";
    Touch(vennet, ball, {0, 10, 0}); // the jiggle speed would reach 2: scaled back to 1
    Updates(vennet, 1);
    EXPECT_FLOAT_EQ(Facing(vennet).x, -2.0f);
    Updates(vennet, 5);
    EXPECT_EQ(Emu_GetSwitch(68), 1);
    Updates(vennet, 1);
    EXPECT_EQ(Emu_GetSwitch(68), 0) << "open 100 ms after the hit";

    CPBUnique* tobrick = Toy("Tobrick", "CPBCDWTobrickSetCB", {500, 0, 0}, {1, 0});
    table->mNudgeOffset[1] = 1000.0f;
    Updates(tobrick, 2);
    EXPECT_NEAR(Facing(tobrick).y, 0.04f + 0.08f, 1e-5f);
    EXPECT_FLOAT_EQ(At(tobrick).x, 500.0f);
    table->mNudgeOffset[1] = 0.0f;
}

} // namespace cadwellin_toys_test
