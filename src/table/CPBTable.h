#pragma once

#include "emu/core/BallQueue.h"
#include "engine/ResourceArchive.h"
#include "engine/Vector.h"
#include "scene/CEnvData.h"
#include "table/CPBObject.h"
#include "table/CPBScoreHud.h"
#include "table/CPBTableLighting.h"
#include "table/CPBTableScripts.h"
#include "table/PBObjectClasses.h"
#include "table/PBObjectDef.h"
#include "table/TableNeeds.h"

#include <cstdint>

class CActor;
class CSettingsFile;
class CStaticActor;
class GUIDuzerizDotDisplay;
class GUIDuzerizLCDDisplay;
struct BitmapHeader;
struct VoiceRecord;

// ---------------------------------------------------------------------------------------------
// Capacities
// ---------------------------------------------------------------------------------------------
constexpr int kPBTableObjects = 200;
constexpr int kPBSolenoidObjects = 16; // objects per solenoid
constexpr int kPBTableBalls = 10;
constexpr int kPBTableFloors = 8;
constexpr int kPBPlungerSlots = 2;
constexpr int kPBDrawListSize = 48;
constexpr int kPBDisplays = 64;
constexpr int kPBTroughSwitches = 11;
constexpr int kPBSoundTriggerSolenoids = 64;
constexpr int kPBSoundTriggerSwitches = 128;
constexpr int kPBSoundTriggerObjects = 16;
constexpr int kPBInvertedFlashers = 64;
constexpr int kPBInvertedLamps = 256;
constexpr int kPBHeadTrackPresets = 4;
constexpr int kPBGoals = 10;

// Game states of mGameState.
enum : uint8_t {
    kPBGameNone = 0,
    kPBGameBallInPlay = 1,
    kPBGameBallDrained = 3,
    kPBGameSetUp = 4,
    kPBGameWaitFirstEject = 5,
};

// Display kinds of mDisplayType, and the segment kinds of the segment displays.
enum : int32_t {
    kPBDisplayNone = 0,
    kPBDisplayLcd = 1,
    kPBDisplayDot = 2,
};
enum : int32_t {
    kPBSegmentAlpha = 0,
    kPBSegmentNumeric = 1,
    kPBSegmentNone = 2,
};

// Machine generations of the "EmuIDs" row.
enum : int32_t {
    kPBGenerationWpc = 1,
    kPBGenerationCorvexa = 2,
    kPBGenerationSystem6 = 3,
    kPBGenerationSystem9 = 4,
    kPBGenerationSystem11 = 5,
};

// Coin-door kinds ("CoinDoor").
enum : int32_t {
    kPBCoinDoor4Button = 0,
    kPBCoinDoor3Button = 1,
    kPBCoinDoorUpDown = 2,
    kPBCoinDoorDipSwitch = 3,
};

// Error codes of the definition readers.
enum : int {
    kPBReadOk = 0,
    kPBReadNoKey = 2,
    kPBReadUnknownKey = 19,
};

// The global resources every table load takes.
constexpr RSID kGenTableSoundsFirst = 0x96, kGenTableSoundsLast = 0x99;
constexpr RSID kGenTableSounds2First = 0x2139, kGenTableSounds2Last = 0x213A;
constexpr RSID kGenericEnvFirst = 0x5DC, kGenericEnvLast = 0x5DF;
constexpr RSID kGenericEnvPackage = 1502; // 0x5DE: "EnvironmentModel"
constexpr RSID kEnvMapOverridePackage = 1503;
constexpr RSID kEnvShaderRsid = 0x5DF << 16;
// The object whose environment map lights and is mirrored by the table's scene.
constexpr const char* kPBEnvironmentObjectName = "GenericEnvironment";
constexpr RSID kFlipperHoldSound = 0x97002B;

struct PBGravity {
    CVector3 gravity;
    CVector3 gravity2;
    float blendRange;
    float slopeDegrees;
};

struct PBResourceRange {
    RSID first;
    RSID last;
};

// The definition's "Resources" row as read: whether there is one, its two names and whether the
// enum file gave each a value.
struct PBResourcesRow {
    int32_t present;
    int32_t resolved[2];
    char names[2][64];
};

struct PBSoundTriggerList {
    int32_t count;
    RSID sounds[kPBSoundTriggerObjects];
};

struct PBHeadTrackPreset {
    CVector3 first;
    CVector3 second;
};

struct PBFreeCam {
    CVector3 halfSize;
    CVector3 centre;
    float rangeStart;
    float rangeSpan;
};

// The entries of one lamp group's lamp rows.
struct PBLampGroupDefs {
    int32_t count;
    PBLampDef lamps[kPBLampsPerGroup];
};

