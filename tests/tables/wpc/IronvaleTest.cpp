// Ironvale: the display pictures its Init needs, the tilt and game-over holds, the goal area, the
// goals, the display blanking; its goalie and soccer ball on a fixture playfield.

#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectKit.h"
#include "tables/wpc/Ironvale.h"
#include "tables/wpc/IronvaleToys.h"
#include "table/TableLoadReason.h"

#include <cstring>
#include <map>

namespace ironvale_test {

// Eleven blanking pictures, picture i the first row's dot i lit (compared over the first 16 dots
// of the first row), so a dark display shows none of them.
std::map<RSID, std::string> BlankingPictures() {
    std::map<RSID, std::string> items;
    for (int i = 0; i < CPBTableIronvale::kBlankingPictures; ++i) {
        std::string bytes(size_t(CPBTableIronvale::kBlankingPictureBytes), '\0');
        // Dots come in groups of eight, each group's byte three after the last: picture 3 sets bit
        // 3 of byte 0 (0x08), picture 9 bit 1 of byte 3 (0x02). ShowBlanking must use the same
        // index, or no picture would match.
        bytes[size_t((i / 8) * 3)] = char(1 << (i % 8));
        const int32_t rect[4] = {0, 0, 16, 1};
        std::memcpy(&bytes[6144], rect, sizeof rect);
        items[RomRsid(0x15B7, RSID(4 + i))] = bytes;
    }
    return items;
}

class IronvaleTest : public rom_table_rig::RomRigTest<CPBTableIronvale> {
protected:
    void SetUp() override {
        RomRigTest::SetUp();
        extraResources = BlankingPictures();
        // The count is static and outlives a test, so it starts here at the full hold, whatever an
        // earlier test left in it.
        CPBTableIronvale::gTiltFrames = CPBTableIronvale::kTiltHoldFrames;
    }
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x386, text, 24); }
    // The display shows blanking picture i.
    void ShowBlanking(int frame, int i) {
        // The lambda holds i by value because it runs later, when the timeline reaches the frame.
        // It clears the display first, so that no dot of an earlier picture stays lit beside the
        // new one.
        timeline.At(frame, [i] {
            std::memset(EMUIO.DmdShades, 0, sizeof EMUIO.DmdShades);
            EMUIO.DmdShades[(i / 8) * 3] = uint8_t(1 << (i % 8));
        });
    }
};

TEST_F(IronvaleTest, TheInitNeedsItsElevenDisplayPictures) {
    extraResources.erase(RomRsid(0x15B7, 9));
    EXPECT_EQ(LoadClass(), 0);
    EXPECT_NE(std::string(TableLoad_Reason()).find("its display picture (5559:9) cannot be loaded"),
              std::string::npos)
        << TableLoad_Reason();
}

TEST_F(IronvaleTest, TheTiltAndGameOverHolds) {
    Play();
    Show(timeline.Frame(), "GAME OVER");
    // At 16 ms an update, 312 updates make 4992 ms, just under the 5000; the text is taken away
    // before that time is up.
    Frames(312);
    EXPECT_EQ(EmuHW.MachineGameOver, 0) << "within 5000 ms of the new game";
    Show(timeline.Frame(), "");
    Frames(1);
    T()->LaunchBall(nullptr);
    Show(timeline.Frame(), "TILT");
    // After LaunchBall has started the count again, the tilt must still be held back at 299
    // updates and be set at 301.
    Frames(299);
    EXPECT_EQ(gTilted, 0);
    Frames(2);
    EXPECT_EQ(gTilted, 1);
}

// The count once wrapped after 65,536 updates without a launch and held the tilt off for 300 more.
TEST_F(IronvaleTest, TheTiltCountStopsAtItsTop) {
    Play();
    // The count has 16 bits, so one step past 65,535 would give 0 and start the hold again. One
    // update from the top shows that it stays there and that the tilt comes through.
    CPBTableIronvale::gTiltFrames = UINT16_MAX;
    Show(timeline.Frame(), "TILT");
    Frames(1);
    EXPECT_EQ(CPBTableIronvale::gTiltFrames, UINT16_MAX);
    EXPECT_EQ(gTilted, 1);
}

