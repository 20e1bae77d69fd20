// Velmour: the gold variant, the sound reply script, remapped and patched sound commands, the
// light that follows the first GI string, the lamp icons, the toy camera, tilt, match, game over
// and initials from the display, and the ten goals.

#include "support/tables/RomTableRig.h"

#include "emu/core/SoundChannels.h"
#include "table/CabinetButtons.h"
#include "table/CPBPlayerInfo.h"

#include <map>
#include "table/TableIdRules.h"
#include "tables/wpc/Velmour.h"

namespace velmour_test {

// Every rule here is tested through the table class on a simulated machine, where one update is 16
// ms. The millisecond limits below therefore become counts of updates.
class VelmourTest : public rom_table_rig::RomRigTest<CPBTableVelmour> {
protected:
    void TearDown() override {
        // The option is a global and outlives the table object. A test that leaves it on would
        // change the variant that the next test starts with.
        gTable58GoldMode = 0;
        RomRigTest::TearDown();
    }
    // The frame is an update number on the timeline, so a text shown at timeline.Frame() is seen
    // by the next Frames(1). It stays up until another text or picture replaces it.
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x386, text); }
};

// The Init turns the gold variant on when the package holds its CPU ROM image. The in-table
// options switch it back.
TEST_F(VelmourTest, TheInitTurnsTheGoldVariantOnAndTheOptionsTurnItOff) {
    // The image has to be in the package before Play(), because the Init looks for it while the
    // table loads. These are 512 KB of filler: the test needs the image to be present, not to run.
    extraResources[0x10260005] = std::string(524288, '\xFF');
    Play();
    EXPECT_EQ(gTable58GoldMode, 1);
    EXPECT_EQ(T()->mGoldMode, 1);
    EXPECT_EQ(T()->mCpuRomRsid, 0x10260005u);
    EXPECT_EQ(T()->mDefaultNvramRsid, 0x10260009u);
    // Each variant has three attract states with consecutive ids, and the test accepts whichever
    // was picked. The range still fails if a state of the other variant is loaded.
    EXPECT_GE(T()->mAttractStateRsid, 0x10260006u);
    EXPECT_LE(T()->mAttractStateRsid, 0x10260008u);
    EXPECT_EQ(mTrace.Text().find("4134:5"), std::string::npos) << mTrace.Text();
    char name[32];
    TableRules_NvramName(58, name, sizeof name);
    EXPECT_STREQ(name, "TableGold58");

    // Without the standard attract states packed either, the standard machine starts again from
    // power-on.
    gTable58GoldMode = 0;
    // The search for the load failure below must see only what this second ApplyGoldMode() logs,
    // so the messages of the start are dropped first.
    mTrace.Clear();
    EXPECT_EQ(T()->ApplyGoldMode(), 1);
    EXPECT_EQ(T()->mGoldMode, 0);
    EXPECT_EQ(T()->mCpuRomRsid, 0x10260000u);
    EXPECT_EQ(T()->mDefaultNvramRsid, 0x10260004u);
    EXPECT_GE(T()->mAttractStateRsid, 0x10260001u);
    EXPECT_LE(T()->mAttractStateRsid, 0x10260003u);
    EXPECT_EQ(mTrace.Text().find("Failed to load attractmode_rsid"), std::string::npos) << mTrace.Text();
    TableRules_NvramName(58, name, sizeof name);
    EXPECT_STREQ(name, "Table58");

    // In a tournament (no head-to-head match) the variant is standard whatever the option says.
    gTable58GoldMode = 1;
    // The online link is a global table of function pointers. The last line of the test empties it
    // again so that no later test finds itself in a tournament.
    gTableOnlineLink.tournamentActive = [] { return 1; };
    T()->ApplyGoldMode();
    EXPECT_EQ(T()->mGoldMode, 0);
    EXPECT_EQ(gTable58GoldMode, 0);
    gTableOnlineLink.headToHeadState = [] { return 8; };
    // The call before this one cleared the option as well as the mode, so it has to be set again.
    // Otherwise the head-to-head case would have nothing to keep.
    gTable58GoldMode = 1;
    T()->ApplyGoldMode();
    EXPECT_EQ(T()->mGoldMode, 1) << "a head-to-head match keeps it";
    gTableOnlineLink = {};
}

