/*
 * Runs the rules, lamp shows, display text and music that one Gottlieb table adds to its emulated
 * board. Update drives it each frame: the plastics fade and the base update come first, then score
 * digits, messages and lamp patterns are written over the emulated outputs, and the rule steps
 * follow while the base update reports running. Solenoid events start lamp shows and sounds, the
 * sounds limited by hold-offs. Shows live in two banks that StartLampShow loads and StepLampShow
 * advances until it raises event 0. OnInit takes voices and installs a global sound handler, and
 * Shutdown gives both back.
 */
#include "tables/gottlieb/Brenfallow.h"

#include "boards/GSys80.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "engine/Random.h"
#include "engine/ResourceArchive.h"
#include "objects/CPBBall.h"
#include "objects/CPBFlipper.h"
#include "objects/PBObjectKit.h"
#include "platform/AudioVoices.h"
#include "platform/BitmapHeader.h"
#include "platform/CSoundManager.h"
#include "platform/RendererApi.h"
#include "scene/CActor.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/DoorToys.h"
#include "tables/common/TableForms.h"

#include <array>
#include <cstdlib>

namespace brenfallow {

constexpr RSID kPackage = 0x108A;
constexpr int kFadeMs = 500;
constexpr int kLampFrames = 30;
constexpr int kSoundHoldoffMs = 1000;
constexpr RSID kMultiplierPictures[5] = {0x10840045, 0x10840047, 0x10840049, 0x1084004B, 0x1084004D};

// The profile repeats the number of these entries as toyCount, so adding or removing a toy means
// changing both.
constexpr PBCallbackSetEntry kToys[] = {{kCBBrenfallowTubeGravity, TubeGravitySet},
                                        {kCBBrenfallowTrapDoor, TrapDoorSet<0x108D0004>},
                                        {kCBBrenfallowTargetTrapDoor, TargetTrapDoorSet},
                                        {kCBBrenfallowScoreDisplay, ScoreDisplaySet},
                                        {kCBBrenfallowSoundTrigger, DirectionTriggerSet},
                                        {kCBBrenfallowMardle, MardleSet},
                                        {kCBBrenfallowWorvel, WorvelSet},
                                        {kCBBrenfallowLid, LidSet},
                                        {kCBBrenfallowCounterDisplay, CounterDisplaySet},
                                        {kCBBrenfallowTrapSlow, TrapSlowSet}};

constexpr GottliebTableProfile kProfile = {
    .rom = {.className = "CPBTableBrenfallow",
            .tableId = 63,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 3),
            .emuSamples = 4239,
            .defaultNvram = RomRsid(kPackage, 4),
            .freeCam = &kRomFreeCamStandard,
            .rollovers = kRollover1M,
            .toys = kToys,
            .toyCount = 10,
            .addPlayers = 1},
    .board = kGottliebSys80,
    .schedule = {.length = 150},
    .camera = kGtbCameraAlways,
};

// Logical lamp n is bit n: entry n holds n + 1 up to 119 (99 none, 116 the matrix lamp 147), then
// n - 119.
constexpr std::array<int32_t, EMU_LAMP_MAP_SIZE> MakeLampMap() {
    std::array<int32_t, EMU_LAMP_MAP_SIZE> map{};
    // From 120 on the numbers start over: entry 119 holds 120 and entry 120 holds 1. The two
    // exceptions below must follow the loop, which would otherwise overwrite them.
    for (int n = 0; n < EMU_LAMP_MAP_SIZE; ++n) map[size_t(n)] = n < 120 ? n + 1 : n - 119;
    map[99] = 0;
    map[116] = 147;
    return map;
}
// Static storage, so the pointer that OnInit puts in EmuHW.LampMap stays valid after it returns.
std::array<int32_t, EMU_LAMP_MAP_SIZE> gLampMap = MakeLampMap();

constexpr GottliebLampCopy kLampCopies[] = {{12, 12}, {13, 13}, {14, 14}, {15, 15}, {16, 16}, {17, 17}};

constexpr uint16_t kDigits[10] = {0x003F, 0x2200, 0x005B, 0x004F, 0x0066,
                                  0x006D, 0x007C, 0x0007, 0x007F, 0x0067};
