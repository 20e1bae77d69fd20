// The table's Init after its definition was read, and its Shutdown: the players, the machine's
// ROM images, the per-table machine set-up, the attract-mode state and the saved high scores.

#include "emu/core/EmuHW.h"
#include "emu/core/EmuStateFile.h"
#include "emu/core/SoundChannels.h"
#include "engine/Log.h"
#include "platform/CabinetSettings.h"
#include "scene/CActor.h"
#include "scene/CVisibleObject.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableIdRules.h"
#include "table/TableLinks.h"
#include "table/TableLoadReason.h"
#include "table/TableMachine.h"
#include "table/TableNeeds.h"

#include <cstring>

int CPBTable::Init() {
    mSoundMuted = 0;
    mSecondFlipperSet = 1;
    mSwitchZeroWarning = mDefinitionVersion == 1 ? 1 : 0;
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    for (int i = 0; i < kPBPlayers; ++i) players->SetBallsLeft(i, mBallsPerGame);
    for (int32_t& goal : gRecentGoals) goal = -1;
    TableReset();
    mExtraBallsOption = 0;
    // The machine starts in its attract state: no game's end is pending.
    mGameEndPending = 0;

    if (mEmulated) {
        // The machine starts in its attract state.
        EmuHW.MachineGameOver = 1;
        TableMachineRoms roms;
        roms.tableId = mTableId;
        roms.sources[0] = mCpuRomRsid;
        roms.sources[1] = mCpu2RomRsid;
        roms.sources[2] = mDmdRomRsid;
        roms.classSlots[0] = &mCpuRomSlot;
        roms.classSlots[1] = &mCpu2RomSlot;
        roms.classSlots[2] = &mDmdRomSlot;
        roms.emuSamples = mEmuSamplesRsid;
        char reason[kTableReasonMax];
        if (!TableMachine_Start(roms, TableMachine_LoadedBytes, nullptr, reason, int(sizeof reason))) {
            TableLoad_SetReason("%s", reason);
            return 0;
        }
        // The set-up's reset cleared the machine flags; the machine shows its attract state.
        EmuHW.MachineGameOver = 1;
        if (TableRules_RunsOutsideCore(mTableId)) {
            std::memset(&EMUIO, 0, sizeof EMUIO);
            Emu_StateReservedByte = 0;
            EmuHW.MachineEnterInitials = 0;
            EmuHW.MachineGameOver = 0;
        }
        if (mEmuSoundFadeRestore >= 0) Emu_SoundFadeTime = mEmuSoundFadeRestore;
        const TableMachineBytes state = TableMachine_LoadedBytes(nullptr, mAttractStateRsid);
        const TableMachineBytes nvram = TableMachine_LoadedBytes(nullptr, mDefaultNvramRsid);
        if (!TableMachine_CheckNvram(mDefaultNvramRsid, nvram, reason, int(sizeof reason)) ||
            !TableMachine_RestoreState(mAttractStateRsid, state, reason, int(sizeof reason))) {
            TableLoad_SetReason("%s", reason);
            // The machine was set up: it is stopped again, so that nothing of it keeps running.
            TableMachine_Stop();
            return 0;
        }
        if (mAttractStateRsid != 0 && !state.found) {
            char id[24];
            TableNeed_FormatId(mAttractStateRsid, id, int(sizeof id));
            DebugLog("Table %d: its package holds no attract-mode state (%s): the machine starts from power-on",
                     mTableId, id);
            TableMachine_StartedFromPowerOn(mTableId);
        }
        CPBSaveData::WriteHighScoresToMachine();
        ResetObjects(2);
        ResetGoalProgress();
        mEmulationRunning = 1;
    }

    // The display material of the playfield's display (the model of "VisibleDMD").
    mDmdMaterial = nullptr;
    if (!TableRules_NoDisplayMaterial(mTableId)) {
        CPBTableObject* display = FindObject("VisibleDMD");
        CActor* actor = display ? display->GetActor() : nullptr;
        CVisibleModelObject* visible = actor ? actor->GetVisible() : nullptr;
        if (visible && visible->GetModel()) mDmdMaterial = visible->GetModel();
    }
    if (gTableCheckLoad) return 1;
    TableMenu_HideHudDisplay();
    if (gCabinetLibrary.tableLoadedEvent) gCabinetLibrary.tableLoadedEvent(mTableId);
    return 1;
}

int CPBTable::Shutdown() {
    if (!mEmulated) {
        if (gCabinetLibrary.tableUnloadedEvent && !gTableCheckLoad)
            gCabinetLibrary.tableUnloadedEvent(mTableId);
    } else if (mEmulationRunning) {
        TableMachine_Stop();
    }
    return 1;
}
