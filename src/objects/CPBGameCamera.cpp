/*
 * Picks which of a table's stored cameras shows the playfield and moves the view each frame.
 * ReadCameraFile fills the camera slots and fly-by waypoints, after which SetCameraType and
 * SelectVariant choose a slot by way of SwitchToCamera. ApplyToView then steps the fly-by, a free
 * camera or the play camera and copies mOutput to gViewCamera. Play cameras pull mSmoothed towards
 * a goal with a spring, and mOutput is that plus the table shake. Choices are slot numbers kept
 * per player, with -1 for none, so they lose their meaning when the slots are refilled.
 */
#include "objects/CPBGameCamera.h"

#include "engine/CSettingsFile.h"
#include "engine/KeyedFile.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "objects/CPBBall.h"
#include "platform/CPCApp.h"
#include "platform/FrameTiming.h"
#include "platform/KeyboardMouse.h"
#include "scene/CCameraController.h"
#include "scene/SceneCamera.h"
#include "table/CPBTable.h"
#include "table/PBDefinitionReader.h"
#include "table/TableGlobals.h"

#include <cmath>
#include <cstring>
#include <vector>

// An index into kAspectNames; 12 is L9:16.
int32_t gScreenAspectNumber = 12;
float gTableShake[2] = {};

namespace pb_game_camera {

PBGameCameraHooks gHooks = {};

// PBCamera_TypeOf returns the position in this list as the type, so the order must match the type
// constants.
const char* const kTypeNames[] = {"STATIC",   "FULL",         "CLOSE",       "PLUNGER",
                                  "PLUNGER2", "MULTIBALL",    "SMART_FULL",  "SMART_CLOSE",
                                  "GENERIC",  "INTERP_LOWER", "INTERP_UPPER"};
const char* const kSpecialNames[] = {"SPECIAL", "SPECIAL2", "SPECIAL3", "SPECIAL4", "SPECIAL5"};
// The first 16 entries are landscape and portrait pairs, even then odd. IsPortraitVariant and
// CameraAspectMatchesScreen work from the index alone, so entries cannot be moved or inserted
// freely.
const char* const kAspectNames[kPBCameraAspects] = {
    "L2:3", "P3:2",    "L3:4",    "P4:3",  "L3:5",  "P5:3",     "L14:25",   "P25:14",  "L5:8",
    "P8:5", "L75:128", "P128:75", "L9:16", "P16:9", "PS3L9:16", "PS3P16:9", "PS3L3:4", "TouchWizard4:3"};

constexpr int kMenuNoCamera = 21;
constexpr int kMenuInterpForced = 72;
constexpr float kFlyBySpeedScale = 28.5f;
// A squared distance, 50 units, to be compared without a square root.
constexpr float kLegEndDistanceSq = 2500.0f;

int Hook(int (*fn)()) {
    // A hook that is not set answers 0, which reads as menu state 0, no hold and no option.
    return fn ? fn() : 0;
}

int MenuState() {
    return Hook(gHooks.menuState);
}

bool IsPortraitVariant(int variant) {
    return variant < 16 && (variant & 1) != 0;
}

// Elements 3 to 5 must be the angles, since Spring wraps exactly those, and FromArray must keep
// the same order.
void ToArray(const SCameraParams& c, float out[8]) {
    out[0] = c.x, out[1] = c.y, out[2] = c.z;
    out[3] = c.angleX, out[4] = c.angleY, out[5] = c.angleZ;
    out[6] = c.distance, out[7] = c.zoom;
}

SCameraParams FromArray(const float v[8]) {
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}

float Clamp(float v, float lo, float hi) {
    if (v < lo) v = lo;
    // The upper limit is tested last, so it wins when the limits are reversed: Clamp(5, 10, 0)
    // gives 0.
    if (v > hi) v = hi;
    return v;
}

// An angle difference taken the short way round, in [-180, 180] (folded in one step, however
// far the angles have run apart).
float WrapDifference(float d) {
    if (!std::isfinite(d)) return 0.0f;
    // From 350 to 10 the difference is -340, which becomes 20, so the camera turns 20 degrees
    // forward instead of nearly a full circle back.
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

// The spring of a camera record (stiffness f16, damping f17) brought to values that settle. Each
// step is velocity := (difference x 0.01 x stiffness + velocity) x (1 - damping): it comes to
// rest only with damping in [0, 1] and stiffness in [0, 200 x (2 - damping) / (1 - damping));
// outside, every frame throws the view further. Answers whether the values were changed.
bool SettleSpring(float& stiffness, float& damping) {
    const float wasStiffness = stiffness, wasDamping = damping;
    damping = std::isfinite(damping) ? Clamp(damping, 0.0f, 1.0f) : 1.0f;
    if (!std::isfinite(stiffness) || stiffness < 0.0f) stiffness = 0.0f;
    if (damping < 1.0f) {
        // The factor 0.99 stays just inside the limit: damping 0.5 allows a stiffness up to 198 x
        // 1.5 / 0.5 = 594. Damping 1 is left out because it would divide by zero, and there the
        // velocity is always 0.
        const float limit = 0.99f * 200.0f * (2.0f - damping) / (1.0f - damping);
        if (stiffness > limit) stiffness = limit;
    }
    // Written as a negated equality so that a NaN read from the file, which equals nothing, counts
    // as changed.
    return !(stiffness == wasStiffness && damping == wasDamping);
}

CVector3 BallCentre(CPBBallBase* ball) {
    CPBBall* b = dynamic_cast<CPBBall*>(ball);
    return b ? b->GetPosition() : CVector3{};
}

// Each row of the first table of the type: its key to row (which answers an error that stops
// the table, 0 to go on). The table's name part goes into name when one is given.
template <class Row>
void ReadTableRows(CSettingsFile* file, const char* type, char* name, int nameSize, Row row) {
    int error = 0;
    const char* found = file->FindFirstTableOfType(type, &error);
    if (!found) return;
    char full[512], typePart[99], namePart[99];
    StrPrintf(full, sizeof full, "%s", found);
    if (name) {
        SplitTableName(full, typePart, namePart);
        PBCopyName(name, nameSize, namePart);
    }
    int rows = 0;
    if (file->OpenTable(full, &error)) rows = file->GetTableRowCount(&error);
    for (int i = 0; i < rows && error == 0; ++i) {
        char key[64];
        const int kind = pb_definition_read::ReadRowKey(file, key, sizeof key, &error);
        if (kind < 0) break;
        // A row of kind 0 is passed over. An error from the callback ends the loop but leaves in
        // place what earlier rows stored.
        if (kind > 0) error = row(key);
    }
}

// A camera row as read, before the aspect filter.
struct ParsedCamera {
    PBCameraRecord record;
    int variant;
};

} // namespace pb_game_camera

void PBGameCamera_SetHooks(const PBGameCameraHooks& hooks) {
    pb_game_camera::gHooks = hooks;
}

const PBGameCameraHooks& PBGameCamera_Hooks() {
    return pb_game_camera::gHooks;
}

void PBGameCamera_ResetGlobals() {
    pb_game_camera::gHooks = {};
    gScreenAspectNumber = 12;
    gTableShake[0] = gTableShake[1] = 0.0f;
}

int PBCamera_AspectOf(const char* name) {
    for (int i = 0; i < kPBCameraAspects; ++i)
        if (StrEqualNoCase(name, pb_game_camera::kAspectNames[i])) return i;
    // An unknown name counts as the first aspect, L2:3.
    return 0;
}

int PBCamera_TypeOf(const char* name) {
    for (int i = 0; i < 11; ++i)
        if (StrEqualNoCase(name, pb_game_camera::kTypeNames[i])) return i;
    // The special names follow one another from kPBCameraSpecial, so SPECIAL3 is that value plus
    // 2. Names in neither list become generic.
    for (int i = 0; i < 5; ++i)
        if (StrEqualNoCase(name, pb_game_camera::kSpecialNames[i])) return kPBCameraSpecial + i;
    return kPBCameraGeneric;
}

int CameraAspectMatchesScreen(int variant, int screen) {
    // The last two aspects have no partner in the other orientation and match just themselves.
    if (screen == 16 || screen == 17) return variant == screen ? 1 : 0;
    if (screen < 0 || screen > 17) return 0;
    // Halving the index finds the pair: screen 12 takes variants 12 and 13, as both give 6.
    return variant / 2 == screen / 2 && variant < 16 ? 1 : 0;
}

CPBGameCameraBase* PBObjects_CreateGameCamera() {
    return new CPBGameCamera();
}

// ---------------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------------

CPBGameCamera::CPBGameCamera() {
    for (auto& player : mChosen)
        for (int32_t& c : player) c = -1;
    for (int32_t& mode : mPlayerMode) mode = kPBCameraSmartClose;
}

// The order decides the starting mode: ResetCameraChoices sets SMART_CLOSE and ClearInterpCameras
// then replaces it with INTERP_LOWER. Both are needed before a reload, since the interpolation
// lists hold slot numbers too.
void CPBGameCamera::Reset() {
    ResetCameraChoices();
    ClearInterpCameras();
}

void CPBGameCamera::ResetCameraChoices() {
    mCameraCount = 0;
    mCurrent = -1;
    for (auto& player : mChosen)
        for (int32_t& c : player) c = -1;
    for (int32_t& mode : mPlayerMode) mode = kPBCameraSmartClose;
    for (int32_t& n : mLandscapeCount) n = 0;
}

void CPBGameCamera::ClearInterpCameras() {
    mLowerCount = mUpperCount = 0;
    mLowerCamera = mUpperCamera = -1;
    for (int32_t& mode : mPlayerMode) mode = kPBCameraInterpLower;
}

int CPBGameCamera::AddCamera(const PBCameraRecord& record) {
    if (mCameraCount >= kPBCameraSlots) return 0;
    const int slot = mCameraCount++;
    PBStoredCamera& stored = mCameras[slot];
    stored.record = record;
    stored.values = {};
    const float* f = record.f;
    if (record.type == kPBCameraInterpLower || record.type == kPBCameraInterpUpper) {
        // An interpolation camera stands still, so of each x, y, z and first-angle range just the
        // first value is used.
        stored.values = {f[0], f[2], f[4], f[6], f[8], f[9], f[12], f[13]};
        const bool lower = record.type == kPBCameraInterpLower;
        int32_t* list = lower ? mLowerList : mUpperList;
        int32_t& count = lower ? mLowerCount : mUpperCount;
        // When the list is full the camera keeps its slot but cannot be paired. The last one
        // listed stays current until PairInterpCameras chooses by position.
        if (count < kPBCameraInterpSlots) {
            list[count++] = slot;
            (lower ? mLowerCamera : mUpperCamera) = slot;
        }
    }
    return 1;
}

int CPBGameCamera::AddWaypoint(const PBFlyByWaypoint& waypoint) {
    if (mWaypointCount >= kPBCameraWaypoints) return 0;
    mWaypoints[mWaypointCount++] = waypoint;
    return 1;
}

// Answers 0 when the file cannot be opened, though the old waypoints are gone by then. Cameras are
// added behind those already stored, so replacing them takes a Reset first.
int CPBGameCamera::LoadCameraFile(RSID rsid) {
    mWaypointCount = 0;
    mCurrentWaypoint = 0;
    mFirstLeg = 1;
    CSettingsFile* file = new CSettingsFile;
    if (!file) return 0;
    int result = 0;
    if (file->Open(nullptr, uint32_t(rsid)))
        result = ReadCameraFile(file);
    else
        DebugLog("Camera file %x could not be read", unsigned(rsid));
    delete file;
    return result;
}

int CPBGameCamera::ReadCameraFile(CSettingsFile* file) {
    using namespace pb_definition_read;
    using pb_game_camera::ParsedCamera;
    if (!file) return 0;
    mWaypointCount = 0;
    mCurrentWaypoint = 0;
    mFirstLeg = 1;

    // The rows are collected before any is stored, because the aspect to use is known only when
    // all of them have been seen.
    std::vector<ParsedCamera> parsed;
    pb_game_camera::ReadTableRows(file, "PBCameras", mSectionName, sizeof mSectionName, [&](const char* key) {
        // A key that is neither a camera nor a transition row answers an error, which ends the
        // reading of this table.
        if (!StrEqualNoCase(key, "Camera")) return ReadTransitionRow(file, key) ? 0 : int(kPBReadUnknownKey);
        char typeName[64], aspect[64];
        Word(file, typeName, sizeof typeName);
        Word(file, aspect, sizeof aspect);
        ParsedCamera c = {};
        c.record.type = uint16_t(PBCamera_TypeOf(typeName));
        c.variant = PBCamera_AspectOf(aspect);
        c.record.portrait = pb_game_camera::IsPortraitVariant(c.variant) ? 1 : 0;
        for (float& value : c.record.f) Float(file, &value);
        // References into the record, so SettleSpring corrects the values that are stored, while
        // the copies keep what was read for the log.
        float& stiffness = c.record.f[16];
        float& damping = c.record.f[17];
        const float stiffnessRead = stiffness, dampingRead = damping;
        if (pb_game_camera::SettleSpring(stiffness, damping))
            DebugLog(
                "Camera %s %s: a spring of stiffness %g and damping %g cannot settle; %g and %g are used",
                typeName, aspect, double(stiffnessRead), double(dampingRead), double(stiffness),
                double(damping));
        parsed.push_back(c);
        return 0;
    });

    // The cameras of the screen's aspect pair; a file made for other screens only falls back to
    // the pair of its first camera rather than leaving the table without a view.
    int screen = gScreenAspectNumber;
    bool any = false;
    for (const ParsedCamera& c : parsed) any = any || CameraAspectMatchesScreen(c.variant, screen);
    if (!any && !parsed.empty()) {
        // On screen 12 with a file that has just L3:4 and P4:3 cameras, the first one's variant, 2
        // or 3, stands in for the screen and lets both through.
        const int fallback = parsed.front().variant;
        DebugLog("Camera file has no camera for the screen's aspect %s; the cameras of %s are used",
                 pb_game_camera::kAspectNames[screen >= 0 && screen < kPBCameraAspects ? screen : 0],
                 pb_game_camera::kAspectNames[fallback]);
        screen = fallback;
    }
    for (const ParsedCamera& c : parsed) {
        if (!CameraAspectMatchesScreen(c.variant, screen)) continue;
        // Portrait cameras are left out of the count, so a view given in both orientations counts
        // once in CountOfType.
        if (AddCamera(c.record) && !c.record.portrait && c.record.type < kPBCameraTypes)
            ++mLandscapeCount[c.record.type];
    }

    pb_game_camera::ReadTableRows(file, "PBFlyByCamera", nullptr, 0,
                                  [&](const char* key) { return ReadFlyByRow(file, key); });
    return 1;
}

int CPBGameCamera::ReadTransitionRow(CSettingsFile* file, const char* key) {
    using pb_definition_read::Float;
    const bool plain = StrEqualNoCase(key, "transition_values");
    const bool z = StrEqualNoCase(key, "transition_values_z");
    const bool sides = StrEqualNoCase(key, "transition_values_lr");
    // Answering 0 for a foreign key lets the caller report it as unknown.
    if (!plain && !z && !sides) return 0;
    float v[7] = {};
    // The plain row has four values, the z row six and the left-right row seven; what is not read
    // stays 0.
    for (int i = 0; i < (plain ? 4 : z ? 6 : 7); ++i) Float(file, &v[i]);
    mPanFrom = v[0], mPanTo = v[1];
    if (sides) {
        mLowerYLeft = v[2], mLowerYRight = v[3];
        mUpperYLeft = v[4], mUpperYRight = v[5];
        mSplitX = v[6];
    } else {
        // One pair of limits serves both sides here, so it does not matter that mSplitX keeps its
        // earlier value.
        mLowerYLeft = mLowerYRight = v[2];
        mUpperYLeft = mUpperYRight = v[3];
    }
    // InterpolateCamera divides by these ranges, so upper and lower y must differ on each side;
    // lower -600 and upper -200 give 400.
    mRangeLeft = mUpperYLeft - mLowerYLeft;
    mRangeRight = mUpperYRight - mLowerYRight;
    mZBandFrom = z ? v[4] : 0.0f;
    mZBandTo = z ? v[5] : 0.0f;
    if (mRangeLeft == 0.0f || mRangeRight == 0.0f)
        DebugLog(
            "Warning: Divide by 0 eminent!!! Camera Y interp min/max equate to 0, must have a distance that "
            "is non 0");
    return 1;
}

int CPBGameCamera::ReadFlyByRow(CSettingsFile* file, const char* key) {
    using namespace pb_definition_read;
    if (StrEqualNoCase(key, "CameraPathFile")) {
        char resource[128];
        Word(file, mPathFileName, sizeof mPathFileName);
        Word(file, resource, sizeof resource);
        const int slot = gCurrentTable ? gCurrentTable->mEnumFile : -1;
        mFlyByPath = RSID(KeyedFile_GetValueById(resource, slot));
        return 0;
    }
    if (StrEqualNoCase(key, "Start") || StrEqualNoCase(key, "Waypoint")) {
        PBFlyByWaypoint w = {};
        Vector(file, &w.position);
        Vector(file, &w.angles);
        Float(file, &w.speed);
        // The file order is the order of the path. Once the slots are full, further rows are
        // dropped and reading goes on.
        AddWaypoint(w);
        return 0;
    }
    return kPBReadUnknownKey;
}

// ---------------------------------------------------------------------------------------------
// Choosing cameras
// ---------------------------------------------------------------------------------------------

int CPBGameCamera::CurrentPlayer() const {
    const int p = gCurrentTable ? gCurrentTable->mCurrentPlayer : 0;
    // A player number out of range becomes player 0, so the result can index the per-player arrays
    // directly.
    return p >= 0 && p < kPBCameraPlayers ? p : 0;
}

bool CPBGameCamera::HoldAllows(int type, bool exempt) const {
    // With exempt set, multiball and the special cameras are allowed whatever the hold says.
    if (exempt && (type == kPBCameraMultiball || (type >= kPBCameraSpecial && type < kPBCameraTypes)))
        return true;
    const PBGameCameraHooks& hooks = pb_game_camera::gHooks;
    const int hold = pb_game_camera::Hook(hooks.playerCameraHold);
    // Holds 3 and 7 refuse outright, hold 1 refuses unless the override option is set, and other
    // values allow the change.
    if (hold == 3 || hold == 7) return false;
    return hold != 1 || pb_game_camera::Hook(hooks.cameraOverrideOption) != 0;
}

bool CPBGameCamera::Oriented(int index) const {
    return index >= 0 && index < mCameraCount && int(mCameras[index].record.portrait) == (gPortrait ? 1 : 0);
}

int CPBGameCamera::NthOfType(int type, int n, int orientation) const {
    for (int i = 0; i < mCameraCount; ++i) {
        const PBCameraRecord& r = mCameras[i].record;
        if (r.type != type || (orientation >= 0 && int(r.portrait) != orientation)) continue;
        // n counts matches from 0: with cameras of the type in slots 2, 5 and 7, n = 1 gives 5. A
        // negative orientation accepts both.
        if (n-- == 0) return i;
    }
    return -1;
}

int CPBGameCamera::OrdinalOf(int index) const {
    // Counts from 1 and over both orientations, so callers subtract 1 before passing it to
    // NthOfType. The index must be a filled slot.
    int ordinal = 1;
    for (int i = 0; i < index && i < mCameraCount; ++i)
        ordinal += mCameras[i].record.type == mCameras[index].record.type;
    return ordinal;
}

int CPBGameCamera::FindCameraOfType(int type) const {
    // The smart types are looked up as the plain FULL and CLOSE cameras.
    if (type == kPBCameraSmartFull) type = kPBCameraFull;
    if (type == kPBCameraSmartClose) type = kPBCameraClose;
    return NthOfType(type, 0, gPortrait ? 1 : 0);
}

int CPBGameCamera::OrientationCounterpart(int index) const {
    if (index < 0 || index >= mCameraCount) return -1;
    if (Oriented(index)) return index;
    const PBCameraRecord& r = mCameras[index].record;
    int within = 0;
    // Cameras are matched by their place within type and orientation: the second landscape CLOSE
    // camera leads to the second portrait one. If there are fewer on the other side, the first of
    // the type is used.
    for (int i = 0; i < index; ++i)
        within += mCameras[i].record.type == r.type && mCameras[i].record.portrait == r.portrait;
    const int counterpart = NthOfType(r.type, within, gPortrait ? 1 : 0);
    return counterpart >= 0 ? counterpart : FindCameraOfType(r.type);
}

int CPBGameCamera::CurrentCameraType() const {
    return mCurrent >= 0 && mCurrent < mCameraCount ? mCameras[mCurrent].record.type : 0;
}

int CPBGameCamera::CountOfType(int type) const {
    return type >= 0 && type < kPBCameraTypes ? mLandscapeCount[type] : 0;
}

int CPBGameCamera::SetCameraType(int type) {
    if (type == kPBCameraFlyBy) {
        // A repeated request leaves a running fly-by alone instead of starting it again.
        if (!mFlyByActive) {
            StartFlyBy();
            mFlyByActive = 1;
            mCurrentWaypoint = 0;
            mFirstLeg = 1;
        }
        return 1;
    }
    // Asking for another type ends the fly-by even if the request is then refused.
    mFlyByActive = 0;
    if (type < 0 || type >= kPBCameraTypes) return 0;
    const int p = CurrentPlayer();
    // A hold answers 1 like a switch that was made, though the view stays as it is.
    if (!HoldAllows(type, true)) return 1;
    int camera = mChosen[p][type];
    // The remembered slot may belong to the other orientation if the screen was turned since, so
    // it is translated before use.
    camera = camera >= 0 ? OrientationCounterpart(camera) : FindCameraOfType(type);
    mChosen[p][type] = camera;
    if (camera < 0) return 0;
    SwitchToCamera(camera);
    return 1;
}

int CPBGameCamera::SelectVariant(int n) {
    if (mCurrent < 0) return 1;
    const int camera = NthOfType(mCameras[mCurrent].record.type, n, gPortrait ? 1 : 0);
    if (camera >= 0 && camera != mCurrent) SwitchToCamera(camera);
    return 1;
}

int CPBGameCamera::GetVariantIndex() {
    if (mCurrent < 0) return 0;
    int n = 0;
    const PBCameraRecord& current = mCameras[mCurrent].record;
    // Counts earlier cameras of the same type and screen orientation, which makes the result the n
    // that SelectVariant takes for this camera.
    for (int i = 0; i < mCurrent; ++i) n += mCameras[i].record.type == current.type && Oriented(i);
    return n;
}

// Answers 1 if the fly-by was off before. Waypoint and leg are kept, so a waypoint fly-by goes on
// where it stopped, while SetCameraType begins at the start.
int CPBGameCamera::Activate() {
    if (mFlyByPath > 0) GetCameraControllers()[0].Resume();
    const int wasInactive = mFlyByActive ? 0 : 1;
    mFlyByActive = 1;
    return wasInactive;
}

int CPBGameCamera::Deactivate() {
    if (mFlyByPath > 0) GetCameraControllers()[0].Suspend();
    const int wasActive = mFlyByActive ? 1 : 0;
    mFlyByActive = 0;
    return wasActive;
}

int CPBGameCamera::SwitchToCamera(int index) {
    if (index < 0 || index >= mCameraCount) return 0;
    mActive = mCameras[index].record;
    // The spring starts from the view now shown, so the new camera is approached smoothly instead
    // of being jumped to. mVelocity carries over as well.
    mSmoothed = mOutput;
    ApplyOutput();
    mCurrent = index;
    const int p = CurrentPlayer();
    const int type = mActive.type;
    // These types each remember their own choice; the rest are remembered under the player's mode,
    // together with a partner camera.
    if (type == kPBCameraStatic || type == kPBCameraPlunger || type == kPBCameraPlunger2 ||
        type == kPBCameraMultiball || type == kPBCameraGeneric) {
        mChosen[p][type] = index;
    } else {
        const int mode = mPlayerMode[p];
        if (mode >= 0 && mode < kPBCameraTypes) mChosen[p][mode] = index;
        RememberPairedCamera(p);
    }
    PairInterpCameras();
    return 1;
}

void CPBGameCamera::RememberPairedCamera(int player) {
    // Full and close cameras are partners by ordinal: with the second FULL camera current in
    // SMART_FULL mode, the second CLOSE one is stored for later. Orientation is ignored here, as
    // OrientationCounterpart settles it when the choice is used.
    const int ordinal = OrdinalOf(mCurrent);
    switch (mPlayerMode[player]) {
    case kPBCameraSmartFull:
        mChosen[player][kPBCameraSmartClose] = NthOfType(kPBCameraClose, ordinal - 1, -1);
        break;
    case kPBCameraSmartClose:
        mChosen[player][kPBCameraSmartFull] = NthOfType(kPBCameraFull, ordinal - 1, -1);
        break;
    case kPBCameraInterpLower:
        mChosen[player][kPBCameraInterpLower] = NthOfType(kPBCameraInterpLower, ordinal - 1, -1);
        break;
    default:
        break;
    }
}

void CPBGameCamera::PairInterpCameras() {
    if (mCurrent < 0) return;
    const PBCameraRecord& current = mCameras[mCurrent].record;
    int n = 0;
    for (int i = 0; i < mCurrent; ++i) {
        const PBCameraRecord& r = mCameras[i].record;
        n += r.type == current.type && (gPortrait || !r.portrait);
    }
    // A position beyond the list gives -1, and InterpolateCamera then leaves the view where it is.
    mLowerCamera = n < mLowerCount ? mLowerList[n] : -1;
    mUpperCamera = n < mUpperCount ? mUpperList[n] : -1;
}

// ---------------------------------------------------------------------------------------------
// The camera step
// ---------------------------------------------------------------------------------------------

void CPBGameCamera::UpdatePlayCamera(CPBBallBase* ball) {
    const int p = CurrentPlayer();
    const int type = CurrentCameraType();
    if (mCurrent >= 0 && (type == kPBCameraFull || type == kPBCameraClose) &&
        mPlayerMode[p] == kPBCameraSmartFull) {
        // Changing the mode makes this block run once per change to SMART_FULL, not on each frame.
        // The mode changes even if a hold then keeps the old camera.
        mPlayerMode[p] = kPBCameraSmartClose;
        mFlyByActive = 0;
        if (HoldAllows(kPBCameraSmartClose, false)) {
            int camera = mChosen[p][kPBCameraSmartClose];
            camera = camera >= 0 ? OrientationCounterpart(camera) : FindCameraOfType(kPBCameraClose);
            mChosen[p][kPBCameraSmartClose] = camera;
            if (camera >= 0) SwitchToCamera(camera);
        }
    }
    const bool forced = pb_game_camera::MenuState() == pb_game_camera::kMenuInterpForced;
    if ((CurrentCameraType() == kPBCameraInterpLower && mPlayerMode[p] == kPBCameraInterpLower) || forced) {
        InterpolateCamera(ball);
    } else if (mCurrent >= 0) {
        FollowTarget(ball);
    }
    ApplyOutput();
}

void CPBGameCamera::Spring(const SCameraParams& target, float stiffness, float damping, bool zeroPosition,
                           const CVector3& correction, bool useCorrection) {
    float t[8], s[8], d[8];
    pb_game_camera::ToArray(target, t);
    pb_game_camera::ToArray(mSmoothed, s);
    for (int i = 0; i < 8; ++i) d[i] = t[i] - s[i];
    for (int i = 3; i < 6; ++i) d[i] = pb_game_camera::WrapDifference(d[i]);
    // This replaces just the position differences. Angles, distance and zoom still go to their
    // goal, and velocity from earlier frames still moves the position until damping uses it up.
    if (useCorrection) {
        d[0] = correction.x, d[1] = correction.y, d[2] = correction.z;
    } else if (zeroPosition) {
        d[0] = d[1] = d[2] = 0.0f;
    }
    for (int i = 0; i < 8; ++i) {
        // With a difference of 100, stiffness 10 and damping 0.5, the first step is (10 + 0) x 0.5
        // = 5. The next, from 95, is (9.5 + 5) x 0.5 = 7.25, so the view gathers speed before it
        // slows.
        mVelocity[i] = (d[i] * 0.01f * stiffness + mVelocity[i]) * (1.0f - damping);
        s[i] += mVelocity[i];
    }
    mSmoothed = pb_game_camera::FromArray(s);
}

void CPBGameCamera::FollowTarget(CPBBallBase* ball) {
    using pb_game_camera::Clamp;
    const float* f = mActive.f;
    CVector3 target = {};
    // f[14] and f[15] shift the target from the ball in y and z. Without a ball the target is the
    // origin, brought into the camera's ranges by the next line.
    if (ball) target = pb_game_camera::BallCentre(ball) + CVector3{0.0f, f[14], f[15]};
    target = {Clamp(target.x, f[0], f[1]), Clamp(target.y, f[2], f[3]), Clamp(target.z, f[4], f[5])};
    // The first angle does not follow the ball: limits of 20 and 40 give a fixed 30.
    const float angle = Clamp((f[6] + f[7]) * 0.5f, f[6], f[7]);
    const SCameraParams goal = {target.x, target.y, target.z, angle, f[8], f[9], f[12], f[13]};

    const CVector3 difference = target - CVector3{mSmoothed.x, mSmoothed.y, mSmoothed.z};
    // f[18] is the radius of the dead zone: with 50, a difference of (30, 40, 0) has length 50 and
    // still moves the camera, anything shorter does not.
    const bool inDeadZone = difference.Length() < f[18];
    // Inside the dead zone only what brings the camera back into its ranges moves it.
    const CVector3 correction = {Clamp(mSmoothed.x, f[0], f[1]) - mSmoothed.x,
                                 Clamp(mSmoothed.y, f[2], f[3]) - mSmoothed.y,
                                 Clamp(mSmoothed.z, f[4], f[5]) - mSmoothed.z};
    Spring(goal, f[16], f[17], false, correction, inDeadZone);
}

void CPBGameCamera::InterpolateCamera(CPBBallBase* ball) {
    using pb_game_camera::Clamp;
    if (mLowerCamera < 0 || mUpperCamera < 0) return;
    const SCameraParams& lower = mCameras[mLowerCamera].values;
    const SCameraParams& upper = mCameras[mUpperCamera].values;
    // Without a ball or an override the goal is simply the lower camera.
    SCameraParams goal = lower;
    float t = 0.0f;
    if (ball || mOverride) {
        CVector3 b = ball ? pb_game_camera::BallCentre(ball) : CVector3{};
        float s = b.y, yLow = 0.0f, range = 0.0f;
        if (mOverride) {
            s = mOverridePosition;
            // An override has no x to choose a side by, so it takes the side whose lower y is
            // smaller.
            const bool left = mLowerYLeft < mLowerYRight;
            yLow = left ? mLowerYLeft : mLowerYRight;
            range = left ? mRangeLeft : mRangeRight;
        } else {
            const bool left = b.x <= mSplitX;
            yLow = left ? mLowerYLeft : mLowerYRight;
            range = left ? mRangeLeft : mRangeRight;
        }
        // t is the distance travelled up the range. With lower y -600, range 400 and the ball at y
        // -500, t is 100 and f 0.25, giving three parts lower camera to one part upper.
        t = range > 0.0f ? Clamp(s - yLow, 0.0f, range) : 0.0f;
        // The z band counts only when both its limits are non-zero; a ball outside it gets the
        // lower camera.
        if (ball && mZBandFrom != 0.0f && mZBandTo != 0.0f && (b.z < mZBandFrom || b.z > mZBandTo)) t = 0.0f;
        // On these two tables the ball's z decides alone, overruling the lines above: it is the
        // upper camera from the given height on, otherwise the lower one, with nothing between.
        if (ball && gCurrentTableId == 3) t = b.z >= 275.0f ? range : 0.0f;
        if (ball && gCurrentTableId == 51) t = b.z >= 220.0f ? range : 0.0f;
        float f = 0.0f;
        if (range == 0.0f)
            DebugLog(
                "About to divide by zero.  Error with interp camera y values being the same or not setup!!!");
        else
            f = t / range;
        // Stretches the blend past both cameras: with low -1 and high 2, f = 0 becomes -1, 0.5
        // stays 0.5 and 1 becomes 2.
        if (mOverride) f = f * mOverrideHigh + (1.0f - f) * mOverrideLow;
        float lo[8], hi[8], out[8];
        pb_game_camera::ToArray(lower, lo);
        pb_game_camera::ToArray(upper, hi);
        for (int i = 0; i < 8; ++i) out[i] = lo[i] * (1.0f - f) + hi[i] * f;
        goal = pb_game_camera::FromArray(out);
        // t was clamped to range or set to it, so the exact comparison is reliable. The sideways
        // pan applies just at the upper end.
        if (range > 0.0f && t == range) {
            const float* uf = mCameras[mUpperCamera].record.f;
            float pan = uf[10];
            if (mPanTo != mPanFrom) {
                const float x =
                    ball ? Clamp(b.x, std::fmin(mPanFrom, mPanTo), std::fmax(mPanFrom, mPanTo)) : mPanFrom;
                // Maps x between the pan limits to f[10] to f[11]: for limits -100 and 100 and
                // pans -5 and 5, x = 50 gives -5 + 10 x 150 / 200 = 2.5.
                pan = uf[10] + (uf[11] - uf[10]) * (x - mPanFrom) / (mPanTo - mPanFrom);
            }
            goal.angleZ = upper.angleZ + pan;
        }
    }
    const CVector3 difference =
        CVector3{goal.x, goal.y, goal.z} - CVector3{mSmoothed.x, mSmoothed.y, mSmoothed.z};
    // Inside the dead zone the position is no longer pulled, except at t = 0, where the camera
    // settles fully on the lower view.
    const bool still = difference.Length() < mActive.f[18] && t > 0.0f;
    Spring(goal, mActive.f[16], mActive.f[17], still, {}, false);
}

void CPBGameCamera::ApplyOutput() {
    // The shake goes into the output and not into mSmoothed, so the spring does not work against
    // it.
    mOutput = mSmoothed;
    mOutput.x += gTableShake[0];
    mOutput.y += gTableShake[1];
}

int CPBGameCamera::ApplyToView(CPBBallBase* ball) {
    using namespace pb_game_camera;
    const int menu = MenuState();
    if (mFlyByActive) {
        // With a path file the view is driven by the camera controller, so gViewCamera must not be
        // written here.
        if (mFlyByPath > 0) return 1;
        StepFlyBy();
    } else if (menu == 66 || menu == 67 || menu == 68 || menu == 69 || menu == 72) {
        CPBTable* table = gCurrentTable;
        if (!table) return 0;
        const CameraControl axes = gCameraControl;
        const PBFreeCam& free = table->mFreeCam;
        // A zero half size in x means the table gives no free-camera box, and the interpolated
        // cameras are stretched instead.
        if (free.halfSize.x != 0.0f) {
            mOutput = {free.halfSize.x * axes.x + free.centre.x,
                       free.halfSize.y * axes.y + free.centre.y,
                       free.halfSize.z * axes.z + free.centre.z,
                       free.rangeSpan * axes.zoom + free.rangeStart,
                       0.0f,
                       0.0f,
                       0.0f,
                       1.0f};
        } else {
            // Brings an axis running from -1 to 1 to a share from 0 to 1.
            const float u = axes.y * 0.5f + 0.5f;
            mOverride = 1;
            mOverrideLow = -1.0f;
            mOverrideHigh = 2.0f;
            mOverridePosition = mRangeRight * u + mLowerYRight;
            UpdatePlayCamera(nullptr);
            // The override must be taken back at once, with low 0 and high 1 as the neutral blend,
            // or later play frames would ignore the ball's y.
            mOverride = 0;
            mOverrideLow = 0.0f;
            mOverrideHigh = 1.0f;
            mOutput.x = axes.x * 1000.0f;
            // The higher the view, the shorter the span: with axes.z at 0 the distance is -1875
            // for u = 0 and about -416 for u = 1.
            mOutput.distance = (axes.z * 0.5f + 0.5f) * -2500.0f * ((1.0f - u) * 1.5f + u * 0.333f);
        }
    } else if (menu != kMenuNoCamera) {
        UpdatePlayCamera(ball);
    }
    // A menu that holds the game stops the view from being written but not the camera step above;
    // a fly-by is shown regardless.
    const bool held = Hook(gHooks.menuHoldsGame) && !mFlyByActive;
    if (!held && menu != kMenuNoCamera && !Hook(gHooks.headTrackingView)) gViewCamera = mOutput;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Fly-by
// ---------------------------------------------------------------------------------------------

void CPBGameCamera::StartFlyBy() {
    // A path file takes precedence over waypoints.
    if (mFlyByPath > 0) {
        GetCameraControllers()[0].PlayPath(mFlyByPath);
        return;
    }
    if (mWaypointCount <= 0) return;
    const PBFlyByWaypoint& w = mWaypoints[0];
    // The camera is placed on the first waypoint without a spring and written to the view right
    // away, so no frame of the old view is left in between.
    mOutput = {w.position.x, w.position.y, w.position.z, w.angles.x, w.angles.y, w.angles.z, 0.0f, 1.0f};
    gViewCamera = mOutput;
}

void CPBGameCamera::SetLeg(int next) {
    const PBFlyByWaypoint& target = mWaypoints[next];
    const CVector3 d = target.position - CVector3{mOutput.x, mOutput.y, mOutput.z};
    mLegLengthSq = d.LengthSquared();
    // The leg starts from where the camera really is, not from the waypoint it was meant to reach,
    // so the angles do not jump between legs.
    mLegStartAngles = {mOutput.angleX, mOutput.angleY, mOutput.angleZ};
    mLegChanges = {pb_game_camera::WrapDifference(target.angles.x - mOutput.angleX),
                   pb_game_camera::WrapDifference(target.angles.y - mOutput.angleY),
                   pb_game_camera::WrapDifference(target.angles.z - mOutput.angleZ)};
    mLegProgress = 0.0f;
}

void CPBGameCamera::StepFlyBy() {
    if (mWaypointCount <= 0) return;
    if (mCurrentWaypoint < 0 || mCurrentWaypoint >= mWaypointCount) mCurrentWaypoint = 0;
    // The modulo closes the path: after the last waypoint comes the first.
    int next = (mCurrentWaypoint + 1) % mWaypointCount;
    if (mFirstLeg) {
        SetLeg(next);
        mFirstLeg = 0;
    } else {
        const CVector3 d = mWaypoints[next].position - CVector3{mOutput.x, mOutput.y, mOutput.z};
        // Both tests are needed: on a long leg the 50 units decide, on a short one the progress. A
        // leg of 1000 units has to come within 10, so that the turn is nearly done as well.
        if (d.LengthSquared() < pb_game_camera::kLegEndDistanceSq && mLegProgress >= 0.99f) {
            mCurrentWaypoint = next;
            next = (mCurrentWaypoint + 1) % mWaypointCount;
            SetLeg(next);
        }
    }
    CVector3 d = mWaypoints[next].position - CVector3{mOutput.x, mOutput.y, mOutput.z};
    const float remainingSq = d.LengthSquared();
    const float speed = mWaypoints[mCurrentWaypoint].speed;
    // Skipped on the target itself, where there is no direction to normalise.
    if (remainingSq > 0.0f) {
        d.Normalize();
        const CVector3 step = d * (speed * pb_game_camera::kFlyBySpeedScale * gFrameScale);
        mOutput.x += step.x;
        mOutput.y += step.y;
        mOutput.z += step.z;
    }
    if (mLegLengthSq == 0.0f) {
        // A leg of no length is a turn on the spot, so time drives it instead of distance: speed 1
        // at scale 1 adds 0.1 a frame, about ten frames in all.
        mLegProgress = std::fmin(1.0f, mLegProgress + speed * 0.1f * gFrameScale);
    } else {
        // Progress is the share of the leg covered: 25 units left of 100 give 0.75. The cap at 1
        // keeps it from going negative when the camera is farther away than at the start. The
        // distance is the one before this frame's step.
        const float ratio = remainingSq / mLegLengthSq;
        mLegProgress = 1.0f - std::sqrt(ratio < 1.0f ? ratio : 1.0f);
    }
    mOutput.angleX = mLegStartAngles.x + mLegProgress * mLegChanges.x;
    mOutput.angleY = mLegStartAngles.y + mLegProgress * mLegChanges.y;
    float z = mLegStartAngles.z + mLegProgress * mLegChanges.z;
    z = std::fmod(z, 360.0f);
    // fmod keeps the sign, so -30 has to be raised to 330 to stay within 0 to 360.
    if (z < 0.0f) z += 360.0f;
    mOutput.angleZ = z;
}
