#pragma once

#include "tables/common/DotPictures.h"
#include "tables/common/WpcTable.h"

#include <vector>

// Table 58: a gold cabinet variant with its own ROM, attract states, NVRAM, textures, pop bumpers
// and light colours (ApplyGoldMode, also the in-table options' gold button); a sound reply script
// that answers the ROM's sound commands as the sound board would; two remapped sound commands and
// four patched rows; a light level that follows the first GI string; seven lamp icons on the
// heads-up display; a toy camera; tilt, match, game over and initials from the display text and
// two pictures; ten goals. Its toys: VelmourToys.h.
class CPBTableVelmour : public CPBWpcTable {
public:
    explicit CPBTableVelmour(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Update() override;
    int OnInit() override;
    int Shutdown() override;
    void OnNewGame() override;
    void OnFrame() override;
    void FollowGameState() override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int DrawHud() override;
    int OnSolenoid(int solenoid, int state) override;
    int FillTrough() override;
    int GetTrackedBall() override;
    int ResetBalls(int value) override;
    int FilterSoundCommand(int command) override;

    // The gold variant as the gold-mode option says (never in a tournament outside a head-to-head
    // match): ROM, attract state, NVRAM, textures, pop bumpers, trap and light colours; the machine
    // restarts from the variant's attract state. 1, or 0 (logged) when its ROM or attract state
    // cannot be had.
    int ApplyGoldMode();
    // The colours of the first five dynamic lights in a variant.
    void SetLightColours(int gold);

    // Our own drawings of the pictures of the game over (A) and of the initials entry (B, rows 1 to 5
    // compared); the package's own stand in for them when it holds them.
    static const DotPicture& GameOverPicture();
    static const DotPicture& InitialsPicture();
    // The reply script's steps (282).
    static const SoundEventStep* ReplySteps(int* count);
    // The seven lamp icons on a screen of that size: lamps 56 to 62, each its off or lit bitmap.
    struct LampIcon {
        RSID bitmap;
        float x, y, w, h;
    };
    static std::vector<LampIcon> LampIcons(float screenW, float screenH);

    int32_t mGoldMode = 0;
    int32_t mCameraRestorePending = 0; // the hand toy took the camera for its ball
    int32_t mInitialsHold = 0;         // updates the initials picture still counts
    int32_t mCameraHoldMs = 0;         // after the toy camera came back, the hand leaves it alone
    int32_t mTroughRefillPending = 0;  // the next FillTrough fills the standard variant's trough
    float mLightLevel = 0.0f;
    int32_t mTrackedBall = -1;
    WpcReplyScript mSoundScript;

private:
    // The texture resources of the gold-following materials, as the definition gave them.
    struct GoldMaterial {
        CPBTableObject* object;
        uint32_t material;
        uint32_t standard;
    };
    std::vector<GoldMaterial> mGoldMaterials;
    int32_t mGoldMaterialsRead = 0;
    void ReadGoldMaterials();
};
