/*
 * Connects table 7 to the emulated machine: display rows, lamps and ball counts decide the goals,
 * and a lamp that keeps flashing is found and shown as a blinking picture on the heads-up display.
 * OnFrame counts lamp changes and leaves the result in mFlashingLamp, which DrawHud reads and
 * Update and ResetOwnGoals clear. Tilt and game over are left to the base class through the
 * patterns in the profile, so only the initials screen is handled here. Sound command 64 is
 * replaced by a number that depends on the music playing.
 */
#include "tables/other/Dapplemere.h"

#include "boards/Sys11Adapters.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "platform/Direct3DBase.h"
#include "table/HudPictures.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/Sys11Pieces.h"
#include "tables/common/Sys7Pieces.h"

#include <algorithm>

namespace dapplemere {

constexpr RSID kPackage = 0x0B77;
constexpr RSID kIndicator = 0x0B700000; // + 2 (lamp + 1) + phase
constexpr RSID kDisplayTexture = 0x0B71006C;
// Light levels from this index up are kept out of the base class's update; see UpdateLightLevels.
constexpr int kMachineLamps = 128;
constexpr int32_t kLampsHeldMs = 2500, kBlinkPhaseMs = 250, kBlinkMs = 500;
constexpr int kQuietUpdates = 60, kFlashingChanges = 4, kShownChanges = 8;

constexpr uint16_t kBlank[16] = {};
constexpr uint16_t kGoal0[16] = {0x086D, 0x003E, 0x0873, 0x0079, 0x1873, 0x0000, 0x086D, 0x1470,
                                 0x2209, 0x0038, 0x0038, 0x0000, 0x086D, 0x0876, 0x003F, 0x2201};
constexpr uint16_t kGoal1[16] = {0x0000, 0x0000, 0x0000, 0x0079, 0x5500, 0x2201, 0x1873, 0x0877,
                                 0x0000, 0x2A0F, 0x0877, 0x0038, 0x0038, 0x0000, 0x0000, 0x0000};
constexpr uint16_t kGoal3[16] = {0x0000, 0x0000, 0x0000, 0x220F, 0x1873, 0x003F, 0x0873, 0x0000,
                                 0x0877, 0x5036, 0x0877, 0x1873, 0x220F, 0x0000, 0x0000, 0x0000};
constexpr uint16_t kGoal4[16] = {0x0000, 0x0000, 0x0000, 0x0002, 0x0000, 0x213E, 0x6209, 0x0238,
                                 0x0238, 0x6209, 0x203F, 0x1116, 0x0000, 0x0000, 0x0000, 0x0000};
constexpr uint16_t kGoal5[16] = {0x0000, 0x0000, 0x084F, 0x0000, 0x5036, 0x0877, 0x2500, 0x0000,
                                 0x0039, 0x003F, 0x0536, 0x2A0F, 0x003F, 0x0000, 0x0000, 0x0000};
constexpr uint16_t kGoal6[16] = {0x086D, 0x1470, 0x2500, 0x5036, 0x0877, 0x2500, 0x0000, 0x0873,
                                 0x0877, 0x2209, 0x220F, 0x0000, 0x0071, 0x003F, 0x1873, 0x0000};
constexpr uint16_t kGoal7[16] = {0x0000, 0x0000, 0x0000, 0x0000, 0x086D, 0x0873, 0x0079, 0x0039,
                                 0x2209, 0x0877, 0x0038, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};
constexpr uint16_t kGoal9[16] = {0x0000, 0x0000, 0x0000, 0x0536, 0x0079, 0x083D, 0x0877, 0x0000,
                                 0x220F, 0x003F, 0x003F, 0x1873, 0x0000, 0x0000, 0x0000, 0x0000};
constexpr uint16_t kTilt[16] = {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x2201, 0x2209,
                                0x0038, 0x2201, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};
constexpr uint16_t kGameOver[16] = {0x0000, 0x0536, 0x0877, 0x2201, 0x0039, 0x0876, 0x0000, 0x0000,
                                    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};
constexpr uint16_t kInitialsA[16] = {0x0000, 0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0x0000, 0x2209,
                                     0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038, 0x086D, 0x0000};
constexpr uint16_t kInitialsB[16] = {0x0000, 0x083D, 0x1873, 0x0877, 0x1136, 0x220F, 0x0000, 0x0039,
                                     0x0876, 0x0877, 0x0536, 0x0873, 0x2209, 0x003F, 0x1136, 0x0000};

bool Row(const uint16_t* pattern, int row) {
    return CPBTable::MatchAlphaDisplay(pattern, 0, 16, row) != 0;
}

// Command 64 by the music that channel 3 plays: c -> kMusic64[c] for c of 1 to 21 (0: c itself).
constexpr int kMusic64[22] = {0, 12, 12, 17, 22, 14, 19, 18, 15, 12, 12, 14, 0, 0, 0, 0, 0, 0, 0, 0, 14, 15};

constexpr PBCallbackSetEntry kToys[] = {{kCBDapplemereLightSequence, DapplemereLightSequenceSet}};

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableDapplemere",
            .tableId = 7,
            .cpuRom = RomRsid(kPackage, 0),
            .cpu2Rom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 4),
            .attractChoices = 6,
            .emuSamples = 2940,
            .defaultNvram = RomRsid(kPackage, 3),
            .flasherSmoothing = 1,
            .toys = kToys,
            .toyCount = 1},
    .detector = kDetectSegments,
    .segments = {.tilt = kTilt, .gameOver = kGameOver, .positions = 16},
    .forms = kOtherMultiballHold,
};

} // namespace dapplemere

