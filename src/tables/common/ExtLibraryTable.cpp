/*
 * Runs a table whose machine lives in an outside library, with the table's differences held in its
 * profile. Init brings up the base table, links the lamp colours, then loads, feeds and warms up
 * the library; Shutdown undoes the library part in reverse, once. Each frame tints the collected
 * lights from the shared ExtLampColours records, runs the base update, then polls one goal and
 * watches the game state. Ball counts, flipper switches and start presses go through the shared
 * forms and the bridge, adjusted by profile values.
 */
#include "tables/common/ExtLibraryTable.h"

#include "tables/common/TableForms.h"

#include "emu/core/BallQueue.h"
#include "emu/core/EmuHW.h"
#include "engine/Log.h"
#include "host/DynLib.h"
#include "platform/AudioVoices.h"
#include "platform/FrameTiming.h"
#include "platform/RendererApi.h"
#include "table/CPBPlayerInfo.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"
#include "tables/common/ExtDll.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace ext_library_table {

// With clamp on, an out-of-range value becomes 0 rather than the nearest limit: -56 and 10000 both
// give 0. With clamp off, negative values pass through.
float Factor(float value, bool clamp) {
    return clamp && (value < 0.0f || value >= 10000.0f) ? 0.0f : value;
}

} // namespace ext_library_table

// Tests only that the file exists, not that it loads. Without a usable path, the message falls
// back to the name as given and drops the folder and its brackets.
int ExtLibraryTable_Ready(const char* libraryFile, char* reason, int reasonSize) {
    char path[512];
    struct stat info;
    const bool named = libraryFile && DynLib_PathOf(libraryFile, path, sizeof path);
    if (named && stat(path, &info) == 0) return 1;
    if (reason && reasonSize > 0) {
        // The library as this system names it: lib<name>.so in the program's folder.
        const char* file = named ? std::strrchr(path, '/') + 1 : (libraryFile ? libraryFile : "");
        std::string folder = named ? std::string(path, size_t(file - path)) : std::string();
        std::snprintf(reason, size_t(reasonSize),
                      "its machine runs in the library %s, which is not in the program's folder%s%s%s: build it "
                      "for Linux and put it there (none comes with the program)",
                      file, named ? " (" : "", folder.c_str(), named ? ")" : "");
    }
    return 0;
}

CPBExtLibraryTable::CPBExtLibraryTable(int tableId, const ExtTableProfile& profile)
    : CPBTable(tableId), mProfile(profile) {
    // A null toy list is registered with a count of 0, whatever toyCount says.
    PBCallbackSet_Register(profile.toys, profile.toys ? profile.toyCount : 0);
    if (profile.currentTableId >= 0) gCurrentTableId = profile.currentTableId;
    mEmuSamplesRsid = 0;
    mFreeCam.centre = {0.0f, -700.0f, 3100.0f};
    mFreeCam.halfSize = {1500.0f, 2700.0f, 1300.0f};
    mFreeCam.rangeStart = 90.0f;
    mFreeCam.rangeSpan = 90.0f;
    static const CVector3 kPresets[2][4] = {
        {{-140, -2797, 2000}, {-140, -2974, 3000}, {-140, -2904, 4000}, {-140, -2317, 1000}},
        {{-140, -2412, 767}, {-140, -1829, 767}, {-140, -1412, 767}, {-140, -3377, 767}}};
    for (int t = 0; t < kPBHeadTrackPresets; ++t) {
        mHeadTracking[t].first = kPresets[0][t];
        mHeadTracking[t].second = kPresets[1][t];
    }
    // A negative profile value keeps the setting made by the base class.
    if (profile.emulateHighScore >= 0) mEmulateHighScore = profile.emulateHighScore;
}

CPBExtLibraryTable::~CPBExtLibraryTable() {
    // A virtual call from a destructor does not reach a further derived class. If Shutdown has
    // already run, the started flag makes this call a no-op.
    Shutdown();
}

// ---------------------------------------------------------------------------------------------
// Init and shutdown
// ---------------------------------------------------------------------------------------------

void CPBExtLibraryTable::RefreshLamps() {
    if (mProfile.lampGroups)
        ExtBridge_LinkLampColours(this, mProfile.lampMaterialPackage, mProfile.lampGroups);
}

int CPBExtLibraryTable::Init() {
    if (!CPBTable::Init()) return 0;
    RefreshLamps();
    return StartLibrary();
}