// Without the gold variant's CPU ROM image in the package the standard variant plays, whole (its
// ROM, states, NVRAM file and pop bumpers), and the log says why; nothing of the gold one is mixed in.
TEST_F(VelmourTest, WithoutTheGoldCpuRomImageTheStandardVariantPlays) {
    Play();
    EXPECT_EQ(gTable58GoldMode, 0);
    EXPECT_EQ(T()->mGoldMode, 0);
    EXPECT_EQ(T()->mCpuRomRsid, 0x10260000u);
    EXPECT_EQ(T()->mDefaultNvramRsid, 0x10260004u);
    EXPECT_LE(T()->mAttractStateRsid, 0x10260003u);
    EXPECT_NE(
        mTrace.Text().find("Velmour: its package holds no CPU ROM image of the gold variant (4134:5): the "
                           "standard variant plays"),
        std::string::npos)
        << mTrace.Text();
    char name[32];
    TableRules_NvramName(58, name, sizeof name);
    EXPECT_STREQ(name, "Table58");
}

TEST_F(VelmourTest, EachVariantHasItsLightColours) {
    Play();
    // The fifth record gets recognisable values first, because the gold variant sets only records
    // 0 to 3. The standard variant sets the fifth too, which is why its x is 11.93 at the end.
    T()->mLighting.records[4].colour = {1, 2, 3};
    T()->SetLightColours(1);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(T()->mLighting.records[i].colour.y, 2.37f) << i;
    EXPECT_FLOAT_EQ(T()->mLighting.records[4].colour.z, 3.0f) << "the fifth keeps its colour";
    T()->SetLightColours(0);
    EXPECT_FLOAT_EQ(T()->mLighting.records[1].colour.y, 8.72f);
    EXPECT_FLOAT_EQ(T()->mLighting.records[2].colour.z, 10.98f);
    EXPECT_FLOAT_EQ(T()->mLighting.records[4].colour.x, 11.93f);
}

TEST_F(VelmourTest, TheStandardVariantRefillsItsTroughOnlyWhenAsked) {
    Play();
    gTable58GoldMode = 0;
    T()->mGoldMode = 0;
    // With no refill pending and the trough empty, neither FillTrough() nor ResetBalls(0) may add
    // a ball. ResetBalls(1) is the request: it fills in 3 balls and uses the request up, so
    // pending is 0 again.
    T()->mTroughRefillPending = 0;
    T()->mTrough.BallCount = 0;
    T()->FillTrough();
    EXPECT_EQ(T()->mTrough.BallCount, 0);
    T()->ResetBalls(0);
    EXPECT_EQ(T()->mTrough.BallCount, 0);
    T()->ResetBalls(1);
    EXPECT_EQ(T()->mTrough.BallCount, 3);
    EXPECT_EQ(T()->mTroughRefillPending, 0);
    // Emptied again so that the 3 balls below can only come from ResetBalls(0) in gold mode.
    T()->mTrough.BallCount = 0;
    T()->mGoldMode = 1;
    T()->ResetBalls(0);
    EXPECT_EQ(T()->mTrough.BallCount, 3) << "always in the gold variant";
}

TEST_F(VelmourTest, TextAndStateGoals) {
    // The texts are shown in order, one update each, and the goal is checked after the last one.
    // This is how the cases tell a text that counts alone from one that needs another just before
    // it: "10,000,000" counts directly after "MILLION PLUS", but not with "BONUS" in between.
    struct Case {
        std::vector<const char*> texts;
        int goal;
        bool recorded;
    };
    const Case cases[] = {
        {{"SKILL SHOT"}, 0, true},
        {{"FOUR WAY COMBO"}, 5, true},
        {{"SUPER BEAR BONUS"}, 6, true},
        {{"TOUR THE MANSION"}, 9, true},
        {{"MILLION PLUS", "10,000,000"}, 8, true},
        {{"10,000,000"}, 8, false},
        {{"MILLION PLUS", "BONUS", "10,000,000"}, 8, false},
        {{"T R I P L E", "J A C K P O T"}, 7, true},
        {{"J A C K P O T"}, 7, false},
        {{"V-O-R-E-L"}, 3, false}, // the hand holds no ball
    };
    Play();
    for (const Case& c : cases) {
        ForgetGoals();
        for (const char* text : c.texts) {
            Show(timeline.Frame(), text);
            Frames(1);
        }
        EXPECT_EQ(HasGoal(c.goal), c.recorded) << c.texts.back() << " after " << c.texts.size();
        // One update with a blank text separates the cases, so the last text of one is not taken
        // for the predecessor of the next one's first.
        Show(timeline.Frame(), "");
        Frames(1);
    }
    ForgetGoals();
    for (int i = 0; i < 3; ++i) Ball(i)->mState = kPBBallInPlay;
    Frames(1);
    EXPECT_TRUE(HasGoal(2)) << "three balls at once";
}

