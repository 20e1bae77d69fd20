// Six hundred frames of random play on every Gottlieb table class with its toys and the objects
// they name: the ROM tables through the timeline rig (their machines write nothing, the run drives
// the table), Mirendal on its own playfield. Nothing may fault and no ball may leave the count.

#include "GottliebRig.h"
#include "MirendalFixture.h"
#include "support/tables/RomTableSmoke.h"

#include "tables/common/CallbackSetNames.h"
#include "tables/gottlieb/Ashvenna.h"
#include "tables/gottlieb/Brackenfold.h"
#include "tables/gottlieb/Brenfallow.h"
#include "tables/gottlieb/Drosselmay.h"
#include "tables/gottlieb/Glimmerholt.h"
#include "tables/gottlieb/Heatherwick.h"
#include "tables/gottlieb/Heskarra.h"
#include "tables/gottlieb/Ivorstane.h"
#include "tables/gottlieb/Mondrasse.h"
#include "tables/gottlieb/Plimvarr.h"
#include "tables/gottlieb/Samvrey.h"
#include "tables/gottlieb/Thistlegate.h"
#include "tables/gottlieb/Ulverwick.h"
#include "tables/gottlieb/Wynholm.h"
#include "tables/gottlieb/Yarrowind.h"

namespace gottlieb_smoke {

using gottlieb_rig::ObjectRows;
using gottlieb_rig::SmokeToy;

// A trough eject solenoid of the table's own where solenoid 1 reaches the playfield renamed.
const std::string kEjectOn4 = "Balls, 2, 2, 4, 0, 0, 0, 0, 0, 0, 4000, 1\n";

// ---- The ROM tables: the shared smoke run ----

// The machine's stand-in serves a ball (a pulse of the trough's eject solenoid) whenever a game
// runs with none on the table.
template <class Case> class RomSmoke : public rom_table_smoke::SmokeTest<typename Case::Table> {
public:
    // Queues one ServeBall call for each of the frames 0 to 599 before RunSmoke starts, so the run
    // finds them on the timeline. The base class depends on Case, so its members need this->, and
    // the template keyword makes the compiler read the angle bracket after RunSmoke as the start
    // of a template argument.
    void Run() {
        for (int f = 0; f < 600; ++f) this->timeline.At(f, [this] { ServeBall(); });
        this->template RunSmoke<Case>();
    }
    // Raises the eject solenoid for a single call and drops it on the next. With a game on, a ball
    // in the trough and none on the table, the first call writes 1 and sets mServing; the second
    // finds mServing set and writes 0; the third may write 1 again. The coil therefore sees
    // separate pulses, not one long hold, if the ball is slow to appear.
    void ServeBall() {
        CPBTable* t = this->mTable;
        // Taken from the table on each call, so a case whose rows move the eject to another
        // solenoid needs no change here.
        const int eject = t->mTroughEjectSolenoid;
        const bool serve = !mServing && t->mGameState != kPBGameNone && t->mTrough.BallCount > 0 &&
                           this->BallsOnTheTable() == 0;
        // Remembered before the solenoid is written, and cleared again by a call that does not
        // serve, which is what lets the next pulse begin.
        mServing = serve;
        Gottlieb_SetSolenoid(eject, serve ? 1 : 0);
    }
    // True when the last ServeBall call raised the solenoid.
    bool mServing = false;
};

// The smallest case: the table runs with no rows of its own. A ROM case supplies the table class,
// the kRealMachine switch and the definition rows, and holds no state.
struct MondrasseSmoke {
    using Table = CPBTableMondrasse;
    static constexpr bool kRealMachine = false;
    static std::string Rows() { return ""; }
};
struct BrackenfoldSmoke {
    using Table = CPBTableBrackenfold;
    static constexpr bool kRealMachine = false;
    static std::string Rows() { return SmokeToy("Runway", kCBBrackenfoldRunwayLamps, {100}); }
};
struct IvorstaneSmoke {
    using Table = CPBTableIvorstane;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // The toys take their solenoid as the fifth argument, while the drop target is a plain
        // object: ObjectRows turns its 13 into the line "Solenoid, 13" after its three values.
        return SmokeToy("Tube", kCBIvorstaneTubeGravity) + SmokeToy("TrapDoor", kCBIvorstaneTrapDoor, {10, 45}, {}, 12) +
               SmokeToy("Target", kCBIvorstaneTargetTrapDoor, {1, 80, 2}) +
               SmokeToy("Display", kCBIvorstaneScoreDisplay) + SmokeToy("Trigger", kCBIvorstaneSoundTrigger) +
               ObjectRows("DropTargetA", "PB_OBJECTTYPE_TILE", {60, 10, 10}, 13);
    }
};
struct AshvennaSmoke {
    using Table = CPBTableAshvenna;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // The Balls row gives the trough an eject solenoid of its own, so the pulses of ServeBall
        // reach the trough and not whatever solenoid 1 has become.
        return kEjectOn4 + ObjectRows("TrapA", "PB_OBJECTTYPE_TRAP", {}, 7) +
               SmokeToy("Catch", kCBAshvennaFlipperCatch, {1, 2, 3}) + SmokeToy("RampLamps", kCBAshvennaRampLamps);
    }
};
struct WynholmSmoke {
    using Table = CPBTableWynholm;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // A chain of names: the bumper names the captive ball, and the ball names its rest. Each
        // named object stands before the toy that names it, an order the other cases keep too.
        return kEjectOn4 + SmokeToy("CaptiveRest", "") +
               SmokeToy("CaptiveBall", kCBWynholmCaptiveBall, {100, 0, 200, 0, 1}, {"CaptiveRest"}) +
               SmokeToy("CaptiveBumper", kCBWynholmCaptiveBumper, {}, {"CaptiveBall"}) +
               ObjectRows("DropTargetA", "PB_OBJECTTYPE_TILE", {60, 10, 10}, 9);
    }
};
struct HeskarraSmoke {
    using Table = CPBTableHeskarra;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // The fourth value of the hole is its catch chance, and 50 lies between 0, which never
        // catches, and 101, which the hole test uses for a sure catch, so touches can go both
        // ways. The ball then circles from radius 40, which shrinks by 2 an update, and is let go
        // after 500 ms. The flip-book figure shows a frame for 32 ms and sets music flag 1.
        return ObjectRows("Trap", "PB_OBJECTTYPE_TRAP", {}, 8) +
               SmokeToy("Hole", kCBHeskarraHole, {0, 0, 0, 50, 40, 2, 500}) +
               SmokeToy("Voskel", kCBHeskarraVoskel, {0, 0, 32, 1}, {}, 5) +
               SmokeToy("Figure", kCBHeskarraPopBumperVoskel, {0.9f, 0.1f, 0.05f}, {}, 6);
    }
};