constexpr uint16_t kA = 0x0077, kB = 0x007C, kC = 0x0039, kD = 0x005E, kE = 0x0079, kH = 0x0076, kL = 0x0038,
                   kN = 0x1136, kO = 0x003F, kS = 0x006D, kT = 0x2201, kU = 0x003E;

// The lamp-show events: bank A's and bank B's pattern, period and time (pattern -1: not touched).
struct ShowRow {
    int32_t patternA, periodA, timeA, patternB, periodB, timeB;
};
// The row index is the event number, so inserting a row renumbers those after it. Row 23 is the
// one with pattern 6, and both StartLampShow and ShowMessages depend on that.
constexpr ShowRow kShows[kLampShowEvents] = {
    {0, 0, 0, 0, 0, 0},       {1, 5, 2000, 1, 5, 2000},   {5, 5, 2000, 5, 5, 2000},
    {2, 5, 2000, 2, 5, 2000}, {4, 10, 2000, 4, 10, 2000}, {4, 10, 2000, 4, 10, 2000},
    {3, 5, 2000, 3, 5, 2000}, {1, 5, 2000, 1, 5, 2000},   {5, 5, 2000, 5, 5, 2000},
    {5, 5, 2000, 5, 5, 2000}, {5, 5, 2000, 5, 5, 2000},   {4, 5, 2000, 4, 5, 2000},
    {3, 5, 2000, 3, 5, 2000}, {4, 5, 2000, 4, 5, 2000},   {3, 5, 2000, 3, 5, 2000},
    {1, 5, 2000, 1, 5, 2000}, {5, 5, 2000, 5, 5, 2000},   {5, 5, 2000, 5, 5, 2000},
    {5, 5, 2000, 5, 5, 2000}, {1, 5, 2000, 1, 5, 2000},   {2, 5, 2000, 2, 5, 2000},
    {1, 5, 2000, 1, 5, 2000}, {5, 5, 2500, 5, 5, 2500},   {6, 5, 5000, 6, 5, 5000},
    {-1, 0, 0, 4, 5, 5000},   {-1, 0, 0, 1, 5, 2000}};

// The arguments are row then position, while the array is indexed position first.
uint16_t& Word(int row, int position) {
    return EMUIO.AlphaSegments[position][row];
}

// Writes the bit straight into the byte array, without Emu_SetLamp: n = 77 is bit 5 of byte 9.
void SetBit(uint8_t* bytes, int n, int on) {
    const uint8_t mask = uint8_t(1u << (n % 8));
    bytes[n / 8] = on ? uint8_t(bytes[n / 8] | mask) : uint8_t(bytes[n / 8] & ~mask);
}

} // namespace brenfallow

// Without a sound manager the music falls back to 100 percent.
int brenfallow::MusicVolume() {
    CSoundManager* sounds = TableSound_GetManager();
    return sounds ? int(sounds->mVolumes[2]) : 100;
}

// Anything but 0 to 9 gives 0, the blank word that ShowScoreDisplay tests for.
uint16_t brenfallow::DigitCode(int digit) {
    return digit >= 0 && digit <= 9 ? kDigits[digit] : 0;
}

CPBTableBrenfallow::CPBTableBrenfallow(int) : CPBGottliebTable(brenfallow::kProfile) {
    mRom.followGate = 0; // the lamps are watched whether or not a game runs
}

const RomTableProfile& CPBTableBrenfallow::Profile() {
    return brenfallow::kProfile.rom;
}

// Shutdown clears each voice pointer as it goes, so an earlier explicit call leaves nothing to be
// released twice here.
CPBTableBrenfallow::~CPBTableBrenfallow() {
    Shutdown();
}

