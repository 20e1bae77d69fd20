/*
 * Runs one pinball table on top of the shared WPC base, which receives a constant profile of ROM
 * resources, toys, sound fixes and reference pictures. During play the code works out the
 * machine's state from its display text, dot pictures, lamps, solenoids and sound commands, and
 * turns matches into goals, camera changes and game-over flags. Coins picked up on the table add
 * tokens and kinds that go to the save data when a game ends, and an assault game costs one token
 * at its start. A script built at compile time answers sound commands with timed replies. The HUD
 * part turns lit lamps and the collection into lists of quads first and draws them afterwards.
 */
#include "tables/wpc/Jesmondale.h"

#include "boards/RomAdapters.h"
#include "boards/Wpc.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "gui/GUIControlBase.h"
#include "objects/CPBBall.h"
#include "platform/BitmapHeader.h"
#include "platform/FrameTiming.h"
#include "platform/RendererApi.h"
#include "table/CPBSaveData.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableHudLink.h"
#include "table/TableLinks.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/SoundTriggers.h"
#include "tables/common/TableForms.h"
#include "tables/wpc/JesmondaleToys.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

JesmondaleModule gJesmondale;

namespace jesmondale {

constexpr uint32_t kMachinePackage = 0x1184;
constexpr uint32_t kPackage = 0x118A;
constexpr uint16_t kText = 0x35C;
constexpr PBCallbackSetEntry kToys[] = {{kCBJesmondaleHammer, JesmondaleHammerSet},
                                        {kCBJesmondalePost, JesmondalePostSet},
                                        {kCBJesmondaleTrap, JesmondaleTrapSet},
                                        {kCBJesmondaleLock, JesmondaleLockSet},
                                        {kCBJesmondaleLockDrop, JesmondaleLockDropSet},
                                        {kCBJesmondaleCoin, JesmondaleCoinSet},
                                        {kCBJesmondaleSoundTrigger, FallSoundTriggerSet},
                                        {kCBJesmondaleRopeLight, JesmondaleRopeLightSet}};
constexpr PBHeadTrackPreset kHead[4] = {{{-95, -2537, 2000}, {-95, -2372, 767}},
                                        {{-95, -2557, 3000}, {-95, -1839, 767}},
                                        {{-95, -2245, 4000}, {-95, -1434, 767}},
                                        {{-95, -2203, 1000}, {-95, -3289, 767}}};

// The rows of sound commands that play the samples of others.
void CorrectSoundRows() {
    // No source row is also a target row, so the pairs can be applied in any order. A pair with
    // either row missing is skipped.
    constexpr std::pair<int, int> kSame[] = {{392, 284}, {536, 266}, {537, 268}, {538, 270},
                                             {539, 272}, {540, 274}, {800, 278}, {802, 280},
                                             {810, 320}, {820, 30},  {822, 426}, {824, 112}};
    for (const auto& [command, source] : kSame) {
        EmuSoundCommand* row = RomTable_SoundRow(command);
        const EmuSoundCommand* from = RomTable_SoundRow(source);
        if (row && from) row->Sample = from->Sample;
    }
}

// Reference pictures A and B: frames of the machine's display in the table's own package, or ours.
constexpr TablePictureSpec kPictures[] = {
    {"A", "a large three-shade drawing over the whole display (the assault game's final score, goal 9)",
     TablePictureRsid(4475, 0), kTablePictureBytes, [] { return CPBTableJesmondale::Picture('A').data(); }},
    {"B", "the words HOT ATM over CARD on the left, a drawn card on the right (goal 2)",
     TablePictureRsid(4475, 1), kTablePictureBytes, [] { return CPBTableJesmondale::Picture('B').data(); }},
};

// The counts are written by hand: toyCount must follow the eight entries of kToys and pictureCount
// the two of kPictures. CheckForGoals uses the picture order too, with 0 for A and 1 for B.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableJesmondale",
            .tableId = 42,
            .cpuRom = RomRsid(kMachinePackage, 0),
            .attractState = RomRsid(kMachinePackage, 1),
            .emuSamples = 4489,
            .defaultNvram = RomRsid(kMachinePackage, 2),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 8,
            .patchSoundRows = CorrectSoundRows,
            .addPlayers = 1,
            .pictures = kPictures,
            .pictureCount = 2},
    .textAddress = kText,
};

