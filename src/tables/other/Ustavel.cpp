/*
 * Adapts the shared other-board table to a machine with two magnets, zones where balls rest, and
 * speech built from numbers in the board's memory. Sound commands pass through FilterSoundCommand,
 * which refuses, cycles or replaces them and keeps its state in the global gUstavelSpeech; OnFrame
 * releases the speech lock. The magnet port hook drives the magnets and leaves a flag that
 * UpdateLightLevels uses for a flasher. CheckForGoals takes single events and polls, with lamp
 * windows set in one poll and used by later events.
 */
#include "tables/other/Ustavel.h"

#include "boards/Sys7Board.h"
#include "engine/Vector.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBBall.h"
#include "platform/FrameTiming.h"
#include "table/TableGlobals.h"
#include "tables/common/BallToys.h"

#include <algorithm>

UstavelSpeech gUstavelSpeech = {0, 0, 0x4F, -1};

namespace ustavel {

constexpr RSID kPackage = 0x080B;
constexpr BoardModuleHooks kHooks = {{nullptr, CPBTableUstavel::OnMagnetPortWrite, nullptr, nullptr}, nullptr, nullptr, nullptr, nullptr};

// The speech, the music and the cycled commands on their channels.
void PatchRows() {
    // FilterSoundCommand treats channel 2 as speech, so the channel given here decides which
    // commands block others and silence channel 1. A row that does not exist is skipped.
    for (int command : {0x0B, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26})
        if (EmuSoundCommand* row = RomTable_SoundRow(command)) row->Channel = 2;
    if (EmuSoundCommand* row = RomTable_SoundRow(0x0D)) row->Channel = 1;
    if (EmuSoundCommand* row = RomTable_SoundRow(0x0E)) row->Channel = 3;
}

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableUstavel",
            .tableId = 3,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 4),
            .emuSamples = 2064,
            .defaultNvram = RomRsid(kPackage, 5),
            .freeCam = &kFreeCamB,
            .flasherSmoothing = 1,
            .boardHooks = &kHooks,
            .patchSoundRows = PatchRows,
            .switchGoals = 1,
            .addPlayers = 1},
    .detector = kDetectLamps,
    .lamps = {.tilt = 2, .gameOver = 3},
    .forms = kOtherPlayersHook,
    .presses = {.firstDelay = 30, .gaps = {180, 90, 90}, .length = 150},
};

constexpr RSID kKnockerSound = RomRsid(0x080E, 1);
constexpr RSID kBackglassTexture = RomRsid(0x0807, 0x95);
constexpr int kKnockerSolenoid = 15, kPortFlasher = 10;
constexpr int kSpeechCommand = 0x14;
constexpr int32_t kSpeechLockUpdates = 60;
constexpr uint32_t kSpeechPackage = 0x080D;
// The bases lie 49 apart, one sample for each number from 1 to 49 that SpokenNumber can give.
constexpr int kSpeechBases[5] = {0x5D, 0x8E, 0xBF, 0xF0, 0x121};
constexpr int kRandomCommands[8] = {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x0A};
constexpr CVector3 kZones[2] = {{-779.5f, 2410.9f, 172.9f}, {-837.1f, 2208.6f, 172.9f}};
// The square of a radius of 207, so that InRestZone can compare without a square root.
constexpr float kZoneRadiusSq = 42849.0f;
constexpr int32_t kLampWindowMs = 400;

// The highest set bit among bits top .. low of a byte, -1 when none.
int HighestBit(uint8_t value, int top, int low) {
    for (int b = top; b >= low; --b)
        if ((value >> b) & 1) return b;
    return -1;
}

// The spoken number of the machine's RAM (its voice 0 to 4 in *voice); 0 when it says none.
int SpokenNumber(int* voice) {
    const uint8_t* ram = Sys7_Board.Memory + 0x1000;
    const uint8_t d = ram[0x17], e = ram[0x16], f = ram[0x15];
    const int voiceBit = HighestBit(d, 7, 4);
    *voice = voiceBit >= 0 ? voiceBit - 3 : 0;
    const int tensBit = HighestBit(d, 3, 0);
    const int tens = tensBit >= 0 ? 10 * (tensBit + 1) : 0;
    // Bits 0 to 7 of e stand for units 2 to 9. The unit 1 sits in the top bit of f and is looked
    // at only when e is zero.
    const int units = e == 0 ? ((f & 0x80) ? 1 : 0) : 2 + HighestBit(e, 7, 0);
    return tens + units;
}

bool AllLit(int first, int last) {
    for (int lamp = first; lamp <= last; ++lamp)
        if (!CPBTable::IsLampOn(lamp)) return false;
    return true;
}

