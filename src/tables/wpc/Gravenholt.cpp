/*
 * Runs the table from one constant profile and turns what the emulated machine shows and sounds
 * into game state, goals and drawing. Each frame Update lets the base table run, then handles the
 * layers, the tilt, game over and initials states, and last the goals. The tilt needs two signals,
 * so OnSoundCommand only leaves a flag that ShowsState later pairs with a picture. CheckForGoals
 * is entered with -1 from Update for the display and ball goals, and with a number of 0 or more
 * for the others. OnInit stores the light rows' base heights, which the tower toy reads when it
 * lifts them.
 */
#include "tables/wpc/Gravenholt.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "engine/ResourceArchive.h"
#include "gui/GUIControlBase.h"
#include "platform/Direct3DBase.h"
#include "platform/RendererApi.h"
#include "table/TableGlobals.h"
#include "table/TableHudLink.h"
#include "table/TableLinks.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/GravenholtToys.h"

#include <algorithm>
#include <cmath>

namespace gravenholt {

constexpr RSID kPackage = 0x12FB;
constexpr uint16_t kText = 0x326;
// Pairs each callback set id with the function that installs it. The profile's toyCount has to
// grow with this list.
constexpr PBCallbackSetEntry kToys[] = {{kCBGravenholtSkyrnell, GravenholtSkyrnellSet},
                                        {kCBGravenholtFlapTarget, GravenholtFlapTargetSet},
                                        {kCBGravenholtTrapDoor, GravenholtTrapDoorSet}};
constexpr BoardModuleHooks kHooks = {{nullptr, nullptr, nullptr, GRVSkyrnellMotorHook}};
// Pictures D and E: frames of the machine's display in the table's own package, or ours.
constexpr uint32_t kOwnPackage = 4850;
// The order must match kGravenholtTiltPicture (0) and kGravenholtWordPicture (1), because the code
// asks for a picture by its place here.
constexpr TablePictureSpec kPictures[] = {
    {"D", "a full-screen emblem: a circle in the middle between two patterned side panels",
     TablePictureRsid(kOwnPackage, kGravenholtTiltPicture), kTablePictureBytes,
     [] { return CPBTableGravenholt::TiltPicture().data(); }},
    {"E", "a three-letter word in large letters joined by dashes (rows 0 to 6 compared)",
     TablePictureRsid(kOwnPackage, kGravenholtWordPicture), kTablePictureBytes,
     [] { return CPBTableGravenholt::WordPicture().data(); }},
};
// The counts of toys and pictures are written by hand and must equal the lengths of kToys and
// kPictures.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableGravenholt",
            .tableId = 82,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 4864,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kWpcSharedHeadTracking,
            .nudgeScale = 8.0f,
            .tiltThreshold = 2.25f,
            .toys = kToys,
            .toyCount = 3,
            .boardHooks = &kHooks,
            .switchGoals = 1,
            .addPlayers = 1,
            .pictures = kPictures,
            .pictureCount = 2},
    .textAddress = kText,
    .forms = kWpcTwoVoiceFade | kWpcCameraResetWithoutHold | kWpcPlungerCamera,
};

constexpr RSID kDisplayTexture = RomRsid(0x12F6, 0x41);
constexpr RSID kLampStrip = RomRsid(0x12F6, 0);
// Counted from 0, so 2 is the third string.
constexpr int kLightString = 2;

// The lamp strip: lamp (counted from 1) and its image's x in the strip bitmap.
struct StripLamp {
    int lamp;
    float x;
};
// The images stand 72 or 73 pixels apart and are 73 wide; the last ends at 435 + 73 = 508, inside
// the 512 of the strip.
constexpr StripLamp kStrip[7] = {{32, 1}, {22, 74}, {58, 147}, {49, 219}, {47, 291}, {50, 363}, {11, 435}};
constexpr float kStripWidth = 512.0f, kStripHeight = 128.0f, kLampWidth = 73.0f, kLampTop = 19.0f;

} // namespace gravenholt

CPBTableGravenholt::CPBTableGravenholt(int) : CPBWpcTable(gravenholt::kProfile) {}

const RomTableProfile& CPBTableGravenholt::Profile() {
    return gravenholt::kProfile.rom;
}

