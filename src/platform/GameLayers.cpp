/*
 * Holds the installed layers, which are never null, and the default save operations.
 */
#include "platform/GameLayers.h"

#include "platform/SaveFiles.h"

#include <cstring>

CPBTable* gCurrentTable = nullptr;

namespace {

IGameLayers gDefaultLayers;
IGameLayers* gLayers = &gDefaultLayers;

} // namespace

void IGameLayers::SaveReset(uint8_t* block) {
    if (block) std::memset(block, 0, kSaveBlockSize);
}

int IGameLayers::SaveWriteProgress() {
    return SaveGame_Write();
}

void IGameLayers::SaveWhatIsOwed() {
    if (gSaveDirty) SaveWriteProgress();
}

IGameLayers* GameLayers() {
    return gLayers;
}

void GameLayers_Set(IGameLayers* layers) {
    // The object is not owned here: it must outlive its use, and replacing it does not destroy it.
    gLayers = layers ? layers : &gDefaultLayers;
}