// An actor draw list sorted by priority, highest first.
struct PBDrawList {
    CActor* actors[kPBDrawListSize];
    int32_t priorities[kPBDrawListSize];
    int32_t count;
};

struct PBSolenoidObjects {
    CPBTableObject* objects[kPBSolenoidObjects];
    int32_t count;
};

struct PBObjectGroup {
    CPBTableObject* objects[kPBTableObjects];
    int32_t count;
};

// Where a table's Init stores one ROM image for its board: the board's image pointer and the
// size of the image in bytes (a WPC ROM slot or a 6800 board's ROM piece). Both empty: the
// board takes no such ROM.
struct PBRomTarget {
    const uint8_t** data;
    uint32_t* size;
};

// The values the "PBTable" block sets, cleared at the start of every load (PBTableDefinition_Reset)
// before the defaults are set and the block is read. The cameras, head tracking, free camera,
// the definition version, the coin-door kind and the machine's resource ids are not among them:
// they keep what the table class's constructor gave them.
struct PBTableDefinition {
    // Balls.
    int32_t mBallCount;
    int32_t mBallsPerGame;
    int32_t mTroughEjectSolenoid;
    CVector3 mBallStart;
    CVector3 mBallStartVelocity;
    float mBallSpeedLimit;
    float mBallSizeFactor; // 1.0
    float mPowerBallSpeedLimit;
    float mPowerBallValue;
    float mBallRollSound; // 100; 0 or less means 100
    float mBallFriction;
    PBGravity mGravity;
    float mDefaultPhysics[4];
    PBBallRenderDesc mBallRender;
    uint8_t mReflectionAlpha;

    // Display.
    int32_t mDisplayType;
    RSID mDisplayFont;
    int32_t mDisplayCount;
    int32_t mDisplayX[kPBDisplays];
    int32_t mDisplayY[kPBDisplays];
    int32_t mDisplayKinds[kPBDisplays];
    int32_t mMixedDisplay;

    // Machine.
    int32_t mEmulated;
    int32_t mEmulateHighScore;
    int32_t mMachineGeneration;
    int32_t mTiltSwitch;
    int32_t mKnockerSolenoid;
    RSID mKnockerSound;
    int32_t mFlipperButtonSwitches[4]; // left, right, second left, second right
    int32_t mUserSwitchLeft;
    int32_t mUserSwitchRight;
    uint8_t mInvertedFlashers[kPBInvertedFlashers];
    uint8_t mInvertedLamps[kPBInvertedLamps];
    int32_t mTroughSwitchCount;
    int32_t mTroughSwitches[kPBTroughSwitches];
    float mEjectVibration[2];
    int32_t mEjectVibrationOn;
    int32_t mFlipperSteps;
    float mFlipperCradlePerc;     // 0.2
    int32_t mEmuSoundFadeRestore; // 1000 ms
    int32_t mPlungeOnFlipper;
    int32_t mFlipOnlyOnSwitches;
    int32_t mPlungeOnlyOnBall;
    float mMipBias;
    int32_t mSkillShotTime;
    int32_t mDimensions[2];

    // Lamps.
    PBLampGroupDefs mLampDefs[kPBLampGroups];

    // Scripts and Lua.
    RSID mTableScriptRsid;
    int32_t mTableScriptLampOffset;
    char mLuaScript[256];
    RSID mLuaScriptRsid;
    int32_t mLuaFlags;
    int32_t mTableNum;

    // Resources.
    RSID mDilRsid;
    RSID mDil2Rsid;
    PBResourceRange mResourceRange;
    PBResourcesRow mResourcesRow;
    PBSoundTriggerList mSolenoidSoundTriggers[kPBSoundTriggerSolenoids];
    PBSoundTriggerList mSwitchSoundTriggers[kPBSoundTriggerSwitches];
    int32_t mVariation;

    // Render.
    float mTableLightScale;
    uint32_t mMiniDmdColors[4];
    int32_t mMiniDmdColorsGiven;
};

// Clears the values and sets the defaults of a load.
void PBTableDefinition_Reset(PBTableDefinition* def);
// Clears the flipper coils of the "FlipperSolenoids" row (gFlipperSolenoids, Board_FlipperCoils),
// which outlive a table: before a definition is read, so that one without the row names none.
void PBTableDefinition_ClearFlipperCoils();

// The definition file name that labels a table's definition text.
extern char gTableDefinitionFileName[128];