int CPBTableBrenfallow::OnInit() {
    using namespace brenfallow;
    // Slot 7 becomes the left flipper and slot 6 the right. The cast yields null for an empty slot
    // or another type, and that slot is skipped.
    for (int slot : {6, 7})
        if (auto* flipper = dynamic_cast<CPBFlipper*>(mFlippers[slot])) flipper->mIsLeft = slot == 7 ? 1 : 0;
    static const char* const kTargets[9] = {"DropTargetA", "DropTargetB", "DropTargetC",
                                            "DropTargetD", "DropTargetE", "DropTargetF",
                                            "DropTargetG", "DropTargetH", "DropTargetI"};
    for (int i = 0; i < 9; ++i) mDropTargets[i] = FindObject(kTargets[i]);
    if (CPBTableObject* ooze = FindObject("Ooze"); ooze && ooze->GetActor()) {
        ooze->GetActor()->mUVSpeedU = 0.001f;
        ooze->GetActor()->mUVSpeedV = 0.0f;
    }
    EmuHW.LampMap = gLampMap.data();
    mPlungerPlane = FindObject("PlungerPlane");
    // The rest position has to be read before ShowLaunch or FollowPlungerPlane moves the plane,
    // since both place it relative to this point.
    if (mPlungerPlane) mPlungerPlaneRest = PBActor_Position(mPlungerPlane->GetActor());
    mPlungerPlaneOffset = 0.0f;
    // Fills empty slots alone, so a repeated OnInit does not lose voices it already holds. A
    // failed allocation leaves null, which PlayMusic checks.
    for (VoiceRecord*& voice : mMusic)
        if (!voice && !Audio_AllocVoice(&voice)) voice = nullptr;
    mMultiplierPicture = static_cast<BitmapHeader*>(LoadResource(kMultiplierPictures[0]));
    const int32_t w = Renderer_GetTargetWidth(), h = Renderer_GetTargetHeight();
    // The longer side is measured against 1920 and the shorter against 1080, so swapping width and
    // height gives the same scales. At 2560 by 1440 both are 1.333 and the 48 units become 64.
    const float sx = float(w > h ? w : h) / 1920.0f, sy = float(w < h ? w : h) / 1080.0f;
    const float width = mMultiplierPicture ? float(mMultiplierPicture->width) : 0.0f;
    const float height = mMultiplierPicture ? float(mMultiplierPicture->height) : 0.0f;
    mMultiplierQuad = {mMultiplierPicture, 0,           0,          width,      height,
                       320.0f * sx,        124.0f * sy, 48.0f * sy, 48.0f * sy, 0};
    ShowObject("VisibleTransparentPlastics2", 0);
    GSys80_SoundHandler = SwallowSoundByte;
    mMardleTarget = mMardleCount = 5;
    return 1;
}

int CPBTableBrenfallow::Shutdown() {
    for (VoiceRecord*& voice : mMusic) {
        if (voice) Audio_DestroyVoice(voice);
        voice = nullptr;
    }
    // Removes the global handler just when it is still this table's, so one installed since by
    // other code stays in place.
    if (GSys80_SoundHandler == SwallowSoundByte) GSys80_SoundHandler = nullptr;
    return 1;
}

int CPBTableBrenfallow::SwallowSoundByte(int) {
    return 1;
}

// The voice must be a valid index into mMusic; a slot whose allocation failed is silently ignored.
void CPBTableBrenfallow::PlayMusic(int voice, RSID sound, int percent) {
    VoiceRecord* v = mMusic[voice];
    if (!v) return;
    Audio_PlayOnVoice(v, sound);
    Audio_SetVoiceVolume(v, percent);
}

void CPBTableBrenfallow::OnNewGame() {
    using namespace brenfallow;
    // All three themes start together, two of them at volume 0, so a volume change is enough to
    // bring another one in.
    PlayMusic(0, kMainTheme, MusicVolume());
    PlayMusic(1, kUpperTheme, 0);
    PlayMusic(2, kLowerTheme, 0);
    OnSolenoid(35, 1); // the lock opens
    mWorvelTarget = 5;
    mBallsFromTrough = 0; // (the new game filled the trough)
}

void CPBTableBrenfallow::ShowObject(const char* name, int visible) {
    if (CPBTableObject* object = FindObject(name)) object->SetVisible(visible);
}

int CPBTableBrenfallow::EndGame(int quiet) {
    ShowObject("VisibleTransparentPlastics", 1);
    ShowObject("VisibleTransparentPlastics2", 0);
    // Starts the fade to 0 unless the plastics are already heading there; restarting would stretch
    // a fade in progress. Later Update calls carry it out.
    if (mPlasticsFadeDir != 0) {
        mPlasticsFadeDir = 0;
        mPlasticsFadeTime = brenfallow::kFadeMs;
    }
    return CPBGottliebTable::EndGame(quiet);
}

