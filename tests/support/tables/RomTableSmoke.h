#pragma once

// The smoke run of a ROM table class: the class loads on its fixture package through the timeline
// rig, with the playfield's own object classes (so its toys and the objects they name are made
// from the definition rows a case gives), a game starts, and 600 frames run with random switch
// closures, flipper presses, solenoid changes, board hook writes, sound commands, pauses and
// drains of a ball half a second on the table at least (a new game follows a game's end, or a
// second without a ball on the table). The table has two balls in its trough, whose switches the
// run leaves alone.
// Nothing may fault (the sanitizers watch), no ball may leave the count (every ball is in the
// trough or on the playfield), the trough's switches must read the balls lying in it (no toy or
// class of the case drives them), and balls must have been on the table (the run played).
//
// The ROM table classes play it through RomTableOnBoard.h (on their real boards, or on the
// timeline while their family has no game program of ours); a class elsewhere plays it with a
// case of its own:
//
//   class MySmoke : public rom_table_smoke::SmokeTest<CPBTableMytable> {};
//   TEST_F(MySmoke, PlaysSixHundredFramesWithoutLosingABall) {
//       rom_table_smoke::SmokeCase run;
//       run.rows = SmokeToy("Wheel", "CPBMytableWheelSetCB", {}, {}, 11);
//       PlaySmoke(run, new CPBTableMytable());
//   }
//
// A class that keeps a ball out of the trough and off the playfield (a shooter hold) says how many
// with the case's `aside`; they count with the others. On the board (`onBoard`) the machine is
// our game program of the table's family; else a timeline that writes nothing replaces the
// machine's step, the table sees only what the run itself does, and the run fires the trough's
// eject solenoid now and then as the machine would (and the case's `standIn` does the rest).
//
// Definition rows of a toy: "Table = PBObject:Name\nObject, PB_OBJECTTYPE_UNIQUE, 1\nFunc, ...\n
// Vars, count, ...\nCollision, Sphere, Manual, 0, 0, 0, 50\nTableEnd = PBObject:Name\n"
// (SmokeToy makes them).

#include "table/TimelineRig.h"

#include "boards/BoardCommon.h"
#include "emu/core/BallQueue.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "objects/PBObjects.h"
#include "support/tables/GamePrograms.h"
#include "table/CabinetButtons.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rom_table_smoke {

// A "Vars" row: the number of values, then the values (none for no values).
inline std::string SmokeVars(const std::vector<float>& vars) {
    if (vars.empty()) return "";
    std::string row = "Vars, " + std::to_string(vars.size());
    for (float v : vars) row += ", " + std::to_string(v);
    return row + "\n";
}

// The rows of a toy object: its set (none: a plain object), its values, its links, its solenoid
// and switch (none when below 0).
inline std::string SmokeToy(const std::string& name, const std::string& set,
                            const std::vector<float>& vars = {}, const std::vector<std::string>& links = {},
                            int solenoid = -1, int switchNumber = -1) {
    std::string rows = "Table = PBObject:" + name + "\nObject, PB_OBJECTTYPE_UNIQUE, 1\n";
    if (!set.empty()) rows += "Func, " + set + "\n";
    rows += SmokeVars(vars);
    if (!links.empty()) {
        rows += "Links, " + std::to_string(links.size());
        for (const std::string& link : links) rows += ", " + link;
        rows += "\n";
    }
    if (solenoid >= 0) rows += "Solenoid, " + std::to_string(solenoid) + "\n";
    if (switchNumber >= 0) rows += "Switch, " + std::to_string(switchNumber) + "\n";
    return rows + "Collision, Sphere, Manual, 0, 0, 0, 50\nTableEnd = PBObject:" + name + "\n";
}

// The rows of a plain object of a type (a trap, a visual) with a sphere of its own.
inline std::string SmokeObject(const std::string& name, const std::string& type,
                               const std::string& more = "") {
    return "Table = PBObject:" + name + "\nObject, " + type + ", 1\n" + more +
           "Collision, Sphere, Manual, 0, 0, 0, 40\nTableEnd = PBObject:" + name + "\n";
}

// What one smoke run plays: the class's definition rows and further package items, the balls it
// keeps aside (a shooter hold: neither in the trough nor on the playfield), the stand-in of the
// machine on the timeline (each frame, within the machine's step), and whether the machine is our
// game program on the real board (else the timeline writes nothing).
struct SmokeCase {
    std::string rows;
    std::map<RSID, std::string> resources;
    int (*aside)(const CPBTable& table) = nullptr;
    void (*standIn)(CPBTable& table, int frame, int ballsOnTable) = nullptr;
    bool onBoard = false;
    int balls = 0;         // the table's balls (0: two in the trough)
    int ejectSolenoid = 1; // the definition's trough eject (0: the table's own kicker)
    int troughSwitch = 31; // the definition's first trough switch
};

