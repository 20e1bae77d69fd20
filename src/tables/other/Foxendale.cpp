/*
 * Runs the table from the emulated machine's signals. Update places the balls, fades the light and
 * picks the playfield textures before the shared table update, then matches the display board's
 * RAM against scene tables for goals and camera changes. Solenoids, switches and sound commands
 * share two flags: mCameraSwitched, set by a scene or command and cleared by solenoid 25 or 6, and
 * mSolenoid30Armed, which decides whether a sound command counts as goal 0. FilterSoundCommand
 * relies on PatchRows, as both must agree on channels 3 and 8.
 */
#include "tables/other/Foxendale.h"

#include "boards/AlvinG.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuVoiceLayer.h"
#include "emu/core/SoundChannels.h"
#include "engine/Random.h"
#include "objects/CPBBall.h"
#include "platform/BitmapHeader.h"
#include "platform/MeshModel.h"
#include "table/CPBTableObject.h"
#include "table/TableGlobals.h"
#include "tables/common/AlvinGPieces.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/TableForms.h"

FoxendaleGlobals gFoxendale = {-1};

namespace foxendale {

constexpr RSID kPackage = 0x1601;
constexpr PBCallbackSetEntry kToys[] = {{kCBFoxendaleGateFront, FoxendaleGateFrontSet},
                                        {kCBFoxendaleDiverterGate, FoxendaleDiverterGateSet}};

// The tune's three variants play on channel 3, command 0x8C on channel 8.
void PatchRows() {
    // FilterSoundCommand hands out 0x100 to 0x102 and later fades whatever plays on channel 3, so
    // the three rows must sit there. A row that is not found is passed over.
    for (int command : {0x100, 0x101, 0x102})
        if (EmuSoundCommand* row = RomTable_SoundRow(command)) row->Channel = 3;
    if (EmuSoundCommand* row = RomTable_SoundRow(0x8C)) row->Channel = 8;
}

constexpr uint8_t kTilt[] = {0x99};
constexpr uint8_t kInitials[] = {0x8F};

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableFoxendale",
            .tableId = 113,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 4),
            .emuSamples = 5638,
            .defaultNvram = RomRsid(kPackage, 5),
            .launchSound = RomRsid(0x1604, 1),
            .ejectHoldoff = 500,
            .flasherSmoothing = 1,
            .toys = kToys,
            .toyCount = 2,
            .patchSoundRows = PatchRows},
    .detector = kDetectDisplayRam,
    .displayRam = {.memory = AlvinGDmd_Block.Ram,
                   .address = kFoxendaleScene,
                   .tilt = kTilt,
                   .initials = kInitials,
                   .count = 1,
                   .cpu = kShowDisplayCpu},
    .forms = kOtherAmbientFade,
};

constexpr int kLightSolenoid = 15;
constexpr int kArmingSolenoid = 30;
constexpr int kCameraBackSolenoids[] = {25, 6};
constexpr float kUpperHeight = 400.0f;
constexpr int kUpperPriority = 2565, kLowerPriority = 2600;

// The playfield textures of solenoid 15 off; one resource id below while it is on.
constexpr RSID kUpperTexture = 0x15FD0043, kPlayfieldTexture2 = 0x15FD0041, kPlayfieldTexture1 = 0x15FD003F;

// The scene goals, in the order they are tested (bytes from 0x7801).
struct SceneGoal {
    int goal;
    uint8_t bytes[3];
    // Number of bytes compared; in a two-byte row the third is padding and is not looked at.
    int count;
    bool endScreen; // RAM 0x7919 and 0x791A also read 0x99 0x90
};
constexpr SceneGoal kSceneGoals[] = {
    {5, {0x9E, 0x0D}, 2, false},       {5, {0x9E, 0xD6}, 2, false},       {1, {0xB0, 0x01}, 2, false},
    {3, {0xA8, 0x01}, 2, false},       {4, {0xA1, 0x00}, 2, false},       {2, {0xA4, 0x01, 0x02}, 3, false},
    {2, {0xA4, 0x05, 0x06}, 3, false}, {2, {0xA4, 0x09, 0x0A}, 3, false}, {2, {0xA4, 0x0D, 0x0E}, 3, false},
    {2, {0xA4, 0x11, 0x12}, 3, false}, {9, {0xAA, 0x00, 0x00}, 3, true},  {7, {0x83, 0xAA}, 2, false},
    {6, {0xD2, 0x01}, 2, false},       {8, {0xBA, 0x05}, 2, false},
};
constexpr uint8_t kEndScreen[] = {0x99, 0x90};
constexpr uint8_t kCameraScenes[][2] = {{0xAC, 0x01}, {0xAE, 0x00}, {0xAF, 0x00}, {0xC4, 0x00}};