void CPBTableBrenfallow::ResetOwnGoals() {
    mPlasticsFadeTime = mPlasticsFadeDir = 0;
    mPlasticsLevel[0] = mPlasticsLevel[1] = 0.0f;
    mTiltLampFrames = mGameLampDarkFrames = 0;
    mJackpotMusicDelay = 0;
    // StepPlasticsFade writes these parameters just while a fade is running. With the time cleared
    // above, the old level would stay visible unless it is set here.
    SetObjectGroupParam(0, 0.0f);
    SetObjectGroupParam(1, 0.0f);
    for (int32_t& h : mSwitchSoundHoldoff) h = 0;
    for (int32_t& h : mSolenoidSoundHoldoff) h = 0;
    for (int32_t& f : mShowFired) f = 0;
    mLampShowEvent = 0;
    for (brenfallow::ShowBank* bank : {&mShowA, &mShowB})
        bank->time = bank->step = bank->count = bank->period = 0;
    mExitSoundOn = 1;
    mMusicState = mMultiballStage = mMultiballStartFrames = 0;
    mLamp71BlinkTime = mLamp71BlinkCount = mSequenceStep = mTopCalloutDone = mLowerBalls = 0;
    mBankBBlinkCount = 10;
    mBankBRunning = mMardleLit = mLampSetBlink = mWorvelCount = mMessage = mMardleFlashTime = 0;
    mJackpotTextBlink = mMessageBlink = 0;
}

int CPBTableBrenfallow::ShowsState(int kind) {
    // Strictly more than 30 frames in a row. Update restarts each counter at the first contrary
    // frame, so a blinking lamp does not reach the limit.
    if (kind == kRomStateTilt) return mTiltLampFrames > brenfallow::kLampFrames;
    if (kind == kRomStateGameOver) return mGameLampDarkFrames > brenfallow::kLampFrames;
    return 0;
}

// The tilt lamp lit, and the game lamp dark, for longer than the follower's frames.
int CPBTableBrenfallow::StateShow(int kind, RomStateShow* show) const {
    if (kind == kRomStateTilt) show->Lamp(1);
    if (kind != kRomStateTilt && kind != kRomStateGameOver) return 0;
    // Waits 32 frames, two past the limit in ShowsState, so its counter has time to exceed 30.
    show->Wait(brenfallow::kLampFrames + 2);
    return 1;
}

int CPBTableBrenfallow::FilterFlipperButtons(int* left, int* right, int* left2, int* right2) {
    // A lit lamp 0 resets the count, and each call without it adds one. Up to three dark calls are
    // tolerated; from the fourth the buttons read as released. The INT32_MAX test prevents signed
    // overflow during a long dark spell.
    if (EmuHW.LampMap && Emu_GetLamp(0))
        mFlipperFilterCalls = 0;
    else if (mFlipperFilterCalls < INT32_MAX)
        ++mFlipperFilterCalls;
    // A tilt cuts the buttons at once, without waiting for the count. Any of the four pointers may
    // be null.
    if (mFlipperFilterCalls >= 4 || gTilted)
        for (int* state : {left, right, left2, right2})
            if (state) *state = 0;
    return 1;
}

int CPBTableBrenfallow::OnEmulatorStep() {
    Gottlieb_CopyLampsToSolenoids(brenfallow::kLampCopies, int(std::size(brenfallow::kLampCopies)));
    return 1;
}

void CPBTableBrenfallow::PlayRandomSound(const PBSoundTriggerList& list) {
    // The count is limited to the array's size, and an empty list returns before the modulo below
    // could divide by zero.
    const int count = list.count < kPBSoundTriggerObjects ? list.count : kPBSoundTriggerObjects;
    if (count < 1) return;
    const RSID sound = list.sounds[std::abs(RandomNext()) % count];
    if (sound != 0) TableSound_PlayResource(sound, uint32_t(TableSound_EffectsVolume()));
}

int CPBTableBrenfallow::PlaySwitchSound(int switchNumber) {
    // Switch numbers come from the definition: only those with a sound list have a hold-off.
    if (switchNumber < 0 || switchNumber >= brenfallow::kSwitchHoldoffs) return 0;
    // The hold-off is armed before the sound is picked, so a switch with an empty list still
    // returns 1 and is held off as well.
    int32_t& holdoff = mSwitchSoundHoldoff[switchNumber];
    if (holdoff > 0) return 0;
    holdoff = brenfallow::kSoundHoldoffMs;
    PlayRandomSound(mSwitchSoundTriggers[switchNumber]);
    return 1;
}