// The smoke runs' generator of their own (the engine's is the table's).
struct SmokeRandom {
    uint32_t seed = 45;
    uint32_t Next() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    }
    int Below(int n) { return n > 0 ? int(Next() % uint32_t(n)) : 0; }
};

template <class Table> class SmokeTest : public table_rig::RigTest<Table> {
protected:
    int Below(int n) { return mRandom.Below(n); }

    int BallsOnTheTable() {
        int n = 0;
        for (int i = 0; i < this->mTable->mBallCount; ++i)
            n += this->mTable->mBalls[i] && this->mTable->mBalls[i]->mState != kPBBallNone;
        return n;
    }
    int BallsCounted() { return this->mTable->mTrough.BallCount + BallsOnTheTable(); }

    // The trough's position whose switch the machine reads against the balls lying there (-1:
    // all agree). A ball rolling in, or a count the trough re-applies after an eject, is on its
    // way.
    int TroughSwitchAgainstItsBall() {
        const BallQueue& q = this->mTable->mTrough;
        if (q.Rolling || q.ApplyTimer > 0) return -1;
        for (int p = 0; p < q.PositionCount && p < BALLQUEUE_MAX_POSITIONS; ++p)
            if (q.PositionSwitch[p] >= 0 &&
                Emu_GetSwitch(q.PositionSwitch[p]) != (q.Occupied[p] == 1 ? 1 : 0))
                return p;
        return -1;
    }

    // A new game of one or two players; on a program of ours that reads the table's data file the
    // run waits as long as the class's first start press besides.
    void NewGame() {
        gNumPlayers = 1 + Below(2);
        gGameMode = 1;
        this->mTable->StartNewGame(1);
        if (mWaitFirstPress) mIdleFrames = -gCabinetPresses.delayFrames;
        mInitialsFrames = -1;
    }

    // What one frame of random play does before the table's update.
    void Stir() {
        CPBTable* t = this->mTable;
        const int roll = Below(100);
        if (roll < 30) {
            // Any switch but the trough's, whose balls the machine counts.
            const int n = 1 + Below(88);
            bool trough = false;
            for (int i = 0; i < t->mTroughSwitchCount && i < kPBTroughSwitches; ++i)
                trough |= t->mTroughSwitches[i] == n;
            if (!trough) t->SetSwitch(n, Below(2));
        }
        if (roll >= 30 && roll < 40) {
            const int held = Below(4);
            t->SetFlipperButtons(held & 1, (held >> 1) & 1, 0, 0);
        }
        if (roll >= 40 && roll < 52) t->OnSolenoid(1 + Below(40), Below(2));
        if (roll >= 52 && roll < 60) {
            const int bank = Below(4);
            if (EmuHW.SolenoidBankHook[bank]) EmuHW.SolenoidBankHook[bank](Below(256));
            if (EmuHW.AuxOutputHook) EmuHW.AuxOutputHook(Below(256));
        }
        if (roll >= 60 && roll < 72) Board_PlaySoundCommand(Below(2) ? Below(600) : Below(4096));
        // A ball drains no sooner than half a second after it came onto the table (it has the
        // shooter lane and the playfield to cross first).
        if (roll >= 72 && roll < 75 && mFramesOnTable >= kFramesBeforeDrain) this->DrainBall();
        if (roll == 75) {
            t->SetSoundActive(0);
            t->SetSoundActive(1);
        }
        if (roll >= 76 && roll < 80) t->ResetObjects(Below(6));
        // Without the machine the run serves the balls itself: the trough's eject solenoid fires.
        if (mServeBalls && roll >= 80 && roll < 88) {
            t->OnSolenoid(t->mTroughEjectSolenoid, 1);
            t->OnSolenoid(t->mTroughEjectSolenoid, 0);
        }
        // A game that ended (or a machine that stopped serving balls, its start pressed) is
        // followed by a new one. A machine that moves on to the next ball or player has not
        // stopped: its bonus count, its serve and a ball's wait in a shooter hold take over a
        // second between two balls (a new game then would take the served ball back from the
        // hold, and the machine would wait for it to leave the trough again).
        const int player = EMUIO.CurrentPlayer;
        const int turn = player ? player * 16 + EMUIO.PlayerBall[(player - 1) & 3] : 0;
        if (turn != mTurn && mIdleFrames > 0) mIdleFrames = 0;
        mTurn = turn;
        mIdleFrames = BallsOnTheTable() ? 0 : mIdleFrames + 1;
        mFramesOnTable = BallsOnTheTable() ? mFramesOnTable + 1 : 0;
        EnterInitials();
        if ((t->mGameState == kPBGameNone && Below(20) == 0) || mIdleFrames > 60) {
            mIdleFrames = 0;
            NewGame();
        }
    }

    // Once the follower sees the machine ask for initials, the start button is pressed for each
    // letter every half second (by the menus, as the front end's initials entry does, or on the
    // cabinet once the follower forgot the request: a knocker fired in a game of one player does
    // so), until the machine's game is over or ten letters went in; the machine is not idle
    // meanwhile.
    void EnterInitials() {
        if (EmuHW.MachineEnterInitials && mInitialsFrames < 0) mInitialsFrames = 0;
        if (EmuHW.MachineGameOver || this->mTable->mGameState == kPBGameNone || mInitialsFrames >= 300)
            mInitialsFrames = -1;
        if (mInitialsFrames < 0) return;
        if (mIdleFrames > 0) mIdleFrames = 0;
        if (mInitialsFrames++ % 30 != 0) return;
        if (EmuHW.MachineEnterInitials)
            gStartPressCountdown = gStartPressLength;
        else
            Cabinet_ArmCoinPulses(1); // pressed and let go (a board's own press holds it)
    }

    // Plays a class made elsewhere (the rig owns it) as the case says.
    void PlaySmoke(const SmokeCase& run, CPBTable* made, int frames = 600, uint32_t seed = 45) {
        mRandom.seed = seed;
        this->balls = run.balls ? run.balls : 2; // our game ROMs count two balls in the trough
        this->ejectSolenoid = run.ejectSolenoid;
        this->troughSwitch = run.troughSwitch;
        this->extraResources = run.resources;
        this->onBoard = run.onBoard;
        PBObjects_Register();
        ASSERT_EQ(this->LoadMade(made, run.rows), 1) << this->mTrace.Text();
        const GameProgram* program = GameProgram_Of(EmuSetup_FamilyOf(this->mTable->mTableId));
        const bool withProgram = run.onBoard && program;
        if (!run.onBoard) this->UseTimeline();
        mServeBalls = !run.onBoard;
        mWaitFirstPress = withProgram;
        // The stand-in works within the machine's step, as the machine would.
        if (!run.onBoard && run.standIn)
            for (int f = 0; f < frames; ++f)
                this->timeline.At(
                    f, [this, f, standIn = run.standIn] { standIn(*this->mTable, f, BallsOnTheTable()); });
        const int balls = this->mTable->mBallCount;
        ASSERT_GT(balls, 0);
        NewGame();
        int framesInPlay = 0, framesOfMachineGames = 0;
        for (int f = 0; f < frames; ++f) {
            Stir();
            this->Frames(1);
            const int aside = run.aside ? run.aside(*this->mTable) : 0;
            ASSERT_EQ(BallsCounted() + aside, balls) << "frame " << f;
            // No other object drives the trough's switches: the machine counts its balls by them.
            const int position = TroughSwitchAgainstItsBall();
            ASSERT_EQ(position, -1) << "frame " << f << ": the trough's switch "
                                    << this->mTable->mTrough.PositionSwitch[position] << " reads "
                                    << Emu_GetSwitch(this->mTable->mTrough.PositionSwitch[position])
                                    << " with " << this->mTable->mTrough.BallCount << " balls in the trough";
            framesInPlay += BallsOnTheTable() > 0;
            framesOfMachineGames += EMUIO.CurrentPlayer != 0;
        }
        EXPECT_EQ(gCurrentTable, this->mTable);
        EXPECT_GT(framesInPlay, frames / 10) << "the run played: balls were on the table";
        // Our program keeps its game where the table's adapter reads it.
        if (withProgram) {
            EXPECT_GT(framesOfMachineGames, frames / 10) << "the machine played: its games ran";
        }
    }

    SmokeRandom mRandom;
    int mIdleFrames = 0;
    int mInitialsFrames = -1; // frames since the machine asked for initials (-1: it does not)
    static constexpr int kFramesBeforeDrain = 30;
    int mFramesOnTable = 0; // frames with a ball on the table since the last frame without one
    int mTurn = 0;          // the machine's player and ball when the frame before ended
    bool mServeBalls = false;
    bool mWaitFirstPress = false;
};

} // namespace rom_table_smoke
