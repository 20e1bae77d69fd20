#pragma once

// The timeline rig of the table-class tests. A test makes its table class, the rig packs a fixture
// package at the class's own resource ids (its ROM images in the sizes its board's set-up wants,
// empty but for the WPC game ROM of ours; its sound-command table, every command playing a sample
// of its own; a definition of a plain emulated table), loads the table for real (the board's
// set-up runs), and can then replace the machine's step with a timeline: at given frames the
// timeline writes machine memory, lamps, solenoids, segment rows, dot pictures, scores and sends
// sound commands through the board's sound path. Goals and achievements are read back through
// the save block and gTableAchievements.
//
//   class MytableTest : public table_rig::RigTest<CPBTableMytable> {};
//   TEST_F(MytableTest, JackpotTextRecordsGoal0) {
//       Play();                                      // load, the timeline's step, a game
//       timeline.Text(5, WpcAddressSpace, 0x386, "JACKPOT");
//       Frames(6);
//       EXPECT_TRUE(HasGoal(0));
//   }
//
// Frame n of the timeline is the n-th machine step after UseTimeline (from 0); a table's update
// runs one step unless the game is paused.

#include "PlayFixture.h"

#include "boards/AlvinG.h"
#include "boards/BoardCommon.h"
#include "boards/Corvexa.h"
#include "boards/DataEast.h"
#include "boards/DataEastDmd.h"
#include "boards/EmuTableSetup.h"
#include "boards/GSys3.h"
#include "boards/GSys80.h"
#include "boards/Mpu35Board.h"
#include "boards/RavelmarkBoard.h"
#include "boards/Sys11Board.h"
#include "boards/Sys6Board.h"
#include "boards/Sys7Board.h"
#include "boards/Sys9Board.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuDisplay.h"
#include "boards/EmuTableSetup.h"
#include "support/tables/GamePrograms.h"
#include "table/TableRoms.h"
#include "RomGameData.h"

#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace table_rig {

using table_play::PlayTest;

// The package of the rig's definition and its enum name.
constexpr RSID kRigDefinitionPackage = 9900;
constexpr RSID kRigDefinition = kRigDefinitionPackage << 16;
constexpr const char* kRigEnumFile = "Rig_Enums.csv";

// The definition of a plain emulated table: `balls` balls (1 to 6) in a trough on switches 31,
// 32, ... (or from troughSwitch on), as many balls per game (or ballsPerGame), trough eject
// solenoid 1 (or ejectSolenoid; 0: none, the table has a kicker of its own), tilt switch 14;
// `extra` rows go before its end.
inline std::string RigDefinition(int tableId, int balls, const std::string& extra, int ballsPerGame = 0,
                                 int ejectSolenoid = 1, int troughSwitch = 31) {
    std::string trough = "BallTrough, " + std::to_string(balls);
    for (int i = 0; i < balls; ++i) trough += ", " + std::to_string(troughSwitch + i);
    const std::string n = std::to_string(balls);
    const std::string perGame = std::to_string(ballsPerGame > 0 ? ballsPerGame : balls);
    return "Table = PBTable:Rig\nVersion, 2\nTableNum, " + std::to_string(tableId) + "\nBalls, " + n + ", " +
           perGame + ", " + std::to_string(ejectSolenoid) + ", 0, 0, 0, 0, 0, 0, 4000, 1\nEmulated\n" +
           trough + "\nTiltSwitch, 14\n" + extra + "TableEnd = PBTable:Rig\n";
}

// The sample of a command in the rig's sound-command table.
constexpr uint32_t RigSample(int command) {
    return 0x7F000000u + uint32_t(command);
}

// ---------------------------------------------------------------------------------------------
// The timeline
// ---------------------------------------------------------------------------------------------

class Timeline {
public:
    using Action = std::function<void()>;

