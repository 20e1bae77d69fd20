// The table's Init after its definition was read, and its Shutdown: the players, the machine's
// ROM images, the per-table machine set-up, the attract-mode state and the saved high scores.

#include "boards/EmuTableSetup.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuStateFile.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "engine/Log.h"
#include "engine/ResourceArchive.h"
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
#include "table/TableNeeds.h"
#include "table/TableRoms.h"

#include <cstring>

namespace pb_table_init {

// The loaded data of a ROM resource into its target; 1, or 0 when the resource is missing, not
// loaded or empty. A resource id of 0 is skipped.
int StoreRom(RSID rsid, const PBRomTarget& target) {
    if (rsid == 0) return 1;
    ResourceRecord* record = nullptr;
    if (!LookupResource(rsid, &record) || !record || !record->loaded || !record->data) return 0;
    if (target.data) *target.data = static_cast<const uint8_t*>(record->data);
    if (target.size) *target.size = record->unpackedSize;
    return 1;
}

// The message of a ROM resource that cannot be had (and the player's reason).
void ReportRom(int source, RSID rsid) {
    char id[48];
    TableNeed_FormatId(rsid, id, int(sizeof id));
    if (source == kPBRomSourceDmd)
        DebugTraceReason("Failed to load dmd_rom_rsid: %s\n", id);
    else
        DebugTraceReason("Failed to load cpu_rom_rsid: %s\n", id);
    static constexpr TableNeedKind kKinds[3] = {TableNeedKind::CpuRom, TableNeedKind::Cpu2Rom,
                                                TableNeedKind::DmdRom};
    TableLoad_SetReason("its %s (%s) cannot be loaded",
                        TableNeed_What(kKinds[source >= 0 && source < 3 ? source : 0]), id);
}

// Every ROM image of the table into its board's slots: first the slots the table class names for
// its three ROM resources, then the routes of the board family that those do not cover. 0 (with
// the message) when a ROM the table needs cannot be had.
int StoreRoms(CPBTable& table) {
    TableRoms_ClearSlots();
    const RSID sources[3] = {table.mCpuRomRsid, table.mCpu2RomRsid, table.mDmdRomRsid};
    const PBRomTarget* classSlots[3] = {&table.mCpuRomSlot, &table.mCpu2RomSlot, &table.mDmdRomSlot};
    for (int s = 0; s < 3; ++s) {
        if (!StoreRom(sources[s], *classSlots[s])) {
            ReportRom(s, sources[s]);
            return 0;
        }
    }
    PBRomRoute routes[kPBRomRoutesMax];
    const int count = TableRoms_Routes(table.mTableId, routes, kPBRomRoutesMax);
    for (int i = 0; i < count; ++i) {
        const PBRomRoute& route = routes[i];
        if (route.item < 0 && classSlots[route.source]->data) continue;
        const RSID rsid = TableRoms_RouteRsid(route, sources[route.source]);
        if (!StoreRom(rsid, route.target) && route.required) {
            ReportRom(route.source, rsid);
            return 0;
        }
    }
    return 1;
}

// Stops a machine that was set up: the board's shutdown and the sound channels.
void StopMachine() {
    if (EmuHW.Shutdown) EmuHW.Shutdown();
    Emu_ResetSoundChannels();
    Emu_StopAllSounds();
}

} // namespace pb_table_init

int CPBTable::Init() {
    using namespace pb_table_init;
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
        if (!StoreRoms(*this)) return 0;
        EmuSetup_TableId = mTableId;
        EmuSetup_EmuSamplesRsid = mEmuSamplesRsid;
        // A machine set up before and never stopped gives back its voices and sound table.
        if (Emu_SoundCommands) Emu_StopAllSounds();
        if (!emu_table_setup()) {
            DebugTraceReason("Failed during emu_table_setup for tablenum = %d: %s\n", mTableId,
                             EmuSetup_Failure()[0] ? EmuSetup_Failure() : "its machine does not start");
            TableLoad_SetReason("%s",
                                EmuSetup_Failure()[0] ? EmuSetup_Failure() : "its machine does not start");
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
        if (mAttractStateRsid != 0) {
            ResourceRecord* record = nullptr;
            const bool found = LookupResource(mAttractStateRsid, &record) && record;
            const void* data = found && record->loaded ? record->data : nullptr;
            const uint32_t size = found ? record->unpackedSize : 0;
            if (!data || !Emu_LoadStateFromBuffer(data, size)) {
                char id[48];
                TableNeed_FormatId(mAttractStateRsid, id, int(sizeof id));
                DebugTraceReason("Failed to load attractmode_rsid: %s\n", id);
                TableLoad_SetReason("its attract-mode state (%s) cannot be loaded", id);
                // The machine was set up: it is stopped again, so that nothing of it keeps running.
                StopMachine();
                return 0;
            }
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
    TableMenu_HideHudDisplay();
    if (gCabinetLibrary.tableLoadedEvent) gCabinetLibrary.tableLoadedEvent(mTableId);
    return 1;
}

int CPBTable::Shutdown() {
    if (!mEmulated) {
        if (gCabinetLibrary.tableUnloadedEvent) gCabinetLibrary.tableUnloadedEvent(mTableId);
    } else if (mEmulationRunning) {
        pb_table_init::StopMachine();
    }
    return 1;
}
