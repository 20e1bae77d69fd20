// The data-driven WPC table playing a whole game on our own game ROM, its display-text records,
// its Lua script and its Init.

#include "PlayFixture.h"

#include "emu/core/SoundChannels.h"
#include "engine/CLuaManager.h"
#include "engine/MemManager.h"
#include "emu/core/SoundCommands.h"
#include "table/TableLua.h"
#include "table/TableLoadReason.h"

#include <lua5.1/lua.hpp>

namespace cpb_table_wpc_test {

using namespace table_play;
namespace rom = wpc_game_rom;

class WpcTableTest : public PlayTest {
protected:
    CPBTableWPC* Wpc() { return static_cast<CPBTableWPC*>(mTable); }

    // The high scores the save block holds for the play table before it loads.
    static void SaveHighScores() {
        table_play::SaveHighScores(kPlayTableId, {50000, 4000, 3000, 2000, 1000});
    }

    void HitTarget(int times) {
        for (int i = 0; i < times; ++i) {
            mTable->SetSwitch(kTargetSwitch, 1);
            Frames(2);
            mTable->SetSwitch(kTargetSwitch, 0);
            Frames(2);
        }
    }

    // The ball in play drains into the trough (what the drain object does), and the machine
    // serves the next one.
    void Drain() {
        DrainBall();
        // A ball stays in play longer than the trough's eject hold-off.
        Frames(10);
    }

    int BallsInPlay() { return mTable->CountBallsInPlay(); }

    static uint8_t Ram(uint16_t a) { return WpcAddressSpace[a]; }
    static std::string StatusText() {
        return std::string(reinterpret_cast<const char*>(&WpcAddressSpace[rom::kStatusText]));
    }
};

TEST_F(WpcTableTest, PlaysAGameOfTwoPlayersOnTheMachine) {
    // The frames run the render paths of the table on the recording GPU backend.
    HeadlessRenderer renderer(kGpuBackendNull);
    ASSERT_TRUE(renderer.ok);
    mDir.Enter();
    SaveHighScores();
    PackPlayTable();
    ASSERT_EQ(Load(), 1) << mTrace.Text();
    ASSERT_TRUE(mTable->mEmulationRunning);
    EXPECT_EQ(gCurrentTableId, kPlayTableId);
    // The saved high scores are in the machine, and the machine shows its attract state.
    Frames(3);
    EXPECT_EQ(StatusText(), "GAME OVER");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&WpcAddressSpace[rom::kHighScore1Initials]), 3),
              "AAA");
    EXPECT_EQ(gGameStarted, 0);

    // The menus start a game of two players: the table fills its trough and presses start twice.
    gNumPlayers = 2;
    gGameMode = 1;
    ASSERT_EQ(mTable->StartNewGame(1), 1);
    EXPECT_EQ(mTable->mGameState, kPBGameWaitFirstEject);
    EXPECT_EQ(mTable->mTrough.BallCount, 2);
    Frames(1);
    // The first press started the game; the machine ejected a ball and the table launched it.
    EXPECT_EQ(StatusText(), "PLAYER UP");
    EXPECT_EQ(mTable->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(mTable->mTrough.BallCount, 1);
    EXPECT_EQ(BallsInPlay(), 1);
    EXPECT_EQ(Ram(rom::kPlayers), 1);
    Frames(60);
    EXPECT_EQ(Ram(rom::kPlayers), 2) << "the second start press";
    EXPECT_EQ(gCabinetPresses.pressesLeft, 0);
    EXPECT_EQ(BallsInPlay(), 1);

    // Player 1 scores 6,000 on ball 1.
    HitTarget(6);
    EXPECT_EQ(CPBPlayerInfo::Instance()->GetScore(0), 6000u);
    EXPECT_EQ(mTable->mCurrentPlayer, 0);

    // Drains: player 2's ball 1, player 1's ball 2, player 2's ball 2.
    Drain();
    EXPECT_EQ(mPlayerChanges, 1);
    EXPECT_EQ(mTable->mCurrentPlayer, 1);
    EXPECT_EQ(Ram(rom::kBall), 1);
    EXPECT_EQ(BallsInPlay(), 1) << "the machine served the next ball";
    HitTarget(2);
    Drain();
    EXPECT_EQ(mPlayerChanges, 2);
    EXPECT_EQ(mTable->mCurrentPlayer, 0);
    EXPECT_EQ(Ram(rom::kBall), 2);
    Drain();
    EXPECT_EQ(mPlayerChanges, 3);
    EXPECT_EQ(mTable->mCurrentPlayer, 1);
    EXPECT_EQ(mTable->GetPlayerScore(1), 2000u);

    // The last drain: player 1 beat high score 1, the machine asks for initials.
    Drain();
    EXPECT_EQ(StatusText(), "ENTER INITIALS");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Frames(1);
    EXPECT_EQ(gTableMenuStub.requested, kMenuEnterInitials);
    EXPECT_EQ(GetSavedMachineScore(0), 6000u);
    EXPECT_EQ(GetSavedMachineScore(1), 2000u);
    EXPECT_EQ(mPlayerChanges, 3) << "no next-player screen at the end of the game";
    EXPECT_EQ(gGameStarted, 1);

    // The menus confirm three letters by holding the machine's start button.
    for (int letter = 0; letter < 3; ++letter) {
        gStartPressCountdown = gStartPressLength;
        Frames(30);
    }
    EXPECT_EQ(StatusText(), "GAME OVER");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&WpcAddressSpace[rom::kHighScore1Initials]), 3),
              "ABC");

    // The game is over; the machine's new high score went into the save block.
    EXPECT_EQ(gGameStarted, 0);
    EXPECT_EQ(gGameRunning, 0);
    EXPECT_EQ(mTable->mGameState, kPBGameNone);
    EXPECT_EQ(gTableMenuStub.requested, kMenuHighScores);
    const PBHighScoreRecord& saved = CPBSaveData::Image()->highScores[kPlayTableId];
    EXPECT_EQ(saved.entries[1].score, 6000u);
    EXPECT_EQ(std::string(saved.entries[1].initials, 3), "ABC");
    EXPECT_EQ(saved.entries[0].score, 50000u);
    EXPECT_EQ(std::string(saved.entries[0].initials, 3), "GCH");
    EXPECT_EQ(BallsInPlay(), 0);
}

