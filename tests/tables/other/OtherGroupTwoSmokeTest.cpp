// Six hundred frames of random play on the table classes of Millbrecken, Lumbreck, Kingsvarrow,
// Abbotsreach, Vorlisse, Ustavel, Lambrecourt, Morvane and Fenwarrick (no ROM: its game runs in
// code), with the objects they name, on empty ROM images whose machine step writes nothing.

#include "support/tables/RomTableSmoke.h"

#include "tables/other/Abbotsreach.h"
#include "tables/other/Fenwarrick.h"
#include "tables/other/Kingsvarrow.h"
#include "tables/other/Lambrecourt.h"
#include "tables/other/Lumbreck.h"
#include "tables/other/Millbrecken.h"
#include "tables/other/Morvane.h"
#include "tables/other/Ustavel.h"
#include "tables/other/Vorlisse.h"

namespace other_group_two_smoke {

using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

struct MillbreckenSmoke {
    using Table = CPBTableMillbrecken;
    static constexpr bool kRealMachine = false;
    static std::string Rows() { return SmokeObject("TrapA", "PB_OBJECTTYPE_TRAP", "Solenoid, 5\n"); }
};
struct LumbreckSmoke : MillbreckenSmoke {
    using Table = CPBTableLumbreck;
};
struct VorlisseSmoke : MillbreckenSmoke {
    using Table = CPBTableVorlisse;
};
// The two-place trough's second ball waits in the outhole.
struct KingsvarrowSmoke {
    using Table = CPBTableKingsvarrow;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        return SmokeObject("Ball_Drain", "PB_OBJECTTYPE_BALLDRAIN", "Solenoid, 6\n") +
               SmokeToy("DropTargetA", "");
    }
};
struct AbbotsreachSmoke : KingsvarrowSmoke {
    using Table = CPBTableAbbotsreach;
};
struct LambrecourtSmoke {
    using Table = CPBTableLambrecourt;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        return SmokeToy("Playfield", "") + SmokeToy("FrontGate", "CPBLambrecourtGateFrontSetCB") +
               SmokeToy("DiverterGate", "CPBLambrecourtDiverterGateSetCB", {}, {"FrontGate"}) +
               SmokeToy("Flashers", "CPBLambrecourtFlasher1SetCB");
    }
};
struct MorvaneSmoke {
    using Table = CPBTableMorvane;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // The plate fires with solenoid 15, which hands it the ball of the upper queue.
        return SmokeToy("Plate", "CPBMorvaneMetalPlateSetCB", {0, 5, 0, 200}, {}, 15) +
               SmokeToy("CaptiveBallLocation", "") +
               SmokeToy("CaptiveBallBack", "CPBMorvaneCaptiveBallSetCB", {10, 0, 5, 0}) +
               SmokeToy("CaptiveBumper", "CPBMorvaneCaptiveBumperSetCB") +
               SmokeToy("Lights", "CPBMorvaneLightSequenceSetCB", {0});
    }
    static int Aside(const CPBTableMorvane& table) { return table.BallsAside(); }
};

// Morvane's machine hands the served ball to the player through the upper queue and solenoid 15:
// the run fires solenoid 15 whenever a ball waits there, as the machine would, and plays as the others.
class MorvaneSmokeRun : public rom_table_smoke::SmokeTest<CPBTableMorvane> {
protected:
    void Run(int frames = 600) {
        this->balls = 2;
        PBObjects_Register();
        ASSERT_EQ(LoadClass(MorvaneSmoke::Rows()), 1) << mTrace.Text();
        UseTimeline();
        mServeBalls = true;
        NewGame();
        int framesInPlay = 0;
        for (int f = 0; f < frames; ++f) {
            Stir();
            if (T()->mUpper.BallCount > 0 && !T()->mHeldBall) {
                mTable->OnSolenoid(15, 1);
                mTable->OnSolenoid(15, 0);
            }
            Frames(1);
            ASSERT_EQ(BallsCounted() + MorvaneSmoke::Aside(*T()), mTable->mBallCount) << "frame " << f;
            framesInPlay += BallsOnTheTable() > 0;
        }
        EXPECT_GT(framesInPlay, frames / 10) << "the run played: balls were on the table";
    }
};

TEST_F(MorvaneSmokeRun, PlaysSixHundredFramesWithoutLosingABall) {
    Run();
}
struct UstavelSmoke {
    using Table = CPBTableUstavel;
    static constexpr bool kRealMachine = false;
    static std::string Rows() { return SmokeToy("MagnetA", "") + SmokeToy("MagnetB", ""); }
};

// A game in code keeps its drained balls off the table and out of the trough until it launches
// them again: they count aside.
struct FenwarrickSmoke {
    using Table = CPBTableFenwarrick;
    static constexpr bool kRealMachine = false;
    static std::string Rows() { return SmokeObject("Cabinet_Backglass", "PB_OBJECTTYPE_VISUAL"); }
    static int Aside(const CPBTableFenwarrick& table) {
        int free = 0;
        for (int i = 0; i < table.mBallCount && i < kPBTableBalls; ++i)
            free += table.mBalls[i] && table.mBalls[i]->mState == kPBBallNone;
        return free > table.mTrough.BallCount ? free - table.mTrough.BallCount : 0;
    }
};

using Cases = ::testing::Types<MillbreckenSmoke, LumbreckSmoke, KingsvarrowSmoke, AbbotsreachSmoke,
                               VorlisseSmoke, UstavelSmoke, LambrecourtSmoke, FenwarrickSmoke>;
template <class Case> class OtherGroupTwoSmoke : public rom_table_smoke::SmokeTest<typename Case::Table> {};
TYPED_TEST_SUITE(OtherGroupTwoSmoke, Cases);

TYPED_TEST(OtherGroupTwoSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    this->template RunSmoke<TypeParam>();
}

} // namespace other_group_two_smoke
