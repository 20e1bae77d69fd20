/*
 * Runs the emulation core's start-up, reset, step and clock calls and checks both their results
 * and the order in which they call back. The functions installed in EmuHW append a line to gCalls,
 * while the recording table collects what Emu_PostStep reports. Emu_PreStep notes the solenoid
 * state, then applies decay and switch timers; Emu_PostStep compares against that state, so the
 * two are called as a pair when solenoid reports are checked. The fixture does not reset gCalls or
 * gTime, so a test clears or sets them before relying on them.
 */
#include "EmuFixture.h"

using EmuCoreTest = EmuTest;

namespace {
std::vector<std::string> gCalls;
int InitFails() {
    gCalls.push_back("init");
    return 0;
}
int InitRecorded() {
    gCalls.push_back("init");
    return 1;
}
void SoundResetRecorded();
// A family reset ends with its sound simulator's reset.
void ResetRecorded() {
    // The count is logged so a test can see that the sound history is already empty when the
    // family reset runs.
    gCalls.push_back(std::string("reset sound=") + std::to_string(Emu_SoundHistory.Count));
    SoundResetRecorded();
}
void SoundResetRecorded() {
    gCalls.push_back("soundreset music=" + std::to_string(Emu_MusicChannel));
    // The channel is logged before it is changed, so a later call that logs music=0 proves the
    // core cleared it in between.
    if (Emu_MusicChannel < 1) Emu_MusicChannel = 3;
    Emu_SoundFadeTime = 1;
}
void DisplayUpdate() {
    gCalls.push_back("display");
}
void ReadGameStatus() {
    gCalls.push_back("status");
}
int Pc(int cpu) {
    // 0x12345 needs more than 16 bits and -1 has all bits set, so both results show whether the
    // caller keeps just the low 16 bits.
    return cpu == 0 ? 0x12345 : -1;
}
std::tm gTime;
int FixedTime(std::tm* out) {
    *out = gTime;
    return 1;
}
} // namespace

TEST_F(EmuCoreTest, InitFailsWithoutAFamilyInitOrAUsableClock) {
    TraceCapture trace;
    EXPECT_EQ(Emu_Init(), 0);
    // The flag is set before the absent family init is noticed, so it is 1 even though the call
    // returned 0.
    EXPECT_EQ(EmuHW.Initialized, 1);
    EXPECT_NE(trace.Text().find("Emulation Core Initialized\n"), std::string::npos);
    EXPECT_NE(trace.Text().find("HW does not have init function defined\n"), std::string::npos);

    gCalls.clear();
    EmuHW.Init = InitFails;
    EXPECT_EQ(Emu_Init(), 0);
    EXPECT_EQ(gCalls, std::vector<std::string>{"init"});
    EXPECT_EQ(Emu_SoundCommands, nullptr);

    EmuPlatformHooks hooks{};
    hooks.localTime = FixedTime;
    Emu_SetPlatformHooks(&hooks);
    gTime = std::tm{};
    gTime.tm_year = 69; // 1969
    // The earlier calls left this at 1. It must be 0 here to show that an unusable clock stops
    // Emu_Init before it sets the flag.
    EmuHW.Initialized = 0;
    trace.Clear();
    EXPECT_EQ(Emu_Init(), 0);
    EXPECT_EQ(EmuHW.Initialized, 0);
    EXPECT_EQ(trace.Text(), "");
}

