/*
 * Adapts the common ROM table to WPC machines through a profile: its form flags choose, override
 * by override, between the base behaviour and a variant. Display text in the machine's RAM is
 * matched against literals to recognise game states and to complete goals. An optional trap-ball
 * form keeps extra balls in traps; its module link lets the table core ask for them and have them
 * put back. WpcReplyScript answers sound commands with timed replies, and the last functions turn
 * text into segment words for alphanumeric displays.
 */
#include "tables/common/WpcTable.h"

#include "boards/Wpc.h"
#include "boards/WpcSound.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "engine/Log.h"
#include "objects/CPBBall.h"
#include "objects/CPBTrap.h"
#include "objects/PBObjectKit.h"
#include "table/CPBTableObject.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "tables/common/TableForms.h"

#include <algorithm>
#include <cstring>

// The row is the state kind and the columns are alternative wordings, any of which counts as a
// match. Columns left out are null and skipped by Shows.
const WpcStateTexts kWpcStandardTexts = {{
    {"TILT"},
    {"GAME OVER", "SPIELENDE", "FIN DE PARTIE"},
    {"ENTER INITIALS", "INITIAL. EINGEBN", "ENTREZ INITIAL."},
}};

const SoundEventStep kWpcShakerBoardReplies[kWpcShakerBoardReplySteps] = {
    {3, 1, 0.006623f},    {3, 2, 7.463853f},    {3, 3, 13.500333f},   {3, 4, 19.360184f},
    {3, 4, 25.811384f},   {3, 512, 0.000001f},  {3, 256, 0.0f},       {14, 10, 0.005088f},
    {14, 11, 1.963376f},  {19, 12, 2.708915f},  {19, 13, 3.077533f},  {19, 14, 3.200413f},
    {19, 12, 3.615133f},  {19, 16, 6.687155f},  {19, 17, 6.994333f},  {19, 18, 7.293853f},
    {19, 15, 7.593373f},  {19, 16, 7.946653f},  {19, 17, 8.253853f},  {19, 18, 8.553373f},
    {19, 12, 11.556275f}, {19, 13, 11.924893f}, {19, 14, 12.047773f}, {19, 12, 12.462493f},
    {19, 16, 15.534515f}, {19, 17, 15.841693f}, {19, 18, 16.141212f}, {19, 15, 16.440733f},
    {19, 16, 16.794012f}, {19, 17, 17.101213f}, {19, 18, 17.400734f}, {19, 512, 0.000001f},
    {19, 256, 0.0f},      {21, 12, 0.006852f},  {21, 13, 0.375453f},  {21, 14, 0.498333f},
    {21, 12, 0.913053f},  {21, 16, 1.281693f},  {21, 17, 1.588893f},  {21, 18, 1.888413f},
    {21, 15, 2.187933f},  {21, 16, 2.541213f},  {21, 17, 2.848413f},  {21, 18, 3.147933f},
    {23, 1, 24.836399f},  {23, 2, 32.293678f},  {23, 3, 38.330158f},  {23, 4, 44.19001f},
    {23, 4, 50.641209f},  {23, 512, 0.000001f}, {23, 256, 0.0f},      {24, 4, 0.0017f},
    {24, 4, 6.452851f},   {24, 1, 38.724201f},  {24, 2, 46.18148f},   {24, 3, 52.21796f},
    {24, 512, 0.000001f}, {24, 256, 0.0f},      {541, 10, 0.006779f}, {542, 10, 0.004485f},
    {543, 10, 0.000752f}, {544, 10, 0.005285f}, {545, 10, 0.005579f}, {999, 1, 0.0f}};

