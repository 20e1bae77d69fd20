#pragma once

// Brenfallow (table 63): a System 80 machine with six-digit displays and a playfield on three
// levels. The machine keeps score, lamps and balls; the table swallows the machine's sound commands
// and plays its own music (three voices that follow the ball's level, the multiball and the
// jackpot) and samples, drives two five-lamp show banks and single lamps the machine lacks,
// extends the score display to eight digits and writes two messages on it, runs a two-ball
// multiball with a lock, a jackpot figure and a hit counter, and awards ten goals.
// Brenfallow.cpp: the class, the display and the lamp shows; BrenfallowRules.cpp: switches,
// drains, music and goals; BrenfallowToys.cpp: the lid, the trap slow, the direction triggers,
// the two figures and the two playfield displays (the tube and doors are shared).

#include "engine/ResourceArchive.h"
#include "engine/Vector.h"
#include "platform/FrameTiming.h"
#include "tables/common/GottliebTable.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBUnique;
struct VoiceRecord;

namespace brenfallow {

constexpr int kLampShowEvents = 26;
constexpr int kSwitchHoldoffs = 128;
constexpr int kSolenoidHoldoffs = 64;

// A lamp-show bank: five lamps from `firstLamp`.
struct ShowBank {
    int32_t time; // ms
    int32_t step;
    int32_t count;  // frames to the next step
    int32_t period; // frames a step
    int32_t pattern;
};

// The music: the main theme, the upper and lower levels' tunes, the multiball's and the jackpot's.
constexpr RSID kMainTheme = 0x108C0005, kUpperTheme = 0x108C000B, kLowerTheme = 0x108C0006,
               kMultiballTheme = 0x108C004A, kJackpotTheme = 0x108C004B;
// The player's music volume in percent (100 without a sound manager).
int MusicVolume();

// The music states.
enum : int32_t { kMusicMiddle = 0, kMusicUpper = 1, kMusicLower = 2, kMusicMultiball = 3, kMusicJackpot = 4 };

// The segment code of a digit (0..9) and the digit of a code (-1 for any other).
uint16_t DigitCode(int digit);

// ---- Toys ----
struct LidState {
    float openSpeed;
    float closeSpeed;
    float offset;
    float maxOffset;
    float restY;
    int32_t state; // 0 closed, 1 closing, 2 open, 3 opening
};
struct TrapSlowState {
    CPBBall* balls[2];
    int32_t count;
    float cap;
    float cap2;
    CPBUnique* trapDoor; // the "TrapDoor" toy (null: the door counts as closed)
};
struct DirectionTriggerState {
    int32_t holdoff; // ms
    int32_t direction;
    int32_t kind;
};
struct FigureState {
    float baseZ;
    float lift;
    float maxLift;
    int32_t liftState; // 0 down, 1 lowering, 2 up, 3 rising
    float liftSpeed;
    CQuaternion restRot;
    CQuaternion rot;
    CVector3 tilt;
    CVector3 tiltSpeed;
    float damping;
    float stiffness;
    float maxSwing;
    float speedScale;
    int32_t hitFlash;
    int32_t lampMode; // the mode the figure's lamp shows
    int32_t jackpotBlink;
    CPBTableObject* bumper;
    CVector3 bumperRest;
    int32_t ballHoldoff[2];
    int32_t worvel;
    CActor* actor;
};

int LidSet(CPBUnique* toy);
int TrapSlowSet(CPBUnique* toy);
int DirectionTriggerSet(CPBUnique* toy);
int MardleSet(CPBUnique* toy);
int WorvelSet(CPBUnique* toy);
int ScoreDisplaySet(CPBUnique* toy);
int CounterDisplaySet(CPBUnique* toy);

} // namespace brenfallow

