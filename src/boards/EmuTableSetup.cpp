/*
 * Finds the board family of a table number and starts its emulated machine. emu_table_setup takes
 * EmuSetup_TableId and EmuSetup_EmuSamplesRsid, which have to be set beforehand, clears the
 * machine, attaches the sound table, lets the family's Setup build its board and then starts the
 * emulation. It returns 0 on failure, and EmuSetup_Failure gives the sentence stored for it. The
 * ROM size and game place queries go through the same family rows.
 */
#include "boards/EmuTableSetup.h"
#include "boards/BoardTableLink.h"
#include "boards/FamilySetups.h"
#include "emu/chips/I8255.h"
#include "emu/chips/M6821.h"

#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/EmuStateFile.h"
#include "emu/core/SoundCommands.h"
#include "engine/Log.h"
#include "engine/ResourceArchive.h"
#include "engine/Str.h"

#include <cstdarg>
#include <cstdint>

int32_t EmuSetup_TableId = 0;
int32_t EmuSetup_EmuSamplesRsid = 0;

namespace emu_table_setup_impl {

char gFailure[480] = {};

constexpr int kFirstTable = 1;
constexpr int kLastTable = 114;

// One row of the family list. The 0 after the last table number stops CaseOf, so a row can hold at
// most 39 numbers. GamePlaces may be left out, and EmuSetup_GamePlaces then answers 0.
struct FamilyCase {
    EmuFamily Family;
    int (*Setup)(int tableId);
    uint32_t (*RomSize)(int tableId, const uint8_t* const* slot);
    uint8_t Tables[40]; // ends with 0
    int (*GamePlaces)(int tableId, BoardGamePlaces* places) = nullptr;
};

// A table number belongs in one row, since CaseOf returns the first row that holds it.
const FamilyCase kFamilies[] = {
    {EmuFamily::Wpc, Wpc_TableSetup, Wpc_RomSize, {4,  11, 12, 13, 14, 18, 19, 20, 21, 22, 23, 25, 27,
                                                   31, 32, 34, 40, 42, 45, 49, 50, 52, 53, 58, 59, 61,
                                                   66, 68, 72, 73, 75, 82, 83, 84, 86, 90, 107},
     Wpc_GamePlaces},
    {EmuFamily::Corvexa, Corvexa_TableSetup, Corvexa_RomSize, {15, 16, 55, 62}, Corvexa_GamePlaces},
    {EmuFamily::Ravelmark, Ravelmark_TableSetup, Ravelmark_RomSize, {46}, Ravelmark_GamePlaces},
    {EmuFamily::Sys6, Sys6_TableSetup, Sys6_RomSize, {1}},
    {EmuFamily::Sys7, Sys7_TableSetup, Sys7_RomSize, {3, 109}, Sys7_GamePlaces},
    {EmuFamily::Sys9, Sys9_TableSetup, Sys9_RomSize, {5, 9}, Sys9_GamePlaces},
    {EmuFamily::Sys11,
     Sys11_TableSetup,
     Sys11_RomSize,
     {2, 6, 7, 28, 29, 51, 54, 57, 60, 65, 70, 101, 114},
     Sys11_GamePlaces},
    {EmuFamily::Mpu35, Mpu35_TableSetup, Mpu35_RomSize, {36, 67, 88, 106, 108}, Mpu35_GamePlaces},
    {EmuFamily::GSys80, GSys80_TableSetup, GSys80_RomSize, {17, 33, 37, 38, 39, 63, 74, 94}, GSys80_GamePlaces},
    {EmuFamily::GSys3,
     GSys3_TableSetup,
     GSys3_RomSize,
     {44, 47, 48, 56, 77, 87, 97, 100, 110},
     GSys3_GamePlaces},
    {EmuFamily::DataEast, DataEast_TableSetup, DataEast_RomSize, {41, 64, 80}, DataEast_GamePlaces},
    {EmuFamily::AlvinG, AlvinG_TableSetup, AlvinG_RomSize, {98, 113}, AlvinG_GamePlaces},
};

// Tables whose machine runs in an outside per-table library.
constexpr int kOutsideLibrary[] = {79, 85, 89, 91, 92, 93, 99, 102, 103, 104, 105};

// Gives the Data East row for 64, for example; a number in no row, 0 included, gives null.
const FamilyCase* CaseOf(int tableId) {
    for (const FamilyCase& f : kFamilies)
        for (int i = 0; f.Tables[i] != 0; ++i)
            if (f.Tables[i] == tableId) return &f;
    return nullptr;
}

bool OutsideLibrary(int tableId) {
    for (int id : kOutsideLibrary)
        if (id == tableId) return true;
    return false;
}

// Attaches the table's sound-command table; 0 when its resource cannot be used.
int AttachSoundCommands() {
    const int32_t rsid = EmuSetup_EmuSamplesRsid;
    // Having no sound table is a valid case: nothing is attached and the set-up goes on.
    if (rsid == 0) return 1;
    ResourceRecord* record = nullptr;
    if (!LookupResource(rsid, &record) || !record || !record->loaded || !record->data) {
        DebugTrace("GetResourceHandle() failed to load emuSamplesRSID: %d(%x)\n", rsid, rsid);
        EmuSetup_SetFailure(
            "its sound table %d cannot be loaded: put it in its package, and its global index in "
            "its definition's Resources row (docs/tables.md, docs/definition.md)",
            rsid);
        return 0;
    }
    // The core reads 4,096 rows of 80 bytes from it.
    const uint32_t needed = static_cast<uint32_t>(EMU_SOUND_COMMANDS) * EMU_SOUND_ROW_SIZE;
    if (record->unpackedSize < needed) {
        DebugLog("Sound-command table %d refused: %d bytes, %d needed", rsid,
                 static_cast<int>(record->unpackedSize), static_cast<int>(needed));
        EmuSetup_SetFailure("its sound table %d has %d bytes, not at least %d: put there a sound table of at "
                            "least %d bytes (docs/tables.md)",
                            rsid, static_cast<int>(record->unpackedSize), static_cast<int>(needed),
                            static_cast<int>(needed));
        return 0;
    }
    // The pointer is kept, not a copy, so the resource has to stay loaded as long as the machine
    // uses the table.
    EmuHW.SoundCommandTable = record->data;
    return 1;
}

} // namespace emu_table_setup_impl

