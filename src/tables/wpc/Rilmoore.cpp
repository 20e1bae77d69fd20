/*
 * Fits one emulated WPC machine to its table: constant rows fill a profile handed to the base
 * class, and the overrides add what is special to this machine. Goals and game state are read from
 * display texts, a lamp, solenoids and sound commands, with mGoalProgress remembering
 * half-finished sequences between calls. A command passing the sound filter starts the reply
 * script under its own number, and a music command sets the code sent in place of the script's
 * placeholder. OnInit has to create that script before its slots can be set, and Shutdown destroys
 * it.
 */
#include "tables/wpc/Rilmoore.h"

#include "boards/Wpc.h"
#include "boards/WpcSound.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/FrontEndValues.h"
#include "tables/wpc/RilmooreToys.h"

#include <array>
#include <cstring>
#include <utility>

namespace rilmoore {

constexpr RSID kPackage = 0xF91;
constexpr uint16_t kText = 0x326;
constexpr PBCallbackSetEntry kToys[] = {{kCBRilmooreCar, RilmooreCarSet},
                                        {kCBRilmooreCrane, RilmooreCraneSet},
                                        {kCBRilmooreBall, RilmooreBallSet},
                                        {kCBRilmooreDog, RilmooreDogSet},
                                        {kCBRilmooreRampSound, RilmooreRampSoundSet}};
constexpr PBHeadTrackPreset kHead[4] = {{{-135, -3036, 2500}, {-135, -1843, 767}},
                                        {{-135, -3181, 3500}, {-135, -1420, 767}},
                                        {{-135, -3082, 4500}, {-135, -1106, 767}},
                                        {{-135, -2604, 1500}, {-135, -2556, 767}}};

// The channels and the ducking the machine's sound commands need.
void CorrectSoundRows() {
    constexpr std::pair<int, int> kChannels[] = {{189, 6}, {192, 5}, {208, 6}, {236, 5}, {980, 5},
                                                 {981, 5}, {985, 5}, {986, 5}, {2185, 4}};
    constexpr std::pair<int, int> kDucking[] = {
        {45, 100}, {46, 100}, {57, 100}, {133, 50},  {134, 75},  {135, 50}, {136, 75}, {217, 50},
        {221, 50}, {225, 90}, {228, 50}, {230, 75},  {231, 75},  {233, 50}, {236, 95}, {237, 100},
        {239, 50}, {249, 50}, {251, 50}, {257, 100}, {258, 100}, {259, 100}};
    // A command without a row is skipped. The channels given here are 4, 5 and 6, so
    // OnSoundCommand, which looks for channel 3, does not take these commands for music.
    for (const auto& [command, channel] : kChannels)
        if (EmuSoundCommand* row = RomTable_SoundRow(command)) row->Channel = channel;
    for (const auto& [command, percent] : kDucking)
        if (EmuSoundCommand* row = RomTable_SoundRow(command)) row->DuckPercent = percent;
}

constexpr WpcTrapBall kTrapBall = {"Trap", {-1246.286f, -107.2837f, -233.8006f}};
// The foot line of the attract screen the table replaces: the machine's frame in the table's own
// package, or ours. (The promotion screen shown in its place is this program's own.)
constexpr TablePictureSpec kPictures[] = {
    {"foot line",
     "the small-print line at the foot of one of the machine's attract-mode screens (rows 25 to 31 compared)",
     TablePictureRsid(3975, 0), kTablePictureBytes, [] { return CPBTableRilmoore::BottomStrip().data(); }},
};
// toyCount and pictureCount are written by hand and have to change together with kToys and
// kPictures.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableRilmoore",
            .tableId = 53,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 3990,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 5,
            .patchSoundRows = CorrectSoundRows,
            .switchGoals = 1,
            .addPlayers = 1,
            .pictures = kPictures,
            .pictureCount = 1},
    .textAddress = kText,
    .forms = kWpcLaunchTimer | kWpcEffectVoiceFade | kWpcTaggedTrough,
    .trapBall = &kTrapBall,
};

constexpr RSID kDisplayTexture = RomRsid(0xF8B, 0x42);
constexpr int kMusicChannel = 3;
// Marks the places in the reply script where the current music's code belongs. OnInit tells the
// slots to replace it, and OnSoundCommand tells them with what.
constexpr uint8_t kPlaceholder = 0x80;
constexpr int kLamp = 4 * 8 + 4;
constexpr int kLampHeld = 120;
constexpr int kTextWindow = 60;
constexpr int kZoneUpdates = 60;
constexpr float kZoneMinX = 1120.0f, kZoneMaxY = -545.0f;

