// Drosselmay: the tilt hold-off after a launch, the initials follower, the ball count that a
// drained ball empties, the goals from texts, pictures, sounds and the lamp-and-switch sequences,
// and the arm's stroke.

#include "GottliebRig.h"
#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "boards/GSys3.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBBallDrain.h"
#include "support/TestBoards.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ExtBridge.h"
#include "tables/gottlieb/Drosselmay.h"

#include <cmath>
#include <cstring>

namespace drosselmay_test {

using gottlieb_rig::Lamp;
using gottlieb_rig::Lamps;

class DrosselmayTest : public rom_table_rig::RomRigTest<CPBTableDrosselmay> {
protected:
    static void Text(uint32_t address, const char* text) {
        std::memcpy(&GSys3Dmd_Memory[address], text, std::strlen(text));
    }
    static void Blank() { std::memset(&GSys3Dmd_Memory[0x26E], ' ', 0x60); }
    void Forget() {
        ForgetGoals();
        std::memset(EMUIO.Lamps, 0, sizeof EMUIO.Lamps);
    }
};

TEST_F(DrosselmayTest, ALaunchHoldsTheTiltOffAndTheInitialsEndWithTheirTexts) {
    gottlieb_rig::UsePlayfieldObjects();
    balls = 4;
    Play();
    EXPECT_EQ(gCabinetPresses.perPressDelay[0], 180);
    EXPECT_EQ(gStartButtonHold, 50);
    EXPECT_EQ(mTable->mAddPlayersTimer, 420);
    EXPECT_EQ(mTable->mLaunchSoundRsid, 0x14D90003u);
    EXPECT_EQ(mTable->GetCoinDoorType(), 1);
    EXPECT_FLOAT_EQ(mTable->mBalls[3]->GetPosition().z, -50.0f) << "the resting fourth ball";

    gGameRunning = 1;
    mTable->LaunchBall(nullptr);
    Blank();
    Text(0x28E, "TILT");
    Gottlieb_SetSolenoid(30, 1);
    Frames(299);
    EXPECT_EQ(gTilted, 0) << "held off for 300 updates";
    Frames(2);
    EXPECT_EQ(gTilted, 1);
    Gottlieb_SetSolenoid(30, 0);
    Blank();

    // The entry holds while "Enter Initials" or "Player" stands on the first line; then the front
    // end's initials screen closes while a ball is in play.
    static int backs = 0;
    backs = 0;
    gExtBridgeMenuBack = [] { ++backs; };
    gTableMenuStub.state = kMenuEnterInitials;
    for (int i = 0; i < 4; ++i) mTable->mBalls[i]->mState = i == 0 ? kPBBallInPlay : kPBBallNone;
    Text(0x26E, "Enter Initials");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Blank();
    Text(0x26E, "Player 2");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    EXPECT_EQ(backs, 0);
    Blank();
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    EXPECT_EQ(backs, 1);

    // A ball in the outhole empties the count: the screen stays and no multiball is seen.
    CPBBallDrainOld outhole;
    outhole.mHeld[0] = static_cast<CPBBall*>(mTable->mBalls[1]);
    outhole.mHeldCount = 1;
    T()->mBallDrain = &outhole;
    EXPECT_EQ(mTable->CountBallsInPlay(), 0);
    Frames(1);
    EXPECT_EQ(backs, 1);
    T()->mBallDrain = nullptr;
    EXPECT_EQ(mTable->CountBallsInPlay(), 1) << "no outhole: the balls in play";
    gTableMenuStub.state = kMenuInGame;
    gExtBridgeMenuBack = nullptr;
}

TEST_F(DrosselmayTest, TextsPicturesSoundsAndLampSequencesAwardTheGoals) {
    gottlieb_rig::UsePlayfieldObjects();
    balls = 4;
    Play();
    struct TextCase {
        const char* text;
        int goal;
    };
    for (const TextCase& c : {TextCase{"Start a Round", 0}, TextCase{"Attack", 1}, TextCase{"ABYSS Shots =", 3},
                              TextCase{"EXTRA BALL", 5}, TextCase{"You have slain the Beast", 9}}) {
        Forget();
        Blank();
        Text(0x28E, c.text);
        Frames(1);
        EXPECT_EQ(GoalMask(), 1u << c.goal) << c.text;
    }
    Blank();
    Forget();
    Text(0x26E, "EXTRA BALL");
    Frames(1);
    EXPECT_EQ(GoalMask(), 0u) << "the first line counts for nothing";
    Blank();

    for (int k : {drosselmay::kPictureWeapon, drosselmay::kPictureAttack}) {
        Forget();
        const uint8_t* picture = T()->PictureData(k);
        timeline.Dots(timeline.Frame(), std::vector<uint8_t>(picture, picture + DMD_REFERENCE_SIZE));
        Frames(2);
        EXPECT_EQ(GoalMask(), 1u << (k == drosselmay::kPictureWeapon ? 4 : 6));
        DarkDisplay(timeline.Frame());
        Frames(1);
    }

    Forget();
    mTable->OnSoundCommand(0x3E);
    mTable->OnSoundCommand(0x6D);
    mTable->OnSoundCommand(0x3F);
    EXPECT_EQ(GoalMask(), (1u << 8) | (1u << 7));

    // Goal 2: switch 32 after lamp 87 was lit more than 60 updates opens a window of 240 in which
    // two balls in play award it.
    for (int i = 0; i < 4; ++i) mTable->mBalls[i]->mState = i == 0 ? kPBBallInPlay : kPBBallNone;
    for (int lit : {60, 61}) {
        Forget();
        Lamp(86, true);
        Frames(lit);
        mTable->SetSwitch(32, 1);
        mTable->SetSwitch(32, 0);
        mTable->mBalls[1]->mState = kPBBallInPlay;
        Frames(1);
        EXPECT_EQ(HasGoal(2), lit == 61) << lit;
        mTable->mBalls[1]->mState = kPBBallNone;
    }
    // Goal 4 by the switch: lamps 3..8 lit more than 60 updates and lamp 94 lit within the last
    // 100 (its count stands at 99 after the update that saw it).
    struct Sequence {
        int lit;      // updates the row has been lit
        int dark94;   // of them, the last ones without lamp 94
        bool recorded;
    };
    for (const Sequence& c : {Sequence{61, 1, true}, Sequence{60, 1, false}, Sequence{100, 98, true},
                              Sequence{100, 99, false}}) {
        Forget();
        Lamps({2, 3, 4, 5, 6, 7, 93});
        Frames(c.lit - c.dark94);
        Lamp(93, false);
        Frames(c.dark94);
        mTable->SetSwitch(22, 1);
        mTable->SetSwitch(22, 0);
        EXPECT_EQ(HasGoal(4), c.recorded) << c.lit << " " << c.dark94;
    }
}

// The real board on our own programs: the display CPU's monitor writes the texts into its RAM and
// the follower reads them there.
TEST_F(DrosselmayTest, TheFollowerReadsWhatTheDisplayCpuWrites) {
    ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::GSys3, 97));
    for (auto [item, slot] : {std::pair{0, &GSys3_MainRom}, std::pair{1, &GSys3_DmdRom}})
        extraResources[RomRsid(0x14D6, RSID(item))] =
            std::string(reinterpret_cast<const char*>(slot->Data), slot->Size);
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    StartGame();
    gGameRunning = 1;
    Frames(10); // the display program past its start (which clears the monitor's count)
    const uint8_t loops = GSys3Dmd_Memory[0x81];
    Frames(1);
    ASSERT_NE(GSys3Dmd_Memory[0x81], loops) << "the display program runs";
    // The display program's monitor: commands of four bytes at 0x200, their count at 0x80.
    auto write = [this](uint16_t address, const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            uint8_t* entry = &GSys3Dmd_Memory[0x200 + 4 * i];
            entry[0] = 1; // poke
            entry[1] = uint8_t(address + i);
            entry[2] = uint8_t((address + i) >> 8);
            entry[3] = uint8_t(text[i]);
        }
        GSys3Dmd_Memory[0x80] = uint8_t(text.size());
        for (int i = 0; i < 10 && GSys3Dmd_Memory[0x80] != 0; ++i) Frames(1);
        ASSERT_EQ(GSys3Dmd_Memory[0x80], 0) << "the display program ran the writes";
        Frames(1);
    };
    write(0x26E, "Enter Initials");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    write(0x26E, "Player 1      ");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1) << "a player's name keeps the entry";
    write(0x26E, "GAME OVER     ");
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
}

