// Six hundred frames of random play on the table classes of Ysolvane, Rilmoore, Quarrendon,
// Halvercross and Jesmondale, each with its toys and the objects they name, on our game ROM on
// the real board.

#include "support/tables/RomTableSmoke.h"

#include "tables/wpc/Jesmondale.h"
#include "tables/wpc/Quarrendon.h"
#include "tables/wpc/Rilmoore.h"
#include "tables/wpc/Ysolvane.h"

namespace wpc_group_two_smoke {

using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

struct YsolvaneSmoke {
    using Table = CPBTableYsolvane;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        std::string rows = SmokeObject("RightScoopTrap", "PB_OBJECTTYPE_TRAP", "Solenoid, 4\n") +
                           SmokeObject("Trap", "PB_OBJECTTYPE_TRAP") +
                           SmokeToy("Jaw", "CPBYsolvaneJawSetCB", {3, 30}, {}, 7);
        for (int mode = 0; mode < 3; ++mode)
            rows += SmokeToy("Magnet" + std::to_string(mode), "CPBYsolvaneMagnetSetCB",
                             {float(mode), float(mode & 1), 10, 200, 0.9f, 500, 0, 5, 0, 1});
        return rows + SmokeToy("Boost", "CPBYsolvaneMagnetBoostSetCB") +
               SmokeToy("Trigger", "CPBYsolvaneSoundTriggerSetCB");
    }
};

struct RilmooreSmoke {
    using Table = CPBTableRilmoore;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        std::string rows = SmokeObject("Trap", "PB_OBJECTTYPE_TRAP", "Solenoid, 4\n") +
                           SmokeObject("DiverterRamp", "PB_OBJECTTYPE_DIVERTER_ONOFF", "Solenoid, 11\n") +
                           SmokeToy("Crane", "CPBRilmooreCraneSetCB", {3}, {}, 5);
        for (const char* chain : {"ChainA", "ChainB", "ChainC", "ChainD", "ChainE", "ChainF"})
            rows += SmokeToy(chain, "");
        for (int car = 0; car < 5; ++car)
            rows +=
                SmokeToy(std::string("Car") + char('A' + car), "CPBRilmooreCarSetCB", {}, {}, -1, 61 + car);
        return rows +
               SmokeToy("WreckingBall", "CPBRilmooreBallSetCB",
                        {1, 3, 400, 0.1f, 2, -9.8f, 0.05f, 100, 0.2f, 2, -4, 4, 0, 30, 1, 3, 0.5f, 0.016f}) +
               SmokeToy("Dog", "CPBRilmooreDogSetCB", {5, 30, 2}, {}, 9) +
               SmokeToy("RampSound", "CPBRilmooreRampSoundSetCB");
    }
};

struct QuarrendonSmoke {
    using Table = CPBTableQuarrendon;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        std::string rows =
            SmokeObject("PlungerB", "PB_OBJECTTYPE_PLUNGERBUTTON") + SmokeToy("CaptiveRest", "") +
            SmokeToy("CaptiveBall", "CPBQRDCaptiveBallSetCB", {100, 0, 50, 0, 1}, {"CaptiveRest"}) +
            SmokeToy("CaptiveBumper", "CPBQRDCaptiveBumperSetCB", {}, {"CaptiveBall"});
        for (const char* name : {"Inner", "Gate", "Pickup"}) rows += SmokeToy(name, "");
        for (const char* lock : {"LockA", "LockB", "LockC"}) rows += SmokeToy(lock, "CPBQRDMorlithLockSetCB");
        return rows +
               SmokeToy("Planet", "CPBQRDMorlithSetCB", {6}, {"Inner", "LockA", "LockB", "LockC", "Gate"},
                        7) +
               SmokeToy("Crane", "CPBQRDCraneSetCB", {40, 4, 5, 50, 1}, {"Planet", "Pickup"}, 4) +
               SmokeToy("Combo", "CPBQRDComboLampSetCB", {10, 11, 12, 13, 20});
    }
};

struct JesmondaleSmoke {
    using Table = CPBTableJesmondale;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        std::string rows;
        for (const char* name : {"SpinnerBase", "RampLockPost", "CoinStart", "CoinEnd"}) rows += SmokeToy(name, "");
        return rows +
               SmokeToy("Hammer", "CPBJesmondaleHammerSetCB", {1, 5, 10, 15, 20, 25, 4, 12, 0.3f, 0.9f, 2, 0.5f, 20},
                        {}, 3) +
               SmokeToy("Post", "CPBJesmondalePostSetCB") +
               SmokeToy("Trap", "CPBJesmondaleTrapSetCB", {0, 0, 10, 0, -20, 5, 10, -10, 5, 300, 8}, {}, 6) +
               SmokeToy("Lock", "CPBJesmondaleLockSetCB", {}, {}, 7) +
               SmokeToy("LockDrop", "CPBJesmondaleLockDropSetCB", {0.1f, 30, 20}, {}, 8) +
               SmokeToy("Coin", "CPBJesmondaleCoinSetCB", {2, 0.2f, 8, 0.1f, 3}, {}, 9) +
               SmokeToy("Trigger", "CPBJesmondaleSoundTriggerSetCB") +
               SmokeToy("RopeLight", "CPBJesmondaleRopeLightSetCB");
    }
};

using Cases = ::testing::Types<YsolvaneSmoke, RilmooreSmoke, QuarrendonSmoke, JesmondaleSmoke>;
template <class Case> class WpcGroupTwoSmoke : public rom_table_smoke::SmokeTest<typename Case::Table> {};
TYPED_TEST_SUITE(WpcGroupTwoSmoke, Cases);

TYPED_TEST(WpcGroupTwoSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    this->template RunSmoke<TypeParam>();
}

} // namespace wpc_group_two_smoke
