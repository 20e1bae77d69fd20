#include "tables/common/RomTable.h"

#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBBall.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/CPBTableObject.h"
#include "table/CabinetButtons.h"
#include "table/TableChoices.h"
#include "table/TableGlobals.h"
#include "tables/common/TableForms.h"

#include <algorithm>
#include <cstring>

namespace rom_table {

constexpr int32_t kDefaultStartPressMs = 500;
constexpr int kMultiballCameraMode = 5;
constexpr float kParkedRestingSpeedSq = 400.0f;
constexpr int32_t kParkedQuietMs = 500;

bool SameLink(const TableModuleLink& a, const TableModuleLink& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace rom_table

RomStateShow& RomStateShow::Add(const RomShowStep& step) {
    if (count < kMaxSteps) steps[count++] = step;
    return *this;
}

RomStateShow& RomStateShow::Row(int row, const uint16_t* codes, int n) {
    return Add({.kind = kShowRow, .row = uint8_t(row), .count = n, .codes = codes});
}

RomStateShow& RomStateShow::Memory(uint32_t address, const uint8_t* bytes, int n, uint8_t cpu) {
    return Add({.kind = kShowMemory, .count = n, .bytes = bytes, .address = address, .cpu = cpu});
}

RomStateShow& RomStateShow::Text(uint32_t address, const char* text, uint8_t cpu) {
    return Memory(address, reinterpret_cast<const uint8_t*>(text), text ? int(std::strlen(text)) : 0, cpu);
}

RomStateShow& RomStateShow::Lamp(int lamp) {
    return Add({.kind = kShowLamp, .value = lamp});
}

RomStateShow& RomStateShow::Solenoid(int solenoid) {
    return Add({.kind = kShowSolenoid, .value = solenoid});
}

RomStateShow& RomStateShow::Sound(int command) {
    return Add({.kind = kShowSound, .value = command});
}

RomStateShow& RomStateShow::Wait(int updates) {
    return Add({.kind = kShowWait, .value = updates});
}

CPBRomTable::CPBRomTable(const RomTableProfile& profile) : CPBTable(profile.tableId), mRom(profile) {
    PBCallbackSet_Register(mRom.toys, mRom.toyCount);
    mEmulationRunning = 0;
    gCurrentTableId = mRom.tableId;

    mTablePictures.Use(mRom.pictures, mRom.pictureCount);
    mCpuRomRsid = mRom.cpuRom;
    mCpu2RomRsid = mRom.cpu2Rom;
    mDmdRomRsid = mRom.dmdRom;
    DrawAttractState();
    mEmuSamplesRsid = mRom.emuSamples;
    mDefaultNvramRsid = mRom.defaultNvram;

    if (mRom.freeCam) mFreeCam = *mRom.freeCam;
    if (mRom.headTracking)
        for (int i = 0; i < kPBHeadTrackPresets; ++i) mHeadTracking[i] = mRom.headTracking[i];
    mLaunchSoundRsid = mRom.launchSound;
    if (mRom.nudgeScale > 0.0f) gNudgeBallFactor = mRom.nudgeScale;
    if (mRom.tiltThreshold > 0.0f) gTiltThreshold = mRom.tiltThreshold;
    if (mRom.ejectHoldoff > 0) mTroughEjectInterval = mRom.ejectHoldoff;
    if (mRom.multiballCameraDelay > 0) mMultiballCameraDelayLength = mRom.multiballCameraDelay;
    gStartPressLength = mRom.startPressMs > 0 ? mRom.startPressMs : rom_table::kDefaultStartPressMs;
    mScoreRollsAt1M = mRom.rollovers & kRollover1M ? 1 : 0;
    mScoreRollsAt10M = mRom.rollovers & kRollover10M ? 1 : 0;
    mScoreRollsAt100M = mRom.rollovers & kRollover100M ? 1 : 0;
    mScoreRollsAt1B = mRom.rollovers & kRollover1B ? 1 : 0;
    mFlasherSmoothing = mRom.flasherSmoothing;
    mTiltDropsFlippers = mRom.tiltDropsFlippers;
    for (int i = 0; i < kPBFlipperSlots && i < 8; ++i)
        mFlipperDisabled[i] = (mRom.tableDrivenFlippers >> i) & 1;

    if (mRom.boardHooks) Board_SetModuleHooks(mRom.tableId, mRom.boardHooks);
    if (mRom.moduleLink) gTableModuleLink = *mRom.moduleLink;
    Emu_SetSoundRowPatch(mRom.patchSoundRows);
}

CPBRomTable::~CPBRomTable() {
    // Only the current table's hooks are its own: a table made after this one keeps its.
    if (gCurrentTable != this) return;
    if (mRom.boardHooks) Board_SetModuleHooks(mRom.tableId, nullptr);
    if (mRom.moduleLink && rom_table::SameLink(gTableModuleLink, *mRom.moduleLink)) gTableModuleLink = {};
    if (Emu_GetSoundRowPatch() == mRom.patchSoundRows) Emu_SetSoundRowPatch(nullptr);
    gStartPressLength = rom_table::kDefaultStartPressMs;
}

void CPBRomTable::DrawAttractState() {
    mAttractStateRsid = mRom.attractState;
    if (mRom.attractChoices <= 1) return;
    // Drawn through the table's choices, which the table check walks whole.
    const int pick =
        TableChoice_Draw(mRom.attractChoices, mRom.attractStates ? mRom.attractStates[0] : mRom.attractState);
    mAttractStateRsid = mRom.attractStates ? mRom.attractStates[pick] : mRom.attractState + RSID(pick);
}

int CPBRomTable::Update() {
    if (!CPBTable::Update()) return 0;
    LayerFrame();
    OnFrame();
    FollowGameState();
    CheckForGoals(-1);
    return 1;
}

int CPBRomTable::DebugDraw() {
    CPBTable::DebugDraw();
    return 1;
}

int CPBRomTable::Init() {
    if (!CPBTable::Init()) return 0;
    mTablePictures.Load(mRom.className);
    return OnInit() ? 1 : 0;
}

int RomTableProfile_Needs(const RomTableProfile& p, TableNeed* list, int count, int max) {
    count = TableNeeds_AddRoms(p.tableId, p.cpuRom, p.cpu2Rom, p.dmdRom, list, count, max);
    if (p.emuSamples != 0) {
        TableNeed need;
        need.rsid = p.emuSamples;
        need.kind = TableNeedKind::SoundTable;
        need.size = uint32_t(EMU_SOUND_COMMANDS) * EMU_SOUND_ROW_SIZE;
        need.atLeast = 1;
        count = TableNeeds_Add(list, count, max, need);
    }
    // The attract state is drawn from the choices at every start. Without one the machine starts
    // from power-on and boots first.
    const int choices = p.attractChoices > 1 ? p.attractChoices : 1;
    for (int i = 0; i < choices; ++i) {
        const RSID state =
            p.attractStates && p.attractChoices > 1 ? p.attractStates[i] : p.attractState + RSID(i);
        if (p.attractState == 0 && !p.attractStates) break;
        TableNeed need;
        need.rsid = state;
        need.kind = TableNeedKind::AttractState;
        need.required = 0;
        need.note = choices > 1
                        ? "Play starts from one of the table's states, drawn at every start (the check "
                          "loads each); without this one the machine starts from power-on and boots first"
                        : "the machine starts from power-on and boots first";
        count = TableNeeds_Add(list, count, max, need);
    }
    if (p.defaultNvram != 0) {
        TableNeed need;
        need.rsid = p.defaultNvram;
        need.kind = TableNeedKind::NvramDefaults;
        need.required = 0;
        need.note = "the machine sets its own defaults when it starts without them";
        count = TableNeeds_Add(list, count, max, need);
    }
    for (int i = 0; p.resources && i < p.resourceCount; ++i)
        count = TableNeeds_Add(list, count, max, p.resources[i]);
    for (int i = 0; p.pictures && i < p.pictureCount; ++i) {
        const TablePictureSpec& picture = p.pictures[i];
        TableNeed need;
        need.rsid = picture.rsid;
        need.kind =
            picture.size == kTablePageBytes ? TableNeedKind::DisplayPage : TableNeedKind::ReferencePicture;
        need.required = 0;
        need.size = picture.size;
        need.name = picture.name;
        need.note = picture.shows;
        count = TableNeeds_Add(list, count, max, need);
    }
    return TableNeeds_AddObjects(p.objects, p.objects ? p.objectCount : 0, list, count, max);
}

int CPBRomTable::StartNewGame(int start) {
    CPBTable::StartNewGame(start);
    Cabinet_ArmCoinPulses(gNumPlayers);
    RequestAddPlayers();
    OnNewGame();
    return 1;
}

void CPBRomTable::RequestAddPlayers() {
    if (!mRom.addPlayers || gNumPlayers <= 1) return;
    mAddPlayersRequest = 1;
    mAddPlayersActive = gNumPlayers - 1;
}

void CPBRomTable::RestorePlayerCamera() {
    SetCameraMode(CPBPlayerInfo::Instance()->GetCameraMode(mCurrentPlayer));
}

void CPBRomTable::SelectPlayCamera() {
    const bool multiball = TableForm_MultiballCameraOn() || mMultiballCameraDelay != 0;
    const int mode = multiball ? rom_table::kMultiballCameraMode
                               : CPBPlayerInfo::Instance()->GetCameraMode(mCurrentPlayer);
    SelectDefaultCamera(mode, 0);
}

int CPBRomTable::BallKindByState(int slot) const {
    const CPBBallBase* ball = slot >= 0 && slot < kPBTableBalls ? mBalls[slot] : nullptr;
    if (!ball) return kRomBallOut;
    if (ball->mState == kPBBallInPlay) return kRomBallFree;
    return ball->mState == kPBBallTrapping || ball->mState == kPBBallCaptive ? kRomBallHeld : kRomBallOut;
}

CPBBallBase* CPBRomTable::LaunchableBall() const {
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i] && mBalls[i]->mState != kPBBallInPlay && mBalls[i]->mState != kPBBallCaptive)
            return mBalls[i];
    return nullptr;
}

