// Pemberlow: the goals from texts in sound-command windows and from commands, the three locked
// balls and the camera that does not count them, the turret camera, the tilt written off the
// display, the music stop, the attract states and the auxiliary output.

#include "support/tables/RomTableRig.h"
#include "support/tables/RomTableSmoke.h"

#include "boards/Wpc.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBBall.h"
#include "objects/CPBTrap.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "tables/wpc/Pemberlow.h"
#include "tables/wpc/PemberlowToys.h"

namespace pemberlow_test {

using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

// Texts go to display RAM through the timeline, while most sound commands and solenoid reports are
// handed straight to the table, so a test decides exactly how many frames lie between them. Tests
// of the locked balls and the turrets load real balls and named traps instead, because there the
// start of a game has to move balls.
class PemberlowTest : public rom_table_rig::RomRigTest<CPBTablePemberlow> {
protected:
    // The text is written for the current frame, so the table sees it only after the next Frames
    // call.
    void Show(const std::string& text, uint16_t address = 0x386) { ShowAt(timeline.Frame(), address, text); }
    // The table looks these traps up by name when it puts the locked balls back, so the names must
    // match exactly.
    static std::string Traps() {
        return SmokeObject("Left_Scoop_Trap", "PB_OBJECTTYPE_TRAP") +
               SmokeObject("Left_Turret_Trap", "PB_OBJECTTYPE_TRAP") +
               SmokeObject("Right_Turret_Trap", "PB_OBJECTTYPE_TRAP");
    }
};

TEST_F(PemberlowTest, GoalsFromCommandsAndFromTextsInTheirWindows) {
    Play();
    struct Case {
        int command; // 0: none
        int wait;    // frames between the command and the text
        const char* text;
        uint16_t address;
        int goal;
        bool recorded;
    };
    // Rows with an empty text record their goal from the command alone. "9 CAVERNS" stands one
    // cell further on, at 0x387, because its number has one digit less than "10 CAVERNS". "ALL
    // DISPATCHED" counts without any command, while the caverns and sector texts record nothing
    // without theirs.
    const Case cases[] = {
        {1021, 59, "IS LIT", 0x386, 1, true},
        {1021, 60, "IS LIT", 0x386, 1, false},
        {103, 0, "", 0x386, 1, true},
        {110, 0, "", 0x386, 1, true},
        {607, 0, "10 CAVERNS", 0x386, 0, true},
        {607, 0, "19 CAVERNS", 0x386, 0, true},
        {607, 0, "9 CAVERNS", 0x387, 0, true},
        {0, 0, "10 CAVERNS", 0x386, 0, false},
        {613, 0, "", 0x386, 2, true},
        {317, 0, "", 0x386, 3, true},
        {1034, 0, "", 0x386, 4, true},
        {1044, 0, "", 0x386, 4, true},
        {0, 0, "ALL DISPATCHED", 0x386, 5, true},
        {540, 0, "DISTANT REALMS", 0x386, 6, true},
        {1108, 0, "DASH 9.9", 0x386, 7, true},
        {549, 0, "", 0x386, 8, true},
        {1047, 0, "VELDRAN SECTOR", 0x386, 9, true},
        {0, 0, "VELDRAN SECTOR", 0x386, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " " << c.text << " goal " << c.goal);
        ForgetGoals();
        Show("");
        Frames(1);
        // The command is handed over directly, outside any frame. A wait of 59 therefore has the
        // text read in the 60th frame, the last one of the window; a wait of 60 is one too many.
        if (c.command) T()->OnSoundCommand(c.command);
        Frames(c.wait);
        Show(c.text, c.address);
        Frames(1);
        EXPECT_EQ(GoalMask(), c.recorded ? 1u << c.goal : 0u);
        // The text is cleared at the address the case used, because the blank at the start of the
        // next case goes to 0x386.
        Show("", c.address);
    }
}

TEST_F(PemberlowTest, Command540ReopensGoal6sWindowAndAMatchHoldsTheCameraOnce) {
    Play();
    ForgetGoals();
    T()->OnSoundCommand(540);
    Show("DISTANT REALMS");
    Frames(1);
    ASSERT_TRUE(HasGoal(6));
    EXPECT_EQ(T()->CanResetCamera(), 0) << "held once";
    EXPECT_EQ(T()->CanResetCamera(), 1) << "then the core's rule";
    unsigned recent = 0;
    // The goal mask cannot show a second award of the same goal, so the entries for goal 6 in the
    // recent list are counted before and after.
    for (int g : gRecentGoals) recent += g == 6;
    T()->OnSoundCommand(540);
    EXPECT_TRUE(T()->GoalWindowOpen(6)) << "also after the goal";
    // "DISTANT REALMS" still stands in RAM, so the reopened window matches it in this frame. The
    // match holds the camera again although the goal was already recorded.
    Frames(1);
    EXPECT_EQ(T()->CanResetCamera(), 0);
    unsigned again = 0;
    for (int g : gRecentGoals) again += g == 6;
    EXPECT_EQ(again, recent) << "no second award";
}

TEST_F(PemberlowTest, ThreeLockedBallsStartEveryGameInTheTraps) {
    // Six balls are loaded: 0 to 2 serve the trough and 3 to 5 are the locked ones, one for each
    // trap in the order of the list below.
    ASSERT_EQ(LoadWithRealBalls(6, Traps()), 1) << mTrace.Text();
    UseTimeline();
    EXPECT_EQ(T()->mTrapBallPlaced, 1);
    // The start of a game reaches this table's refill through the link, so it must be set once the
    // table is loaded.
    ASSERT_NE(gTableModuleLink.trapRefill, nullptr);
    StartGame();
    EXPECT_EQ(T()->mTrapBallPlaced, 0) << "the game start put them back";
    EXPECT_EQ(mTable->mTrough.BallCount, 3);
    const char* traps[] = {"Left_Scoop_Trap", "Left_Turret_Trap", "Right_Turret_Trap"};
    for (int i = 0; i < 3; ++i) {
        auto* trap = dynamic_cast<CPBTrap*>(mTable->FindObject(traps[i]));
        ASSERT_NE(trap, nullptr);
        EXPECT_EQ(trap->GetTrappedBall(), mTable->mBalls[3 + i]) << traps[i];
        // The locked balls lie well below the height of -500 under which a ball in play is not
        // counted.
        EXPECT_LT(mTable->mBalls[3 + i]->GetPosition().z, -900.0f);
    }
    EXPECT_EQ(T()->CountActiveBalls(), 0) << "balls low in the traps do not count";
    EXPECT_EQ(T()->CanResetCamera(), 1);
    // A ball in play on the playfield counts; one in play below -500 does not.
    mTable->mBalls[0]->Activate();
    mTable->mBalls[0]->mState = kPBBallInPlay;
    mTable->mBalls[0]->SetPosition(0, -500, 30);
    EXPECT_EQ(T()->CountActiveBalls(), 1);
    mTable->mBalls[0]->SetPosition(0, -500, -600);
    EXPECT_EQ(T()->CountActiveBalls(), 0);
    // The link goes with the table: another table's game start finds no trap refill.
    delete mTable;
    mTable = nullptr;
    EXPECT_EQ(gTableModuleLink.trapRefill, nullptr);
}

TEST_F(PemberlowTest, AMissingTrapIsSkippedWithALogLine) {
    ASSERT_EQ(LoadWithRealBalls(6, SmokeObject("Left_Scoop_Trap", "PB_OBJECTTYPE_TRAP")), 1) << mTrace.Text();
    UseTimeline();
    // The trace is cleared after loading, so the line looked for below must come from the start of
    // the game.
    mTrace.Clear();
    StartGame();
    EXPECT_NE(mTrace.Text().find("no Left_Turret_Trap"), std::string::npos) << mTrace.Text();
    auto* trap = dynamic_cast<CPBTrap*>(mTable->FindObject("Left_Scoop_Trap"));
    ASSERT_NE(trap, nullptr);
    // The missing traps do not shift the others: the scoop still gets ball 3. The balls without a
    // trap are not added to the trough either, which keeps its three.
    EXPECT_EQ(trap->GetTrappedBall(), mTable->mBalls[3]);
    EXPECT_EQ(mTable->mTrough.BallCount, 3);
}

TEST_F(PemberlowTest, TheTurretCameraInSingleBallPlayAndItsReturn) {
    const std::string turrets = SmokeToy("TurretLeft", "PMBLTurretSetCB", {40, 1, 5, 35, 60, 61, 1, 10, 20, 192}) +
                                SmokeToy("TurretRight", "PMBLTurretSetCB", {40, 1, 5, 35, 62, 63, 1, 10, 20, 192});
    ASSERT_EQ(LoadWithRealBalls(6, Traps() + turrets), 1) << mTrace.Text();
    UseTimeline();
    StartGame();
    auto* left = dynamic_cast<CPBUnique*>(mTable->FindObject("TurretLeft"));
    auto* right = dynamic_cast<CPBUnique*>(mTable->FindObject("TurretRight"));
    ASSERT_TRUE(left && right);
    // Builds the contact record by hand and calls the turret's own handler, so a ball is taken
    // without having to roll there.
    auto touch = [](CPBUnique* turret, CPBBallBase* ball) {
        ContactRecord c = Contact_Make({}, {0, 0, 1}, static_cast<CPBBall*>(ball)->BallActor(), turret->GetActor());
        turret->onActorEvent(turret, &c);
    };
    // No turret camera yet: a kicker does not start the return timer.
    T()->OnSolenoid(1, 1);
    EXPECT_EQ(T()->mTurretCameraTimer, 0);
    // Both turrets hold a ball in single-ball play: the left one wins.
    for (int i : {0, 1}) {
        mTable->mBalls[i]->Activate();
        mTable->mBalls[i]->SetPosition(0, -500, 30);
    }
    // The right turret is touched first and the left one still gets the camera, so the choice does
    // not depend on who took a ball first. The touch only sets the enable flag; the camera is
    // chosen in the next frame.
    touch(right, mTable->mBalls[1]);
    touch(left, mTable->mBalls[0]);
    EXPECT_EQ(T()->mTurretCameraEnabled, 1);
    Frames(1);
    EXPECT_EQ(T()->mLeftTurretCamera, 1);
    EXPECT_EQ(T()->mRightTurretCamera, 0);
    // The left kicker fires: the turret camera goes 250 ms later.
    T()->OnSolenoid(1, 1);
    // Both calls are needed for one shot: the table's starts the return timer, and the toy's lets
    // the ball go and so clears the enable flag.
    left->onSolenoid(left, 1, 1);
    EXPECT_EQ(T()->mTurretCameraTimer, 250);
    EXPECT_EQ(T()->mTurretCameraEnabled, 0) << "the turret fired its ball";
    // The division rounds down, so one more frame is needed to pass 250 ms: at 16 ms a frame, 15 +
    // 1 = 16 frames make 256 ms.
    Frames(250 / gFrameTimeMs + 1);
    EXPECT_EQ(T()->mTurretCameraTimer, 0);
    EXPECT_EQ(T()->mLeftTurretCamera, 0);
    // With two balls in play above -500 a turret taking a ball switches nothing.
    StartGame();
    for (int i : {0, 2}) {
        // Balls 0 and 2 are the two in play, which leaves ball 1 free to be the one the turret
        // takes.
        mTable->mBalls[i]->Activate();
        mTable->mBalls[i]->mState = kPBBallInPlay;
        mTable->mBalls[i]->SetPosition(0, -500, 30);
    }
    touch(left, mTable->mBalls[1]);
    EXPECT_EQ(T()->CountActiveBalls(), 2);
    Frames(1);
    EXPECT_EQ(T()->mLeftTurretCamera + T()->mRightTurretCamera, 0);
}

TEST_F(PemberlowTest, TiltWrittenOffTheDisplayMusicStopAndAttractStates) {
    Play();
    Show("TILT");
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    EXPECT_EQ(T()->mTiltLatch, 1);
    gTilted = 0; // the core clears it at the next game
    Frames(1);
    // The first letter of the standing text has been overwritten, so it no longer reads "TILT" and
    // cannot tilt the game that follows.
    EXPECT_EQ(WpcAddressSpace[0x386], 'D');
    EXPECT_EQ(gTilted, 0) << "the text left standing tilts nothing";
    EXPECT_EQ(T()->mTiltLatch, 0);

    SetChannel(3, 77);
    EXPECT_EQ(T()->FilterSoundCommand(220), 220) << "still played";
    // The command comes back unchanged, but on its way through the filter it has emptied the music
    // channel.
    EXPECT_EQ(CPBWpcTable::ChannelCommand(3), 0);
    EXPECT_EQ(T()->FilterSoundCommand(221), 221);

    // The marker ends in 9, outside the range of 2 to 4 checked below, so it shows whether an end
    // of game has replaced it.
    T()->mAttractStateRsid = 0x0C570009;
    T()->EndGame(0);
    EXPECT_EQ(T()->mAttractStateRsid, 0x0C570009u) << "a loud end keeps it";
    // Several rounds are played because the state chosen may differ from one end of game to the
    // next, and each must stay in the range.
    for (int i = 0; i < 8; ++i) {
        T()->EndGame(1);
        EXPECT_GE(T()->mAttractStateRsid, 0x0C570002u);
        EXPECT_LE(T()->mAttractStateRsid, 0x0C570004u);
    }
}

TEST_F(PemberlowTest, TheAuxiliaryOutputDrivesSolenoids37To44AndTheNinthColumn) {
    struct Case {
        int value;
        uint8_t bank4, bank5;
        uint32_t column;
    };
    // The low four bits go to the upper half of bank 4 and the high four to the lower half of bank
    // 5: 0x8F gives 0xF0 and 0x08. Bit 0x80 also selects column 8, the ninth counting from 0;
    // without it column 3 stays.
    for (const Case& c : {Case{0x8F, 0xF0, 0x08, 8}, Case{0x0F, 0xF0, 0x00, 3}, Case{0x50, 0x00, 0x05, 3}}) {
        // The banks are zeroed in each round because the output only adds bits, and those of the
        // last value would remain.
        EMUIO.Solenoids[4] = EMUIO.Solenoids[5] = 0;
        Wpc_Board.SwitchColumn = 3;
        Pemberlow_OnAuxOutput(c.value);
        EXPECT_EQ(EMUIO.Solenoids[4], c.bank4) << c.value;
        EXPECT_EQ(EMUIO.Solenoids[5], c.bank5) << c.value;
        EXPECT_EQ(Wpc_Board.SwitchColumn, c.column) << c.value;
    }
    // Bits are ORed in: a later byte does not clear them.
    EMUIO.Solenoids[4] = 0x20;
    Pemberlow_OnAuxOutput(0x01);
    // 0x01 lands on bit 0x10 and joins the 0x20 already set, which makes 0x30.
    EXPECT_EQ(EMUIO.Solenoids[4], 0x30);
}

} // namespace pemberlow_test
