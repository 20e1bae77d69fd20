#pragma once

#include "tables/common/DotPictures.h"
#include "tables/common/WpcTable.h"

#include <array>
#include <vector>

// Table 42: a coin collection that lasts across games (each coin its toy delivers carries one of
// 26 kinds from a shuffled list and adds a token; the tokens pay for the one-player assault game
// that the table menu offers), two parking spheres whose balls hang out of the nudges and the
// camera, a feature camera for the vault and the wheel, a heads-up lamp board and a counter panel,
// a game end after the match, a sound reply script and ten goals. Its toys: JesmondaleToys.h.
class CPBTableJesmondale : public CPBWpcTable {
public:
    explicit CPBTableJesmondale(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();
    ~CPBTableJesmondale() override;

    int Update() override;
    int Init() override;
    int OnInit() override;
    int Shutdown() override;
    void OnNewGame() override;
    void OnFrame() override;
    void FollowGameState() override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int GameOver(int value) override;
    int EndGame(int quiet) override;
    int DrawHud() override;
    int DrawHudExtras() override;
    int OnSolenoid(int solenoid, int state) override;
    int SetFlipperButtons(int leftHeld, int rightHeld, int leftBeyond, int rightBeyond) override;
    int GetTrackedBall() override;
    int CanResetCamera() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;

    // The coin toy ended a coin's flight (CollectCoin): a token and the next kind of the list for the current
    // table (nothing while goals are blocked); all 26 kinds complete goal 8. 1.
    static int OnCoinCollected();
    // A new list of 250 coin kinds: kinds 1 to 25 ten times each, one entry made kind 0, shuffled.
    void ShuffleCoins();
    // A ball at that place rests in a parking sphere.
    static bool Parked(const CVector3& position);
    // Our own drawings of the goal pictures: the assault game's final score (A) and the hot card
    // (B); the package's own stand in for them when it holds them (the profile's pictures 0, 1).
    static const DotPicture& Picture(char which);
    // The reply script's steps (1098).
    static const SoundEventStep* ReplySteps(int* count);

    // A picture of the heads-up display and where it goes.
    struct HudQuad {
        RSID bitmap;
        float x, y, w, h;
    };
    // The lamp board on a screen of that size, against the layout's right edge and below its top
    // (lower in portrait): the board, then the marker of each lit lamp.
    static std::vector<HudQuad> BoardQuads(float screenW, float screenH, float right, float top, float boardW,
                                           float boardH, float markerW, float markerH);
    // The counter panel's glyphs (the panel itself first) for a panel at (x, y) scaled by t: the
    // tokens (at most 999: three digits) and the count of kinds collected out of 26.
    static std::vector<HudQuad> PanelQuads(int tokens, uint32_t kinds, float x, float y, float t, float panelW,
                                           float panelH);

    static constexpr int kCoinListSize = 250;

    uint32_t mCoinKinds = 0;
    int32_t mTokens = 0;
    std::array<uint8_t, kCoinListSize> mCoinList = {};
    int32_t mCoinListPos = 0;
    int32_t mFeatureCamera = 0;
    int32_t mTokenSwitchTimer = 0;
    WpcReplyScript mSoundScript;

private:
    void EndFeatureCamera();
    // System switch 15, which an assault game's start holds for ten updates.
    static void SetTokenSwitch(bool closed);
    void StoreCollection();
    void VaultSequence();
};

// The module's values: the assault game chosen (the table menu's start actions set and clear it),
// the match seen before the game end, and the ball the camera followed last.
struct JesmondaleModule {
    int32_t assaultGame = 0;
    int32_t matchShown = 0;
    int32_t trackedBall = -1;
    void Reset() { *this = {}; }
};
extern JesmondaleModule gJesmondale;
