#pragma once

#include "platform/FrameTiming.h"
#include "tables/common/DotPictures.h"
#include "tables/common/WpcTable.h"

#include <vector>

// Table 82: the objects' light follows the third GI string, the backglass or the playfield
// cut-outs show by the screen setting, a strip of seven lamp images sits below the heads-up
// dot-matrix display, sixteen music commands are renumbered, the tilt is a sound command
// confirmed by a picture, game over and initials come in three languages (mixed case), and ten
// goals from texts, pictures, two switches and the ball count. Its toys: GravenholtToys.h.
// The places of the two pictures in the profile (Halvercross, the machine's second version, has
// picture D alone).
enum : int { kGravenholtTiltPicture = 0, kGravenholtWordPicture = 1 };

class CPBTableGravenholt : public CPBWpcTable {
public:
    explicit CPBTableGravenholt(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Update() override;
    int OnInit() override;
    void FollowGameState() override;
    int ShowsState(int kind) override; // IsDisplayStateShowing
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override { mTiltSoundHeard = 0; }
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int DrawHudExtras() override;
    int DrawHud() override;

    // Our own drawings of the tilt picture (D) and of the picture whose top rows are goal 3 (E);
    // the package's own stand in for them when it holds them (the profile's pictures
    // kGravenholtTiltPicture and kGravenholtWordPicture).
    static const DotPicture& TiltPicture();
    static const DotPicture& WordPicture();
    // The lamp strip's quads below a display control at (x, y) of size (w, h) on a screen of that
    // size: the unlit strip, then each lit lamp's image (bitmap left to the caller).
    static std::vector<BitmapQuad> LampStripQuads(float x, float y, float w, float h, float screenW,
                                                  float screenH);

    int32_t mTiltSoundHeard = 0; // sound command 135: picture D then takes the tilt
    float mLightLevel = 0.0f;
    // The heights of light rows 0 to 5 after the Init; the tower adds its lift to them.
    float mLightRowZ[6] = {};
    int32_t mLightRowsSaved = 0;

protected:
    // The second version of the machine (table 90) runs on its own profile.
    explicit CPBTableGravenholt(const WpcTableProfile& profile) : CPBWpcTable(profile) {}
};