namespace wpc_table {

constexpr uint16_t kDotMatrixText = 0x326;
constexpr int32_t kLaunchTimerFrames = 300;
constexpr int kLevelLamps = 128;
constexpr int kTaggedTroughBalls = 3;
// Three updates cover the whole range: 0.34, 0.68, then the target of 1.
constexpr float kGiLightStep = 0.34f;
constexpr int kReplyKeys = EMU_SOUND_COMMANDS;

void QueueReply(uint8_t value) {
    WpcSnd_QueueReply(value);
}

// The trough takes slots 0 to 2, so the first ball for a trap is slot 3.
constexpr int kTrapBallSlot = 3;
constexpr const char* kTrapBallOrdinals[] = {"fourth", "fifth", "sixth"};
constexpr int32_t kTrapBallQuietMs = 2000;

// The module link of the trap-ball form: the table core asks whether the ball waits to be put
// back at a game start, and puts it back.
CPBWpcTable* TrapBallTable() {
    // Looked up afresh at each call, since the link is a plain global that knows no table. Another
    // kind of table, or one without the trap-ball form, gives null and the link functions then do
    // nothing.
    auto* table = dynamic_cast<CPBWpcTable*>(gCurrentTable);
    return table && table->mWpc.trapBall ? table : nullptr;
}
int TrapBallWaiting(int) {
    const CPBWpcTable* table = TrapBallTable();
    return table && table->mTrapBallPlaced ? 1 : 0;
}
void TrapBallBack(int) {
    if (CPBWpcTable* table = TrapBallTable()) {
        table->PlaceTrapBall();
        // Cleared so that the core is told of a waiting ball once per ResetBalls, which sets the
        // flag again.
        table->mTrapBallPlaced = 0;
    }
}
constexpr TableModuleLink kTrapBallLink = {nullptr, TrapBallWaiting, TrapBallBack, nullptr, nullptr};

int Shows(const WpcStateTexts& texts, uint16_t address, int kind) {
    if (kind < 0 || kind > 2) return 0;
    for (const char* text : texts.texts[kind])
        if (text && CPBWpcTable::TextShows(address, text)) return 1;
    return 0;
}

} // namespace wpc_table

CPBWpcTable::CPBWpcTable(const WpcTableProfile& profile) : CPBRomTable(profile.rom), mWpc(profile) {
    if (!mWpc.textAddress) mWpc.textAddress = wpc_table::kDotMatrixText;
    // This must follow the default above: a profile with neither address would otherwise keep 0
    // for the game-over text.
    if (!mWpc.gameOverTextAddress) mWpc.gameOverTextAddress = mWpc.textAddress;
    if (!mWpc.texts) mWpc.texts = &kWpcStandardTexts;
    if (mWpc.follow == kWpcFollowInGame) mRom.followGate = kFollowAllInGame | kFollowGameStarted;
    // A link the profile brings itself is left in place. The base constructor has finished by now,
    // so the new link goes into the live global as well as the table's own record.
    if (mWpc.trapBall && !mRom.moduleLink) {
        mRom.moduleLink = &wpc_table::kTrapBallLink;
        gTableModuleLink = wpc_table::kTrapBallLink;
    }
}

int CPBWpcTable::TextShows(uint16_t address, const char* literal) {
    if (!literal) return 0;
    // The closing zero is not compared, so the literal also matches when longer text follows it:
    // "GAME OVER" is found in "GAME OVER 1".
    return Wpc_RamMatches(address, reinterpret_cast<const uint8_t*>(literal), int(std::strlen(literal)));
}

int CPBWpcTable::ShowsAny(std::initializer_list<const char*> literals) const {
    for (const char* literal : literals)
        if (Shows(literal)) return 1;
    return 0;
}

// Recognises two texts shown one after the other at one address, called once per update. A counter
// of 1 means the first text was there at the last call. First, first, second answers false, false,
// true; anything else in between sets the counter back to 0 and the pair must start again.
bool CPBWpcTable::TextsInTurn(int32_t& counter, const char* first, const char* second,
                              uint16_t address) const {
    if (!address) address = mWpc.textAddress;
    if (counter != 1) {
        counter = TextShows(address, first) ? 1 : 0;
        return false;
    }
    if (TextShows(address, second)) {
        counter = 0;
        return true;
    }
    if (!TextShows(address, first)) counter = 0;
    return false;
}