constexpr RSID kDisplayTexture = RomRsid(0x117F, 0x4B);
constexpr RSID kPanel = RomRsid(kPackage, 0x39);
constexpr RSID kFirstDigit = RomRsid(kPackage, 0x3A);
constexpr RSID kSlash = RomRsid(kPackage, 0x44);
constexpr RSID kBoard = RomRsid(kPackage, 0x45);
constexpr RSID kMarker = RomRsid(kPackage, 0x47);
constexpr RSID kMarkerB = RomRsid(kPackage, 0x48);
constexpr RSID kMarkerC = RomRsid(kPackage, 0x49);
constexpr RSID kCentreMarker = RomRsid(kPackage, 0x4A);
constexpr CVector3 kSpheres[2] = {{731.29f, 1384.76f, -58.0f}, {731.29f, 1493.84f, -58.0f}};
// The square of 222, so distances can be compared without a root. The two centres lie about 109
// apart, so the spheres overlap and form one long zone.
constexpr float kSphereRadiusSq = 49284.0f;
// Twenty-six set bits, one for each kind from 0 to 25 that OnCoinCollected can produce.
constexpr uint32_t kAllKinds = 0x3FFFFFF;
constexpr int32_t kMaxTokens = 999;
constexpr int kTokenSwitch = 15;
constexpr int kTokenSwitchUpdates = 10;
constexpr int kFeatureCamera = 12;
constexpr int kLampHeld = 120;
constexpr int kStatusTextSize = 30;
constexpr uint64_t kAssaultScore = 500000;

// The lamp board: each entry's machine lamp (numbered from 1) and its marker's place.
struct BoardEntry {
    int lamp;
    float x, y;
    RSID marker;
};
// Places are in the board bitmap's own pixels, measured from its top left corner. The first 24
// entries run clockwise round the outer ring from the top, so lamps 75 to 88 come before 65 to 74.
// The centre marker must stay at index 32, because BoardQuads enlarges it by its index.
constexpr BoardEntry kBoardEntries[33] = {
    {75, 222, 60, kMarker},   {76, 277, 67, kMarker},   {77, 328, 88, kMarker},   {78, 371, 122, kMarkerB},
    {79, 404, 166, kMarker},  {80, 425, 217, kMarker},  {81, 432, 271, kMarker},  {82, 424, 325, kMarkerB},
    {83, 403, 375, kMarker},  {84, 369, 418, kMarkerB}, {85, 326, 451, kMarker},  {86, 276, 472, kMarkerB},
    {87, 223, 479, kMarker},  {88, 169, 472, kMarkerB}, {65, 119, 452, kMarker},  {66, 76, 419, kMarkerB},
    {67, 42, 376, kMarker},   {68, 21, 327, kMarker},   {69, 13, 273, kMarker},   {70, 19, 219, kMarkerB},
    {71, 39, 167, kMarker},   {72, 73, 123, kMarkerB},  {73, 116, 89, kMarker},   {74, 167, 67, kMarker},
    {96, 332, 162, kMarker},  {101, 293, 201, kMarkerC}, {100, 331, 381, kMarker}, {99, 293, 343, kMarkerC},
    {97, 114, 382, kMarker},  {98, 152, 344, kMarkerC}, {102, 111, 163, kMarker}, {103, 150, 202, kMarkerC},
    {104, 194, 244, kCentreMarker}};
constexpr int kCentreEntry = 32;
constexpr float kCentreScale = 2.4f;

// ---- The reply script ----
// Keys 1 to 32 repeat a reply (128 + key; 158 for key 32) about every 0.786 s, most of them round
// and round; keys 14, 33, 34 and 218 to 466 send 200, 201, ... in order; the keys from 800 send
// one reply or a short run (154 to 161). The commands that are never played (978, 999 and 1000)
// answer at once.
constexpr int kReplySteps = 1098;
// Both values lie above the largest reply, 209, so a step's value alone tells a control step from
// a reply.
constexpr int32_t kLoop = 0x100, kMark = 0x200;
constexpr float kSeriesTimes[10] = {0.006f, 0.190f, 0.442f, 0.701f, 0.955f, 1.208f, 1.462f, 1.716f, 1.990f, 2.295f};
constexpr int kSeriesKeys[] = {14, 33, 34, 218, 220, 222, 224, 276, 318, 360, 438, 440, 464, 466};
constexpr int kKeys[] = {1,   2,   3,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,
                         17,  18,  19,  20,  21,  22,  24,  25,  26,  27,  28,  29,  30,  31,
                         32,  33,  34,  218, 220, 222, 224, 276, 318, 360, 438, 440, 464, 466,
                         800, 802, 818, 820, 822, 824, 826, 827, 978, 999, 1000};