void CountDown(int32_t& ms) {
    if (ms > 0) ms = std::max(0, ms - gFrameTimeMs);
}

} // namespace ustavel

CPBTableUstavel::CPBTableUstavel(int) : CPBOtherBoardTable(ustavel::kProfile) {
    // The speech state is global and outlives a table, so each new one starts it afresh.
    gUstavelSpeech.Reset();
}

const RomTableProfile& CPBTableUstavel::Profile() {
    return ustavel::kProfile.rom;
}

bool CPBTableUstavel::InRestZone(const CPBBallBase* ball) {
    if (!ball) return false;
    const CVector3 p = ball->GetPosition();
    for (const CVector3& centre : ustavel::kZones) {
        const CVector3 d = p - centre;
        if (d.Dot(d) < ustavel::kZoneRadiusSq) return true;
    }
    return false;
}

// Bit 0 works magnet B and bit 1 magnet A, so 0x06 switches A on and B off and leaves the flag at
// 4. The hook is static and finds its table through gCurrentTable, doing nothing if that is of
// another class.
void CPBTableUstavel::OnMagnetPortWrite(int value) {
    auto* table = dynamic_cast<CPBTableUstavel*>(gCurrentTable);
    if (!table) return;
    if (table->mMagnetB) table->mMagnetB->OnSolenoid(value & 1, 9);
    if (table->mMagnetA) table->mMagnetA->OnSolenoid((value >> 1) & 1, 10);
    table->mPortFlag = value & 4;
}

int CPBTableUstavel::OnInit() {
    mMagnetA = FindObject("MagnetA");
    mMagnetB = FindObject("MagnetB");
    SetObjectTexture("Cabinet_Backglass", 0, ustavel::kBackglassTexture);
    return 1;
}

int CPBTableUstavel::Update() {
    mKnocker.Step();
    return CPBOtherBoardTable::Update();
}

void CPBTableUstavel::OnFrame() {
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        auto* ball = dynamic_cast<CPBBall*>(mBalls[i]);
        // Called for each ball in play with either answer, so a ball that has left the zone is
        // reported too.
        if (ball && ball->mState == kPBBallInPlay) BallToys_RestInZone(ball, InRestZone(ball));
    }
    UstavelSpeech& s = gUstavelSpeech;
    // The lock ends after 60 updates without another speech command, since each one that arrives
    // meanwhile sets the count back to 0.
    if (s.locked && ++s.lockUpdates >= ustavel::kSpeechLockUpdates) s.locked = s.lockUpdates = 0;
}

int CPBTableUstavel::GameOver(int value) {
    mKnocker.Stop();
    return CPBOtherBoardTable::GameOver(value);
}

int CPBTableUstavel::OnBallDrained(CPBBallBase*) {
    return CPBOtherBoardTable::OnBallDrained(nullptr);
}

int CPBTableUstavel::OnSolenoid(int solenoid, int state) {
    if (solenoid == ustavel::kKnockerSolenoid) mKnocker.OnSolenoid(state, ustavel::kKnockerSound);
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

// Balls resting in a zone do not count, and mOneBallHeld takes off one more: three in play with
// one resting and the flag set give 1. Goals 0 and 5 depend on this count.
int CPBTableUstavel::CountActiveBalls() {
    int n = 0;
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i] && mBalls[i]->mState == kPBBallInPlay && !InRestZone(mBalls[i])) ++n;
    return mOneBallHeld ? n - 1 : n;
}

int CPBTableUstavel::GetTrackedBall() {
    return TrackBall(
        [this](int slot) {
            const CPBBallBase* ball = mBalls[slot];
            // A resting ball is reported as held, not free, in line with CountActiveBalls leaving
            // it out.
            if (ball->mState == kPBBallInPlay) return InRestZone(ball) ? kRomBallHeld : kRomBallFree;
            return ball->mState == kPBBallTrapping || ball->mState == kPBBallCaptive ? kRomBallHeld : kRomBallOut;
        },
        2, true, &mTrackedBall);
}