int CPBWpcTable::IsDisplayTextShowing(int kind) {
    // Takes the standard texts and the default address whatever the profile says; ShowsState is
    // the one that follows the profile.
    return wpc_table::Shows(kWpcStandardTexts, wpc_table::kDotMatrixText, kind);
}

int CPBWpcTable::IsDisplayTextShowing386(int kind) {
    return wpc_table::Shows(kWpcStandardTexts, 0x386, kind);
}

int CPBWpcTable::ShowsState(int kind) {
    const uint16_t address = kind == kRomStateGameOver ? mWpc.gameOverTextAddress : mWpc.textAddress;
    return wpc_table::Shows(*mWpc.texts, address, kind);
}

int CPBWpcTable::StateShow(int kind, RomStateShow* show) const {
    // Only the first wording can be shown, so a state without one answers 0 and leaves the show
    // untouched.
    if (kind < 0 || kind > 2 || !mWpc.texts->texts[kind][0]) return 0;
    return ShowText(kind, mWpc.texts->texts[kind][0], show);
}

int CPBWpcTable::ShowText(int kind, const char* text, RomStateShow* show, int holdUpdates) const {
    // A tilt on a table with the launch timer is held for at least the timer's 300 updates, and a
    // longer hold asked for by the caller wins.
    if (kind == kRomStateTilt && (mWpc.forms & kWpcLaunchTimer))
        holdUpdates = std::max(holdUpdates, int(wpc_table::kLaunchTimerFrames));
    // The wait is put in ahead of the text, two updates longer than the hold: 300 becomes 302.
    if (holdUpdates > 0) show->Wait(holdUpdates + 2);
    show->Text(kind == kRomStateGameOver ? mWpc.gameOverTextAddress : mWpc.textAddress, text);
    return 1;
}

int CPBWpcTable::FilterMusicStop(int command) {
    // Command 0xFF is carried out here by stopping channel 3 and handed on as 0; every other
    // command passes unchanged.
    if (command != 0xFF) return command;
    Emu_StopSoundChannel(3);
    return 0;
}

int CPBWpcTable::ChannelCommand(int channel) {
    return RomTable_ChannelCommand(channel);
}

uint64_t CPBWpcTable::StatusTotal(int size, int skip) {
    char text[64] = {};
    // A size below 64 leaves at least one zero byte behind the text. With size 32 and skip 16 the
    // total is read from the last 16 characters.
    if (size <= 0 || size >= int(sizeof text) || skip < 0 || skip >= size) return 0;
    Wpc_GetStatusText(text, size);
    return RomTable_DisplayTotal(text + skip, size - skip);
}

void CPBWpcTable::FollowGiLight(float* level, int string) {
    if (!level || string < 0 || string >= EMU_GI_STRINGS) return;
    // Brightness 8 gives 1 and 4 gives 0.5. A reading above 8 would aim past 1, which the clamp
    // below cuts off.
    const float target = float(EMUIO.GI[string]) * 0.125f;
    if (*level < target)
        *level = std::min(*level + wpc_table::kGiLightStep, target);
    else if (*level > target)
        *level = std::max(*level - wpc_table::kGiLightStep, target);
    *level = std::clamp(*level, 0.0f, 1.0f);
    ApplyLightLevel(*level);
}

void CPBWpcTable::ApplyLightLevel(float level) {
    SetObjectsDarkness(1.0f - level);
}

void CPBWpcTable::FollowGroupLight(float* level, bool lit) {
    // Lighting up takes two updates from dark, while going out takes about ten.
    if (!level) return;
    *level = lit ? std::min(*level + 0.5f, 1.0f) : std::max(*level - 0.1f, 0.0f);
    SetObjectGroupParam(0, *level);
}