class CPBTableBrenfallow : public CPBGottliebTable {
public:
    explicit CPBTableBrenfallow(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();
    int StateShow(int kind, RomStateShow* show) const override;
    ~CPBTableBrenfallow() override;

    // ---- The class (Brenfallow.cpp) ----
    int OnInit() override;
    int Shutdown() override;
    void OnNewGame() override;
    int EndGame(int quiet) override;
    void ResetOwnGoals() override;
    int ShowsState(int kind) override;
    int FilterFlipperButtons(int* left, int* right, int* left2, int* right2) override;
    int OnEmulatorStep() override;
    int OnSolenoid(int solenoid, int state) override;
    int LaunchBall(CPBBallBase* ball) override;
    int GetTrackedBall() override;
    float GetLightLevel(int kind, int index) override;
    int FilterSoundCommand(int command) override;
    int DrawHudExtras() override;
    int Update() override;

    // The switch's "SoundTriggerSw" list, unless its hold-off runs: 1 when a sound was started.
    int PlaySwitchSound(int switchNumber);
    void PlayRandomSound(const PBSoundTriggerList& list);
    // Lamp-show event 0..25; any other number changes nothing.
    void StartLampShow(int event);
    void StepLampShow(brenfallow::ShowBank& bank, int firstLamp, bool bankB);
    void SetPlasticsFade(int direction);
    // The machine's sound byte: swallowed (1), the table plays its own sounds.
    static int SwallowSoundByte(int command);

    // ---- Rules, music and goals (BrenfallowRules.cpp) ----
    int SetSwitch(int switchNumber, int closed) override;
    int OnBallDrained(CPBBallBase* ball) override;
    void CheckForGoals(int argument) override;
    void StepRules();
    void StepJackpotMusic();
    void SetMusicState(int state);
    int EnterLowerMusic();
    int CountWorvelHit();
    int StartSecondBall();
    // The ball the lock's second ball is: one beyond the trough's, else the trough's next.
    CPBBallBase* SpareBall();
    // The ball a multiball's end takes out of play, when the second ball came from the trough,
    // goes back to the place it left there: its switch closes again and the machine, which served
    // one ball, counts its trough as before the multiball and sees no drain. 0 when no ball is
    // owed to the trough (or it has no room).
    int ReturnToTrough(CPBBallBase* ball);
    // The plunger plane at rest following the ball, and the LAUNCH BALL message.
    void ShowLaunch(CPBBallBase* ball);
    int AddScore(uint32_t points);
    // The bonus display (row 2, positions 8..13) times the multiplier lamps.
    uint64_t BonusValue() const;
    bool TargetsDown(int first, int count) const;

    CPBTableObject* mDropTargets[9] = {};
    int32_t mTiltLampFrames = 0;
    int32_t mGameLampDarkFrames = 0;
    int32_t mPlasticsFadeDir = 0;
    int32_t mPlasticsFadeTime = 0;
    float mPlasticsLevel[2] = {};
    int32_t mSwitchSoundHoldoff[brenfallow::kSwitchHoldoffs] = {};
    int32_t mSolenoidSoundHoldoff[brenfallow::kSolenoidHoldoffs] = {};
    int32_t mLampShowEvent = 0;
    brenfallow::ShowBank mShowA = {}, mShowB = {};
    int32_t mShowFired[brenfallow::kLampShowEvents] = {};
    int32_t mExitSoundOn = 1;
    int32_t mMusicState = 0;
    int32_t mMultiballStage = 0;
    int32_t mBallsFromTrough = 0; // second balls the trough gave that a multiball's end owes it
    int32_t mMultiballStartFrames = 0;
    int32_t mLamp71BlinkTime = 0, mLamp71BlinkCount = 0;
    int32_t mSequenceStep = 0;
    int32_t mMultiballActive = 0;
    int32_t mLowerBalls = 0;
    int32_t mLamp72On = 0;
    int32_t mBankBBlinkCount = 10, mBankBRunning = 0;
    int32_t mMardleLit = 0;
    int32_t mLampSetBlink = 0;
    int32_t mWorvelCount = 0, mWorvelTarget = 5;
    int32_t mMardleCount = 5, mMardleTarget = 5;
    int32_t mTopCalloutDone = 0;
    int32_t mMessage = 0, mMessageBlink = 0;
    int32_t mMardleFlashTime = 0;
    int32_t mJackpotTextBlink = 0;
    CPBTableObject* mPlungerPlane = nullptr; // the "PlungerPlane" object
    CVector3 mPlungerPlaneRest = {};
    float mPlungerPlaneOffset = 0.0f;
    CPBBallBase* mPlungerBall = nullptr;
    VoiceRecord* mMusic[3] = {};
    BitmapHeader* mMultiplierPicture = nullptr;
    BitmapQuad mMultiplierQuad = {};
    int32_t mJackpotMusicDelay = 0;
    int32_t mFlipperFilterCalls = 0;

private:
    void StepPlasticsFade();
    void ShowScoreDisplay();
    void ShowMessages();
    void StepLampBlinkers();
    void OrderBallDrawing();
    void FollowPlungerPlane();
    void ShowObject(const char* name, int visible);
    void PlayMusic(int voice, RSID sound, int percent);
};
