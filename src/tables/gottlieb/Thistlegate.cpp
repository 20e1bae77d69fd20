/*
 * Drives one table by reading the emulated machine: its display text in RAM, segment rows, lamps,
 * solenoids and sound commands. Several goals take two steps: one signal puts a count of updates
 * in mGoalProgress, and a later signal scores if the count has not run out. OnFrame turns lamps
 * and solenoids into the hand of cards and the light blend, and DrawHudExtras draws that hand.
 * FollowGameState turns display texts into the shared tilt, game over and initials flags. A draw
 * attempt crosses several methods: OpenDrawAttempt starts it, and a result text or a coil gives
 * the camera back.
 */
#include "tables/gottlieb/Thistlegate.h"

#include "boards/GSys3.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "engine/ResourceArchive.h"
#include "objects/CPBBall.h"
#include "platform/BitmapHeader.h"
#include "platform/CSoundManager.h"
#include "platform/RendererApi.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ExtBridge.h"
#include "tables/gottlieb/Heskarra.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace thistlegate {

constexpr RSID kPackage = 0x100E;
constexpr RSID kAmbientLoop = 0x10110005;
// The pictures of the card lamps' bytes 7..11 of the lamp matrix (loaded last to first).
constexpr RSID kCardPictures[kCards] = {0x10070071, 0x10070081, 0x10070091, 0x100700A1, 0x100700B1};
constexpr int kCardSize = 64;
constexpr int kDrawCamera = 12;

constexpr PBHeadTrackPreset kHead[4] = {{{-110, -2816, 2500}, {-110, -2067, 767}},
                                        {{-110, -2785, 3500}, {-110, -1628, 767}},
                                        {{-110, -2497, 4500}, {-110, -1292, 767}},
                                        {{-110, -2511, 1500}, {-110, -2732, 767}}};
constexpr PBCallbackSetEntry kToys[] = {{kCBThistlegateRotatingPlayfield, RotatingPlayfieldSet},
                                        {kCBThistlegateTrapPlate, TrapPlateSet},
                                        {kCBThistlegateGun, GunSet},
                                        {kCBThistlegateHole, heskarra::HoleSet}};
// The addresses fit two rows of 20 characters from 0x29: column 2 is 0x2B and column 14 is 0x37,
// and 20 bytes further the second row has 0x3F and 0x4B. kTiltA and kTiltB put TILT in the same
// two columns for the segment rows.
constexpr GottliebStateTexts kTexts = {.texts = {{{0x2B, "TILT"}, {0x37, "TILT"}, {0x3F, "TILT"}, {0x4B, "TILT"}},
                                                 {{0x29, "GAME OVER"}},
                                                 {{0x29, "ENTER INITIALS"}}}};

// toyCount is written by hand and has to follow the number of entries in kToys.
constexpr GottliebTableProfile kProfile = {
    .rom = {.className = "CPBTableThistlegate",
            .tableId = 56,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 4115,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .startPressMs = 125,
            .toys = kToys,
            .toyCount = 4,
            .addPlayers = 1},
    .board = kGottliebSys3,
    .schedule = {.gaps = {180, 90, 90}, .length = 150, .addPlayersDelay = 420},
    .forms = kGtbDrainClearsInitials | kGtbMusicFade | kGtbAddPlayersEveryFrame | kGtbAlphaHud,
    .camera = kGtbCameraNoActiveBall,
    .playerChange = kGtbPlayerChangeB,
    .texts = &kTexts,
};