// Awards a goal when a second text follows a first in time. The goal's progress entry serves as
// the countdown and is restarted with stageWindow when the first text appears. The second text is
// tested before the countdown, so with 60 it still counts in the 60th update, where the window
// reads 0; after that the first text is needed again.
void CPBWpcTable::TwoTextGoal(int goal, int32_t& stage, const char* first, const char* second, int stageWindow) {
    if (!GoalWindowOpen(goal)) return;
    int32_t& window = mGoalProgress[goal];
    --window;
    if (!stage) {
        if (Shows(first)) {
            stage = 1;
            window = stageWindow;
        }
    } else if (Shows(second)) {
        // Both counters are cleared before the award, so Goal already finds the sequence at its
        // start.
        window = stage = 0;
        Goal(goal);
    } else if (window == 0) {
        stage = 0;
    }
}

void WpcAux_AddSolenoids(int value) {
    // The byte is split across two solenoid banks: 0xA5 sets 0x50 in bank 4 and 0x0A in bank 5.
    // The bits are only added, so whatever else is on in these banks stays on.
    EMUIO.Solenoids[4] |= uint8_t((value & 0x0F) << 4);
    EMUIO.Solenoids[5] |= uint8_t((value >> 4) & 0x0F);
}

void CPBWpcTable::LayerFrame() {
    if (mLaunchTimer > 0) --mLaunchTimer;
    // The two-voice form wins when both flags are set. SetSoundActive tests them in the same
    // order, and the two must agree because they share mSoundResumed.
    if (mWpc.forms & kWpcTwoVoiceFade)
        TableForm_FadeTwoVoicesBack(&mSoundResumed);
    else if (mWpc.forms & kWpcEffectVoiceFade)
        TableForm_FadeSoundBack(&mSoundResumed);
}

int CPBWpcTable::SetSoundActive(int resume) {
    if (mWpc.forms & kWpcTwoVoiceFade) return TableForm_SetSoundActiveTwoVoices(this, resume, &mSoundResumed);
    if (mWpc.forms & kWpcEffectVoiceFade) return TableForm_SetSoundActiveFading(this, resume, &mSoundResumed);
    return CPBTable::SetSoundActive(resume);
}

int CPBWpcTable::LaunchBall(CPBBallBase* ball) {
    if (mWpc.forms & kWpcLaunchTimer) mLaunchTimer = wpc_table::kLaunchTimerFrames;
    return CPBTable::LaunchBall(ball);
}

int CPBWpcTable::CanResetCamera() {
    // A ball held in the trap counts as in play for the base class, which would block the camera
    // reset, so it is taken off first.
    if (mWpc.trapBall) return BallsInPlayBesideTrap() < 1 && !TableForm_MultiballCameraOn() ? 1 : 0;
    if (mWpc.forms & kWpcCameraResetWithoutHold) return TableForm_CanResetCameraNoActiveBall(this);
    return CPBTable::CanResetCamera();
}

int CPBWpcTable::OnBallDrained(CPBBallBase* ball) {
    // The untagged form hides from the base class which ball drained by passing null.
    return CPBTable::OnBallDrained(mWpc.forms & kWpcUntaggedDrain ? nullptr : ball);
}

int CPBWpcTable::OnPlungerExit() {
    if (mWpc.forms & kWpcPlungerCamera) SelectDefaultCamera(0, 0);
    return CPBTable::OnPlungerExit();
}

int CPBWpcTable::FillTrough() {
    // The tagged form fills the trough with three balls, the same number that RefillTroughAndTrap
    // clears from the playfield.
    if (!(mWpc.forms & kWpcTaggedTrough)) return CPBTable::FillTrough();
    return TableForm_FillTroughTagged(this, BALLQUEUE_MAX_POSITIONS, wpc_table::kTaggedTroughBalls);
}

int CPBWpcTable::ResetBalls(int value) {
    if (!mWpc.trapBall) return CPBTable::ResetBalls(value);
    // Value 0 leaves all balls where they are. Any other value refills trough and trap and sets
    // the flag that TrapBallWaiting reports.
    if (value == 0) return 1;
    RefillTroughAndTrap();
    mTrapBallPlaced = 1;
    return 1;
}

