/*
 * Connects the current table to the emulation core and the boards, and supplies the base behaviour
 * that table classes override. Constructing a CPBTable resets its definition values and the shared
 * global settings, then installs it as gCurrentTable. From then on, callbacks from the core and
 * the boards go through small free functions to that table's virtual methods. Destruction unloads
 * the assets first and takes the links down last. The remaining methods are defaults for sound,
 * buttons, balls, goals and object lookup.
 */
#include "table/CPBTable.h"

#include "boards/BoardTableLink.h"
#include "emu/core/EmuDebug.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "engine/Log.h"
#include "platform/AudioVoices.h"
#include "platform/CSoundManager.h"
#include "platform/MeshModel.h"
#include "table/PBObjectRegistry.h"
#include "table/TableGlobals.h"
#include "table/TableIdRules.h"
#include "table/TableLoadReason.h"
#include "table/TableSound.h"

#include <cstring>

// ---------------------------------------------------------------------------------------------
// What the emulation core and the boards reach of the current table
// ---------------------------------------------------------------------------------------------
namespace pb_table_links {

// Holds no table pointer: gCurrentTable is looked up at every call, so one instance serves
// successive tables and a step or solenoid that arrives between tables is dropped.
class EmuTableAdapter : public IEmuTable {
public:
    void OnEmulatorStep() override {
        if (gCurrentTable) gCurrentTable->OnEmulatorStep();
    }
    void OnSolenoid(int solenoid, int state) override {
        if (gCurrentTable) gCurrentTable->OnSolenoid(solenoid, state);
    }
};
EmuTableAdapter gEmuTableAdapter;

// With no table the command passes through unchanged, so the filter never swallows a sound by
// default.
int FilterSoundCommand(int command) {
    return gCurrentTable ? gCurrentTable->FilterSoundCommand(command) : command;
}
void OnSoundCommand(int command) {
    if (gCurrentTable) gCurrentTable->OnSoundCommand(command);
}
void SetTableEnabled() {
    if (!gCurrentTable) return;
    gCurrentTable->mEnabled = 1;
    gCurrentTable->mScoreHud.mResetFlag = 0;
}

int GetDipSwitch(int number) {
    return gCurrentTable ? gCurrentTable->GetDipSwitch(number) : 0;
}

// Replaces whichever table was current. The table must stay alive until Remove or the next
// Install, since the pointer is stored without ownership.
void Install(CPBTable* table) {
    gCurrentTable = table;
    gCurrentTableId = table->mTableId;
    gBoardTableLink.FilterSoundCommand = FilterSoundCommand;
    gBoardTableLink.OnSoundCommand = OnSoundCommand;
    gBoardTableLink.SetTableEnabled = SetTableEnabled;
    gBoardTableLink.GetDipSwitch = GetDipSwitch;
    Emu_SetCurrentTable(&gEmuTableAdapter);
}

// Does nothing unless this table is still the current one. If a new table was constructed before
// the old one is destroyed, the old destructor must not cut the new table's links.
void Remove(CPBTable* table) {
    if (gCurrentTable != table) return;
    gCurrentTable = nullptr;
    gCurrentTableId = 0;
    gBoardTableLink = {};
    Emu_SetCurrentTable(nullptr);
}

} // namespace pb_table_links

// ---------------------------------------------------------------------------------------------
// Definition values
// ---------------------------------------------------------------------------------------------