static_assert(std::size(kKeys) == 53, "53 keys");

constexpr bool IsSeries(int key) {
    for (int k : kSeriesKeys)
        if (k == key) return true;
    return false;
}

// Fills the fixed array in the order of kKeys. Keys 1 to 32 outside the series give 919 steps, the
// fourteen series keys 140 and the rest 39, which makes 1098. A change to a key or a count must
// change kReplySteps too: one step too many fails to compile, and one too few leaves a zero step
// at the end that the assertion below catches.
constexpr std::array<SoundEventStep, kReplySteps> BuildReplies() {
    std::array<SoundEventStep, kReplySteps> steps{};
    int n = 0, repeating = 0;
    auto add = [&](int32_t key, int32_t value, float time) { steps[size_t(n++)] = {key, value, time}; };
    for (int key : kKeys) {
        if (IsSeries(key)) {
            for (int i = 0; i < 10; ++i) add(key, 200 + i, kSeriesTimes[i]);
        } else if (key <= 32) {
            const int32_t reply = key == 32 ? 158 : 128 + key;
            int count = 15;
            float gap = 0.7857f;
            if (key == 2) {
                count = 53;
                // Spreads 53 replies evenly from 0.003 to 41.001, which is a gap of about 0.7884
                // instead of the usual 0.7857.
                gap = (41.001f - 0.003f) / 52.0f;
            } else if (key != 1) {
                // The counter gives the first nineteen of these keys, 3 to 25, 32 replies, and the
                // last seven, 26 to 32, 31 replies. It depends on the order of kKeys, so a key
                // inserted early shifts the boundary.
                count = 31 + (repeating++ < 19 ? 1 : 0);
            }
            constexpr float kKeyOneTimes[4] = {0.003f, 0.787f, 1.570f, 2.361f};
            for (int i = 0; i < count; ++i) {
                // The mark goes in ahead of the reply with this index, so key 5 has 16 replies
                // before its mark and key 30 has 15.
                if (key == 5 && i == 16) add(key, kMark, 0.0f);
                if (key == 30 && i == 15) add(key, kMark, 0.0f);
                // Key 1 takes its first four times from the table and then joins the even spacing:
                // its fifth reply comes at 0.003 + 4 * 0.7857 = 3.1458.
                const float time = key == 1 && i < 4 ? kKeyOneTimes[i] : 0.003f + gap * float(i);
                add(key, reply, time);
            }
            // Keys 18, 19, 22 and 31 end after their last reply. For the others the loop step's
            // time field holds no time: it is 0, or minus the number of replies ahead of the mark
            // for the two keys that have one.
            if (key != 18 && key != 19 && key != 22 && key != 31)
                add(key, kLoop, key == 5 ? -16.0f : key == 30 ? -15.0f : 0.0f);
        } else if (key == 999) {
            add(key, 16, 0.0f);
        } else if (key == 1000) {
            add(key, 0, 0.0f);
        } else if (key == 818 || key == 820 || key == 826 || key == 827) {
            for (int i = 0; i < 8; ++i) add(key, 154 + i, 0.1f + 0.25f * float(i));
        } else {
            add(key, 30, key == 978 ? 0.0f : 0.010f);
        }
    }
    return steps;
}
constexpr std::array<SoundEventStep, kReplySteps> kReplies = BuildReplies();
static_assert(kReplies[kReplySteps - 1].Key == 1000 && kReplies[kReplySteps - 1].Value == 0,
              "the script's 1098 steps end with key 1000's 0");
static_assert(kReplies[15].Key == 1 && kReplies[15].Value == kLoop && kReplies[16].Key == 2,
              "key 1: fifteen replies and the loop");

