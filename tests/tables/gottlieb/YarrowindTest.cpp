// Yarrowind: the lamp windows and the goals built from them (switches, the drop-target banks and
// the display text, sound commands, the knocker), the lamps of goal 8, the score, the game over by
// sound 168, the rewritten sound rows; the teeth and the heart.

#include "GottliebRig.h"
#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "boards/GSys3.h"
#include "objects/CPBTile.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/gottlieb/Yarrowind.h"

#include <cstring>

namespace yarrowind_test {

using gottlieb_rig::ObjectRows;

class YarrowindTest : public rom_table_rig::RomRigTest<CPBTableYarrowind> {
protected:
    void Load() {
        std::string rows;
        for (char c = 'A'; c <= 'H'; ++c) rows += ObjectRows(std::string("DropTarget") + c, "PB_OBJECTTYPE_TILE", {60, 10, 10});
        gottlieb_rig::UsePlayfieldObjects();
        for (int c : {249, 254}) sounds.SetRow(c, 0x7E000000u + uint32_t(c), 0, 3, -1);
        Play(1, rows);
        gGameRunning = 1;
    }
    // The watched lamp of that logical number lit or dark.
    void Watched(int lamp, bool on) {
        static constexpr int kLamps[15] = {51, 52, 53, 61, 62, 63, 37, 14, 85, 13, 3, 4, 5, 6, 7};
        for (int k = 0; k < 15; ++k)
            if (kLamps[k] == lamp) gottlieb_rig::Lamp(T()->mWatchedLamps[k], on);
    }
    void Forget() {
        ForgetGoals();
        std::memset(EMUIO.Lamps, 0, sizeof EMUIO.Lamps);
        std::memset(&GSys3_Memory[0x29], ' ', 40);
    }
    static void Show(const char* text) { std::memcpy(&GSys3_Memory[0x29], text, std::strlen(text)); }
    void Banks(bool down) {
        for (CPBTableObject* target : T()->mDropTargets) {
            auto* tile = dynamic_cast<CPBTile*>(target);
            ASSERT_NE(tile, nullptr);
            tile->mState = down ? 0 : kPBTileUp;
        }
    }
};

TEST_F(YarrowindTest, LampWindowsSwitchesAndSoundsAwardTheGoals) {
    Load();
    EXPECT_EQ(gCabinetPresses.perPressDelay[0], 180);
    EXPECT_EQ(gStartButtonHold, 150);

    // Goal 1: switch 33 under lamp 3's window arms 10 updates in which sound 208 awards it; lamps 3
    // and 4 lit together are a show and arm nothing.
    struct Arming {
        std::vector<int> lamps;
        int switchNumber;
        int wait; // updates from the switch to the sound
        bool recorded;
    };
    for (const Arming& c : {Arming{{3}, 33, 9, true}, Arming{{3}, 33, 10, false}, Arming{{3, 4}, 33, 0, false},
                            Arming{{5, 7}, 45, 0, false}, Arming{{13}, 15, 0, true}, Arming{{14}, 34, 0, false}}) {
        Forget();
        for (int lamp : c.lamps) Watched(lamp, true);
        Frames(1);
        for (int lamp : c.lamps) Watched(lamp, false);
        mTable->SetSwitch(c.switchNumber, 1);
        Frames(c.wait);
        mTable->OnSoundCommand(208);
        EXPECT_EQ(HasGoal(1), c.recorded) << c.switchNumber << " after " << c.wait;
    }

    // Goal 2: switch 20 with "COUNTDOWN =" (any case) and targets A..D down, lamp 61 lit within 400 ms.
    struct Bank {
        const char* text;
        bool down;
        int windowAgo; // updates since lamp 61 went dark
        bool recorded;
    };
    const int last = (400 - 1) / gFrameTimeMs - 1; // the last dark update with the window open
    for (const Bank& c : {Bank{"COUNTDOWN = 5", true, 0, true}, Bank{"countdown = 5", true, 0, true},
                          Bank{"COUNTDOWN = 5", false, 0, false}, Bank{"TIME = 5", true, 0, false},
                          Bank{"COUNTDOWN = 5", true, last, true}, Bank{"COUNTDOWN = 5", true, last + 1, false}}) {
        Forget();
        Banks(c.down);
        Show(c.text);
        Watched(61, true);
        Frames(1);
        Watched(61, false);
        Frames(c.windowAgo);
        mTable->SetSwitch(20, 1);
        EXPECT_EQ(HasGoal(2), c.recorded) << c.text << " " << c.windowAgo;
    }
    Forget();
    Banks(true);
    Show("2,000,000  TIME=(5)");
    Watched(52, true);
    Frames(1);
    mTable->SetSwitch(32, 1);
    EXPECT_TRUE(HasGoal(3));
    Banks(false);

    // Goal 5: sound 165 arms 60 updates for "JACKPOT ="; with the goal done it arms nothing.
    Forget();
    mTable->OnSoundCommand(165);
    Frames(30);
    Show("JACKPOT = 1,000,000");
    Frames(1);
    EXPECT_TRUE(HasGoal(5));
    mTable->OnSoundCommand(165);
    EXPECT_EQ(mTable->mGoalProgress[5], 0);

    // The knocker with both windows open: goal 7 then goal 6.
    Forget();
    T()->mKnockerSolenoid = 8;
    Watched(14, true);
    Watched(85, true);
    Frames(1);
    mTable->SetSwitch(15, 1);
    mTable->OnSoundCommand(208);
    mTable->OnSolenoid(8, 1);
    EXPECT_EQ(GoalMask() & 0xC0u, 0xC0u);

    // Goal 8: lamps 20 and 23 lit, 21 and 22 dark; goal 0 and game over from sounds.
    auto lamp = [](int n, bool on) {
        gottlieb_rig::Lamp(EmuHW.SwitchMap ? EmuHW.SwitchMap[n] - 1 : n - 1, on);
    };
    Forget();
    lamp(20, true);
    lamp(23, true);
    lamp(21, true);
    Frames(1);
    EXPECT_FALSE(HasGoal(8));
    lamp(21, false);
    Frames(1);
    EXPECT_TRUE(HasGoal(8));
    mTable->OnSoundCommand(163);
    EXPECT_TRUE(HasGoal(0));
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    mTable->OnSoundCommand(168);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
}

TEST_F(YarrowindTest, TheScoreGoalAndTheRewrittenSoundRows) {
    Load();
    Forget();
    timeline.Score(timeline.Frame(), 0, 59999990ull);
    Frames(2);
    EXPECT_FALSE(HasGoal(9));
    timeline.Score(timeline.Frame(), 0, 60000000ull);
    Frames(2);
    EXPECT_TRUE(HasGoal(9));
    *CPBSaveData::Goals(47) = 0;
    mTable->RefreshGoalFlags();
    Frames(2);
    EXPECT_FALSE(HasGoal(9)) << "a score already above it awards nothing";

    mTable->ResetObjects(2);
    struct Row {
        int row;
        uint32_t source;
        bool continuation;
        float seconds;
    };
    for (const Row& r : {Row{210, 254, true, 16.811f}, Row{242, 249, true, 4.403f}, Row{224, 254, true, 0.0f},
                         Row{251, 254, false, 27.977f}, Row{253, 254, false, 11.23f}}) {
        const EmuSoundCommand* row = RomTable_SoundRow(r.row);
        const uint32_t sample = 0x7E000000u + r.source;
        EXPECT_EQ(r.continuation ? row->NextSample : row->Sample, sample) << r.row;
        EXPECT_FLOAT_EQ(r.continuation ? row->LoopPosition : row->StartPosition, r.seconds) << r.row;
        EXPECT_EQ(row->Channel, 3);
        EXPECT_EQ(row->Loop, -1);
    }
    EXPECT_EQ(RomTable_SoundRow(210)->Sample, table_rig::RigSample(210)) << "a continuation keeps its own sample";
}

// ---- The toys ----

class YarrowindToysTest : public ext_toy_fixture::ExtToyTest<CPBTableYarrowind> {};

TEST_F(YarrowindToysTest, TheTeethCloseWhileTheCoilIsOnAndTheHeartBeatsInSteps) {
    CPBUnique* teeth = Toy("Teeth", kCBYarrowindTeeth, {5, 20});
    CPBUnique* heart = Toy("Heart", kCBYarrowindHeart, {100});
    field->Finish();
    auto* t = PBUnique_State<yarrowind::TeethState>(teeth);
    auto* h = PBUnique_State<yarrowind::HeartState>(heart);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(h, nullptr);
    const float rest = Rotation(teeth).y - 20.0f;
    EXPECT_EQ(t->mode, 2) << "the jaw starts open";
    teeth->onSolenoid(teeth, 1, 4);
    for (float expected : {15.0f, 10.0f}) {
        Updates(teeth, 1);
        EXPECT_FLOAT_EQ(t->angle, expected);
    }
    teeth->onSolenoid(teeth, 0, 4);
    for (float expected : {15.0f, 20.0f, 20.0f}) {
        Updates(teeth, 1);
        EXPECT_FLOAT_EQ(t->angle, expected);
    }
    teeth->onSolenoid(teeth, 1, 4);
    Updates(teeth, 4);
    EXPECT_EQ(t->mode, 0);
    EXPECT_FLOAT_EQ(Rotation(teeth).y, rest);
    teeth->onSolenoid(teeth, 1, 4);
    EXPECT_EQ(t->mode, 0) << "closed: the coil does nothing more";
    gottlieb_rig::Lamp(2, true);
    Updates(teeth, 1);
    EXPECT_EQ(t->lamp->state, 1);

    // The heart: a step at once, then one every seventh update at 16 ms (100 ms a step).
    heart->onSolenoid(heart, 1, 24);
    Updates(heart, 1);
    EXPECT_EQ(h->step, 1);
    Updates(heart, 6);
    EXPECT_EQ(h->step, 1);
    Updates(heart, 1);
    EXPECT_EQ(h->step, 2);
    EXPECT_EQ(h->mode, 2);
    heart->onSolenoid(heart, 0, 24);
    Updates(heart, 7);
    EXPECT_EQ(h->step, 1);
    Updates(heart, 7);
    EXPECT_EQ(h->mode, 0);
    EXPECT_EQ(h->step, 0);
    for (bool on : {true, false}) {
        gottlieb_rig::Solenoid(24, on);
        Updates(heart, 1);
        for (const CPBLampBase* lamp : h->lamps) EXPECT_EQ(lamp->state, on ? 1 : 0);
    }
    heart->onSolenoid(heart, 1, 24);
    Updates(heart, 1);
    heart->onReset(heart, 2);
    EXPECT_EQ(h->step, 0);
    EXPECT_EQ(h->mode, 0);
}

} // namespace yarrowind_test