// ---------------------------------------------------------------------------------------------
// CPBTable
// ---------------------------------------------------------------------------------------------
class CPBTable : public CPBObjectNV, public PBTableDefinition {
public:
    // tableId: the table id the class factory created the table for.
    explicit CPBTable(int tableId = 0);
    // Unloads the table's assets, then destroys the owned sub-objects.
    ~CPBTable() override;

    // ---- Virtual operations, in order (the first three: class name, type, destructor) ----
    const char* GetClassName() const override { return "CPBTable"; }
    int GetObjectType() const override { return 0; }
    virtual void RefreshLamps() {}
    virtual int Update();
    virtual int Render();
    virtual int RenderExtra() { return 1; }
    virtual int PostUpdate() { return 1; }
    virtual int UpdateObjects();
    virtual int SelectDefaultCamera(int mode, int argument);
    virtual int OnPlungerExit();
    virtual int ResetLampGroup0();
    virtual int IsRightFlipperHeld(const void* input);
    virtual int IsRightFlipperBeyond(const void* input);
    virtual int WasRightFlipperPressed(const void* input);
    virtual int IsLeftFlipperHeld(const void* input);
    virtual int IsLeftFlipperBeyond(const void* input);
    virtual int WasLeftFlipperPressed(const void* input);
    virtual int DebugDraw();
    virtual int GetBallCount() { return mBallCount; }
    virtual int Init();
    virtual int Shutdown();
    virtual int StartNewGame(int start);
    virtual int GameOver(int value);
    virtual int OnBallDrained(CPBBallBase* ball);
    virtual int SavePlayerState(int player);
    virtual int RestorePlayerState(int player);
    virtual int BeginBall(int value);
    virtual int OnBallLost(int confirm);
    virtual int TableReset();
    virtual int OnTilt(int warning) { return 1; }
    virtual int PulseTiltSwitch();
    virtual int Reserved32(int value) { return 1; }
    virtual int DrawHudExtras() { return 1; }
    virtual int LayoutScoreDisplay() { return 1; }
    virtual int DrawHud();
    virtual int DrawDisplayOverlay() { return 1; }
    virtual int Disable();
    virtual int Enable();
    virtual int SetSoundActive(int resume);
    virtual int IsMultiballCameraActive();
    virtual int PlaySound(int kind, int base, int index);
    virtual int OnSolenoid(int solenoid, int state);
    virtual int OnEmulatorStep() { return 1; }
    virtual int FillTrough();
    virtual int LaunchBall(CPBBallBase* ball);
    virtual int CountBallsInPlay();
    virtual int CountActiveBalls();
    virtual int GetTrackedBall();
    // GetTrackedBall's choice, the forced ball aside, among the first `balls` balls: the one ball in
    // play, -1 for two or more (either kept in *tracked), else *tracked while two or more balls
    // rest in traps or captive, or -2.
    int TrackedBallAmong(int balls, int32_t* tracked);
    virtual int SetMultiballCameraDelay(int negative);
    virtual int SetCameraMode(int mode);
    virtual int ResetBalls(int value);
    virtual int RestartGame();
    virtual int EndGame(int quiet);
    virtual int UpdateBallVisuals(int value);
    virtual int FilterSoundCommand(int command) { return command; }
    virtual int OnSoundCommand(int command) { return 1; }
    virtual int OnPlungerRelease(CPBBallBase* ball) { return 1; }
    virtual int FindHudDisplays();
    virtual int ResetObjects(int kind);
    virtual int GetCoinDoorType() { return mCoinDoorType; }
    virtual int AttachLuaScript(const char* scriptName, RSID scriptRsid) { return 1; }
    virtual int GetDipSwitch(int dipSwitch) { return 0; }
    virtual void SetDipSwitch(int dipSwitch, int value) {}
    virtual float GetFlipperCradlePercent() { return mFlipperCradlePerc; }
    virtual int SetFlipperButtons(int leftHeld, int rightHeld, int leftBeyond, int rightBeyond);
    virtual int SetCabinetButton(int button, int state);
    virtual int FilterFlipperButtons(int* left, int* right, int* left2, int* right2);
    virtual int HasOwnDmd() { return 0; }
    virtual int GetDisplayRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
    virtual int AfterEmulatorFrame() { return 1; }
    virtual float GetLightLevel(int kind, int index);
    virtual int UpdateLightLevels();
    virtual int CanResetCamera();
    virtual int SetSwitch(int switchNumber, int closed);
    virtual int SetDedicatedSwitch(int switchNumber, int closed);
    virtual int UpdateCurrentPlayer();
    virtual int StartFlipperHoldSound();
    // The held-flipper sound: the sound-actor voice, not looping, plays the sound at volume 0 (raised
    // while a flipper stands fully raised). 1 (also when the voice is there already), 0 without one.
    int StartHoldSound(RSID sound);
    virtual int ResetGoalState();
    virtual int UpdateMachineRestart();
    virtual int LoadDmdDisplayList(CSettingsFile* file, const char* row) { return 1; }

