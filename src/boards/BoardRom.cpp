#include "boards/BoardRom.h"

#include "engine/Log.h"

int Board_CheckRomImage(const BoardRomSlot* slot, uint32_t expectedSize, const char* what) {
    if (!slot || !slot->Data || slot->Size == 0) {
        DebugLog("%s ROM image refused: no image was given", what);
        return 0;
    }
    if (slot->Size != expectedSize) {
        DebugLog("%s ROM image refused: %d bytes, the ROM set has %d", what, static_cast<int>(slot->Size),
                 static_cast<int>(expectedSize));
        return 0;
    }
    return 1;
}
