#pragma once

#include "scene/ViewFrustum.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

class CSettingsFile;

// Camera types of the camera file (and 11, the fly-by).
enum : int32_t {
    kPBCameraStatic = 0,
    kPBCameraFull = 1,
    kPBCameraClose = 2,
    kPBCameraPlunger = 3,
    kPBCameraPlunger2 = 4,
    kPBCameraMultiball = 5,
    kPBCameraSmartFull = 6,
    kPBCameraSmartClose = 7,
    kPBCameraGeneric = 8,
    kPBCameraInterpLower = 9,
    kPBCameraInterpUpper = 10,
    kPBCameraFlyBy = 11,
    kPBCameraSpecial = 12, // to 16
    kPBCameraTypes = 17,
};

constexpr int kPBCameraSlots = 50;
constexpr int kPBCameraInterpSlots = 10;
constexpr int kPBCameraWaypoints = 16;
constexpr int kPBCameraPlayers = 4;
constexpr int kPBCameraValues = 19;
constexpr int kPBCameraAspects = 18;

// A camera of the camera file: type, portrait flag, and f0 to f18 (ranges, angles, distance, zoom,
// offsets, spring stiffness and damping, dead zone; an interpolation camera's eight values).
struct PBCameraRecord {
    uint16_t type;
    uint16_t portrait;
    float f[kPBCameraValues];
};
static_assert(sizeof(PBCameraRecord) == 80, "a camera record is two 16-bit words and 19 floats");

struct PBStoredCamera {
    PBCameraRecord record;
    SCameraParams values; // interpolation cameras: x f0, y f2, z f4, angles f6 f8 f9, f12, f13
};

struct PBFlyByWaypoint {
    CVector3 position;
    CVector3 angles;
    float speed;
};

// What the menus and the player records tell the play camera; null members answer 0.
struct PBGameCameraHooks {
    int (*menuState)();            // the menu manager's current state
    int (*menuHoldsGame)();        // a front-end menu holds the running game
    int (*cameraOverrideOption)(); // the player's choice overrides a camera hold of 1
    int (*playerCameraHold)();     // the current player's camera hold state
    int (*headTrackingView)();     // head tracking drives the view
};
void PBGameCamera_SetHooks(const PBGameCameraHooks& hooks);
const PBGameCameraHooks& PBGameCamera_Hooks();

// The screen's aspect number (0 to 17, the camera file's aspect names in order; the platform sets
// it at start-up, 12 "L9:16" until then) and the table-shake offsets added to every view.
extern int32_t gScreenAspectNumber;
extern float gTableShake[2];
// The camera globals back to their start (hooks, aspect number, shake).
void PBGameCamera_ResetGlobals();

// The aspect number of a name (0 for any other name), the type number of a type name (8 for any
// other name), and whether a variant belongs to the screen's aspect pair.
int PBCamera_AspectOf(const char* name);
int PBCamera_TypeOf(const char* name);
int CameraAspectMatchesScreen(int variant, int screen);

// The play camera: the table's cameras from its camera file, the player's choices, a spring that
// follows the ball, the interpolated camera between a lower and an upper camera, the free camera
// of the menus and the attract-mode fly-by. Each frame ApplyToView writes the global view camera.
class CPBGameCamera : public CPBGameCameraBase {
public:
    CPBGameCamera();
    const char* GetClassName() const override { return "CPBGameCamera"; }
    int GetClassId() const { return 56; }

    // ---- Table side ----
    void Reset() override;
    int LoadCameraFile(RSID rsid) override;
    // The two tables of a camera file ("PBCameras", "PBFlyByCamera"). A file without a camera for
    // the screen's aspect pair takes the cameras of the pair of its first camera, with a log line.
    int ReadCameraFile(CSettingsFile* file);
    void ResetCameraChoices();
    void ClearInterpCameras();
    int SetCameraType(int type) override;
    int SelectVariant(int n) override;
    int GetVariantIndex() override;
    int ApplyToView(CPBBallBase* ball) override;
    int Activate() override;
    int Deactivate() override;
    int CurrentCameraType() const override;
    int IsActive() const override { return mFlyByActive; }
    int CountOfType(int type) const override;

