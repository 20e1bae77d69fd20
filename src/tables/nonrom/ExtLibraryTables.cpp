/*
 * Defines three tables whose game machine runs in a separate library, with the constant profiles
 * their constructors hand to CPBExtLibraryTable. In Brisvane and Ormsdale, Update carries the
 * frame: it runs the base table, polls the goal, finishes a sound fade and lets the bridge detect
 * the game state. Solenoid events that Brisvane and Cadwellin react to still go on to CPBTable
 * afterwards. Sound changes on pause are split in two: SetSoundActive starts the fade-out, and
 * FadeSoundBack raises the volume once mSoundResumed is set. The ext_tables helpers accept missing
 * objects and voices, so the classes call them without checks.
 */
#include "tables/nonrom/ExtLibraryTables.h"

#include "boards/GSys3.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "engine/ResourceArchive.h"
#include "objects/CPBBall.h"
#include "objects/CPBKicker.h"
#include "objects/CPBTrap.h"
#include "platform/CSoundManager.h"
#include "platform/MeshModel.h"
#include "platform/LumenorRenderer.h"
#include "scene/CActor.h"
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

// The values are positional, so their order has to match the fields of ExtBridgeProfile; a field
// inserted there shifts each later value in all of these lists. The file name becomes libraryFile,
// which the matching Ready function passes on.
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

// The list is handed over as a bare pointer without a length, so the -1 marks its end and new
// groups go before it.
const int kBrisvaneLampGroups[] = {0, 1, 2, 5, -1};
const int kCadwellinLampGroups[] = {5, -1};

// The profile keeps the addresses of the bridge profile and the lamp list, not copies, so both
// need static storage as they have here.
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
// This is a template: CadwellinFor copies it and replaces romPackage before the constructor uses
// it, so changing the ROM package here alone has no effect on the table.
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

// Works on a copy, so the shared constant stays unchanged. The package is remembered in a global
// across table objects: building id 99 stores 5409, and a later id 104 gets 5409 as well, while an
// id 104 built first, with no id 99 current, gets 0.
ExtTableProfile CadwellinFor(int tableId) {
    ExtTableProfile profile = kCadwellin;
    if (tableId == 99 || gCurrentTableId == 99) gCadwellinRomPackage = 5409;
    profile.romPackage = gCadwellinRomPackage;
    return profile;
}

// The sound manager's music and ambient voices (null when there is none).
VoiceRecord* MusicVoice(const CSoundManager* sounds) {
    // Both the manager and its stream may be missing, and callers treat the null result as nothing
    // to fade.
    return sounds && sounds->mMusicStream ? sounds->mMusicStream->mVoice : nullptr;
}
VoiceRecord* AmbientVoice(const CSoundManager* sounds) {
    if (!sounds) return nullptr;
    // The flag decides which source counts. With the ambient sound on a stream that does not
    // exist, the answer is null; it does not fall back to mAmbientVoice.
    if (sounds->mAmbientOnStream) return sounds->mAmbientStream ? sounds->mAmbientStream->mVoice : nullptr;
    return sounds->mAmbientVoice;
}

// A pause fades the music (and with ambient the ambient sound) out over 500 ms.
void FadeOut(bool ambient) {
    // The manager is fetched anew for each fade and may be null, in which case both voice lookups
    // return null and nothing happens.
    const CSoundManager* sounds = TableSound_GetManager();
    if (VoiceRecord* music = MusicVoice(sounds)) Audio_FadeVolume(music, 0, 500);
    if (!ambient) return;
    if (VoiceRecord* voice = AmbientVoice(sounds)) Audio_FadeVolume(voice, 0, 500);
}

// The frame after a resume fades them back over 100 ms: the music to its volume, the ambient
// sound to full.
void FadeBack(bool ambient) {
    const CSoundManager* sounds = TableSound_GetManager();
    if (ambient)
        if (VoiceRecord* voice = AmbientVoice(sounds)) Audio_FadeVolume(voice, 100, 100);
    // Reading mVolumes needs no check of its own, because MusicVoice returns null for a null
    // manager. The music returns to its set volume instead of full, so a player's lower setting
    // survives a pause.
    if (VoiceRecord* music = MusicVoice(sounds)) Audio_FadeVolume(music, int32_t(sounds->mVolumes[2]), 100);
}