TEST_F(VelmourTest, TheTrainWreckCountsFourSecondsAfterSwitch62) {
    Play();
    // The division by 16 rounds down: 3,900 ms gives 243 updates (3,888 ms) and 4,100 ms gives 256
    // (4,096 ms). The two cases lie on either side of the 4,000 ms limit.
    for (const auto& [ms, recorded] : {std::pair{3900, true}, std::pair{4100, false}}) {
        ForgetGoals();
        Show(timeline.Frame(), "");
        T()->SetSwitch(62, 1);
        const int frames = ms / 16;
        // The text appears only in the last of the updates run, so the time since the switch is
        // what decides. Shown from the start, it would count in both cases.
        Show(timeline.Frame() + frames - 1, "TRAIN WRECK");
        Frames(frames);
        EXPECT_EQ(HasGoal(1), recorded) << ms;
    }
}

TEST_F(VelmourTest, Lamp50MustStayLitFourSeconds) {
    Play();
    // 3,984 ms lit, one update dark, then lit again: the count starts again.
    timeline.Lamp(0, 50, true);
    timeline.Lamp(249, 50, false);
    timeline.Lamp(250, 50, true);
    // Updates 0 to 250 run. The last of them is the first one lit again, so the progress is one
    // update's 16 ms and nothing of the earlier 3,984 is left.
    Frames(251);
    EXPECT_FALSE(HasGoal(4));
    EXPECT_EQ(T()->mGoalProgress[4], 16);
    // 16 + 248 x 16 = 3,984 ms, still one update short. The single update after it reaches 4,000.
    Frames(248);
    EXPECT_FALSE(HasGoal(4));
    Frames(1);
    EXPECT_TRUE(HasGoal(4)) << "4,000 ms without a break";
}

TEST_F(VelmourTest, TiltMatchGameOverAndInitialsFromTheDisplay) {
    Play(2);
    T()->LaunchBall(nullptr);
    Show(0, "TILT");
    Frames(1);
    EXPECT_EQ(gTilted, 0) << "the launch timer runs";
    Ball(0)->mState = kPBBallNone;
    // TILT stays on the display meanwhile. Once the launch timer has run out within these 300
    // updates, the same text tilts the game.
    Frames(300);
    EXPECT_EQ(gTilted, 1);
    EXPECT_EQ(T()->mAddPlayersRequest, 0);
    // With a ball active the pictures and the initials are not looked at.
    Ball(1)->mState = kPBBallInPlay;
    ShowPicture(timeline.Frame(), CPBTableVelmour::InitialsPicture());
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    // The picture is still up and only the ball changes, so it was the ball that held the initials
    // back.
    Ball(1)->mState = kPBBallNone;
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    EXPECT_EQ(gTilted, 0) << "the initials clear the tilt";
    // The initials hold five updates after their picture went.
    DarkDisplay(timeline.Frame());
    Frames(4);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    // The initials cleared the tilt above, so it is set by hand to give the MATCH text something
    // to clear.
    gTilted = 1;
    Show(timeline.Frame(), "MATCH");
    Frames(1);
    EXPECT_EQ(gTilted, 0);
    // The game-over picture ends the game.
    ShowPicture(timeline.Frame(), CPBTableVelmour::GameOverPicture());
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(gGameStarted, 0);
}

