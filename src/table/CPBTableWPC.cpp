/*
 * Runs a WPC table from data: Init points the CPU ROM target at the WPC board, and
 * LoadDmdDisplayList reads named display texts with the address where they appear. Each frame
 * Update compares those texts with the machine's memory through MatchStatusText and turns matches
 * into the tilt, game-over and initials flags. An attached Lua script can take over the whole
 * frame or just that check. The base class's Update runs first, and a 0 from it ends the frame.
 */
#include "table/CPBTableWPC.h"

#include "boards/EmuTableSetup.h"
#include "boards/Wpc.h"
#include "emu/core/EmuHW.h"
#include "engine/CLuaManager.h"
#include "engine/CSettingsFile.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableLua.h"

#include <cstring>

namespace pb_table_wpc {

// Copies at most size - 1 characters; 1 when the text was cut.
int CopyBounded(char* out, int size, const char* text) {
    // size must be at least 1, as size - 1 would otherwise wrap to a huge count. With size 16, a
    // text of 20 characters keeps 15 and the result is 1.
    const size_t length = std::strlen(text);
    const size_t kept = length < size_t(size - 1) ? length : size_t(size - 1);
    std::memcpy(out, text, kept);
    out[kept] = 0;
    return kept < length ? 1 : 0;
}

} // namespace pb_table_wpc

CPBTableWPC::CPBTableWPC(int tableId) : CPBTable(tableId) {
    mEmulationRunning = 0;
    gCurrentTableId = 0;
}

CPBTableWPC::~CPBTableWPC() {
    // The shared Lua state is closed only if this table got an instance from it.
    if (mLuaInstance) TableLua_CloseShared();
    mLuaInstance = nullptr;
}

CPBTable* CPBTableWPC_Create(int tableId) {
    return new CPBTableWPC(tableId);
}

int CPBTableWPC_Ready(int tableId, char* reason, int reasonSize) {
    if (EmuSetup_FamilyOf(tableId) == EmuFamily::Wpc) return 1;
    if (reason && reasonSize > 0)
        StrPrintf(reason, reasonSize,
                  "its machine is not a WPC machine and its own table class is not built yet, so no files of "
                  "yours can make it playable.");
    return 0;
}

int CPBTableWPC::Init() {
    // The ids and ROM targets are set ahead of the base Init, so they are in place while it runs.
    gCurrentTableId = mTableNum;
    mTableId = mTableNum;
    mCpuRomSlot = PBRomTarget_Of(Wpc_CpuRom);
    mDmdRomSlot = {};
    return CPBTable::Init();
}

int CPBTableWPC::StartNewGame(int start) {
    CPBTable::StartNewGame(start);
    Cabinet_ArmCoinPulses(gNumPlayers);
    return 1;
}

int CPBTableWPC::AttachLuaScript(const char* scriptName, RSID scriptRsid) {
    // Resource id 0 means the table has no script, which is no error.
    if (scriptRsid == 0) return 1;
    mLuaInstance = TableLua_OpenShared(scriptRsid, scriptName, this);
    return 1;
}

int CPBTableWPC::LoadDmdDisplayList(CSettingsFile* file, const char* row) {
    using pb_table_wpc::CopyBounded;
    mStatusTextAddress = 0;
    mStatusTextCount = 0;
    std::memset(mStatusTexts, 0, sizeof mStatusTexts);
    if (!file) return 1;
    int error = 0;
    // The row holds the address and record count, then for each record a label, the number of
    // texts, the name and the texts. The label is read only to step past it.
    mStatusTextAddress = static_cast<uint32_t>(file->ReadInt(&error));
    const int count = file->ReadInt(&error);
    for (int i = 0; i < count && file->RowHasMoreValues(); ++i) {
        char label[128], name[256], texts[kPBStatusTexts][256] = {};
        file->ReadString(label, &error, sizeof label);
        const int n = file->ReadInt(&error);
        file->ReadString(name, &error, sizeof name);
        file->ReadString(texts[0], &error, sizeof texts[0]);
        // The first text is read whatever n says; with n = 3, texts 1 and 2 follow and text 3
        // stays empty.
        for (int k = 1; k < kPBStatusTexts; ++k)
            if (n > k && file->RowHasMoreValues()) file->ReadString(texts[k], &error, sizeof texts[k]);
        if (i >= kPBStatusTextRecords) {
            DebugTrace("DMDDisplayList: record %d beyond the %d records is not kept\n", i,
                       kPBStatusTextRecords);
            continue;
        }
        PBStatusTextRecord& record = mStatusTexts[i];
        if (CopyBounded(record.name, sizeof record.name, name))
            DebugTrace("DMDDisplayList: the name |%s| is cut to %d characters\n", name,
                       kPBStatusTextNameSize - 1);
        for (const char* text : texts) {
            // Empty texts are left out, so the kept ones stand without gaps and textCount can
            // bound the search.
            if (!text[0]) continue;
            auto& entry = record.texts[record.textCount];
            if (CopyBounded(entry.text, sizeof entry.text, text))
                DebugTrace("DMDDisplayList: the text |%s| is cut to %d characters\n", text,
                           kPBStatusTextSize - 1);
            entry.length = static_cast<int32_t>(std::strlen(entry.text));
            ++record.textCount;
        }
        // Counted inside the loop, so a row that ends early leaves only the records really read.
        mStatusTextCount = i + 1;
    }
    return 1;
}

int CPBTableWPC::MatchStatusText(const char* name) const {
    for (int i = 0; i < mStatusTextCount && i < kPBStatusTextRecords; ++i) {
        const PBStatusTextRecord& record = mStatusTexts[i];
        // The first record of that name decides; a later one with the same name is not tried.
        if (!StrEqualNoCase(record.name, name)) continue;
        for (int k = 0; k < record.textCount && k < kPBStatusTexts; ++k) {
            const auto& entry = record.texts[k];
            bool matches = entry.length > 0;
            for (int c = 0; c < entry.length && matches; ++c)
                matches =
                    WpcAddressSpace[(mStatusTextAddress + c) & 0xFFFF] == static_cast<uint8_t>(entry.text[c]);
            if (matches) return 1;
        }
        return 0;
    }
    return 0;
}

int CPBTableWPC::Update() {
    if (!CPBTable::Update()) return 0;
    CLua* lua = static_cast<CLua*>(mLuaInstance);
    // A 1 from the script's Update ends the frame here, so the status checks and CheckForGoals are
    // skipped too.
    if (lua && (mLuaFlagsActive & kLuaFlagUpdate) && lua->CallFunction("Update", "") == 1) return 1;
    const bool handled =
        lua && (mLuaFlagsActive & kLuaFlagCheckEmuState) && lua->CallFunction("CheckEMUGameState", "") == 1;
    if (!handled) {
        // Sets the tilt flag but does not clear it; the next successful trough eject in OnSolenoid
        // does.
        if (!gTilted && MatchStatusText("Tilt")) {
            gTilted = 1;
            if (mAddPlayersRequest) AddMissingPlayers();
        }
        if (!EmuHW.MachineGameOver && MatchStatusText("GameOver")) {
            EmuHW.MachineGameOver = 1;
            EmuHW.MachineEnterInitials = 0;
        }
        // Tested after game over, which clears this flag, so initials entry wins when both texts
        // match in one frame.
        if (MatchStatusText("EnterInitials")) EmuHW.MachineEnterInitials = 1;
        FollowMachineGameOver();
    }
    if (lua && (mLuaFlagsActive & kLuaFlagCheckForGoals)) lua->CallFunction("CheckForGoals", "");
    return 1;
}
