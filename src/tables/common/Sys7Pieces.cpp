/*
 * Keeps a knocker sound running until shortly after its solenoid drops, and recomputes one
 * flasher's level from a port line. OnSolenoid starts the sound or the count-down, Step runs the
 * count-down by the frame time and Stop ends the sound; sounding and stopMs link the three.
 */
#include "tables/common/Sys7Pieces.h"

#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "table/CPBTable.h"
#include "table/TableSound.h"

#include <algorithm>

namespace sys7_pieces {

constexpr int32_t kKnockerStopMs = 100;

} // namespace sys7_pieces

void Sys7Knocker::OnSolenoid(int state, RSID sound) {
    if (state && !sounding) {
        sounding = 1;
        if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayEffectVoice(sound, 0, nullptr);
    } else if (!state && sounding) {
        stopMs = sys7_pieces::kKnockerStopMs;
    }
}

void Sys7Knocker::Step() {
    // stopMs stays 0 until the first release, so a held knocker is not cut off.
    if (!sounding || stopMs <= 0) return;
    stopMs -= gFrameTimeMs;
    if (stopMs <= 0) Stop();
}

void Sys7Knocker::Stop() {
    if (!sounding) return;
    sounding = 0;
    stopMs = 0;
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopEffectVoice();
}

void Sys7_PortFlasher(CPBTable& table, int flasher, float before, int32_t portFlag, bool held) {
    if (flasher < 0 || flasher >= kPBInvertedFlashers || !table.mInvertedFlashers[flasher]) return;
    // With smoothing on and `held` set, a nonzero hold makes the level fall even though portFlag
    // is 0.
    const bool rise = portFlag == 0 && (!held || !table.mFlasherSmoothing || table.mFlasherHold[flasher] == 0);
    table.mFlasherLevels[flasher] = rise ? std::min(before + table.mLightFadeRates[2], 1.0f)
                                         : std::max(before - table.mLightFadeRates[3], 0.0f);
}