    // ---- Loading and releasing ----
    // The load's steps in order, from the definition's package to the class's start (Init): 1
    // loaded; 0 with the reason (TableLoad_Reason) at the first step that fails (the table keeps
    // what was loaded so far; the destructor releases it). What the class needs (SetClassNeeds)
    // is checked on the way: every resource it needs is among what the definition loads and reads,
    // and every object it names is in the definition, before its start runs.
    int LoadTable(RSID definitionRsid);
    // The load's step after the definition's PBTable block: the Resources row's names in the enum
    // file, every resource the class needs among the global indices the load reads (the
    // definition's package, and those after the row's first up to its last), and every resource of
    // the table's package there read, unpacked and finished. False with the load's reason.
    bool CheckResourcesRow(RSID definitionRsid);
    // What the table's class needs (TableNeeds.h: the definition, the profile's resources and
    // objects), for the next LoadTable; the list stays the caller's and must outlive the load.
    void SetClassNeeds(const TableNeed* needs, int count) {
        mClassNeeds = needs;
        mClassNeedCount = needs ? count : 0;
    }
    // The object the class's start needs by name, made with its actor: null, with the load's
    // reason, when the definition has none (or one of a kind that makes no actor).
    CPBTableObject* NeededObject(const TableObjectNeed& need) const;
    int UnloadTableAssets();
    int ReadTableSection(CSettingsFile* file, const char* blockName, int* error);
    int SyncDisplayMode();
    void ComputePlayfieldFrame();
    // The environment capture of the playfield frame (captures at once on the first frame).
    int UpdateEnvironmentCapture();
    // Makes sure the capture target exists (first call) and loads the environment shader.
    static void* InitGlobalOnce();
    // Makes the environment object's map the renderer's diffuse-lighting set: its own
    // ("EnvMapOverride"), else the generic environment's first (the environment shader).
    void SelectEnvironmentLighting();
    // The "MiniDMDColor" colours into the emulation core's shade colours (after its init).
    void ApplyMiniDmdColors() const;

    // ---- PBObject blocks ----
    int ReadObjectSection(CSettingsFile* file, const char* fullName, const char* blockName, int* error);
    bool ReadObjectRow(CSettingsFile* file, int* error);
    bool ReadObjectType(CSettingsFile* file, int* error);
    bool ReadObjectPos(CSettingsFile* file, int* error);
    bool ReadObjectDilPos(CSettingsFile* file, int* error);
    bool ReadObjectModels(CSettingsFile* file, int* error);
    bool ReadObjectLowModels(CSettingsFile* file, int* error);
    bool ReadObjectLua(CSettingsFile* file, int* error);
    bool ReadObjectLuaFlags(CSettingsFile* file, int* error);
    RSID ReadResourceRef(CSettingsFile* file, int base, int report);

    // ---- Object description sub-records ----
    bool ReadCollision(CSettingsFile* file, int* error);
    bool ReadCollisionModels(CSettingsFile* file, int* error);
    bool ReadCollisionShape(CSettingsFile* file, int* error);
    bool ReadVerts(CSettingsFile* file, int* error);
    bool ReadVars(CSettingsFile* file, int* error);
    bool ReadAnims(CSettingsFile* file, int* error);
    bool ReadPhysicsMaterial(CSettingsFile* file, int* error, int powerBall);
    bool ReadFlipperPhysics(CSettingsFile* file, int* error);
    bool ReadLiveCatchPhysics(CSettingsFile* file, int* error);
    bool ReadDeflectionModPhysics(CSettingsFile* file, int* error);
    bool ReadDownAccelPhysics(CSettingsFile* file, int* error);
    bool ReadEnablePhysics(CSettingsFile* file, int* error);
    bool ReadObjectSound(CSettingsFile* file, int* error, int solenoid, int mechIndex);
    bool ReadVibrate(CSettingsFile* file, int* error);
    bool ReadExclusion(CSettingsFile* file, int* error);
    bool ReadBallStack(CSettingsFile* file, int* error, int mode);
    bool ReadLightSets(CSettingsFile* file, int* error, int list);
    bool ReadRenderFlags(CSettingsFile* file, int* error);