// Shows texture item of a package on material 0 of an object's model.
void ShowTexture(const CPBTableObject* object, uint16_t package, int item) {
    // A resource id holds the package in the upper 16 bits and the item in the lower 16. If the
    // model, its material or the picture is missing, the old texture stays in place.
    const MeshHeader* mesh = object ? static_cast<const MeshHeader*>(object->mModel) : nullptr;
    void* material = mesh ? MeshHeader_MaterialRecord(mesh, 0) : nullptr;
    auto* picture = static_cast<BitmapHeader*>(LoadResource((RSID(package) << 16) | RSID(item)));
    if (material && picture) MeshMaterial_SetTexture(material, 0, picture);
}

// The loop stops at index count, so first 0 with count 4 looks at slots 0 to 3. It also stops at
// mBallCount, and empty slots are skipped.
bool BallInPlay(const CPBTable& table, int first, int count) {
    for (int i = first; i < count && i < table.mBallCount; ++i)
        if (table.mBalls[i] && table.mBalls[i]->mState == kPBBallInPlay) return true;
    return false;
}

} // namespace ext_tables

int ExtTables_ReadyBrisvane(int, char* reason, int reasonSize) {
    // The table id plays no part: the answer depends on the library file alone, so all ids of one
    // table family share it. A failure text goes into the caller's buffer, whose size must be
    // passed along.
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

// Looks at the first four ball slots; a ball in a later slot does not count as in play for the
// camera logic.
bool CPBTableBrisvane::FirstBallsInPlay() const {
    return ext_tables::BallInPlay(*this, 0, 4);
}

// When the base update answers 0 the rest of the frame is skipped, so the camera, the goal poll
// and the sound fade wait. Their flags are left untouched and are handled in the next frame that
// gets through.
int CPBTableBrisvane::Update() {
    ColourLights();
    if (!CPBTable::Update()) return 0;
    // Ends the view that solenoid 3 selected as soon as a ball is in play. Clearing the flag makes
    // this a single switch, so the camera mode is not forced again in later frames.
    if (mCameraRestore && FirstBallsInPlay()) {
        mCameraRestore = 0;
        SetCameraMode(CPBPlayerInfo::Instance()->GetCameraMode(mCurrentPlayer));
    }
    PollGoal();
    FadeSoundBack();
    ExtBridge_DetectGameState(this);
    return 1;
}

int CPBTableBrisvane::StartNewGame(int start) {
    CPBExtLibraryTable::StartNewGame(start);
    // Cleared after the base start, so the request is still set while
    // CPBExtLibraryTable::StartNewGame runs. The base result is dropped and the start is reported
    // as done.
    gFrontEndValues.startRequest = 0;
    return 1;
}

int CPBTableBrisvane::SetSoundActive(int resume) {
    // The fade has to be started before the base class handles the pause. Brisvane passes false,
    // which leaves the ambient sound out of both fades.
    if (!resume) ext_tables::FadeOut(false);
    return CPBExtLibraryTable::SetSoundActive(resume);
}

void CPBTableBrisvane::FadeSoundBack() {
    // Called in each completed frame, but the flag is cleared straight away, so one resume gives
    // one fade.
    if (mSoundResumed) ext_tables::FadeBack(false);
    mSoundResumed = 0;
}

int CPBTableBrisvane::OnSolenoid(int solenoid, int state) {
    // Acts when a solenoid switches on; the release goes straight to the base class.
    if (state) {
        if (solenoid == 18) {
            TableSound_PlayResource((RSID(ext_tables::kBrisvaneSoundPackage) << 16) | 17,
                                    uint32_t(TableSound_EffectsVolume()));
        } else if (solenoid == 3) {
            // The default camera is taken when no ball is in play and it has not been taken
            // already, so repeated pulses of solenoid 3 do not restart it. The flag is what later
            // tells Update, or solenoid 12 or 32, to give the player's camera back.
            if (!mCameraRestore && !FirstBallsInPlay()) {
                mCameraRestore = 1;
                SelectDefaultCamera(12, 1);
            }
        } else if ((solenoid == 12 || solenoid == 32) && mCameraRestore) {
            // The second way out of the temporary view, besides a ball coming into play. Without
            // the flag in the condition, each pulse of these solenoids would reset the player's
            // camera mode.
            mCameraRestore = 0;
            SetCameraMode(CPBPlayerInfo::Instance()->GetCameraMode(mCurrentPlayer));
        }
    }
    return CPBTable::OnSolenoid(solenoid, state);
}

float CPBTableBrisvane::GetLightLevel(int kind, int index) {
    // Indexed by kind - 2. Kind 5, for example, reads entry 3 and so colour record 0, while kinds
    // 3 and 6 share record 3.
    static const int kRecord[5] = {1, 3, 2, 0, 3}; // kinds 2..6
    if (kind >= 2 && kind <= 6) {
        const ExtGiColour& gi = ExtGiColours[kRecord[kind - 2]];
        // The level is on or off: one non-zero colour component is enough for 1.0, and index is
        // ignored for these kinds.
        return gi.red || gi.green || gi.blue ? 1.0f : 0.0f;
    }
    return CPBTable::GetLightLevel(kind, index);
}

int CPBTableBrisvane::CanResetCamera() {
    // Requires exactly one ball in play, so neither an empty playfield nor multiball allows a
    // reset, and a multiball camera setting of 1 rules it out too.
    return CPBTable::CountBallsInPlay() == 1 &&
                   CPBPlayerInfo::Instance()->GetMultiballCamera(mCurrentPlayer) != 1
               ? 1
               : 0;
}

int CPBTableBrisvane::DrawHudExtras() {
    if (!gFrontEndValues.inPlayHud) return 1;
    // Takes bits 2 to 4 of lamp byte 7 as a number from 0 to 7, which selects picture items 118 to
    // 125. A byte of 0x14 gives 5 and so item 123.
    const int n = (EMUIO.Lamps[7] >> 2) & 7;
    BitmapHeader* picture = static_cast<BitmapHeader*>(
        LoadResource((RSID(ext_tables::kBrisvaneHudPackage) << 16) | RSID(118 + n)));
    const int32_t w = Renderer_GetTargetWidth(), h = Renderer_GetTargetHeight();
    if (!picture || w <= 0 || h <= 0) return 1;
    // The width scales with the longer side and the height with the shorter one, whichever way the
    // screen is turned. On 1920 by 1080 the picture is 128 by 128 at x 1792, y 270; on 1080 by
    // 1920 it keeps that size at x 952, y 480.
    const float width = float(std::max(w, h)) / 1920.0f * 128.0f;
    const float height = float(std::min(w, h)) / 1080.0f * 128.0f;
    BitmapQuad quad = {picture, 0, 0, 1024, 1024, float(w) - width, float(h) * 0.25f, width, height, 0};
    DrawBitmapQuad(&quad);
    return 1;
}

int CPBTableBrisvane::DrawHud() {
    // Drawn before the base display, so that the base display ends up on top where the two
    // overlap.
    DrawHudExtras();
    CPBTable::DrawHud();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Ormsdale
// ---------------------------------------------------------------------------------------------

CPBTableOrmsdale::CPBTableOrmsdale(int tableId) : CPBExtLibraryTable(tableId, ext_tables::kOrmsdale) {}

// A derived destructor body runs before the base destructor, so the ratio is reset even if
// Shutdown was not called first.
CPBTableOrmsdale::~CPBTableOrmsdale() {
    GSys3_DmdRatio = 0;
}

int CPBTableOrmsdale::Init() {
    // The objects are looked up after the base Init has succeeded; on failure the pointers keep
    // their null defaults.
    if (!CPBExtLibraryTable::Init()) return 0;
    Emu_DebugOptions.ShowMatrixes = 0;
    TakeObjects();
    return 1;
}

void CPBTableOrmsdale::TakeObjects() {
    for (int n = 18; n <= 21; ++n) SetSwitch(n, 1);
    const CPBTableObject* playfield = FindObject("Playfield");
    // A missing playfield leaves the actor null. The diverter and slider may be null as well,
    // since ShowTexture checks its object.
    mPlayfieldActor = playfield ? playfield->GetActor() : nullptr;
    mDiverter = FindObject("Diverter");
    mRamSlider = FindObject("RamSlider");
}

int CPBTableOrmsdale::Shutdown() {
    GSys3_DmdRatio = 0;
    return CPBExtLibraryTable::Shutdown();
}

// Moves the fade by one step per frame and swaps the textures at once. The fade therefore trails
// the solenoid, while the pictures follow it in the same frame.
void CPBTableOrmsdale::FollowSolenoid6() {
    const int on = Emu_GetSolenoid(6) ? 1 : 0;
    const float before = mFadeLevel;
    if (on) {
        // The step is per frame, not per millisecond. From 1 the level runs 0.66, 0.32 and then
        // below zero, where it is clamped to 0, so a full fade takes three frames.
        mFadeLevel -= 0.34f;
        if (mFadeLevel < 0.0f) mFadeLevel = 0.0f;
    } else {
        mFadeLevel += 0.34f;
        if (mFadeLevel > 1.0f) mFadeLevel = 1.0f;
    }
    // Writes to the objects when the level has moved, which spares the loop over all of them once
    // the fade has settled. The actors get the inverse of the level: 1 with the solenoid on, 0
    // with it off.
    if (mFadeLevel != before)
        for (int i = 0; i < mObjectCount && i < kPBTableObjects; ++i)
            if (mObjects[i]) mObjects[i]->SetActorFloat(1.0f - mFadeLevel, 1);
    // The initial -1 matches neither state, so the first frame sets both textures; after that they
    // are loaded on a change alone.
    if (on == mSwapShown) return;
    mSwapShown = on;
    ext_tables::ShowTexture(mDiverter, 5729, on ? 111 : 110);
    ext_tables::ShowTexture(mRamSlider, 5729, on ? 113 : 112);
}

int CPBTableOrmsdale::Update() {
    // These three steps come before the base update and so run even in frames where it answers 0.
    // The game state detection after it is skipped in such frames.
    PollGoal();
    FadeSoundBack();
    FollowSolenoid6();
    if (!CPBTable::Update()) return 0;
    ExtBridge_DetectGameState(this);
    return 1;
}

int CPBTableOrmsdale::SetSoundActive(int resume) {
    // Ormsdale passes true, so the ambient sound fades with the music; FadeSoundBack has to pass
    // the same value, or that sound would stay silent after a resume.
    if (!resume) ext_tables::FadeOut(true);
    return CPBExtLibraryTable::SetSoundActive(resume);
}

void CPBTableOrmsdale::FadeSoundBack() {
    if (mSoundResumed) ext_tables::FadeBack(true);
    mSoundResumed = 0;
}

int CPBTableOrmsdale::FilterSoundCommand(int command) {
    // The command is returned unchanged on each path, so the fade is a side effect and the command
    // itself still goes through. The range check protects the array index and leaves channel 0
    // out.
    if (command != 136 || Emu_MusicChannel < 1 || Emu_MusicChannel >= EMU_SOUND_CHANNELS) return command;
    EmuSoundChannel& music = Emu_SoundChannels[Emu_MusicChannel];
    if (music.FadeHold) return command;
    // FadeHold is set before the voice is checked, so repeats of the command do not restart the 15
    // second fade, and a channel without a voice is marked too.
    music.FadeHold = 1;
    if (music.Voice) Audio_FadeVolume(music.Voice, 0, 15000);
    return command;
}

void CPBTableOrmsdale::RefreshLamps() {
    // Old links are removed before the lamp model is flagged, so that a refresh does not add to
    // what an earlier one left.
    ExtBridge_ClearLampLinks();
    ExtBridge_FlagLampGroupModel(this, 3);
}

int CPBTableOrmsdale::OnBallDrained(CPBBallBase* ball) {
    mDrainWord = 0;
    // The initials flag is dropped before the base class handles the drain, so that handling
    // already sees it cleared.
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

int CPBTableCadwellin::Init() {
    if (!CPBExtLibraryTable::Init()) return 0;
    TakeObjects();
    return 1;
}

void CPBTableCadwellin::TakeObjects() {
    // The names stand in the order of the object enum, because the loop index is used for both; a
    // change in one has to be made in the other.
    static const char* const kNames[kObjectCount] = {
        "PlayfieldVexo", "VisibleMetal_PostsVexo", "VisibleMetal_Walls_BVexo", "VisiblePlastic_05Vexo", "MoviePlane",
        "VisibleVexogogglesVexo", "VisibleVexogogglesGlass", "RTBallKick", "LTBallKick"};
    for (int n = 15; n <= 20; ++n) SetSwitch(n, 1);
    for (int i = 0; i < kObjectCount; ++i) {
        mObjects9[i] = FindObject(kNames[i]);
        // The two kickers come after the first seven entries and stay visible. A name that is not
        // found leaves a null pointer, which the users of the array check for.
        if (i < kGogglesObjects && mObjects9[i]) mObjects9[i]->SetVisible(0);
    }
}

int CPBTableCadwellin::StartNewGame(int start) {
    CPBExtLibraryTable::StartNewGame(start);
    // A pending request is handed on to startRequest2 before it is cleared; the other order would
    // lose it.
    if (gFrontEndValues.startRequest) gFrontEndValues.startRequest2 = 1;
    gFrontEndValues.startRequest = 0;
    return 1;
}

int CPBTableCadwellin::SetSoundActive(int resume) {
    if (!resume) ext_tables::FadeOut(false);
    return CPBExtLibraryTable::SetSoundActive(resume);
}

void CPBTableCadwellin::FadeSoundBack() {
    if (mSoundResumed) ext_tables::FadeBack(false);
    mSoundResumed = 0;
}

// The goggles pass: the playfield seen through the goggles, drawn over the frame with the balls
// and the movie screen, then the glass over it.
int CPBTableCadwellin::RenderExtra() {
    // The objects stay hidden outside this pass, so they have to be shown before they can be
    // drawn.
    for (int i = 0; i < kGogglesObjects; ++i)
        if (mObjects9[i]) mObjects9[i]->SetVisible(1);
    LumenorRenderer* renderer = LumenorRenderer::Instance();
    // Setting the fields is not enough: ApplyDepthState puts them into effect, and the draws below
    // rely on depth testing and writing.
    renderer->mDepthTest = 1;
    renderer->mDepthWrite = 1;
    renderer->ApplyDepthState();
    auto draw = [](const CPBTableObject* object) {
        if (object && object->GetActor()) object->GetActor()->Render();
    };
    for (int i = kPlayfieldVexo; i <= kPlasticVexo; ++i) draw(mObjects9[i]);
    // The cast gives null for an empty slot as well as for another ball type. Trapped and captive
    // balls are drawn too, because the test excludes just kPBBallNone.
    for (int i = 0; i < PlayableBalls(); ++i)
        if (auto* ball = dynamic_cast<CPBBall*>(mBalls[i]); ball && ball->mState != kPBBallNone) ball->RenderActors();
    draw(mObjects9[kMoviePlane]);
    // With the depth cleared, the glass covers the whole scene drawn so far, whatever its
    // distance.
    Renderer_ClearDepth();
    draw(mObjects9[kGogglesGlass]);
    // Hides them again, so that the ordinary drawing of the table does not show them.
    for (int i = 0; i < kGogglesObjects; ++i)
        if (mObjects9[i]) mObjects9[i]->SetVisible(0);
    return 1;
}

int CPBTableCadwellin::CountHeldBalls() {
    int n = 0;
    for (int i = 0; i < PlayableBalls(); ++i)
        if (mBalls[i] && (mBalls[i]->mState == kPBBallTrapping || mBalls[i]->mState == kPBBallCaptive)) ++n;
    return n;
}

namespace ext_tables {

// Whether the kicker or trap object holds the ball.
bool HeldBy(const CPBTableObject* object, const CPBBallBase* ball) {
    // A kicker can hold several balls and is searched up to its count, capped at the array size. A
    // trap holds one. A null object fails both casts and gives false.
    if (const auto* kicker = dynamic_cast<const CPBKicker*>(object)) {
        for (int i = 0; i < kicker->mHeldCount && i < kPBTableBalls; ++i)
            if (kicker->mHeld[i] == ball) return true;
        return false;
    }
    if (const auto* trap = dynamic_cast<const CPBTrap*>(object)) return trap->GetTrappedBall() == ball;
    return false;
}

} // namespace ext_tables

int CPBTableCadwellin::GetTrackedBall() {
    const int count = PlayableBalls();
    // A forced ball wins if its index is valid, and it leaves the remembered ball untouched.
    if (mForcedTrackedBall >= 0 && mForcedTrackedBall < count) return mForcedTrackedBall;
    int candidates = 0, last = -1, held = 0;
    for (int i = 0; i < count; ++i) {
        const CPBBallBase* ball = mBalls[i];
        if (!ball) continue;
        const bool resting = ball->mState == kPBBallTrapping || ball->mState == kPBBallCaptive;
        held += resting ? 1 : 0;
        // A ball resting in one of the two kickers is no candidate, but one resting elsewhere is.
        // With ball 0 in the right kicker and ball 1 in play, the one candidate is ball 1.
        if (ball->mState == kPBBallInPlay ||
            (resting && !ext_tables::HeldBy(mObjects9[kRightKick], ball) &&
             !ext_tables::HeldBy(mObjects9[kLeftKick], ball))) {
            ++candidates;
            last = i;
        }
    }
    // One candidate is followed and remembered; several give -1, which also erases the memory.
    if (candidates == 1) return mTrackedBall = last;
    if (candidates > 1) return mTrackedBall = -1;
    // Reached when there is no candidate. With two or more balls held, the last answer is kept: if
    // ball 1 from the example drops into the left kicker, the result stays 1. With fewer held it
    // is -2, and the memory is not changed.
    return held < 2 ? -2 : mTrackedBall;
}

int CPBTableCadwellin::OnSolenoid(int solenoid, int state) {
    // The sound is tied to the solenoid switching on, so the release does not play it a second
    // time.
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