CPBTableDapplemere::CPBTableDapplemere(int) : CPBOtherBoardTable(dapplemere::kProfile) {}

const RomTableProfile& CPBTableDapplemere::Profile() {
    return dapplemere::kProfile.rom;
}

int CPBTableDapplemere::Update() {
    const int answer = CPBOtherBoardTable::Update();
    // When the base class answers 0 the flashing lamp is forgotten, so DrawHud stops showing its
    // picture.
    if (!answer) mFlashingLamp = -1;
    return answer;
}

int CPBTableDapplemere::OnInit() {
    SetObjectTexture("VisibleDMD", 1, dapplemere::kDisplayTexture);
    // Exactly one of the two lamp objects is made visible, depending on gMultiScreen; an object
    // that is not found is passed over.
    if (CPBTableObject* lamps = FindObject("BackglassLamps2")) lamps->SetVisible(gMultiScreen == 0 ? 1 : 0);
    if (CPBTableObject* lamps = FindObject("BackglassLamps")) lamps->SetVisible(gMultiScreen != 0 ? 1 : 0);
    return 1;
}

// Counts how often each lamp changes without a long pause. A lamp that changes every 10 updates
// reaches the eighth change 70 updates after the first and is then shown. mFlashingLamp is an
// index from 0, one below the lamp number, and -1 means none.
void CPBTableDapplemere::TrackLamps() {
    using namespace dapplemere;
    int flashing = 0;
    for (int k = 0; k < kTrackedLamps; ++k) {
        LampTrack& t = mTracks[k];
        const int32_t lit = IsLampOn(k + 1) ? 1 : 0;
        if (lit != t.previous) {
            ++t.changes;
            t.sinceChange = 0;
        }
        // A change sets this to 0 and the increment makes it 1, so the count of changes is dropped
        // at the 60th update in a row without a change.
        ++t.sinceChange;
        t.previous = lit;
        if (t.sinceChange > kQuietUpdates) t.changes = 0;
        if (t.changes > kFlashingChanges) ++flashing;
    }
    for (int k = 0; k < kTrackedLamps; ++k)
        if (mTracks[k].changes >= kShownChanges) mFlashingLamp = k;
    // Every tracked lamp flashing at once points to no single lamp, so none is shown. This must
    // follow the loop above, which may just have set one.
    if (flashing == kTrackedLamps) mFlashingLamp = -1;
}

void CPBTableDapplemere::OnFrame() {
    TrackLamps();
    if (CountActiveBalls() >= 2) mMultiball = 1;
}

int CPBTableDapplemere::ShowsState(int kind) {
    using namespace dapplemere;
    // Either picture on row 1 means initials entry. StateShow puts up only the first, which is
    // enough for this test.
    if (kind == kRomStateInitials) return Row(kInitialsA, 1) || Row(kInitialsB, 1);
    return CPBOtherBoardTable::ShowsState(kind);
}

int CPBTableDapplemere::StateShow(int kind, RomStateShow* show) const {
    if (kind != kRomStateInitials) return CPBOtherBoardTable::StateShow(kind, show);
    show->Row(1, dapplemere::kInitialsA, 16);
    return 1;
}