TEST_F(VelmourTest, MusicCommandsStopRemapAndStartTheReplyScript) {
    Play();
    // Command 1 stops the music channel, also when it is idle.
    Emu_SoundChannels[3].Command = 9;
    Emu_SoundChannels[3].Stopped = 0;
    EXPECT_EQ(T()->FilterSoundCommand(1), 1);
    EXPECT_EQ(Emu_SoundChannels[3].Stopped, 1);
    EXPECT_EQ(Emu_SoundChannels[3].Command, 0);
    EXPECT_EQ(T()->FilterSoundCommand(1), 1);
    EXPECT_EQ(Emu_SoundChannels[3].Stopped, 1);
    // The answer to command 64 depends on the music on channel 3: with 5 playing it becomes 517,
    // with 67 or with none it stays 64.
    struct Case {
        int music;
        int answer;
    };
    for (const Case& c : {Case{67, 64}, Case{5, 517}, Case{0, 64}}) {
        SetChannel(3, c.music);
        EXPECT_EQ(T()->FilterSoundCommand(64), c.answer) << c.music;
    }
    // The command passed on starts its replies on its channel's slot (the rig's channel 1).
    EXPECT_EQ(T()->FilterSoundCommand(64), 64);
    ASSERT_NE(T()->mSoundScript.Get(), nullptr);
    EXPECT_EQ(T()->mSoundScript.Get()->mSlots[1].Key, 64);
    EXPECT_EQ(T()->mSoundScript.Get()->mSlots[1].Value, 19u) << "the first byte of key 64";
    StartGame();
    EXPECT_EQ(T()->mSoundScript.Get()->mSlots[1].Key, 0) << "a new game stops the replies";
}

TEST_F(VelmourTest, TheReplyScriptHoldsItsKeysInOrder) {
    int count = 0;
    const SoundEventStep* steps = CPBTableVelmour::ReplySteps(&count);
    ASSERT_EQ(count, 282);
    // The counts add up to 282, so a step under an unexpected key fails as well. Counts say
    // nothing about order, so rows 0, 43 and 44 are checked one by one: key 9 fills the first 45
    // rows.
    std::map<int, int> perKey;
    for (int i = 0; i < count; ++i) ++perKey[steps[i].Key];
    const std::map<int, int> expected = {{9, 45},  {15, 2},  {17, 146}, {64, 10}, {67, 49}, {69, 2},
                                         {70, 2},  {135, 1}, {178, 4},  {201, 1}, {216, 9}, {217, 1},
                                         {517, 4}, {519, 2}, {520, 2},  {522, 2}};
    EXPECT_EQ(perKey, expected);
    EXPECT_EQ(steps[0].Value, 90);
    EXPECT_FLOAT_EQ(steps[0].Time, 0.444f);
    EXPECT_FLOAT_EQ(steps[43].Time, 19.276f);
    EXPECT_EQ(steps[44].Value, 0x100) << "key 9 ends by going round";
}

TEST_F(VelmourTest, FourSoundRowsArePatchedAtEveryObjectsReset) {
    // Row 2 is the source of the patches and must be in place before Play() applies them. Row 3
    // takes over its sample, channel, loop and ducking, and row 70 gets its sample as the next
    // one. The unusual values make the copies recognisable.
    sounds.SetRow(2, 0x12340000, 0, 3, -1, 40);
    Play();
    // A failed ASSERT inside the lambda leaves only the lambda, so the test itself goes on after
    // it.
    auto check = [] {
        const EmuSoundCommand* three = RomTable_SoundRow(3);
        const EmuSoundCommand* seventy = RomTable_SoundRow(70);
        ASSERT_TRUE(three && seventy);
        EXPECT_EQ(three->Sample, 0x12340000u);
        EXPECT_EQ(three->Channel, 3);
        EXPECT_EQ(three->Loop, -1);
        EXPECT_EQ(three->DuckPercent, 40);
        EXPECT_FLOAT_EQ(three->StartPosition, 33.407f);
        EXPECT_EQ(seventy->NextSample, 0x12340000u);
        EXPECT_FLOAT_EQ(seventy->LoopPosition, 33.407f);
        EXPECT_EQ(seventy->Sample, table_rig::RigSample(70)) << "its own sound first";
        EXPECT_EQ(RomTable_SoundRow(176)->Channel, 5);
        EXPECT_EQ(RomTable_SoundRow(148)->Channel, 6);
    };
    check();
    // One patched value is spoilt by hand, and ResetObjects() has to bring it back to 5. Running
    // the whole check again also shows that patching twice gives the same rows as patching once.
    RomTable_SoundRow(176)->Channel = 1;
    T()->ResetObjects(0);
    check();
}