int CPBRomTable::SetSwitch(int switchNumber, int closed) {
    if (closed && mRom.switchGoals) CheckForGoals(switchNumber);
    return CPBTable::SetSwitch(switchNumber, closed);
}

int CPBRomTable::EndGame(int quiet) {
    if (quiet) DrawAttractState();
    return CPBTable::EndGame(quiet);
}

int CPBRomTable::ResetObjects(int kind) {
    CPBTable::ResetObjects(kind);
    if (mRom.patchSoundRows && Emu_SoundCommands) mRom.patchSoundRows();
    return 1;
}

int CPBRomTable::ResetGoalState() {
    CPBTable::ResetGoalState();
    std::memset(mGoalWindowUnit, 0, sizeof mGoalWindowUnit);
    ResetOwnGoals();
    return 1;
}

void CPBRomTable::FollowGameState() {
    const uint8_t gate = mRom.followGate;
    const bool inGame = (gate & kFollowGameStarted) ? gGameStarted != 0 : gGameRunning != 0;
    auto open = [&](uint8_t step) { return !(gate & step) || inGame; };
    if (!gTilted && open(kFollowTiltInGame) && TiltGuardAllows() && ShowsState(kRomStateTilt)) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    if (!EmuHW.MachineGameOver && open(kFollowOverInGame) && GameOverGuardAllows() &&
        ShowsState(kRomStateGameOver)) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    if (open(kFollowInitialsInGame) && ShowsState(kRomStateInitials)) EmuHW.MachineEnterInitials = 1;
    FollowMachineGameOver();
}

