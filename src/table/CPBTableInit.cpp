// The table's Init after its definition was read, and its Shutdown: the players, the machine's
// ROM images, the per-table machine set-up, the attract-mode state and the saved high scores.

#include "boards/EmuTableSetup.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuStateFile.h"
#include "emu/core/SoundChannels.h"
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

    if (mEmulated) {
        // The machine starts in its attract state.
        EmuHW.MachineGameOver = 1;
        if (!StoreRom(mCpuRomRsid, mCpuRomSlot)) {
            DebugTrace("Failed to load cpu_rom_rsid: %d(%x)\n", mCpuRomRsid, unsigned(mCpuRomRsid));
            return 0;
        }
        if (!StoreRom(mCpu2RomRsid, mCpu2RomSlot)) {
            DebugTrace("Failed to load cpu_rom_rsid: %d(%x)\n", mCpu2RomRsid, unsigned(mCpu2RomRsid));
            return 0;
        }
        if (!StoreRom(mDmdRomRsid, mDmdRomSlot)) {
            DebugTrace("Failed to load dmd_rom_rsid: %d(%x)\n", mDmdRomRsid, unsigned(mDmdRomRsid));
            return 0;
        }
        EmuSetup_TableId = mTableId;
        EmuSetup_EmuSamplesRsid = mEmuSamplesRsid;
        if (!emu_table_setup()) {
            DebugTrace("Failed during emu_table_setup for tablenum = %d\n", mTableId);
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
                DebugTrace("Failed to load attractmode_rsid: %d(%x)\n", mAttractStateRsid,
                           unsigned(mAttractStateRsid));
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
