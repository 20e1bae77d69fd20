// Halvercross on its fixture package (our reference frames): the load that needs every frame,
// the goals from texts, recognised frames and switches, the mini-game and target-bank lamps, the
// delayed kickers of switches 100 and 101, the music filter, the plunger lane's light levels and
// the owned lamps and dot controller.

#include "support/tables/HalvercrossFrames.h"
#include "support/tables/RomTableRig.h"

#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundCommands.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "table/CPBDotController.h"
#include "table/CPBTableLighting.h"
#include "tables/wpc/Halvercross.h"
#include "tables/wpc/HalvercrossToys.h"
#include "table/TableLoadReason.h"

#include <algorithm>
#include <cmath>

namespace halvercross_test {

// A toy whose solenoid call shows (a bumper cap lights its lamps for 250 ms) under a kicker's name.
std::string Kicker(const std::string& name) {
    // The lamp timer of this toy leaves 0 when its solenoid call arrives, which gives CapLampTimer
    // something to read.
    return "Table = PBObject:" + name + "\nObject, PB_OBJECTTYPE_UNIQUE, 1\nFunc, CPBHVCPopBumperSetCB\n"
           "Vars, 4, 0, 20, -0.2, 0.7\nCollision, Sphere, Manual, 0, 0, 0, 40\nTableEnd = PBObject:" + name + "\n";
}

class HalvercrossTest : public rom_table_rig::RomRigTest<CPBTableHalvercross> {
protected:
    void PlayWithFrames() {
        // The frames must be in place before the load, which fails if even one is missing.
        extraResources = halvercross_frames::Resources();
        ASSERT_EQ(LoadWithRealBalls(3, Kicker("PopperTrap") + Kicker("UpKicker")), 1) << mTrace.Text();
        UseTimeline();
        StartGame();
    }
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
    int32_t CapLampTimer(const char* name) {
        auto* s = PBUnique_State<HvcPopBumperState>(dynamic_cast<CPBUnique*>(T()->FindObject(name)));
        // -1 keeps a toy without state apart from one whose lamps are merely off, so a check for 0
        // cannot pass on a missing toy.
        return s ? s->lampTimer : -1;
    }
};

TEST_F(HalvercrossTest, TheLoadIsRefusedWhenAReferenceFrameIsMissing) {
    // The argument leaves out frame 117, the one the reason text must name.
    extraResources = halvercross_frames::Resources(117);
    EXPECT_EQ(LoadClass(), 0);
    EXPECT_NE(std::string(TableLoad_Reason()).find("its display picture (5120:117) cannot be loaded"),
              std::string::npos)
        << TableLoad_Reason();
    // What Init made before it gave up goes with Shutdown, once however often it is called.
    T()->Shutdown();
    T()->Shutdown();
    EXPECT_EQ(T()->mDots, nullptr);
    EXPECT_EQ(T()->mTargetBankLamps[0], nullptr);
}

TEST_F(HalvercrossTest, GoalsFromTextsSwitchesAndRecognisedFrames) {
    struct Case {
        std::vector<const char*> texts;
        int goal;
        bool recorded;
    };
    // The whole text counts: "Video Mode Lit" does not give the goal of "Video Mode". The jackpot
    // text gives goal 8 after two showings of 300,000,000; the last case repeats it alone, so
    // nothing of the earlier amounts may carry over.
    const Case cases[] = {
        {{"Video Mode"}, 1, true},
        {{"Video Mode Lit"}, 1, false},
        {{"Zenthaporing"}, 2, true},
        {{"High 53 Loops"}, 7, true},
        {{"Targets 2,000,000"}, 5, true},
        {{"7 Valmers, Same Ball"}, 9, true},
        {{"Last Wave Bonus"}, 6, false}, // Gravenholt's; here goal 6 is the fifth frame 7
        {{"300,000,000", "300,000,000", "KORBUL JACKPOT"}, 8, true},
        {{"KORBUL JACKPOT"}, 8, false},
    };
    PlayWithFrames();
    for (const Case& c : cases) {
        // Goals are forgotten before each case, so one recorded earlier cannot satisfy a later
        // check.
        ForgetGoals();
        for (const char* text : c.texts) {
            // The text is placed at the timeline's current frame and takes effect when Frames runs
            // the table on.
            Show(timeline.Frame(), text);
            Frames(1);
        }
        EXPECT_EQ(HasGoal(c.goal), c.recorded) << c.texts.back();
        Show(timeline.Frame(), "");
        Frames(1);
    }
    for (int sw : {64, 67, 65}) {
        ForgetGoals();
        T()->SetSwitch(sw, 1);
        EXPECT_EQ(HasGoal(4), sw != 65) << sw;
    }
    // Reference frames 7 and 109 on the display.
    for (int frame : {7, 109}) {
        ForgetGoals();
        timeline.Dots(timeline.Frame(), halvercross_frames::Picture(frame));
        Frames(1);
        EXPECT_TRUE(HasGoal(frame == 7 ? 1 : 3)) << frame;
        timeline.Dots(timeline.Frame(), std::vector<uint8_t>(1536, 0));
        Frames(1);
    }
    // The fifth frame 7 of one player is goal 6; the players count apart.
    ForgetGoals();
    // Four for the first player and one for the second make five in total but no goal; only the
    // first player's own fifth reaches it.
    for (int i = 0; i < 4; ++i) T()->CountClip7();
    T()->mCurrentPlayer = 1;
    T()->CountClip7();
    EXPECT_FALSE(HasGoal(6));
    T()->mCurrentPlayer = 0;
    T()->CountClip7();
    EXPECT_TRUE(HasGoal(6));
}

TEST_F(HalvercrossTest, TheMiniGameLightsOneByOneThenFollowsTheMachineForFourSeconds) {
    PlayWithFrames();
    auto level = [this](int k) { return T()->GetLightLevel(kPBLightLamp, 116 + k); };
    for (int k = 0; k < 6; ++k) {
        // Switches 41 to 46 belong to lamps 116 to 121 in order.
        T()->SetSwitch(41 + k, k % 2); // a switch that opens counts as well
        Frames(1);
        if (k < 5) {
            for (int j = 0; j < 6; ++j) EXPECT_EQ(level(j), j <= k ? 1.0f : 0.0f) << k << " " << j;
        }
    }
    // The frame that starts the run does not count down yet, so the timer still holds its full
    // 4000 ms.
    EXPECT_EQ(T()->mMiniGameTimer, 4000) << "the sixth starts the run";
    Frames(1);
    EXPECT_EQ(T()->mMiniGameFlags[0], 0) << "cleared in the run's first 500 ms";
    // During the run the level comes from the machine's lamp and not from the mini-game flag, so a
    // half-lit value comes through as it is.
    T()->mLampLevels[2] = 0.5f;
    EXPECT_EQ(level(2), 0.5f) << "the run shows the machine's lamp 2";
    // This flag is set about 16 ms into the run and is cleared again, as the first 500 ms keep
    // wiping the flags.
    T()->SetSwitch(41, 1);
    Frames(500 / 16);
    EXPECT_EQ(T()->mMiniGameFlags[0], 0);
    // 1 + 31 frames have passed, 512 ms, so this flag lies beyond the clearing period and
    // survives.
    T()->SetSwitch(41, 1);
    // 250 - 31 = 219 more frames bring the run to 251 frames or 4016 ms, just past its end, and
    // the lamp shows its flag again.
    Frames(4000 / 16 - 500 / 16);
    EXPECT_EQ(T()->mMiniGameTimer, 0);
    EXPECT_EQ(level(0), 1.0f) << "a flag set after the first 500 ms stays";
}

TEST_F(HalvercrossTest, TargetBankLampsGoOutWhileAllTheirMachineLampsAreLit) {
    PlayWithFrames();
    struct Case {
        std::vector<int> lit;
        std::vector<int> modes;
    };
    // Lamps 33 and 34 alone put nothing out; adding 35 completes the set of bank lamp 2 only, and
    // all five put out the whole bank.
    const Case cases[] = {{{33, 34}, {1, 1, 1, 1, 1}},
                          {{33, 34, 35}, {1, 1, 0, 1, 1}},
                          {{32, 33, 34, 35, 36}, {0, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        // Each of the five bits is written in every case, lit or not, so no lamp stays on from the
        // case before.
        for (int bit = 32; bit <= 36; ++bit)
            timeline.Lamp(timeline.Frame(), bit, std::find(c.lit.begin(), c.lit.end(), bit) != c.lit.end());
        Frames(2);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(T()->mTargetBankLamps[k]->state, c.modes[size_t(k)]) << k;
    }
}

TEST_F(HalvercrossTest, SwitchesOneHundredAndOneOneFireTheirKickersOnceAfterTheirDelay) {
    PlayWithFrames();
    struct Case {
        int sw;
        const char* kicker;
        int delayMs;
    };
    for (const Case& c : {Case{100, "PopperTrap", 3000}, Case{101, "UpKicker", 1000}}) {
        EXPECT_EQ(T()->SetSwitch(c.sw, 1), 1);
        // 62 frames are 992 ms, the last whole frame before switch 101's 1000 ms are over.
        Frames(62);
        T()->SetSwitch(c.sw, 0);
        T()->SetSwitch(c.sw, 1); // again within the delay: no new timer
        // Whole frames stop just short of the delay: 187 frames or 2992 ms for switch 100, and
        // none beyond the first 62 for switch 101. The single frame that follows crosses it. Had
        // the second closing restarted the timer, the kicker would not fire there.
        Frames(c.delayMs / 16 - 62);
        EXPECT_EQ(CapLampTimer(c.kicker), 0) << c.kicker;
        Frames(1);
        EXPECT_GT(CapLampTimer(c.kicker), 0) << c.kicker;
        // 18 frames are 288 ms, longer than the 250 ms the lamps stay lit.
        Frames(300 / 16);
        EXPECT_EQ(CapLampTimer(c.kicker), 0) << "fired once: " << c.kicker;
    }
}

TEST_F(HalvercrossTest, TheMusicFilterRenumbersKeepsTheMusicAndSpreadsTheChannels) {
    PlayWithFrames();
    struct Case {
        bool loopSwitches;
        int playing; // the music channel's command
        int command;
        int played;
    };
    // With both loop switches closed and the music state at 14, commands 7 and 3 turn into 14,
    // while 14 asked for when it already plays becomes 0, so the music does not start over. With
    // the switches open, 75 and 64 are renumbered and 80 passes unchanged.
    const Case cases[] = {{false, 0, 75, 14}, {false, 0, 64, 1},  {false, 0, 80, 80},
                          {true, 14, 14, 0},  {true, 14, 7, 14}, {true, 0, 14, 14}, {true, 0, 3, 14}};
    for (const Case& c : cases) {
        Emu_SetSwitch(76, c.loopSwitches);
        Emu_SetSwitch(77, c.loopSwitches);
        // The music state is static, so it is set afresh for each case.
        CPBTableHalvercross::gMusicState = 14;
        SetChannel(3, c.playing);
        EXPECT_EQ(T()->FilterSoundCommand(c.command), c.played) << c.command << " " << c.loopSwitches;
    }
    // A sound command's channel: the first idle one beside the music channel.
    SetChannel(0, 5);
    // Channels 0 to 2 are busy. The music channel 3 is idle too but must be passed over, which
    // leaves 4; the 7 stored beforehand shows that the filter replaces the channel.
    for (int channel = 1; channel < 12; ++channel) SetChannel(channel, channel == 1 || channel == 2 ? 9 : 0);
    Emu_SoundCommands[20].Channel = 7;
    T()->FilterSoundCommand(20);
    EXPECT_EQ(Emu_SoundCommands[20].Channel, 4);
    // A new game gives every command its full music volume back.
    Emu_SoundCommands[33].DuckPercent = 40;
    ForgetGoals();
    EXPECT_EQ(Emu_SoundCommands[33].DuckPercent, 0);
    EXPECT_EQ(CPBTableHalvercross::gMusicState, 0);
}

TEST_F(HalvercrossTest, ThePlungerLanesLightsBrightenWithThePlaneAndOneAtItsStartIsLitAtOnce) {
    PlayWithFrames();
    CPBTableLighting& lighting = T()->mLighting;
    // The two lights lie 1000 apart along the lane, so light 5 turns a travel into a simple
    // fraction.
    lighting.records[0].position.y = -2713.0f;
    lighting.records[1].position.y = -1713.0f;
    lighting.uniqueRecords[4] = &lighting.records[0];
    lighting.uniqueRecords[5] = &lighting.records[1];
    EMUIO.CurrentPlayer = 1;
    // CurrentPlayer counts from 1 and PlayerBall from 0, so this is the first player's second
    // ball.
    EMUIO.PlayerBall[0] = 2;
    T()->LaunchBall(T()->mBalls[0]);
    EXPECT_EQ(lighting.uniqueStates[10], 1);
    EXPECT_EQ(lighting.records[1].colour.y, 3.9f) << "green for the second ball";
    // Travel 500 of 1000 is 0.5, and its tenth power is about 0.001: a light stays almost dark
    // until the plane is close. Light 4 has no distance to cover and is at full level at once.
    T()->mPlungerTravel = 500.0f;
    EXPECT_EQ(T()->GetLightLevel(kPBLightUnique, 4), 1.0f);
    EXPECT_NEAR(T()->GetLightLevel(kPBLightUnique, 5), std::pow(0.5f, 10.0f), 1e-6f);
    EXPECT_EQ(T()->GetLightLevel(kPBLightUnique, 6), 1.0f) << "a light without a row";
    // A light whose state is 0 stays dark whatever the travel.
    lighting.uniqueStates[5] = 0;
    EXPECT_EQ(T()->GetLightLevel(kPBLightUnique, 5), 0.0f);
}

} // namespace halvercross_test
