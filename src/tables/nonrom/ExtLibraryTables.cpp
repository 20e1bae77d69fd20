#include "tables/nonrom/ExtLibraryTables.h"

#include "emu/core/EmuHW.h"
#include "platform/RendererApi.h"
#include "platform/FrameTiming.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/FrontEndValues.h"
#include "tables/nonrom/BrisvaneToys.h"
#include "tables/nonrom/CadwellinToys.h"
#include "tables/nonrom/OrmsdaleToys.h"

#include <algorithm>

namespace ext_tables {

const ExtBridgeProfile kBrisvaneBridge = {"HalvardBrisvane.dll",
                                          4759,
                                          42,
                                          12,
                                          10,
                                          ExtSwitchHandover::kInverted64And32,
                                          16,
                                          ExtServiceButtons::kSwitch65,
                                          1,
                                          {72, 74, 76, 78},
                                          {14, 15, 3, 4},
                                          0,
                                          300};
const ExtBridgeProfile kOrmsdaleBridge = {"HalvardRMD.dll",
                                          5734,
                                          28,
                                          20,
                                          11,
                                          ExtSwitchHandover::kInverted64And32,
                                          16,
                                          ExtServiceButtons::kSwitch16And53,
                                          1,
                                          {72, 74, -1, -1},
                                          {14, 15, -1, -1},
                                          0,
                                          300};
const ExtBridgeProfile kCadwellinBridge = {"HalvardCDW.dll",
                                           5409,
                                           42,
                                           20,
                                           0,
                                           ExtSwitchHandover::kDirect96And16,
                                           78,
                                           ExtServiceButtons::kSwitch78And81,
                                           0,
                                           {9, 10, -1, -1},
                                           {2, 3, -1, -1},
                                           1,
                                           300};

const int kBrisvaneLampGroups[] = {0, 1, 2, 5, -1};
const int kCadwellinLampGroups[] = {5, -1};

const ExtTableProfile kBrisvane = {"CPBTableBrisvane",
                                   79,
                                   &kBrisvaneBridge,
                                   4759,
                                   1,
                                   4753,
                                   kBrisvaneLampGroups,
                                   kBrisvaneSoundPackage,
                                   10,
                                   4,
                                   1,
                                   0,
                                   kBrisvaneToys,
                                   8,
                                   1,
                                   80,
                                   127,
                                   32,
                                   1.0f / 256.0f,
                                   0,
                                   4,
                                   220,
                                   {160, 160, 160},
                                   50,
                                   0};
const ExtTableProfile kOrmsdale = {"CPBTableOrmsdale",
                                   103,
                                   &kOrmsdaleBridge,
                                   5734,
                                   0,
                                   0,
                                   nullptr,
                                   5737,
                                   23,
                                   0,
                                   0,
                                   0,
                                   kOrmsdaleToys,
                                   2,
                                   -1,
                                   0,
                                   -1,
                                   0,
                                   1.0f / 256.0f,
                                   0,
                                   2,
                                   65,
                                   {180, 60, 60},
                                   50,
                                   (RSID(5737) << 16) | 3};
const ExtTableProfile kCadwellin = {"CPBTableCadwellin",
                                    -1,
                                    &kCadwellinBridge,
                                    5409,
                                    0,
                                    5403,
                                    kCadwellinLampGroups,
                                    kCadwellinSoundPackage,
                                    23,
                                    6,
                                    4,
                                    4,
                                    kCadwellinToys,
                                    8,
                                    1,
                                    107,
                                    109,
                                    256,
                                    1.0f / 128.0f,
                                    1,
                                    2,
                                    220,
                                    {160, 160, 160},
                                    50,
                                    (RSID(5412) << 16) | 10};

// The packages of Cadwellin's id 104 are not known: it keeps those last set (id 99's, else none).
uint16_t gCadwellinRomPackage = 0;

ExtTableProfile CadwellinFor(int tableId) {
    ExtTableProfile profile = kCadwellin;
    if (tableId == 99 || gCurrentTableId == 99) gCadwellinRomPackage = 5409;
    profile.romPackage = gCadwellinRomPackage;
    return profile;
}

bool BallInPlay(const CPBTable& table, int first, int count) {
    for (int i = first; i < count && i < table.mBallCount; ++i)
        if (table.mBalls[i] && table.mBalls[i]->mState == kPBBallInPlay) return true;
    return false;
}

} // namespace ext_tables

int ExtTables_ReadyBrisvane(int, char* reason, int reasonSize) {
    return ExtLibraryTable_Ready(ext_tables::kBrisvaneBridge.libraryFile, reason, reasonSize);
}
int ExtTables_ReadyOrmsdale(int, char* reason, int reasonSize) {
    return ExtLibraryTable_Ready(ext_tables::kOrmsdaleBridge.libraryFile, reason, reasonSize);
}
int ExtTables_ReadyCadwellin(int, char* reason, int reasonSize) {
    return ExtLibraryTable_Ready(ext_tables::kCadwellinBridge.libraryFile, reason, reasonSize);
}

