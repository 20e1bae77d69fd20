/*
 * Writes scores into the shared segment rows, then has the display compose them into one of two
 * alternating images for the material.
 */
#include "tables/common/LcdScores.h"

#include "emu/core/EmuHW.h"
#include "platform/MeshModel.h"
#include "platform/TextureLoader.h"
#include "table/CPBTable.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "table/TableGlobals.h"

const uint16_t kLcdDigitCodes[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7C, 0x07, 0x7F, 0x67};

void LcdScores_Refresh(CPBTable& table, GUIDuzerizLCDDisplay* display, void* material, int secondColumn) {
    const int players = gNumPlayers < 1 ? 1 : (gNumPlayers > 4 ? 4 : gNumPlayers);
    for (int p = 0; p < players; ++p) {
        uint64_t score = table.GetPlayerScore(p);
        // Player 4 (p = 3) gets row 1 and the second column; a column that would push six digits
        // past the row's end falls back to 8.
        const int row = p / 2,
                  first = (p % 2) *
                          (secondColumn >= 0 && secondColumn <= EMU_ALPHA_POSITIONS - 6 ? secondColumn : 8);
        // Filled from the right, leading zeros included: 50 shows as 000050, and 1234567 as
        // 234567.
        for (int i = 5; i >= 0; --i, score /= 10)
            EMUIO.AlphaSegments[first + i][row] = kLcdDigitCodes[score % 10];
    }
    if (!display) return;
    int frame = display->mBufferIndex;
    if (frame > 1) frame = 0;
    if (display->mBuffers[frame]) display->mQuadMain.bitmap = display->mBuffers[frame];
    // The blink phase flips on every second refresh, before the digits are composed, so the second
    // image already has the new phase.
    if (++frame > 1) {
        frame = 0;
        gLcdBlinkPhase = gLcdBlinkPhase ? 0 : 1;
    }
    display->mBufferIndex = uint8_t(frame);
    display->ComposeDigits();
    BitmapHeader* image = display->mQuadMain.bitmap;
    if (!image) return;
    Bitmap_UpdateTexture(image); // a dynamic texture with a handle only
    if (material) MeshMaterial_SetTexture(material, 0, image);
}