TEST_F(VelmourTest, TheLightFollowsTheFirstGIStringAndANewGameStartsItDark) {
    Play();
    // A string at 4 asks for a light level of 0.5. The first update takes 0.34 off, from 1.0 to
    // 0.66. The second needs only 0.16 and stops at 0.5 instead of passing it.
    EMUIO.GI[0] = 4;
    T()->mLightLevel = 1.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(T()->mLightLevel, 0.66f);
    Frames(1);
    EXPECT_FLOAT_EQ(T()->mLightLevel, 0.5f);
    StartGame();
    EXPECT_EQ(EMUIO.GI[0], 8);
    EXPECT_EQ(T()->mLightLevel, 0.0f);
    EXPECT_EQ(gCabinetPresses.perPressDelay[2], 90);
    EXPECT_EQ(gCabinetPresses.delayFrames, 60);
    EXPECT_EQ(T()->mAddPlayersTimer, 330);
}

TEST_F(VelmourTest, TheHandsSolenoidGivesTheCameraBack) {
    Play();
    T()->mCameraMode = 9;
    T()->mCameraRestorePending = 1;
    T()->OnSolenoid(26, 1);
    EXPECT_EQ(T()->mCameraRestorePending, 0);
    EXPECT_EQ(T()->mCameraMode, CPBPlayerInfo::Instance()->GetCameraMode(0));
    EXPECT_EQ(T()->mCameraHoldMs, 1000);
    // 62 x 16 = 992 ms, which leaves 8 of the 1,000. The next update would take 16, so the hold
    // ends at 0 and does not go negative.
    Frames(62);
    EXPECT_EQ(T()->mCameraHoldMs, 8);
    Frames(1);
    EXPECT_EQ(T()->mCameraHoldMs, 0);
    // With the special camera override on the camera stays.
    CPBSaveData::Image()->multiballCameraOff = 1;
    T()->mCameraRestorePending = 1;
    T()->OnSolenoid(26, 1);
    EXPECT_EQ(T()->mCameraRestorePending, 1);
    // The save image is shared, so the override is switched off again for the tests that follow.
    CPBSaveData::Image()->multiballCameraOff = 0;
}

TEST_F(VelmourTest, SevenLampIconsInARow) {
    Play();
    std::memset(EMUIO.Lamps, 0, sizeof EMUIO.Lamps);
    // The lamps are packed one bit each, eight to a byte: lamp 57 is bit 1 of byte 7. All others
    // were just cleared, so lamp 56 is surely off.
    EMUIO.Lamps[57 / 8] |= 1 << (57 % 8);
    auto icons = CPBTableVelmour::LampIcons(1920, 1080);
    ASSERT_EQ(icons.size(), 7u);
    EXPECT_EQ(icons[0].bitmap, 0x102000A0u) << "lamp 56 off";
    EXPECT_EQ(icons[1].bitmap, 0x102000A3u) << "lamp 57 lit";
    EXPECT_FLOAT_EQ(icons[0].w, 76.8f);
    // On a wide screen the row ends at the right edge: 7 x 76.8 = 537.6, so it starts at 1,382.4.
    // On a tall one it keeps its icon width but is centred, from 540 - 268.8 = 271.2, and sits 168
    // down.
    EXPECT_FLOAT_EQ(icons[0].x, 1920.0f - 7 * 76.8f);
    EXPECT_FLOAT_EQ(icons[6].x + icons[6].w, 1920.0f) << "to the right edge";
    EXPECT_FLOAT_EQ(icons[0].y, 0.0f);
    icons = CPBTableVelmour::LampIcons(1080, 1920);
    EXPECT_FLOAT_EQ(icons[0].x, 540.0f - 3.5f * 76.8f);
    EXPECT_FLOAT_EQ(icons[0].y, 168.0f);
}

TEST_F(VelmourTest, TheSoundEffectVoiceComesBackAfterAPause) {
    Play();
    rom_table_rig::FadeVoices voices;
    // The pause sets the target volume to 0 at once. After the sound is switched on again, the 0.8
    // is checked one update later.
    T()->SetSoundActive(0);
    EXPECT_EQ(voices.effectVoice.mTargetVolume, 0.0f);
    T()->SetSoundActive(1);
    Frames(1);
    EXPECT_FLOAT_EQ(voices.effectVoice.mTargetVolume, 0.8f);
}

} // namespace velmour_test
