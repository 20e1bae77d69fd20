/*
 * Scores a table whose rules are kept in its lamps, two saucer timers and one sound flag.
 * SetSwitch exchanges two lamps, then hands each closing to Rule, which scores, lights lamps,
 * pulses solenoids or starts a sound. Lamps lit by one switch raise what another pays, so the
 * order of lamp changes and points matters. A saucer catch arms a delay; Update fires the eject
 * solenoid when it runs out and then steps the ball cycle.
 */
#include "tables/nonrom/Quenly.h"

#include "gui/GuiPlatformServices.h"
#include "platform/CSoundManager.h"
#include "table/CPBPlayerInfo.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/TableForms.h"

#include <cinttypes>
#include <cstdio>

namespace quenly {

QuenlyEffectPlayer gEffectPlayer = nullptr;

int PlayOnEffectVoice(RSID rsid) {
    if (gEffectPlayer) return gEffectPlayer(rsid);
    CSoundManager* sounds = TableSound_GetManager();
    return sounds ? sounds->PlayEffectVoice(rsid, 1, TableSound_OnReelSoundDone) : 0;
}

// The longest 64-bit score has 20 digits, so the 32 characters in DebugDraw hold it with its
// ending zero; a shorter buffer gets the text cut to fit.
void ScoreText(uint64_t score, char* out, int size) {
    std::snprintf(out, size_t(size), "%" PRIu64, score);
}

const ReelTableProfile kProfile = {
    kTableId, "CPBTableQuenly", kReelRowsHigh, 0, 0, nullptr, nullptr, 0,
};

} // namespace quenly

void Quenly_SetEffectPlayer(QuenlyEffectPlayer player) {
    quenly::gEffectPlayer = player;
}

CPBTableQuenly::CPBTableQuenly(int tableId) : CPBReelTable(tableId, quenly::kProfile) {}

