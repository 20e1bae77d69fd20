/*
 * Moves a pair of diverters and answers small questions about the music channel, a picture's place
 * on the screen and the display. Find fills the two pointers that Set uses, so it has to run
 * first; until then Set answers 0.
 */
#include "tables/common/Sys11Pieces.h"

#include "emu/core/EmuDisplay.h"
#include "gui/GuiPlatformServices.h"
#include "platform/BitmapHeader.h"
#include "table/CPBTableObject.h"
#include "table/HudPictures.h"
#include "tables/common/RomTable.h"

#include <algorithm>

void Sys11Diverters::Find(CPBTable& table) {
    a = table.FindObject("DiverterA");
    b = table.FindObject("DiverterB");
}

int Sys11Diverters::Set(bool onA, bool onB) {
    if (!a || !b) return 0;
    a->OnSolenoid(onA ? 1 : 0, 21);
    b->OnSolenoid(onB ? 1 : 0, 22);
    return 1;
}

int Sys11_MusicCommand() {
    return RomTable_ChannelCommand(3);
}

int Sys11_HudPictureRect(RSID picture, float rect[4]) {
    const BitmapHeader* bitmap = HudPictures_Bitmap(picture);
    if (!bitmap) return 0;
    uint16_t w = 0, h = 0;
    GuiPlatform::ScreenSize(&w, &h);
    float ox = 0.0f, oy = 0.0f;
    GuiPlatform::GetLayoutOffset(&ox, &oy);
    // Taken by larger and smaller side, so a turned screen scales alike: 1280 by 720 gives 2/3 for
    // both, and a bitmap 300 wide comes out 150 wide.
    const float sx = float(std::max(w, h)) / 1920.0f, sy = float(std::min(w, h)) / 1080.0f;
    rect[0] = ox * 0.75f;
    rect[1] = oy * 0.75f + 150.0f * sy;
    rect[2] = float(bitmap->width) * sx * 0.75f;
    rect[3] = float(bitmap->height) * sy * 0.75f;
    return 1;
}

bool Sys11_Shows(const Sys11TwoRows& pattern) {
    return Emu_AlphaMatches(pattern.codes, 0, 40, 20) != 0;
}
