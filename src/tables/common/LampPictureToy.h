#pragma once

// The picture toy that several tables share: the toy's model shows one of a row of textures
// through a multi-lamp over them, the table picking the picture each frame from its lamps.

#include "engine/ResourceArchive.h"

#include <cstdint>

class CPBLampBase;
class CPBUnique;

// The state block (tests read it). The lamp goes with the block.
struct LampPictureState {
    CPBLampBase* lamp; // the multi-lamp
    int32_t index;     // the picture shown
    ~LampPictureState();
};

// Makes the state block with a multi-lamp over `count` textures from `firstTexture` (picture 0;
// the lamp's on texture is the one after it). 1, or 0 without a state block.
int LampPicture_Create(CPBUnique* toy, RSID firstTexture, int count);
// Shows picture `index` (the multi-lamp's state). 1.
int LampPicture_Show(CPBUnique* toy, int index);