int CPBTableBrenfallow::OnSolenoid(int solenoid, int state) {
    const bool listed = solenoid >= 0 && solenoid < brenfallow::kSolenoidHoldoffs;
    if (!state) {
        // Switching off clears the hold-off, so the next activation can sound immediately. The
        // 1000 ms therefore limit repeated "on" calls with no "off" between them.
        if (listed) mSolenoidSoundHoldoff[solenoid] = 0;
        return CPBGottliebTable::OnSolenoid(solenoid, state);
    }
    if (solenoid == 2) StartLampShow(1);
    if (solenoid == 12) StartLampShow(3);
    if (solenoid == 16) StartLampShow(4);
    // Counted in frames: StepLampBlinkers takes one off per call and flashes lamp 70 of two groups
    // meanwhile.
    if (solenoid == 6 || solenoid == 13) mLampSetBlink = 60;
    if (listed && mSolenoidSoundHoldoff[solenoid] <= 0) {
        mSolenoidSoundHoldoff[solenoid] = brenfallow::kSoundHoldoffMs;
        PlayRandomSound(mSolenoidSoundTriggers[solenoid]);
    }
    return CPBGottliebTable::OnSolenoid(solenoid, state);
}

int CPBTableBrenfallow::LaunchBall(CPBBallBase* ball) {
    if (!ball) ball = LaunchableBall();
    // Runs even when no ball was found. A null ball then leaves FollowPlungerPlane idle, the
    // launch text is still requested, and 1 is returned without calling the base class.
    ShowLaunch(ball);
    return ball ? CPBGottliebTable::LaunchBall(ball) : 1;
}

void CPBTableBrenfallow::ShowLaunch(CPBBallBase* ball) {
    mPlungerBall = ball;
    if (mPlungerPlane) {
        mPlungerPlane->SetVisible(1);
        PBActor_MoveTo(mPlungerPlane->GetActor(), mPlungerPlaneRest);
    }
    mPlungerPlaneOffset = 0.0f;
    mMessage = 1;
}

int CPBTableBrenfallow::GetTrackedBall() {
    // A forced index wins if it is in range. Otherwise several balls in play give -1, and a single
    // one gives 0 when ball 0 is active, with 1 as the fallback.
    if (mForcedTrackedBall >= 0 && mForcedTrackedBall < mBallCount) return mForcedTrackedBall;
    if (CountBallsInPlay() > 1) return -1;
    return mBallCount > 0 && mBalls[0] && mBalls[0]->mState != kPBBallNone ? 0 : 1;
}

float CPBTableBrenfallow::GetLightLevel(int kind, int index) {
    // Uses the same levels that StepPlasticsFade sends to the object groups, so lights and
    // plastics fade together.
    return TableForm_PlasticsLightLevel(this, kind, index, mPlasticsLevel);
}

int CPBTableBrenfallow::FilterSoundCommand(int command) {
    // The reset comes before the command is handed back, so it does not cut off what command 1
    // itself goes on to start.
    if (command == 1) Emu_ResetSoundChannels();
    return command;
}

int CPBTableBrenfallow::DrawHudExtras() {
    if (TableMenu_HudDisplayVisible() && mMultiplierQuad.bitmap) DrawBitmapQuad(&mMultiplierQuad);
    return 1;
}

// ---- The lamp shows ----

void CPBTableBrenfallow::StartLampShow(int event) {
    using namespace brenfallow;
    // Events come from the rules and the toys' values: one outside the table's 26 changes nothing.
    if (event < 0 || event >= kLampShowEvents) return;
    // Pattern 6 comes from event 23 alone. While it is loaded, other events are refused; event 0
    // gets through, because StepLampShow uses it to end the show.
    if (mShowA.pattern == 6 && event != 0) return;
    mLampShowEvent = event;
    mShowFired[event] = 1;
    // Event 0 darkens the five lamps of each bank, 65 to 69 and 77 to 81, so no pattern leaves one
    // lit.
    if (event == 0)
        for (int i = 0; i < 5; ++i) {
            SetBit(EMUIO.Lamps, 65 + i, 0);
            SetBit(EMUIO.Lamps, 77 + i, 0);
        }
    const ShowRow& row = kShows[event];
    // A zero time keeps the bank's remaining time and a negative pattern leaves bank A untouched,
    // so event 24 replaces bank B and lets A play on. Step and count start at 0, which makes the
    // new pattern act on its first StepLampShow call.
    if (row.patternA >= 0) mShowA = {row.timeA ? row.timeA : mShowA.time, 0, 0, row.periodA, row.patternA};
    mShowB = {row.timeB ? row.timeB : mShowB.time, 0, 0, row.periodB, row.patternB};
}