int CPBWpcTable::ResetObjects(int kind) {
    // The base reset goes first, so that it cannot undo the refill. Unlike ResetBalls, this path
    // does not set mTrapBallPlaced.
    CPBRomTable::ResetObjects(kind);
    if (mWpc.trapBall && (kind == 2 || kind == 5)) RefillTroughAndTrap();
    return 1;
}

void CPBWpcTable::RefillTroughAndTrap() {
    // The trough takes the first three balls: none of them may stay on the playfield as well.
    for (int i = 0; i < wpc_table::kTrapBallSlot && i < mBallCount && i < kPBTableBalls; ++i)
        if (CPBBallBase* ball = mBalls[i]) {
            ball->Deactivate();
            ball->mState = kPBBallNone;
        }
    FillTrough();
    PlaceTrapBall();
}

int CPBWpcTable::PlaceTrapBall() {
    using namespace wpc_table;
    if (!mWpc.trapBall) return 1;
    // A count of 0 still means one place, so a profile with a single trap need not give a count.
    const int rows = std::max<int>(mWpc.trapBallCount, 1);
    for (int row = 0; row < rows; ++row) {
        const WpcTrapBall& place = mWpc.trapBall[row];
        const int slot = kTrapBallSlot + row;
        auto* trap = dynamic_cast<CPBTrap*>(FindObject(place.trap));
        // The slot is checked against both the ball count and the array size before mBalls is
        // read; row 1 uses slot 4 and so on.
        CPBBall* ball = slot < mBallCount && slot < kPBTableBalls ? dynamic_cast<CPBBall*>(mBalls[slot]) : nullptr;
        const char* ordinal = row < 3 ? kTrapBallOrdinals[row] : "next";
        if (!trap) {
            DebugLog("%s: no %s to hold the %s ball\n", mRom.className, place.trap, ordinal);
            // A missing trap or ball is logged and skipped, and the remaining rows are still
            // placed.
            continue;
        }
        if (!ball) {
            DebugLog("%s: no %s ball for %s\n", mRom.className, ordinal, place.trap);
            continue;
        }
        // The ball is made active, moved to its start and stopped before the trap takes it. The
        // trap is reset just before TrapBall, since a reset afterwards would act on the ball it
        // had just received.
        ball->Activate();
        ball->mBallSoundCooldownMs = kTrapBallQuietMs;
        ball->SetPosition(place.start.x, place.start.y, place.start.z);
        PBBall_SetAllVelocities(ball, {});
        trap->Reset(1);
        trap->TrapBall(ball);
    }
    return 1;
}

CPBBall* CPBWpcTable::TrapBallHeld() const {
    // Looks at the trap of the profile's first row only, so BallsInPlayBesideTrap takes off one
    // ball at most.
    const auto* trap =
        mWpc.trapBall ? dynamic_cast<const CPBTrap*>(FindObject(mWpc.trapBall->trap)) : nullptr;
    return trap ? trap->GetTrappedBall() : nullptr;
}

int CPBWpcTable::BallsInPlayBesideTrap() {
    return CountBallsInPlay() - (TrapBallHeld() ? 1 : 0);
}

int CPBWpcTable::UpdateLightLevels() {
    if (!(mWpc.forms & kWpcLampLevels128)) return CPBTable::UpdateLightLevels();
    // The base update is run for everything but the lamps: their levels are saved, restored
    // afterwards and then stepped here from the old values. Without the restore, lamps would fade
    // twice in an update. Lamps from 128 on keep their saved level.
    float before[kPBLightLamps];
    std::memcpy(before, mLampLevels, sizeof before);
    CPBTable::UpdateLightLevels();
    std::memcpy(mLampLevels, before, sizeof before);
    for (int i = 0; i < wpc_table::kLevelLamps; ++i) {
        // Lamps 47 to 51 switch fully within one update. The others use the rise rate in both
        // directions.
        const float rate = i >= 47 && i <= 51 ? 1.0f : mLightFadeRates[0];
        const float step = IsLampOn(i) ? rate : -rate;
        mLampLevels[i] = std::clamp(mLampLevels[i] + step, 0.0f, 1.0f);
    }
    return 1;
}

