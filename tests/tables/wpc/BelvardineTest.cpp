// Belvardine: a game of our WPC game ROM on the real board with the goals the class reads from its
// status text, and through the timeline the tilt sound, the end of a game after "MATCH", the
// initials flag, the picture and sound-command goals.

#include "support/tables/RomTableRig.h"

#include "fixtures/roms/WpcGameRom.h"
#include "tables/wpc/Belvardine.h"

namespace belvardine_test {

class BelvardineTest : public rom_table_rig::RomRigTest<CPBTableBelvardine> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x383, text); }
    // The status text written into the running machine's RAM.
    static void Status(const std::string& text) {
        const std::string padded = text + std::string(20, ' ');
        std::memcpy(&WpcAddressSpace[wpc_game_rom::kStatusText], padded.data(), 20);
    }
};

// Our game ROM on the real board: the table starts the game, text goals come from the status
// text within their switch windows, and the machine's "GAME OVER" ends the game once.
TEST_F(BelvardineTest, PlaysOurGameRomWithTextGoalsInTheirWindowsAndEndsOnItsGameOver) {
    balls = 2;
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    Frames(3);
    EXPECT_TRUE(CPBWpcTable::TextShows(wpc_game_rom::kStatusText, "GAME OVER"));
    gNumPlayers = 1;
    gGameMode = 1;
    mTable->StartNewGame(1);
    Frames(2);
    ASSERT_EQ(mTable->mGameState, kPBGameBallInPlay);
    EXPECT_TRUE(CPBWpcTable::TextShows(wpc_game_rom::kStatusText, "PLAYER UP"));
    struct Case {
        int sw; // the switch that opens the window (0: none)
        int wait;
        std::vector<const char*> texts;
        int goal;
        bool recorded;
    };
    const Case cases[] = {
        {65, 119, {"DOOR PRIZE"}, 0, true},
        {65, 121, {"DOOR PRIZE"}, 0, false},
        {0, 0, {"DOOR PRIZE"}, 0, false},
        {58, 500, {"END ZONE BONUS"}, 4, true},
        {0, 0, {"REQUEST TIME", "PLAYER UP", "250,000"}, 1, true},
        {0, 0, {"250,000"}, 1, false},
    };
    for (const Case& c : cases) {
        ForgetGoals();
        if (c.sw) {
            mTable->SetSwitch(c.sw, 1);
            mTable->SetSwitch(c.sw, 0);
        }
        Frames(c.wait);
        for (const char* text : c.texts) {
            Status(text);
            Frames(1);
        }
        EXPECT_EQ(HasGoal(c.goal), c.recorded) << c.texts.back() << " after " << c.wait;
        Status("PLAYER UP");
    }
    for (int ball = 0; ball < 2; ++ball) {
        Frames(40);
        ASSERT_EQ(DrainBall(), 1) << ball;
    }
    Frames(100);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(mTable->mGameState, kPBGameNone);
}

TEST_F(BelvardineTest, TheTiltSoundTiltsInTheNextUpdateAfterTheMissingPlayersAreAdded) {
    Play();
    mTable->mAddPlayersRequest = 1;
    T()->OnSoundCommand(216);
    EXPECT_EQ(gTilted, 0);
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    EXPECT_EQ(mTable->mAddPlayersRequest, 0);
    EXPECT_EQ(T()->mGameFlag, 0);
}

TEST_F(BelvardineTest, MatchThenTheAttractMusicEndsTheGameWithoutAGameOverText) {
    struct Case {
        int music; // the music channel's command
        bool over;
    };
    Play();
    for (const Case& c : {Case{5, false}, Case{8, true}}) {
        Show(timeline.Frame(), "MATCH");
        Frames(1);
        Show(timeline.Frame(), "12");
        SetChannel(3, c.music);
        Frames(238);
        EXPECT_EQ(EmuHW.MachineGameOver, 0);
        Frames(1);
        EXPECT_EQ(EmuHW.MachineGameOver, c.over ? 1 : 0) << c.music;
        EXPECT_EQ(mTable->mGameState == kPBGameNone, c.over) << c.music;
    }
}

TEST_F(BelvardineTest, TheInitialsFlagFollowsTheEntryAndEndsWithTheGameOverText) {
    Play();
    struct Step {
        const char* text;
        int flag;
    };
    const Step steps[] = {{"PLAYER UP", 0},      {"ENTER INITIALS", 1}, {"HIGH SCORE 1", 0},
                          {"ABC", 1},            {"GRAND CHAMPION", 0}, {"AB", 1},
                          {"GAME OVER", 0},      {"HIGH SCORES", 0}};
    for (const Step& s : steps) {
        Show(timeline.Frame(), s.text);
        Frames(1);
        EXPECT_EQ(EmuHW.MachineEnterInitials, s.flag) << s.text;
    }
    EXPECT_EQ(mTable->mGameState, kPBGameNone);
}

TEST_F(BelvardineTest, PictureAndSoundCommandGoals) {
    Play();
    struct PictureCase {
        int sw;
        bool title; // picture B, else A
        bool recorded;
    };
    for (const PictureCase& c : {PictureCase{63, false, true}, PictureCase{0, false, false}, PictureCase{0, true, true}}) {
        ForgetGoals();
        if (c.sw) mTable->SetSwitch(c.sw, 1);
        DotPicture picture = c.title ? CPBTableBelvardine::TitlePicture() : CPBTableBelvardine::ExtraPicture();
        if (c.title) DotPicture_Box(picture, 0, 25, 127, 31, 2); // rows below 18 do not count
        ShowPicture(timeline.Frame(), picture);
        Frames(1);
        EXPECT_EQ(HasGoal(c.title ? 6 : 8), c.recorded) << c.sw << c.title;
        DarkDisplay(timeline.Frame());
        Frames(1);
    }
    struct SoundCase {
        std::vector<int> commands;
        int goal;
        bool recorded;
    };
    const SoundCase sounds[] = {{{49}, 3, true},         {{191}, 5, true},      {{294}, 2, true},
                                {{311}, 7, true},        {{201, 293}, 9, true}, {{201, 100, 293}, 9, false},
                                {{293}, 9, false}};
    for (const SoundCase& c : sounds) {
        ForgetGoals();
        for (int command : c.commands) T()->OnSoundCommand(command);
        EXPECT_EQ(HasGoal(c.goal), c.recorded) << c.commands.size() << " " << c.commands.back();
    }
}

} // namespace belvardine_test