TEST_F(EmuCoreTest, InitStartsTheSoundLayerAndResets) {
    gCalls.clear();
    EmuHW.Init = InitRecorded;
    EmuHW.Reset = ResetRecorded;
    EmuHW.SoundReset = SoundResetRecorded;
    EmuHW.SoundCommandTable = sounds.Data();
    // These three start nonzero so that the checks after Emu_Init can tell a reset from a value
    // that was zero anyway.
    EmuHW.MachineGameOver = 1;
    Emu_StateReservedByte = 9;
    EMUIO.Lamps[3] = 0xFF;
    ASSERT_EQ(Emu_Init(), 1);
    // The family reset logs the first sound reset and sets channel 3. The core then clears the
    // channel and calls SoundReset itself, which is why the second entry shows 0 again.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"init", "reset sound=0", "soundreset music=0",
                                                "soundreset music=0"}));
    EXPECT_EQ(Emu_MusicChannel, 3);
    EXPECT_EQ(Emu_SoundFadeTime, 1); // the sound reset runs after the core set 1000
    ASSERT_NE(Emu_SoundCommands, nullptr);
    EXPECT_EQ(EMUIO.Lamps[3], 0);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    EXPECT_EQ(Emu_StateReservedByte, 0);
    EXPECT_EQ(Dmd_DebugColours[3], 0xFF8000u);
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c) EXPECT_NE(Emu_SoundChannels[c].Voice, nullptr);

    // A reset clears the music state before the sound reset makes it known again.
    gCalls.clear();
    Emu_MusicChannel = 5;
    Emu_Reset();
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"reset sound=0", "soundreset music=5", "soundreset music=0"}));
    EXPECT_EQ(Emu_MusicChannel, 3);
    Emu_StopAllSounds();
}

TEST_F(EmuCoreTest, PostStepReportsChangedSolenoidsThroughTheUnmap) {
    gCalls.clear();
    EmuHW.DisplayUpdate = DisplayUpdate;
    EmuHW.ReadGameStatus = ReadGameStatus;
    Emu_PreStep();
    EMUIO.Solenoids[2] = 0x08; // bit 3 of byte 2: solenoid 20
    EMUIO.Solenoids[0] = 0x01;
    Emu_PostStep();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"display", "status"}));
    EXPECT_EQ(table.steps, 1);
    // The number is 8 * byte + bit + 1, and reports come in rising order although byte 2 was
    // written first.
    EXPECT_EQ(table.solenoids, (std::vector<std::pair<int, int>>{{1, 1}, {20, 1}}));

    int32_t unmap[64];
    // The unmap is indexed from zero, so solenoid 1 is looked up at entry 0 and reported as 100.
    // Solenoid 20 stays on and is not reported again.
    for (int i = 0; i < 64; ++i) unmap[i] = 100 + i;
    EmuHW.SolenoidUnmap = unmap;
    EmuHW.NoDisplayStep = 1;
    table.solenoids.clear();
    gCalls.clear();
    Emu_PreStep();
    EMUIO.Solenoids[0] = 0x00;
    Emu_PostStep();
    EXPECT_EQ(gCalls, std::vector<std::string>{"status"});
    EXPECT_EQ(table.solenoids, (std::vector<std::pair<int, int>>{{100, 0}}));

    // Without a table the step still runs.
    Emu_SetCurrentTable(nullptr);
    Emu_PreStep();
    EMUIO.Solenoids[0] = 0x01;
    Emu_PostStep();
    EXPECT_EQ(table.solenoids.size(), 1u);
}

TEST_F(EmuCoreTest, SolenoidPulsesWithinAStepAndDecay) {
    Emu_PreStep();
    EMUIO.Solenoids[1] = 0x01;
    EMUIO.Solenoids[1] = 0x00; // on and off within the step
    Emu_PostStep();
    EXPECT_TRUE(table.solenoids.empty());

    EmuHW.SolenoidDecaySteps = 1;
    EMUIO.Solenoids[0] = 0x04;
    // The state is noted before the decay clears 0x04, so Emu_PostStep sees bit 2 go from on to
    // off and reports solenoid 3.
    Emu_PreStep(); // decays: the solenoid is not driven again
    Emu_PostStep();
    EXPECT_EQ(table.solenoids, (std::vector<std::pair<int, int>>{{3, 0}}));

    EmuHW.SolenoidDecaySteps = 4;
    EmuHW.LampDecaySteps = 0;
    // The count carries over from the steps above, so it is cleared to make the fourth and eighth
    // steps the ones that decay.
    SolenoidDecayCount = 0;
    for (int step = 1; step <= 8; ++step) {
        EMUIO.Solenoids[7] = 0x80;
        EMUIO.Lamps[0] = 0x01;
        Emu_PreStep();
        EXPECT_EQ(EMUIO.Solenoids[7], (step % 4 == 0) ? 0 : 0x80) << step;
        EXPECT_EQ(EMUIO.Lamps[0], 0x01);
    }
    EmuHW.LampDecaySteps = 2;
    Emu_PreStep();
    EXPECT_EQ(EMUIO.Lamps[0], 0x01);
    Emu_PreStep();
    EXPECT_EQ(EMUIO.Lamps[0], 0x00);
}

