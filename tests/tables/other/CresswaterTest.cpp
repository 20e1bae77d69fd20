// Cresswater (41, Data East segments): goals from the display rows, a held lamp, six switches and
// the first multiball of each game; the machine's states from the display; the sound filter's
// fade, jingles and music hand-back; the reply script's steps; the patched rows; the tilting ramp
// and its lights.

#include "OtherRig.h"

#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBLamp.h"
#include "objects/PBObjectKit.h"
#include "support/tables/ExtToyFixture.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/LampPictureToy.h"
#include "tables/other/Cresswater.h"

#include <map>
#include <vector>

namespace cresswater_test {

using Codes = std::vector<uint16_t>;

// Display rows the table reads.
const Codes kGoal0 = {0x0006, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F, 0x0000, 0x5500,
                      0x0000, 0x2A0F, 0x0877, 0x0038, 0x0038, 0x0000, 0x085B, 0x0000};
// Goal 7 needs the same six codes on both rows, from position 1 on row 0 and from position 9 on
// row 1.
const Codes kGoal7Row0 = {0x0000, 0x220F, 0x003F, 0x003E, 0x2A0F, 0x0038, 0x0079};
const Codes kGoal7Row1 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x220F, 0x003F, 0x003E, 0x2A0F, 0x0038, 0x0079};
// Counts on row 1 only; the cases below also put it on row 0, where it must do nothing.
const Codes kGoal9Row1 = {0x0000, 0x0000, 0x0000, 0x086D, 0x2201, 0x0876, 0x0000, 0x0536,
                          0x2209, 0x0038, 0x0038, 0x2209, 0x003F, 0x1136, 0x0000, 0x0000};
const Codes kTilt = {0x0000, 0x0000, 0x2201, 0x2209, 0x0038, 0x2201, 0x0000, 0x0000,
                     0x0000, 0x0000, 0x2201, 0x2209, 0x0038, 0x2201, 0x0000, 0x0000};
// Unlike the other rows this one is 20 codes long, and it must stand on both rows to take the tilt
// back.
const Codes kTiltCleared = {0x0000, 0x0000, 0x0536, 0x0877, 0x2201, 0x0039, 0x0876, 0x0000, 0x0000, 0x0000,
                            0x0536, 0x0877, 0x2201, 0x0039, 0x0876, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};
const Codes kGameOverB = {0x0000, 0x0000, 0x0000, 0x0000, 0x0873, 0x0876, 0x0877, 0x1136,
                          0x2201, 0x003F, 0x0536, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};
const Codes kInitials = {0x2209, 0x0536, 0x0536, 0x003F, 0x1873, 0x2201, 0x0877, 0x0038,
                         0x0000, 0x0873, 0x0876, 0x0877, 0x1136, 0x2201, 0x003F, 0x0536};

class CresswaterTest : public other_rig::OtherRigTest<CPBTableCresswater> {
protected:
    void SetUp() override {
        OtherRigTest::SetUp();
        Blank();
    }
    // The operator mode and the sound channels are globals that outlive the fixture, so they are
    // put back before the base class tears down; otherwise a blocked goal or a playing music would
    // reach the next test.
    void TearDown() override {
        gOperatorMode = 0;
        for (int c = 0; c < 12; ++c) SetChannel(c, 0);
        OtherRigTest::TearDown();
    }
    // Blanks 20 positions of both rows, the full width the tests here write, so no code of a
    // longer row stays behind.
    static void Blank() {
        Row({}, 0, 20);
        Row({}, 1, 20);
    }
};