struct UlverwickSmoke {
    using Table = CPBTableUlverwick;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // The -1 fills the place of the solenoid so that the argument after it, 40, can be given.
        return SmokeToy("Slot1G", kCBUlverwickWheelSlot, {}, {}, -1, 40) +
               SmokeToy("Wheel", kCBUlverwickGopherWheel, {1, 10, 500, 1}, {}, 9) +
               SmokeToy("CaptiveBallStart", "") +
               SmokeToy("CaptiveBallBack", kCBUlverwickCaptiveBall, {100, 50}) +
               SmokeToy("Bumper", kCBUlverwickCaptiveBumper) + SmokeToy("Flasher", kCBUlverwickFlasher1314) +
               ObjectRows("TrapB", "PB_OBJECTTYPE_TRAP", {}, 24);
    }
};
struct PlimvarrSmoke {
    using Table = CPBTablePlimvarr;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // The stick and its plastic answer to different solenoids, 10 and 9, so either can move
        // without the other.
        return SmokeToy("VisiblePoolstick", kCBPlimvarrPoolStick, {}, {}, 10) +
               SmokeToy("VisiblePoolstickPlastic", kCBPlimvarrPoolStickPlastic, {1, 30, 100}, {}, 9);
    }
};
struct GlimmerholtSmoke {
    using Table = CPBTableGlimmerholt;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // One list of fifteen values shared by the three captive balls, so a change here alters
        // all of them alike.
        const std::vector<float> captive = {36,  0.01f, 0.5f, 0.25f, 0.1f, 0.5f, 0.5f, -10,
                                            0,   10,    100,  0,     0,    2,    1};
        // Heli names Rotor twice, filling both of its places with the same object. Rotor and Arm
        // share solenoid 23, so one coil reaches both. Arm names Heli and Post, and Post names
        // PostTrap, so those rows come first.
        return SmokeToy("CaptiveBallA", kCBGlimmerholtCaptiveBall, captive) +
               SmokeToy("CaptiveBallB", kCBGlimmerholtCaptiveBall, captive) +
               SmokeToy("CaptiveBallC", kCBGlimmerholtCaptiveBall, captive) +
               SmokeToy("CaptiveBumper", kCBGlimmerholtCaptiveBumper, {}, {"CaptiveBallA"}) +
               SmokeToy("Rotor", kCBGlimmerholtRotor, {30}, {}, 23) +
               SmokeToy("Heli", kCBGlimmerholtHelicopter, {}, {"Rotor", "Rotor"}) +
               ObjectRows("PostTrap", "PB_OBJECTTYPE_TRAP") +
               SmokeToy("Post", kCBGlimmerholtHeliPost, {0, 50, 0, 10, 100}, {"PostTrap"}, 8) +
               SmokeToy("Arm", kCBGlimmerholtArm, {20, 0, 170, 60, 61, 15}, {"Heli", "Post"}, 23) +
               SmokeToy("Trigger", kCBGlimmerholtSoundTriggerInit, {3}) +
               SmokeToy("Catch", kCBGlimmerholtFlipperCatch, {1, 2, 3});
    }
};
struct BrenfallowSmoke {
    using Table = CPBTableBrenfallow;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // The coil-driven objects take solenoids 12 to 15, one each, so no coil moves two of them.
        return SmokeToy("Tube", kCBBrenfallowTubeGravity) +
               SmokeToy("TrapDoor", kCBBrenfallowTrapDoor, {10, 45}, {}, 12) +
               SmokeToy("Target", kCBBrenfallowTargetTrapDoor, {1, 80, 2}) +
               SmokeToy("StrengthDisplay", kCBBrenfallowScoreDisplay) +
               SmokeToy("Trigger", kCBBrenfallowSoundTrigger, {4, 8}) +
               SmokeToy("VisibleMardle", kCBBrenfallowMardle, {0, 0, 0, 0, 0.9f, 0.1f, 0.05f, 100}) +
               SmokeToy("VisibleWorvel", kCBBrenfallowWorvel, {100, 0, 0, 50, 0.9f, 0.1f, 0.05f, 100}, {}, 13) +
               SmokeToy("Lid", kCBBrenfallowLid, {5, 2, 20}, {}, 14) +
               SmokeToy("Counter", kCBBrenfallowCounterDisplay, {1}) +
               SmokeToy("Slow", kCBBrenfallowTrapSlow, {10}) +
               ObjectRows("DropTargetA", "PB_OBJECTTYPE_TILE", {60, 10, 10}, 15);
    }
};