// The decimal digits of the status text after its first character, as one number.
uint64_t FinalScore() {
    char text[kStatusTextSize + 1] = {};
    Wpc_GetStatusText(text, kStatusTextSize);
    uint64_t value = 0;
    // The first character is skipped before parsing. Text that does not parse counts as a score of
    // 0, which cannot reach the assault goal.
    return RomTable_ParseDigits(text + 1, kStatusTextSize - 1, &value) ? value : 0;
}

// The larger side of the back buffer over 1920.
float ScreenScale() {
    int32_t w = 0, h = 0;
    Renderer_GetBackBufferSize(&w, &h);
    return float(std::max(w, h)) / 1920.0f;
}

void Draw(const CPBTableJesmondale::HudQuad& q) {
    auto* bitmap = static_cast<BitmapHeader*>(LoadResource(q.bitmap));
    if (!bitmap) return;
    BitmapQuad quad = {bitmap, 0, 0, float(bitmap->width), float(bitmap->height), q.x, q.y, q.w, q.h, 0};
    DrawBitmapQuad(&quad);
}

bool HudShown(const CPBTable& table) {
    return TableMenu_HudDisplayVisible() || table.mEnabled;
}

} // namespace jesmondale

// gJesmondale is a global and outlives the table object, so flags left by an earlier table have to
// be cleared here.
CPBTableJesmondale::CPBTableJesmondale(int) : CPBWpcTable(jesmondale::kProfile) {
    gJesmondale.assaultGame = 0;
    gJesmondale.matchShown = 0;
}

const RomTableProfile& CPBTableJesmondale::Profile() {
    return jesmondale::kProfile.rom;
}

CPBTableJesmondale::~CPBTableJesmondale() {
    Shutdown();
}

const SoundEventStep* CPBTableJesmondale::ReplySteps(int* count) {
    if (count) *count = jesmondale::kReplySteps;
    return jesmondale::kReplies.data();
}

// Both pictures are drawn once, on the first call, and stay in static storage, so the pointers
// that kPictures takes from them remain valid. A letter other than B returns picture A.
const DotPicture& CPBTableJesmondale::Picture(char which) {
    static const DotPicture pictures[2] = {[] {
                                               DotPicture p{};
                                               DotPicture_Box(p, 0, 0, 127, 31, 1);
                                               DotPicture_Frame(p, 2, 2, 125, 29, 2, 2);
                                               DotPicture_CentredText(p, "ASSAULT", 6, 4, 3);
                                               return p;
                                           }(),
                                           [] {
                                               DotPicture p{};
                                               DotPicture_Text(p, "HOT ATM", 2, 3, 2, 3);
                                               DotPicture_Text(p, "CARD", 14, 18, 2, 3);
                                               DotPicture_Frame(p, 92, 3, 121, 28, 1, 3);
                                               DotPicture_Box(p, 95, 8, 118, 12, 2);
                                               return p;
                                           }()};
    return pictures[which == 'B' ? 1 : 0];
}

// Tells whether a point lies in the parking zone. OnFrame, GetTrackedBall and CanResetCamera share
// this test, so they agree on which balls are out of play for the camera.
bool CPBTableJesmondale::Parked(const CVector3& position) {
    return RomTable_InSpheres(position, jesmondale::kSpheres, 2, jesmondale::kSphereRadiusSq);
}

// Deals the coin order like a deck of cards. Kinds start at 1 with ten copies in a row (entries 0
// to 9 are kind 1, 10 to 19 are kind 2), then one random entry becomes kind 0, which makes that
// kind the rare one. The swaps mix the list, and reading starts again at the front.
void CPBTableJesmondale::ShuffleCoins() {
    for (int i = 0; i < kCoinListSize; ++i) mCoinList[size_t(i)] = uint8_t(i / 10 + 1);
    mCoinList[size_t(RandomNext() % kCoinListSize)] = 0;
    for (int p = 0; p < kCoinListSize; ++p) std::swap(mCoinList[size_t(p)], mCoinList[size_t(RandomNext() % kCoinListSize)]);
    mCoinListPos = 0;
}