void CPBRomTable::ArmGoalWindow(int goal, int length, uint8_t unit) {
    if (goal < 0 || goal >= kPBGoals || mGoalCompleted[goal]) return;
    mGoalProgress[goal] = length;
    mGoalWindowUnit[goal] = unit;
}

void CPBRomTable::HeldGoal(int goal, bool holds, int updates) {
    if (goal < 0 || goal >= kPBGoals) return;
    int32_t& count = mGoalProgress[goal];
    if (!holds) {
        count = 0;
        return;
    }
    if (count < INT32_MAX) ++count;
    if (count == updates) Goal(goal);
}

void CPBRomTable::SetObjectsDarkness(float darkness) {
    for (int i = 0; i < mObjectCount && i < kPBTableObjects; ++i)
        if (mObjects[i]) mObjects[i]->SetActorFloat(darkness, 1);
}

bool CPBRomTable::ScoreAtLeast(uint64_t threshold) {
    const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
    return GetPlayerScore(player) >= threshold;
}

// ---------------------------------------------------------------------------------------------
// Pieces outside the table object
// ---------------------------------------------------------------------------------------------

EmuSoundCommand* RomTable_SoundRow(int command) {
    if (!Emu_SoundCommands || command < 0 || command >= EMU_SOUND_COMMANDS) return nullptr;
    return &Emu_SoundCommands[command];
}

int RomTable_LoadedSoundRow(int command, EmuSoundCommand* out) {
    if (!out || !EmuHW.SoundCommandTable || command < 0 || command >= EMU_SOUND_COMMANDS) return 0;
    *out = EmuSoundCommand{};
    Emu_ReadSoundCommandRow(static_cast<const uint8_t*>(EmuHW.SoundCommandTable) +
                                static_cast<size_t>(command) * EMU_SOUND_ROW_SIZE,
                            out);
    return 1;
}

