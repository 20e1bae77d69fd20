/*
 * Follows an Alvin G machine through its display board's RAM and draws the table's mirror. Update
 * runs the common table frame and then, unless that ended early, reads the scene code to set the
 * tilt, game over and initials flags and to award goals. The game over countdown is shared between
 * Update, which lowers it, and FollowGameState, which arms it, acts on its end or cancels it.
 * OnInit finds and hides the mirror's parts, and RenderExtra shows each only while drawing it.
 * Sound commands pass through FilterSoundCommand, which replaces two of them with the next variant
 * of a sequence.
 */
#include "tables/other/Jadevarn.h"

#include "boards/AlvinG.h"
#include "emu/core/EmuHW.h"
#include "engine/Log.h"
#include "objects/CPBBall.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "platform/LumenorRenderer.h"
#include "platform/RendererApi.h"
#include "scene/CActor.h"
#include "scene/CVisibleObject.h"
#include "table/CPBTableObject.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/AlvinGPieces.h"
#include "tables/common/MirrorPass.h"

#include <algorithm>
#include <vector>

namespace jadevarn {

constexpr RSID kPackage = 0x14EF;

// The rows of the sound-command table that the table moves: channels 4, 5 and 6, and the 63
// variants of the two sequences played once.
void PatchRows() {
    const auto channel = [](int command, int32_t value) {
        if (EmuSoundCommand* row = RomTable_SoundRow(command)) row->Channel = value;
    };
    for (int c : {0x29, 0x2A, 0x37, 0x38, 0x3B, 0x3C, 0x3D, 0x70, 0x77, 0xB1, 0xC6, 0xC7}) channel(c, 4);
    for (int c = 0x40; c <= 0x48; ++c) channel(c, 4);
    for (int c : {0x2C, 0x2D, 0x2E, 0x2F, 0x3E, 0x3F, 0x9D}) channel(c, 5);
    channel(0x39, 6);
    // The range covers what FilterSoundCommand plays, 0x100 to 0x11E and 0x120 to 0x13E. A looping
    // variant would not end by itself.
    for (int c = 0x100; c <= 0x13E; ++c)
        if (EmuSoundCommand* row = RomTable_SoundRow(c)) row->Loop = 0;
}

// The mirror's hidden copies of the playfield's parts, drawn mirrored: the start needs each one's
// model (the stickers' copy stands twice in the drawing order).
constexpr TableObjectNeed kMirrorObjects[CPBTableJadevarn::kMirrorActors] = {
    {"Mirror_Playfield", "the mirror's copy of the playfield"},
    {"Mirror_Gatar", "the mirror's copy of the guitar"},
    {"Mirror_Habitrails", "the mirror's copy of the wire ramps"},
    {"Mirror_metalwalls", "the mirror's copy of the metal walls"},
    {"Mirror_Plastics", "the mirror's copy of the plastics"},
    {"Mirror_PopbumperBase", "the mirror's copy of the pop bumpers' bases"},
    {"Mirror_Scoop_stickers", "the mirror's copy of the scoop's stickers"},
    {"Mirror_Scoop_stickers", "the mirror's copy of the scoop's stickers"},
    {"Mirror_VerticalPlastics", "the mirror's copy of the upright plastics"}};

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableJadevarn",
            .tableId = 98,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 4),
            .emuSamples = 5364,
            .defaultNvram = RomRsid(kPackage, 5),
            .ejectHoldoff = 500,
            .flasherSmoothing = 1,
            .patchSoundRows = PatchRows,
            .objects = kMirrorObjects,
            .objectCount = CPBTableJadevarn::kMirrorActors},
    .forms = kOtherAmbientFade,
};

constexpr float kMirrorPlaneY = 2950.0f;
// A quarter of 255, so the reflection drawn beforehand shows through the mirror's surface.
constexpr uint8_t kMirrorAlpha = 64;
constexpr int kMotorSolenoid = 26;
constexpr RSID kMotorSound = RomRsid(0x14F2, 7);
constexpr int32_t kGameOverUpdates = 240;
constexpr int kSequenceVariants = 31;
constexpr int kGoal6Window = 120;
constexpr int kGoal6Lamps[] = {24, 25, 26, 27};

// The display board's RAM holds the bytes from the address.
bool Shows(std::initializer_list<uint8_t> bytes, uint32_t address = kJadevarnScene) {
    return RomTable_MemoryMatches(AlvinGDmd_Block.Ram, address, bytes.begin(), int(bytes.size())) != 0;
}
uint8_t Ram(uint32_t address) {
    // The mask keeps the index within 64 KB.
    return AlvinGDmd_Block.Ram[address & 0xFFFF];
}

} // namespace jadevarn

CPBTableJadevarn::CPBTableJadevarn(int) : CPBOtherBoardTable(jadevarn::kProfile) {}