// A static callback, so it has to find the table through gCurrentTable, and it does nothing when
// another table is running or goals are blocked. A coin adds one token whatever its kind, while a
// repeated kind leaves the mask unchanged. Once the mask is full, further coins call Goal(8)
// again.
int CPBTableJesmondale::OnCoinCollected() {
    auto* t = dynamic_cast<CPBTableJesmondale*>(gCurrentTable);
    if (!t || t->GoalsBlocked()) return 1;
    const int p = std::clamp(t->mCoinListPos, 0, kCoinListSize - 1);
    t->mCoinListPos = p + 1;
    if (t->mCoinListPos > kCoinListSize - 1) t->ShuffleCoins();
    const int kind = t->mCoinList[size_t(p)] % 26;
    if (t->mTokens < INT32_MAX) ++t->mTokens;
    t->mCoinKinds |= 1u << kind;
    if (t->mCoinKinds == jesmondale::kAllKinds) t->Goal(8);
    return 1;
}

int CPBTableJesmondale::Init() {
    // Loaded ahead of the base, so the package with the panel, digit and board bitmaps is already
    // requested while the base sets itself up.
    LoadPackage(RomRsid(jesmondale::kPackage, 0));
    return CPBWpcTable::Init();
}

int CPBTableJesmondale::OnInit() {
    mSoundScript.Create(jesmondale::kReplies.data(), jesmondale::kReplySteps);
    mCoinKinds = CPBSaveData::CoinKinds();
    // The saved count is capped at 999 on loading. During play it may rise above that, and
    // PanelQuads limits what is displayed.
    mTokens = std::min(CPBSaveData::CoinTokens(), jesmondale::kMaxTokens);
    ShuffleCoins();
    RomAdapter_SetSwitch(81, 1);
    RomAdapter_SetSwitch(82, 1);
    SetObjectTexture("VisibleDMD", 1, jesmondale::kDisplayTexture);
    return 1;
}

int CPBTableJesmondale::Shutdown() {
    UnloadPackage(RomRsid(jesmondale::kPackage, 0));
    mSoundScript.Destroy();
    return 1;
}

// Called from both GameOver and EndGame, before the base handles either, so coins collected in a
// game reach the save data whichever way it ends.
void CPBTableJesmondale::StoreCollection() {
    CPBSaveData::SetCoinCollection(mCoinKinds, mTokens);
}

int CPBTableJesmondale::GameOver(int value) {
    StoreCollection();
    return CPBWpcTable::GameOver(value);
}

int CPBTableJesmondale::EndGame(int quiet) {
    StoreCollection();
    return CPBWpcTable::EndGame(quiet);
}

// Switch 15 is bit 7 of byte 1 (15 / 8 = 1, 15 % 8 = 7). The other seven switches in the byte keep
// their state.
void CPBTableJesmondale::SetTokenSwitch(bool closed) {
    uint8_t& byte = EMUIO.SystemSwitches[jesmondale::kTokenSwitch / 8];
    const auto mask = uint8_t(1u << (jesmondale::kTokenSwitch % 8));
    byte = closed ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
}

int CPBTableJesmondale::Update() {
    // Counts down once per update and opens the switch on the step from 1 to 0, before the base
    // update runs. A timer already at 0 leaves the switch alone, so the cabinet button sharing the
    // bit still works.
    if (mTokenSwitchTimer > 0 && --mTokenSwitchTimer == 0) SetTokenSwitch(false);
    return CPBWpcTable::Update();
}

int CPBTableJesmondale::SetFlipperButtons(int leftHeld, int rightHeld, int leftBeyond, int rightBeyond) {
    CPBWpcTable::SetFlipperButtons(leftHeld, rightHeld, leftBeyond, rightBeyond);
    // The token switch shares its bit with the cabinet's first extra button, which is written
    // every update: it stays closed while its hold runs.
    if (mTokenSwitchTimer > 0) SetTokenSwitch(true);
    return 1;
}

// Starts a normal or an assault game. Without a token the assault request is dropped first, so the
// count cannot fall below zero. An assault game is for one player: it takes a token, cancels any
// pending request for more players and holds the token switch closed for ten updates.
void CPBTableJesmondale::OnNewGame() {
    using namespace jesmondale;
    if (mTokens <= 0) gJesmondale.assaultGame = 0;
    mTokenSwitchTimer = 0;
    if (gJesmondale.assaultGame) {
        --mTokens;
        mTokenSwitchTimer = kTokenSwitchUpdates;
        gNumPlayers = 1;
        mAddPlayersRequest = 0;
        mAddPlayersActive = 0;
        SetTokenSwitch(true);
        // Has to follow the change of gNumPlayers, so that the coin pulses are armed for one
        // player.
        Cabinet_ArmCoinPulses(gNumPlayers);
    }
    RomTable_ScheduleStartPresses(gJesmondale.assaultGame ? 120 : 60, 90, 150);
    mAddPlayersTimer = 330;
}

