/*
 * Draws the machine's small dot matrix into a bitmap, describes the screens that stand for its
 * states, and answers questions about balls and screens for the tables. The matrix path needs an
 * accepted bitmap first; each render then reads the emulated dots, writes pixels and uploads the
 * texture. The state screens are only queued on the show object that the caller passes in.
 */
#include "tables/common/CorvexaPieces.h"

#include "boards/Corvexa.h"
#include "emu/core/EmuHW.h"
#include "engine/Log.h"
#include "objects/CPBKicker.h"
#include "table/CPBTable.h"
#include "table/TableSound.h"
#include "tables/common/RomTable.h"
#include "tables/common/TableForms.h"
#include "platform/BitmapHeader.h"
#include "platform/LumenorRenderer.h"

namespace corvexa_pieces {
constexpr int kWidth = 15, kHeight = 7;
} // namespace corvexa_pieces

int CorvexaMiniMatrix::SetBitmap(BitmapHeader* candidate) {
    using namespace corvexa_pieces;
    // The old bitmap is dropped before the checks, so a refused candidate leaves nothing to draw
    // rather than the previous picture.
    bitmap = nullptr;
    if (!candidate) return 0;
    // A row must hold all its pixels at 4 bytes each: 15 pixels need a pitch of 60, and a bitmap
    // 16 wide needs 64.
    if (candidate->width < kWidth || candidate->height < kHeight || candidate->pitch < 4 * kWidth ||
        candidate->pitch < 4 * candidate->width || !BitmapHeader_Pixels(candidate)) {
        DebugLog("Mini-matrix bitmap refused: %d x %d pixels, %d bytes a row (15 x 7 pixels of 4 bytes needed)",
                 candidate->width, candidate->height, candidate->pitch);
        return 0;
    }
    bitmap = candidate;
    return 1;
}

void CorvexaMiniMatrix::Render() {
    using namespace corvexa_pieces;
    if (!bitmap) return;
    uint8_t* pixels = BitmapHeader_Pixels(bitmap);
    const int pitch = bitmap->pitch;
    for (int column = 0; column < kWidth; ++column) {
        // Columns 0 to 4 come from the third plane, 5 to 9 from the second, 10 to 14 from the first.
        const uint8_t* phases = EMUIO.DotCharacters[2 - column / 5][column % 5];
        for (int row = 0; row < kHeight; ++row) {
            // Bit 6 is the top row and bit 0 the bottom one. If the three phase bytes are 0x40,
            // 0x40 and 0x00, the dot in row 0 gets intensity 2 and takes colours[2].
            const int bit = 6 - row;
            const int intensity = ((phases[0] >> bit) & 1) + ((phases[1] >> bit) & 1) + ((phases[2] >> bit) & 1);
            auto* pixel = reinterpret_cast<uint32_t*>(pixels + row * pitch + column * 4);
            *pixel = colours[intensity];
        }
    }
    // Without a texture or a ready device only the upload is skipped; the pixels are already in
    // the bitmap.
    if (bitmap->textureHandle >= 0 && LumenorRenderer::Instance()->IsDeviceReady())
        LumenorRenderer::Instance()->UpdateTextureRect(bitmap->textureHandle, 0, 0, bitmap->width, bitmap->height,
                                                       reinterpret_cast<uint32_t*>(pixels), 0);
}

int Corvexa_CanResetCamera(CPBTable& table, const CPBTableObject* ballLock) {
    int balls = table.CountBallsInPlay();
    // With three balls in play and all three in the lock, the count comes to 0. A null lock, or an
    // object that is not a kicker, takes nothing off.
    if (const auto* lock = dynamic_cast<const CPBKicker*>(ballLock)) balls -= lock->mHeldCount;
    return balls == 0 && !TableForm_MultiballCameraOn() ? 1 : 0;
}

bool Corvexa_Shows(const uint8_t* pattern, int count) {
    return RomTable_MemoryMatches(CorvexaDmd_Memory, 0x100, pattern, count) != 0;
}

int Corvexa_StateShow(int kind, const CorvexaShows& shows, RomStateShow* show) {
    constexpr int kSoundAfter = 3; // updates: the screen is up before the sound comes
    switch (kind) {
    case kRomStateTilt:
        show->Memory(0x100, kCorvexaTilt, 3, kShowDisplayCpu);
        if (shows.tiltSound >= 0) show->Wait(kSoundAfter).Sound(shows.tiltSound);
        return 1;
    case kRomStateInitials:
        show->Memory(0x100, kCorvexaInitials, 3, kShowDisplayCpu);
        return 1;
    case kRomStateGameOver:
        // With both options set the order is end screen, wait 3, game-over screen, wait 3, sound.
        if (shows.initialsEnd) show->Memory(0x100, shows.initialsEnd, 3, kShowDisplayCpu).Wait(kSoundAfter);
        show->Memory(0x100, kCorvexaGameOver, 3, kShowDisplayCpu);
        if (shows.overSound >= 0) show->Wait(kSoundAfter).Sound(shows.overSound);
        return 1;
    default:
        return 0;
    }
}

void Corvexa_InitialsOver() {
    EmuHW.MachineEnterInitials = 0;
    TableSound_PlayResource(0x00970020, uint32_t(TableSound_EffectsVolume()));
}