TEST_F(IronvaleTest, TextPictureAndSoundGoals) {
    Play();
    struct Step {
        const char* text;
        bool recorded;
    };
    // Goal 2 needs "VARNOCK" and then "AWARDS:". A repeated first text keeps the sequence alive
    // and a different text between the two breaks it. The check after each step also shows that
    // the goal does not come early.
    for (const auto& steps : {std::vector<Step>{{"VARNOCK", false}, {"AWARDS:", true}},
                              std::vector<Step>{{"VARNOCK", false}, {"VARNOCK", false}, {"AWARDS:", true}},
                              std::vector<Step>{{"VARNOCK", false}, {"OTHER", false}, {"AWARDS:", false}}}) {
        ForgetGoals();
        for (const Step& s : steps) {
            Show(timeline.Frame(), s.text);
            Frames(1);
            EXPECT_EQ(HasGoal(2), s.recorded) << s.text;
        }
        Show(timeline.Frame(), "");
        Frames(1);
    }
    for (const auto& [text, goal] : {std::pair{"SKILL SHOT: 30,000,000", 6}, std::pair{"GERMANY DEFEATED", 8},
                                     std::pair{"YOU WIN !!!", 9}}) {
        ForgetGoals();
        Show(timeline.Frame(), text);
        Frames(1);
        // Comparing the whole mask also rules out a second goal from the same text: goal 6 must
        // give exactly 0x40.
        EXPECT_EQ(GoalMask(), 1u << goal) << text;
    }
    Show(timeline.Frame(), "");
    ForgetGoals();
    ShowPicture(timeline.Frame(), CPBTableIronvale::Picture('A'));
    Frames(1);
    EXPECT_EQ(GoalMask(), 1u << 0) << "picture A without solenoid 5";
    // Once solenoid 5 has fired, the same picture records goal 3. Goal 0 is still recorded from
    // the step before, so the check below asks for goal 3 and not for the whole mask.
    T()->OnSolenoid(5, 1);
    ShowPicture(timeline.Frame(), CPBTableIronvale::Picture('A')); // the new game's blanking cleared it
    Frames(1);
    EXPECT_TRUE(HasGoal(3));
    ForgetGoals();
    T()->OnSoundCommand(330);
    EXPECT_TRUE(HasGoal(4));
}

TEST_F(IronvaleTest, SomePicturesBlankTheDisplayAndOthersEndIt) {
    Play();
    T()->mDmdBlankMs = 0;
    ShowBlanking(timeline.Frame(), 0);
    Frames(1);
    EXPECT_EQ(T()->mDmdBlankMs, 1000 - 16);
    EXPECT_EQ(EMUIO.DmdShades[0], 0) << "blanked";
    ShowBlanking(timeline.Frame(), 9);
    Frames(1);
    EXPECT_EQ(T()->mDmdBlankMs, 2000 - 16);
    ShowBlanking(timeline.Frame(), 5);
    Frames(1);
    // The update that sees a picture also takes off its own 16 ms. Picture 9 replaced the running
    // time with 2000 and left 1984; picture 5 cuts it to 1 and leaves -15, and at zero or less
    // nothing is blanked.
    EXPECT_EQ(T()->mDmdBlankMs, 1 - 16) << "ended after this update";
    ShowBlanking(timeline.Frame(), 6);
    Frames(1);
    EXPECT_LE(T()->mDmdBlankMs, 0);
    EXPECT_NE(EMUIO.DmdShades[0], 0) << "no blanking runs: the picture stays";
}

// The filter once passed 0xFF on and left the music playing.
TEST_F(IronvaleTest, TheMusicStopCommandStopsTheMusicAndStartsNoReplies) {
    Play();
    SetChannel(3, 40);
    EXPECT_EQ(T()->FilterSoundCommand(0xFF), 0);
    EXPECT_EQ(Emu_SoundChannels[3].Stopped, 1);
    EXPECT_EQ(T()->FilterSoundCommand(3), 3);
    ASSERT_NE(T()->mSoundScript.Get(), nullptr);
    EXPECT_EQ(T()->mSoundScript.Get()->mSlots[1].Key, 3) << "a command starts its replies";
}

// Adds one ball in play and the table voices to the toy fixture. The voices are made after the
// base SetUp and released before the base TearDown, so they live inside the fixture's lifetime.
class IronvaleToysTest : public ext_toy_fixture::ExtToyTest<CPBTableIronvale> {
protected:
    void SetUp() override {
        ExtToyTest::SetUp();
        ball = BallInPlay();
        voices = std::make_unique<table_voices::TableVoices>();
    }
    void TearDown() override {
        voices.reset();
        ExtToyTest::TearDown();
    }
    CPBBall* ball = nullptr;
    std::unique_ptr<table_voices::TableVoices> voices;
};