TEST_F(CresswaterTest, DisplayRowsCompleteTheirGoals) {
    Play();
    struct Case {
        Codes row0, row1;
        int goal; // -1: none
    };
    Codes goal0Other14 = kGoal0;
    // Position 14 is not compared, so a foreign code there still completes goal 0; the same code
    // at position 13 spoils it.
    goal0Other14[14] = 0x1234;
    Codes goal0Other13 = kGoal0;
    goal0Other13[13] = 0x1234;
    const Case cases[] = {{kGoal0, {}, 0},          {goal0Other14, {}, 0}, {goal0Other13, {}, -1},
                          {kGoal7Row0, kGoal7Row1, 7}, {kGoal7Row0, {}, -1},  {{}, kGoal9Row1, 9},
                          {kGoal9Row1, {}, -1}};
    for (const Case& c : cases) {
        ForgetGoals();
        Row(c.row0, 0, 20);
        Row(c.row1, 1, 20);
        Frames(1);
        // Compares the whole mask, so a goal recorded by mistake beside the expected one fails
        // too.
        EXPECT_EQ(GoalMask(), c.goal < 0 ? 0u : 1u << c.goal) << c.goal;
        Blank();
    }
    // The tilt shows once: the flag stays until the tilt-cleared rows take it back.
    gTilted = 0;
    Row(kTilt, 0, 20);
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    Blank();
    // The tilt text is gone for two updates and the flag must still stand, since a blank display
    // is no sign that the tilt is over.
    Frames(2);
    EXPECT_EQ(gTilted, 1);
    Row(kTiltCleared, 0, 20);
    Row(kTiltCleared, 1, 20);
    Frames(1);
    EXPECT_EQ(gTilted, 0);
    // The initials entry begins when its screen goes away; a game-over row ends the game.
    Row(kInitials, 0, 20);
    // While the initials screen is up the flag stays 0, however many updates see it; only the
    // first update without it sets the flag.
    Frames(2);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    Blank();
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    // The game-over row both ends the game and closes the initials entry left open by the step
    // before.
    Row(kGameOverB, 0, 20);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
}

TEST_F(CresswaterTest, LampSwitchAndMultiballGoals) {
    Play();
    // Lamp 23 held 119 updates then dark does not count; 120 in a row do.
    SetLamp(23, true);
    Frames(119);
    SetLamp(23, false);
    Frames(1);
    SetLamp(23, true);
    Frames(119);
    EXPECT_FALSE(HasGoal(1));
    Frames(1);
    EXPECT_TRUE(HasGoal(1));
    SetLamp(23, false);

    // Six switches in any order; a closing while goals are blocked marks nothing.
    gOperatorMode = 1;
    mTable->SetSwitch(51, 1);
    gOperatorMode = 0;
    for (int s : {33, 50, 35, 49, 34}) mTable->SetSwitch(s, 1);
    Frames(1);
    EXPECT_FALSE(HasGoal(4));
    mTable->SetSwitch(51, 1);
    Frames(1);
    EXPECT_TRUE(HasGoal(4));

    // The first multiball of a game is judged; one while goals are blocked loses goal 3 for that
    // game only.
    gOperatorMode = 1;
    BallsInPlay(2);
    Frames(1);
    gOperatorMode = 0;
    Frames(1);
    EXPECT_FALSE(HasGoal(3));
    ForgetGoals();
    // The ball count has to drop to one for an update before it rises again, so that the table
    // sees another multiball begin.
    BallsInPlay(1);
    Frames(1);
    BallsInPlay(2);
    Frames(1);
    EXPECT_TRUE(HasGoal(3)) << "a new game judges its own first multiball";
}

TEST_F(CresswaterTest, TheSoundFilterFadesTheMusicAndHandsItBackAfterJingles) {
    Play();
    // Both helpers read the row at the moment of the call, so they show what the filter has just
    // written into it.
    const auto next = [](int row) { return RomTable_SoundRow(row)->NextSample; };
    const auto sample = [](int row) { return RomTable_SoundRow(row)->Sample; };
    ASSERT_NE(RomTable_SoundRow(25), nullptr);
    // Command 8 is never passed on; it only asks for a fade, and the hold is set on channel 3 only
    // if music is playing there.
    EXPECT_EQ(mTable->FilterSoundCommand(8), 0);
    EXPECT_EQ(Emu_SoundChannels[3].FadeHold, 0) << "nothing plays: nothing fades";
    SetChannel(3, 6);
    EXPECT_EQ(mTable->FilterSoundCommand(8), 0);
    EXPECT_EQ(Emu_SoundChannels[3].FadeHold, 1);

    // Command 6 becomes the background music, and jingle 15 then gets its sample as the next one,
    // so the music comes back by itself.
    EXPECT_EQ(mTable->FilterSoundCommand(6), 6);
    EXPECT_EQ(mTable->FilterSoundCommand(15), 15);
    EXPECT_EQ(next(15), sample(6)) << "the background music resumes after the jingle";
    // Command 25 ignores the music before it: it always continues with command 4's sample and
    // makes 4 the background music. In the same way 43 leaves 42 as the background.
    EXPECT_EQ(mTable->FilterSoundCommand(25), 25);
    EXPECT_EQ(next(25), sample(4)) << "25 gives back command 4";
    EXPECT_EQ(T()->mBackgroundMusic, 4);
    EXPECT_EQ(mTable->FilterSoundCommand(43), 43);
    EXPECT_EQ(T()->mBackgroundMusic, 42);

    // While 43 plays, these three jingles are dropped so that they do not cut it off; 16 still
    // passes.
    SetChannel(3, 43);
    for (int jingle : {15, 109, 209}) EXPECT_EQ(mTable->FilterSoundCommand(jingle), 0) << jingle;
    EXPECT_EQ(mTable->FilterSoundCommand(16), 16);

    // Over music 40 a request for 5 is dropped as a command but not lost: its sample becomes row
    // 40's next one and follows when 40 ends. Command 119 is dropped too, while 7 passes.
    SetChannel(3, 40);
    EXPECT_EQ(mTable->FilterSoundCommand(5), 0);
    EXPECT_EQ(next(40), sample(5));
    EXPECT_EQ(mTable->FilterSoundCommand(119), 0);
    EXPECT_EQ(mTable->FilterSoundCommand(7), 7);

    // The patched rows.
    EXPECT_EQ(RomTable_SoundRow(62)->Channel, RomTable_SoundRow(61)->Channel);
    EXPECT_EQ(RomTable_SoundRow(64)->Sample, sample(62));
    EXPECT_EQ(RomTable_SoundRow(64)->Channel, 3);
    EXPECT_EQ(RomTable_SoundRow(107)->Channel, 3);
}