// ---------------------------------------------------------------------------------------------
// Brisvane
// ---------------------------------------------------------------------------------------------

CPBTableBrisvane::CPBTableBrisvane(int tableId) : CPBExtLibraryTable(tableId, ext_tables::kBrisvane) {}

bool CPBTableBrisvane::FirstBallsInPlay() const {
    return ext_tables::BallInPlay(*this, 0, 4);
}

int CPBTableBrisvane::Update() {
    ColourLights();
    if (!CPBTable::Update()) return 0;
    if (mCameraRestore && FirstBallsInPlay()) {
        mCameraRestore = 0;
        SetCameraMode(CPBPlayerInfo::Instance()->GetCameraMode(mCurrentPlayer));
    }
    PollGoal();
    mSoundResumed = 0;
    ExtBridge_DetectGameState(this);
    return 1;
}

int CPBTableBrisvane::OnSolenoid(int solenoid, int state) {
    if (state) {
        if (solenoid == 18) {
            TableSound_PlayResource((RSID(ext_tables::kBrisvaneSoundPackage) << 16) | 17,
                                    uint32_t(TableSound_EffectsVolume()));
        } else if (solenoid == 3) {
            if (!mCameraRestore && !FirstBallsInPlay()) {
                mCameraRestore = 1;
                SelectDefaultCamera(12, 1);
            }
        } else if ((solenoid == 12 || solenoid == 32) && mCameraRestore) {
            mCameraRestore = 0;
            SetCameraMode(CPBPlayerInfo::Instance()->GetCameraMode(mCurrentPlayer));
        }
    }
    return CPBTable::OnSolenoid(solenoid, state);
}

float CPBTableBrisvane::GetLightLevel(int kind, int index) {
    static const int kRecord[5] = {1, 3, 2, 0, 3}; // kinds 2..6
    if (kind >= 2 && kind <= 6) {
        const ExtGiColour& gi = ExtGiColours[kRecord[kind - 2]];
        return gi.red || gi.green || gi.blue ? 1.0f : 0.0f;
    }
    return CPBTable::GetLightLevel(kind, index);
}

int CPBTableBrisvane::CanResetCamera() {
    return CPBTable::CountBallsInPlay() == 1 &&
                   CPBPlayerInfo::Instance()->GetMultiballCamera(mCurrentPlayer) != 1
               ? 1
               : 0;
}

int CPBTableBrisvane::DrawHudExtras() {
    if (!gFrontEndValues.inPlayHud) return 1;
    const int n = (EMUIO.Lamps[7] >> 2) & 7;
    BitmapHeader* picture = static_cast<BitmapHeader*>(
        LoadResource((RSID(ext_tables::kBrisvaneHudPackage) << 16) | RSID(118 + n)));
    const int32_t w = Renderer_GetTargetWidth(), h = Renderer_GetTargetHeight();
    if (!picture || w <= 0 || h <= 0) return 1;
    const float width = float(std::max(w, h)) / 1920.0f * 128.0f;
    const float height = float(std::min(w, h)) / 1080.0f * 128.0f;
    BitmapQuad quad = {picture, 0, 0, 1024, 1024, float(w) - width, float(h) * 0.25f, width, height, 0};
    DrawBitmapQuad(&quad);
    return 1;
}

int CPBTableBrisvane::DrawHud() {
    DrawHudExtras();
    CPBTable::DrawHud();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Ormsdale
// ---------------------------------------------------------------------------------------------

CPBTableOrmsdale::CPBTableOrmsdale(int tableId) : CPBExtLibraryTable(tableId, ext_tables::kOrmsdale) {}

void CPBTableOrmsdale::RefreshLamps() {
    ExtBridge_ClearLampLinks();
    ExtBridge_FlagLampGroupModel(this, 3);
}

int CPBTableOrmsdale::OnBallDrained(CPBBallBase* ball) {
    mDrainWord = 0;
    EmuHW.MachineEnterInitials = 0;
    return CPBTable::OnBallDrained(ball);
}

int CPBTableOrmsdale::ResetGoalState() {
    mDrainWord = 0;
    return CPBTable::ResetGoalState();
}

// ---------------------------------------------------------------------------------------------
// Cadwellin
// ---------------------------------------------------------------------------------------------

CPBTableCadwellin::CPBTableCadwellin(int tableId)
    : CPBExtLibraryTable(tableId, ext_tables::CadwellinFor(tableId)) {}

int CPBTableCadwellin::OnSolenoid(int solenoid, int state) {
    if (state && solenoid == 18)
        TableSound_PlayResource((RSID(ext_tables::kCadwellinSoundPackage) << 16) | 17,
                                uint32_t(TableSound_EffectsVolume()));
    return CPBTable::OnSolenoid(solenoid, state);
}

int CPBTableCadwellin::DrawHud() {
    DrawHudExtras();
    CPBTable::DrawHud();
    return 1;
}
