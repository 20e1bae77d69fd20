#pragma once

#include "tables/common/DotPictures.h"
#include "tables/common/WpcTable.h"

// Table 72: the machine's fourth ball waits in the right scoop at every game start, three magnet
// strengths counted from the machine's solenoid writes feed the magnet toys, two attract-mode
// screens are replaced by a stored picture, the match and the free-play screen end the game, and
// ten goals. Its toys: YsolvaneToys.h.
class CPBTableYsolvane : public CPBWpcTable {
public:
    explicit CPBTableYsolvane(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Update() override;
    int OnInit() override;
    void OnNewGame() override;
    void OnFrame() override;
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    int DrawHud() override;
    int OnSolenoid(int solenoid, int state) override;
    int GetTrackedBall() override;
    int EndGame(int quiet) override;
    int FilterSoundCommand(int command) override;

    // PlaceBallInRightScoopTrap: the trap-ball form's placing.
    int PlaceBallInRightScoopTrap() { return PlaceTrapBall(); }

    // The attract-screen replacement of one frame (DrawHud's): its state step and, where it says
    // so, the program's promotion screen copied over the display. 1 when it copied.
    int ReplaceAttractScreen();

    // The goal pictures: super jackpot, jackpot, the maker's words, thirty million. Picture gives
    // our own drawings; the package's own stand in for them when it holds them (the profile's
    // pictures in this order).
    enum PictureId { kSuperJackpot, kJackpot, kMaker, kThirtyMillion, kPictures };
    static const DotPicture& Picture(PictureId which);

    // The solenoid writes of this frame's machine step that had magnet 0, 1 or 2 on (the magnet
    // pulse hook counts them; cleared at the start of each update).
    int32_t mMagnetBoost[3] = {};
    int32_t mMatchSeen = 0;
    int32_t mScreenState = 0; // 0, 10, 11, 20, 21, 100
    int32_t mScreenHold = 0;  // frames left in state 100
    int32_t mTrackedBall = -1;
};