    // Any action at a frame (several at one frame run in the order given).
    void At(int frame, Action action) { mActions[frame].push_back(std::move(action)); }
    // Bytes of a machine's memory (a board's memory image) from an address.
    void Ram(int frame, uint8_t* memory, uint32_t address, std::vector<uint8_t> bytes) {
        At(frame, [=] {
            for (size_t i = 0; i < bytes.size(); ++i) memory[(address + i) & 0xFFFF] = bytes[i];
        });
    }
    // A text's characters (no terminating zero).
    void Text(int frame, uint8_t* memory, uint32_t address, const std::string& text) {
        Ram(frame, memory, address, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // Lamp or solenoid bit n of the I/O block.
    void Lamp(int frame, int n, bool on) {
        At(frame, [=] { SetBit(EMUIO.Lamps, n, on); });
    }
    void Solenoid(int frame, int n, bool on) {
        At(frame, [=] { SetBit(EMUIO.Solenoids, n, on); });
    }
    // Positions first.. of a segment row.
    void Alpha(int frame, int row, std::vector<uint16_t> codes, int first = 0) {
        At(frame, [=] {
            for (size_t i = 0; i < codes.size(); ++i)
                EMUIO.AlphaSegments[(first + int(i)) % EMU_ALPHA_POSITIONS][row] = codes[i];
        });
    }
    // A dot picture of three 512-byte planes one after the other.
    void Dots(int frame, std::vector<uint8_t> picture) {
        At(frame, [=] {
            for (int plane = 0; plane < 3; ++plane)
                for (int at = 0; at < 512 && plane * 512 + at < int(picture.size()); ++at)
                    EMUIO.DmdShades[3 * at + plane] = picture[size_t(plane * 512 + at)];
        });
    }
    void Score(int frame, int player, uint64_t score) {
        At(frame, [=] { EMUIO.PlayerScores[player].Set(score); });
    }
    // A sound command the machine sends (the board's path: its root, the table's filter, play).
    void Sound(int frame, int command) {
        At(frame, [=] { Board_PlaySoundCommand(command); });
    }

    // The machine step the timeline stands in for.
    void Step() {
        Emu_PreStep();
        auto it = mActions.find(mFrame);
        if (it != mActions.end())
            for (Action& action : it->second) action();
        Emu_PostStep();
        ++mFrame;
    }
    int Frame() const { return mFrame; }

    static inline Timeline* gCurrent = nullptr;
    static void StepCurrent() {
        if (gCurrent) gCurrent->Step();
    }

private:
    static void SetBit(uint8_t* bytes, int n, bool on) {
        if (on)
            bytes[n / 8] = uint8_t(bytes[n / 8] | (1u << (n % 8)));
        else
            bytes[n / 8] = uint8_t(bytes[n / 8] & ~(1u << (n % 8)));
    }

    std::map<int, std::vector<Action>> mActions;
    int mFrame = 0;
};

// ---------------------------------------------------------------------------------------------
// The fixture
// ---------------------------------------------------------------------------------------------

template <class Table> class RigTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        mDir.Write(std::string("PC11/Resource/Tables/") + kRigEnumFile, "Rig, 9900\n");
        for (int c = 1; c < EMU_SOUND_COMMANDS; ++c) sounds.SetRow(c, RigSample(c), 0, 1);
        TableAchievements_Reset();
        gTableAchievements.unlockGoals = [](int32_t id) {
            gUnlocks.push_back({id, 5});
            return 1;
        };
        gTableAchievements.unlockWizard = [](int32_t id) {
            gUnlocks.push_back({id, 10});
            return 1;
        };
        gUnlocks.clear();
    }
    void TearDown() override {
        Timeline::gCurrent = nullptr;
        PlayTest::TearDown();
    }