// Commands.
constexpr int kCameraCommands[] = {0x51, 0xC6};
constexpr int kGoalZeroCommands[] = {0x91, 0xCB};
constexpr int kGameOverCommand = 229, kTuneCommand = 101, kTuneVariants = 0x100, kFadeCommand = 196,
              kCallCommand = 20;
constexpr int kTuneChannel = 3, kCallChannel = 8;
constexpr int kTuneFadeMs = 15000;

bool Shows(const uint8_t* bytes, int count, uint32_t address = kFoxendaleScene) {
    return RomTable_MemoryMatches(AlvinGDmd_Block.Ram, address, bytes, count);
}

template <size_t N> bool IsOneOf(int value, const int (&list)[N]) {
    for (int v : list)
        if (v == value) return true;
    return false;
}

// A switch whose closing leaves solenoid 30's arming standing.
bool KeepsArming(int sw) {
    return (sw >= 25 && sw <= 28) || sw == 52 || sw == 21;
}

void SetTexture(CPBTableObject* object, int material, RSID texture) {
    auto* model = object ? static_cast<MeshHeader*>(object->mModel) : nullptr;
    // Runs several times an update, so the resource is loaded and set only when the material does
    // not already carry that id. A missing object or model is ignored.
    if (!model || MeshHeader_MaterialTextureId(model, uint32_t(material), 0) == uint32_t(texture)) return;
    MeshHeader_SetMaterialTexture(model, uint32_t(material), 0, uint32_t(texture),
                                  static_cast<BitmapHeader*>(LoadResource(texture)));
}

} // namespace foxendale

CPBTableFoxendale::CPBTableFoxendale(int) : CPBOtherBoardTable(foxendale::kProfile) {
    gFoxendale.Reset();
}

const RomTableProfile& CPBTableFoxendale::Profile() {
    return foxendale::kProfile.rom;
}

int CPBTableFoxendale::StateShow(int kind, RomStateShow* show) const {
    if (kind != kRomStateGameOver) return CPBOtherBoardTable::StateShow(kind, show);
    show->Sound(foxendale::kGameOverCommand);
    return 1;
}

int CPBTableFoxendale::OnInit() {
    mUpperPlayfield = FindObject("PlayfieldUpper");
    mPlayfield = FindObject("Playfield");
    return 1;
}

int CPBTableFoxendale::Update() {
    PlaceBalls();
    StepLightFade();
    ShowPlayfieldTextures();
    LayerFrame(); // the sound-effect voice back after a pause
    // The shared update is called on CPBTable, not on the direct base class. When it answers 0,
    // neither the game state nor the goals are looked at in this update.
    if (!CPBTable::Update()) return 0;
    FollowGameState();
    CheckForGoals(-1);
    return 1;
}

void CPBTableFoxendale::PlaceBalls() {
    using namespace foxendale;
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        auto* ball = dynamic_cast<CPBBall*>(mBalls[i]);
        // The height test includes the limit: a z of 400 gets 2565, 399 gets 2600. It is repeated
        // on each update because a ball can change levels during play.
        if (ball) ball->SetDrawPriority(ball->GetPosition().z >= kUpperHeight ? kUpperPriority : kLowerPriority);
    }
    AlvinG_RestBalls(*this);
}

bool CPBTableFoxendale::InRestZone(const CPBBallBase* ball) {
    return AlvinG_InRestZone(ball);
}

void CPBTableFoxendale::StepLightFade() {
    // The level follows solenoid 15 inverted and the darkness is its complement, so a level of
    // 0.25 gives 0.75. The objects are touched only when the step answers true.
    if (OtherBoard_StepLevel(&mLightFade, !IsSolenoidOn(foxendale::kLightSolenoid)))
        SetObjectsDarkness(1.0f - mLightFade);
}

void CPBTableFoxendale::ShowPlayfieldTextures() {
    using namespace foxendale;
    const RSID on = IsSolenoidOn(kLightSolenoid) ? 1 : 0;
    SetTexture(mUpperPlayfield, 2, kUpperTexture - on);
    SetTexture(mPlayfield, 2, kPlayfieldTexture2 - on);
    SetTexture(mPlayfield, 1, kPlayfieldTexture1 - on);
}