int RomTable_BoundCommand(int command) {
    return command >= 0 && command < EMU_SOUND_COMMANDS ? command : -1;
}

bool RomTable_RecentCommand(int command, int newest) {
    const int count = std::clamp(Emu_SoundHistory.Count, 0, EMU_SOUND_HISTORY);
    for (int i = count - 1; i >= 0 && i >= count - newest; --i)
        if (Emu_SoundHistory.Commands[i] == command) return true;
    return false;
}

int RomTable_NewestCommand(int back) {
    const int count = Emu_SoundHistory.Count;
    if (count <= 0 || count > EMU_SOUND_HISTORY || back < 0 || back >= count) return 0;
    return Emu_SoundHistory.Commands[count - 1 - back];
}

int RomTable_ChannelCommand(int channel) {
    if (channel < 0 || channel >= EMU_SOUND_CHANNELS || Emu_SoundChannels[channel].Stopped) return 0;
    return Emu_SoundChannels[channel].Command;
}

int RomTable_ParseDigits(const char* text, int size, uint64_t* value) {
    if (!text || !value) return 0;
    uint64_t v = 0;
    bool any = false;
    for (int i = 0; i < size && text[i]; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') continue;
        const uint64_t digit = uint64_t(c - '0');
        if (v > (UINT64_MAX - digit) / 10) return 0;
        v = v * 10 + digit;
        any = true;
    }
    if (!any) return 0;
    *value = v;
    return 1;
}

int RomTable_LeadingNumber(const char* text, int size, uint64_t* value) {
    if (!text || !value) return 0;
    int i = 0;
    while (i < size && text[i] == ' ') ++i;
    uint64_t v = 0;
    bool any = false;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t digit = uint64_t(text[i] - '0');
        if (v > (UINT64_MAX - digit) / 10) return 0;
        v = v * 10 + digit;
        any = true;
    }
    if (!any) return 0;
    *value = v;
    return 1;
}

uint64_t RomTable_DisplayTotal(const char* text, int size) {
    uint64_t first = 0;
    if (!text || size <= 0 || !RomTable_LeadingNumber(text, size, &first) || first == 0) return 0;
    char bare[64];
    int n = 0;
    for (int i = 0; i < size && text[i] && n < int(sizeof bare); ++i)
        if (text[i] != ',') bare[n++] = text[i];
    uint64_t total = 0;
    return RomTable_LeadingNumber(bare, n, &total) ? total : 0;
}

void RomTable_ScheduleStartPresses(int first, int gap, int length) {
    gCabinetPresses.delayFrames = first;
    for (int32_t& delay : gCabinetPresses.perPressDelay) delay = gap;
    gStartButtonHold = length;
}

bool RomTable_InSpheres(const CVector3& p, const CVector3* centres, int count, float radiusSq) {
    for (int i = 0; centres && i < count; ++i) {
        const float x = p.x - centres[i].x, y = p.y - centres[i].y, z = p.z - centres[i].z;
        if (x * x + y * y + z * z < radiusSq) return true;
    }
    return false;
}

void RomTable_ParkBall(CPBBall* ball, int parked) {
    if (!ball) return;
    ball->mNudgeImmune = ball->mControlLock = ball->mNotWatchable = parked ? 1 : 0;
    const CVector3& v = ball->mVelocity;
    if (parked && v.x * v.x + v.y * v.y + v.z * v.z < rom_table::kParkedRestingSpeedSq)
        ball->mBallSoundCooldownMs = rom_table::kParkedQuietMs;
}

int RomTable_HighestLitLamp(const int* lamps, int count) {
    int highest = 0;
    for (int i = 0; lamps && i < count; ++i)
        if (CPBTable::IsLampOn(lamps[i])) highest = i + 1;
    return highest;
}

uint32_t RomTable_MemoryValue(const uint8_t* memory, uint32_t address, int count) {
    if (!memory || count < 1 || count > 4 || address + uint32_t(count) > 0x10000u) return 0;
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | memory[address + uint32_t(i)];
    return value;
}

int RomTable_MemoryMatches(const uint8_t* memory, uint32_t address, const uint8_t* pattern, int count) {
    if (!memory || !pattern || count < 0 || address + uint32_t(count) > 0x10000u) return 0;
    return std::memcmp(memory + address, pattern, size_t(count)) == 0 ? 1 : 0;
}

bool RomTable_SpecialCameraOff() {
    return CPBSaveData::Image()->multiballCameraOff != 0;
}