// The music commands and the codes the sound board reports for them.
constexpr std::pair<int, int> kMusicCodes[] = {
    {1, 1},   {2, 2},   {4, 3},   {7, 5},   {8, 6},   {9, 7},   {12, 8},  {13, 9},  {14, 10},
    {31, 11}, {33, 13}, {34, 14}, {35, 15}, {36, 16}, {37, 17}, {39, 18}, {40, 19}, {42, 21},
    {43, 22}, {47, 25}, {48, 26}, {49, 27}, {55, 28}, {56, 29}, {58, 31}, {59, 32}, {60, 33}};

// The reply script: keys 45 and 46 alternate the placeholder with 151 or 152; key 59 sends 160
// about every 0.77 s with a few 60 between and goes round; the 324 keys from 1014 to 3181 send a
// short run of 28 to 35 (with the placeholder among them) ending with 35.
constexpr int kReplySteps = 4006;
constexpr int kShortRunKeys = 324;
constexpr int32_t kLoop = 0x100, kMark = 0x200;
// The count is 60 steps for keys 45 and 46, 58 for key 59 and 324 times 12, or 3888, for the runs:
// 4006 in all. Because this runs at compile time, a step written past the end stops the build, and
// a step too few leaves an empty last one that the assertion below catches.
constexpr std::array<SoundEventStep, kReplySteps> BuildReplies() {
    std::array<SoundEventStep, kReplySteps> steps{};
    int n = 0;
    auto add = [&](int32_t key, int32_t value, float time) { steps[size_t(n++)] = {key, value, time}; };
    for (int key = 45; key <= 46; ++key)
        for (int k = 0; k < 15; ++k) {
            add(key, kPlaceholder, 0.122f + 0.768f * float(k));
            add(key, key == 45 ? 151 : 152, 0.774f + 0.768f * float(k));
        }
    for (int k = 0; k < 56; ++k) add(59, k % 9 == 4 ? 60 : 160, 0.4f + 0.77f * float(k));
    add(59, kMark, 0.0f);
    add(59, kLoop, 0.0f);
    constexpr int32_t kRun[11] = {32, 34, 30, 28, kPlaceholder, 29, 31, 33, kPlaceholder, 30, 28};
    constexpr float kTimes[11] = {0.0f,  0.177f, 0.323f, 0.476f, 0.484f, 0.71f,
                                  0.93f, 1.15f,  1.37f,  1.6f,   1.82f};
    for (int k = 0; k < kShortRunKeys; ++k) {
        // Spreads the keys evenly from 1014 to 3181 with both ends included, rounding to the
        // nearest: k = 1 gives 1014 + 2328 / 323 = 1021. The spacing of about 6.7 keeps the keys
        // distinct.
        const int32_t key = 1014 + (k * (3181 - 1014) + (kShortRunKeys - 1) / 2) / (kShortRunKeys - 1);
        // Each key enters the run one place further on and shifts its times by up to 6 ms. The
        // latest, at 1.826 s, still comes before the closing 35.
        for (int i = 0; i < 11; ++i) add(key, kRun[(i + k) % 11], kTimes[i] + 0.001f * float(k % 7));
        add(key, 35, 2.035f);
    }
    return steps;
}
constexpr std::array<SoundEventStep, kReplySteps> kReplies = BuildReplies();
static_assert(kReplies[kReplySteps - 1].Key == 3181 && kReplies[kReplySteps - 1].Value == 35,
              "the script's 4006 steps end with key 3181's 35");
static_assert(kReplies[60].Key == 59 && kReplies[118].Key == 1014, "keys 45 and 46, then 59, then the runs");

} // namespace rilmoore

CPBTableRilmoore::CPBTableRilmoore(int) : CPBWpcTable(rilmoore::kProfile) {}

const RomTableProfile& CPBTableRilmoore::Profile() {
    return rilmoore::kProfile.rom;
}

const SoundEventStep* CPBTableRilmoore::ReplySteps(int* count) {
    if (count) *count = rilmoore::kReplySteps;
    return rilmoore::kReplies.data();
}

const DotPicture& CPBTableRilmoore::BottomStrip() {
    // Drawn once, at the first call, and kept from then on, because kPictures hands out a pointer
    // to its data.
    static const DotPicture strip = [] {
        DotPicture p{};
        DotPicture_CentredText(p, "VOSK SALVAGE CO", 26, 1, 2);
        return p;
    }();
    return strip;
}