// Returns at once when the feature camera is off, so the frame, solenoid, sound and goal code can
// call it freely without disturbing another camera.
void CPBTableJesmondale::EndFeatureCamera() {
    if (!mFeatureCamera) return;
    mFeatureCamera = 0;
    RestorePlayerCamera();
}

void CPBTableJesmondale::OnFrame() {
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        auto* ball = dynamic_cast<CPBBall*>(mBalls[i]);
        // Balls that are not in play are neither parked nor released here, and they do not end the
        // feature camera.
        if (!ball || ball->mState != kPBBallInPlay) continue;
        const bool parked = Parked(ball->GetPosition());
        RomTable_ParkBall(ball, parked ? 1 : 0);
        // One ball in play outside the parking zone is enough to end the feature camera, so the
        // view awarded by the vault lasts while the balls in play stay parked.
        if (!parked) EndFeatureCamera();
    }
    if (!gCoinDoorControls) UpdateAddPlayers();
}

int CPBTableJesmondale::StateShow(int kind, RomStateShow* show) const {
    // The game over is the match, then the free-play text.
    if (kind != kRomStateGameOver) return CPBWpcTable::StateShow(kind, show);
    // The order matters to FollowGameState, which accepts the free-play text as a game over after
    // it has seen the match text. The trailing spaces bring the second text to the 19 characters
    // of the first, so nothing of the match line remains.
    show->Text(jesmondale::kText, "MATCH LAST 2 DIGITS")
        .Wait(2)
        .Text(jesmondale::kText, "FREE PLAY          ");
    return 1;
}