void CPBTableBrenfallow::StepLampShow(brenfallow::ShowBank& bank, int firstLamp, bool bankB) {
    if (bank.time <= 0) return;
    if (bankB) mBankBRunning = 1;
    bank.time -= gFrameTimeMs;
    if (bank.time <= 0) {
        // Must be zeroed before StartLampShow(0), which copies the remaining time. The bank is a
        // reference to the member, so after that call its pattern is 0 and the switch below does
        // nothing.
        bank.time = 0;
        if (bankB) mBankBRunning = 0;
        StartLampShow(0);
    }
    // Show length is in milliseconds, but steps are in frames: a period of 5 changes the lamps on
    // every fifth call, whatever the frame time.
    if (--bank.count > 0) return;
    bank.count = bank.period;
    auto lamp = [firstLamp](int i, int on) { Emu_SetLamp(firstLamp + i, on); };
    // Folds steps 0 to 8 into lamps 0 1 2 3 4 3 2 1 0. Step 8 is followed by step 0, so the first
    // lamp stays lit for two turns.
    auto bounceLamp = [](int step) { return step <= 4 ? step : 8 - step; };
    switch (bank.pattern) {
    case 1:
        lamp(bank.step, 0);
        bank.step = bank.step >= 4 ? 0 : bank.step + 1;
        lamp(bank.step, 1);
        break;
    case 2:
        lamp(bank.step, 0);
        bank.step = bank.step <= 0 ? 4 : bank.step - 1;
        lamp(bank.step, 1);
        break;
    case 3:
        // The step toggles between 0 and 1. It starts at 0, so the first turn lights all five
        // lamps.
        bank.step = 1 - bank.step;
        for (int i = 0; i < 5; ++i) brenfallow::SetBit(EMUIO.Lamps, firstLamp + i, bank.step);
        break;
    case 4:
        // Step 1 lights offsets 0, 2 and 4, and step 0 lights 1 and 3.
        bank.step = 1 - bank.step;
        for (int i = 0; i < 5; ++i)
            brenfallow::SetBit(EMUIO.Lamps, firstLamp + i, (i % 2 == 0) == (bank.step == 1));
        break;
    // Both patterns move alike; 6 is separate so that StartLampShow can recognise a show it must
    // not interrupt.
    case 5:
    case 6:
        lamp(bounceLamp(bank.step), 0);
        bank.step = bank.step >= 8 ? 0 : bank.step + 1;
        lamp(bounceLamp(bank.step), 1);
        break;
    default:
        break;
    }
}

void CPBTableBrenfallow::SetPlasticsFade(int direction) {
    // Asking again for the current direction changes nothing, so repeated calls do not restart the
    // 500 ms.
    if (direction == mPlasticsFadeDir) return;
    mPlasticsFadeDir = direction;
    mPlasticsFadeTime = brenfallow::kFadeMs;
}

void CPBTableBrenfallow::StepPlasticsFade() {
    if (mPlasticsFadeTime <= 0) return;
    mPlasticsFadeTime -= gFrameTimeMs;
    const float fade = float(brenfallow::kFadeMs);
    // With 125 ms left, a fade in gives (500 - 125) / 500 = 0.75 and a fade out gives 0.25.
    float t =
        mPlasticsFadeDir == 1 ? (fade - float(mPlasticsFadeTime)) / fade : float(mPlasticsFadeTime) / fade;
    // The last step sets exactly 1 or 0, so an overlong frame cannot leave a level in between.
    if (mPlasticsFadeTime <= 0) {
        mPlasticsFadeTime = 0;
        t = mPlasticsFadeDir == 1 ? 1.0f : 0.0f;
    }
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    mPlasticsLevel[0] = mPlasticsLevel[1] = t;
    SetObjectGroupParam(0, mPlasticsLevel[0]);
    SetObjectGroupParam(1, mPlasticsLevel[1]);
}

// ---- The display ----

