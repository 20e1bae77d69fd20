/*
 * Keeps one multi-lamp in the toy's state block and switches its texture by setting the lamp's
 * state; the block owns the lamp and deletes it.
 */
#include "tables/common/LampPictureToy.h"

#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"

LampPictureState::~LampPictureState() {
    delete lamp;
}

int LampPicture_Create(CPBUnique* toy, RSID firstTexture, int count) {
    LampPictureState* s = PBUnique_MakeState<LampPictureState>(toy);
    if (!s) return 0;
    CPBMultiLamp* lamp = new CPBMultiLamp();
    lamp->textureBase = int32_t(firstTexture);
    lamp->textureCount = uint8_t(count);
    lamp->Init(0, toy->mModel, 0, firstTexture + 1, firstTexture, kPBLampMultiLamp);
    s->lamp = lamp;
    return 1;
}

int LampPicture_Show(CPBUnique* toy, int index) {
    LampPictureState* s = PBUnique_State<LampPictureState>(toy);
    if (!s || !s->lamp) return 1;
    s->index = index;
    // The index is cut to 8 bits and not checked against the texture count, so the caller keeps it
    // in range.
    s->lamp->state = uint8_t(index);
    s->lamp->ApplyState();
    s->lamp->Update();
    return 1;
}