    // ---- Steps ----
    int AddCamera(const PBCameraRecord& record);
    int AddWaypoint(const PBFlyByWaypoint& waypoint);
    int FindCameraOfType(int type) const;
    int OrientationCounterpart(int index) const;
    int SwitchToCamera(int index);
    void RememberPairedCamera(int player);
    void PairInterpCameras();
    void UpdatePlayCamera(CPBBallBase* ball);
    void FollowTarget(CPBBallBase* ball);
    void InterpolateCamera(CPBBallBase* ball);
    void ApplyOutput();
    void StepFlyBy();
    void StartFlyBy();

    // ---- Fields ----
    SCameraParams mOutput = {};
    int32_t mCameraCount = 0;
    int32_t mLowerCamera = -1; // slots of the interpolation pair in use
    int32_t mUpperCamera = -1;
    int32_t mLowerList[kPBCameraInterpSlots] = {};
    int32_t mLowerCount = 0;
    int32_t mUpperList[kPBCameraInterpSlots] = {};
    int32_t mUpperCount = 0;
    SCameraParams mSmoothed = {};
    PBCameraRecord mActive = {};
    PBStoredCamera mCameras[kPBCameraSlots] = {};
    int32_t mCurrent = -1;
    int32_t mChosen[kPBCameraPlayers][kPBCameraTypes] = {};
    int32_t mPlayerMode[kPBCameraPlayers] = {};
    float mVelocity[8] = {};

    // The transition values of the interpolated camera.
    float mLowerYLeft = 0.0f, mLowerYRight = 0.0f, mSplitX = 0.0f;
    float mUpperYLeft = 0.0f, mUpperYRight = 0.0f;
    float mRangeLeft = 0.0f, mRangeRight = 0.0f;
    float mPanFrom = 0.0f, mPanTo = 0.0f;
    float mZBandFrom = 0.0f, mZBandTo = 0.0f;

    char mSectionName[64] = {};
    PBFlyByWaypoint mWaypoints[kPBCameraWaypoints] = {};
    int32_t mWaypointCount = 0;
    int32_t mCurrentWaypoint = 0;
    int32_t mFirstLeg = 1;
    int32_t mFlyByActive = 0;
    RSID mFlyByPath = 0;
    char mPathFileName[128] = {};
    int32_t mLandscapeCount[kPBCameraTypes] = {};

    // The free camera's hold on the interpolated camera.
    int32_t mOverride = 0;
    float mOverrideLow = 0.0f;
    float mOverrideHigh = 1.0f;
    float mOverridePosition = 0.0f;

    // The leg of the fly-by in flight.
    CVector3 mLegStartAngles = {};
    CVector3 mLegChanges = {};
    float mLegLengthSq = 0.0f;
    float mLegProgress = 0.0f;

private:
    int CurrentPlayer() const;
    // The hold rule of a type change for the player (types 5 and 12 to 16 pass when exempt).
    bool HoldAllows(int type, bool exempt) const;
    bool Oriented(int index) const;
    // The n-th camera of the type in slot order, counting all orientations or one.
    int NthOfType(int type, int n, int orientation) const;
    int OrdinalOf(int index) const;
    // Moves the smoothed camera toward the target with the spring of the record.
    void Spring(const SCameraParams& target, float stiffness, float damping, bool zeroPosition,
                const CVector3& deadZoneCorrection, bool useCorrection);
    // The rows of the two tables; 0, or the error that stops the table.
    int ReadFlyByRow(CSettingsFile* file, const char* key);
    // A transition row: 1 when the key is one.
    int ReadTransitionRow(CSettingsFile* file, const char* key);
    void SetLeg(int next);
};

// Makes the table's play camera (the registry's camera service).
CPBGameCameraBase* PBObjects_CreateGameCamera();
