/*
 * Follows the machine's game through its display text and sound commands and turns them into game
 * state, goals and sounds. FilterSoundCommand may change a command or replace it with 0;
 * OnSoundCommand scores goals or arms goal windows, for which CheckForGoals then watches the text.
 * FollowGameState sets the tilt, initials and game-over flags, and shares the MATCH members with
 * the two sound methods. The alien toys call ChangeAlienSoundLevel, which plays one sound for the
 * current level.
 */
#include "tables/wpc/Draxholt.h"

#include "boards/Wpc.h"
#include "emu/core/EmuHW.h"
#include "platform/CSoundManager.h"
#include "table/TableSound.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/SoundTriggers.h"
#include "tables/wpc/DraxholtToys.h"

#include <algorithm>
#include <cstring>

namespace draxholt {

constexpr RSID kPackage = 0xBA8; // 2984
constexpr RSID kDisplayTexture = RomRsid(2979, 59);
constexpr RSID kAlienSoundBase = RomRsid(2987, 5); // + level 1..4
constexpr int kMaxAlienLevel = 4;
constexpr int kMusicChannel = 3, kAttractMusic = 8;
constexpr int kWindow = 60;
constexpr int kMatchCall = 322;
constexpr uint16_t kWizardCounter = 0x88F;

constexpr PBCallbackSetEntry kToys[] = {{kCBDraxholtAlien, DraxholtAlienSet},
                                        {kCBDraxholtMainUfo, DraxholtSaucerSet},
                                        {kCBDraxholtSoundTrigger, ImpactSoundTriggerSet}};
constexpr BoardModuleHooks kHooks = {{nullptr, nullptr, nullptr, DRXSaucerLampsHook}, nullptr, nullptr, nullptr, nullptr};
constexpr PBHeadTrackPreset kHead[4] = {{{-140, -2797, 2000}, {-140, -2412, 767}},
                                        {{-140, -2974, 3000}, {-140, -1829, 767}},
                                        {{-140, -2904, 4000}, {-140, -1412, 767}},
                                        {{-140, -2317, 1000}, {-140, -3377, 767}}};
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableDraxholt",
            .tableId = 23,
            .cpuRom = RomRsid(kPackage, 3),
            .attractState = RomRsid(kPackage, 4), // or item 5
            .attractChoices = 2,
            .emuSamples = 2989,
            .defaultNvram = RomRsid(kPackage, 6),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 3,
            .boardHooks = &kHooks,
            .addPlayers = 1},
    .forms = kWpcEffectVoiceFade | kWpcCameraResetWithoutHold,
};

// The strobe flasher's light row, as a row of the table definition without range values reads.
PBLightRecord StrobeFlasher() {
    PBLightRecord r = {};
    std::strncpy(r.instanceName, "StrobeFlasher", sizeof r.instanceName - 1);
    r.index = 38;
    r.kind = kPBLightFlasher;
    r.position = {-5.56f, 1714.52f, -54.15f};
    r.colour = {13.55f, 13.55f, 13.55f};
    r.intensity = r.baseIntensity = 25.0f;
    r.scale = 1.0f;
    for (int i = 0; i < 3; ++i) r.scaledColour[i] = 13.55f * 25.0f;
    r.rangeValue = 128;
    r.rangeNear = 1.0f;
    r.rangeFar = 50000.0f;
    r.handle = r.secondHandle = -1;
    return r;
}

// The machine's start sounds (one per player it counts).
bool StartSound(int command) {
    return command == 352 || command == 353 || command == 956 || command == 957;
}

} // namespace draxholt

CPBTableDraxholt::CPBTableDraxholt(int) : CPBWpcTable(draxholt::kProfile) {}

const RomTableProfile& CPBTableDraxholt::Profile() {
    return draxholt::kProfile.rom;
}

int CPBTableDraxholt::OnInit() {
    // The flasher is left out without notice when the list has no room, and the test keeps the
    // last row unused.
    if (mLighting.recordCount >= 0 && mLighting.recordCount < kPBLightRecords - 1)
        mLighting.records[mLighting.recordCount++] = draxholt::StrobeFlasher();
    SetObjectTexture("VisibleDMD", 1, draxholt::kDisplayTexture);
    return 1;
}

void CPBTableDraxholt::ResetOwnGoals() {
    mMatchCountdown = mStartSoundPassed = mMatchSeen = mAlienSoundLevel = 0;
}