struct YarrowindSmoke {
    using Table = CPBTableYarrowind;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // Teeth, heart and drop target sit on solenoids 9, 10 and 11, one each.
        return SmokeToy("Teeth", kCBYarrowindTeeth, {5, 20}, {}, 9) + SmokeToy("Heart", kCBYarrowindHeart, {100}, {}, 10) +
               ObjectRows("DropTargetA", "PB_OBJECTTYPE_TILE", {60, 10, 10}, 11);
    }
};

struct ThistlegateSmoke {
    using Table = CPBTableThistlegate;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // The two pieces are there to be named by the rotating playfield, which takes both on
        // solenoid 6.
        return SmokeToy("PieceA", "") + SmokeToy("PieceB", "") +
               SmokeToy("Piece", kCBThistlegateRotatingPlayfield, {10}, {"PieceA", "PieceB"}, 6) +
               SmokeToy("Plate", kCBThistlegateTrapPlate, {5, 1, 0, -5, 3, 0, 250}) +
               SmokeToy("Gun", kCBThistlegateGun, {2, 30, 0.5f}, {}, 9) +
               SmokeToy("Hole", kCBThistlegateHole, {0, 0, 0, 50, 40, 2, 500});
    }
};

struct SamvreySmoke {
    using Table = CPBTableSamvrey;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        return SmokeToy("Pivot", "") + SmokeToy("Arm", "") +
               SmokeToy("Glove", kCBSamvreyGlove, {30, 20, 9, 10, 1, 40}, {"Pivot", "Arm"}, 5) +
               SmokeToy("Combo", kCBSamvreyComboLamp, {3, 5, 10});
    }
};

struct DrosselmaySmoke {
    using Table = CPBTableDrosselmay;
    static constexpr bool kRealMachine = false;
    static std::string Rows() { return SmokeToy("Arm", kCBDrosselmayArm, {10, -20, 70}, {}, 9); }
};

struct HeatherwickSmoke {
    using Table = CPBTableHeatherwick;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // BeltA is named by both toys, so the conveyor and the slalom work on the same object in
        // one run. The conveyor moves its phase by 0.004 an update and carries a ball in steps of
        // 0.25, four updates from end to end; the slalom swings 5 an update between -20 and 30 and
        // returns by 3.
        return SmokeToy("BeltA", "") + SmokeToy("BeltB", "") + SmokeToy("PointA", "") + SmokeToy("PointB", "") +
               SmokeToy("Conveyor", kCBHeatherwickConveyor, {0.004f, 0.25f, 30}, {"BeltA", "BeltB", "PointA", "PointB"}, 5) +
               SmokeToy("Slalom", kCBHeatherwickSlalom, {5, 3, -20, 30}, {"BeltA"}, 7);
    }
};

