// Stourvale: the display texts in four languages, the sound filter with its display cues and the
// held-back music, the forced multiball camera, the extra players and the tilt switch, the
// object that is solid only while its trap holds a ball, and the goals.

#include "support/tables/RomTableRig.h"
#include "support/tables/RomTableSmoke.h"

#include "emu/core/EmuHW.h"
#include "objects/CPBBall.h"
#include "objects/CPBTrap.h"
#include "table/CPBPlayerInfo.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "tables/wpc/Stourvale.h"

namespace stourvale_test {

using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

class StourvaleTest : public rom_table_rig::RomRigTest<CPBTableStourvale> {
protected:
    void Show(const std::string& text) { ShowAt(timeline.Frame(), 0x326, text); }
    void ShowNow(const std::string& text) {
        Show(text);
        Frames(1);
    }
};

TEST_F(StourvaleTest, DisplayTextsOfEachKindInTheirLanguages) {
    Play();
    struct Case {
        const char* text;
        int kind; // -1: none
    };
    const Case cases[] = {{"FIN DE PARTIE", 0}, {"PARTIDA PARA", 1}, {"FREISPEIL", 2},   {"ENTREZ INITIAL.", 3},
                          {"TILT", 4},          {"RESCATAR", 5},     {"PRINZESSIN", 6},  {"BILLES ILLIMITEES", 7},
                          {"TU GANAS!", 8},     {"ZALEMBURG GANA!", 9}, {"ZALEMBURG", -1}};
    for (const Case& c : cases) {
        WpcAddressSpace[0x326] = 0;
        Show(c.text);
        timeline.Step();
        for (int kind = 0; kind <= 10; ++kind)
            EXPECT_EQ(CPBTableStourvale::IsDisplayShowing(kind), kind == c.kind) << c.text << " kind " << kind;
    }
}

TEST_F(StourvaleTest, TheFilterDropsAndCuesItsCommands) {
    Play();
    // 600 never comes from the machine; the display cue plays it, not again while it plays.
    SetChannel(6, 0);
    SetSoundHistory({});
    EXPECT_EQ(T()->FilterSoundCommand(600), 0);
    ShowNow("MORVAL AND");
    ShowNow("SOMETHING ELSE");
    EXPECT_EQ(RomTable_NewestCommand(), 0);
    ShowNow("THE WYRM");
    EXPECT_EQ(RomTable_NewestCommand(), 600);
    SetSoundHistory({});
    SetChannel(6, 600);
    ShowNow("MORVAL AND");
    ShowNow("THE WYRM");
    EXPECT_EQ(RomTable_NewestCommand(), 0) << "not started twice while it plays";

    // The princess text plays 3840 only after the rescue text.
    SetChannel(6, 0);
    ShowNow("PRINCESS");
    EXPECT_EQ(RomTable_NewestCommand(), 0);
    ShowNow("RESCUE THE");
    ShowNow("PRINCESS");
    EXPECT_EQ(RomTable_NewestCommand(), 3840);

    // 29 after 195 among the last three is held back 80 updates; four back it plays.
    SetSoundHistory({195, 1, 2, 3});
    EXPECT_EQ(T()->FilterSoundCommand(29), 29);
    SetSoundHistory({195, 1, 2});
    SetChannel(3, 0);
    EXPECT_EQ(T()->FilterSoundCommand(29), 0);
    EXPECT_EQ(T()->mMusicRestartTimer, 80);
    Frames(79);
    EXPECT_EQ(RomTable_NewestCommand(), 2);
    Frames(1);
    EXPECT_EQ(RomTable_NewestCommand(), 29);

    // Command 8 during initials entry: dropped (the looping ambient plays instead).
    EXPECT_EQ(T()->FilterSoundCommand(8), 8);
    EmuHW.MachineEnterInitials = 1;
    EXPECT_EQ(T()->FilterSoundCommand(8), 0);
    EmuHW.MachineEnterInitials = 0;
}

TEST_F(StourvaleTest, TwoPlayersOneCoinPulseTheTiltSwitchWaitsAndStartSoundsAreSwallowed) {
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    UseTimeline();
    StartGame(2);
    EXPECT_EQ(gCabinetPresses.pressesLeft, 1) << "one coin pulse whatever was chosen";
    EXPECT_EQ(mTable->mAddPlayersRequest, 1);
    EXPECT_EQ(T()->PulseTiltSwitch(), 0) << "a start press is pending";
    gCabinetPresses.pressesLeft = 0;
    EXPECT_EQ(T()->PulseTiltSwitch(), 1);
    // The machine's start sound runs the add-players step; one start sound per extra player is
    // swallowed after it.
    EXPECT_EQ(T()->FilterSoundCommand(152), 152);
    EXPECT_EQ(mTable->mAddPlayersRequest, 0);
    EXPECT_EQ(mTable->mAddPlayersActive, 1);
    EXPECT_EQ(T()->FilterSoundCommand(645), 0);
    EXPECT_EQ(T()->FilterSoundCommand(645), 645);
}

TEST_F(StourvaleTest, TheUnlimitedBallsTextHoldsTheMultiballCamera) {
    Play();
    const int length = mTable->mMultiballCameraDelayLength;
    EXPECT_EQ(T()->SetMultiballCameraDelay(1), length);
    EXPECT_EQ(mTable->mMultiballCameraDelay, -length);
    ShowNow("UNLIMITED BALLS");
    EXPECT_EQ(T()->mMultiballCameraForced, 1);
    EXPECT_EQ(CPBPlayerInfo::Instance()->Record(0).multiballCamera, 1);
    EXPECT_EQ(T()->SetMultiballCameraDelay(1), 5 * length);
    EXPECT_EQ(mTable->mMultiballCameraDelay, 5 * length);
    ShowNow("ZALEMBURG WINS!");
    EXPECT_EQ(T()->mMultiballCameraForced, 0);
    EXPECT_EQ(CPBPlayerInfo::Instance()->Record(0).multiballCamera, 0);
}

TEST_F(StourvaleTest, GoalsFromCommandsTheirHistoryAndTheDisplay) {
    Play();
    struct Case {
        std::initializer_list<int> history;
        int command;
        int goal; // -1: none
    };
    const Case cases[] = {{{}, 21, 8},         {{22, 1, 2, 3, 4, 5}, 23, 0}, {{22, 1, 2, 3, 4, 5, 6}, 23, -1},
                          {{}, 28, 1},         {{}, 105, 3},                  {{32, 1, 2, 3}, 196, 2},
                          {{32, 1, 2, 3, 4}, 196, -1}, {{}, 788, 4},          {{}, 804, 7}};
    for (const Case& c : cases) {
        ForgetGoals();
        SetSoundHistory(c.history);
        T()->OnSoundCommand(c.command);
        EXPECT_EQ(GoalMask(), c.goal < 0 ? 0u : 1u << c.goal) << c.command;
    }
    // During initials entry 804 awards nothing.
    ForgetGoals();
    EmuHW.MachineEnterInitials = 1;
    T()->OnSoundCommand(804);
    EXPECT_FALSE(HasGoal(7));
    EmuHW.MachineEnterInitials = 0;
    // "FIRST PLACE" and "YOU WIN!" only after the standard goals of an earlier game.
    gTestGoals = 0;
    for (int earlier : {0, 1}) {
        ForgetGoals();
        CPBSaveData::TableOptions(11)->wizard1 = uint8_t(earlier);
        gFiveGoalsThisGame = 0;
        ShowNow("FIRST PLACE");
        ShowNow("YOU WIN!");
        EXPECT_EQ(GoalMask(), earlier ? (1u << 5 | 1u << 9) : 0u);
    }
}

TEST_F(StourvaleTest, GenericRIsSolidOnlyWhileTrapBHoldsABall) {
    ASSERT_EQ(LoadWithRealBalls(3, SmokeObject("TrapB", "PB_OBJECTTYPE_TRAP") + SmokeToy("GenericR", "")), 1)
        << mTrace.Text();
    UseTimeline();
    StartGame();
    CPBTableObject* generic = mTable->FindObject("GenericR");
    auto* trap = dynamic_cast<CPBTrap*>(mTable->FindObject("TrapB"));
    ASSERT_TRUE(generic && trap);
    Frames(1);
    EXPECT_EQ(generic->mAffectsPhysics, 0);
    auto* ball = static_cast<CPBBall*>(mTable->mBalls[0]);
    ball->Activate();
    trap->TrapBall(ball);
    Frames(1);
    EXPECT_EQ(generic->mAffectsPhysics, 1);
}

} // namespace stourvale_test