    // ---- PBTable block ----
    bool ReadTableRow(CSettingsFile* file, int* error);
    bool ReadLampRow(CSettingsFile* file, int* error, int combo);
    bool ReadBumperLampRow(CSettingsFile* file, int* error, int gi);
    bool ReadObjectLampRow(CSettingsFile* file, int* error, int flasher);
    bool ReadResourceRange(CSettingsFile* file, int* error);
    bool ReadControls(CSettingsFile* file, int* error);
    bool ReadFlipperSolenoids(CSettingsFile* file, int* error);
    bool ReadMixedDisplays(CSettingsFile* file, int* error);
    bool ReadSoundTriggerList(CSettingsFile* file, int* error, int switches);
    bool ReadFreeCam(CSettingsFile* file, int* error);
    bool ReadBallTrough(CSettingsFile* file, int* error);
    bool ReadVibrateEject(CSettingsFile* file, int* error);
    bool ReadEmuIds(CSettingsFile* file, int* error);
    bool ReadLuaScript(CSettingsFile* file, int* error);
    bool ReadLuaFlags(CSettingsFile* file, int* error);

    // ---- Render and display-colour keys ----
    bool ReadSpuFx(CSettingsFile* file, int* error);
    bool ReadToneMapG(CSettingsFile* file, int* error);
    bool ReadLightAdjustments(CSettingsFile* file, int* error);
    bool ReadPbrAdjustments(CSettingsFile* file, int* error);
    bool ReadHdr(CSettingsFile* file, int* error);
    bool ReadBallRender(CSettingsFile* file, int* error);
    bool ReadDmdColor(CSettingsFile* file, int* error);
    bool ReadMiniDmdColor(CSettingsFile* file, int* error);

    // ---- Object factory ----
    int CreateObjectFromDef();
    int ShowOnlyObject(int ignored);
    int AddToEnvRenderList(CActor* actor, int priority);
    int AddToPriorityListB(CActor* actor, int priority);
    // The object of that name among the objects created so far; null when none.
    CPBTableObject* FindObject(const char* name) const;

    // ---- Other operations ----
    // Switch routing of the objects: see RouteObjectSwitch.
    int SetAnySwitch(int switchNumber, int state);
    void ResetGoalProgress();

    // ---- Owned sub-objects ----
    CPBGameCameraBase* mGameCamera = nullptr; // made through the object registry; may be null
    CPBScoreHud mScoreHud;
    CPBTableScripts mScripts;
    CPBTableLighting mLighting;
    CEnvDataMap mEnvData;
    CStaticActor* mParentActor = nullptr;

    // ---- Playfield ----
    CPBTableObject* mObjects[kPBTableObjects] = {};
    int32_t mObjectCount = 0;
    PBSolenoidObjects mSolenoidObjects[kPBSolenoidNumbers] = {};
    PBObjectGroup mObjectGroups[kPBObjectGroups] = {};
    CPBFlipperBase* mFlippers[kPBFlipperSlots] = {};
    int32_t mFlipperDisabled[kPBFlipperSlots] = {};
    CPBPlungerBase* mPlungers[kPBPlungerSlots] = {};
    CPBPlungerButtonBase* mPlungerButtons[kPBPlungerSlots] = {};
    int32_t mPlungerCount = 0;
    CPBFloorBase* mFloors[kPBTableFloors] = {};
    int32_t mFloorCount = 0;
    CPBLampSetBase* mLampGroups[kPBLampGroups] = {};
    int32_t mLampGroupCount = 0;
    PBDrawList mEnvRenderList = {};
    PBDrawList mPriorityListB = {};
    PBObjectDef mObjectDef = {}; // the description of the block being read

    // ---- Balls ----
    CPBBallBase* mBalls[kPBTableBalls] = {};
    uint8_t mBallQuality = 0; // 0 low, 1 mid, 2 HD
    BallQueue mTrough = {};
    int32_t mForcedTrackedBall = -1;
    int32_t mOneBallHeld = 0;
    int32_t mLaunchState = 0;
    int32_t mBallLaunched = 0;
    int32_t mLaunchCameraFlag = 0;

    // ---- Machine ----
    int32_t mEmulationRunning = 0;
    RSID mCpuRomRsid = 0;
    RSID mCpu2RomRsid = 0;
    RSID mDmdRomRsid = 0;
    RSID mThirdRomRsid = 0;
    RSID mAttractStateRsid = 0;
    RSID mEmuSamplesRsid = 0;
    RSID mFifthEmuRsid = 0;
    RSID mDefaultNvramRsid = 0;
    PBRomTarget mCpuRomSlot = {};
    PBRomTarget mCpu2RomSlot = {};
    PBRomTarget mDmdRomSlot = {};
    uint8_t mPrevLamps[24] = {};
    uint8_t mPrevSwitches[12] = {};
    int32_t mPrevInitialsEntry = 0;
    int32_t mTroughEjectHoldoff = 0;
    int32_t mTroughEjectInterval = 100;
    int32_t mKnockerHoldoff = 0;
    int32_t mTiltDropsFlippers = 0;
    int32_t mFlippersBlocked = 0;
    int32_t mSecondFlipperSet = 0;
    int32_t mLeftFlipPulse = 0;
    int32_t mRightFlipPulse = 0;
    int32_t mSwitchZeroWarning = 1;

