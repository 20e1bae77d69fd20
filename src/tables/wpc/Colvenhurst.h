#pragma once

#include "tables/common/DotPictures.h"
#include "tables/common/WpcTable.h"

#include <array>

class CPBBall;

// Table 52: a three-reel slot machine on the playfield (its reels step with the ROM's solenoid
// writes and sound while they turn), a trough trap that may keep one ball back through a new
// game, the machine's contact page replaced by a page of the table's own on the display, its
// high-score initials and their checksum written into the machine, two sound commands that play
// another command's sample from later on, a sound reply script and ten goals from the display
// text, a lamp and the end-of-ball bonus. Its toys: ColvenhurstToys.h.
class CPBTableColvenhurst : public CPBWpcTable {
public:
    explicit CPBTableColvenhurst(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();
    ~CPBTableColvenhurst() override;

    int Update() override;
    int OnInit() override;
    int Shutdown() override;
    int DrawHud() override;
    int EndGame(int quiet) override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int ResetBalls(int value) override;
    int CanResetCamera() override;
    int FilterSoundCommand(int command) override;

    // The initials and checksum the table writes into the machine's memory.
    static void WriteMachineBytes();
    // The machine's contact page replaced by the table's page (1 when it was).
    int ReplaceContactPage();
    // Our own drawings of the contact page and of the table's page (the package's own stand in
    // for them when it holds them).
    static const DotPicture& ContactPage();
    static const DotShades& ReplacementPage();
    // The reply script's steps.
    static const SoundEventStep* ReplySteps(int* count);
    // The ball the trough trap holds; null for none.
    CPBBall* TroughTrapBall() const;

    std::array<int32_t, 3> mReelMoved = {};
    std::array<int32_t, 3> mReelMovedPrev = {};
    int32_t mBetRed = 0;
    WpcReplyScript mSoundScript;
};
