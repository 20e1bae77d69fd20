#pragma once

// Quenly (table 35): three three-lamp ladders with their collect lamps, four top lamps, two
// saucers that eject a second after the catch, alternate lamps exchanged by every switch, one
// switch sound at a time on the effect voice (a held one is never cut off) and the score as a
// line of text. Its lamps are table-wide, not per player, and it has no toys.

#include "tables/common/ReelTable.h"

namespace quenly {

constexpr int kTableId = 35;
constexpr RSID kSoundLadder = (RSID(0x0B8E) << 16) | 0x25; // switches 9, 11, 13 (held)
constexpr RSID kSoundSpinner = (RSID(0x0B8E) << 16) | 0x24; // switches 10, 12, 14
constexpr RSID kSoundTopLamp = (RSID(0x0B8E) << 16) | 0x02; // switches 17 to 20
constexpr int kSaucerDelayMs = 1000;
constexpr int kSolSaucerOne = 10;
constexpr int kSolSaucerTwo = 11;

// "Score: " and the whole score in decimal, as the score line prints them.
void ScoreText(uint64_t score, char* out, int size);

} // namespace quenly

class CPBTableQuenly : public CPBReelTable {
public:
    explicit CPBTableQuenly(int tableId = quenly::kTableId);
    // A switch sound still playing keeps no registration with a table that is gone.
    ~CPBTableQuenly() override;

    int Update() override;
    int DebugDraw() override;
    int Init() override;
    int Shutdown() override { return 1; }
    int StartNewGame(int start) override;
    int GameOver(int value) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int SavePlayerState(int) override { return 1; }
    int RestorePlayerState(int) override { return 1; }
    int BeginBall(int value) override;
    // No tilt test of its own: lamps and sounds change also while tilted, only the points are lost.
    int SetSwitch(int switchNumber, int closed) override;
    // The core's light levels (the rules-in-code form is not taken).
    float GetLightLevel(int kind, int index) override { return CPBTable::GetLightLevel(kind, index); }
    int BallChangeReady() override { return 1; }

    // ---- Rules ----
    void AddPoints(int32_t points) { HudAddScore(points); }
    void CollectLadders();
    // Answers 0 when it plays nothing (a held sound is playing, or the sound could not start).
    int PlaySwitchSound(RSID rsid, int held);
    static int OnSwitchSoundDone(void* table);

    bool Lit(int lamp) { return GetLampMode(0, lamp) == 1; }
    bool Out(int lamp) { return GetLampMode(0, lamp) == 0; }

    // ---- Members ----
    int32_t mSaucerDelay[2] = {}; // ms until saucer one (solenoid 10) and two (11) eject
    int32_t mVoiceHeld = 0;

private:
    void Rule(int switchNumber);
    // The ladder of lamps a, b, c: the first lamp with its extras, then b, then c with the
    // collect lamps.
    void LadderStep(int a, int b, int c, int extraA, int extraB);
    void TopLamp(int top, int partner);
    void Saucer(int which, int alternateLamp);
};

// The player of the effect voice (tests put their own in; null restores the sound manager's).
using QuenlyEffectPlayer = int (*)(RSID rsid);
void Quenly_SetEffectPlayer(QuenlyEffectPlayer player);