void PBTableDefinition_Reset(PBTableDefinition* def) {
    // Zeroes the bytes directly, so the struct must not gain virtual functions or members that own
    // memory. The lines after it set the defaults that differ from zero.
    std::memset(def, 0, sizeof *def);
    def->mBallRollSound = 100.0f;
    def->mBallSizeFactor = 1.0f;
    def->mEmuSoundFadeRestore = 1000;
    def->mFlipperCradlePerc = 0.2f;
    def->mDisplayType = kPBDisplayNone;
    def->mTableLightScale = 1.0f;
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------------------------

CPBTable::CPBTable(int tableId) : mTableId(tableId) {
    // Passing this converts to the PBTableDefinition base, so only that part is cleared; the
    // member initialisers of CPBTable keep their values.
    PBTableDefinition_Reset(this);
    const PBObjectServices& services = PBObjects_GetServices();
    mGameCamera = services.createGameCamera ? services.createGameCamera() : nullptr;
    for (PBHeadTrackPreset& preset : mHeadTracking) preset.second = {1.0f, 1.0f, 1.0f};

    // These globals outlive a table, so each construction sets them again. A derived constructor
    // runs after this one and can still choose its own values.
    std::memset(EMUIO.AlphaSegments, 0, sizeof EMUIO.AlphaSegments);
    Dmd_SetDefaultPalette();
    gShakeSpring = 1.5f;
    gNudgeForce = 8.0f;
    gShakeDamping = 0.8f;
    gNudgeBallFactor = 10.0f;
    gTiltThreshold = 2.5f;
    gGameStarted = 0;
    gCameraOverride = 0;
    gCameraOverrideMode = 0;
    gCameraFlyByActive = 0;
    gCameraHeadTracked = 0;
    gBallBuiltInFloor = 1;
    // Must precede the count below, because the first call makes sure the capture target exists.
    InitGlobalOnce();
    const int32_t targets = GetCaptureTargetCount();
    if (targets > 0) {
        // Takes the last target: with 3 targets the index is 2. With none, the index stays -1 and
        // the pointer null.
        mEnvTargetIndex = targets - 1;
        mEnvTarget = GetCaptureTargetBitmap(mEnvTargetIndex);
    }
    // Comes last, when the base members are ready. The derived constructor has not run yet, so a
    // callback at this moment would reach the CPBTable versions of the virtual methods.
    pb_table_links::Install(this);
}

CPBTable::~CPBTable() {
    // Runs while gCurrentTable still points here. The derived part is already destroyed, so
    // virtual calls made during the unload resolve to CPBTable's own versions.
    UnloadTableAssets();
    delete mGameCamera;
    mGameCamera = nullptr;
    pb_table_links::Remove(this);
}

// ---------------------------------------------------------------------------------------------
// Base operations. The frame, game-flow and camera operations below answer as a table without
// rules of its own; the table classes and the later parts of the core fill them. The HUD
// operations are in CPBTableHud.cpp, the light levels in CPBTableLights.cpp.
// ---------------------------------------------------------------------------------------------

int CPBTable::OnPlungerExit() {
    mBallLaunched = 0;
    mLaunchCameraFlag = 0;
    // Shortens a running hold to its last count instead of clearing it: 800 becomes 1, while an
    // idle 0 stays 0.
    if (mCameraHoldTimer > 0) mCameraHoldTimer = 1;
    return 1;
}

int CPBTable::GameOver(int value) {
    // Cleared before EndGame, which therefore runs with the game already marked as stopped.
    gGameRunning = 0;
    EndGame(0);
    return value;
}

namespace pb_table_sound {

// True when the table's sound is faded through gTableLibraryVoice alone, not through the core's
// sound channels.
bool FadesLibraryVoiceOnly(const CPBTable& table) {
    return TableRules_RunsOutsideCore(table.mTableId) || !table.mEmulated;
}

int Volume(int category) {
    CSoundManager* manager = TableSound_GetManager();
    if (!manager) return 100;
    return static_cast<int>(manager->mVolumes[category == kSoundCategoryMusic ? 2 : 1]);
}

} // namespace pb_table_sound

int CPBTable::SetSoundActive(int resume) {
    if (pb_table_sound::FadesLibraryVoiceOnly(*this)) {
        if (gTableLibraryVoice)
            Audio_FadeVolume(gTableLibraryVoice, resume ? pb_table_sound::Volume(kSoundCategoryMusic) : 0, 1000);
        return 1;
    }
    if (resume)
        Emu_ResumeSounds();
    else
        Emu_PauseSounds();
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c) {
        VoiceRecord* voice = Emu_SoundChannels[c].Voice;
        if (!voice) continue;
        int target = 0;
        // Channel 3 follows the music volume and the other channels the effects volume; when
        // pausing, the target stays 0.
        if (resume) target = pb_table_sound::Volume(c == 3 ? kSoundCategoryMusic : kSoundCategoryEffects);
        Audio_FadeVolume(voice, target, 1000);
    }
    return 1;
}

