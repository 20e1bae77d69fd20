/*
 * Builds a WPC table on the shared class from a constant profile, a function that rewrites sound
 * rows, and overrides for goals, sound commands and the heads-up display. CheckForGoals takes a
 * switch number or, below 0, polls lamps and display text. The polls keep timers and steps in
 * members, against which later switch hits and polls are judged. A lamp's state also picks the
 * picture that DrawHud puts at the right edge before the base class draws its part.
 */
#include "tables/wpc/Oskadale.h"

#include "engine/ResourceArchive.h"
#include "platform/BitmapHeader.h"
#include "platform/FrameTiming.h"
#include "platform/RendererApi.h"
#include "table/TableLinks.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/SoundTriggers.h"
#include "tables/common/VisorToy.h"

#include <algorithm>

namespace oskadale {

constexpr RSID kPackage = 0x1120;
constexpr RSID kDisplayTexture = RomRsid(0x111B, 0x35);
constexpr RSID kLampOff = RomRsid(0x111B, 0x33), kLampLit = RomRsid(0x111B, 0x34);
constexpr int kHudLamp = 62;  // matrix lamp 63
constexpr int kHeldLamp = 22; // matrix lamp 23
constexpr int kHeldFrames = 181;
constexpr int kMegaSwitch = 36, kMegaWindow = 9, kMegaFrames = 240;
constexpr int kDiceStep = 5, kCasinoRun = 8;

constexpr PBCallbackSetEntry kToys[] = {{kCBOskadaleVisor, VisorToySet},
                                        {kCBOskadaleSoundTrigger, ImpactSoundTriggerSet}};
// Many commands play on channels 4, 5 and 6 (the next two rows repeat the command), some duck the
// music more or less, and three rows repeat another's sound.
void PatchRows() {
    struct Duck {
        int percent;
        std::initializer_list<int> rows;
    };
    const Duck ducks[] = {
        {100, {32,   33,   445,  517,  519,  624,  627,  654,  666,  672,  673,  774,  1042,
               1048, 1057, 1069, 1105, 1108, 1109, 1113, 1114, 1115, 1190, 1191, 1300, 1343}},
        {50, {274, 280, 412, 415, 418, 1192, 1234, 1316}},
        {75, {786, 1240}},
        {95, {1301, 1331, 1346}}};
    for (const Duck& duck : ducks)
        for (int row : duck.rows)
            if (EmuSoundCommand* r = RomTable_SoundRow(row)) r->DuckPercent = duck.percent;
    auto repeat = [](int row, int of, int channel) {
        const EmuSoundCommand* source = RomTable_SoundRow(of);
        EmuSoundCommand* r = RomTable_SoundRow(row);
        if (!source || !r) return;
        r->Channel = channel;
        r->DuckPercent = source->DuckPercent;
        r->DuplicateOf = of;
    };
    // Runs before the channel loop, which then moves 448 and 1181 to channel 4, while 667 keeps
    // the channel of 666. Rows 449 and 450 end up repeating 448, which itself repeats 442.
    for (auto [row, of] : {std::pair{448, 442}, std::pair{667, 666}, std::pair{1181, 1178}})
        if (const EmuSoundCommand* source = RomTable_SoundRow(of)) repeat(row, of, source->Channel);
    constexpr int kThreeChannels[] = {
        106,  127,  163,  232,  247,  271,  274,  280,  325,  400,  406,  409,  412,  415,  418,
        421,  424,  442,  445,  448,  460,  481,  490,  621,  624,  633,  636,  726,  750,  774,
        786,  798,  813,  873,  882,  903,  1009, 1042, 1048, 1057, 1069, 1078, 1090, 1099, 1105,
        1127, 1157, 1160, 1163, 1166, 1169, 1178, 1181, 1192, 1204, 1216, 1222, 1231, 1234, 1240,
        1285, 1301, 1304, 1316, 1325, 1328, 1331, 1337, 1343, 1346, 1349, 1352, 1355};
    // Entries must be at least 3 apart, or the copies at c + 1 and c + 2 would overwrite another
    // entry.
    for (int c : kThreeChannels) {
        if (EmuSoundCommand* r = RomTable_SoundRow(c)) r->Channel = 4;
        repeat(c + 1, c, 5);
        repeat(c + 2, c, 6);
    }
}

constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableOskadale",
            .tableId = 66,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 0x1125,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kWpcMiddleHeadTracking,
            .toys = kToys,
            .toyCount = 2,
            .patchSoundRows = PatchRows,
            .switchGoals = 1,
            .addPlayers = 1},
    .forms = kWpcLaunchTimer | kWpcTwoVoiceFade | kWpcLampLevels128,
};

} // namespace oskadale

CPBTableOskadale::CPBTableOskadale(int) : CPBWpcTable(oskadale::kProfile) {}

const RomTableProfile& CPBTableOskadale::Profile() {
    return oskadale::kProfile.rom;
}