void CPBTableFoxendale::CheckForGoals(int) {
    using namespace foxendale;
    // The rows are not exclusive and nothing here remembers a scene already seen, so Goal is
    // called at each check while a row matches. The row for goal 9 also needs 0x99 0x90 at 0x7919.
    for (const SceneGoal& row : kSceneGoals)
        if (Shows(row.bytes, row.count) && (!row.endScreen || Shows(kEndScreen, 2, 0x7919))) Goal(row.goal);
    for (const auto& scene : kCameraScenes)
        if (Shows(scene, 2)) SwitchCamera();
}

void CPBTableFoxendale::SwitchCamera() {
    // Without this guard a standing scene would select the default view again at each check.
    if (mCameraSwitched) return;
    mCameraSwitched = 1;
    SelectDefaultCamera(0, 0);
}

int CPBTableFoxendale::SetSwitch(int switchNumber, int closed) {
    // The arming by solenoid 30 lasts until a switch other than 21, 25 to 28 or 52 closes;
    // openings leave it alone. Switch -1 also ends it, and runs the goal check at once.
    if (closed && mSolenoid30Armed && !foxendale::KeepsArming(switchNumber)) mSolenoid30Armed = 0;
    if (closed && switchNumber == -1) CheckForGoals(-1);
    return CPBOtherBoardTable::SetSwitch(switchNumber, closed);
}

int CPBTableFoxendale::OnSolenoid(int solenoid, int state) {
    using namespace foxendale;
    if (state && mCameraSwitched && IsOneOf(solenoid, kCameraBackSolenoids)) {
        mCameraSwitched = 0;
        RestorePlayerCamera();
    }
    if (state && solenoid == kArmingSolenoid) mSolenoid30Armed = 1;
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

int CPBTableFoxendale::OnSoundCommand(int command) {
    using namespace foxendale;
    if (IsOneOf(command, kCameraCommands)) {
        mCameraSwitched = 1;
        SelectDefaultCamera(0, 0);
    }
    // Goal 0 needs solenoid 30 to have fired with no disarming switch since. The goal does not use
    // the arming up.
    if (IsOneOf(command, kGoalZeroCommands) && mSolenoid30Armed) Goal(0);
    return 1;
}

int CPBTableFoxendale::FilterSoundCommand(int command) {
    using namespace foxendale;
    switch (command) {
    case kGameOverCommand:
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
        return command;
    case kTuneCommand:
        // The remainder is 0, 1 or 2, so command 101 becomes 0x100, 0x101 or 0x102.
        return kTuneVariants + RandomNext() % 3;
    case kFadeCommand: {
        // The command itself is swallowed by the 0 returned below; in its place the voice on
        // channel 3 fades to silence over 15 seconds. A stopped channel is left alone.
        EmuSoundChannel& tune = Emu_SoundChannels[kTuneChannel];
        IEmuVoiceLayer* voices = Emu_GetVoiceLayer();
        if (!tune.Stopped) {
            tune.FadeHold = 1;
            if (tune.Voice && voices) voices->FadeVolume(tune.Voice, 0, kTuneFadeMs);
        }
        return 0;
    }
    case kCallCommand: {
        const EmuSoundChannel& call = Emu_SoundChannels[kCallChannel];
        // Command 20 is dropped while 201 or 6 is still running on channel 8, and goes through
        // once that channel has stopped.
        return !call.Stopped && (call.Command == 201 || call.Command == 6) ? 0 : command;
    }
    default:
        return command;
    }
}

int CPBTableFoxendale::ResetObjects(int kind) {
    AlvinG_ResetObjects(*this, kind);
    // The channel changes are made again on each reset, provided the command table exists.
    if (Emu_SoundCommands) foxendale::PatchRows();
    return 1;
}

int CPBTableFoxendale::GetTrackedBall() {
    return TrackBall([this](int slot) { return AlvinG_BallKind(mBalls[slot]); }, 2, true, &gFoxendale.trackedBall);
}

int CPBTableFoxendale::CanResetCamera() {
    return AlvinG_CanResetCamera(*this);
}

void CPBTableFoxendale::OnNewGame() {
    mLightFade = 0.0f;
}

void CPBTableFoxendale::ResetOwnGoals() {
    mCameraSwitched = 0;
}
