// The restart of the emulated machine and its NVRAM file. In the cabinet's operator mode the
// machine is switched off and on: its NVRAM comes back from the table's NVRAM file (or the
// factory image), the machine boots while the table waits, and the end of every game writes the
// NVRAM back. Outside operator mode a restart starts at once from the attract-mode state (or, for
// a machine started from power-on, from the state it reached once booted).
//
// The reload and the backup use one file: the save folder's file of the logical name "Table%d"
// (hex-encoded, ".dat", or ".bac" while the save layer's backup flag is set).

#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuStateFile.h"
#include "emu/core/EmuSwitches.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/SaveFolder.h"
#include "host/FileReplace.h"
#include "platform/FrameTiming.h"
#include "platform/SaveFiles.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableIdRules.h"
#include "table/TableLinks.h"
#include "table/TableMachine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace pb_table_nvram {

// The path of the table's NVRAM file under the save layer's current backup flag. The save
// layer's current logical name is kept.
void NvramPath(int tableId, char* out, size_t size) {
    char kept[kSaveLogicalNameMax + 1];
    std::snprintf(kept, sizeof kept, "%s", GetSaveLogicalName());
    char name[32];
    TableRules_NvramName(tableId, name, sizeof name);
    SetSavePath(name);
    std::snprintf(out, size, "%s", GetSaveFilePath());
    if (gSaveBackupFlag) SetPathExtension(out, "bac");
    SetSavePath(kept);
}

} // namespace pb_table_nvram

int CPBTable::RestartMachine(int factoryReset) {
    if (!mEmulated) return 1;
    if (gOperatorMode) {
        mRestartFactory = factoryReset;
        mRestartState = 1;
        return 1;
    }
    Emu_Reset();
    TableMachine_RestartFromState(mAttractStateRsid);
    CPBSaveData::WriteHighScoresToMachine();
    ResetObjects(1);
    ResetBalls(1);
    FillTrough();
    return 1;
}

int CPBTable::UpdateMachineRestart() {
    if (!mEmulated) return 0;
    if (mRestartState == 1) {
        if (mRestartFactory)
            Emu_LoadDefaultNvram(mDefaultNvramRsid);
        else
            LoadNvramFile();
        Emu_Reset();
        if (!TableMenu_CoinDoorScreenShown() && EmuHW.SetCoinDoorOpen) EmuHW.SetCoinDoorOpen(0);
        ResetObjects(5);
        mRestartState = 2;
        mRestartTimer = TableRules_BootWaitMs(mTableId);
    } else if (mRestartState == 2) {
        mRestartTimer -= gFrameTimeMs;
        if (mRestartTimer <= 0) {
            mRestartState = 0;
            mRestartTimer = 0;
            return 0;
        }
    }
    return mRestartState != 0 ? 1 : 0;
}

int CPBTable::LoadNvramFile() {
    if (!mEmulated) return 1;
    char path[kSavePathMax + 1];
    pb_table_nvram::NvramPath(mTableId, path, sizeof path);
    uint8_t* nvram = nullptr;
    uint32_t size = 0;
    if (EmuHW.GetNvram) EmuHW.GetNvram(&nvram, &size);
    if (!nvram || size == 0) {
        if (!FileExists(path)) Emu_LoadDefaultNvram(mDefaultNvramRsid);
        return 1;
    }
    // The whole image or nothing: a short or long file is kept aside and the previous save is
    // read in its place; without one the machine's NVRAM stays as it was.
    char mapped[2 * (kSavePathMax + 1)];
    std::vector<uint8_t> image;
    int error = 0;
    std::string kept;
    const HostReadOutcome outcome =
        FileIO_MapPath(path, mapped, sizeof mapped)
            ? Host_ReadChecked(
                  mapped, size, [size](const std::vector<uint8_t>& bytes) { return bytes.size() == size; },
                  &image, &error, &kept)
            : HostReadOutcome::kMissing;
    switch (outcome) {
    case HostReadOutcome::kMissing:
        Emu_LoadDefaultNvram(mDefaultNvramRsid);
        return 1;
    case HostReadOutcome::kUnreadable:
        DebugTrace("NVRAM file |%s| could not be read: %s\n", path, std::strerror(error));
        return 0;
    case HostReadOutcome::kRefused:
        DebugTrace("NVRAM file |%s| is not %d bytes long: not read, kept as |%s|\n", path, int(size),
                   kept.c_str());
        return 0;
    case HostReadOutcome::kRestored:
        DebugTrace(
            "NVRAM file |%s| is not %d bytes long: not read, kept as |%s|; its previous save was read\n",
            path, int(size), kept.c_str());
        break;
    case HostReadOutcome::kWhole:
        break;
    }
    std::memcpy(nvram, image.data(), size);
    return 1;
}

int CPBTable::SaveNvramBackup() {
    uint8_t* nvram = nullptr;
    uint32_t size = 0;
    if (EmuHW.GetNvram) EmuHW.GetNvram(&nvram, &size);
    if (!nvram || size == 0) return 1;
    char path[kSavePathMax + 1];
    pb_table_nvram::NvramPath(mTableId, path, sizeof path);
    if (!SaveDirectory_Create() || !WriteFileReplacing(path, nvram, size)) {
        const int error = errno;
        DebugTrace("NVRAM file |%s| could not be written: %s\n", path, std::strerror(error));
        SaveFiles_ReportWriteFailure(path, error);
        return 0;
    }
    return 1;
}