// Derives the game flags from the display. The order of the tests matters: the match and award
// texts clear the initials flag, a later test may set it again, and FollowMachineGameOver comes
// last so that it works with the flags of this pass.
void CPBTableJesmondale::FollowGameState() {
    // gTilted acts as a latch, so the tilt is handled once even though its text stays up for many
    // passes.
    if (!gTilted && gGameStarted && ShowsState(kRomStateTilt)) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    if (!EmuHW.MachineGameOver && Shows("MATCH LAST 2 DIGITS")) {
        EmuHW.MachineEnterInitials = 0;
        gJesmondale.matchShown = 1;
    } else if (EmuHW.MachineEnterInitials && Shows("AWARD")) {
        EmuHW.MachineEnterInitials = 0;
    }
    // The free-play text by itself proves nothing. It ends the game only after the match text has
    // set matchShown, and clearing that flag keeps the game over from being raised again by the
    // same text.
    if (gJesmondale.matchShown && !EmuHW.MachineGameOver && Shows("FREE PLAY")) {
        gJesmondale.matchShown = 0;
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    if (gGameStarted && ShowsState(kRomStateInitials)) EmuHW.MachineEnterInitials = 1;
    FollowMachineGameOver();
}

// Follows the vault texts with a small state in mGoalProgress[4]. ENTER VAULT moves it from 0 to
// 1, TO WIN from 1 to 2, and A MAGIC TOKEN then awards goal 4 and returns it to 0. Any other text
// in between drops it back to 0, so a token text without the earlier steps does not count.
void CPBTableJesmondale::VaultSequence() {
    int32_t& step = mGoalProgress[4];
    bool award = false;
    if (step == 0) {
        if (Shows("ENTER VAULT")) step = 1;
    } else if (step == 1) {
        step = Shows("TO WIN") ? 2 : Shows("ENTER VAULT") ? 1 : 0;
    } else if (Shows("A MAGIC TOKEN")) {
        // Tested before the check for a missing TO WIN, because the token text may replace that
        // text, and the other order would then reset the step and lose the award.
        step = 0;
        award = true;
    } else if (!Shows("TO WIN")) {
        step = 0;
    }
    // This text awards the goal from any step, without the sequence before it.
    if (Shows("STOP WHEEL")) {
        step = 0;
        award = true;
    }
    if (!award) return;
    Goal(4);
    mFeatureCamera = 1;
    SelectDefaultCamera(jesmondale::kFeatureCamera, 1);
}

void CPBTableJesmondale::CheckForGoals(int argument) {
    using namespace jesmondale;
    // Only a negative argument runs the checks.
    if (argument >= 0) return;
    // An assault game can earn goal 9 and nothing else here. Picture A must appear first, then a
    // dollar sign, and the score is read at that moment. Clearing the mark means a score that is
    // too low is not read again until the picture returns.
    if (gJesmondale.assaultGame) {
        int32_t& seen = mGoalProgress[9];
        if (PictureShown(0)) seen = 1;
        if (seen && Shows("$")) {
            seen = 0;
            if (FinalScore() >= kAssaultScore) Goal(9);
        }
        return;
    }
    VaultSequence();
    if (Shows("TNT MULTIBALL")) {
        Goal(3);
        EndFeatureCamera();
    }
    int32_t& lamp7 = mGoalProgress[7];
    // Counts the checks in a row that find the lamp lit, and one dark check sets it back to 0. The
    // goal therefore needs 121 checks without a break, which a blinking lamp does not reach. Lamp
    // 6 below works the same way for goal 5.
    lamp7 = IsLampOn(3 * 8 + 1) ? lamp7 + 1 : 0;
    if (lamp7 > kLampHeld) Goal(7);
    int32_t& lamp5 = mGoalProgress[5];
    lamp5 = IsLampOn(6) ? lamp5 + 1 : 0;
    if (lamp5 > kLampHeld) Goal(5);
    if (Shows("FREE GIFT")) Goal(0);
    if (PictureShown(1)) Goal(2);
    if (ShowsAny({"STASH COLLECTED", "VAULT JACKPOT"})) Goal(6);
}

void CPBTableJesmondale::ResetOwnGoals() {
    mFeatureCamera = 0;
    gJesmondale.matchShown = 0;
    mSoundScript.Reset();
}

// The camera reacts when a solenoid switches on, not when it switches off. The base still receives
// both changes for every solenoid.
int CPBTableJesmondale::OnSolenoid(int solenoid, int state) {
    if (state == 1) {
        if (solenoid == 2 || solenoid == 4 || solenoid == 5) EndFeatureCamera();
        if (solenoid == 35 && mCameraMode == 3) SelectPlayCamera();
    }
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

// Classes a ball in the parking zone as held whatever its own state says, so the choice of the
// tracked ball can tell it from a moving one.
int CPBTableJesmondale::GetTrackedBall() {
    return TrackBall(
        [this](int i) { return Parked(mBalls[i]->GetPosition()) ? int(kRomBallHeld) : BallKindByState(i); }, 1,
        false, &gJesmondale.trackedBall);
}

// Allows the reset when no ball is in play outside the parking zone, which includes having no ball
// at all. The multiball camera still blocks it.
int CPBTableJesmondale::CanResetCamera() {
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i] && mBalls[i]->mState == kPBBallInPlay && !Parked(mBalls[i]->GetPosition())) return 0;
    return TableForm_MultiballCameraOn() ? 0 : 1;
}

int CPBTableJesmondale::FilterSoundCommand(int command) {
    // The script starts from the root command before the filter below drops anything, so the three
    // silent commands still get their replies. A root below 0 starts nothing.
    if (mSoundScript.Get()) {
        const int32_t root = Emu_GetRootCommand(command);
        if (root >= 0) mSoundScript.Start(root);
    }
    return command == 978 || command == 999 || command == 1000 ? 0 : command;
}

int CPBTableJesmondale::OnSoundCommand(int command) {
    if (command == 284) EndFeatureCamera();
    if (command >= 505 && command <= 508) Goal(1);
    return 1;
}

std::vector<CPBTableJesmondale::HudQuad> CPBTableJesmondale::BoardQuads(float screenW, float screenH, float right,
                                                                        float top, float boardW, float boardH,
                                                                        float markerW, float markerH) {
    using namespace jesmondale;
    // The longer side sets the scale, so portrait and landscape give the same size. At 1920 by
    // 1080 s is 0.5, and the first marker, at 222, lands 111 pixels from the board's left edge.
    const float s = std::max(screenW, screenH) / 1920.0f * 0.5f;
    const float x0 = right - boardW * s;
    // On a portrait or square screen the board moves down by 175 of its own pixels, scaled.
    const float y0 = top + (screenW > screenH ? 0.0f : 175.0f * s);
    // The board comes first in the list because the quads are drawn in order and the markers must
    // lie on top of it.
    std::vector<HudQuad> quads = {{kBoard, x0, y0, boardW * s, boardH * s}};
    for (int i = 0; i < 33; ++i) {
        const BoardEntry& e = kBoardEntries[i];
        if (!IsLampOn(e.lamp - 1)) continue;
        const float grow = i == kCentreEntry ? kCentreScale : 1.0f;
        quads.push_back({e.marker, x0 + e.x * s, y0 + e.y * s, grow * markerW * s, grow * markerH * s});
    }
    return quads;
}

