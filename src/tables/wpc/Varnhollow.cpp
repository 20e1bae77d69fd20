/*
 * Adapts a WPC machine's table: it writes title text into the loaded CPU ROM, alters some sound
 * commands, and decides goals from sound commands together with display text. OnSoundCommand
 * grants a goal outright or opens a window for it, and CheckForGoals steps those windows against
 * what the display shows. FilterSoundCommand handles the end of a free game through flags that
 * FollowGameState sets. The brightness of one flasher comes from counting how often its solenoid
 * is written as on.
 */
#include "tables/wpc/Varnhollow.h"

#include "boards/Wpc.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "platform/CSoundManager.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/VarnhollowToys.h"

#include <algorithm>
#include <cstring>

namespace varnhollow {

constexpr RSID kPackage = 0x0CD4;
constexpr RSID kDisplayTexture = 0x0CCF0061;
constexpr RSID kFreeGameAmbient = 0x0CD60000, kFreeGameMusic = 0x0CD60005;
constexpr uint32_t kTitleOffset = 0x70D99;
constexpr uint32_t kTitleLength = 12;
constexpr int kStartSpeech = 662;
constexpr int kStartSpeeches[4] = {660, 662, 612, 676};
constexpr uint16_t kSpeechGate = 0x1885;
constexpr int kMusicChannel = 3;
constexpr int kCommandFold = 4096, kCommandFoldBy = 3328;
constexpr int kFlasherIndex = 18; // solenoid 19
// Indexed by the number of on writes counted for one update: 2 writes give 0.1, and 5 or more give
// full brightness.
constexpr float kFlasherLevels[6] = {0.0f, 0.05f, 0.1f, 0.25f, 0.5f, 1.0f};
constexpr float kFlasherStep = 0.25f;
constexpr int kShortWindow = 30, kLongWindow = 240;

constexpr PBCallbackSetEntry kToys[] = {{kCBVarnhollowIlvesmark, VarnhollowIlvesmarkSet},
                                        {kCBVarnhollowOwlsmere, VarnhollowOwlsmereSet},
                                        {kCBVarnhollowPalsenor, VarnhollowPalsenorSet},
                                        {kCBVarnhollowCoffin, VarnhollowCoffinSet}};
// Only solenoids 17 to 24 and the general solenoids are hooked; the other hooks stay empty.
constexpr BoardModuleHooks kHooks = {
    {nullptr, nullptr, Varnhollow_OnSolenoids17To24, Varnhollow_OnGeneralSolenoids}, nullptr, nullptr, nullptr, nullptr};
constexpr PBHeadTrackPreset kHead[4] = {{{-124, -2467, 3000}, {-124, -1169, 767}},
                                        {{-124, -2399, 4000}, {-124, -809, 767}},
                                        {{-124, -2047, 5000}, {-124, -519, 767}},
                                        {{-124, -2226, 2000}, {-124, -1688, 767}}};
constexpr PBFreeCam kFreeCam = RomFreeCam({0, -500, 3100}, {1500, 2500, 1300}, 90, 90);
constexpr WpcStateTexts kTexts = {{{"TILT"}, {"GAME OVER"}, {"ENTER INITIALS"}}};
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableVarnhollow",
            .tableId = 21,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 3288,
            .freeCam = &kFreeCam,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 4,
            .boardHooks = &kHooks},
    .follow = kWpcFollowAlways,
    .texts = &kTexts,
};

// The text written over the ROM image's title (the rest of its twelve bytes zero).
int WriteRomText(const char* text) {
    const BoardRomSlot& rom = Wpc_CpuRom;
    // The image must reach past the last title byte, or the writes below would run outside it.
    if (!rom.Data || rom.Size < kTitleOffset + kTitleLength) {
        DebugLog("CPBTableVarnhollow: the CPU ROM image (%d bytes) is too short for its title text; left as it is\n",
                 int(rom.Data ? rom.Size : 0));
        return 0;
    }
    // The loaded image is the table's own copy of the resource: the machine reads the text from it.
    auto* title = const_cast<uint8_t*>(rom.Data) + kTitleOffset;
    // Longer text is cut to twelve bytes. VARNE HOLLOW fills all twelve and leaves no ending zero,
    // while SILVRDROME leaves two zero bytes.
    const size_t length = std::min<size_t>(std::strlen(text), kTitleLength);
    std::memset(title, 0, kTitleLength);
    std::memcpy(title, text, length);
    return 1;
}