int WpcReplyScript::Create(const SoundEventStep* steps, int count, SoundEventAction reply) {
    // An earlier script is dropped first, which makes a repeated Create possible.
    Destroy();
    mScript = std::make_unique<CSoundEventScript>(steps, count, wpc_table::kReplyKeys,
                                                  reply ? reply : wpc_table::QueueReply,
                                                  SoundEventScript_BindChannel,
                                                  SoundEventScript_UnbindChannel, Emu_GetCommandChannel);
    mIndex = std::make_unique<int32_t[]>(wpc_table::kReplyKeys);
    // The script only borrows the index array, which this object owns. It must be attached before
    // BuildIndex fills it.
    mScript->mIndex = mIndex.get();
    mScript->BuildIndex();
    return 1;
}

void WpcReplyScript::Destroy() {
    if (!mScript) return;
    // The script is reset while its index still exists, then freed before the array it points
    // into.
    mScript->Reset();
    mScript.reset();
    mIndex.reset();
}

void WpcReplyScript::Reset() {
    if (mScript) mScript->Reset();
}

void WpcReplyScript::Start(int key) {
    if (mScript) mScript->Start(key);
}

int WpcReplyScript::Filter(int command) {
    // The filter runs before Start, so a stop command starts key 0 and a script under 0xFF is
    // never reached from here.
    command = CPBWpcTable::FilterMusicStop(command);
    Start(command);
    return command;
}

// Gives the segment word for one display cell. O and 0 share a pattern, as do S and 5. Lower-case
// letters and characters without a case come out blank, so text has to arrive in capitals.
uint16_t WpcAlpha_Segments(char c) {
    switch (c) {
    case '\'': return 0x0400;
    case '-': return 0x0840;
    case 'O':
    case '0': return 0x003F;
    case '1': return 0x0006;
    case '2': return 0x085B;
    case '3': return 0x084F;
    case '4': return 0x0866;
    case 'S':
    case '5': return 0x086D;
    case '6': return 0x087D;
    case '7':
        return 0x0007;
    case '8':
        return 0x087F;
    case '9':
        return 0x086F;
    case 'A': return 0x0877;
    case 'B': return 0x2A0F;
    case 'C': return 0x0039;
    case 'D': return 0x220F;
    case 'E': return 0x0079;
    case 'F': return 0x0071;
    case 'G': return 0x083D;
    case 'H': return 0x0876;
    case 'I': return 0x2209;
    case 'J': return 0x001E;
    case 'K': return 0x1470;
    case 'L': return 0x0038;
    case 'M': return 0x0536;
    case 'N': return 0x1136;
    case 'P': return 0x0873;
    case 'Q':
        return 0x103F;
    case 'R': return 0x1873;
    case 'T': return 0x2201;
    case 'U': return 0x003E;
    case 'V': return 0x4430;
    case 'W': return 0x5036;
    case 'X': return 0x5500;
    case 'Y': return 0x2500;
    case 'Z': return 0x4409;
    default: return 0x0000;
    }
}

void WpcAlpha_AddRow(std::vector<uint16_t>& line, const char* text, int columns) {
    std::vector<uint16_t> row;
    for (const char* c = text; c && *c; ++c) {
        // A comma takes no column of its own but is merged into the cell before it: "1,234" fills
        // four cells and the first becomes 0x0006 | 0x8080 = 0x8086. A leading comma has no cell
        // to join and becomes a blank one.
        if (*c == ',' && !row.empty()) {
            row.back() = uint16_t(row.back() | 0x8080);
            continue;
        }
        row.push_back(WpcAlpha_Segments(*c));
    }
    // Short text is padded with blank cells and long text is cut, so the row adds exactly
    // `columns` words and the next row starts at its proper place. A negative count or null text
    // is accepted: the first adds nothing, the second a blank row.
    row.resize(size_t(columns > 0 ? columns : 0), 0);
    line.insert(line.end(), row.begin(), row.end());
}