TEST_F(IronvaleToysTest, ABallInTheGoalAreaCountsAsHeld) {
    CPBBall* resting = BallInPlay();
    resting->SetPosition(-1128, -623, 440);
    ball->SetPosition(0, 0, 30);
    EXPECT_EQ(table->CountActiveBalls(), 1);
    // The resting ball was added last and sits at mBallCount - 1, so the fixture's own ball, the
    // free one, is at mBallCount - 2. With one ball held, the camera follows the free one.
    EXPECT_EQ(table->GetTrackedBall(), table->mBallCount - 2);
    table->CheckForGoals(-1);
    EXPECT_FALSE(table->GoalDone(1)) << "a resting ball is no multiball";
    table->FollowGoalArea();
    EXPECT_EQ(resting->mFixedPartnerRestitution, 0.001f);
    EXPECT_EQ(ball->mFixedPartnerRestitution, 0.5f);
    EXPECT_EQ(table->CanResetCamera(), 0);
    ball->mState = kPBBallNone;
    EXPECT_EQ(table->CanResetCamera(), 1);
    EXPECT_EQ(table->GetTrackedBall(), table->mBallCount - 1) << "the one held ball";
    ball->mState = kPBBallInPlay;
    resting->SetPosition(0, 300, 30);
    table->CheckForGoals(-1);
    EXPECT_TRUE(table->GoalDone(1));
}

TEST_F(IronvaleToysTest, TheSoccerBallKicksOnlyWhileDriven) {
    // The contact point (0, 0, 0) lies to +x of the ball's centre.
    CPBUnique* soccer = Toy("SoccerBall", "CPBIronvaleSoccerBallSetCB", {4, 0.9f, 2}, nullptr, {-50, 0, 0});
    CPBUnique* proxy = Toy("SoccerBallCol", "CPBIronvaleSoccerBallColSetCB", {}, "SoccerBall");
    field->Finish();
    ball->SetPosition(50, 0, 0);
    Touch(soccer, ball, {0, 0, 0});
    EXPECT_EQ(ball->mVelocity.y, 0.0f) << "a still ball pushes nothing";
    IronvaleSolenoidHook(0x40);
    Updates(soccer, 1);
    EXPECT_FLOAT_EQ(PBUnique_State<IronvaleSoccerBallState>(soccer)->speed, 4.0f);
    EXPECT_EQ(voices->effectVoice.mRepeatCount, -1);
    Touch(proxy, ball, {0, 0, 0});
    EXPECT_NE(ball->mVelocity.y, 0.0f) << "through the proxy";
    const float pushed = ball->mVelocity.y;
    IronvaleSolenoidHook(0x80);
    Updates(soccer, 1);
    // The ball is stopped first so that the second push is measured from rest like the first one.
    // The soccer ball now turns the other way, yet the push has to come out equal.
    ball->SetVelocity(0, 0, 0);
    Touch(soccer, ball, {0, 0, 0});
    EXPECT_FLOAT_EQ(ball->mVelocity.y, pushed) << "the same direction both ways";
    IronvaleSolenoidHook(0);
    Updates(soccer, 1);
    // With neither solenoid on, one update multiplies the speed by 0.9: -4 becomes -3.6.
    EXPECT_FLOAT_EQ(PBUnique_State<IronvaleSoccerBallState>(soccer)->speed, -4.0f * 0.9f);
}

TEST_F(IronvaleToysTest, TheGoalieSwingsBetweenItsSwitchesAndDipsWhenHit) {
    CPBUnique* goalie = Toy("Goalie", "CPBIronvaleGoalieSetCB", {10, -20, 20, 0.1f, 0.9f});
    field->Finish();
    auto* s = PBUnique_State<IronvaleGoalieState>(goalie);
    IronvaleSolenoidHook(0x10);
    EXPECT_EQ(s->motorOn, 1);
    Updates(goalie, 1);
    EXPECT_EQ(Emu_GetSwitch(43), 1) << "near the low end";
    // At 10 degrees an update, 1 + 17 updates make half a turn, which carries the goalie from near
    // -20 to the other end of its swing at +20.
    Updates(goalie, 17); // 180 degrees
    EXPECT_EQ(Emu_GetSwitch(44), 1);
    EXPECT_FLOAT_EQ(s->offset, 20.0f);
    Touch(goalie, ball);
    EXPECT_EQ(s->dip, 8.0f);
    IronvaleSolenoidHook(0);
    // The dip runs down by 1 an update even with the motor off: 8 becomes 7.
    Updates(goalie, 1);
    EXPECT_EQ(s->dip, 7.0f);
    EXPECT_FLOAT_EQ(Rotation(goalie).x, s->baseRot.x - 7.0f);
}

} // namespace ironvale_test