    // Makes the class, packs its fixture package and loads it; the answer of the load. The
    // attract state is not packed (the table starts without one) unless keepAttract.
    int LoadClass(const std::string& definitionRows = "",
                  bool keepAttract = false) requires std::is_default_constructible_v<Table> {
        return LoadMade(new Table(), definitionRows, keepAttract);
    }
    // The same for a class made elsewhere (from the class registry); the rig owns it.
    int LoadMade(CPBTable* table, const std::string& definitionRows = "", bool keepAttract = false) {
        std::strcpy(table->mEnumFileName, kRigEnumFile);
        mTable = table;
        if (!keepAttract) table->mAttractStateRsid = 0;
        if (!PackFor(*table, definitionRows)) return 0;
        return mTable->LoadTable(kRigDefinition);
    }
    Table* T() { return static_cast<Table*>(mTable); }

    // The machine's step becomes the timeline's; its game-status reader, its display update and
    // the decay of lamps and solenoids go (the timeline owns the I/O block's scores, displays,
    // lamps and solenoids).
    void UseTimeline() {
        Timeline::gCurrent = &timeline;
        EmuHW.Step = Timeline::StepCurrent;
        EmuHW.ReadGameStatus = nullptr;
        EmuHW.NoDisplayStep = 1;
        EmuHW.LampDecaySteps = 0;
        EmuHW.SolenoidDecaySteps = 0;
    }

    // The class loaded (the smoke test of a class: it loads and inits), its machine step the
    // timeline's, and a game of that many players started.
    void Play(int players = 1, const std::string& definitionRows = "") {
        ASSERT_EQ(LoadClass(definitionRows), 1) << mTrace.Text();
        UseTimeline();
        StartGame(players);
    }

    // A new game of that many players whose first ball the machine has served.
    void StartGame(int players = 1) {
        gNumPlayers = players;
        gGameMode = 1;
        ASSERT_EQ(mTable->StartNewGame(1), 1);
        mTable->mGameState = kPBGameBallInPlay;
    }

    // The table's goals so far forgotten, with its goal windows and counters (a case of its own
    // on the same loaded table).
    void ForgetGoals() {
        if (uint32_t* goals = CPBSaveData::Goals(mTable->mTableId)) *goals = 0;
        mTable->RefreshGoalFlags();
        mTable->ResetGoalState();
    }

    bool HasGoal(int goal) const {
        const uint32_t* goals = CPBSaveData::Goals(mTable->mTableId);
        return goals && ((*goals >> goal) & 1u);
    }
    uint32_t GoalMask() const {
        const uint32_t* goals = CPBSaveData::Goals(mTable->mTableId);
        return goals ? *goals & 0x3FFu : 0;
    }
    // Achievement unlocks so far: (table id, 5 or 10).
    static inline std::vector<std::pair<int, int>> gUnlocks;

    Timeline timeline;
    SoundTableResource sounds;
    int balls = 3;         // of the definition LoadClass packs
    int ballsPerGame = 0;  // of the definition (0: as many as balls)
    int ejectSolenoid = 1; // of the definition (0: none)
    int troughSwitch = 31; // the definition's first trough switch (the others follow it)
    // On the board: the ROM images are our game program of the table's family with the table's
    // data file (gameData), not empty images (GamePrograms.h).
    bool onBoard = false;
    RomGameTable gameTable;
    std::vector<uint8_t> gameData;
    // Further items of the class's ROM packages that LoadClass packs (an overlay, a bitmap).
    std::map<RSID, std::string> extraResources;

private:
    // An archive of these files and this manifest (whose FILE words name them), packed once for the
    // test program: tests that load the same fixture share it.
    std::string CachedArchive(std::string manifest,
                              const std::vector<std::pair<std::string, std::string>>& files) {
        static TempDir dir;
        static std::map<size_t, std::string> packed;
        std::string all = manifest;
        for (const auto& [name, bytes] : files) all += name + '\n' + bytes;
        const size_t key = std::hash<std::string>{}(all);
        if (const auto it = packed.find(key); it != packed.end()) return it->second;
        const std::string prefix = "a" + std::to_string(packed.size()) + "_";
        for (const auto& [name, bytes] : files) {
            dir.Write(prefix + name, bytes);
            for (size_t at = manifest.find(" " + name + "\n"); at != std::string::npos;
                 at = manifest.find(" " + name + "\n", at + 1))
                manifest.insert(at + 1, prefix);
        }
        const std::string archive = prefix + "rig.rez";
        EXPECT_TRUE(PackArchive(dir, archive, manifest));
        return packed[key] = dir.File(archive);
    }

