// Glimmerholt: the command-243 series and the sound table's channels, the goals from texts, RAM,
// pictures, a lamp, the balls in play and a switch, the lock sphere, and the toys: the captive
// balls, the post, the arm with its helicopter, the rotor.

#include "GottliebRig.h"
#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "boards/GSys3.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectKit.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/gottlieb/Glimmerholt.h"

#include <cstring>

namespace glimmerholt_test {

class GlimmerholtTest : public rom_table_rig::RomRigTest<CPBTableGlimmerholt> {
protected:
    static void Text(uint32_t address, const char* text) {
        std::memcpy(&GSys3Dmd_Memory[address], text, std::strlen(text));
    }
    static void Blank() { std::memset(&GSys3Dmd_Memory[0x228], ' ', 0x90); }
    void Forget() {
        ForgetGoals();
        mTable->ResetGoalState();
    }
};

TEST_F(GlimmerholtTest, Command243RisesInNineStepsAndTheSoundTableGetsItsChannels) {
    Play();
    mTable->ResetObjects(2);
    struct Row {
        int command;
        int channel;
    };
    for (const Row& r : {Row{0x06, 5}, Row{0x0C, 6}, Row{0x01, 0}, Row{0x05, 1}, Row{141, 1}, Row{0xF0, 3},
                         Row{0x30, 7}, Row{260, 3}})
        EXPECT_EQ(RomTable_SoundRow(r.command)->Channel, r.channel) << r.command;
    EXPECT_EQ(RomTable_SoundRow(196)->DuckPercent, 80);
    EXPECT_EQ(RomTable_SoundRow(252)->DuckPercent, 100);

    const int series[10] = {256, 257, 258, 259, 260, 261, 262, 263, 264, 264};
    for (int played : series) EXPECT_EQ(mTable->FilterSoundCommand(243), played);
    EXPECT_EQ(mTable->FilterSoundCommand(0x05), 0x05);
    EXPECT_EQ(mTable->FilterSoundCommand(243), 264) << "a command on another channel keeps the step";
    EXPECT_EQ(mTable->FilterSoundCommand(0xF0), 0xF0);
    EXPECT_EQ(mTable->FilterSoundCommand(243), 256) << "a command on channel 3 restarts the series";
}

TEST_F(GlimmerholtTest, TextsRamPicturesAndTheLampAwardTheGoals) {
    Play();
    Blank();
    // Goal 4: "EXTRA" once, "BALL" later; "BALL" alone never.
    Forget();
    Text(0x228, "BALL ");
    Frames(1);
    EXPECT_FALSE(HasGoal(4));
    Text(0x228, "EXTRA");
    Frames(1);
    Text(0x228, "BALL ");
    Frames(30);
    EXPECT_TRUE(HasGoal(4));
    Blank();

    // Goal 0: matrix lamp 8 lit 241 frames; 240 and a dark frame start again.
    Forget();
    timeline.At(timeline.Frame(), [] { EMUIO.Lamps[0] |= 0x80; });
    timeline.At(timeline.Frame() + 240, [] { EMUIO.Lamps[0] &= 0x7F; });
    timeline.At(timeline.Frame() + 241, [] { EMUIO.Lamps[0] |= 0x80; });
    Frames(241 + 240);
    EXPECT_FALSE(HasGoal(0));
    Frames(1);
    EXPECT_TRUE(HasGoal(0));
    timeline.At(timeline.Frame(), [] { EMUIO.Lamps[0] = 0; });

    // RAM and texts.
    struct Case {
        const char* line1;
        const char* line2;
        uint32_t address;
        uint8_t value;
        int goal;
        bool recorded;
    };
    for (const Case& c : {Case{"", "", 0x369, 175, 9, true}, Case{"", "", 0x369, 174, 9, false},
                          Case{"", "Collect Blue Value", 0x371, 96, 8, true},
                          Case{"", "Collect Red Value", 0x372, 96, 8, true},
                          Case{"", "Collect Red Value", 0x372, 95, 8, false}}) {
        Forget();
        Blank();
        GSys3_Memory[0x369] = GSys3_Memory[0x371] = GSys3_Memory[0x372] = 0;
        Text(0x228, c.line1);
        Text(0x258, c.line2);
        GSys3_Memory[c.address] = c.value;
        Frames(1);
        EXPECT_EQ(HasGoal(c.goal), c.recorded) << c.line2 << " " << int(c.value);
    }
    GSys3_Memory[0x369] = GSys3_Memory[0x372] = 0;
    // Goal 6: "Collect Bonus", the lamp and at least 95,000,000 in BCD.
    Forget();
    Blank();
    Text(0x258, "Collect Bonus");
    GSys3_Memory[0x373] = 0x95;
    GSys3_Memory[0x374] = 0x00;
    EXPECT_EQ(CPBTableGlimmerholt::ReadBcdPair(), 95000000u);
    timeline.At(timeline.Frame(), [] { EMUIO.Lamps[0] = 0x80; });
    Frames(1);
    EXPECT_TRUE(HasGoal(6));
    timeline.At(timeline.Frame(), [] { EMUIO.Lamps[0] = 0; });
    Frames(1);
    // Goal 5: switch 31 with "Collect Countdown"; another switch never.
    Forget();
    Blank();
    Text(0x228, "Collect Countdown");
    mTable->SetSwitch(30, 1);
    EXPECT_FALSE(HasGoal(5));
    mTable->SetSwitch(31, 1);
    EXPECT_TRUE(HasGoal(5));
    Blank();

    // Goal 3: the progressive award's picture (our drawing here: the package holds none), and a
    // frame one dot off it.
    const uint8_t* drawn = T()->PictureData(glimmerholt::kPictureProgressive);
    std::vector<uint8_t> near(drawn, drawn + DMD_REFERENCE_SIZE);
    near[700] ^= 4;
    for (const auto& [shown, recorded] :
         {std::pair{std::vector<uint8_t>(drawn, drawn + DMD_REFERENCE_SIZE), true}, std::pair{near, false}}) {
        Forget();
        timeline.Dots(timeline.Frame(), shown);
        Frames(2);
        EXPECT_EQ(HasGoal(3), recorded);
    }
    EXPECT_NE(mTrace.Text().find("picture B is not in the package (4700:17): our own drawing stands in"),
              std::string::npos)
        << mTrace.Text();
}

TEST_F(GlimmerholtTest, ThePackagesOwnPictureIsTheOneCompared) {
    // The machine's own progressive-award frame in the table's package (item 17 of package 4700).
    DotPicture award{};
    DotPicture_CentredText(award, "AWARD", 4, 2, 3);
    extraResources[TablePictureRsid(4700, glimmerholt::kPictureProgressive)] =
        std::string(award.begin(), award.end());
    // A resource of another size at picture A's place is not taken.
    extraResources[TablePictureRsid(4700, glimmerholt::kPictureMedAlert)] = std::string(100, 'x');
    Play();
    EXPECT_NE(mTrace.Text().find(
                  "picture A in the package (4700:16) has 100 bytes, not 1536: our own drawing stands in"),
              std::string::npos)
        << mTrace.Text();
    EXPECT_EQ(std::memcmp(T()->PictureData(glimmerholt::kPictureProgressive), award.data(), award.size()), 0);
    EXPECT_NE(mTrace.Text().find("picture B from the package (4700:17)"), std::string::npos) << mTrace.Text();
    DarkDisplay(timeline.Frame());
    Frames(1);
    EXPECT_FALSE(HasGoal(3));
    ShowPicture(timeline.Frame(), award);
    Frames(2);
    EXPECT_TRUE(HasGoal(3));
}

TEST_F(GlimmerholtTest, BallsInTheLockSphereAreHeldForCountsCameraAndGoal2) {
    gottlieb_rig::UsePlayfieldObjects();
    balls = 4;
    Play();
    const CVector3 lock = {1027.7f, 1583.3f, 274.2f};
    struct Case {
        int states[4];
        int locked; // the slot in the lock, -1 none
        int active;
        int tracked;
    };
    for (const Case& c :
         {Case{{1, 1, 1, 0}, 2, 2, -1}, Case{{1, 0, 1, 0}, 2, 1, 0}, Case{{0, 0, 1, 0}, 2, 0, 0},
          Case{{0, 0, 0, 0}, -1, 0, -2}, Case{{1, 1, 1, 0}, -1, 3, -1}}) {
        Forget();
        for (int i = 0; i < 4; ++i) {
            mTable->mBalls[i]->mState = c.states[i];
            mTable->mBalls[i]->SetPosition(i == c.locked ? lock.x : 0.0f,
                                           i == c.locked ? lock.y : 100.0f * float(i),
                                           i == c.locked ? lock.z : 0.0f);
        }
        EXPECT_EQ(mTable->CountActiveBalls(), c.active) << c.locked;
        EXPECT_EQ(mTable->GetTrackedBall(), c.tracked) << c.locked;
        T()->CheckForGoals(-1);
        EXPECT_EQ(HasGoal(2), c.active >= 3);
    }
    // A ball in state 2 can be launched; the launch plays the table's eject sound.
    for (int i = 0; i < 4; ++i) mTable->mBalls[i]->mState = i == 0 ? kPBBallTrapping : kPBBallInPlay;
    mTable->LaunchBall(nullptr);
    EXPECT_EQ(mTable->mLaunchState, 0);
}

// ---- The toys ----

class GlimmerholtToysTest : public ext_toy_fixture::ExtToyTest<CPBTableGlimmerholt> {
protected:
    // A captive ball toy: radius 36, drift, restitution 0.5, quick 0.25, box -10..10 x 0..100.
    CPBUnique* Captive(const char* name, CVector3 at, float kind = 0, float drift = 0) {
        return Toy(name, kCBGlimmerholtCaptiveBall,
                   {36, drift, 0.5f, 0.25f, 0, 0.5f, 0.5f, -10, 0, 10, 100, 0, 0, kind, 1}, nullptr, at);
    }
};

TEST_F(GlimmerholtToysTest, CaptiveBallsTakeStrikesAlongTheLaneBounceAndPushEachOther) {
    CPBUnique* a = Captive("CaptiveBallA", {0, 0, 0}, 2);
    CPBUnique* b = Captive("CaptiveBallB", {0, 100, 0});
    CPBUnique* c = Captive("CaptiveBallC", {0, 300, 0});
    CPBBall* ball = BallInPlay();
    field->Finish();
    table->OnInit();
    table->mEmulationRunning = 1;
    auto* sa = PBUnique_State<glimmerholt::CaptiveBallState>(a);
    auto* sb = PBUnique_State<glimmerholt::CaptiveBallState>(b);

    // A strike from the side moves it along +y; the striker loses speed along y only.
    Touch(a, ball, {30, 40, 0});
    EXPECT_FLOAT_EQ(sa->velocity.y, 25.0f);
    EXPECT_FLOAT_EQ(sa->velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(ball->GetVelocity().x, 30.0f);
    EXPECT_FLOAT_EQ(ball->GetVelocity().y, 40.0f - 12.5f);
    EXPECT_FLOAT_EQ(sb->velocity.y, 25.0f) << "A touches B: B is pushed too";
    EXPECT_EQ(Chimes(0x12680001), 1);

    // Kind 2 at the far end pulses switch 96 and bounces; the quick restitution within two steps.
    sa->offset.y = 90;
    glimmerholt::gModule.bounceClock = 5;
    Updates(a, 1);
    EXPECT_FLOAT_EQ(sa->offset.y, 100.0f);
    EXPECT_EQ(Emu_GetSwitch(96), 1);
    EXPECT_FLOAT_EQ(sa->velocity.y, -12.5f) << "restitution 0.5";
    sb->offset.y = -1;
    sb->velocity = {0, -2, 0};
    Updates(b, 1);
    EXPECT_FLOAT_EQ(sb->velocity.y, 0.5f) << "a second bounce within two steps: 0.25";

    // B is never left behind A.
    sa->offset.y = 50;
    sb->offset.y = 10;
    PBActor_MoveTo(a->GetActor(), {0, 60, 0});
    PBActor_MoveTo(b->GetActor(), {0, 110, 0});
    glimmerholt::CaptiveBall_CollideChain(a, b, c);
    EXPECT_FLOAT_EQ(sb->offset.y, 50.0f);
}

TEST_F(GlimmerholtToysTest, ThePostLiftsACaughtBallTheHelicopterTakesItAndResetsLetBallsGo) {
    Toy("Trap", nullptr);
    Toy("HeliPostSeat", nullptr, {}, nullptr, {0, 0, 50});
    CPBUnique* rotorLink = Toy("Rotor", kCBGlimmerholtRotor, {30});
    CPBUnique* heli = ToyWith("Heli", kCBGlimmerholtHelicopter, {}, {"Rotor", "HeliPostSeat"}, {0, 0, 40});
    CPBUnique* post = ToyWith("Post", kCBGlimmerholtHeliPost, {0, 50, 0, 10, 100}, {"Trap"});
    CPBUnique* arm = ToyWith("Arm", kCBGlimmerholtArm, {20, 0, 170, 60, 61, 15}, {"Heli", "Post"}, {0, 0, 0});
    CPBBall* ball = BallInPlay();
    field->Finish();
    auto* p = PBUnique_State<glimmerholt::HeliPostState>(post);
    auto* h = PBUnique_State<glimmerholt::HelicopterState>(heli);
    auto* r = PBUnique_State<glimmerholt::ArmState>(arm);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Emu_GetSwitch(34), 1) << "the post starts at the bottom";
    EXPECT_FLOAT_EQ(r->angle, -6.0f);
    EXPECT_EQ(Emu_GetSwitch(60), 1) << "the arm's low switch";

    // The post: a fast ball rolls over it, a slow one is caught and lifted.
    Touch(post, ball, {20, 30, 0});
    EXPECT_EQ(p->carriedBall, nullptr);
    Touch(post, ball, {20, 20, 0});
    ASSERT_EQ(p->carriedBall, ball);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    EXPECT_EQ(post->onSolenoid(post, 1, 12), 0) << "its motor skips the default handling";
    EXPECT_EQ(post->onSolenoid(post, 0, 8), 1);
    Updates(post, 18); // 180 degrees: the top
    EXPECT_FLOAT_EQ(p->lift, 100.0f);
    EXPECT_EQ(Emu_GetSwitch(24), 1);
    EXPECT_EQ(Emu_GetSwitch(34), 0);
    EXPECT_EQ(Emu_GetSwitch(80), 0);

    // The arm: up to 180 at most, yaw never above angle + 180; at the top it takes the ball.
    arm->onSolenoid(arm, 1, 23);
    Updates(arm, 12);
    EXPECT_FLOAT_EQ(r->angle, 180.0f);
    EXPECT_LE(r->yaw, r->angle + 180.0f);
    arm->onSolenoid(arm, 1, 25);
    EXPECT_EQ(p->carriedBall, nullptr);
    Updates(arm, 1);
    ASSERT_EQ(h->carriedBall, ball);
    // Lowering clamps at -10 and keeps yaw at or above the angle.
    arm->onSolenoid(arm, 1, 24);
    Updates(arm, 12);
    EXPECT_FLOAT_EQ(r->angle, -10.0f);
    EXPECT_GE(r->yaw, r->angle);
    // Off: five more frames of motion.
    arm->onSolenoid(arm, 0, 23);
    Updates(arm, 5);
    EXPECT_EQ(r->running, 0);

    // A reset lets the carried ball go; a ball the post holds is let go too.
    heli->onReset(heli, 1);
    EXPECT_EQ(h->carriedBall, nullptr);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    ball->SetVelocity(0, 0, 0);
    Touch(post, ball);
    ASSERT_EQ(ball->mState, kPBBallCaptive);
    gTableMenuStub.state = 66; // the coin-door screen
    post->onReset(post, 0);
    EXPECT_EQ(p->carriedBall, ball) << "a new game with the coin door open leaves the toys";
    gTableMenuStub.state = kMenuInGame;
    post->onReset(post, 2);
    EXPECT_EQ(p->carriedBall, nullptr);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    (void)rotorLink;
}

} // namespace glimmerholt_test
