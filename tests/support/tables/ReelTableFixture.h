#pragma once

// The fixture of the score-reel table tests: a small playfield of the table's own objects made
// through the table's object factory (lamp sets with the lamps its rules use, drop tiles on their
// switches and solenoids, a ball), the game-wide play state at its start, chimes recorded, and
// frames of 16 ms in which a next-player screen is left at once.

#include "support/PhysicsPlayfield.h"

#include "objects/CPBTile.h"
#include "objects/CPBUnique.h"
#include "scene/CBoundingVolume.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "table/TableHudLink.h"
#include "table/TableSound.h"
#include "tables/TableClasses.h"
#include "tables/common/ReelTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace reel_table_test {

using physics_playfield::Box;
using physics_playfield::Def;
using physics_playfield::Playfield;

inline std::vector<RSID> gChimes;

inline int RecordChime(RSID rsid, uint32_t) {
    gChimes.push_back(rsid);
    return 1;
}

template <class Table> class ReelTableTest : public testing::Test {
protected:
    void SetUp() override {
        ResetPlay();
        field = std::make_unique<Playfield>([]() -> CPBTable* { return new Table(); });
        table = static_cast<Table*>(field->table);
        gCurrentTable = table;
        table->mBallsPerGame = 3;
        table->mDefinitionVersion = 2;
        // The score display reaches the player records and the goals through the core's defaults.
        PBHudLink_SetHooks(nullptr);
    }
    void TearDown() override {
        field.reset();
        gCurrentTable = nullptr;
        PBHudLink_SetHooks(nullptr);
        ResetPlay();
    }
    static void ResetPlay() {
        TableGlobals_ResetPlay();
        TableMenuStub_Reset();
        CPBSaveData::Reset();
        CPBPlayerInfo* players = CPBPlayerInfo::Instance();
        for (int i = 0; i < kPBPlayers; ++i) players->ResetPlayer(i);
        gNumPlayers = 1;
        gFrameTimeMs = 16;
        gTestGoals = 1;
        gChimes.clear();
        TableSound_SetResourcePlayer(RecordChime);
    }

    // Lamp sets 0..groups-1, each with lamps 0..last.
    void MakeLamps(int groups, int last) {
        for (int g = 0; g < groups; ++g) {
            auto* set = dynamic_cast<CPBLampSetBase*>(field->Make(Def(PB_OBJECTTYPE_LAMPSET, "Lamps")));
            ASSERT_NE(set, nullptr);
            for (int n = 0; n <= last; ++n) set->AddLamp(n, -1, 0, 0, kPBLampScripted, 0, 0);
        }
        ASSERT_EQ(table->mLampGroupCount, groups);
    }
    // A drop tile on its switch, raised by the reset solenoid; dropSolenoid -1: none of its own.
    CPBTile* MakeTile(const char* name, int switchNumber, int resetSolenoid, int dropSolenoid = -1) {
        PBObjectDef d = Def(PB_OBJECTTYPE_TILE, name);
        const float vars[8] = {60, 10, 10, 0, float(dropSolenoid), 0, 0, 0};
        for (int i = 0; i < 8; ++i) d.params[i] = vars[i];
        d.switchNumber = switchNumber;
        d.solenoids[0] = resetSolenoid;
        d.solenoids[1] = dropSolenoid;
        d.collision.given = 1;
        d.collision.shape = kVolumeMesh;
        d.collision.models[0] = field->Mesh(Box({-50, 0, 0}, {50, 20, 80}));
        d.collision.modelCount = 1;
        return dynamic_cast<CPBTile*>(field->Make(d));
    }
    // A toy at a place, with its callback set ("Func", none for null), its first values, the
    // objects its links name and its switch.
    CPBUnique* MakeToy(const char* name, const char* set, CVector3 at = {}, std::vector<float> vars = {},
                       std::vector<const char*> links = {}, int switchNumber = kPBNoSwitch) {
        PBObjectDef d = Def(PB_OBJECTTYPE_UNIQUE, name);
        if (set) std::strncpy(d.callbackSet, set, kPBNameSize - 1);
        for (size_t i = 0; i < vars.size() && i < size_t(kPBObjectParams); ++i) d.params[i] = vars[i];
        for (size_t i = 0; i < links.size() && i < size_t(kPBObjectLinks); ++i)
            std::strncpy(d.links[i], links[i], kPBNameSize - 1);
        d.linkCount = int32_t(links.size());
        d.position = at;
        d.collision.given = 1;
        d.collision.shape = kVolumeSphere;
        d.collision.manual[3] = 50.0f;
        d.switchNumber = switchNumber;
        return dynamic_cast<CPBUnique*>(field->Make(d));
    }
    // A ball out of play at the start position.
    void MakeBall() {
        CPBBall* ball = field->AddBall({0, -500, 30});
        ball->Deactivate();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            table->Update();
            if (gTableMenuStub.requested == kMenuNextPlayer && gGamePaused) {
                gTableMenuStub.requested = -1;
                gGamePaused = 0;
                ++playerChanges;
            }
        }
    }
    // A new game of ballsPerGame balls, then that many frames.
    void Start(int ballsPerGame = 3, int frames = 1) {
        table->mBallsPerGame = ballsPerGame;
        table->StartNewGame(1);
        Frames(frames);
    }
    // Frames until the reels show the score (at most n); the frames taken.
    int SettleReels(int n = 400) {
        for (int i = 1; i <= n; ++i) {
            Frames(1);
            if (table->mReels.settled) return i;
        }
        return -1;
    }
    void Hit(int switchNumber) { table->SetSwitch(switchNumber, 1); }
    // The ball in play drains.
    void Drain() {
        for (int i = 0; i < table->mBallCount; ++i) {
            CPBBallBase* ball = table->mBalls[i];
            if (ball && ball->mState == kPBBallInPlay) {
                ball->Deactivate();
                table->OnBallDrained(ball);
                return;
            }
        }
        ADD_FAILURE() << "no ball in play";
    }
    uint64_t Score(int player = 0) { return CPBPlayerInfo::Instance()->GetScore(player); }
    int BallsLeft(int player = 0) { return CPBPlayerInfo::Instance()->GetBallsLeft(player); }
    bool Lit(int group, int lamp) { return table->GetLampMode(group, lamp) == 1; }
    static bool HasGoal(int tableId, int goal) {
        const uint32_t* goals = CPBSaveData::Goals(tableId);
        return goals && (*goals >> goal & 1u);
    }
    static int Chimes(RSID rsid) {
        int n = 0;
        for (RSID r : gChimes) n += r == rsid;
        return n;
    }
    // The digit each reel shows (-1 for a row between digits).
    std::vector<int> ReelDigits() const {
        std::vector<int> digits;
        for (int k = 0; k < kReelCount; ++k) {
            int digit = -1;
            for (int d = 0; d < 10; ++d)
                if (table->mReels.shown[k] == float(table->mProfile.reelRows[d])) digit = d;
            digits.push_back(digit);
        }
        return digits;
    }

    std::unique_ptr<Playfield> field;
    Table* table = nullptr;
    int playerChanges = 0;
};

// The class is in the built-in list, with a maker and no readiness check.
inline void ExpectBuiltInClass(const char* className) {
    const TableClassEntry* e = TableClasses_Find(className);
    ASSERT_NE(e, nullptr) << className;
    EXPECT_NE(e->create, nullptr);
    EXPECT_EQ(e->ready, nullptr);
}

} // namespace reel_table_test