// The resource played is base plus index, so base 0x970000 with index 5 plays 0x970005. Returns 0
// only when muted; an unknown kind plays nothing and still returns 1.
int CPBTable::PlaySound(int kind, int base, int index) {
    if (mSoundMuted) return 0;
    switch (kind) {
    case 0:
        TableSound_PlayResource(base + index, static_cast<uint32_t>(TableSound_EffectsVolume()));
        break;
    case 1:
        TableSound_PlayWithCallback(base + index, nullptr, nullptr);
        break;
    case 2:
        TableSound_PlayOnSecondChannel(base + index, nullptr, nullptr);
        break;
    default:
        break;
    }
    return 1;
}

int CPBTable::CountBallsInPlay() {
    int n = 0;
    // mBallCount comes from the definition, so the second bound keeps the loop inside the array: a
    // count of 12 stops after 10 slots.
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i] && mBalls[i]->mState != kPBBallNone) ++n;
    return n;
}

int CPBTable::ResetObjects(int kind) {
    for (CPBTableObject* object : mObjects)
        if (object) object->Reset(kind);
    return 1;
}

int CPBTable::SetFlipperButtons(int leftHeld, int rightHeld, int leftBeyond, int rightBeyond) {
    Emu_SetCabinetButtons(leftHeld, rightHeld, leftBeyond, rightBeyond);
    return 1;
}

int CPBTable::SetCabinetButton(int button, int state) {
    // The hook is optional; without it the press is ignored and the result is still 1.
    if (EmuHW.SetButtonSwitch) EmuHW.SetButtonSwitch(button, state);
    return 1;
}

int CPBTable::FilterFlipperButtons(int* left, int* right, int* left2, int* right2) {
    if (EmuHW.FilterFlipperButtons) EmuHW.FilterFlipperButtons(left, right, left2, right2);
    return 1;
}

int CPBTable::StartFlipperHoldSound() {
    return StartHoldSound(kFlipperHoldSound);
}

int CPBTable::StartHoldSound(RSID sound) {
    if (mFlipperHoldVoice) return 1;
    VoiceRecord* voice = nullptr;
    if (!Audio_AllocVoice(&voice) || !voice) return 0;
    mFlipperHoldVoice = voice;
    voice->mRepeatCount = 0;
    Audio_PlayOnVoice(voice, sound);
    voice->mChannelVolumes[0] = 0.0f;
    voice->mChannelVolumes[1] = 0.0f;
    Audio_SetVoiceVolume(voice, 0);
    return 1;
}

int CPBTable::ResetGoalState() {
    mPrevInitialsEntry = 0;
    mAddPlayersRequest = 0;
    mAddPlayersActive = 0;
    mAddPlayersFrames = 0;
    ResetGoalProgress();
    return 1;
}

// Exact, case-sensitive match; with duplicate names the lowest slot wins. An empty name returns
// null at once, so it cannot match an unnamed object.
CPBTableObject* CPBTable::FindObject(const char* name) const {
    if (!name || !name[0]) return nullptr;
    for (int i = 0; i < mObjectCount && i < kPBTableObjects; ++i)
        if (mObjects[i] && std::strcmp(mObjects[i]->mName, name) == 0) return mObjects[i];
    return nullptr;
}

CPBTableObject* CPBTable::NeededObject(const TableObjectNeed& need) const {
    CPBTableObject* object = FindObject(need.name);
    if (object && object->GetActor()) return object;
    // The flag separates the two failures: false when no object has the name, true when it exists
    // but has no actor.
    TableLoad_SetObjectReason(need.name, object != nullptr);
    return nullptr;
}

void CPBTable::ApplyMiniDmdColors() const {
    // Without colours from the definition, the core's existing shades stay as they are.
    if (!mMiniDmdColorsGiven) return;
    for (int i = 0; i < 4; ++i) Dmd_DebugColours[i] = mMiniDmdColors[i];
}