// Returns 1 even when the library failed to load: its entry points are then null and are tested
// before each call here. The ROM, the persistent data and the cleared system switches must be in
// place before the library's init runs, and the warm-up steps need the slots and the initialised
// machine.
int CPBExtLibraryTable::StartLibrary() {
    const ExtBridgeProfile* bridge = mProfile.bridge;
    ExtDll_Load(bridge->libraryFile);
    ExtDll_ResumeSound();
    ExtBridge_Install(bridge);
    if (mProfile.romPackage) {
        ExtBridge_HandOverResource(0);
        if (mProfile.handPersistentData) ExtBridge_HandOverResource(1);
    }
    if (bridge->clearsSystemSwitches)
        for (uint8_t& byte : EMUIO.SystemSwitches) byte = 0;
    if (gExtDll.halvard_init_fn) gExtDll.halvard_init_fn();
    if (gExtDll.halvard_set_free_play_fn) gExtDll.halvard_set_free_play_fn();
    ExtBridge_WarmUp(1);
    StartFlipperHoldSound();
    CollectLights();
    // Set last, so Shutdown does nothing for a table whose base Init failed.
    mLibraryStarted = 1;
    return 1;
}

int CPBExtLibraryTable::Shutdown() {
    if (!mLibraryStarted) return 1;
    mLibraryStarted = 0;
    // The audio thread must be out of the library before its state is torn down, and the term call
    // needs the pointers that the unload clears.
    ExtDll_QuiesceSound();
    if (gExtDll.halvard_term_fn) gExtDll.halvard_term_fn();
    if (ExtDll_Module()) ExtDll_Unload();
    ExtBridge_Reset();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

void CPBExtLibraryTable::CollectLights() {
    // The smaller of the profile's limit and the array size, so a large profile value cannot
    // overrun mLights and mLightBase.
    const int limit = mProfile.maxLights < kExtTableLights ? mProfile.maxLights : kExtTableLights;
    mLightCount = CollectLightsWhere(mLights, mLightBase, limit, [this](const PBLightRecord& light) {
        return light.kind == kPBLightLamp && light.index >= mProfile.lightFirstLamp &&
               light.index <= mProfile.lightLastLamp;
    });
}

// Multiplies from the stored base colour, not the light's current one, so the tint does not build
// up from frame to frame. With scale 0.5, a red of 100 and a base of 0.8 give 50 x 0.8 = 40. A
// colour byte of 200 reads as -56, which clamping turns into 0.
void CPBExtLibraryTable::ColourLights() {
    const bool clamp = mProfile.clampColourFactors != 0;
    for (int i = 0; i < mLightCount; ++i) {
        PBLightRecord* light = mLights[i];
        const int lamp = light->index;
        if (lamp < 0 || lamp >= kExtLampRecords) continue;
        const ExtLampColour& c = ExtLampColours[lamp];
        const float channel[3] = {float(c.red), float(c.green), float(c.blue)};
        const float base[3] = {mLightBase[i].x, mLightBase[i].y, mLightBase[i].z};
        float out[3];
        for (int k = 0; k < 3; ++k)
            out[k] = ext_library_table::Factor(channel[k] * mProfile.colourScale, clamp) *
                     ext_library_table::Factor(base[k], clamp);
        light->colour = {out[0], out[1], out[2]};
    }
}

// Asks about one goal per call, so a full round takes kPBGoals frames. A goal the library keeps
// reporting is passed to CompleteGoal again on each round. A negative tableId means the current
// table.
void CPBExtLibraryTable::PollGoal(int tableId) {
    if (gExtDll.halvard_get_goal_complete_fn && gExtDll.halvard_get_goal_complete_fn(mGoalPoll))
        CompleteGoal(tableId >= 0 ? tableId : gCurrentTableId, mGoalPoll);
    mGoalPoll = (mGoalPoll + 1) % kPBGoals;
}

int CPBExtLibraryTable::Update() {
    // Uses the colour records as they stand before this frame's base update.
    ColourLights();
    return LibraryFrame();
}

int CPBExtLibraryTable::LibraryFrame(int goalTableId) {
    // When the base update returns 0, the goal index, the sound fade and the game-state watch all
    // stand still for this frame.
    if (!CPBTable::Update()) return 0;
    PollGoal(goalTableId);
    FadeSoundBack();
    ExtBridge_DetectGameState(this);
    return 1;
}

int CPBExtLibraryTable::SetSoundActive(int resume) {
    // Only raised here, never cleared; the fading variant hands the same flag to its fade step.
    if (resume) mSoundResumed = 1;
    return CPBTable::SetSoundActive(resume);
}

int CPBFadingLibraryTable::DebugDraw() {
    CPBTable::DebugDraw();
    return 1;
}

int CPBFadingLibraryTable::SetSoundActive(int resume) {
    return TableForm_SetSoundActiveFading(this, resume, &mSoundResumed);
}

void CPBFadingLibraryTable::FadeSoundBack() {
    TableForm_FadeSoundBack(&mSoundResumed);
}

int CPBExtLibraryTable::StartFlipperHoldSound() {
    if (mProfile.soundActorItem <= 0 || !mProfile.soundPackage) return CPBTable::StartFlipperHoldSound();
    // The package goes in the upper 16 bits and the item in the lower: package 0x0123 with item 5
    // gives 0x01230005.
    return StartHoldSound((RSID(mProfile.soundPackage) << 16) | RSID(mProfile.soundActorItem));
}

int CPBExtLibraryTable::StartNewGame(int start) {
    CPBTable::StartNewGame(start);
    Cabinet_ArmCoinPulses(gNumPlayers);
    // Written after the base start and the coin pulses, so that the profile's delays and press
    // length are the values that stand.
    gCabinetPresses.delayFrames = mProfile.firstDelay;
    for (int i = 0; i < 3; ++i) gCabinetPresses.perPressDelay[i] = mProfile.gaps[i];
    gStartPressLength = mProfile.pressMs;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Balls
// ---------------------------------------------------------------------------------------------

int CPBExtLibraryTable::PlayableBalls() const {
    // Held to 0..kPBTableBalls: 5 balls with 1 spare give 4, and 0 balls with 1 spare give 0
    // instead of -1.
    const int n = mBallCount - mProfile.spareBallsCounted;
    return n > 0 ? (n < kPBTableBalls ? n : kPBTableBalls) : 0;
}

int CPBExtLibraryTable::FillTrough() {
    const int n = mProfile.troughPositions;
    return n > 0 ? TableForm_FillTrough(this, n) : CPBTable::FillTrough();
}

int CPBExtLibraryTable::ResetBalls(int) {
    // The argument is ignored. The spare count used here is a separate profile value from the one
    // the ball counts subtract.
    return TableForm_ResetBallsSpare(this, mProfile.spareBallsReset);
}

int CPBExtLibraryTable::CountBallsInPlay() {
    if (!mProfile.spareBallsCounted) return CPBTable::CountBallsInPlay();
    return TableForm_CountBallsInPlaySpare(this, mProfile.spareBallsCounted);
}

int CPBExtLibraryTable::CountActiveBalls() {
    if (!mProfile.spareBallsCounted) return CPBTable::CountActiveBalls();
    return TableForm_CountActiveBallsSpare(this, mProfile.spareBallsCounted);
}

// Allowed only with no active ball and while the current player's multiball camera setting is not
// 1.
int CPBExtLibraryTable::CanResetCamera() {
    return CountActiveBalls() == 0 && CPBPlayerInfo::Instance()->GetMultiballCamera(mCurrentPlayer) != 1 ? 1
                                                                                                         : 0;
}

// ---------------------------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------------------------

int CPBExtLibraryTable::SetFlipperButtons(int leftHeld, int rightHeld, int leftBeyond, int rightBeyond) {
    // The two flipperBits differ: the bridge's is the list of switch bits, the table profile's is
    // how many of them to write. With a count of 2 only the held states go over and the beyond
    // states are dropped; a bit of -1 is skipped.
    const int32_t* bits = mProfile.bridge->flipperBits;
    const int states[4] = {leftHeld, rightHeld, leftBeyond, rightBeyond};
    for (int i = 0; i < mProfile.flipperBits && i < 4; ++i)
        if (bits[i] >= 0) ExtBridge_SetSwitchBit(bits[i], states[i]);
    return 1;
}

int CPBExtLibraryTable::SetCabinetButton(int button, int state) {
    // The button number is used directly as an EMUIO bit, without switch map or inversion.
    ExtBridge_SetSwitchBit(button, state);
    return 1;
}

int CPBExtLibraryTable::FilterFlipperButtons(int* left, int* right, int* left2, int* right2) {
    ExtBridge_FilterFlipperButtons(left, right, left2, right2);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Pieces several tables share
// ---------------------------------------------------------------------------------------------

void ExtLibraryTable_DrawIndicator(RSID picture) {
    BitmapHeader* bitmap = static_cast<BitmapHeader*>(LoadResource(picture));
    const int32_t w = Renderer_GetTargetWidth(), h = Renderer_GetTargetHeight();
    if (!bitmap || w <= 0 || h <= 0) return;
    // The longer side is measured against 1920 and the shorter against 1080, so portrait and
    // landscape give the same size. At 1280 x 720 both come to about 85.3, placing the picture
    // flush right at x 1194.7 and y 180.
    const float width = float(std::max(w, h)) / 1920.0f * 128.0f;
    const float height = float(std::min(w, h)) / 1080.0f * 128.0f;
    BitmapQuad quad = {bitmap, 0, 0, 1024, 1024, float(w) - width, float(h) * 0.25f, width, height, 0};
    DrawBitmapQuad(&quad);
}