// ---- The arm ----

class DrosselmayArmTest : public ext_toy_fixture::ExtToyTest<CPBTableDrosselmay> {};

TEST_F(DrosselmayArmTest, TheArmStrokesWhileItsCoilIsOnAndOneUpdateMore) {
    CPBUnique* arm = Toy("Arm", kCBDrosselmayArm, {10, -20, 70});
    field->Finish();
    auto* s = PBUnique_State<drosselmay::ArmState>(arm);
    ASSERT_NE(s, nullptr);
    const float rest = Rotation(arm).z;
    Updates(arm, 3);
    EXPECT_FLOAT_EQ(Rotation(arm).z, rest) << "an idle arm stays";

    arm->onSolenoid(arm, 1, 9);
    for (int step = 1; step <= 5; ++step) {
        Updates(arm, 1);
        const double f = 0.5 - 0.5 * std::cos(double(step) * 10.0 * 0.017453292519943295);
        EXPECT_NEAR(s->angle, 90.0 * f - 20.0, 1e-3) << step;
        EXPECT_NEAR(Rotation(arm).z, rest + s->angle, 1e-3);
        EXPECT_EQ(Emu_GetSwitch(30), f <= 0.1 ? 1 : 0) << "the home switch, step " << step;
    }
    arm->onSolenoid(arm, 0, 9);
    Updates(arm, 1);
    EXPECT_NEAR(s->cam.angle, 60.0f, 1e-3) << "the update after the release still moves";
    EXPECT_EQ(s->running, 0);
    Updates(arm, 3);
    EXPECT_NEAR(s->cam.angle, 60.0f, 1e-3);

    // The stroke runs on past a full turn.
    arm->onSolenoid(arm, 1, 9);
    Updates(arm, 31);
    EXPECT_NEAR(s->cam.angle, 10.0f, 1e-3);

    gTableMenuStub.state = 66; // the coin-door screen
    arm->onReset(arm, 0);
    EXPECT_EQ(s->running, 1) << "a new game with the coin door open leaves the arm";
    gTableMenuStub.state = kMenuInGame;
    arm->onReset(arm, 0);
    EXPECT_EQ(s->running, 0);
    EXPECT_FLOAT_EQ(Rotation(arm).z, rest);
}

} // namespace drosselmay_test