const char* EmuSetup_FamilyName(EmuFamily family) {
    switch (family) {
    case EmuFamily::Wpc:
        return "WPC";
    case EmuFamily::Corvexa:
        return "Corvexa";
    case EmuFamily::Ravelmark:
        return "Ravelmark";
    case EmuFamily::Sys6:
        return "System 6";
    case EmuFamily::Sys7:
        return "System 7";
    case EmuFamily::Sys9:
        return "System 9";
    case EmuFamily::Sys11:
        return "System 11";
    case EmuFamily::Mpu35:
        return "MPU-35";
    case EmuFamily::GSys80:
        return "System 80";
    case EmuFamily::GSys3:
        return "System 3";
    case EmuFamily::DataEast:
        return "Data East";
    case EmuFamily::AlvinG:
        return "Alvin G";
    case EmuFamily::OutsideLibrary:
        return "outside library";
    case EmuFamily::None:
        break;
    }
    return "none";
}

EmuFamily EmuSetup_FamilyOf(int tableId) {
    using namespace emu_table_setup_impl;
    // The emulated families are asked first: 41 gives DataEast, 79 gives OutsideLibrary, and 8,
    // which is in neither list, gives None.
    if (const FamilyCase* f = CaseOf(tableId)) return f->Family;
    return OutsideLibrary(tableId) ? EmuFamily::OutsideLibrary : EmuFamily::None;
}