TEST_F(WpcTableTest, DisplayTextsMatchWithoutCaseAndStayWithinTheirRecords) {
    // Rows of the definition hold at most 511 characters.
    const std::string longName(40, 'N'), longText(70, 'T');
    std::string row =
        "DMDDisplayList, 4096, 35, a, 1, gameover, \"GAME\", b, 2, Tilt, \"TILT\", \"SLAM\", c, 1, " +
        longName + ", " + longText;
    for (int i = 3; i < 35; ++i) row += ",x,1,E,X";
    ASSERT_LT(row.size(), 511u);
    table_test::TextReader reader(mDir, "Table = PBTable:T\n" + row + "\nTableEnd = PBTable:T\n");
    ASSERT_TRUE(reader.opened);
    CPBTableWPC table(0);
    int error = 0;
    ASSERT_EQ(table.ReadTableSection(reader.file, "PBTable:T", &error), 1);

    EXPECT_EQ(table.mStatusTextAddress, 4096u);
    EXPECT_EQ(table.mStatusTextCount, kPBStatusTextRecords) << "records beyond 32 are read past, not kept";
    EXPECT_EQ(std::string(table.mStatusTexts[2].name), std::string(15, 'N'));
    EXPECT_EQ(table.mStatusTexts[2].texts[0].length, kPBStatusTextSize - 1);
    EXPECT_EQ(table.mStatusTexts[1].textCount, 2);

    std::memcpy(&WpcAddressSpace[4096], "SLAM TILT", 9);
    EXPECT_EQ(table.MatchStatusText("Tilt"), 1) << "the second text";
    EXPECT_EQ(table.MatchStatusText("GameOver"), 0);
    std::memcpy(&WpcAddressSpace[4096], "GAME OVER", 9);
    EXPECT_EQ(table.MatchStatusText("GameOver"), 1) << "the lower-case record name";
    EXPECT_EQ(table.MatchStatusText("Missing"), 0);
}

TEST_F(WpcTableTest, LuaScriptRunsWithoutFilesAndItsUpdateTakesTheFrame) {
    const std::string script = R"(
        calls = 0
        function Update()
            calls = calls + 1
            if os == nil and io == nil and package == nil and dofile == nil and loadfile == nil
               and require == nil and loadstring == nil and string ~= nil and math ~= nil then
                return 1
            end
            return 0
        end
        function Calls() return calls end
    )";
    std::string definition = kPlayDefinitionText;
    definition.insert(definition.find("TableEnd"),
                      "Lua, PlayScript, WpcPlay, 2\nLuaFlags, Update, CheckForGoals, End\n");
    PackPlayTable(definition, script);
    ASSERT_EQ(Load(), 1) << mTrace.Text();
    CLua* lua = static_cast<CLua*>(mTable->mLuaInstance);
    ASSERT_NE(lua, nullptr);
    EXPECT_EQ(CLua::GetOwner(lua->GetState()), mTable);

    gNumPlayers = 1;
    mTable->StartNewGame(1);
    Frames(2);
    ASSERT_EQ(mTable->mGameState, kPBGameBallInPlay);
    const int before = lua->CallFunction("Calls", "");
    EXPECT_GT(before, 0);
    // The machine shows its game-over text, but the script's Update answered 1: the table's own
    // display checks do not run.
    std::memcpy(&WpcAddressSpace[rom::kStatusText], "GAME OVER", 10);
    Frames(1);
    EXPECT_EQ(lua->CallFunction("Calls", ""), before + 1);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    EXPECT_EQ(gGameStarted, 1);
}