void CPBTableBrenfallow::ShowScoreDisplay() {
    using brenfallow::Word;
    // Brings the active player's six digits to positions 0 to 5 of row 0. Player 2 is copied from
    // row 0 position 8, player 3 from row 1 position 0, and player 4 from row 1 position 8; player
    // 1 is already in place.
    const int up = EMUIO.CurrentPlayer;
    if (up >= 2 && up <= 4) {
        const int row = up == 3 ? 1 : (up == 4 ? 1 : 0);
        const int first = up == 3 ? 0 : 8;
        for (int i = 0; i < 6; ++i) Word(0, i) = Word(row, first + i);
    }
    const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
    const uint64_t score = GetPlayerScore(player);
    // These two digits go in front of the six already shown: 23,456,780 puts 2 at position 6 and 3
    // at position 7.
    const int millions = int((score / 1000000) % 10), tens = int((score / 10000000) % 10);
    if (tens != 0) {
        Word(0, 6) = brenfallow::DigitCode(tens);
        Word(0, 7) = brenfallow::DigitCode(millions);
    } else if (millions != 0) {
        Word(0, 7) = brenfallow::DigitCode(millions);
    }
    // Fills blanked leading digits once millions are shown: 1,000,050 needs its zeros after the 1.
    // Position 5 is left out because the code below uses it to detect a blank display.
    auto zeroBlanks = [] {
        for (int i = 0; i < 5; ++i)
            if (Word(0, i) == 0) Word(0, i) = brenfallow::DigitCode(0);
    };
    if (Word(0, 5) == 0 || score < 1000000) {
        Word(0, 6) = Word(0, 7) = 0;
    } else {
        zeroBlanks();
    }
    Word(2, 6) = Word(2, 7) = 0;
    if (score >= 1000000) zeroBlanks();
}

// Runs after ShowScoreDisplay in Update, so the text replaces the digits written in the same
// frame.
void CPBTableBrenfallow::ShowMessages() {
    using namespace brenfallow;
    if (mMessage == 1) {
        // A 30-frame cycle: the text is on while the counter goes from 30 to 11 and dark from 10
        // to 1, so 20 frames on and 10 off.
        if (--mMessageBlink <= 0) mMessageBlink = 30;
        const bool on = mMessageBlink > 10;
        const uint16_t launch[8] = {0, kL, kA, kU, kN, kC, kH, 0};
        // Positions 6 and 7 stand to the left of 0 to 5, so the first two entries of the text go
        // there.
        const int order[8] = {6, 7, 0, 1, 2, 3, 4, 5};
        for (int i = 0; i < 8; ++i) Word(0, order[i]) = on ? launch[i] : 0;
        Word(2, 6) = Word(2, 7) = 0;
        const uint16_t ball[4] = {kB, kA, kL, kL};
        for (int i = 0; i < 4; ++i) Word(2, 8 + i) = on ? ball[i] : 0;
        Word(2, 12) = Word(2, 13) = 0;
    }
    // Placed after the launch text, so it wins where both apply. This blink runs in milliseconds:
    // lit until 100 or fewer of the 655 remain.
    if (mLampShowEvent == 23) {
        mJackpotTextBlink -= gFrameTimeMs;
        if (mJackpotTextBlink <= 0) mJackpotTextBlink = 655;
        const bool on = mJackpotTextBlink > 100;
        const uint16_t top[8] = {kC, kH, kA, kL, kD, kO, kN, kE};
        const uint16_t bottom[7] = {kT, kO, kA, kS, kT, kE, kD};
        const int topOrder[8] = {6, 7, 0, 1, 2, 3, 4, 5};
        const int bottomOrder[7] = {6, 7, 8, 9, 10, 11, 12};
        for (int i = 0; i < 8; ++i) Word(0, topOrder[i]) = on ? top[i] : 0;
        for (int i = 0; i < 7; ++i) Word(2, bottomOrder[i]) = on ? bottom[i] : 0;
        Word(2, 13) = 0;
    }
}