uint32_t EmuSetup_RomSize(int tableId, const uint8_t* const* slot) {
    const emu_table_setup_impl::FamilyCase* family = emu_table_setup_impl::CaseOf(tableId);
    // A table without a family row, or a null slot array, gives 0.
    return family && slot ? family->RomSize(tableId, slot) : 0;
}

const char* EmuSetup_Failure() {
    // The buffer is shared: the next failure overwrites the text and the next emu_table_setup
    // empties it, so a caller that needs it longer has to copy it.
    return emu_table_setup_impl::gFailure;
}

void EmuSetup_SetFailure(const char* format, ...) {
    va_list args;
    va_start(args, format);
    StrPrintfV(emu_table_setup_impl::gFailure, int(sizeof emu_table_setup_impl::gFailure), format, args);
    va_end(args);
}

int EmuSetup_RunFamilySetup(int tableId) {
    // Runs the family's Setup alone, without clearing the machine or calling Emu_Init, and turns
    // its result into 1 or 0.
    const emu_table_setup_impl::FamilyCase* family = emu_table_setup_impl::CaseOf(tableId);
    return family && family->Setup(tableId) ? 1 : 0;
}

int EmuSetup_GamePlaces(int tableId, BoardGamePlaces* places) {
    const emu_table_setup_impl::FamilyCase* family = emu_table_setup_impl::CaseOf(tableId);
    return family && family->GamePlaces ? family->GamePlaces(tableId, places) : 0;
}

void EmuSetup_PowerOnChips() {
    M6821_ResetChips();
    I8255_ResetChips();
}

int emu_table_setup() {
    using namespace emu_table_setup_impl;
    const int tableId = EmuSetup_TableId;
    // An old sentence would otherwise survive and make the check after Emu_Init take it for this
    // run's reason.
    gFailure[0] = '\0';
    // Has to precede AttachSoundCommands, which stores its pointer in EmuHW.
    EmuHW_ClearFromInitialized();
    // The legacy state reader belongs to the WPC board, which registers it again in its Init.
    Emu_SetLegacyWpcBoard(nullptr);
    if (!AttachSoundCommands()) return 0;

    const FamilyCase* family = tableId >= kFirstTable && tableId <= kLastTable ? CaseOf(tableId) : nullptr;
    if (!family) {
        // The machine runs in the outside library, so the sound table is attached, but no chip is
        // reset, no Setup runs and Emu_Init is not called.
        if (OutsideLibrary(tableId)) return 1;
        EmuSetup_SetFailure(
            "no emulated board of this program is set up for its machine, so its definition "
            "cannot say \"Emulated\": remove that row from its definition (docs/definition.md)");
        return 0;
    }
    // Comes ahead of Setup, so that the reset does not undo what the family does to these chips.
    EmuSetup_PowerOnChips();
    if (!family->Setup(tableId)) return 0;

    // Set after the family's Setup, so these two forwarders replace whatever it put there.
    EmuHW.FilterSoundCommand = Board_ForwardFilterSoundCommand;
    EmuHW.OnSoundCommand = Board_ForwardOnSoundCommand;
    LampDecayCount = 0;
    SolenoidDecayCount = 0;
    if (!Emu_Init()) {
        DebugLog("Machine set-up of table %d failed: the emulation did not start", tableId);
        // A more exact reason set on the way is kept; the general sentence fills in when there is
        // none.
        if (!gFailure[0])
            EmuSetup_SetFailure("its machine's emulation did not start: Log.txt in the data folder says why");
        return 0;
    }
    if (gBoardTableLink.SetTableEnabled) gBoardTableLink.SetTableEnabled();
    return 1;
}

int Emu_DrawTextF(float x, float y, const char* format, ...) {
    // Room for 640 characters and the terminator; the formatter gets the buffer's size as its
    // limit.
    char text[641];
    va_list args;
    va_start(args, format);
    StrPrintfV(text, sizeof(text), format, args);
    va_end(args);
    const EmuPlatformHooks& p = Emu_Platform();
    p.selectDebugTextStyle();
    p.drawText(x, y, text);
    return 1;
}