CPBTableQuenly::~CPBTableQuenly() {
    TableSound_SetPendingDone(nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Switches
// ---------------------------------------------------------------------------------------------

int CPBTableQuenly::SetSwitch(int switchNumber, int closed) {
    if (closed == 1) {
        // The two lamps change before Rule runs, so a saucer pays by the state after the exchange.
        // A new game lights 18 alone: if switch 15 closes first, 18 has just gone out and saucer
        // one pays 500,000.
        ToggleLamp(0, 18);
        ToggleLamp(0, 17);
        Rule(switchNumber);
    }
    return CPBTable::SetSwitch(switchNumber, closed);
}

void CPBTableQuenly::Rule(int w) {
    using namespace quenly;
    switch (w) {
    case 1:
    case 2:
        PulseSolenoid(w + 1);
        break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: {
        // The lamp that makes the switch worth 100,000.
        static const int kLamps[6] = {26, 27, 22, 24, 23, 25};
        // Entry 0 belongs to switch 3. Switch 6 reads entry 3, lamp 24, which TopLamp lights from
        // switch 20.
        AddPoints(Lit(kLamps[w - 3]) ? 100000 : 10000);
        PulseSolenoid(w + 1);
        break;
    }
    case 9:
        PlaySwitchSound(kSoundLadder, 1);
        AddPoints(50000);
        LadderStep(5, 6, 7, 19, 26);
        break;
    case 11:
        PlaySwitchSound(kSoundLadder, 1);
        AddPoints(50000);
        LadderStep(8, 9, 10, 20, -1);
        break;
    case 13:
        PlaySwitchSound(kSoundLadder, 1);
        AddPoints(50000);
        LadderStep(11, 12, 13, 21, 27);
        break;
    case 10:
    case 12:
    case 14:
        PlaySwitchSound(kSoundSpinner, 0);
        break;
    case 15:
        Saucer(0, 18);
        break;
    case 16:
        Saucer(1, 17);
        break;
    case 17:
        TopLamp(1, 22);
        break;
    case 18:
        TopLamp(2, 23);
        break;
    case 19:
        TopLamp(3, 25);
        break;
    case 20:
        TopLamp(4, 24);
        break;
    default:
        break;
    }
}

void CPBTableQuenly::LadderStep(int a, int b, int c, int extraA, int extraB) {
    // Lights one step of the ladder at a time. The first step adds the extras (-1 stands for
    // none), and once 5, 8 and 11 are all lit it also lights 15 and 16; otherwise those wait for a
    // third step. A full ladder changes nothing.
    if (Out(a)) {
        LampOn(0, a);
        LampOn(0, extraA);
        if (extraB >= 0) LampOn(0, extraB);
        if (Lit(5) && Lit(8) && Lit(11)) {
            LampOn(0, 15);
            LampOn(0, 16);
        }
    } else if (Out(b)) {
        LampOn(0, b);
    } else if (Out(c)) {
        LampOn(0, c);
        LampOn(0, 15);
        LampOn(0, 16);
    }
}

void CPBTableQuenly::TopLamp(int top, int partner) {
    PlaySwitchSound(quenly::kSoundTopLamp, 0);
    AddPoints(100000);
    // A dark lamp still gives points and sound; a lit one is exchanged for its partner. The fourth
    // exchange lights lamp 0, which lasts until the ball drains.
    if (!Lit(top)) return;
    LampOn(0, partner);
    LampOff(0, top);
    if (Out(1) && Out(2) && Out(3) && Out(4)) LampOn(0, 0);
}

void CPBTableQuenly::Saucer(int which, int alternateLamp) {
    AddPoints(Lit(alternateLamp) ? 1000000 : 500000);
    if (Lit(15)) CollectLadders();
    mSaucerDelay[which] = quenly::kSaucerDelayMs;
}

void CPBTableQuenly::CollectLadders() {
    // Adds no points; it clears the nine ladder lamps so that they can be climbed again. Extras
    // such as 19 and 26 stay lit.
    LampOff(0, 15);
    LampOff(0, 16);
    for (int lamp = 5; lamp <= 13; ++lamp) LampOff(0, lamp);
}

int CPBTableQuenly::PlaySwitchSound(RSID rsid, int held) {
    // A held sound refuses new ones until OnSwitchSoundDone clears the flag.
    if (mVoiceHeld) return 0;
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopAll();
    TableSound_SetPendingDone(this, OnSwitchSoundDone);
    if (!quenly::PlayOnEffectVoice(rsid)) {
        // Nothing plays, so no end will come to release a held sound.
        TableSound_SetPendingDone(nullptr, nullptr);
        return 0;
    }
    mVoiceHeld = held;
    return 1;
}

int CPBTableQuenly::OnSwitchSoundDone(void* table) {
    if (table) static_cast<CPBTableQuenly*>(table)->mVoiceHeld = 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The frame and the ball cycle
// ---------------------------------------------------------------------------------------------

int CPBTableQuenly::Update() {
    using namespace quenly;
    if (!CPBTable::Update()) return 0;
    StepReleaseTimers(1, 11);
    static const int kSaucerSolenoids[2] = {kSolSaucerOne, kSolSaucerTwo};
    for (int i = 0; i < 2; ++i)
        if (CountDown(mSaucerDelay[i])) {
            // StepReleaseTimers has already run, so the release time set here starts counting on
            // the next frame.
            OnSolenoid(kSaucerSolenoids[i], 1);
            mRelease[kSaucerSolenoids[i]] = kReelPulseMs;
        }
    StepGameState();
    return 1;
}

int CPBTableQuenly::DebugDraw() {
    GuiPlatform::Font_SetStyle(GuiPlatform::DefaultTextStyle());
    GuiPlatform::Font_Printf(100, 60, "%s", "Score: ");
    char text[32];
    quenly::ScoreText(CurrentScore(), text, int(sizeof text));
    GuiPlatform::Font_Printf(300, 60, "%s", text);
    CPBTable::DebugDraw();
    return 1;
}

int CPBTableQuenly::Init() {
    return TableForm_InitNormalised(this);
}

int CPBTableQuenly::StartNewGame(int start) {
    CPBTable::StartNewGame(start);
    Cabinet_ArmCoinPulses(gNumPlayers);
    // Saving and restoring a player does nothing here, so lamps pass from ball to ball and player
    // to player until a new game sets the starting pattern.
    for (int lamp = 0; lamp <= 27; ++lamp) LampOff(0, lamp);
    for (int lamp : {1, 2, 3, 4, 18}) LampOn(0, lamp);
    mGameState = kPBGameSetUp;
    return 1;
}

int CPBTableQuenly::GameOver(int value) {
    return TableForm_GameOverRules(this, value);
}

int CPBTableQuenly::BeginBall(int) {
    return LaunchNextBall(nullptr);
}

int CPBTableQuenly::OnBallDrained(CPBBallBase*) {
    if (Lit(0)) LampOff(0, 0);
    return DrainToBallEnd();
}