// The letters as the System 3 display codes them.
constexpr uint16_t Segment(char c) {
    // A letter without a case becomes 0, the same blank cell as a space, and nothing reports it. A
    // new pattern with a B, for one, needs its code added here first.
    switch (c) {
    case 'A':
        return 0x1137;
    case 'D':
        return 0x044F;
    case 'E':
        return 0x1039;
    case 'G':
        return 0x013D;
    case 'I':
        return 0x0449;
    case 'L':
        return 0x0038;
    case 'M':
        return 0x20B6;
    case 'N':
        return 0x2236;
    case 'O':
        return 0x003F;
    case 'P':
        return 0x1133;
    case 'R':
        return 0x1333;
    case 'S':
        return 0x112D;
    case 'T':
        return 0x0441;
    default:
        return 0x0000;
    }
}
template <size_t N> constexpr std::array<uint16_t, 20> Pattern(const char (&text)[N]) {
    // Cells past the end of the text stay 0. The loop bound leaves out the literal's closing null
    // and drops anything beyond 20 cells.
    std::array<uint16_t, 20> codes{};
    for (size_t i = 0; i + 1 < N && i < 20; ++i) codes[i] = Segment(text[i]);
    return codes;
}
constexpr auto kTiltA = Pattern("  TILT");
constexpr auto kTiltB = Pattern("              TILT");
constexpr auto kLoopMillion = Pattern("    LOOP MILLION");
constexpr auto kRedTarget = Pattern("RED TARGET");
constexpr auto kInitialsPattern = Pattern("ENTER INITIALS");

// Leading spaces are compared too, so an indented message matches only at its exact column. The
// closing null is not, so a longer text that begins the same way also matches.
bool Shows(uint32_t address, const char* text) {
    return RomTable_MemoryMatches(GSys3_Memory, address, reinterpret_cast<const uint8_t*>(text),
                                  int(std::strlen(text))) != 0;
}

bool TiltOnTheRows() {
    for (int row = 0; row < 2; ++row)
        for (const auto* pattern : {&kTiltA, &kTiltB})
            if (CPBTable::MatchAlphaDisplay(pattern->data(), 0, 16, row)) return true;
    return false;
}

} // namespace thistlegate

CPBTableThistlegate::CPBTableThistlegate(int) : CPBGottliebTable(thistlegate::kProfile) {}

const RomTableProfile& CPBTableThistlegate::Profile() {
    return thistlegate::kProfile.rom;
}

// The tilt and the initials also on the segment rows (the follower ends an initials entry the
// rows do not show).
int CPBTableThistlegate::StateShow(int kind, RomStateShow* show) const {
    using namespace thistlegate;
    // The base decides first; when it returns 0, no rows are added.
    if (!CPBGottliebTable::StateShow(kind, show)) return 0;
    if (kind == kRomStateTilt) show->Row(0, kTiltA.data(), int(kTiltA.size()));
    if (kind == kRomStateInitials) show->Row(0, kInitialsPattern.data(), int(kInitialsPattern.size()));
    return 1;
}

int CPBTableThistlegate::OnInit() {
    using namespace thistlegate;
    mGoalLampIndex = EmuHW.SwitchMap ? EmuHW.SwitchMap[0] - 1 : -1;
    // Filled backwards so that lamp byte b finds its picture at index 11 - b: byte 7 uses index 4,
    // which holds kCardPictures[0].
    for (int k = 0; k < kCards; ++k) mCardBitmaps[k] = static_cast<BitmapHeader*>(LoadResource(kCardPictures[kCards - 1 - k]));
    const int32_t w = Renderer_GetTargetWidth(), h = Renderer_GetTargetHeight();
    // Sizes scale with the shorter side of the target, 1080 giving 1. The slots run leftwards from
    // the right edge: at 1920 by 1080 slot 0 starts at x 1856 and slot 4 at x 1600.
    const float s = float(std::min(w, h)) / 1080.0f;
    BitmapHeader* first = mCardBitmaps[0];
    // The quads take the size of the first picture, and FollowCards later changes just the bitmap,
    // so the pictures are expected to share one size. A null first picture gives a size of 0.
    const float bw = first ? float(first->width) : 0.0f, bh = first ? float(first->height) : 0.0f;
    for (int k = 0; k < kCards; ++k)
        mCardQuads[k] = {first, 0, 0, bw, bh, float(w) - kCardSize * s * float(k + 1), 0, kCardSize * s, kCardSize * s, 0};
    mSolenoidBit24On = mSolenoidBit23On = 0;
    std::memset(mCardShown, 0, sizeof mCardShown);
    SetObjectTexture("VisibleDMD", 1, 0x10080040);
    return 1;
}