CPBTableVarnhollow* Current() {
    return dynamic_cast<CPBTableVarnhollow*>(gCurrentTable);
}

} // namespace varnhollow

CPBTableVarnhollow::CPBTableVarnhollow(int) : CPBWpcTable(varnhollow::kProfile) {}

const RomTableProfile& CPBTableVarnhollow::Profile() {
    return varnhollow::kProfile.rom;
}

int CPBTableVarnhollow::WriteTitleText() {
    return varnhollow::WriteRomText("VARNE HOLLOW");
}

int CPBTableVarnhollow::WriteProductText() {
    return varnhollow::WriteRomText("SILVRDROME");
}

int CPBTableVarnhollow::OnInit() {
    SetObjectTexture("VisibleDMD", 1, varnhollow::kDisplayTexture);
    return 1;
}

int CPBTableVarnhollow::Update() {
    // Starts a new count before the base update, so UpdateLightLevels sees only the writes made
    // from here on.
    mFlasher19Writes = 0;
    return CPBWpcTable::Update();
}

void CPBTableVarnhollow::OnNewGame() {
    // The title stands in the ROM during a game; GameOver and RestartGame put the product text
    // back before the base class goes on.
    WriteTitleText();
    if (gNumPlayers >= 2) {
        mAddPlayersRequest = 1;
        // FilterSoundCommand drops this many commands 216, one for each player.
        mAddPlayersActive = gNumPlayers;
    }
}

int CPBTableVarnhollow::GameOver(int value) {
    WriteProductText();
    return CPBWpcTable::GameOver(value);
}

int CPBTableVarnhollow::RestartGame() {
    WriteProductText();
    return CPBWpcTable::RestartGame();
}

int CPBTableVarnhollow::UpdateLightLevels() {
    using namespace varnhollow;
    CPBWpcTable::UpdateLightLevels();
    // Keeps the count inside the six entries of the level table.
    mFlasher19Writes = std::clamp(mFlasher19Writes, 0, 5);
    const float target = kFlasherLevels[mFlasher19Writes];
    // Moves at most 0.25 per call and stops at the target: from 1.0 to 0.1 it passes 0.75, 0.5 and
    // 0.25.
    if (mFlasher19Level > target) mFlasher19Level = std::max(mFlasher19Level - kFlasherStep, target);
    else mFlasher19Level = std::min(mFlasher19Level + kFlasherStep, target);
    // Written after the base method, so this level replaces whatever that one left for solenoid
    // 19.
    mFlasherLevels[kFlasherIndex] = mFlasher19Level;
    return 1;
}

void CPBTableVarnhollow::FollowGameState() {
    // The order matters: the free game text counts only once MATCH has been seen, and MATCH only
    // while the machine is not in game over.
    if (!mMatchSeen && !EmuHW.MachineGameOver && Shows("MATCH")) mMatchSeen = 1;
    if (mMatchSeen && !mFreeGameSeen && Shows("FOR FREE GAME")) mFreeGameSeen = 1;
    CPBWpcTable::FollowGameState();
}

void CPBTableVarnhollow::CheckForGoals(int argument) {
    using namespace varnhollow;
    // Display checks run only for a negative argument.
    if (argument >= 0) return;
    if (GoalWindowOpen(0) && !mQuellorFlipSeen && Shows("QUELLOR FLIP")) mQuellorFlipSeen = 1;
    // Goal 0 needs IS LIT after QUELLOR FLIP was seen in the open window, or 500,000 by itself.
    StepGoalWindow(0, [this] { return (mQuellorFlipSeen && Shows("IS LIT")) || Shows("500,000"); });
    // The text only sets a flag here; sound command 312 grants goal 1 later. Goal 5 works the same
    // way with command 1693.
    if (!mInstrumentBonusSeen && !GoalDone(1) && Shows("INSTRUMENT BONUS")) mInstrumentBonusSeen = 1;
    StepGoalWindow(3, [this] { return Shows("EXTRA BALL"); });
    StepGoalWindow(4, [this] { return Shows("DRUV"); });
    if (!mMoshJackpotSeen && !GoalDone(5) && Shows("MOSH SUPER JACKPOT")) mMoshJackpotSeen = 1;
    // No text is needed for goal 6; its window, opened by command 680, is enough.
    StepGoalWindow(6, [] { return true; });
    StepGoalWindow(7, [this] { return Shows("SPECIAL"); });
    StepGoalWindow(8, [this] { return Shows("DORSK'S LAMENT"); });
    StepGoalWindow(9, [this] { return Shows("OF ROCK"); });
}