const RomTableProfile& CPBTableJadevarn::Profile() {
    return jadevarn::kProfile.rom;
}

int CPBTableJadevarn::OnInit() {
    using namespace jadevarn;
    mMirrorSurface = FindObject("VisibleMirror");
    mMirrorSurfaceActor = mMirrorSurface ? mMirrorSurface->GetActor() : nullptr;
    // The surface and the mirror models stay hidden outside RenderExtra, or the ordinary drawing
    // of the table would show them as well.
    if (mMirrorSurface) mMirrorSurface->SetVisible(0);
    for (int i = 0; i < kMirrorActors; ++i) {
        CPBTableObject* object = NeededObject(kMirrorObjects[i]);
        // A missing mirror model makes the start fail, while the surface and the light cut-outs
        // are optional.
        if (!object) return 0;
        mMirrorActors[i] = object->GetActor();
    }
    for (CActor* actor : mMirrorActors)
        if (CVisibleModelObject* visible = actor->GetVisible()) visible->SetVisible(0);
    mLightCutouts = FindObject("LightCutouts");
    return 1;
}

int CPBTableJadevarn::RenderExtra() {
    using namespace jadevarn;
    // Without the mirror's surface there is nothing to see the reflection in, so the whole pass is
    // left out.
    if (!mMirrorSurfaceActor) return 1;
    if (mMirrorSurface) mMirrorSurface->SetVisible(1);
    LumenorRenderer* renderer = LumenorRenderer::Instance();
    renderer->mDepthWrite = 1;
    renderer->ApplyDepthState();
    // A reflection reverses the winding of triangles, so culling back faces would remove the sides
    // that should be seen.
    Renderer_SetCullNone();
    for (int i = 0; i < kMirrorActors; ++i) {
        CVisibleModelObject* visible = mMirrorActors[i] ? mMirrorActors[i]->GetVisible() : nullptr;
        if (visible) visible->SetVisible(1);
        if (mMirrorActors[i]) mMirrorActors[i]->Render();
        if (visible) visible->SetVisible(0);
        // The cut-outs are drawn right after the playfield's copy and before the parts that stand
        // on it.
        if (i == 0 && mLightCutouts) Mirror_RenderReflected(mLightCutouts->GetActor(), kMirrorPlaneY);
    }
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        Mirror_RenderBallReflected(dynamic_cast<CPBBall*>(mBalls[i]), kMirrorPlaneY);
    Renderer_SetCullBack();
    renderer->mDepthWrite = 1;
    renderer->ApplyDepthState();
    // The reflected parts have filled the depth buffer; clearing it keeps them from hiding the
    // surface that is blended over them.
    Renderer_ClearDepth();
    SetDrawAlpha(kMirrorAlpha);
    mMirrorSurfaceActor->Render();
    if (mMirrorSurface) mMirrorSurface->SetVisible(0);
    // The draw alpha outlasts this call, so full alpha is put back for whatever is drawn next.
    SetDrawAlpha(255);
    return 1;
}

int CPBTableJadevarn::Update() {
    LayerFrame(); // the sound-effect voice back after a pause
    AlvinG_RestBalls(*this);
    // The countdown also runs in frames that the common update ends early, since it is lowered
    // before that test.
    if (mGameOverCountdown > 0) --mGameOverCountdown;
    // This calls CPBTable's update directly and then runs the state and goal checks itself.
    if (!CPBTable::Update()) return 0;
    FollowGameState();
    CheckForGoals(-1);
    return 1;
}

void CPBTableJadevarn::FollowGameState() {
    using namespace jadevarn;
    if (!gTilted && Ram(kJadevarnScene) == 0x99) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    // The armed flag stays set after the countdown ends, so the same scene cannot start it again.
    // The initials scene or ResetOwnGoals clears it.
    if (!mCountdownArmed && Shows({0x01, 0x9C})) {
        mGameOverCountdown = kGameOverUpdates;
        mCountdownArmed = 1;
    }
    // Armed with the countdown at 0 means the time has run out; 0 alone would also be true before
    // the scene was seen. Scene 0xCC ends the game without the wait.
    if (!EmuHW.MachineGameOver && ((mCountdownArmed && mGameOverCountdown == 0) || Ram(kJadevarnScene) == 0xCC)) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    // Initials entry cancels the countdown, which would otherwise declare the game over while the
    // player is still typing.
    if (!EmuHW.MachineEnterInitials && Ram(kJadevarnScene) == 0x8F) {
        EmuHW.MachineEnterInitials = 1;
        mGameOverCountdown = 0;
        mCountdownArmed = 0;
    }
    FollowMachineGameOver();
}

