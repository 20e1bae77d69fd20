#pragma once

#include "tables/common/DotPictures.h"
#include "tables/common/WpcTable.h"

#include <cstdint>

// Table 61, the machine the demo data runs with our own ROM program: the tilt comes from the
// machine's tilt sound, game over from the display text at 0x383 or from the music after "MATCH",
// initials from the text; ten goals from texts, two display pictures, three switch windows and
// sound commands. The machine starts from its reset, with no attract state or default NVRAM of
// the class's own. Its toys: BelvardineToys.h.
class CPBTableBelvardine : public CPBWpcTable {
public:
    explicit CPBTableBelvardine(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    int ShowsState(int kind) override; // the display-state detector
    int StateShow(int kind, RomStateShow* show) const override;
    void FollowGameState() override; // the display-state pass
    void CheckForGoals(int argument) override;
    int OnSoundCommand(int command) override;
    void ResetOwnGoals() override;
    int GetTrackedBall() override;

    // Picture A (the extra-ball frame, compared whole) and picture B (the title, rows 0 to 18).
    static const DotPicture& ExtraPicture();
    static const DotPicture& TitlePicture();

    int32_t mGameFlag = 0;    // the machine played its tilt sound
    int32_t mTrackedBall = -1;
    // The display-state pass: updates left after "MATCH", "MATCH" seen, the initials entry seen.
    int32_t mMatchCountdown = 0;
    int32_t mMatchSeen = 0;
    int32_t mInitialsState = 0;
};