    // ---- Nudge, written by the nudge update each frame ----
    float mNudgeOffset[2] = {};   // position offsets (x, y) that the ball step adds
    float mNudgeVelocity[2] = {}; // velocity offsets (x, y) that the ball step adds
    float mShakeVelocity[2] = {}; // the table's shake velocity (x, y)

    // ---- Game ----
    uint8_t mGameState = kPBGameNone;
    int32_t mCurrentPlayer = 0;
    uint64_t mPrevScores[4] = {};
    int32_t mScoreRollovers[5][4] = {};
    int32_t mScoreRollsAt1M = 0;
    int32_t mScoreRollsAt10M = 0;
    int32_t mScoreRollsAt100M = 0;
    int32_t mScoreRollsAt1B = 0;
    int32_t mScoreWatchDelay = 0;
    int32_t mAddPlayersRequest = 0;
    int32_t mAddPlayersActive = 0;
    int32_t mAddPlayersFrames = 0;
    int32_t mGoalCompleted[kPBGoals] = {};
    int32_t mGoalProgress[kPBGoals] = {};
    uint64_t mDefaultGrandChampion = 0;
    uint64_t mDefaultLastHighScore = 0;

    // ---- Camera ----
    int32_t mCameraMode = 0;
    int32_t mPendingCameraMode = -1;
    int32_t mCameraHoldTimer = 0;
    int32_t mMultiballCameraDelay = 0;
    int32_t mMultiballCameraDelayLength = 2500;
    float mBackglassCam[8] = {0, 0, 0, 0, 0, 0, 0, 1.0f};
    float mBackglassCam2[8] = {0, 0, 0, 0, 0, 0, 0, 1.0f};
    float mPlayfieldCam[8] = {0, 0, 0, 0, 0, 0, 0, 1.0f};
    float mOrthoCamera[2] = {5500.0f, 2850.0f};
    float mOrthoCameraBG[2] = {};
    float mOrthoCameraBG2[2] = {};
    PBHeadTrackPreset mHeadTracking[kPBHeadTrackPresets] = {};
    PBFreeCam mFreeCam = {};

    // ---- Display and render ----
    int32_t mDisplayMode = 0;
    int32_t mHudReady = 0;
    int32_t mEnabled = 1;
    void* mDmdMaterial = nullptr;
    GUIDuzerizDotDisplay* mHudDmdDisplay = nullptr;
    GUIDuzerizLCDDisplay* mHudLcdDisplay = nullptr;
    float mLightFadeRates[6] = {1.0f, 0.3f, 0.5f, 0.3f, 0.2f, 0.1f};
    CMatrix4 mTableMatrix = {};
    CVector3 mTableCentre = {};
    CVector3 mTableHalfExtents = {};
    // The playfield box of a table that measures no floor (table id 81; its class sets it).
    CVector3 mFixedPlayfieldMin = {};
    CVector3 mFixedPlayfieldMax = {};
    CMatrix4 mCaptureProjections[6] = {};
    CVector3 mEyePosTable = {};
    void* mEnvTarget = nullptr;
    int32_t mEnvTargetIndex = -1;
    int32_t mEnvCaptured = 0;
    int32_t mEnvCaptureCount = 0;
    VoiceRecord* mFlipperHoldVoice = nullptr;
    int32_t mSoundMuted = 0;
    int32_t mH2HFrameStep = 1;

    // ---- Heads-up display and extra screens (CPBTableHud.cpp) ----
    int DrawHeadToHeadIndicator();
    // The countdown after the pause menu (show: count down unless the camera is the plunger's).
    void StartResumeCountdown(int show);
    // The third screen's picture: the dot-matrix control's last completed frame, or the segment
    // display's panel for the tables that show it there; null for none.
    BitmapHeader* GetThirdScreenImage();
    // The third screen's source rectangle of an LCD table; 1.
    int GetThirdScreenDisplayRect(float* x, float* y, float* w, float* h);
    int DrawEnvRenderList();
    int DrawPriorityListB();
    // The player's stuck-ball request, and the reset of the marked balls when its countdown ends.
    void StartCallAttendant();
    int ResetStuckBalls();
    // The request ends with the cancel message and the game paused (a flipper struck a marked
    // ball); the ball step calls the check after moving a ball (1 when it cancelled).
    static void CancelStuckBallRequest(CPBBallBase* ball);
    static int CheckStuckBallMoved(CPBBallBase* ball);
    // The texture of one material of a named object's model; 0 without the object or its model.
    int SetObjectTexture(const char* objectName, int material, RSID texture);
    // The first instance of a named object of the Dil data (its position, rotation in degrees
    // and scale go to mDilInstance*); null when there is none.
    const float* FindDilInstance(const char* name);
    int ResetCameraIfIdle();

