/*
 * Brings the emulated machine up, resets it and gives each step a common beginning and end,
 * reaching the board family through the function slots of EmuHW. Emu_PreStep saves the solenoid
 * bits, runs the decay and expires the timed switches; Emu_PostStep then compares the solenoids
 * with the saved bits and reports the differences to the current table. Emu_Init ends in
 * Emu_Reset, so a first start and a restart share one path.
 */
#include "emu/core/EmuCore.h"
#include "emu/core/EmuDebug.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/EmuStateFile.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"

#include "engine/Log.h"
#include "engine/LogBounds.h"
#include "engine/MemManager.h"

#include <cstring>

namespace {

// Counts a timer down by t; true when it ran out now (and is left at 0).
bool CountDown(int32_t& timer, int t) {
    // A timer at 0 or below is idle and gives false, so each run reports its end once: 20 with
    // frames of 16 goes to 4, then to 0 and true.
    if (timer <= 0) return false;
    timer -= t;
    if (timer > 0) return false;
    timer = 0;
    return true;
}

// The wall clock as the machine last took it (Emu_ReadMachineClock), and the emulated time since.
struct MachineClock {
    bool taken = false;
    int ok = 0;
    EmuClock clock{};
    int ageMs = 0;
};
MachineClock gMachineClock;

void SetSystemSwitch(int j, int state) {
    // Switch 10 is bit 2 of byte 1, mask 0x04.
    const uint8_t mask = static_cast<uint8_t>(1u << (j % 8));
    uint8_t& byte = EMUIO.SystemSwitches[j / 8];
    byte = state ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

} // namespace

int Emu_GetRealTimeClock(EmuClock* out) {
    if (!out) return 0;
    // Zeroed first so that both failure returns below leave an empty record.
    std::memset(out, 0, sizeof(EmuClock));
    std::tm now{};
    if (!Emu_Platform().localTime(&now)) return 0;
    const int year = now.tm_year + 1900;
    const int month = now.tm_mon + 1;
    if (year < 1970 || month > 12) return 0;
    out->Year = static_cast<uint16_t>(year);
    out->Month = static_cast<uint8_t>(month);
    out->Day = static_cast<uint8_t>(now.tm_mday);
    out->DayOfWeek = static_cast<uint8_t>(now.tm_wday + 1);
    out->Hour = static_cast<uint8_t>(now.tm_hour);
    out->Minute = static_cast<uint8_t>(now.tm_min);
    return 1;
}

int Emu_ReadMachineClock(EmuClock* out) {
    if (!out) return 0;
    // A failed reading is kept as well: ok stays 0 and the record zero until the next refresh.
    if (!gMachineClock.taken) {
        gMachineClock.ok = Emu_GetRealTimeClock(&gMachineClock.clock);
        gMachineClock.taken = true;
        gMachineClock.ageMs = 0;
    }
    *out = gMachineClock.clock;
    return gMachineClock.ok;
}

void Emu_RefreshMachineClock() {
    gMachineClock.taken = false;
}

int Emu_Init() {
    // A machine starts afresh: the counts of the lines the one before repeated are written.
    Log_CountedFlush();
    EmuClock clock;
    // Only tests that the clock is usable; the record itself is dropped.
    if (!Emu_GetRealTimeClock(&clock)) return 0;
    DebugTrace("Emulation Core Initialized\n");
    EmuHW.Initialized = 1;
    if (!EmuHW.Init) {
        DebugTrace("HW does not have init function defined\n");
        return 0;
    }
    if (!EmuHW.Init()) return 0;

    Emu_InitSound();
    Emu_SoundFadeTime = 1000;
    void* table = nullptr;
    if (MemManager_Alloc(&table, sizeof(EmuSoundCommand) * EMU_SOUND_COMMANDS) && table)
        Emu_SoundCommands = static_cast<EmuSoundCommand*>(table);
    else
        Emu_SoundCommands = nullptr;

    Dmd_DebugColours[0] = 0x1E1E00;
    Dmd_DebugColours[1] = 0x994C00;
    Dmd_DebugColours[2] = 0xCC6600;
    Dmd_DebugColours[3] = 0xFF8000;

    Emu_Reset();
    return 1;
}

void Emu_Reset() {
    Emu_RefreshMachineClock();
    Emu_StateReservedByte = 0;
    // Cleared before EmuHW.Reset runs, so levels the family sets there survive.
    std::memset(&EMUIO, 0, sizeof(EMUIO));
    EmuHW.MachineEnterInitials = 0;
    EmuHW.MachineGameOver = 0;
    if (EmuHW.Reset) EmuHW.Reset();

    Emu_MusicChannel = 0;
    Emu_MusicDuckOffset = 0;
    Emu_MusicVolume = 0;
    Emu_ResetSoundChannels();
    Emu_ClearSoundHistory();
    Emu_ClearSoundEndWatch();
    Emu_CopySoundCommandTable();

    if (EmuHW.SoundReset) EmuHW.SoundReset();
}

// Each call counts one step. With LampDecaySteps 3 the lamps are cleared on the third call and
// must be driven again to show as lit; 0 turns the decay off. Solenoids have their own count.
void Emu_DecayOutputs() {
    if (EmuHW.LampDecaySteps != 0) {
        if (++LampDecayCount >= EmuHW.LampDecaySteps) {
            std::memset(EMUIO.Lamps, 0, sizeof(EMUIO.Lamps));
            LampDecayCount = 0;
        }
    }
    if (EmuHW.SolenoidDecaySteps != 0) {
        if (++SolenoidDecayCount >= EmuHW.SolenoidDecaySteps) {
            std::memset(EMUIO.Solenoids, 0, sizeof(EMUIO.Solenoids));
            SolenoidDecayCount = 0;
        }
    }
}

void Emu_PreStep() {
    // Saved before the decay, so a solenoid that decays and is not driven again in this step
    // differs in Emu_PostStep and is reported as off.
    std::memcpy(EMUIO.PrevSolenoids, EMUIO.Solenoids, sizeof(EMUIO.Solenoids));
    Emu_DecayOutputs();

    const int t = Emu_FrameTimeMs();
    gMachineClock.ageMs += t;
    if (gMachineClock.ageMs >= 1000) Emu_RefreshMachineClock();
    for (int i = 0; i < EMU_MATRIX_SWITCHES; ++i) {
        // Close comes before open: when both timers expire in the same step, the switch ends open.
        if (EMUIO.SwitchCloseTimer[i] > 0 && CountDown(EMUIO.SwitchCloseTimer[i], t))
            Emu_SetSwitch(Emu_SwitchFromMatrix(i), 1);
        if (EMUIO.SwitchOpenTimer[i] > 0 && CountDown(EMUIO.SwitchOpenTimer[i], t))
            Emu_SetSwitch(Emu_SwitchFromMatrix(i), 0);
    }
    for (int j = 0; j < EMU_SYSTEM_SWITCHES; ++j) {
        if (EMUIO.SystemSwitchCloseTimer[j] > 0 && CountDown(EMUIO.SystemSwitchCloseTimer[j], t))
            SetSystemSwitch(j, 1);
        if (EMUIO.SystemSwitchOpenTimer[j] > 0 && CountDown(EMUIO.SystemSwitchOpenTimer[j], t))
            SetSystemSwitch(j, 0);
    }
}

void Emu_PostStep() {
    if (EmuHW.NoDisplayStep == 0 && EmuHW.DisplayUpdate) EmuHW.DisplayUpdate();
    if (EmuHW.ReadGameStatus) EmuHW.ReadGameStatus();
    // The table hears of the step after display and status are up to date, and before any solenoid
    // report.
    if (IEmuTable* table = Emu_GetCurrentTable()) table->OnEmulatorStep();

    for (int b = 0; b < EMU_SOLENOIDS / 8; ++b) {
        for (int k = 0; k < 8; ++k) {
            const int mask = 1 << k;
            // Read the bytes afresh: a solenoid slot may act on the playfield in between.
            if (((EMUIO.PrevSolenoids[b] ^ EMUIO.Solenoids[b]) & mask) == 0) continue;
            const int number = Emu_SolenoidFromMatrix(8 * b + k);
            const int state = (EMUIO.Solenoids[b] & mask) ? 1 : 0;
            if (IEmuTable* table = Emu_GetCurrentTable()) table->OnSolenoid(number, state);
        }
    }
}

int Emu_GetCpuPC(int cpu) {
    if (!EmuHW.Get_Cpu_PC) return -1;
    // The mask keeps the result within 0 to 65535, so it can't be mistaken for the -1 of an empty
    // slot.
    return EmuHW.Get_Cpu_PC(cpu) & 0xFFFF;
}