// ---- Mirendal: random play on its playfield ----

template <class Case> class MirendalSmokeRun : public mirendal_fixture::MirendalTest {
public:
    // The test framework declares TestBody pure virtual. This empty one makes the class concrete,
    // and the class that TYPED_TEST generates overrides it with the real body.
    void TestBody() override {}
    // A linear congruential generator that relies on unsigned wraparound at 32 bits. The shift
    // drops the low bits, which repeat in short cycles, and the mask leaves 24 bits, so the result
    // also fits an int.
    uint32_t Next() {
        mSeed = mSeed * 1103515245u + 12345u;
        return (mSeed >> 8) & 0xFFFFFF;
    }
    // Gives 0 to n - 1. An n of zero or less returns 0 without a draw, which avoids a division by
    // zero.
    int Below(int n) { return n > 0 ? int(Next() % uint32_t(n)) : 0; }
    // Counts only balls whose state is in play, so a captive ball does not count. Empty slots are
    // tested first and skipped.
    int BallsInPlay() {
        int n = 0;
        for (int i = 0; i < table->mBallCount; ++i) n += table->mBalls[i] && table->mBalls[i]->mState == kPBBallInPlay;
        return n;
    }
    void Run() {
        gNumPlayers = 1 + Below(2);
        Start(gNumPlayers);
        int framesInPlay = 0;
        for (int f = 0; f < 600; ++f) {
            // One roll picks at most one action, because the ranges do not overlap: 0 to 39 a
            // switch, 40 to 49 the flippers, 50 and 51 a drain, 55 to 69 the end of a callout, 70
            // the sound. A roll of 52 to 54 or above 70 leaves the frame without input.
            const int roll = Below(100);
            if (roll < 40) table->SetSwitch(Below(101), 1);
            if (roll >= 40 && roll < 50) table->SetFlipperButtons(Below(2), Below(2), 0, 0);
            if (roll >= 50 && roll < 52 && BallInPlay()) Drain();
            if (roll >= 55 && roll < 70) EndCallout();
            if (roll == 70) table->SetSoundActive(Below(2));
            // With no game on, each frame has about one chance in ten to start one. The draw
            // happens only then, so the later random sequence depends on how the games went.
            if (table->mGameState == kPBGameNone && Below(10) == 0) Start(1 + Below(2));
            Frames(1);
            // No ball is lost: while a ball is in play after its light show, one is on the table
            // or the next one is on its way.
            if (table->mGameState == kPBGameBallInPlay && mirendal::gModule.ballStartDelay == 0 &&
                !table->mCalloutFollowUp && !gGamePaused) {
                // A fatal assertion leaves Run at the first bad frame, so one lost ball is
                // reported once with its frame and not again for the rest of the run.
                ASSERT_GT(BallsInPlay(), 0) << "frame " << f;
            }
            framesInPlay += BallsInPlay() > 0;
        }
        // The check in the loop is conditional and would pass if no ball ever came into play.
        // Needing at least 61 of the 600 frames with a ball rules that out.
        EXPECT_GT(framesInPlay, 60) << "the run played";
    }
    // A fixed seed, so a run that makes the same calls draws the same numbers and a failing frame
    // can be reached again.
    uint32_t mSeed = 50;
};

struct MirendalSmoke {
    using Table = CPBTableMirendal;
};

// The fixture of a case: the shared ROM-table run, or Mirendal's.
template <class Case> struct SmokeOf {
    using Fixture = RomSmoke<Case>;
};
// Without this specialization Mirendal would get RomSmoke, whose run wants the rows its case does
// not have.
template <> struct SmokeOf<MirendalSmoke> {
    using Fixture = MirendalSmokeRun<MirendalSmoke>;
};

template <class Case> class GottliebSmoke : public SmokeOf<Case>::Fixture {};
using Cases = ::testing::Types<HeskarraSmoke, MirendalSmoke, WynholmSmoke, IvorstaneSmoke, AshvennaSmoke,
                               BrackenfoldSmoke, MondrasseSmoke, UlverwickSmoke, PlimvarrSmoke,
                               GlimmerholtSmoke, BrenfallowSmoke, YarrowindSmoke, ThistlegateSmoke,
                               SamvreySmoke, DrosselmaySmoke, HeatherwickSmoke>;
// A new case struct runs only once it is listed in Cases.
TYPED_TEST_SUITE(GottliebSmoke, Cases);

TYPED_TEST(GottliebSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    // Run is found through the case's fixture, so this one body starts either kind of run.
    this->Run();
}

} // namespace gottlieb_smoke