    GUIDuzerizDotDisplay* mThirdScreenDmd = nullptr;
    int32_t mResumeCountdown = 0;
    int32_t mResumeTextX = 0;
    int32_t mResumeTextY = 0;
    int32_t mChallengeMessageTimer = 0;
    int32_t mH2HFrame = 0;
    int32_t mH2HFrameTimer = 0;
    CVector3 mDilInstancePos = {};
    CVector3 mDilInstanceRot = {};
    CVector3 mDilInstanceScale = {1.0f, 1.0f, 1.0f};

    // ---- Light levels and the lighting pass (CPBTableLights.cpp) ----
    // Levels, the dynamic lights of the frame and their draw.
    void UpdateTableLighting();
    int ApplyAllLamps();
    void DebugDrawSelectedLight();

    float mLampLevels[kPBLightLamps] = {};
    float mFlasherLevels[kPBLightFlashers] = {};
    float mGILevels[kPBLightGIStrings] = {};
    int32_t mFlasherHold[kPBLightFlashers] = {};
    int32_t mFlasherSmoothing = 0;
    PBLightRecord mBallGlowLight = PBLight_DefaultBallGlow();
    PBLightRecord mSpecialBallLight = PBLight_DefaultSpecialBall();
    PBFrameLights mFrameLights = {};

    // ---- Definition ----
    int32_t mTableId = 0;
    int32_t mDefinitionVersion = 1;
    int32_t mCoinDoorType = 0;
    void* mDilData = nullptr;
    void* mDil2Data = nullptr;
    uint32_t mDilSize = 0;
    uint32_t mDil2Size = 0;
    int32_t mLuaFlagsActive = 0;
    void* mLuaInstance = nullptr;
    int32_t mEnumFile = -1;
    // The name of the table's enum file under "PC11\Resource\Tables\" (set by the table class).
    char mEnumFileName[64] = {};
    // The table's resource-group name ("Resources").
    char mResourceGroup[64] = {};
    // What the class needs, while a load runs (SetClassNeeds).
    const TableNeed* mClassNeeds = nullptr;
    int32_t mClassNeedCount = 0;

    // =========================================================================================
    // The table at play: the frame, switches and solenoids, game flow, controls, machine
    // restart, goals and cameras
    // =========================================================================================

    // ---- The frame ----
    // The renderer's eye position in the playfield frame (mEyePosTable).
    void StoreTableEyePosition();
    // One machine step, the scripts and AfterEmulatorFrame; 0 while the game is paused.
    int RunEmulatorFrame();
    // A short press of a flipper of the current table (the heads-up buttons).
    static void PulseLeftFlipper();
    static void PulseRightFlipper();

    // ---- Switches, solenoids and lamps ----
    // Acts on the current table: closes the switch now, the machine opens it after ms.
    static int PulseSwitch(int switchNumber, int ms);
    static int IsLampOn(int lamp);
    static int IsSolenoidOn(int solenoid);
    static int MatchAlphaDisplay(const uint16_t* codes, int first, int count, int row);
    static int MatchAlphaDisplayExcept(const uint16_t* codes, int skip);
    int SetObjectGroupParam(int group, float value);
    int ResetLamp(int group, int lamp, int flag);
    int SetLampUserValue(int group, int lamp, int value);
    int SetLampState(int group, int lamp, int value, int includeSecond);
    int GetLampMode(int group, int lamp);
    int GetLampSource(int group, int lamp);
    int SavePlayerLamps(int player);
    int RestorePlayerLamps(int player);

