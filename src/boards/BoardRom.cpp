/*
 * Checks ROM images before a board runs them and maps banks of them into a CPU's page table. A
 * refused image leaves both a log line and a set-up failure text, and the caller must stop its
 * Init on the answer 0.
 */
#include "boards/BoardRom.h"

#include "boards/EmuTableSetup.h"
#include "engine/Log.h"

int Board_CheckRomImage(const BoardRomSlot* slot, uint32_t expectedSize, const char* what) {
    if (!slot || !slot->Data || slot->Size == 0) {
        DebugLog("%s ROM image refused: no image was given", what);
        EmuSetup_SetFailure("its %s ROM image is missing: put it in its package (docs/tables.md gives its "
                            "resource id and size)",
                            what);
        return 0;
    }
    if (slot->Size != expectedSize) {
        DebugLog("%s ROM image refused: %d bytes, the ROM set has %d", what, static_cast<int>(slot->Size),
                 static_cast<int>(expectedSize));
        EmuSetup_SetFailure(
            "its %s ROM image has %d bytes, not %d: put there the machine's %s ROM image of %d "
            "bytes (docs/tables.md)",
            what, static_cast<int>(slot->Size), static_cast<int>(expectedSize), what,
            static_cast<int>(expectedSize));
        return 0;
    }
    return 1;
}

void Board_MapRomWindow(EmuPageMap* pages, uint32_t first, uint32_t size, const BoardRomSlot& rom,
                        uint32_t offset) {
    // The offset is compared first because the subtraction is unsigned: an offset beyond Size
    // would otherwise wrap to a huge remainder and pass.
    const bool held = rom.Data != nullptr && offset <= rom.Size && rom.Size - offset >= size;
    EmuPages_MapRead(pages, first, size, held ? rom.Data + offset : nullptr);
}
