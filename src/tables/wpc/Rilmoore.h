#pragma once

#include "tables/common/DotPictures.h"
#include "tables/common/WpcTable.h"

// Table 53: the machine's fourth ball waits in the trap "Trap" at every game start, a sound reply
// script answers for the sound board with the music track it reports, channels and ducking of
// sound commands are corrected, a fixed record goes into the machine's memory, one attract-mode
// screen is replaced by the program's promotion screen, a camera for the shopping feature and a
// camera zone, and ten goals. Its toys: RilmooreToys.h.
class CPBTableRilmoore : public CPBWpcTable {
public:
    explicit CPBTableRilmoore(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Update() override;
    int OnInit() override;
    int Shutdown() override;
    void OnNewGame() override;
    void OnFrame() override;
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int DrawHud() override;
    int OnSolenoid(int solenoid, int state) override;
    int EndGame(int quiet) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;

    // PlaceBallInTrap: the trap-ball form's placing.
    int PlaceBallInTrap() { return PlaceTrapBall(); }
    // The fixed record in the machine's memory (initials and two bytes).
    static void WriteMemoryRecord();
    // The attract screen whose foot line is the stored strip is replaced by the promotion screen
    // (DrawHud's). 1 when it was.
    int ReplaceAttractScreen();
    // Our own drawing of the foot line of that screen (rows 25 to 31 are compared); the package's
    // own stands in for it when it holds it.
    static const DotPicture& BottomStrip();
    // The music code the sound board reports for a music command (0 for others).
    static int MusicCode(int command);
    // The reply script's steps (4006).
    static const SoundEventStep* ReplySteps(int* count);

    int32_t mShoppingCamera = 0;  // the feature camera that "SHOPPING" switched on
    int32_t mCameraZoneCount = 0; // updates in a row of the plunger camera without a ball in its zone
    WpcReplyScript mSoundScript;
};
