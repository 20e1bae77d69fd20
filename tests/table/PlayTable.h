#pragma once

// The play table of the table tests and the table-frame benchmark: a data-driven WPC table of
// our own (table id 61) whose machine runs our game ROM (fixtures/roms/WpcGameRom.h), a ball
// double that keeps the ball states, and the reset of the game-wide state of a table at play.

#include "TableDoubles.h"
#include "../fixtures/roms/WpcGameRom.h"

#include "boards/WpcSetup.h"
#include "emu/core/EmuHW.h"
#include "platform/CabinetSettings.h"
#include "platform/ControllerState.h"
#include "platform/FrameTiming.h"
#include "platform/ProgramEntry.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace table_play {

using table_test::ArchiveSpec;
using table_test::Log;

constexpr int kPlayTableId = 61;
constexpr RSID kPlayPackage = 3100;
constexpr RSID kPlayDefinition = kPlayPackage << 16;
constexpr RSID kPlayRom = (kPlayPackage << 16) + 1;
constexpr RSID kPlayScript = (kPlayPackage << 16) + 2;
constexpr const char* kPlayEnumFile = "WpcPlay_Enums.csv";

// Switches and solenoids of the play table (logical WPC numbers).
constexpr int kTroughSwitches[2] = {31, 32};
constexpr int kTargetSwitch = 41;
constexpr int kTiltSwitch = 14;

inline const char kPlayDefinitionText[] = R"(// A WPC table of our own.
Table = PBTable:WpcPlay
Version, 2
TableNum, 61
Balls, 2, 2, 1, 0, 0, 0, 0, 0, 0, 4000, 1
Emulated
EmuIDs, WPC, WpcPlay, 1
BallTrough, 2, 31, 32
TiltSwitch, 14
DMDDisplayList, 899, 3, Over, 1, GameOver, "GAME OVER", Initials, 1, EnterInitials, "ENTER INITIALS", Tilt, 2, Tilt, "TILT", "SLAM TILT"
TableEnd = PBTable:WpcPlay
)";

inline std::string PlayEnums() {
    return "WpcPlay, 3100\n";
}

// The files and the archive of the play table's package: the definition, the ROM (in the size
// of table 61's ROM set) and a Lua script.
inline std::vector<std::pair<std::string, std::string>> PlayTableFiles(const std::string& definition,
                                                                       const std::string& script = "") {
    const WpcTableRow* row = Wpc_FindTableRow(kPlayTableId);
    const std::vector<uint8_t> rom = wpc_game_rom::Build(row ? row->RomKiB * 1024u : 0x40000);
    return {{"play.txt", definition},
            {"play.rom", std::string(rom.begin(), rom.end())},
            {"play.lua", script.empty() ? std::string("-- no script\n") : script}};
}
inline ArchiveSpec PlayTableArchive() {
    return {"play.rez",
            "first 3100\npackage\n entry 1 0 play.txt\n entry 1 0 play.rom\n entry 1 0 play.lua\nend\n"};
}

// A ball that keeps its state as the objects layer's balls do.
class PlayBall : public table_test::BallRec {
public:
    int Activate() override {
        const int wasInPlay = mState == kPBBallInPlay ? 1 : 0;
        mState = kPBBallInPlay;
        ++activations;
        return wasInPlay;
    }
    void Deactivate() override { mState = kPBBallNone; }
    int activations = 0;
};

inline void RegisterPlayBalls() {
    PBObjectServices services = PBObjects_GetServices();
    services.createBall = [](int) -> CPBBallBase* { return new PlayBall; };
    PBObjects_SetServices(services);
}

// The five high scores (the grand champion first) the save block holds for a table, with their
// initials ("GCH", "AAA", "BBB", "CCC", "DDD").
inline void SaveHighScores(int tableId, const uint64_t (&scores)[5]) {
    PBHighScoreRecord& r = CPBSaveData::Image()->highScores[tableId];
    const char* initials[5] = {"GCH", "AAA", "BBB", "CCC", "DDD"};
    for (int i = 0; i < 5; ++i) {
        r.entries[i].score = scores[i];
        std::memcpy(r.entries[i].initials, initials[i], 3);
    }
}

// The game-wide state of a table at play back to its start: globals, links, players, input,
// the progress block and the cabinet library; 16 ms frames.
inline void ResetPlayState() {
    TableGlobals_ResetPlay();
    TableMenuStub_Reset();
    gTableMenuLink = {};
    gTableOnlineLink = {};
    gTableModuleLink = {};
    TableAchievements_Reset();
    gStartPressCountdown = 0;
    gStartPressLength = 500;
    gCabinetLibrary = {};
    gFrameTimeMs = 16;
    gFrameScale = 0.48f;
    std::memset(gKeyDown, 0, sizeof gKeyDown);
    std::memset(gKeyDownPrev, 0, sizeof gKeyDownPrev);
    std::memset(gControllers, 0, sizeof gControllers);
    std::memset(&gMergedController, 0, sizeof gMergedController);
    CPBSaveData::Reset();
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    for (int i = 0; i < kPBPlayers; ++i) players->ResetPlayer(i);
}

// What a table test starts from: the play state, the machine's two records, and the doubles as
// the object classes and balls.
inline void ResetForTableTest() {
    ResetPlayState();
    std::memset(&EmuHW, 0, sizeof EmuHW);
    std::memset(&EMUIO, 0, sizeof EMUIO);
    table_test::RegisterDoubles();
    RegisterPlayBalls();
}

inline void ClearAfterTableTest() {
    PBObjects_ClearRegistry();
    ResetPlayState();
}

} // namespace table_play
