#include "tables/common/WpcTable.h"

#include "boards/Wpc.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "tables/common/TableForms.h"

#include <algorithm>
#include <cstring>

const WpcStateTexts kWpcStandardTexts = {{
    {"TILT"},
    {"GAME OVER", "SPIELENDE", "FIN DE PARTIE"},
    {"ENTER INITIALS", "INITIAL. EINGEBN", "ENTREZ INITIAL."},
}};

namespace wpc_table {

constexpr uint16_t kDotMatrixText = 0x326;
constexpr int32_t kLaunchTimerFrames = 300;
constexpr int kLevelLamps = 128;
constexpr int kTaggedTroughBalls = 3;

int Shows(const WpcStateTexts& texts, uint16_t address, int kind) {
    if (kind < 0 || kind > 2) return 0;
    for (const char* text : texts.texts[kind])
        if (text && CPBWpcTable::TextShows(address, text)) return 1;
    return 0;
}

} // namespace wpc_table

CPBWpcTable::CPBWpcTable(const WpcTableProfile& profile) : CPBRomTable(profile.rom), mWpc(profile) {
    if (!mWpc.textAddress) mWpc.textAddress = wpc_table::kDotMatrixText;
    if (!mWpc.gameOverTextAddress) mWpc.gameOverTextAddress = mWpc.textAddress;
    if (!mWpc.texts) mWpc.texts = &kWpcStandardTexts;
    if (mWpc.follow == kWpcFollowInGame) mRom.followGate = kFollowAllInGame | kFollowGameStarted;
}

int CPBWpcTable::TextShows(uint16_t address, const char* literal) {
    if (!literal) return 0;
    return Wpc_RamMatches(address, reinterpret_cast<const uint8_t*>(literal), int(std::strlen(literal)));
}

int CPBWpcTable::IsDisplayTextShowing(int kind) {
    return wpc_table::Shows(kWpcStandardTexts, wpc_table::kDotMatrixText, kind);
}

int CPBWpcTable::IsDisplayTextShowing386(int kind) {
    return wpc_table::Shows(kWpcStandardTexts, 0x386, kind);
}

int CPBWpcTable::ShowsState(int kind) {
    const uint16_t address = kind == kRomStateGameOver ? mWpc.gameOverTextAddress : mWpc.textAddress;
    return wpc_table::Shows(*mWpc.texts, address, kind);
}

int CPBWpcTable::FilterMusicStop(int command) {
    if (command != 0xFF) return command;
    Emu_StopSoundChannel(3);
    return 0;
}

void CPBWpcTable::LayerFrame() {
    if (mLaunchTimer > 0) --mLaunchTimer;
    if (mWpc.forms & kWpcTwoVoiceFade)
        TableForm_FadeTwoVoicesBack(&mSoundResumed);
    else if (mWpc.forms & kWpcEffectVoiceFade)
        TableForm_FadeSoundBack(&mSoundResumed);
}

int CPBWpcTable::SetSoundActive(int resume) {
    if (mWpc.forms & kWpcTwoVoiceFade) return TableForm_SetSoundActiveTwoVoices(this, resume, &mSoundResumed);
    if (mWpc.forms & kWpcEffectVoiceFade) return TableForm_SetSoundActiveFading(this, resume, &mSoundResumed);
    return CPBTable::SetSoundActive(resume);
}

int CPBWpcTable::LaunchBall(CPBBallBase* ball) {
    if (mWpc.forms & kWpcLaunchTimer) mLaunchTimer = wpc_table::kLaunchTimerFrames;
    return CPBTable::LaunchBall(ball);
}

int CPBWpcTable::CanResetCamera() {
    if (mWpc.forms & kWpcCameraResetWithoutHold) return TableForm_CanResetCameraNoActiveBall(this);
    return CPBTable::CanResetCamera();
}

int CPBWpcTable::OnBallDrained(CPBBallBase* ball) {
    return CPBTable::OnBallDrained(mWpc.forms & kWpcUntaggedDrain ? nullptr : ball);
}

int CPBWpcTable::FillTrough() {
    if (!(mWpc.forms & kWpcTaggedTrough)) return CPBTable::FillTrough();
    return TableForm_FillTroughTagged(this, BALLQUEUE_MAX_POSITIONS, wpc_table::kTaggedTroughBalls);
}

int CPBWpcTable::UpdateLightLevels() {
    if (!(mWpc.forms & kWpcLampLevels128)) return CPBTable::UpdateLightLevels();
    float before[kPBLightLamps];
    std::memcpy(before, mLampLevels, sizeof before);
    CPBTable::UpdateLightLevels();
    std::memcpy(mLampLevels, before, sizeof before);
    for (int i = 0; i < wpc_table::kLevelLamps; ++i) {
        const float rate = i >= 47 && i <= 51 ? 1.0f : mLightFadeRates[0];
        const float step = IsLampOn(i) ? rate : -rate;
        mLampLevels[i] = std::clamp(mLampLevels[i] + step, 0.0f, 1.0f);
    }
    return 1;
}