int CPBTableRilmoore::MusicCode(int command) {
    for (const auto& [music, code] : rilmoore::kMusicCodes)
        if (music == command) return code;
    return 0;
}

void CPBTableRilmoore::WriteMemoryRecord() {
    // Fills five bytes in a row, 0x171D to 0x1721. The length of 3 leaves out the string's closing
    // zero.
    std::memcpy(&WpcAddressSpace[0x171D], "QRV", 3);
    Wpc_WriteRam(0x1720, 0xFF);
    Wpc_WriteRam(0x1721, 0x1A);
}

int CPBTableRilmoore::ReplaceAttractScreen() {
    if (!PictureShown(0, 25, 31)) return 0;
    // The size of DmdShades sets the length of the copy, so the promotion picture must be at least
    // that large.
    std::memcpy(EMUIO.DmdShades, DotPictures_PromotionScreen().data(), sizeof EMUIO.DmdShades);
    return 1;
}

int CPBTableRilmoore::OnInit() {
    if (gFrontEndValues.logoScreenPassed) {
        FillTrough();
        PlaceBallInTrap();
    }
    mTrapBallPlaced = 1;
    mSoundScript.Create(rilmoore::kReplies.data(), rilmoore::kReplySteps);
    // Until the first music command the placeholder is replaced by 0; after that OnSoundCommand
    // keeps To up to date in all slots.
    if (CSoundEventScript* script = mSoundScript.Get())
        for (int i = 0; i < SOUND_EVENT_SLOTS; ++i) {
            SoundEventSlot& slot = script->mSlots[i];
            slot.SlotNumber = uint32_t(i);
            slot.Substitute = 1;
            slot.From = rilmoore::kPlaceholder;
            slot.To = 0;
        }
    WriteMemoryRecord();
    SetObjectTexture("VisibleDMD", 1, rilmoore::kDisplayTexture);
    return 1;
}

int CPBTableRilmoore::Shutdown() {
    mSoundScript.Destroy();
    return 1;
}

int CPBTableRilmoore::Update() {
    UpdateAddPlayers();
    return CPBWpcTable::Update();
}

void CPBTableRilmoore::OnNewGame() {
    RomTable_ScheduleStartPresses(60, 90, 150);
    mAddPlayersTimer = 330;
}

void CPBTableRilmoore::OnFrame() {
    using namespace rilmoore;
    // Counts only in camera mode 3, and a ball inside the zone starts the count again. Sixty calls
    // in a row without one pass with no effect; the 61st goes over to the play camera and reports
    // the plunger exit.
    if (mCameraMode != 3) return;
    bool inZone = false;
    for (int i = 0; i < 4 && i < mBallCount; ++i) {
        const CPBBallBase* ball = mBalls[i];
        if (!ball || ball->mState == kPBBallNone) continue;
        const CVector3 at = ball->GetPosition();
        inZone |= at.x > kZoneMinX && at.y < kZoneMaxY;
    }
    if (inZone) {
        mCameraZoneCount = 0;
        return;
    }
    if (++mCameraZoneCount <= kZoneUpdates) return;
    SelectPlayCamera();
    if (gCurrentTable) gCurrentTable->OnPlungerExit();
}

void CPBTableRilmoore::FollowGameState() {
    // gTilted latches, so a tilt text that stays on the display is acted on once. A pending
    // request for more players is met here at once.
    if (!gTilted && gGameStarted && IsDisplayTextShowing(kRomStateTilt) && mLaunchTimer == 0) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    // The texts below are read only when no ball but the trapped one is in play.
    if (BallsInPlayBesideTrap() != 0) return;
    // The champion text counts even when gGameStarted is 0, unlike the state texts. The initials
    // flag is cleared before the next test may set it, so a call that finds both texts leaves it
    // at 1.
    if (!EmuHW.MachineGameOver &&
        ((gGameStarted && IsDisplayTextShowing(kRomStateGameOver)) || Shows("THE VOSK CHAMPION"))) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    if (gGameStarted && IsDisplayTextShowing(kRomStateInitials)) EmuHW.MachineEnterInitials = 1;
    FollowMachineGameOver();
}