void CPBTableThistlegate::OnNewGame() {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayEffectVoice(thistlegate::kAmbientLoop, -1, nullptr);
}

int CPBTableThistlegate::EndGame(int quiet) {
    // Stops the effect voice, which OnNewGame gave the ambient loop, before the base ends the
    // game.
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopEffectVoice();
    return CPBGottliebTable::EndGame(quiet);
}

void CPBTableThistlegate::ResetOwnGoals() {
    mSoundStep = 0;
    mDrawCameraActive = 0;
    mSolenoidBit24On = mSolenoidBit23On = 0;
    std::memset(mCardShown, 0, sizeof mCardShown);
    mLightBlend = 0.0f;
}

// Rebuilds the hand on each call, so when a lamp goes out the later cards move up. Lit lamps fill
// the slots in order of lamp number; the byte picks the picture, the bit only the order. With
// lamps 58 (byte 7, bit 2) and 81 (byte 10, bit 1) lit, slot 0 gets mCardBitmaps[4] and slot 1
// gets mCardBitmaps[1].
void CPBTableThistlegate::FollowCards() {
    using namespace thistlegate;
    std::memset(mCardShown, 0, sizeof mCardShown);
    int shown = 0;
    // The scan covers 25 lamps for five slots, so without the test of shown a sixth lit lamp would
    // write past the arrays.
    for (int byte = 7; byte <= 11 && shown < kCards; ++byte)
        for (int bit = 0; bit <= 4 && shown < kCards; ++bit)
            if (IsLampOn(byte * 8 + bit)) {
                mCardShown[shown] = 1;
                mCardQuads[shown].bitmap = mCardBitmaps[11 - byte];
                ++shown;
            }
}

void CPBTableThistlegate::FollowLightBlend() {
    const bool on = mSolenoidBit24On || mSolenoidBit23On;
    // A step of 0.1 a call makes a full fade last about ten calls, and the limits hold the blend
    // within 0..1.
    mLightBlend = on ? std::min(mLightBlend + 0.1f, 1.0f) : std::max(mLightBlend - 0.1f, 0.0f);
    // Solenoid 24 wins when both are on. The blend goes to float 2 only while 23 is on alone;
    // otherwise, the fade-out with both off included, it goes to float 1 and float 2 is 0.
    const bool second = mSolenoidBit23On && !mSolenoidBit24On;
    for (int i = 0; i < mObjectCount && i < kPBTableObjects; ++i)
        if (CPBTableObject* object = mObjects[i]) {
            object->SetActorFloat(second ? 0.0f : mLightBlend, 1);
            object->SetActorFloat(second ? mLightBlend : 0.0f, 2);
        }
}

void CPBTableThistlegate::OnFrame() {
    // Both solenoids are sampled before FollowLightBlend, which works from these copies.
    mSolenoidBit24On = IsSolenoidOn(24) ? 1 : 0;
    mSolenoidBit23On = IsSolenoidOn(23) ? 1 : 0;
    FollowCards();
    FollowLightBlend();
}

// The prompt text calls this on each update it stays up, so it has to bear repeating: it sets
// flags and counts nothing.
void CPBTableThistlegate::OpenDrawAttempt() {
    mGoalProgress[0] = 1;
    mDrawCameraActive = 1;
    SelectDefaultCamera(thistlegate::kDrawCamera, 1);
}