const DotPicture& CPBTableGravenholt::TiltPicture() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const DotPicture picture = [] {
        DotPicture p{};
        // Two patterned side panels and a ring emblem between them.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 24; ++x)
                if ((x + y) % 4 == 0) {
                    DotPicture_Dot(p, x, y, 2);
                    // The mirror of the dot on the left: x = 0 gives 127 and x = 23 gives 104, so
                    // both panels are 24 dots wide.
                    DotPicture_Dot(p, 127 - x, y, 2);
                }
        for (int y = 0; y < 32; ++y)
            for (int x = 40; x < 88; ++x) {
                // The centre lies between dots, at the middle of 128 by 32, which keeps the emblem
                // symmetric. Dot (63, 15) is about 0.7 away and joins the inner disc; dot (75, 15)
                // is about 11.5 away and joins the ring.
                const float d = std::hypot(float(x) - 63.5f, float(y) - 15.5f);
                if (d >= 10.0f && d < 14.0f) DotPicture_Dot(p, x, y, 3);
                if (d < 4.0f) DotPicture_Dot(p, x, y, 1);
            }
        return p;
    }();
    return picture;
}

const DotPicture& CPBTableGravenholt::WordPicture() {
    static const DotPicture picture = [] {
        DotPicture p{};
        DotPicture_CentredText(p, "W-A-R", 1, 3, 3);
        DotPicture_CentredText(p, "TARGETS LIT", 22, 1, 2);
        return p;
    }();
    return picture;
}

int CPBTableGravenholt::OnInit() {
    Dmd_SetPalette8();
    SetObjectTexture("VisibleDMD", 1, gravenholt::kDisplayTexture);
    // With gMultiScreen at 0 the two backglass objects show and LightCutouts5 hides; with another
    // value it is the other way round.
    const bool three = gMultiScreen == 0;
    for (const char* name : {"BackglassLightCutouts5", "VisibleBackglassNumbers"})
        if (CPBTableObject* object = FindObject(name)) object->SetVisible(three ? 1 : 0);
    if (CPBTableObject* object = FindObject("LightCutouts5")) object->SetVisible(three ? 0 : 1);
    for (int i = 0; i < 6; ++i) mLightRowZ[i] = mLighting.records[i].position.z;
    // Set only once the six heights are stored. Until then the tower leaves the light rows alone,
    // as adding its lift to the zeros in mLightRowZ would pull them down.
    mLightRowsSaved = 1;
    return 1;
}

int CPBTableGravenholt::Update() {
    const int ran = CPBTable::Update();
    // Stands before the early return, so the light keeps following its string in frames where the
    // base table did not run.
    FollowGiLight(&mLightLevel, gravenholt::kLightString);
    if (!ran) return 0;
    LayerFrame();
    OnFrame();
    FollowGameState();
    CheckForGoals(-1);
    return 1;
}

int CPBTableGravenholt::ShowsState(int kind) {
    // Before a game has started no state is reported, whatever the display shows.
    if (!gGameStarted) return 0;
    switch (kind) {
    case kRomStateTilt:
        return mTiltSoundHeard && PictureShown(kGravenholtTiltPicture) ? 1 : 0;
    case kRomStateGameOver:
        return ShowsAny({"Game Over", "SPIELENDE", "FIN DE PARTIE"}) ? 1 : 0;
    case kRomStateInitials:
        return ShowsAny({"Initials.", "INITIAL. EINGEBN", "ENTREZ INITIAL."}) ? 1 : 0;
    default:
        return 0;
    }
}

int CPBTableGravenholt::StateShow(int kind, RomStateShow* show) const {
    // (The tilt is its sound with a picture of its own on the dots.)
    if (kind == kRomStateGameOver) return ShowText(kind, "Game Over", show);
    return kind == kRomStateInitials ? ShowText(kind, "Initials.", show) : 0;
}

void CPBTableGravenholt::FollowGameState() {
    if (!gTilted && gGameStarted && ShowsState(kRomStateTilt)) {
        // Uses up the sound: the picture alone cannot report a tilt again until command 135 is
        // heard once more.
        mTiltSoundHeard = 0;
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    // Acts only on the change into game over. The initials flag is dropped here, and also when
    // "Lord" appears while the flag is set.
    if (!EmuHW.MachineGameOver && ShowsState(kRomStateGameOver)) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    } else if (EmuHW.MachineEnterInitials && Shows("Lord")) {
        EmuHW.MachineEnterInitials = 0;
    }
    // Comes after the branches that clear the flag, so initials still on the display win within
    // the same frame.
    if (ShowsState(kRomStateInitials)) EmuHW.MachineEnterInitials = 1;
    FollowMachineGameOver();
}

