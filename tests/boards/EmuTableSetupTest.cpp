#include "boards/WpcFixture.h"

#include "emu/chips/I8255.h"
#include "emu/chips/M6821.h"
#include "engine/ResourceArchive.h"
#include "support/TestBoards.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

bool In(std::initializer_list<int> ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The families of the table ids, as the machine set-up's dispatch lists them.
EmuFamily ExpectedFamily(int id) {
    if (In({4,  11, 12, 13, 14, 18, 19, 20, 21, 22, 23, 25, 27, 31, 32, 34, 40, 42, 45,
            49, 50, 52, 53, 58, 59, 61, 66, 68, 72, 73, 75, 82, 83, 84, 86, 90, 107},
           id))
        return EmuFamily::Wpc;
    if (In({15, 16, 55, 62}, id)) return EmuFamily::Corvexa;
    if (In({46}, id)) return EmuFamily::Ravelmark;
    if (In({1}, id)) return EmuFamily::Sys6;
    if (In({3, 109}, id)) return EmuFamily::Sys7;
    if (In({5, 9}, id)) return EmuFamily::Sys9;
    if (In({2, 6, 7, 28, 29, 51, 54, 57, 60, 65, 70, 101, 114}, id)) return EmuFamily::Sys11;
    if (In({36, 67, 88, 106, 108}, id)) return EmuFamily::Mpu35;
    if (In({17, 33, 37, 38, 39, 63, 74, 94}, id)) return EmuFamily::GSys80;
    if (In({44, 47, 48, 56, 77, 87, 97, 100, 110}, id)) return EmuFamily::GSys3;
    if (In({41, 64, 80}, id)) return EmuFamily::DataEast;
    if (In({98, 113}, id)) return EmuFamily::AlvinG;
    if (In({79, 85, 89, 91, 92, 93, 99, 102, 103, 104, 105}, id)) return EmuFamily::OutsideLibrary;
    return EmuFamily::None;
}

// What the WPC rows of the set-up give each table: variant, revision, sound-board revision,
// ROM KiB, score bytes, status text.
struct WpcExpected {
    int id, variant, revision, sound, romKiB, scoreBytes, statusText;
};
const WpcExpected kWpc[] = {
    {4, 1, 1, 3, 256, 5, 0x385},    {11, 6, 6, 17, 512, 6, 0x326}, {12, 6, 6, 16, 512, 5, 0x326},
    {13, 6, 6, 16, 512, 6, 0x326},  {14, 1, 1, 1, 128, 5, 0x380},  {18, 5, 5, 2, 512, 5, 0x326},
    {19, 6, 6, 16, 1024, 5, 0x326}, {20, 3, 3, 1, 512, 5, 0x386},  {21, 6, 6, 16, 1024, 5, 0x326},
    {22, 3, 3, 2, 512, 6, 0x326},   {23, 6, 6, 16, 512, 6, 0x326}, {25, 6, 6, 16, 1024, 5, 0x326},
    {27, 6, 6, 16, 512, 6, 0x326},  {31, 6, 6, 16, 512, 5, 0x326}, {32, 4, 4, 1, 512, 6, 0x386},
    {34, 3, 3, 1, 512, 5, 0x386},   {40, 3, 3, 1, 512, 5, 0x386},  {42, 6, 6, 16, 512, 5, 0x35C},
    {45, 2, 2, 3, 512, 5, 0x386},   {49, 3, 3, 1, 512, 5, 0x326},  {50, 3, 3, 1, 512, 5, 0x386},
    {52, 6, 6, 16, 512, 6, 0x326},  {53, 6, 6, 16, 512, 6, 0x326}, {58, 3, 3, 1, 512, 5, 0x386},
    {59, 3, 3, 1, 512, 5, 0x326},   {61, 3, 3, 1, 256, 5, 0x383},  {66, 6, 5, 16, 512, 6, 0x326},
    {68, 5, 5, 16, 512, 6, 0x326},  {72, 5, 5, 2, 512, 6, 0x326},  {73, 4, 4, 1, 512, 5, 0x386},
    {75, 2, 2, 3, 256, 5, 0x323},   {82, 3, 3, 1, 512, 5, 0x326},  {83, 2, 2, 3, 512, 5, 0x386},
    {84, 2, 2, 3, 512, 5, 0x386},   {86, 5, 5, 16, 512, 5, 0x326}, {90, 3, 3, 1, 512, 5, 0x326},
    {107, 5, 5, 16, 512, 6, 0x386},
};

// A table module's hooks, registered for every table so that the set-up's choice shows.
void ModuleBank0(int) {}
void ModuleBank2(int) {}
void ModuleBank3(int) {}
void ModuleAux(int) {}
int ModuleChannelStop(int) {
    return 1;
}
void ModuleDebugDraw() {}
const EmuSoundReplyScript kModuleScripts[] = {{5, {20, 1, -1, -1}}, {0, {}}};

int gEnabled;

} // namespace

