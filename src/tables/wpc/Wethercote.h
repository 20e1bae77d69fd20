#pragma once

#include "tables/common/DotPictures.h"
#include "tables/common/TableMirror.h"
#include "tables/common/WpcTable.h"

#include <cstdint>

// Table 18: a mirror on the playfield, drawn with its reflected parts and balls before the scene
// (TableMirror.h); ten goals from sound commands and the command history, display texts, lamp 76
// and the REPLAY picture; a detector of its own (a tilt latch that defaces the stale tilt text,
// initials from a text or from a sound after "GREAT SCORE", game over from "OVER", also in attract
// mode); a sound filter that starts the ambient loop after command 7 and drops the start sounds of
// added players. Its toys: WethercoteToys.h.
class CPBTableWethercote : public CPBWpcTable {
public:
    explicit CPBTableWethercote(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnNewGame() override;
    void OnFrame() override;
    int RenderExtra() override;
    void FollowGameState() override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;

    // The sample of command 7 ended: the ambient loop.
    static void StartAmbientLoop(int command);
    // Our own drawing of the display's REPLAY picture (the word in large letters); the package's own
    // stands in for it when it holds it.
    static const DotPicture& ReplayPicture();

    TableMirror mMirror;
    int32_t mTiltLatch = 0;
    int32_t mLamp76Updates = 0;
    int32_t mInitialsCountdown = 0;
};