TEST_F(EmuCoreTest, SwitchTimersCountDownByTheFrameTime) {
    // Close and open running out in one step: closed first, then opened.
    EMUIO.SwitchCloseTimer[4] = 10;
    EMUIO.SwitchOpenTimer[4] = 16;
    // A step takes 16 off a running timer. 10 runs past zero and 16 reaches it exactly, and both
    // count as run out.
    Emu_PreStep();
    EXPECT_EQ(Emu_GetSwitch(5), 0);
    EXPECT_EQ(EMUIO.Switches[0], 0);

    EMUIO.SwitchCloseTimer[4] = 5;
    Emu_PreStep();
    EXPECT_EQ(Emu_GetSwitch(5), 1);
    EXPECT_EQ(EMUIO.SwitchCloseTimer[4], 0);

    // Through the unmap and back through the map.
    int32_t map[EMU_SWITCH_MAP_SIZE] = {};
    int32_t unmap[EMU_MATRIX_SWITCHES] = {};
    // The two entries describe one switch: index 9 is switch 10 in the matrix and 50 outside it.
    // They must agree, or the closed switch would not be read back.
    map[50] = 10;
    unmap[9] = 50;
    EmuHW.SwitchMap = map;
    EmuHW.SwitchUnmap = unmap;
    EMUIO.SwitchCloseTimer[9] = 30;
    Emu_PreStep();
    EXPECT_EQ(Emu_GetSwitch(50), 0);
    EXPECT_EQ(EMUIO.SwitchCloseTimer[9], 14);
    Emu_PreStep();
    EXPECT_EQ(Emu_GetSwitch(50), 1);

    // System switches: no map, no polarity.
    EMUIO.SystemSwitchCloseTimer[13] = 16;
    Emu_PreStep();
    // Index 13 is byte 1, bit 5, hence 0x20.
    EXPECT_EQ(EMUIO.SystemSwitches[1], 0x20);
    EMUIO.SystemSwitchOpenTimer[13] = 20;
    Emu_PreStep();
    // 20 - 16 leaves 4, so the switch opens one step later.
    EXPECT_EQ(EMUIO.SystemSwitches[1], 0x20);
    Emu_PreStep();
    EXPECT_EQ(EMUIO.SystemSwitches[1], 0x00);
}

TEST_F(EmuCoreTest, ClockAndProgramCounter) {
    EmuPlatformHooks hooks{};
    hooks.localTime = FixedTime;
    Emu_SetPlatformHooks(&hooks);
    gTime = std::tm{};
    gTime.tm_year = 124;
    gTime.tm_mon = 1;
    gTime.tm_mday = 29;
    gTime.tm_wday = 0; // Sunday
    gTime.tm_hour = 23;
    gTime.tm_min = 59;
    EmuClock c;
    ASSERT_EQ(Emu_GetRealTimeClock(&c), 1);
    EXPECT_EQ(c.Year, 2024);
    EXPECT_EQ(c.Month, 2);
    EXPECT_EQ(c.Day, 29);
    EXPECT_EQ(c.DayOfWeek, 1);
    EXPECT_EQ(c.Hour, 23);
    EXPECT_EQ(c.Minute, 59);
    gTime.tm_year = 50;
    // A tm_year of 50 means 1950, which is refused, and the year is cleared instead of keeping
    // 2024.
    EXPECT_EQ(Emu_GetRealTimeClock(&c), 0);
    EXPECT_EQ(c.Year, 0);

    EXPECT_EQ(Emu_GetCpuPC(0), -1);
    EmuHW.Get_Cpu_PC = Pc;
    EXPECT_EQ(Emu_GetCpuPC(0), 0x2345);
    EXPECT_EQ(Emu_GetCpuPC(1), 0xFFFF);
}