TEST_F(WpcTableTest, PrecompiledOrFailingScriptsAreNotRun) {
    const std::string bad[] = {std::string("\x1bLua\x51", 5) + "junk", "this is not lua", "error('no')"};
    for (const std::string& script : bad) {
        mDir.Write("s.lua", script);
        ASSERT_TRUE(PackArchive(mDir, "s.rez", "first 3200\nentry 1 0 s.lua\n"));
        OpenPath(mDir.File("s.rez"));
        EXPECT_EQ(TableLua_OpenShared(3200, "s", nullptr), nullptr) << script;
        CResourceManager::Instance()->CloseRezFile(mDir.File("s.rez").c_str());
        mOpened.pop_back();
    }
}

// A table whose game over waits (the game goes on): the frame still ends the game only once.
class WaitingGameOverTable : public CPBTableWPC {
public:
    explicit WaitingGameOverTable(int id) : CPBTableWPC(id) {}
    int GameOver(int value) override {
        ++gameOvers;
        return value;
    }
    int gameOvers = 0;
};

TEST_F(WpcTableTest, TheGameOverTextEndsTheGameOncePerGame) {
    PackPlayTable();
    ASSERT_EQ(Load<WaitingGameOverTable>(), 1) << mTrace.Text();
    auto* table = static_cast<WaitingGameOverTable*>(mTable);
    Frames(3);
    EXPECT_EQ(table->gameOvers, 0) << "the attract mode's text ends no game";
    gNumPlayers = 1;
    mTable->StartNewGame(1);
    Frames(2);
    ASSERT_EQ(mTable->mGameState, kPBGameBallInPlay);
    std::memcpy(&WpcAddressSpace[rom::kStatusText], "GAME OVER", 10);
    Frames(600);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(table->gameOvers, 1);
}

// A table whose attract-mode state is not a machine state, and whose display ROM has no slot.
class BadAttractTable : public CPBTableWPC {
public:
    explicit BadAttractTable(int id) : CPBTableWPC(id) {}
    int Init() override {
        mAttractStateRsid = kPlayScript;
        mDmdRomRsid = kPlayScript;
        return CPBTableWPC::Init();
    }
};

TEST_F(WpcTableTest, AttractStateThatFailsStopsTheMachineAgain) {
    PackPlayTable();
    EXPECT_EQ(Load<BadAttractTable>(), 0);
    EXPECT_EQ(std::string(TableLoad_Reason()).rfind("its attract-mode state (", 0), 0u) << TableLoad_Reason();
    EXPECT_EQ(mTable->mEmulationRunning, 0);
    // The set-up had given the channels their voices; stopping released them.
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c) EXPECT_EQ(Emu_SoundChannels[c].Voice, nullptr) << c;
    EXPECT_EQ(Emu_SoundCommands, nullptr);
    EXPECT_EQ(mTable->mDmdRomSlot.data, nullptr);
}

TEST_F(WpcTableTest, MissingRomOrUnknownMachineFailsInit) {
    std::string missing = kPlayDefinitionText;
    missing.replace(missing.find("WpcPlay, 1"), 10, "WpcPlay, 9");
    PackPlayTable(missing);
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(std::string(TableLoad_Reason()).rfind("its CPU ROM image (3100:9) cannot be loaded: ", 0), 0u)
        << TableLoad_Reason();
    EXPECT_EQ(mTable->mEmulationRunning, 0);
}

TEST_F(WpcTableTest, SetUpsWithoutAStopInBetweenGiveBackTheSoundTableOfTheOneBefore) {
    PackPlayTable();
    ASSERT_EQ(Load(), 1);
    auto blocks = [] {
        MemHeapStats stats = {};
        MemManager_GetStats(MemManager_GetCurrentHeap(), &stats);
        return stats.allocatedBlocks;
    };
    // The machine is set up again and again without having been stopped: each set-up releases
    // the working sound table of the one before, so the heap does not grow.
    ASSERT_EQ(mTable->Init(), 1);
    const uint32_t settled = blocks();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(mTable->Init(), 1);
        EXPECT_NE(Emu_SoundCommands, nullptr);
        EXPECT_EQ(blocks(), settled) << i;
    }
}

} // namespace cpb_table_wpc_test