class EmuTableSetupTest : public WpcTest {
protected:
    void SetUp() override {
        WpcTest::SetUp();
        gEnabled = 0;
        gBoardTableLink.SetTableEnabled = [] { ++gEnabled; };
        BoardModuleHooks hooks = {};
        hooks.SolenoidBank[0] = ModuleBank0;
        hooks.SolenoidBank[1] = ModuleBank0;
        hooks.SolenoidBank[2] = ModuleBank2;
        hooks.SolenoidBank[3] = ModuleBank3;
        hooks.AuxOutput = ModuleAux;
        hooks.AllowChannelStop = ModuleChannelStop;
        hooks.DebugDrawExtra = ModuleDebugDraw;
        hooks.ReplyScripts = kModuleScripts;
        for (int id = 1; id <= 114; ++id) Board_SetModuleHooks(id, &hooks);
    }
};

TEST_F(EmuTableSetupTest, EveryTableIdReachesItsFamily) {
    for (int id = -1; id <= 116; ++id) {
        SCOPED_TRACE(id);
        const EmuFamily family = ExpectedFamily(id);
        EXPECT_EQ(EmuSetup_FamilyOf(id), family);
        if (family == EmuFamily::Wpc) continue; // started in the next test
        EmuSetup_TableId = id;
        const int before = gEnabled;
        const int result = emu_table_setup();
        if (family == EmuFamily::None) {
            EXPECT_EQ(result, 0);
        }
        if (family == EmuFamily::OutsideLibrary) {
            // Nothing to start here: the outside library runs the machine.
            EXPECT_EQ(result, 1);
            EXPECT_EQ(EmuHW.Initialized, 0);
            EXPECT_EQ(gEnabled, before);
        }
        if (result == 0) {
            EXPECT_EQ(gEnabled, before);
        }
    }
}