void CPBTableVarnhollow::ResetOwnGoals() {
    mMatchSeen = mFreeGameSeen = mInstrumentBonusSeen = mQuellorFlipSeen = mMoshJackpotSeen = 0;
    mLamentBlocked = mStartSpeechChosen = mFlasher19Writes = 0;
    mFlasher19Level = 0.0f;
}

// Stops the machine's music channel first so that the two pieces do not play over each other.
void CPBTableVarnhollow::PlayFreeGameMusic(int) {
    Emu_StopSoundChannel(varnhollow::kMusicChannel);
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayAmbient(varnhollow::kFreeGameMusic, -1, nullptr);
}

int CPBTableVarnhollow::FilterSoundCommand(int command) {
    using namespace varnhollow;
    // Only the first such command after a reset is handled here. A score other than 0, or a gate
    // byte other than 7, keeps the usual speech whatever was drawn.
    if (command == kStartSpeech && !mStartSpeechChosen) {
        const int pick = RandomNext() % 4;
        mStartSpeechChosen = 1;
        const bool freshGame = WpcAddressSpace[kSpeechGate] == 7 && EMUIO.PlayerScores[0].Value() == 0;
        return freshGame ? kStartSpeeches[pick] : kStartSpeech;
    }
    if (command == 29) command = 27;
    // With two players the first two commands 216 are swallowed and the third gets through.
    if (command == 216 && mAddPlayersActive >= 1) {
        --mAddPlayersActive;
        return 0;
    }
    const bool freeGameEnd = mMatchSeen && mFreeGameSeen && RomTable_RecentCommand(16);
    // The command itself is dropped, as the ambient sound takes its place, and the machine is put
    // straight into game over without initials.
    if (command == 1 && freeGameEnd) {
        if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayAmbient(kFreeGameAmbient, -1, nullptr);
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
        return 0;
    }
    if (command == 4 && freeGameEnd) {
        // Command 4 is still passed on, unlike 1, and the watch is given PlayFreeGameMusic to
        // call.
        Emu_SoundEndWatch = {4, 1, PlayFreeGameMusic};
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
        return 4;
    }
    // Commands from 4096 on are folded back into the table (4096 itself included).
    if (command >= kCommandFold) return RomTable_BoundCommand(command - kCommandFoldBy);
    return command;
}

int CPBTableVarnhollow::OnSoundCommand(int command) {
    using namespace varnhollow;
    switch (command) {
    case 15:
    case 663:
    case 664: Goal(2); break;
    case 16:
        // Command 16 also belongs to the free game ending, so it earns goal 2 only while neither
        // match flag is set.
        if (!mMatchSeen && !mFreeGameSeen) Goal(2);
        break;
    case 22:
    case 23: Goal(4); break;
    case 24:
        // Command 1708 blocks this window until ResetOwnGoals clears the flag.
        if (!mLamentBlocked) ArmGoalWindow(8, kShortWindow);
        break;
    case 27:
    case 29: Goal(9); break;
    case 28: ArmGoalWindow(9, kShortWindow); break;
    case 308:
    case 464:
    case 524:
    case 639:
    case 2041: ArmGoalWindow(3, kLongWindow); break;
    case 312:
        if (!GoalDone(1) && mInstrumentBonusSeen) {
            Goal(1);
            mInstrumentBonusSeen = 0;
        }
        break;
    case 368: ArmGoalWindow(0, kLongWindow); break;
    case 642:
    case 990:
    case 2044:
        // These commands open the window for goal 7 only if command 240 came recently.
        if (RomTable_RecentCommand(240)) ArmGoalWindow(7, kLongWindow);
        break;
    case 680: ArmGoalWindow(6, kLongWindow); break;
    case 1472: ArmGoalWindow(4, kShortWindow); break;
    case 1693:
        if (!GoalDone(5) && mMoshJackpotSeen) {
            Goal(5);
            mMoshJackpotSeen = 0;
        }
        break;
    case 1708: mLamentBlocked = 1; break;
    default: break;
    }
    return 1;
}

void Varnhollow_OnSolenoids17To24(int value) {
    // Bit 0 stands for solenoid 17, so 0x04 is solenoid 19. Each write with the bit set adds one
    // to the count that UpdateLightLevels turns into brightness.
    if (!(value & 0x04)) return;
    if (CPBTableVarnhollow* table = varnhollow::Current()) ++table->mFlasher19Writes;
}