    // Packs the definition, then the ROM images (from our game program of the table's family with
    // the table's data file, on the board) and the sound-command table. false when the data file
    // or the program's image could not be made (the reason is a test failure).
    bool PackFor(CPBTable& table, const std::string& definitionRows) {
        OpenPath(CachedArchive("first 9900\npackage\n entry 1 0 rig.txt\nend\n",
                               {{"rig.txt", RigDefinition(table.mTableId, balls, definitionRows, ballsPerGame,
                                                          ejectSolenoid, troughSwitch)}}));
        CResourceManager* rm = CResourceManager::Instance();
        rm->LoadResource(kRigDefinitionPackage, "tableHeader");
        std::vector<uint8_t> image;
        if (onBoard && !ProgramImage(table, &image)) return false;

        // The ROM images by package, the sound-command table.
        std::map<RSID, std::map<int, std::string>> packages;
        for (const auto& [rsid, bytes] :
             GameProgram_Roms(table.mTableId, table.mCpuRomRsid, table.mCpu2RomRsid, table.mDmdRomRsid,
                              image.empty() ? nullptr : &image))
            packages[rsid >> 16][int(rsid & 0xFFFF)] = bytes;
        for (const auto& [rsid, bytes] : extraResources) packages[rsid >> 16][int(rsid & 0xFFFF)] = bytes;
        for (const auto& [package, items] : packages) {
            std::string manifest = "first " + std::to_string(package) + "\npackage\n";
            std::vector<std::pair<std::string, std::string>> files;
            for (int item = 0; item <= items.rbegin()->first; ++item) {
                const auto it = items.find(item);
                if (it == items.end()) {
                    manifest += " entry 1 0 -\n";
                    continue;
                }
                files.emplace_back("rom" + std::to_string(item) + ".bin", it->second);
                manifest += " entry 1 0 " + files.back().first + "\n";
            }
            OpenPath(CachedArchive(manifest + "end\n", files));
        }
        if (table.mEmuSamplesRsid != 0) {
            const char* bytes = static_cast<const char*>(sounds.Data());
            OpenPath(CachedArchive(
                "first " + std::to_string(table.mEmuSamplesRsid) + "\nentry 1 0 samples.bin\n",
                {{"samples.bin", std::string(bytes, size_t(EMU_SOUND_COMMANDS) * EMU_SOUND_ROW_SIZE)}}));
        }
        for (const auto& [package, items] : packages)
            for (const auto& item : items) rm->LoadResource((package << 16) | RSID(item.first));
        if (table.mEmuSamplesRsid != 0) rm->LoadResource(table.mEmuSamplesRsid);
        return true;
    }

    // The image of our game program of the table's family with the table's data file in place
    // (made from the class and the packed definition).
    bool ProgramImage(CPBTable& table, std::vector<uint8_t>* image) {
        const GameProgram* game = GameProgram_Of(EmuSetup_FamilyOf(table.mTableId));
        if (!game) return true;
        std::string error;
        *image = GameProgram_Image(*game, &error);
        auto* rom = dynamic_cast<CPBRomTable*>(&table);
        std::vector<uint8_t> data;
        std::vector<RomKicker> kickers;
        if (image->empty() || !rom ||
            !RomGameData_ReadDefinition(table, "../../Data/Common/rig.txt", uint32_t(kRigDefinition), &kickers) ||
            !RomGameData_Gather(*rom, &gameTable, &error, kickers) || !RomGameData_Encode(gameTable, &data, &error) ||
            !RomGameData_Place(*image, data, &error)) {
            ADD_FAILURE() << "the table's game program: "
                          << (error.empty() ? "its definition was not read" : error);
            return false;
        }
        gameData = data;
        return true;
    }
};

} // namespace table_rig