void CPBTableDraxholt::FollowGameState() {
    using namespace draxholt;
    // Guarded by gTilted, so a tilt screen that stays up does not add the missing players again.
    if (!gTilted && gGameStarted && ShowsState(kRomStateTilt)) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    if (!EmuHW.MachineGameOver) {
        // The MATCH is watched in attract mode too.
        if (Shows("MATCH")) {
            mMatchSeen = 1;
            mMatchCountdown = kMatchUpdates;
        }
        if (gGameStarted && ShowsState(kRomStateGameOver)) {
            EmuHW.MachineGameOver = 1;
            EmuHW.MachineEnterInitials = 0;
        }
    }
    // Comes after the game-over block, which clears this flag, so an initials state seen in the
    // same update wins.
    if (gGameStarted && ShowsState(kRomStateInitials)) EmuHW.MachineEnterInitials = 1;
    // The countdown drops at each update, but the music is looked at only in the one where it
    // reaches 0. If the channel holds another command then, this line does nothing more until the
    // countdown is armed again. Armed above at 240, it already stands at 239 after the same
    // update.
    if (mMatchCountdown > 0 && --mMatchCountdown == 0 && mMatchSeen &&
        ChannelCommand(kMusicChannel) == kAttractMusic)
        EmuHW.MachineGameOver = 1;
    // Comes last, so that it sees a game over set above in the same update.
    FollowMachineGameOver();
}

void CPBTableDraxholt::CheckForGoals(int argument) {
    if (argument >= 0) return;
    if (Shows("SUPER SKILL SHOT")) Goal(0);
    // Commands 208, 342 and 232 arm these three windows in OnSoundCommand.
    StepGoalWindow(2, [this] { return Shows("SAUCER DESTROYED"); });
    StepGoalWindow(7, [this] { return ShowsAny({"YOU HAVE WON", "THE WORLD IS SAFE", "ALL SAUCERS BLASTED"}); });
    StepGoalWindow(8, [this] { return Shows("1,000,000,000"); });
}

int CPBTableDraxholt::OnSoundCommand(int command) {
    using namespace draxholt;
    switch (command) {
    case 214:
    case 447:
        Goal(1);
        break;
    case 208:
        ArmGoalWindow(2, kWindow);
        break;
    case 438:
    case 553:
        Goal(3);
        break;
    case 290:
    case 437:
        Goal(4);
        break;
    case 174:
    case 178:
        // Either command scores once the counter in the machine's memory has reached 25; at 24 it
        // does nothing.
        if (WpcAddressSpace[kWizardCounter] >= 25) Goal(5);
        break;
    case 554:
        Goal(6);
        break;
    case 342:
        ArmGoalWindow(7, kWindow);
        break;
    case 232:
        ArmGoalWindow(8, kWindow);
        break;
    case 585:
        Goal(9);
        break;
    case kMatchCall:
        // The call arms the countdown but leaves mMatchSeen alone, so the countdown can end the
        // game only if the MATCH text has shown as well.
        mMatchCountdown = kMatchUpdates;
        break;
    default:
        break;
    }
    return 1;
}

int CPBTableDraxholt::FilterSoundCommand(int command) {
    using namespace draxholt;
    if (command == 80) command = 3;
    if (command == 81) command = 4;
    if (command == 2 && mMatchSeen && RomTable_RecentCommand(kMatchCall, 3)) EmuHW.MachineGameOver = 1;
    if (mAddPlayersActive > 0 && StartSound(command)) {
        // The first start sound passes; a further one becomes command 0 and takes one off the
        // count. With mAddPlayersActive at 2, the commands 352, 353 and 956 come out as 352, 0 and
        // 0, and a fourth would pass again.
        if (!mStartSoundPassed) {
            mStartSoundPassed = 1;
        } else {
            --mAddPlayersActive;
            command = 0;
        }
    }
    return command;
}

void CPBTableDraxholt::ChangeAlienSoundLevel(int raise) {
    using namespace draxholt;
    // At either end the level stays put, but the voice is still stopped and, at 4, started afresh.
    // The level is kept up to date even when there is no sound manager.
    mAlienSoundLevel = std::clamp(mAlienSoundLevel + (raise ? 1 : -1), 0, kMaxAlienLevel);
    CSoundManager* sounds = TableSound_GetManager();
    if (!sounds) return;
    sounds->StopEffectVoice();
    if (mAlienSoundLevel >= 1) sounds->PlayEffectVoice(kAlienSoundBase + RSID(mAlienSoundLevel), 0, nullptr);
}
