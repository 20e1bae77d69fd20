// Westeray against the stand-in library: its start (the muted warm-up, the switches it closes),
// what goes over each frame (lamps with their fading, coils and the solenoid-18 sound, flipper
// coils, scores, goals, the game-over watch), lamp 140's colour index and the coloured lights,
// and the class factory's classes of the three tables of the outside libraries.

#include "ExtTableRig.h"

#include "emu/core/EmuSwitches.h"
#include "menus/TableCatalogue.h"
#include "menus/TableClassFactory.h"
#include "tables/nonrom/Fallowmere.h"
#include "tables/nonrom/Orrisford.h"
#include "tables/nonrom/Westeray.h"

#include <string>

namespace westeray_test {

using namespace ext_table_rig;

class WesterayTest : public ExtTableRig {};

TEST_F(WesterayTest, TheFactoryMakesEachTableOfAnOutsideLibraryAsItsClass) {
    TableFactory_ClearClasses();
    RegisterTableClasses();
    struct Case {
        int id;
        const char* cls;
        int currentId;
    };
    // Ids 105 and 91 share a class with 89 and 85: the table keeps the id it was asked for, while
    // gCurrentTableId takes the shared one.
    for (const Case& c : {Case{89, "CPBTableWesteray", 89}, Case{105, "CPBTableWesteray", 89},
                          Case{85, "CPBTableOrrisford", 85}, Case{91, "CPBTableOrrisford", 85},
                          Case{102, "CPBTableFallowmere", 102}}) {
        EXPECT_STREQ(GetTableClassName(c.id), c.cls);
        CPBTable* table = TableFactory_Create(c.id);
        ASSERT_NE(table, nullptr) << c.id;
        EXPECT_STREQ(table->GetClassName(), c.cls);
        EXPECT_EQ(table->mTableId, c.id);
        EXPECT_EQ(gCurrentTableId, c.currentId) << c.id;
        char reason[512] = {};
        EXPECT_EQ(TableFactory_ClassReady(c.id, reason, sizeof reason), 0) << "no library here";
        // The library as this system names it, and where it goes.
        std::string file = static_cast<CPBExtLibraryTable*>(table)->mProfile.bridge->libraryFile;
        // Drops the four characters of the extension and adds the prefix and suffix of a shared
        // object, so HalvardWesteray.dll would become libHalvardWesteray.so.
        file = "lib" + file.substr(0, file.size() - 4) + ".so";
        // The text searched for stops at the bracket because the folder after it depends on where
        // the tests run.
        EXPECT_NE(std::string(reason).find("the library " + file + ", which is not in the program's folder ("),
                  std::string::npos)
            << reason;
        delete table;
    }
    TableFactory_ClearClasses();
}

TEST_F(WesterayTest, WithoutItsLibraryEachTablePlaysDarkAndSilent) {
    // The trace is cleared for each table so that the load failure found later belongs to this
    // run. gCurrentTable is set before the start and nulled after the delete, so it is not left
    // pointing at freed memory.
    auto run = [this](CPBExtLibraryTable* table, const char* file) {
        mTrace.Clear();
        table->mEmulated = 1;
        gCurrentTable = table;
        // StartTable is called through the concrete class, so the cast that succeeds picks the
        // branch that runs.
        if (auto* w = dynamic_cast<CPBTableWesteray*>(table)) {
            EXPECT_EQ(w->StartTable(), 1);
        }
        if (auto* o = dynamic_cast<CPBTableOrrisford*>(table)) {
            EXPECT_EQ(o->StartTable(), 1);
        }
        if (auto* f = dynamic_cast<CPBTableFallowmere*>(table)) {
            EXPECT_EQ(f->StartTable(), 1);
        }
        EXPECT_NE(mTrace.Text().find(std::string("Failed to load DLL |") + file + "|"), std::string::npos)
            << file;
        for (int i = 0; i < 10; ++i) {
            EmuHW.Step();
            table->PollGoal();
            ExtBridge_DetectGameState(table);
        }
        for (uint8_t byte : EMUIO.Lamps) EXPECT_EQ(byte, 0);
        for (uint8_t byte : EMUIO.Solenoids) EXPECT_EQ(byte, 0);
        // A goal bit recorded for one of the three tables would survive the OR, so one comparison
        // covers them all.
        EXPECT_EQ(*CPBSaveData::Goals(89) | *CPBSaveData::Goals(85) | *CPBSaveData::Goals(102), 0u);
        EXPECT_EQ(Westeray_ColourIndex(), 0);
        EXPECT_EQ(Orrisford_ColourIndex(), 0);
        EXPECT_EQ(table->Shutdown(), 1);
        delete table;
        gCurrentTable = nullptr;
    };
    run(new CPBTableWesteray(89), "HalvardWesteray.dll");
    run(new CPBTableOrrisford(85), "HalvardOrrisford.dll");
    run(new CPBTableFallowmere(102), "HalvardFLW.dll");
}

TEST_F(WesterayTest, StartsItsLibraryWarmsItUpMutedAndClosesItsSwitches) {
    CPBTableWesteray* table = Start<CPBTableWesteray>(105);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(gCurrentTableId, 89);
    EXPECT_EQ(s->initCalls, 1);
    // Equal counts show that the whole warm-up ran muted; lastMute at 0 then shows that the sound
    // was turned back on.
    EXPECT_EQ(s->stepCalls, 300);
    EXPECT_EQ(s->stepsWhileMuted, 300);
    EXPECT_EQ(s->lastMute, 0);
    EXPECT_EQ(s->volumes[3], 33);
    EXPECT_EQ(s->persistentCalls, 0) << "no persistent data at Init";
    // The matrix is read after a step because the step carries the switch bits over. Bit n lands
    // in row n / 16, column n % 16, so switch 17, which is bit 16, is matrix[1][0]; a closed
    // switch reads 0.
    EmuHW.Step();
    // Logical switches 9 and 17..22 are bits 8 and 16..21, handed over inverted.
    EXPECT_EQ(s->matrix[0][8], 0);
    EXPECT_EQ(s->matrix[0][7], 1);
    for (int index = 0; index < 6; ++index) EXPECT_EQ(s->matrix[1][index], 0) << index;
    EXPECT_EQ(s->matrix[1][6], 1);
    // Cabinet buttons write their bit directly; the flipper buttons bits 72..78.
    table->SetCabinetButton(40, 1);
    // Flipper bits 72, 74 and 76 arrive in the dedicated row at columns 8, 10 and 12. The pressed
    // first and third buttons read 0 and the released second reads 1, while cabinet button 40 is
    // row 2, column 8 of the matrix.
    table->SetFlipperButtons(1, 0, 1, 0);
    EmuHW.Step();
    EXPECT_EQ(s->matrix[2][8], 0);
    EXPECT_EQ(s->dedicated[0][8], 0);
    EXPECT_EQ(s->dedicated[0][10], 1);
    EXPECT_EQ(s->dedicated[0][12], 0);
}

TEST_F(WesterayTest, EachStepBringsLampsCoilsAndScoresAndTheFrameGoalsAndGameOver) {
    CPBTableWesteray* table = Start<CPBTableWesteray>(89);
    ASSERT_NE(s, nullptr);
    // The first index is the column and the second the row of eight: 5 * 8 + 3 is lamp 43, and 15
    // * 8 + 2 is lamp 122.
    s->lampOn[3][5] = 1;      // lamp 43, a dim row
    s->lampOn[2][15] = 1;     // lamp 122, a bright row
    s->coilsNextStep[17] = 1; // solenoid 18
    s->coilsNextStep[14] = 1;
    s->scores[0] = 123456;
    EmuHW.Step();
    EXPECT_TRUE(LampBit(43));
    EXPECT_TRUE(LampBit(122));
    EXPECT_EQ(ExtLampColours[43].intensity, 32);
    EXPECT_EQ(ExtLampColours[122].intensity, 127);
    EXPECT_EQ(EMUIO.PlayerScores[0].Value(), 123456u);
    EXPECT_EQ(Played((RSID(5087) << 16) | 17), 1) << "solenoid 18 turned on";
    int f[4] = {0, 0, 0, 0};
    // All four values go in as 0 and no button was pressed, so the 1 that comes back in f[0] is
    // written by the filter from the coils of the last step.
    table->FilterFlipperButtons(&f[0], &f[1], &f[2], &f[3]);
    EXPECT_EQ(f[0], 1);
    EXPECT_EQ(f[1] + f[2] + f[3], 0);
    s->lampOn[3][5] = s->lampOn[2][15] = 0;
    EmuHW.Step();
    EXPECT_FALSE(LampBit(43));
    EXPECT_EQ(ExtLampColours[43].intensity, 0) << "a dim row goes dark in one step";
    EXPECT_EQ(ExtLampColours[122].intensity, 123) << "a bright row fades by 4";
    EXPECT_EQ(Played((RSID(5087) << 16) | 17), 1) << "nothing when it turns off";

    // One goal is asked a frame; the machine's game over ends the game once.
    s->goals[2] = 1;
    // Ten polls go far enough to reach goal 2 without asking it twice; its answer sets bit 2 of
    // the saved goals word.
    for (int i = 0; i < 10; ++i) table->PollGoal();
    EXPECT_EQ(s->goalQueries[2], 1);
    EXPECT_TRUE(*CPBSaveData::Goals(89) >> 2 & 1u);
    gGameRunning = 1;
    table->mGameEndPending = 1; // a game runs
    s->gameOver = 1;
    ExtBridge_DetectGameState(table);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(gGameRunning, 0);
    // The library withdraws its signal but MachineGameOver is not cleared here, so the game
    // restarted by hand must be left running.
    s->gameOver = 0;
    gGameRunning = 1;
    ExtBridge_DetectGameState(table);
    EXPECT_EQ(gGameRunning, 1) << "no second end while the latch stays set";
}

TEST_F(WesterayTest, LampOneFortyGivesTheColourIndexAndLightsFromRow108TakeTheirLampsColour) {
    // Make leaves the table unstarted, so the lights and the flasher's own colour are in place
    // when StartTable runs.
    CPBTableWesteray* table = Make<CPBTableWesteray>(89);
    PBLightRecord& flasher = AddLight(kPBLightFlasher, 120);
    PBLightRecord& early = AddLight(kPBLightLamp, 100);
    flasher.colour = {0.5f, 1.0f, 1.0f};
    ASSERT_EQ(table->StartTable(), 1);
    struct Case {
        int8_t r, g, b;
        bool lit;
        int index;
    };
    // An unlit lamp gives 0 whatever colour it holds. Low values still count: 0, 0, 5 gives 4 and
    // 7, 7, 7 gives 7. Components are signed, and a lone negative one gives 0.
    for (const Case& c : {Case{100, 40, 0, true, 8}, Case{40, 100, 0, true, 3}, Case{100, 40, 0, false, 0},
                          Case{0, 0, 5, true, 4}, Case{7, 7, 7, true, 7}, Case{-3, 0, 0, true, 0}}) {
        s->lampRgb[17][4][0] = c.r;
        s->lampRgb[17][4][1] = c.g;
        s->lampRgb[17][4][2] = c.b;
        s->lampOn[4][17] = c.lit ? 1 : 0;
        EmuHW.Step();
        // The casts make the message print numbers, since an int8_t would stream as a character.
        EXPECT_EQ(Westeray_ColourIndex(), c.index) << int(c.r) << "," << int(c.g);
    }
    s->lampRgb[15][0][0] = 64;
    s->lampRgb[15][0][1] = -128;
    s->lampRgb[15][0][2] = 32;
    s->lampRgb[12][4][0] = 127;
    EmuHW.Step();
    table->ColourLights();
    // Each component is the light's own colour times the lamp's value over 128: 0.5 * 64 / 128 is
    // 0.25, and 1.0 * -128 / 128 is -1.0, with no clamp at zero. Lamp 120 is row 15, column 0.
    EXPECT_FLOAT_EQ(flasher.colour.x, 0.25f);
    EXPECT_FLOAT_EQ(flasher.colour.y, -1.0f);
    EXPECT_FLOAT_EQ(flasher.colour.z, 0.25f);
    EXPECT_FLOAT_EQ(early.colour.x, 1.0f) << "lights below 108 keep their colour";
}

} // namespace westeray_test