void CPBTableBrenfallow::StepLampBlinkers() {
    for (int lamp : {75, 76}) {
        CPBLampBase* l = TableForm_LampAt(*this, 9, lamp);
        if (!mBankBRunning) {
            TableForm_SetLampState(l, 0);
            continue;
        }
        // Both lamps share one counter, stepped for lamp 75 alone. Stepping it for 76 too would
        // double the rate and could split the pair. Each state lasts five frames of ten.
        if (lamp == 75 && --mBankBBlinkCount <= 0) mBankBBlinkCount = 10;
        TableForm_SetLampState(l, mBankBBlinkCount > 5 ? 1 : 2);
    }
    if (mLampSetBlink > 0) --mLampSetBlink;
    // Lit while the remainder is 6 to 9, four frames of every ten. When the count reaches 0 the
    // lamps go to state 0.
    for (int group : {13, 14})
        TableForm_SetLampState(TableForm_LampAt(*this, group, 70),
                               mLampSetBlink > 0 && mLampSetBlink % 10 > 5 ? 1 : 0);
    if (mLamp71BlinkTime > 0) {
        mLamp71BlinkTime -= gFrameTimeMs;
        if (mLamp71BlinkTime < 0) mLamp71BlinkTime = 0;
        // The duration is in milliseconds but the blink is in frames: lamp 71 is lit for three
        // frames of every ten.
        if (--mLamp71BlinkCount <= 0) mLamp71BlinkCount = 10;
        Emu_SetLamp(71, mLamp71BlinkCount <= 3);
    }
}

void CPBTableBrenfallow::OrderBallDrawing() {
    // Covers at most the first two balls, skipping those that are absent or in state kPBBallNone.
    for (int i = 0; i < 2 && i < mBallCount && i < kPBTableBalls; ++i) {
        auto* ball = dynamic_cast<CPBBall*>(mBalls[i]);
        if (!ball || ball->mState == kPBBallNone) continue;
        const CVector3 at = ball->GetPosition();
        // The defaults hold for z from 840 to 860 with y at or above -1600. Limits are exclusive,
        // so z = 850 and y = -1700 gives 2452 and 2451, while z = 840 with y = 0 keeps 2460 and
        // 2452.
        int priority = 2460, second = 2452;
        if (at.z < 840.0f) {
            priority = 2690;
            second = 2452;
        } else if (at.z > 860.0f) {
            priority = 2430;
            second = 2429;
        } else if (at.y < -1600.0f) {
            priority = 2452;
            second = 2451;
        }
        ball->SetDrawPriority(priority);
        if (CActor* actor = ball->BallActor()) actor->mDrawPriority = uint32_t(second);
    }
}

void CPBTableBrenfallow::FollowPlungerPlane() {
    if (!mPlungerBall || !mPlungerPlane) return;
    // The plane is at rest when the ball's y is -3123; a ball at -3000 moves it by 123 along y.
    // ShowLaunch must have set the ball first.
    mPlungerPlaneOffset = mPlungerBall->GetPosition().y + 3123.0f;
    PBActor_MoveTo(mPlungerPlane->GetActor(),
                   {mPlungerPlaneRest.x, mPlungerPlaneRest.y + mPlungerPlaneOffset, mPlungerPlaneRest.z});
}

int CPBTableBrenfallow::Update() {
    using namespace brenfallow;
    StepPlasticsFade();
    // Qualified, so this goes to CPBTable and not to the direct base class. The result is kept
    // because display and lamp shows are still stepped on a frame where it is 0.
    const int running = CPBTable::Update();
    ShowScoreDisplay();
    ShowMessages();
    StepLampShow(mShowA, 65, false);
    StepLampShow(mShowB, 77, true);
    StepLampBlinkers();
    if (!running) return 0;
    StepRules();
    OrderBallDrawing();
    FollowPlungerPlane();
    int multiplier = 0;
    // The highest lit lamp wins: 39 gives 4, 36 gives 1 and none gives 0, which stays within the
    // five pictures.
    for (int lamp = 39; lamp >= 36 && multiplier == 0; --lamp)
        if (IsLampOn(lamp)) multiplier = lamp - 35;
    mMultiplierPicture = static_cast<BitmapHeader*>(LoadResource(kMultiplierPictures[multiplier]));
    mMultiplierQuad.bitmap = mMultiplierPicture;
    StepJackpotMusic();
    // Both counters are updated ahead of FollowGameState, so any ShowsState query made from there
    // uses this frame's lamps.
    mTiltLampFrames = IsLampOn(1) ? mTiltLampFrames + 1 : 0;
    mGameLampDarkFrames = IsLampOn(0) ? 0 : mGameLampDarkFrames + 1;
    FollowGameState();
    CheckForGoals(-1);
    return 1;
}
