// Wynholm: the relay, the lamp copies and extra lamps of its own lamp map, the sound filter, the
// goals from switch sequences, ball counts, texts, lamps and sounds, its ball counts, the captive
// ball's place and the DIP switches that the menu changes in the machine.

#include "GottliebRig.h"
#include "support/tables/RomTableRig.h"

#include "boards/GSys80.h"
#include "emu/core/EmuSwitches.h"
#include "menus/screens/DipOptionTables.h"
#include "platform/CabinetSettings.h"
#include "tables/common/ExtBridge.h"
#include "tables/gottlieb/Wynholm.h"

namespace wynholm_test {

using gottlieb_rig::Lamp;

std::vector<std::pair<int, int>> gSolenoidEvents;

class WynholmTest : public rom_table_rig::RomRigTest<CPBTableWynholm> {
protected:
    void TearDown() override {
        gCabinetLibrary.solenoidEvent = nullptr;
        RomRigTest::TearDown();
    }
    // Segment codes of a text on a row, from position 0.
    static void ShowRow(int row, const std::vector<uint16_t>& codes) {
        for (int p = 0; p < EMU_ALPHA_POSITIONS; ++p)
            EMUIO.AlphaSegments[p][row] = p < int(codes.size()) ? codes[size_t(p)] : 0;
    }
    void Hits(std::initializer_list<int> switches) {
        for (int n : switches) mTable->SetSwitch(n, 1);
    }
};

TEST_F(WynholmTest, TheRelayMovesFiveSolenoidsAndLampsDriveSolenoidsAndTheExtraLamps) {
    Play();
    EXPECT_EQ(EMUIO.GI[0], 8);
    EXPECT_EQ(GSys80_FlipperSwitches[0], 53);
    EXPECT_EQ(GSys80_FlipperSwitches[1], 45);
    // The lamp map: 0..51 and 60..89, nothing else up to the map's end.
    ASSERT_NE(EmuHW.LampMap, nullptr);
    EXPECT_EQ(EmuHW.LampMap[60], 61);
    EXPECT_EQ(EmuHW.LampMap[55], -1);
    EXPECT_EQ(EmuHW.LampMap[EMU_LAMP_MAP_SIZE - 1], -1);
    EXPECT_EQ(Emu_GetLamp(150), 0);

    gCabinetLibrary.solenoidEvent = [](int32_t, int32_t solenoid, int32_t state) {
        gSolenoidEvents.push_back({solenoid, state});
    };
    gSolenoidEvents.clear();
    mTable->OnSolenoid(2, 1);
    EXPECT_EQ(gSolenoidEvents.back(), (std::pair<int, int>{22, 1})) << "relay off: the second device";
    // Lamp 13 drives the relay (solenoid 13); lamps 2 and 4 solenoids 32 and 34.
    timeline.At(0, [] {
        for (int n : {13, 2, 4, 21}) Lamp(n, true);
    });
    Frames(1);
    EXPECT_EQ(T()->mRelayOn, 1);
    EXPECT_TRUE(CPBTable::IsSolenoidOn(31));
    EXPECT_TRUE(CPBTable::IsSolenoidOn(33));
    mTable->OnSolenoid(2, 1);
    EXPECT_EQ(gSolenoidEvents.back(), (std::pair<int, int>{2, 1}));
    // With the relay on lamp 21 moves to lamp 81; lamps 70..79 are lit and one of 60..69 runs.
    EXPECT_TRUE(CPBTable::IsLampOn(81));
    EXPECT_FALSE(CPBTable::IsLampOn(21));
    for (int n = 70; n <= 79; ++n) EXPECT_TRUE(CPBTable::IsLampOn(n)) << n;
    std::vector<int> chase;
    for (int f = 0; f < 15; ++f) {
        Frames(1);
        int lit = -1, count = 0;
        for (int n = 60; n <= 69; ++n)
            if (CPBTable::IsLampOn(n)) lit = n, ++count;
        EXPECT_EQ(count, 1);
        if (chase.empty() || chase.back() != lit) chase.push_back(lit);
    }
    EXPECT_EQ(chase, (std::vector<int>{61, 62, 63}));
    // Lamps 49..51 follow lamp bits 45..47.
    timeline.Lamp(timeline.Frame(), 46, true);
    Frames(1);
    EXPECT_TRUE(CPBTable::IsLampOn(50));
}

TEST_F(WynholmTest, TheSoundFilterEndsTheGameAndPlaysPrefixedCommandsByTheirRoots) {
    sounds.SetRow(300, table_rig::RigSample(300), 0, 2, 0, 0, 44); // a duplicate of 44
    Play();
    // Command 26 with a lamp of the game lit and a ball in play is a sound only.
    mTable->mBalls[0]->mState = kPBBallInPlay;
    Lamp(1, true);
    EXPECT_EQ(mTable->FilterSoundCommand(26), 26);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    Lamp(1, false);
    EXPECT_EQ(mTable->FilterSoundCommand(26), 26);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    // 29 then 5: the last byte + 256, by its root.
    GSys80_Block.LastSoundCommand = 44;
    EXPECT_EQ(mTable->FilterSoundCommand(29), -1);
    EXPECT_EQ(mTable->FilterSoundCommand(5), 44);
    EXPECT_EQ(mTable->FilterSoundCommand(30), -1);
    EXPECT_EQ(mTable->FilterSoundCommand(31), -1);
    EXPECT_EQ(mTable->FilterSoundCommand(6), 6) << "31 cleared the prefix";
}

TEST_F(WynholmTest, SwitchSequencesAwardGoals0And6) {
    Play();
    struct Case {
        std::vector<int> switches;
        uint32_t goals;
    };
    const Case cases[] = {
        {{43, 25, 5, 43}, 1u << 0},
        {{43, 25, 35, 5, 43}, 1u << 0}, // 35 is not recorded
        {{43, 25, 15, 36, 43}, 1u << 0},
        {{43, 25, 6, 43}, 0},
        {{43, 25, 15, 36, 43, 25, 5, 43}, 1u << 0 | 1u << 6},
    };
    for (const Case& c : cases) {
        ForgetGoals();
        for (int n : c.switches) mTable->SetSwitch(n, 1);
        EXPECT_EQ(GoalMask(), c.goals) << ::testing::PrintToString(c.switches);
    }
}

TEST_F(WynholmTest, BallCountsTextsLampsAndSoundsAwardTheirGoals) {
    balls = 4;
    Play();
    // Goal 1: two balls for 121 frames inside the window of switch 34.
    mTable->SetSwitch(34, 1);
    mTable->mBalls[0]->mState = mTable->mBalls[1]->mState = kPBBallInPlay;
    Frames(120);
    EXPECT_FALSE(HasGoal(1));
    Frames(1);
    EXPECT_TRUE(HasGoal(1));
    // Goal 5: four balls for 121 frames.
    mTable->mBalls[2]->mState = mTable->mBalls[3]->mState = kPBBallInPlay;
    Frames(121);
    EXPECT_TRUE(HasGoal(5));
    for (int i = 0; i < 4; ++i) mTable->mBalls[i]->mState = kPBBallNone;
    // Goal 9: 534 in the lane window, then the jackpot text within 120 frames.
    using wynholm_text = std::vector<uint16_t>;
    const wynholm_text jackpot = {0x003F, 0x0873, 0x0079, 0x1873, 0x0877, 0x0000, 0x001E, 0x0877, 0x0039, 0x1470,
                                  0x0873, 0x003F, 0x2201, 0x0848, 0x88CF, 0x003F, 0x003F, 0x80BF, 0x003F, 0x003F};
    mTable->SetSwitch(1, 1);
    timeline.Sound(timeline.Frame(), 534);
    Frames(100);
    timeline.At(timeline.Frame(), [&] { ShowRow(1, jackpot); });
    Frames(1);
    EXPECT_TRUE(HasGoal(9));
    ShowRow(1, {});
    // Goal 4 and goal 7 from row 1.
    ShowRow(1, {0, 0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0, 0x1873,
                0x003F, 0x003E, 0x1136, 0x220F, 0, 0});
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
    ShowRow(1, {0x1873, 0x0877, 0x0876, 0x0038, 0, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0, 0, 0, 0x0848, 0, 0, 0,
                0x084F});
    Frames(1);
    EXPECT_TRUE(HasGoal(7));
    ShowRow(1, {});
    // Goal 3: 532, and lamp 3 seen within the last 400 ms.
    timeline.Sound(timeline.Frame(), 532);
    Frames(10);
    EXPECT_FALSE(HasGoal(3));
    Lamp(3, true);
    Frames(1);
    EXPECT_TRUE(HasGoal(3));
    Lamp(3, false);
    // Goal 8: switch 1 with lamps 40..44 lit arms it, 531 awards it.
    timeline.Sound(timeline.Frame(), 531);
    Frames(1);
    EXPECT_FALSE(HasGoal(8));
    for (int n = 40; n <= 44; ++n) Lamp(n, true);
    mTable->SetSwitch(1, 1);
    timeline.Sound(timeline.Frame(), 531);
    Frames(1);
    EXPECT_TRUE(HasGoal(8));
}

TEST_F(WynholmTest, BallCountsSkipTheCaptiveAreaAndTheCaptiveBallRestsInItsLane) {
    balls = 4;
    gottlieb_rig::UsePlayfieldObjects();
    Play();
    mTable->ResetBalls(1);
    EXPECT_EQ(mTable->mTrough.BallCount, 3);
    EXPECT_EQ(mTable->mBalls[3]->mState, kPBBallInPlay);
    EXPECT_FLOAT_EQ(mTable->mBalls[3]->GetPosition().y, -2416.0f);
    EXPECT_EQ(Emu_GetSwitch(56), 1);
    EXPECT_EQ(mTable->CountBallsInPlay(), 0) << "the captive ball lies below y -2400";
    mTable->mBalls[0]->mState = kPBBallInPlay;
    mTable->mBalls[0]->SetPosition(-1300.0f, 0.0f, 0.0f);
    EXPECT_EQ(mTable->CountBallsInPlay(), 1);
    EXPECT_EQ(mTable->CanResetCamera(), 0) << "the captive ball is in play at x -89";
}

TEST_F(WynholmTest, TheDipMenuChangesTheMachinesSwitchesAndTheyStayOverARestart) {
    Play();
    ASSERT_EQ(GSys80_DipReader(4), 0xD3);
    EXPECT_EQ(GSys80_DipBanks[1], 0xC0);
    EXPECT_EQ(mTable->GetDipSwitch(0), 0);
    EXPECT_EQ(mTable->GetDipSwitch(41), 0);
    mTable->SetDipSwitch(0, 1);
    mTable->SetDipSwitch(41, 1);
    const DipOptionTable* menu = DipOptionTable_Find(94);
    ASSERT_NE(menu, nullptr);
    const DipOption* balls = nullptr;
    for (int i = 0; i < menu->count; ++i)
        if (menu->options[i].first == 25) balls = &menu->options[i];
    ASSERT_NE(balls, nullptr);
    EXPECT_STREQ(DipOption_ValueText(mTable, *balls), "*3");
    ASSERT_EQ(DipOption_Step(mTable, *balls), 1);
    EXPECT_STREQ(DipOption_ValueText(mTable, *balls), "5");
    EXPECT_EQ(GSys80_DipBanks[3], 0xD2) << "the running machine reads it";
    EXPECT_EQ(GSys80_DipReader(4), 0xD2);
    mTable->RestartMachine(0);
    EXPECT_EQ(GSys80_DipBanks[3], 0xD2);
    ASSERT_EQ(EmuHW.Init(), 1);
    EXPECT_EQ(GSys80_DipBanks[3], 0xD2) << "the board reads the table's switches at its start";
    // A factory reset puts the factory setting back.
    mTable->mRestartState = 1;
    mTable->mRestartFactory = 1;
    mTable->UpdateMachineRestart();
    EXPECT_EQ(GSys80_DipBanks[3], 0xD3);
    EXPECT_EQ(mTable->GetDipSwitch(25), 1);
}

} // namespace wynholm_test