void CPBTableThistlegate::FollowGameState() {
    using namespace thistlegate;
    // Each of the three results ends the draw view, won or lost; CheckForGoals reads the same
    // texts to judge goal 0.
    if (mDrawCameraActive && (Shows(0x29, "      TOO LATE") || Shows(0x29, "      TOO SOON") || Shows(0x29, "     WELL DONE"))) {
        mDrawCameraActive = 0;
        RestorePlayerCamera();
    }
    if (Shows(0x29, "USE FLIPPER TO DRAW")) OpenDrawAttempt();
    const bool running = gGameRunning != 0;
    const bool match = Shows(0x29, "       MATCH");
    // step tells which later parts still run: kTilt all of them, kClearEntry just the closing of
    // an initials entry, kDone not even that. FollowMachineGameOver runs in each case.
    enum { kTilt, kClearEntry, kDone } step = kTilt;
    // A tilt needs solenoid 30, the text in RAM and the text on the segment rows together; once
    // gTilted is set the test is skipped.
    if (!gTilted && Emu_GetSolenoid(30)) {
        if (!running)
            step = kClearEntry;
        else if (ShowsState(kRomStateTilt) && TiltOnTheRows()) {
            gTilted = 1;
            if (mAddPlayersRequest) AddMissingPlayers();
        }
    }
    if (step == kTilt && !EmuHW.MachineGameOver) {
        if (!running) {
            step = kClearEntry;
        } else if (ShowsState(kRomStateGameOver) || match) {
            EmuHW.MachineGameOver = 1;
            EmuHW.MachineEnterInitials = 0;
        }
    }
    if (step == kTilt && running) {
        if (ShowsState(kRomStateInitials)) EmuHW.MachineEnterInitials = 1;
        if (match) {
            EmuHW.MachineEnterInitials = 0;
            step = kDone;
        }
    }
    // The text in RAM can set the flag just above, but the segment rows must agree or it is
    // cleared in the same update. The front end is sent back only if its initials screen is the
    // one open and balls are in play.
    if (step != kDone && EmuHW.MachineEnterInitials && !Emu_AlphaMatches(kInitialsPattern.data(), 0, 14, 16)) {
        if (CountBallsInPlay() != 0 && TableMenu_CurrentState() == kMenuEnterInitials && gExtBridgeMenuBack)
            gExtBridgeMenuBack();
        EmuHW.MachineEnterInitials = 0;
    }
    // Comes last so that it sees the flags as this update leaves them.
    FollowMachineGameOver();
}

void CPBTableThistlegate::CheckForGoals(int argument) {
    using namespace thistlegate;
    // Values from 0 up do no timed work; 16 and 26 open goal 5's window for 120 updates.
    if (argument >= 0) {
        if (argument == 16 || argument == 26) mGoalProgress[5] = 120;
        return;
    }
    if (argument != -1) return;
    // The lamp counts as lit for 400 ms after it was last seen on, which bridges the dark part of
    // a blink. When that time runs out, goal 2's window closes with it.
    if (IsLampOn(mGoalLampIndex)) mGoalLampTimer = 400;
    if (mGoalLampTimer > 0) {
        mGoalLampTimer -= gFrameTimeMs;
        if (mGoalLampTimer <= 0) {
            mGoalLampTimer = 0;
            mGoalProgress[2] = 0;
        }
    }
    if (mGoalProgress[2] > 0) {
        // Scoring does not close this window: Goal(2) is called on each update in which the window
        // and the lamp time overlap.
        if (mGoalLampTimer > 0) Goal(2);
        --mGoalProgress[2];
    }
    if (CountActiveBalls() == 3) Goal(3);
    // Counted down before the row texts below refill goals 4 and 6. While such a text stays up its
    // window is full again each update, so the 60 or 240 updates really run from its
    // disappearance.
    for (int g : {1, 4, 5, 6})
        if (mGoalProgress[g] > 0) --mGoalProgress[g];
    if (mGoalProgress[9] > 0) {
        --mGoalProgress[9];
        if (Shows(0x29, "    4 OF A KIND") || Shows(0x29, "    5 OF A KIND")) {
            mGoalProgress[9] = 0;
            Goal(9);
        }
    }
    if (Shows(0x29, "  SELECT A FEATURE")) Goal(8);
    // Both rows must agree: an R in column 14 of the first and BLOCKBUSTER from column 4 of the
    // second.
    if (GSys3_Memory[0x37] == 'R' && Shows(0x41, "BLOCKBUSTER")) Goal(7);
    // Here the entry is a flag and not a count, so an attempt waits for its result text however
    // long that takes.
    if (mGoalProgress[0]) {
        if (Shows(0x29, "      TOO LATE") || Shows(0x29, "      TOO SOON")) {
            mGoalProgress[0] = 0;
        } else if (Shows(0x29, "     WELL DONE")) {
            mGoalProgress[0] = 0;
            Goal(0);
        }
    }
    if (MatchAlphaDisplay(kLoopMillion.data(), 0, 16, 1)) mGoalProgress[6] = 240;
    if (MatchAlphaDisplay(kRedTarget.data(), 0, 10, 1)) mGoalProgress[4] = 60;
}