TEST_F(EmuTableSetupTest, EveryWpcTableStartsWithItsValuesAndHooks) {
    std::set<std::string> names;
    for (const WpcExpected& w : kWpc) {
        SCOPED_TRACE(w.id);
        gEnabled = 0;
        StartTable(w.id);
        EXPECT_EQ(gEnabled, 1);
        EXPECT_EQ(EmuHW.Initialized, 1);
        EXPECT_EQ(EmuHW.MakerId, 1);
        EXPECT_EQ(EmuHW.BoardVariant, w.variant);
        EXPECT_EQ(EmuHW.BoardRevision, w.revision);
        EXPECT_EQ(EmuHW.SoundBoardRevision, w.sound);
        EXPECT_EQ(EmuHW.MainRomSize, static_cast<uint32_t>(w.romKiB) * 1024);
        EXPECT_EQ(EmuHW.ScoreBytes, w.scoreBytes);
        EXPECT_EQ(EmuHW.StatusTextAddress, static_cast<uint32_t>(w.statusText));
        EXPECT_EQ(EmuHW.DmdWidth, 128);
        EXPECT_EQ(EmuHW.DmdHeight, 32);
        EXPECT_EQ(EmuHW.LampDecaySteps, 1);
        EXPECT_EQ(EmuHW.SolenoidDecaySteps, 1);
        EXPECT_EQ(LampDecayCount, 0);
        const std::string shortName = EmuHW.ShortName;
        EXPECT_TRUE(names.insert(shortName).second) << shortName;
        EXPECT_EQ(std::string(EmuHW.StateFileName), shortName + ".emu");

        // The family's operations and the table's adapters.
        EXPECT_EQ(EmuHW.Init, Wpc_Init);
        EXPECT_EQ(EmuHW.Step, Wpc_Step);
        EXPECT_EQ(EmuHW.Get_Cpu_PC, Wpc_Get_Cpu_PC);
        EXPECT_EQ(EmuHW.FilterSoundCommand, Board_ForwardFilterSoundCommand);
        EXPECT_EQ(EmuHW.OnSoundCommand, Board_ForwardOnSoundCommand);
        EXPECT_EQ(EmuHW.SaveBoardState, Wpc_SaveState);
        EXPECT_EQ(EmuHW.FormatSampleName, Wpc_FormatSampleName);
        for (auto slot : {(void*)EmuHW.GameInit, (void*)EmuHW.ReadGameStatus, (void*)EmuHW.WriteGameStatus,
                          (void*)EmuHW.GetMaxBalls, (void*)EmuHW.GetNumPlayers, (void*)EmuHW.SetAdjustment,
                          (void*)EmuHW.GetClockAddress, (void*)EmuHW.SwitchMap, (void*)EmuHW.SwitchUnmap,
                          (void*)EmuHW.LampMap, (void*)EmuHW.Shutdown, (void*)EmuHW.DrawInfoText})
            EXPECT_NE(slot, nullptr);
        const bool alpha = w.variant <= 1;
        EXPECT_EQ(EmuHW.NoDisplayStep, alpha ? 1 : 0);
        EXPECT_EQ(EmuHW.DisplayUpdate, alpha ? Wpc_AlphaUpdate : Wpc_DmdUpdate);
        EXPECT_EQ(EmuHW.GetStatusText, alpha ? Wpc_GetAlphaStatusText : Wpc_GetStatusText);
        EXPECT_EQ(EmuHW.SetButtonSwitch, w.variant <= 2 ? Wpc_SetButtonSwitch : Wpc_SetFlipperButtonSwitch);
        EXPECT_EQ(EmuHW.FilterFlipperButtons,
                  w.variant <= 2 ? Wpc_FilterFlipperButtons : Board_FlipperButtonsFromCoils);
        EXPECT_EQ(EmuHW.SoundReset, w.variant <= 3 ? PreDcsSim_Reset : DcsSim_SoundReset);

        // The optional hooks and flags of the table.
        const int id = w.id;
        EXPECT_EQ(EmuHW.SolenoidBankHook[0] != nullptr, id == 72);
        EXPECT_EQ(EmuHW.SolenoidBankHook[1], In({45, 83, 84}, id) ? Adapter_IgnoreByte : nullptr);
        EXPECT_EQ(EmuHW.SolenoidBankHook[2] != nullptr, In({4, 19, 20, 21, 25, 52, 61, 68, 86, 107}, id));
        EXPECT_EQ(EmuHW.SolenoidBankHook[3] != nullptr,
                  In({13, 14, 19, 21, 23, 25, 27, 31, 34, 42, 49, 52, 59, 82, 90}, id));
        const auto bank3 =
            id == 13 ? Zephrymoor_OnSolenoidBank3 : (id == 42 ? Jesmondale_OnSolenoidBank3 : ModuleBank3);
        if (EmuHW.SolenoidBankHook[3]) {
            EXPECT_EQ(EmuHW.SolenoidBankHook[3], bank3);
        }
        EXPECT_EQ(EmuHW.AuxOutputHook != nullptr, In({22, 32, 68}, id));
        EXPECT_EQ(EmuHW.OnSoundVolume != nullptr,
                  In({4, 14, 20, 22, 34, 40, 45, 49, 50, 58, 59, 61, 75, 82, 83, 84, 90}, id));
        EXPECT_EQ(EmuHW.AllowChannelStop != nullptr, In({25, 34}, id));
        EXPECT_EQ(EmuHW.DebugDrawExtra != nullptr, id == 20);
        EXPECT_EQ(EmuHW.LoadGameState != nullptr, In({27, 42}, id));
        EXPECT_EQ(EmuHW.SaveGameState != nullptr, In({27, 42}, id));
        EXPECT_EQ(EmuHW.SolenoidPortFilter, id == 13 ? 1 : 0);
        EXPECT_EQ(EmuHW.SoundBoardFlag, id == 13 ? 1 : 0);
        EXPECT_EQ(EmuHW.SoundReplyScripts == kModuleScripts, id == 13);
        ASSERT_NE(EmuHW.SoundReplyScripts, nullptr);
        EXPECT_EQ(EmuHW.SoundSimOption, In({11, 23, 53}, id) ? 1 : (id == 31 ? 2 : 0));
        EXPECT_EQ(PreDcsSim_BootReplyDelay, id == 22 ? 50 : (id == 58 ? 3 : 1));
        EXPECT_EQ(PreDcsSim_Command7BHandler != nullptr, In({34, 40}, id));
        EXPECT_EQ(EmuHW.GetMaxBalls == Adapter_ReturnTrue, id == 42);
    }
}