std::vector<CPBTableJesmondale::HudQuad> CPBTableJesmondale::PanelQuads(int tokens, uint32_t kinds, float x, float y,
                                                                        float t, float panelW, float panelH) {
    using namespace jesmondale;
    std::vector<HudQuad> quads = {{kPanel, x, y, panelW * t, panelH * t}};
    const float top = y + 10.0f * t, w = 10.0f * t, h = 16.0f * t;
    // Splits the value from its last digit and then emits the digits in reverse: 207 is stored as
    // 7, 0, 2 and drawn as 2, 0, 7. The do loop gives zero one digit. The return value is the
    // place after the last digit, where the slash continues.
    auto number = [&](int value, float at) {
        int digits[3], count = 0;
        do {
            digits[count++] = value % 10;
            value /= 10;
        } while (value > 0 && count < 3);
        for (int i = count - 1; i >= 0; --i, at += 12.0f) quads.push_back({kFirstDigit + RSID(digits[i]), at, top, w, h});
        return at;
    };
    // A count beyond three digits shows as 999, never as a hundreds "digit" past 9.
    number(std::clamp(tokens, 0, kMaxTokens), x + 150.0f * t);
    // The number of set bits is the number of different kinds held, so five kinds read 5/26. The
    // mask keeps stray high bits from raising the count above 26.
    float at = number(std::popcount(kinds & kAllKinds), x + 340.0f * t);
    quads.push_back({kSlash, at, top, w, h});
    number(26, at + 12.0f);
    return quads;
}

// Draws the base HUD first, then the lamp board and last the collection panel. The board needs its
// own bitmap and the plain marker's, whose size serves for the other markers too. If either is
// missing the board is left out, but the panel is still tried.
int CPBTableJesmondale::DrawHud() {
    CPBTable::DrawHud();
    if (jesmondale::HudShown(*this)) {
        const auto* board = static_cast<BitmapHeader*>(LoadResource(jesmondale::kBoard));
        const auto* marker = static_cast<BitmapHeader*>(LoadResource(jesmondale::kMarker));
        if (board && marker) {
            int32_t w = 0, h = 0;
            Renderer_GetBackBufferSize(&w, &h);
            float left = 0.0f, top = 0.0f;
            GetLayoutOffset(&left, &top);
            for (const HudQuad& q : BoardQuads(float(w), float(h), left + float(Renderer_GetTargetWidth()), top,
                                               float(board->width), float(board->height), float(marker->width),
                                               float(marker->height)))
                jesmondale::Draw(q);
        }
    }
    DrawHudExtras();
    return 1;
}

int CPBTableJesmondale::DrawHudExtras() {
    if (!jesmondale::HudShown(*this)) return 1;
    const auto* panel = static_cast<BitmapHeader*>(LoadResource(jesmondale::kPanel));
    if (!panel) return 1;
    const float t = jesmondale::ScreenScale();
    GUIControlBase* hud = PBHudLink().hudContainer ? PBHudLink().hudContainer() : nullptr;
    GUIControlBase* control = hud ? hud->FindControlByName("DOT MATRIX HUD") : nullptr;
    float x = 0.0f, y = 0.0f;
    if (control) {
        // Centres the panel under the display control: with edges at 100 and 500 and a scaled
        // width of 200, x is 100 + (400 - 200) / 2 = 200. The cast drops the fraction so the panel
        // starts on a whole pixel. Without the control the panel stays at 0, 0.
        x = float(int(control->mLeft + (control->mRight - control->mLeft - float(panel->width) * t) / 2.0f));
        y = control->mBottom;
    }
    for (const HudQuad& q : PanelQuads(mTokens, mCoinKinds, x, y, t, float(panel->width), float(panel->height)))
        jesmondale::Draw(q);
    return 1;
}