int CPBTableJadevarn::StateShow(int kind, RomStateShow* show) const {
    // The array is indexed by the state kind, so its order must match the tilt, game over and
    // initials constants. Being static, it outlives the call that hands out a pointer into it.
    static constexpr uint8_t kScenes[3] = {0x99, 0xCC, 0x8F};
    if (kind < kRomStateTilt || kind > kRomStateInitials) return 0;
    show->Memory(kJadevarnScene, &kScenes[kind], 1, kShowDisplayCpu);
    return 1;
}

void CPBTableJadevarn::CheckForGoals(int) {
    using namespace jadevarn;
    // A scene stays in RAM over many updates, so a goal already done is not awarded again.
    const auto once = [this](int goal) {
        if (!GoalDone(goal)) Goal(goal);
    };
    if (Shows({0xA1, 0x05}) || Shows({0xA1, 0x0A}) || Shows({0xA1, 0x0F})) once(0);
    if (Shows({0xA3, 0x00})) once(2);
    if (Shows({0xC8, 0x02}) || Shows({0xC8, 0x81})) once(3);
    if (Shows({0x93, 0x81})) once(4);
    // The scene alone is not enough here: the byte at 0x7928 must also have reached 100.
    if (Shows({0xB1, 0x05}) && Ram(0x7928) >= 100) once(5);
    if (Shows({0xA5, 0x03})) once(7);
    if (Shows({0xAC, 0x02}) && Shows({0x02, 0x00, 0x00}, 0x791D)) once(8);
    if (Shows({0xA9, 0x03})) once(9);
    if (Shows({0xBA, 0x02, 0x81})) {
        once(1);
        // The window is set back to 120 on each call while this scene shows, so it starts to run
        // down when the scene leaves. This happens even if goal 1 was done before.
        mGoalProgress[6] = kGoal6Window;
    }
    if (mGoalProgress[6] > 0) {
        --mGoalProgress[6];
        // Goal 6 needs all four lamps lit in the same call; lamps lit one after another do not
        // count.
        if (std::all_of(std::begin(kGoal6Lamps), std::end(kGoal6Lamps), [](int lamp) { return IsLampOn(lamp) != 0; })) {
            mGoalProgress[6] = 0;
            once(6);
        }
    }
}

int CPBTableJadevarn::SetSwitch(int switchNumber, int closed) {
    // Switch -1 serves as a request for a goal check and is still passed on to the base class.
    if (switchNumber == -1 && closed) CheckForGoals(-1);
    return CPBOtherBoardTable::SetSwitch(switchNumber, closed);
}

int CPBTableJadevarn::FilterSoundCommand(int command) {
    using namespace jadevarn;
    switch (command) {
    // Commands 196 and 226 start their sequences over and are themselves played unchanged.
    case 196: mSequenceA = 0; return command;
    case 226: mSequenceB = 0; return command;
    case 197: {
        // After command 196, successive 197s play 0x100, 0x101 and so on; the 31st plays 0x11E and
        // the next starts again at 0x100.
        const int play = 0x100 + mSequenceA;
        mSequenceA = (mSequenceA + 1) % kSequenceVariants;
        return play;
    }
    case 227: {
        // The second sequence starts at 0x120, so its last variant is 0x13E and the two never
        // overlap.
        const int play = 0x120 + mSequenceB;
        mSequenceB = (mSequenceB + 1) % kSequenceVariants;
        return play;
    }
    default: return command;
    }
}

int CPBTableJadevarn::OnSolenoid(int solenoid, int state) {
    // The base class still gets the motor's solenoid afterwards, whether or not there is a sound
    // manager.
    if (solenoid == jadevarn::kMotorSolenoid) {
        if (CSoundManager* sounds = TableSound_GetManager()) {
            if (state)
                sounds->PlayEffectVoice(jadevarn::kMotorSound, -1, nullptr); // until it stops
            else
                sounds->StopEffectVoice();
        }
    }
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

int CPBTableJadevarn::GetTrackedBall() {
    return TrackBall([this](int slot) { return AlvinG_BallKind(mBalls[slot]); }, 2, true, &mTrackedBall);
}

int CPBTableJadevarn::CanResetCamera() {
    return AlvinG_CanResetCamera(*this);
}

int CPBTableJadevarn::ResetBalls(int value) {
    // A value of 0 leaves the balls where they are but still reports success.
    if (value == 0) return 1;
    CPBOtherBoardTable::ResetBalls(value);
    return 1;
}

int CPBTableJadevarn::ResetObjects(int kind) {
    AlvinG_ResetObjects(*this, kind);
    // The rows can be changed only once the sound-command table exists.
    if (Emu_SoundCommands) jadevarn::PatchRows();
    return 1;
}

void CPBTableJadevarn::ResetOwnGoals() {
    // A countdown left from the last game would end the new one early.
    mGameOverCountdown = mCountdownArmed = mSequenceA = mSequenceB = 0;
}