// The steps form one block per command: keys never go down, and times strictly rise within a key.
// A new step therefore belongs inside its key's block, at its place in time.
TEST(CresswaterReplySteps, EveryCommandAnswersItselfInTimeOrder) {
    const SoundEventStep* steps = Cresswater_ReplySteps();
    ASSERT_NE(steps, nullptr);
    std::map<int, std::vector<float>> times;
    for (int i = 0; i < kCresswaterReplySteps; ++i) {
        EXPECT_EQ(steps[i].Value, steps[i].Key);
        EXPECT_GT(steps[i].Time, 0.0f);
        if (i > 0) {
            ASSERT_GE(steps[i].Key, steps[i - 1].Key);
            if (steps[i].Key == steps[i - 1].Key) {
                ASSERT_GT(steps[i].Time, steps[i - 1].Time) << steps[i].Key;
            }
        }
        times[steps[i].Key].push_back(steps[i].Time);
    }
    // Counted before the lookups below, because reading a missing key from the map would add it
    // and change the size.
    EXPECT_EQ(times.size(), 24u);
    EXPECT_EQ(times[78], (std::vector<float>{0.004f, 0.157f, 0.313f}));
    EXPECT_EQ(std::vector<float>(times[7].begin(), times[7].begin() + 4),
              (std::vector<float>{0.154f, 0.564f, 2.727f, 2.875f}));
    EXPECT_EQ(times[7].size(), 291u);
    EXPECT_FLOAT_EQ(times[7].back(), 253.013f);
    EXPECT_EQ(times[231].size(), 274u);
    EXPECT_FLOAT_EQ(times[231].front(), 0.005f);
    EXPECT_FLOAT_EQ(times[231].back(), 39.990f);
}

// ---- The toys ----

class CresswaterToysTest : public ext_toy_fixture::ExtToyTest<CPBTableCresswater> {};