void CPBTableGravenholt::CheckForGoals(int argument) {
    if (argument == 64 || argument == 67) Goal(4);
    // What follows looks at the display and the balls, and is left to the call with -1 that Update
    // makes each frame.
    if (argument >= 0) return;
    // "Video Mode Lit" contains the shorter text, so it has to be ruled out or the announcement
    // alone would earn the goal.
    if (Shows("Video Mode") && !Shows("Video Mode Lit")) Goal(1);
    if (Shows("Zenthaporing")) Goal(2);
    if (PictureShown(kGravenholtWordPicture, 0, 6)) Goal(3);
    if (ShowsAny({"High 50 Loops", "High 51 Loops", "High 52 Loops", "High 53 Loops", "High 54 Loops",
                  "High 55 Loops"}))
        Goal(7);
    if (Shows("Targets 2,000,000")) Goal(5);
    if (Shows("7 Valmers, Same Ball")) Goal(9);
    if (Shows("Last Wave Bonus")) Goal(6);
    // Works in two steps over several frames. Seeing 300,000,000 sets the progress to 1. In the
    // first frame without it the progress falls back to 0, and the goal is given only if KORBUL
    // JACKPOT is showing in that very frame; otherwise the amount has to appear again.
    int32_t& jackpot = mGoalProgress[8];
    if (jackpot == 0) {
        if (Shows("300,000,000")) jackpot = 1;
    } else if (!Shows("300,000,000")) {
        jackpot = 0;
        if (Shows("KORBUL JACKPOT")) Goal(8);
    }
    if (CountActiveBalls() >= 3) Goal(0);
}

// Commands 64 to 79 become 1 to 16, each used once; others pass unchanged. The plain rule is minus
// 63, so 64 gives 1 and 79 gives 16, but 75, 76 and 77 are rotated to 14, 12 and 13.
int CPBTableGravenholt::FilterSoundCommand(int command) {
    if (command < 64 || command > 79) return command;
    if (command == 75) return 14;
    if (command == 76) return 12;
    if (command == 77) return 13;
    return command - 63;
}

int CPBTableGravenholt::OnSoundCommand(int command) {
    if (command == 135) mTiltSoundHeard = 1;
    return 1;
}

std::vector<BitmapQuad> CPBTableGravenholt::LampStripQuads(float x, float y, float w, float, float screenW,
                                                           float screenH) {
    using namespace gravenholt;
    const bool landscape = screenW >= screenH;
    const float shrink = landscape ? 0.8f : 0.7f;
    // The longer screen side sets the horizontal scale and the shorter the vertical one, in either
    // orientation. At 1920 by 1080 both are 0.8, and the strip comes out 409.6 by 102.4.
    const float h = std::max(screenW, screenH) / 1920.0f * shrink;
    const float v = std::min(screenW, screenH) / 1080.0f * shrink;
    const float left = landscape ? x : x + (x + w - kStripWidth * h) / 2.0f;
    std::vector<BitmapQuad> quads;
    quads.push_back(
        {nullptr, 0, 0, kStripWidth, kStripHeight, left, y, kStripWidth * h, kStripHeight * v, 0});
    // Lit images lie in the bitmap directly under the unlit strip, hence the source y of
    // kStripHeight. They are added after the strip so that they draw over it. The list counts
    // lamps from 1 and IsLampOn from 0.
    for (const StripLamp& lamp : kStrip)
        if (IsLampOn(lamp.lamp - 1))
            quads.push_back({nullptr, lamp.x, kStripHeight, kLampWidth, kStripHeight, left + lamp.x * h,
                             y + kLampTop * v, kLampWidth * h, kStripHeight * v, 0});
    return quads;
}

int CPBTableGravenholt::DrawHudExtras() {
    // Nothing is drawn when the display is hidden in the menu settings and mEnabled is 0 as well.
    // A missing link, control or bitmap also ends quietly with 1.
    if (!TableMenu_HudDisplayVisible() && !mEnabled) return 1;
    GUIControlBase* hud = PBHudLink().hudContainer ? PBHudLink().hudContainer() : nullptr;
    GUIControlBase* control = hud ? hud->FindControlByName("DOT MATRIX HUD") : nullptr;
    auto* strip = static_cast<BitmapHeader*>(LoadResource(gravenholt::kLampStrip));
    if (!control || !strip) return 1;
    const float width = control->mRight - control->mLeft, height = control->mBottom - control->mTop;
    for (BitmapQuad quad :
         LampStripQuads(control->mLeft, control->mTop + height, width, height,
                        float(Renderer_GetTargetWidth()), float(Renderer_GetTargetHeight()))) {
        quad.bitmap = strip;
        DrawBitmapQuad(&quad);
    }
    return 1;
}

int CPBTableGravenholt::DrawHud() {
    // Drawn first, so the base class's HUD lands on top wherever the two overlap.
    DrawHudExtras();
    CPBTable::DrawHud();
    return 1;
}