int CPBTableThistlegate::OnSoundCommand(int command) {
    // The window is cleared before scoring, so a second closing command finds it shut and scores
    // nothing.
    auto closeWith = [this](int goal) {
        if (mGoalProgress[goal] <= 0) return;
        mGoalProgress[goal] = 0;
        Goal(goal);
    };
    switch (command) {
    case 191:
        // With no ball active, 191 also starts a draw attempt; either way it goes on to open the
        // windows of goals 1 and 9.
        if (CountActiveBalls() == 0) OpenDrawAttempt();
        [[fallthrough]];
    case 198:
    case 199:
    case 200:
    case 201:
    case 202:
        mGoalProgress[1] = 120;
        mGoalProgress[9] = 200;
        break;
    case 214:
        closeWith(1);
        break;
    case 229:
        mGoalProgress[2] = 120;
        break;
    case 189:
        closeWith(4);
        break;
    case 205:
        closeWith(5);
        closeWith(6);
        break;
    case 206:
        closeWith(6);
        break;
    default:
        break;
    }
    return 1;
}

int CPBTableThistlegate::FilterSoundCommand(int command) {
    switch (command) {
    case 180:
        return RandomRange(272, 307);
    case 181:
        return RandomRange(320, 348);
    case 254:
        // Successive 254s give 353, 354 and 355, then stay at 355 until a 255 starts the series
        // over.
        mSoundStep = std::min(mSoundStep + 1, 3);
        return 352 + mSoundStep;
    case 255:
        mSoundStep = 0;
        return 255;
    default:
        return command;
    }
}

int CPBTableThistlegate::OnSolenoid(int solenoid, int state) {
    // One of these coils switching on gives the camera back early, while goal 0 stays open for its
    // result text.
    if (mDrawCameraActive && state == 1 && solenoid >= 10 && solenoid <= 13) {
        mDrawCameraActive = 0;
        RestorePlayerCamera();
    }
    return CPBGottliebTable::OnSolenoid(solenoid, state);
}

int CPBTableThistlegate::GetTrackedBall() {
    return TrackBall([this](int slot) { return BallKindByState(slot); }, 2, true, &mTrackedBall);
}

int CPBTableThistlegate::DrawHudExtras() {
    const int menu = TableMenu_CurrentState();
    if (!TableMenu_HudDisplayVisible() || (menu != 129 && menu != kMenuEnterInitials)) return 1;
    // The bitmap test skips a card whose picture is null.
    for (int k = 0; k < thistlegate::kCards; ++k)
        if (mCardShown[k] && mCardQuads[k].bitmap) DrawBitmapQuad(&mCardQuads[k]);
    return 1;
}

int CPBTableThistlegate::DrawHud() {
    CPBGottliebTable::DrawHud();
    DrawHudExtras();
    return 1;
}