void CPBTableDapplemere::CheckForGoals(int s) {
    using namespace dapplemere;
    // Switch numbers judge nothing on this table; the goals are checked only on the poll with a
    // negative argument.
    if (s >= 0) return;
    if (Row(kGoal0, 0)) Goal(0);
    if (Row(kGoal3, 0)) Goal(3);
    // Row 1 must be blank as well, so the same words on row 0 with text below them do not count.
    // Goal 7 has the same condition.
    if (Row(kGoal1, 0) && Row(kBlank, 1)) Goal(1);
    if (CountActiveBalls() == 3) Goal(2);
    // Lamps 57 to 61 must be lit together without a break; one of them going out starts the time
    // again. At 16 ms a frame the goal comes on the 157th frame, as 157 * 16 = 2512 is the first
    // sum above 2500.
    if (IsLampOn(57) && IsLampOn(58) && IsLampOn(59) && IsLampOn(60) && IsLampOn(61))
        mLampsHeldMs += gFrameTimeMs;
    else
        mLampsHeldMs = 0;
    if (mLampsHeldMs > kLampsHeldMs) Goal(8);
    if (Row(kGoal6, 0)) Goal(6);
    if (Row(kGoal5, 0)) Goal(5);
    if (Row(kGoal4, 0)) Goal(4);
    if (Row(kGoal9, 0)) Goal(9);
    if (Row(kGoal7, 0) && Row(kBlank, 1)) Goal(7);
}

void CPBTableDapplemere::ResetOwnGoals() {
    mLampsHeldMs = 0;
    mFlashingLamp = -1;
    for (LampTrack& t : mTracks) t = {};
}

int CPBTableDapplemere::FilterSoundCommand(int command) {
    if (command != 64) return command;
    // Music 4 turns command 64 into 22, while music 12 has a 0 in the table and gives 12. The
    // range test comes before the lookup, so a number outside 1 to 21 is returned unchanged and
    // never used as an index.
    const int c = Sys11_MusicCommand();
    return c >= 1 && c <= 21 && dapplemere::kMusic64[c] ? dapplemere::kMusic64[c] : c;
}

// The base class may overwrite the whole level array, so the levels from 128 up are saved before
// the call and put back after it. The two flasher levels are also read beforehand, because
// Sys7_PortFlasher needs the value from before the update.
int CPBTableDapplemere::UpdateLightLevels() {
    float upper[kPBLightLamps - dapplemere::kMachineLamps];
    std::copy(mLampLevels + dapplemere::kMachineLamps, mLampLevels + kPBLightLamps, upper);
    const float before10 = mFlasherLevels[10], before15 = mFlasherLevels[15];
    CPBOtherBoardTable::UpdateLightLevels();
    std::copy(upper, upper + (kPBLightLamps - dapplemere::kMachineLamps),
              mLampLevels + dapplemere::kMachineLamps);
    Sys7_PortFlasher(*this, 10, before10, Sys11_PortHookBitA, false);
    Sys7_PortFlasher(*this, 15, before15, Sys11_PortHookBitB, false);
    return 1;
}

int CPBTableDapplemere::DrawHud() {
    using namespace dapplemere;
    CPBOtherBoardTable::DrawHud();
    if ((!TableMenu_HudDisplayVisible() && !mEnabled) || mFlashingLamp < 0) return 1;
    mBlinkMs += gFrameTimeMs;
    // One blink takes 500 ms. With 100 ms frames, 100 and 200 give phase 0, and 300, 400 and 500
    // give phase 1. The phase is taken before the reset, so the frame that reaches 500 still shows
    // phase 1, and time beyond 500 is dropped.
    const int phase = mBlinkMs > kBlinkPhaseMs ? 1 : 0;
    if (mBlinkMs >= kBlinkMs) mBlinkMs = 0;
    // Each lamp has two neighbouring pictures, one per phase: index 4 (lamp 5) uses offsets 10 and
    // 11.
    const RSID picture = kIndicator + RSID(2 * (mFlashingLamp + 1) + phase);
    float r[4];
    // Without a rectangle for the picture nothing is drawn, but the blink time has already moved
    // on.
    if (Sys11_HudPictureRect(picture, r)) HudPictures_DrawWhole(picture, r[0], r[1], r[2], r[3]);
    return 1;
}