TEST_F(CresswaterToysTest, TheRampTiltsWithItsMotorAndDropsACaughtBall) {
    // Range 20, 2 degrees an update, up above 15, down below 5.
    CPBUnique* ramp = Toy("Ramp", kCBCresswaterRamp, {20, 2, 15, 5});
    auto* s = PBUnique_State<CresswaterRampState>(ramp);
    ASSERT_NE(s, nullptr);
    // At rest the tilt is below 5, so the down switch 53 is closed and the up switch 52 open.
    EXPECT_EQ(Emu_GetSwitch(53), 1);
    EXPECT_EQ(Emu_GetSwitch(52), 0);
    CPBBall* ball = BallInPlay();
    ball->SetPosition(0.0f, 0.0f, -400.0f);
    ramp->onSolenoid(ramp, 1, 0);
    // The sound is decided by the phase at the start of an update: the first starts at 0 and is
    // silent, the second starts at 2 and plays the rise sound.
    Updates(ramp, 1);
    EXPECT_EQ(Chimes(RomRsid(0x105C, 7)), 0);
    Updates(ramp, 1);
    EXPECT_EQ(Chimes(RomRsid(0x105C, 7)), 1) << "the rise sound in the second update";
    Touch(ramp, ball);
    EXPECT_EQ(s->captured, nullptr) << "rising: no catch";
    // With the two updates before, this makes 90 at 2 degrees each, a phase of 180, where the tilt
    // reaches its full 20 and the switches have changed over.
    Updates(ramp, 88);
    EXPECT_FLOAT_EQ(s->tilt, 20.0f);
    EXPECT_EQ(Emu_GetSwitch(52), 1);
    EXPECT_EQ(Emu_GetSwitch(53), 0);
    Updates(ramp, 1);
    EXPECT_EQ(Chimes(RomRsid(0x105C, 6)), 0) << "the phase was 180 at the start of the update";
    // This is the 92nd update; it starts at 182, past the top, and plays the other sound.
    Updates(ramp, 1);
    EXPECT_EQ(Chimes(RomRsid(0x105C, 6)), 1);
    // Past the top the ramp catches the ball and stops taking part in the physics as long as it
    // holds it.
    Touch(ramp, ball);
    ASSERT_EQ(s->captured, ball);
    EXPECT_EQ(ramp->mAffectsPhysics, 0);
    ramp->onSolenoid(ramp, 0, 0);
    // The release comes in the update after the solenoid goes off: the ball is placed at the
    // ramp's drop point with a downward speed of 10, and the ramp is solid again.
    Updates(ramp, 1);
    EXPECT_EQ(s->captured, nullptr);
    EXPECT_EQ(ramp->mAffectsPhysics, 1);
    EXPECT_NEAR(PBActor_Position(ball->BallActor()).x, 557.27f, 1e-3);
    EXPECT_FLOAT_EQ(ball->mVelocity.z, -10.0f);
    // Off, it stays where it is; on, it goes on from its phase and ends its turn at 180 updates.
    const float tilt = s->tilt;
    Updates(ramp, 5);
    EXPECT_EQ(s->tilt, tilt);
    ramp->onSolenoid(ramp, 1, 0);
    // The phase stood at 184 after 92 updates; 88 more add 176 and reach 360, which wraps to 0.
    // The rise sound needs two further updates, as it did at the start.
    Updates(ramp, 88);
    EXPECT_EQ(s->motor.angle, 0.0f);
    EXPECT_EQ(Chimes(RomRsid(0x105C, 7)), 1);
    Updates(ramp, 2);
    EXPECT_EQ(Chimes(RomRsid(0x105C, 7)), 2) << "once a turn";
    // Above z -340 no catch; a reset forgets a pending catch without placing the ball.
    s->motor.angle = 200.0f;
    ball->SetPosition(0.0f, 0.0f, -300.0f);
    Touch(ramp, ball);
    EXPECT_EQ(s->captured, nullptr);
    ball->SetPosition(0.0f, 0.0f, -400.0f);
    Touch(ramp, ball);
    ASSERT_EQ(s->captured, ball);
    // The reset lets go of the ball and also brings the ramp back to rest, tilt 0 with switch 53
    // closed.
    ramp->onReset(ramp, 1);
    EXPECT_EQ(s->captured, nullptr);
    EXPECT_EQ(s->tilt, 0.0f);
    EXPECT_EQ(Emu_GetSwitch(53), 1);
}

TEST_F(CresswaterToysTest, TheRampLightsFollowSolenoidElevenOverLampTwelve) {
    CPBUnique* lights = Toy("RampLights", kCBCresswaterRampLights, {4});
    auto* s = PBUnique_State<LampPictureState>(lights);
    ASSERT_NE(s, nullptr);
    struct Case {
        bool solenoid, lamp;
        int picture;
    };
    // Picture 1 follows the solenoid whatever the lamp does, picture 2 the lamp alone, and picture
    // 0 stands for neither.
    for (const Case& c : {Case{false, false, 0}, Case{false, true, 2}, Case{true, true, 1}, Case{true, false, 1}}) {
        // Solenoids and lamps are packed eight to a byte: solenoid 11 is bit 3 of byte 1, lamp 12
        // is bit 4 of byte 1.
        EMUIO.Solenoids[1] = c.solenoid ? uint8_t(1u << 3) : 0;
        EMUIO.Lamps[1] = c.lamp ? uint8_t(1u << 4) : 0;
        Updates(lights, 1);
        EXPECT_EQ(s->index, c.picture) << c.solenoid << c.lamp;
    }
}

} // namespace cresswater_test