void CPBTableRilmoore::CheckForGoals(int argument) {
    using namespace rilmoore;
    // Arguments from 0 up are events that only move the progress values; a negative one reads the
    // display and gives goals. c[0] belongs to the skill shot: 0 is free, 1 is armed by 42, and
    // -1, set by 18, keeps 42 from arming it until solenoid 2 clears it. c[1] arms the shopping
    // goal, and c[2] remembers the first of two texts.
    int32_t* c = mGoalProgress;
    switch (argument) {
    case 18:
        c[0] = -1;
        return;
    case 42:
        if (c[0] == 0) c[0] = 1;
        c[1] = 1;
        return;
    case 45:
    case 68:
        c[1] = 1;
        return;
    case 26:
        c[1] = 0;
        return;
    default:
        if (argument >= 0) return;
    }
    if (c[0] == 1 && Shows("SUPER SKILL SHOT")) {
        c[0] = 0;
        Goal(0);
    }
    if (Shows("SAVE THE GIRL")) c[2] = 1;
    if (c[2] && Shows("YOU WIN")) {
        c[2] = 0;
        Goal(2);
    }
    // The word alone is not enough, as c[1] must have been set by an event. mShoppingCamera then
    // bars a second goal and camera change until OnSolenoid gives the camera back.
    if (!mShoppingCamera && c[1] && Shows("SHOPPING")) {
        c[1] = 0;
        Goal(1);
        mShoppingCamera = 1;
        SelectDefaultCamera(12, 1);
    }
    if (Shows("BALL RECYCLED")) Goal(3);
    // The two texts need not be on the display together: the first opens a window of 60, and the
    // second has to come while it is open. Goal 8 works in the same way.
    if (Shows("DOGGIE DOUBLE")) ArmGoalWindow(7, kTextWindow);
    StepGoalWindow(7, [this] { return Shows("FEATURE"); });
    if (Shows("YOU ARE THE")) ArmGoalWindow(8, kTextWindow);
    StepGoalWindow(8, [this] { return Shows("VOSK CHAMPION"); });
    if (Shows("20 FIREWORK BONUS")) Goal(6);
    if (Shows("ZUB IS DEFEATED")) Goal(9);
    // The lamp has to stay lit for a count of 120, so a short flash gives nothing. Goal 5 is not
    // looked for here, because OnSoundCommand gives it.
    HeldGoal(4, IsLampOn(kLamp) != 0, kLampHeld);
}

void CPBTableRilmoore::ResetOwnGoals() {
    mShoppingCamera = 0;
    mCameraZoneCount = 0;
    const float floors[4] = {-2710.0723f, 2678.7954f, 72.6505f, 72.6505f};
    // Copies four floats, so gBallFloorLocations must hold at least that many.
    std::memcpy(gBallFloorLocations, floors, sizeof floors);
    gBallBuiltInFloor = 0;
    mSoundScript.Reset();
}

int CPBTableRilmoore::DrawHud() {
    // The swap comes first, so the promotion screen is already in DmdShades when the base class
    // draws.
    ReplaceAttractScreen();
    return CPBWpcTable::DrawHud();
}

int CPBTableRilmoore::OnSolenoid(int solenoid, int state) {
    // Solenoid 2 clears the skill shot and the two-text progress whether it goes on or off. The
    // shopping progress and camera end only when it goes on, or when solenoid 6 goes off.
    if (solenoid == 2) mGoalProgress[0] = mGoalProgress[2] = 0;
    if ((solenoid == 2 && state) || (solenoid == 6 && !state)) {
        mGoalProgress[1] = 0;
        if (mShoppingCamera) {
            mShoppingCamera = 0;
            RestorePlayerCamera();
        }
    }
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

int CPBTableRilmoore::EndGame(int quiet) {
    CPBWpcTable::EndGame(quiet);
    // Written after the base class has ended the game, so nothing it does to that memory can undo
    // the record.
    if (quiet) WriteMemoryRecord();
    return 1;
}

int CPBTableRilmoore::FilterSoundCommand(int command) {
    // The command number is the script key, so command 59 starts the steps of key 59. The command
    // itself goes on unchanged.
    mSoundScript.Start(command);
    return command;
}

int CPBTableRilmoore::OnSoundCommand(int command) {
    if (command == 2024 || command == 2146) Goal(5);
    const EmuSoundCommand* row = RomTable_SoundRow(command);
    // Commands on other channels, or without a row, leave the last music code in place.
    if (!row || row->Channel != rilmoore::kMusicChannel) return 1;
    const int code = MusicCode(command);
    DcsSim_StartStatusReport(code, 0, 0, 0);
    // Command 59 has code 32, so the slots now send 0x80 + 32 = 160, the value that key 59's own
    // steps carry. The highest code, 33, gives 161 and still fits a byte. Music missing from
    // kMusicCodes has code 0, which makes To the placeholder itself.
    if (CSoundEventScript* script = mSoundScript.Get())
        for (SoundEventSlot& slot : script->mSlots) slot.To = uint8_t(rilmoore::kPlaceholder + code);
    return 1;
}