TEST_F(EmuTableSetupTest, SoundCommandTableComesFromItsResource) {
    ASSERT_EQ(InitResourceTables(), 1);
    ResourceRecord* record = nullptr;
    ASSERT_EQ(LookupResource(321, &record), 1);
    LoadRom(11);
    EmuSetup_TableId = 11;
    EmuSetup_EmuSamplesRsid = 321;

    TraceCapture trace;
    EXPECT_EQ(emu_table_setup(), 0); // not loaded
    EXPECT_NE(trace.Text().find("GetResourceHandle() failed to load emuSamplesRSID: 321(141)"),
              std::string::npos);
    EXPECT_EQ(EmuHW.Initialized, 0);
    EmuSetup_TableId = 79; // an outside library's table fails the same way
    EXPECT_EQ(emu_table_setup(), 0);
    EmuSetup_TableId = 11;

    std::vector<uint8_t> shortTable(1000, 0);
    record->data = shortTable.data();
    record->unpackedSize = static_cast<uint32_t>(shortTable.size());
    record->loaded = 1;
    EXPECT_EQ(emu_table_setup(), 0);
    EXPECT_NE(trace.Text().find("Sound-command table 321 refused"), std::string::npos);

    sounds.SetRow(0x310, 99, 0, 2);
    record->data = const_cast<void*>(sounds.Data());
    record->unpackedSize = EMU_SOUND_COMMANDS * EMU_SOUND_ROW_SIZE;
    EXPECT_EQ(emu_table_setup(), 1);
    EXPECT_EQ(EmuHW.SoundCommandTable, sounds.Data());
    EXPECT_EQ(Emu_GetCommandChannel(0x310), 2);
    EXPECT_EQ(gEnabled, 1);
    record->data = nullptr;
    record->loaded = 0;
    FreeResourceTables();
}

TEST_F(EmuTableSetupTest, EachSetupStartsFromAClearedDescriptor) {
    StartTable(13);
    ASSERT_EQ(EmuHW.SolenoidPortFilter, 1);
    StartTable(22);
    EXPECT_EQ(EmuHW.SolenoidPortFilter, 0);
    EXPECT_EQ(EmuHW.SolenoidBankHook[3], nullptr);
    EXPECT_EQ(PreDcsSim_BootReplyDelay, 50);
    StartTable(34);
    EXPECT_EQ(PreDcsSim_BootReplyDelay, 1);
    // An id without a machine leaves the descriptor cleared.
    EmuSetup_TableId = 76;
    EXPECT_EQ(emu_table_setup(), 0);
    EXPECT_EQ(EmuHW.Init, nullptr);
    EXPECT_EQ(EmuHW.Initialized, 0);
    // A family set-up refuses a foreign id and leaves EmuHW as it was.
    EXPECT_EQ(Wpc_TableSetup(15), 0);
    EXPECT_EQ(EmuHW.MakerId, 0);
}

