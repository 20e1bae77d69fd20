#pragma once

// The WPC tables: one row per table id with its ROM set and board values and the hooks its
// machine has. Wpc_TableSetup (FamilySetups.h) fills EmuHW from the row.

#include <cstdint>
#include <span>

struct WpcTableRow {
    int16_t TableId;
    const char* ShortName; // the ROM set's short name: state and dump file names
    uint8_t Variant;       // EmuHW.BoardVariant
    uint8_t Revision;      // EmuHW.BoardRevision
    uint8_t SoundRevision; // EmuHW.SoundBoardRevision
    uint16_t RomKiB;       // EmuHW.MainRomSize / 1024
    uint8_t ScoreBytes;
    uint16_t StatusText;       // EmuHW.StatusTextAddress
    uint8_t SoundStatusReport; // EmuHW.SoundSimOption
    uint8_t BootReplyDelay;    // of the older sound board; 0 = the default 1
    uint16_t Hooks;            // which optional hooks and flags the machine has
};

std::span<const WpcTableRow> Wpc_TableRows();
const WpcTableRow* Wpc_FindTableRow(int tableId);