    // ---- Game flow ----
    int NextBallOrPlayer();
    int ProcessHighScores();
    void ApplyBallKind();
    int AddMissingPlayers();
    int UpdateAddPlayers();
    // The machine's game over as a table's follower sees it: GameOver(1) once per game, in the
    // first update in which the machine's game-over flag is set while the game's end is pending
    // (a new game makes it pending, EndGame ends it). 1 when GameOver ran.
    int FollowMachineGameOver();
    // The program ends while the emulated machine asks for initials: the machine runs on without
    // drawing, sound or input, as when nobody types, until its entry ends by itself with the
    // initials as they stand; the game's end then follows as at any game over (the machine's table
    // into the saved high scores, the score to the leaderboards). At most kEndInitialsMachineSeconds of
    // the machine's time: 1 when the game's end ran, 0 when there was no entry, -1 when the machine
    // still asked at that bound (logged).
    int FinishInitialsAtEnd();
    // The player skips the emulated machine's own initials entry (the front end's Skip or
    // Backspace): before the table's next frame, outside the screens' callbacks, the machine runs on
    // as at the program's end until its entry ends by itself, and the game's end follows with the
    // score in the machine's table (RunSkippedInitials, which the table layer calls before each
    // Update). When the machine still asks at the bound, its entry is marked finished as it stands.
    // SkipMachineInitials: 1 when the run is set, 0 when the machine asks for nothing.
    int SkipMachineInitials();
    void RunSkippedInitials();
    static constexpr int kEndInitialsMachineSeconds = 120;
    uint64_t GetPlayerScore(int player);
    int CountHeldBalls();
    void CollideBallWithFlippers(CPBBallBase* ball, float timeStep);
    void ReleaseFlippers();
    // Opens the tilt switch ("TiltSwitch": -n is dedicated switch n - 1).
    void OpenTiltSwitch();

    // ---- Controls, nudge and tilt ----
    static int IsInputHeld(uint32_t binding);
    static int IsInputBeyond(uint32_t binding, float threshold);
    static int WasInputPressed(uint32_t binding);
    int ReadNudgeInput(float* x, float* y);
    int GetPlungerInput(float* amount);
    int UpdateNudge();

    // ---- Machine restart and NVRAM ----
    int RestartMachine(int factoryReset);
    int LoadNvramFile();
    // 1 when written; 0 (logged) when the file could not be written.
    int SaveNvramBackup();

    // ---- Goals ----
    bool GoalsBlocked();
    int CompleteGoal(int tableId, int goal);
    void RefreshGoalFlags();

    // ---- Cameras ----
    static bool IsSpecialCameraMode(int type);
    void UpdateMultiballCamera();
    int SelectCameraSet();
    bool GetOrthoCamera(float* width, float* height);

    // ---- Members ----
    int32_t mTiltDisabled = 0;        // tilt switched off for this table (copied at each new game)
    int32_t mScoreSubmitted = 0;      // the end-of-game score submission ran for this game
    int32_t mSpecialBallMenuFlag = 0; // the menus' special-ball flag was raised by ball kind 64
    int32_t mAddPlayersTimer = 0;     // frames until UpdateAddPlayers looks again
    int32_t mExtraBalls = 0;          // extra balls of the current player
    int32_t mRestartState = 0;        // 0 idle, 1 restart requested, 2 waiting for the boot
    int32_t mRestartTimer = 0;        // ms left of the boot wait
    int32_t mRestartFactory = 0;      // the requested restart loads the factory NVRAM
    int32_t mMachineScoresSaved = 0;  // the scores were read when the machine first asked for initials
    int32_t mExtraBallsOption = 0;    // the table menu's "Extra Balls: " entry (cleared by Init)
    int32_t mGameEndPending = 0;      // a game began whose end has not run yet (FollowMachineGameOver)
    int32_t mInitialsSkipped = 0;     // the player skipped the machine's entry (SkipMachineInitials)
    RSID mLaunchSoundRsid = 0;        // the sound of a ball launch; 0: the table sounds' first

private:
    // FinishInitialsAtEnd's run of the machine through its entry (at the program's end, or skipped).
    int RunMachineThroughInitials(bool programEnds);
    bool ReadSubKeyWord(CSettingsFile* file, char* word, int size);
    void RegisterObject(CPBTableObject* object, int ownCollision);
    void CheckLampSets();
    void CreateBalls();
};

// ---- The table at play: plain functions ----
// The machine scores saved when the machine first asked for initials after a new game (0 for a
// player outside 0 to gNumPlayers - 1).
uint64_t GetSavedMachineScore(int player);
// The current table's ball of that index; null outside 0 to mBallCount - 1.
CPBBallBase* GetTableBall(int index);
// The nudge state between frames back to its start (tests).
void TableNudge_Reset();
// A ROM target for a WPC ROM slot or a 6800 board's ROM piece.
struct BoardRomSlot;
struct BoardRomPiece;
PBRomTarget PBRomTarget_Of(BoardRomSlot& slot);
PBRomTarget PBRomTarget_Of(BoardRomPiece& piece);