// A player who leaves one 6800 table for another: the next machine's set-up powers it on with every
// PIA register cleared, so no output register or direction the machine before set reaches the
// next machine's lines before its own program writes them (a System 11 output register left set
// turned another board's A/C select on).
TEST_F(EmuTableSetupTest, A6800MachineSetUpAfterAnotherStartsOnClearedPias) {
    // Each 6800 family once as the machine set up next: System 11, 7, 9, MPU-35, Ravelmark and
    // System 6 (the Data East board does not start without its display board's ROM; its set-up
    // takes the same path).
    const int kTables[][2] = {{3, 2}, {2, 3}, {3, 5}, {5, 36}, {36, 46}, {46, 1}};
    const M6821State cleared = {};
    // (The 6800 boards start without ROM images.)
    auto start = [](int tableId) {
        Emu_StopAllSounds();
        EmuSetup_TableId = tableId;
        return emu_table_setup();
    };
    for (const auto& [first, next] : kTables) {
        SCOPED_TRACE("table " + std::to_string(first) + ", then table " + std::to_string(next));
        ASSERT_EQ(start(first), 1);
        // The first machine's program sets every port to outputs and drives its lines.
        for (uint8_t chip = 0; chip < M6821_MAX_CHIPS; ++chip) {
            for (uint16_t side : {0, 2}) {
                M6821_Write(chip, side + 1, 0x00);
                M6821_Write(chip, side, 0xFF);
                M6821_Write(chip, side + 1, 0x3D);
                M6821_Write(chip, side, 0x5A);
            }
        }
        ASSERT_EQ(start(next), 1);
        for (int chip = 0; chip < M6821_MAX_CHIPS; ++chip)
            EXPECT_EQ(std::memcmp(&M6821Chips[chip], &cleared, sizeof cleared), 0) << "PIA " << chip;
    }
}

// The same for the PPIs of an Alvin G machine: the next machine starts on the records the first
// machine of the run found, whatever control words, latches and port C marks the machine before
// (its program, a state it loaded) left in them.
TEST_F(EmuTableSetupTest, AnAlvinGMachineSetUpAfterAnotherStartsOnClearedPpis) {
    auto start = [](int tableId) {
        Emu_StopAllSounds();
        EmuSetup_TableId = tableId;
        return TestBoard_PlaceRoms(TestBoard::AlvinG, tableId) && emu_table_setup() == 1;
    };
    auto records = [] {
        const auto* bytes = reinterpret_cast<const uint8_t*>(I8255Chips);
        return std::vector<uint8_t>(bytes, bytes + sizeof I8255Chips);
    };
    I8255_ResetChips(); // as at program start
    ASSERT_TRUE(start(98));
    const std::vector<uint8_t> powerOn = records();
    ASSERT_TRUE(start(113));
    for (I8255State& chip : I8255Chips) chip = I8255State{0x12, 0x34, 0x56, 0x06, 0x05, 0x1B, 1, 1};
    ASSERT_TRUE(start(98));
    EXPECT_EQ(records(), powerOn);
}

TEST_F(EmuTableSetupTest, DrawTextFormatsAndDraws) {
    static std::string drawn;
    static float at[2];
    EmuPlatformHooks hooks = {};
    hooks.drawText = [](float x, float y, const char* text) {
        drawn = text;
        at[0] = x;
        at[1] = y;
    };
    Emu_SetPlatformHooks(&hooks);
    EXPECT_EQ(Emu_DrawTextF(3, 4, "Max Balls %01d", 5), 1);
    EXPECT_EQ(drawn, "Max Balls 5");
    EXPECT_EQ(at[0], 3);
    EXPECT_EQ(at[1], 4);
    const std::string longText(1000, 'x');
    Emu_DrawTextF(0, 0, "%s", longText.c_str());
    EXPECT_EQ(drawn.size(), 640u);
}