int CPBTableOskadale::OnInit() {
    // Lamps 0, 8, 16, 24 and 32 go with switches 41 to 45 in that order; CheckForGoals uses one
    // index for both.
    for (int i = 0; i < kTargets; ++i) mLampIndex[i] = 8 * i;
    SetObjectTexture("VisibleDMD", 1, oskadale::kDisplayTexture);
    return 1;
}

void CPBTableOskadale::CheckForGoals(int argument) {
    using namespace oskadale;
    if (argument >= 0) {
        if (argument == 57) Goal(0);
        // Opens the window for goal 9 that the polls below step with their text test.
        if (argument == kMegaSwitch) ArmGoalWindow(kMegaWindow, kMegaFrames);
        if (argument >= 41 && argument <= 45 && mLampTimer[argument - 41] > 0) Goal(1);
        return;
    }
    // A lit lamp refills its timer and clears those of the targets before it: with lamps 0 and 2
    // of the five lit, target 0 ends at 0 and a hit on it does not score. Timers of targets after
    // the lit one keep running down.
    for (int i = 0; i < kTargets; ++i)
        if (IsLampOn(mLampIndex[i])) {
            mLampTimer[i] = kLampHoldMs;
            std::fill(mLampTimer, mLampTimer + i, 0);
        }
    // Comes after the refill, so with 16 ms frames a lit lamp's timer stands at 384 and reaches 0
    // on the 24th poll after the lamp goes out.
    for (int32_t& timer : mLampTimer) timer = std::max(0, timer - gFrameTimeMs);
    if (Shows("BONUS CASHED IN")) Goal(3);
    if (Shows("WINNINGS DOUBLED")) Goal(2);
    StepGoalWindow(kMegaWindow, [this] { return Shows("MEGA OSKADALE"); });
    if (Shows("FOUR OF A KIND")) Goal(6);
    // Moves one step a poll: the wager text, the win text, then the first poll without "YOU WIN".
    // That last poll alone looks for 240,000,000, and it starts over whether the amount is there
    // or not.
    int32_t& dice = mGoalProgress[kDiceStep];
    if (dice == 0 && Shows("DICE GAME WAGER")) {
        dice = 1;
    } else if (dice == 1 && Shows("YOU WIN")) {
        dice = 2;
    } else if (dice == 2 && !Shows("YOU WIN")) {
        if (Shows("240,000,000")) Goal(5);
        dice = 0;
    }
    int32_t& casino = mGoalProgress[kCasinoRun];
    const bool casinoShows = ShowsAny({"CASINO RUN TOTAL", "CASINO RUN CHAMP"});
    // The total is read once, on the first poll after the casino texts have gone, and scores from
    // 1,000,000,000 up.
    if (casino == 1) {
        if (!casinoShows) {
            casino = 0;
            if (StatusTotal(29) >= 1000000000ull) Goal(8);
        }
    } else if (casinoShows) {
        casino = 1;
    }
    HeldGoal(4, IsLampOn(kHeldLamp) != 0, kHeldFrames);
}

// Scores on two commands and hands the command back unchanged. Command 3130 is a second way to
// goal 4, beside the held lamp.
int CPBTableOskadale::FilterSoundCommand(int command) {
    if (command == 3119) Goal(7);
    if (command == 3130) Goal(4);
    return command;
}

int CPBTableOskadale::GetTrackedBall() {
    return TrackBall([this](int i) { return BallKindByState(i); }, 1, false, &mTrackedBall);
}

CPBTableOskadale::LampPicture CPBTableOskadale::HudLampPicture(float screenW, float screenH, float left,
                                                               float top) {
    // 96 pixels for a longer side of 1920, and in proportion: 1280 by 720 gives 64, in portrait
    // too. On a screen 1920 wide with left at 0, x becomes 1824, so the picture ends at the right
    // edge.
    const float size = std::max(screenW, screenH) / 1920.0f * 96.0f;
    return {IsLampOn(oskadale::kHudLamp) ? oskadale::kLampLit : oskadale::kLampOff, left + screenW - size,
            top * 0.75f, size};
}

int CPBTableOskadale::DrawHudExtras() {
    if (!TableMenu_HudDisplayVisible() && !mEnabled) return 1;
    float left = 0.0f, top = 0.0f;
    GetLayoutOffset(&left, &top);
    const LampPicture picture =
        HudLampPicture(float(Renderer_GetTargetWidth()), float(Renderer_GetTargetHeight()), left, top);
    auto* bitmap = static_cast<BitmapHeader*>(LoadResource(picture.bitmap));
    // A bitmap that does not load just leaves the picture out; the result is 1 either way.
    if (!bitmap) return 1;
    BitmapQuad quad = {bitmap,    0.0f,      0.0f,         float(bitmap->width), float(bitmap->height),
                       picture.x, picture.y, picture.size, picture.size,         0};
    DrawBitmapQuad(&quad);
    return 1;
}

int CPBTableOskadale::DrawHud() {
    DrawHudExtras();
    return CPBWpcTable::DrawHud();
}