int CPBTableUstavel::FilterSoundCommand(int command) {
    using namespace ustavel;
    UstavelSpeech& s = gUstavelSpeech;
    const EmuSoundChannel& speech = Emu_SoundChannels[2];
    // Comes first so that a command refused during speech does not use up a step of the cycles
    // below. Only 0x0C gets through.
    if (speech.Command != 0 && !speech.Stopped && command != 0x0C) return -1;
    int answer = command;
    switch (command) {
    case 0x0B:
        answer = kRandomCommands[RandomRange(0, 7)];
        break;
    case 0x0C:
        // The next 0x0E then starts again from 0x50.
        s.cycle0E = -1;
        break;
    case 0x0D:
        s.cycle0D = (s.cycle0D + 1) % 32;
        // Runs through 0x30 to 0x4F and starts over.
        answer = 0x30 + s.cycle0D;
        break;
    case 0x0E:
        ++s.cycle0E;
        // Climbs by one with each command, reaches 0x6A on the 27th and stays there until 0x0C
        // starts it over.
        answer = std::min(0x50 + s.cycle0E, 0x6A);
        Emu_StopSoundChannel(1);
        break;
    case kSpeechCommand: {
        if (s.locked) {
            s.lockUpdates = 0;
            return -1;
        }
        int voice = 0;
        const int n = SpokenNumber(&voice);
        // A RAM that says no number has nothing to speak.
        if (n <= 0) return -1;
        if (EmuSoundCommand* row = RomTable_SoundRow(kSpeechCommand))
            row->Sample = RSID((kSpeechPackage << 16) + uint32_t(kSpeechBases[voice] + n - 1));
        // Set only once a number was found, so an attempt with nothing to say does not block the
        // next one.
        s.locked = 1;
        break;
    }
    default:
        break;
    }
    // A command of the speech channel gives the music back its volume and clears channel 1.
    if (const EmuSoundCommand* row = RomTable_SoundRow(answer); row && row->Channel == 2) {
        // The row belongs to the answer, not the incoming command: a 0x0B that became 0x23 is
        // judged by the channel of 0x23.
        Emu_RestoreDuckedVolume(1);
        Emu_StopSoundChannel(1);
    }
    return answer;
}

int CPBTableUstavel::UpdateLightLevels() {
    // Read before the base class updates the levels, because the old value is gone afterwards.
    const float before = mFlasherLevels[ustavel::kPortFlasher];
    CPBOtherBoardTable::UpdateLightLevels();
    Sys7_PortFlasher(*this, ustavel::kPortFlasher, before, mPortFlag);
    return 1;
}

void CPBTableUstavel::CheckForGoals(int argument) {
    using namespace ustavel;
    if (argument >= 0) {
        // Lamp 13 need not be lit at this moment; having been seen lit within the last 400 ms is
        // enough.
        if (argument == 14 && mLamp13Ms > 0) Goal(1);
        if (argument == 23 && IsLampOn(22)) Goal(7);
        if (argument == 44 && IsLampOn(40)) Goal(6);
        if (argument == 13) {
            // The points add up until the goals are reset: ten hits at 2500 reach 25000, and so do
            // nine of them with 25 hits at 100.
            mSwitch13Points += mLamp12Ms > 0 ? 2500 : 100;
            if (mSwitch13Points >= 25000) Goal(3);
        }
        return;
    }
    const int player = mCurrentPlayer >= 0 && mCurrentPlayer < 4 ? mCurrentPlayer : 0;
    const uint64_t score = GetPlayerScore(player);
    if (score >= 1000000 && mPreviousScore < 1000000) Goal(4);
    if (score >= 2500000 && mPreviousScore < 2500000) Goal(9);
    mPreviousScore = score;
    const int balls = CountActiveBalls();
    if (balls == 3) Goal(5);
    if (balls == 2) Goal(0);
    // Each poll that sees the lamp lit refills its window, which carries a blinking lamp over its
    // dark phases.
    if (IsLampOn(13)) mLamp13Ms = kLampWindowMs;
    if (IsLampOn(12)) mLamp12Ms = kLampWindowMs;
    CountDown(mLamp13Ms);
    CountDown(mLamp12Ms);
    // Lamps held lit outside a lamp test (every lamp 0 to 59 lit).
    const bool lampTest = AllLit(0, 59);
    // Six polls in a row are needed, and a single one with a lamp dark or a lamp test running puts
    // the count back to 0. Goal 2 below works the same way.
    mHold8 = AllLit(47, 59) && !lampTest ? mHold8 + 1 : 0;
    if (mHold8 >= 6) Goal(8);
    mHold2 = AllLit(60, 63) && !lampTest ? mHold2 + 1 : 0;
    if (mHold2 >= 6) Goal(2);
}

void CPBTableUstavel::ResetOwnGoals() {
    gUstavelSpeech.Reset();
    mPreviousScore = 0;
    // Clearing the windows keeps a lamp seen before the reset from helping a goal after it.
    mLamp13Ms = mLamp12Ms = 0;
    mSwitch13Points = 0;
    mHold8 = mHold2 = 0;
}
