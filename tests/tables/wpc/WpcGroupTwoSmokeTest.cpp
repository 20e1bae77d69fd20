// Six hundred frames of random play on the table classes of Ysolvane, Rilmoore, Quarrendon,
// Halvercross and Jesmondale, each with its toys and the objects they name, on our game ROM on
// the real board.

#include "support/tables/RomTableSmoke.h"

#include "support/tables/HalvercrossFrames.h"
#include "tables/wpc/Halvercross.h"
#include "tables/wpc/Jesmondale.h"
#include "tables/wpc/Quarrendon.h"
#include "tables/wpc/Rilmoore.h"
#include "tables/wpc/Ysolvane.h"

namespace wpc_group_two_smoke {

using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

// The Table alias chooses the fixture's base class, and RunSmoke gets the struct itself for the
// rest. The struct and the Cases alias sit in a namespace of their own, so the same alias in
// another test source does not clash.
struct YsolvaneSmoke {
    using Table = CPBTableYsolvane;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // RightScoopTrap carries a Solenoid line of its own, while Trap is made without extra
        // text. The first + already gives a string, to which the loop below appends.
        std::string rows = SmokeObject("RightScoopTrap", "PB_OBJECTTYPE_TRAP", "Solenoid, 4\n") +
                           SmokeObject("Trap", "PB_OBJECTTYPE_TRAP") +
                           SmokeToy("Jaw", "CPBYsolvaneJawSetCB", {3, 30}, {}, 7);
        // The loop makes Magnet0, Magnet1 and Magnet2. Their first two numbers are 0, 0, then 1,
        // 1, then 2, 0, since mode & 1 is set for the odd mode only. The float casts are required:
        // mode is not a constant, and a braced list refuses a narrowing conversion from int.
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
        // The six chains are written one by one, and no list of names in the rows below refers to
        // them.
        for (const char* chain : {"ChainA", "ChainB", "ChainC", "ChainD", "ChainE", "ChainF"})
            rows += SmokeToy(chain, "");
        // The loop makes CarA to CarE with 61 to 65 as the last argument. The std::string around
        // "Car" matters, since a literal plus a char would be pointer arithmetic, and the char
        // cast turns the int sum back into a letter.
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
        // The captive rows form a chain by name: CaptiveBall refers to CaptiveRest, and
        // CaptiveBumper refers to CaptiveBall. Renaming one means changing the list that mentions
        // it.
        std::string rows =
            SmokeObject("PlungerB", "PB_OBJECTTYPE_PLUNGERBUTTON") + SmokeToy("CaptiveRest", "") +
            SmokeToy("CaptiveBall", "CPBQRDCaptiveBallSetCB", {100, 0, 50, 0, 1}, {"CaptiveRest"}) +
            SmokeToy("CaptiveBumper", "CPBQRDCaptiveBumperSetCB", {}, {"CaptiveBall"});
        for (const char* name : {"Inner", "Gate", "Pickup"}) rows += SmokeToy(name, "");
        // The locks have a callback of their own, unlike Inner, Gate and Pickup, and are also
        // listed by Planet below.
        for (const char* lock : {"LockA", "LockB", "LockC"}) rows += SmokeToy(lock, "CPBQRDMorlithLockSetCB");
        // Planet lists five objects from the rows above, and Crane in turn lists Planet, so each
        // name is written before the row that uses it.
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
        // These four names appear in no list of the rows below; Hammer, Trap, Lock, LockDrop and
        // Coin all pass an empty one.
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

struct HalvercrossSmoke {
    using Table = CPBTableHalvercross;
    static constexpr bool kRealMachine = true;
    // This is the only case of this file with resources of its own. The frames come from a shared
    // header, so the on-board test can load the same ones.
    static std::map<RSID, std::string> Resources() { return halvercross_frames::Resources(); }
    static std::string Rows() {
        std::string rows = SmokeObject("TroughTrap", "PB_OBJECTTYPE_TRAP", "Solenoid, 5\n") +
                           SmokeObject("PopperTrap", "PB_OBJECTTYPE_TRAP") +
                           SmokeObject("UpKicker", "PB_OBJECTTYPE_TRAP") +
                           SmokeObject("TroughTrapB", "PB_OBJECTTYPE_TRAP") +
                           SmokeToy("Skyrnell", "CPBHVCSkyrnellSetCB", {20, 100});
        // The array's size and the loop's bound are both 9 and must change together: a name
        // missing here would leave a null pointer for the loop to pass on.
        const char* boss[9] = {"KetrionA", "KetrionB", "KetrionC", "TiberlakA", "TiberlakB",
                               "TiberlakC", "TeomraA",  "TeomraB",  "TeomraC"};
        // The last argument depends on the letter only: i % 3 gives 38 for the A targets, 68 for B
        // and 98 for C, so KetrionA, TiberlakA and TeomraA share 38.
        for (int i = 0; i < 9; ++i)
            rows += SmokeToy(boss[i], "CPBHVCBossTargetSetCB", {40, 8}, {}, -1, 38 + 30 * (i % 3));
        for (const char* name : {"ColTroughA", "ColTroughB", "ColTroughC", "Magnet"}) rows += SmokeToy(name, "");
        // Both optos refer to the same Magnet and differ in their first number, 61 against 0. The
        // two doors likewise differ only in theirs, 0 for left and 1 for right.
        rows += SmokeToy("MagnetOptoA", "CPBHVCMagnetOptoSetCB", {61, 300}, {"Magnet"}) +
                SmokeToy("ForceFieldMagnetOpto", "CPBHVCMagnetOptoSetCB", {0, 300}, {"Magnet"}) +
                SmokeToy("OmbrelDoor_Left", "CPBHVCOmbrelDoorSetCB", {0, 60, -0.1f, 0.8f}) +
                SmokeToy("OmbrelDoor_Right", "CPBHVCOmbrelDoorSetCB", {1, 60, -0.1f, 0.8f}) +
                SmokeToy("StandUpController", "CPBHVCControllerSetCB", {500}) +
                SmokeToy("TrapDoorA", "CPBHVCTrapDoorSetCB", {10, 5, 30}) +
                SmokeToy("Vostrel", "CPBHVCVostrelSetCB", {45, 57}, {}, 20) +
                SmokeToy("PopBumperArmA", "CPBHVCPopBumperSetCB", {0, 20, -0.2f, 0.7f}, {}, 11);
        for (const char* name : {"SoundTriggerOmbrel", "SoundTriggerLeftInlane", "SoundTriggerTargetC",
                                 "SoundTriggerRiver", "SoundTriggerUpKicker"})
            rows += SmokeToy(name, "CPBHVCSoundTriggerSetCB");
        // This trigger uses the callback of the five above but passes a number, 4, so it cannot
        // join their loop.
        return rows + SmokeToy("SoundTriggerPlungeLoop", "CPBHVCSoundTriggerSetCB", {4});
    }
};

using Cases = ::testing::Types<YsolvaneSmoke, RilmooreSmoke, QuarrendonSmoke, JesmondaleSmoke, HalvercrossSmoke>;
template <class Case> class WpcGroupTwoSmoke : public rom_table_smoke::SmokeTest<typename Case::Table> {};
// The suite's name differs from that of the third group because Google Test keeps suite names in
// one space for the whole program, whatever the namespace.
TYPED_TEST_SUITE(WpcGroupTwoSmoke, Cases);

TYPED_TEST(WpcGroupTwoSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    // TypeParam is one case struct, and RunSmoke is a template member of a dependent base, hence
    // both this-> and template.
    this->template RunSmoke<TypeParam>();
}

} // namespace wpc_group_two_smoke
