/*
 * Answers the machine's sound commands with timed reply bytes, and turns its segment text, sounds
 * and solenoids into goals, lighting and the end of the game. FilterSoundCommand loads a sequence
 * of waits and bytes into gKestrabel or mutes the music channel; Update then steps both countdowns
 * and sets the colour and the x-ray lamps from the solenoids. OnSoundCommand opens goal windows,
 * and CheckForGoals tests them against segment patterns. The game ends in two steps:
 * FollowGameState must first see the end-stage text, and then a countdown or a sound command can
 * set MachineGameOver. The shared state outlives the table object, so ResetOwnGoals clears it.
 */
#include "tables/other/Kestrabel.h"

#include "boards/Sys11Board.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "objects/BallActors.h"
#include "objects/CPBGameCamera.h"
#include "objects/CPBUnique.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/Sys11Pieces.h"

KestrabelModule gKestrabel;

namespace kestrabel {

constexpr RSID kPackage = 0x0C0C;
constexpr RSID kDisplayTexture = 0x0C070039;
constexpr int kChannel = 3;
constexpr int kWindow = 240;
constexpr int kEndStageUpdates = 240;
constexpr int kCameraOfMultiball = 12;

using Pair = KestrabelReplyPair;
// Both halves are -1, so a sequence that consists of this pair alone loads a negative countdown
// and sends nothing.
constexpr Pair kEnd = {-1, -1};
// Bytes 53 to 59 go out over 669 updates. After 1800 more the closing pair sends 53 again, and the
// player goes on with {122, 54}, so the round repeats until something replaces it.
constexpr Pair kCommands7And28[] = {{127, 53}, {122, 54}, {101, 55}, {96, 56}, {73, 57},
                                    {75, 58},  {75, 59},  {1800, -2}};
// Each wait counts from the byte before it: 16 is sent after 59, 104 and 166 updates, and 0 after
// 240, where the sequence ends.
constexpr Pair kMusic1[] = {{59, 16}, {45, 16}, {62, 16}, {74, 0}, kEnd};
constexpr Pair kMusic3[] = {{51, 16}, {40, 16}, {31, 16}, {89, 0}, kEnd};
constexpr Pair kMusic5[] = {{60, 16}, {39, 16}, {23, 16}, {43, 0}, kEnd};
constexpr Pair kMusic7[] = {{64, 16}, {1, 125}, {72, 16}, {74, 52}, {2, 16}, {54, 0}, kEnd};
constexpr Pair kMusic9[] = {{92, 16}, {45, 16}, {47, 16}, {93, 0}, kEnd};
constexpr Pair kMusic11[] = {{93, 16}, {45, 16}, {47, 16}, {93, 0}, kEnd};
constexpr Pair kMusic12[] = {{92, 16}, {44, 16}, {47, 16}, {93, 0}, kEnd};
constexpr Pair kMusic13[] = {{47, 16}, {137, 0}, kEnd};
constexpr Pair kMusic14[] = {{82, 16}, {29, 16}, {42, 16}, {90, 0}, kEnd};
constexpr Pair kMusic15[] = {{648, 16}, {29, 16}, {42, 16}, {90, 0}, kEnd};
constexpr Pair kSilent[] = {kEnd};

// The sequence of music m (1 to 30).
const Pair* MusicSequence(int m) {
    static constexpr const Pair* kByMusic[31] = {
        nullptr, kMusic1,  kMusic1,  kMusic3,  kMusic3,  kMusic5,  kMusic5,  kMusic7,
        kMusic7, kMusic9,  kMusic9,  kMusic11, kMusic12, kMusic13, kMusic14, kMusic15,
        kMusic9, kSilent,  kSilent,  kSilent,  kSilent,  kSilent,  kSilent,  kSilent,
        kSilent, kMusic1,  kMusic3,  kMusic5,  kMusic7,  kMusic9,  kMusic11};
    // Music outside 1 to 30 gives null, which makes command 24 leave the reply player as it was.
    return m >= 1 && m <= 30 ? kByMusic[m] : nullptr;
}

// The digit in a pattern's name is the number of the goal it proves in CheckForGoals. There is no
// kP3, as goal 3 comes straight from a sound command. Positions that are not listed are 0.
constexpr uint16_t kP0[16] = {0, 0, 0, 0, 0x0536, 0, 0x5036, 0x0877, 0x2500, 0, 0x0039, 0x003F, 0x003F, 0x0038, 0, 0};
constexpr uint16_t kP1[32] = {0,      0,      0,      0,      0,      0,      0, 0, 0, 0, 0x2A0F,
                              0x0877, 0x083D, 0,      0x003F, 0x0071, 0x2201, 0x1873, 0x2209, 0x0039, 0x1470, 0x086D};
constexpr uint16_t kP2[16] = {0, 0, 0, 0, 0x0536, 0x2209, 0x0038, 0x0038, 0x2209, 0x003F, 0x1136, 0, 0, 0, 0, 0};
constexpr uint16_t kP4[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0079, 0x5500, 0x2201, 0x1873, 0x0877,
                              0x2A0F, 0x0877, 0x0038, 0x0038};
constexpr uint16_t kP5[32] = {0, 0, 0x001E, 0, 0, 0x0877, 0, 0, 0, 0, 0x0039, 0, 0, 0x1470, 0, 0,
                              0, 0, 0x0873, 0, 0, 0x003F, 0, 0, 0, 0, 0x2201};
constexpr uint16_t kP6[16] = {0x086D, 0x0873, 0x0079, 0x0039, 0x2209, 0x0877, 0x0038};
constexpr uint16_t kP7[16] = {0, 0, 0x1873, 0x0079, 0x0071, 0x0038, 0x0079, 0x5500, 0, 0x0006, 0x0840, 0x085B, 0x0840, 0x084F, 0, 0};
constexpr uint16_t kP8[16] = {0, 0, 0, 0x083D, 0x0877, 0x4409, 0x2209, 0x0038, 0x0038, 0x2209, 0x003F, 0x1136, 0x086D, 0, 0, 0};
constexpr uint16_t kP9[32] = {0, 0x001E, 0, 0, 0, 0, 0x0877, 0, 0, 0, 0x0039, 0, 0, 0x1470, 0, 0,
                              0, 0x0873, 0, 0, 0, 0, 0x003F, 0, 0, 0, 0x2201};
constexpr uint16_t kTilt[16] = {0, 0, 0, 0, 0, 0, 0x2201, 0x2209, 0x0038, 0x2201, 0, 0, 0, 0, 0, 0};
constexpr uint16_t kEndStage[16] = {0x1400, 0x0009, 0x0009, 0, 0, 0x0536, 0x0877, 0x2201,
                                    0x0039, 0x0876, 0x0009, 0x0009, 0, 0, 0, 0};
constexpr uint16_t kGameOver[16] = {0,      0x0876, 0x2209, 0x083D, 0x0876, 0x0079, 0x086D, 0x2201,
                                    0,      0x086D, 0x0039, 0x003F, 0x1873, 0x0079, 0x086D, 0};
constexpr uint16_t kAttract[16] = {0,      0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0,      0x2209,
                                   0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038, 0x086D, 0};

// Row 0 (16 codes) or rows 0 and 1 (32).
bool Shows(const uint16_t* pattern, int count = 16) {
    // A count of 32 needs an array of 32 codes; the 16-code patterns must keep the default, or the
    // comparison would read past their end.
    return Emu_AlphaMatches(pattern, 0, count, 16) != 0;
}

// The order is the colour number that Update passes to ApplyColour: 0 off, 1 red, 2 green, 3
// yellow. The floor names below must keep the same order.
const char* const kCaseNames[CPBTableKestrabel::kColours] = {"Def_CaseOff", "Def_CaseOnRed", "Def_CaseOnGreen",
                                                         "Def_CaseOnYellow"};
const char* const kFloorNames[CPBTableKestrabel::kColours] = {"Def_FloorUpperOff", "Def_FloorUpperOnRed",
                                                          "Def_FloorUpperOnGreen", "Def_FloorUpperOnYellow"};

// Starts a sequence: its first pair into the countdown and byte, the position at the second.
void LoadSequence(const Pair* sequence) {
    KestrabelModule& m = gKestrabel;
    m.sequence = sequence;
    m.replyCountdown = sequence[0].updates;
    m.replyByte = sequence[0].byte;
    m.position = 1;
}

// One update of the reply player. A countdown below 0 (a silent sequence) never runs out.
void StepReplies() {
    KestrabelModule& m = gKestrabel;
    // The test for 0 or less comes first, so an idle or silent player is not counted down any
    // further.
    if (m.replyCountdown <= 0 || --m.replyCountdown > 0) return;
    Sys11_SendSoundReply(uint8_t(m.replyByte));
    // Music held back by command 24 starts together with the first reply that falls due, and is
    // cleared so that it plays once.
    if (m.pendingCommand) {
        Emu_PlaySoundCmd(RomTable_BoundCommand(m.pendingCommand), kChannel, EMU_MAX_VOLUME);
        m.pendingCommand = 0;
    }
    // A lone byte from Duck ends here when no sequence is loaded.
    if (!m.sequence || m.position < 1) return;
    const Pair next = m.sequence[m.position];
    m.replyCountdown = next.updates;
    // The wait of the -2 pair has just been taken over, so the first byte follows after that wait
    // and not after the first pair's own.
    if (next.byte == -2) {
        m.replyByte = m.sequence[0].byte;
        m.position = 1;
    } else if (next.byte == -1) {
        // Clearing the position and the sequence along with the countdown leaves the player idle
        // until the next load.
        m.replyCountdown = m.replyByte = m.position = 0;
        m.sequence = nullptr;
    } else {
        m.replyByte = next.byte;
        ++m.position;
    }
}

void Duck(int byte, int updates) {
    // The byte goes out on the next StepReplies. If a sequence is running, this replaces the pair
    // being waited for, and the sequence then goes on with the one after it.
    gKestrabel.replyCountdown = 1;
    gKestrabel.replyByte = byte;
    gKestrabel.duckCountdown = updates;
    Emu_SetChannelVolume(kChannel, 0);
}

constexpr PBCallbackSetEntry kToys[] = {{kCBKestrabelTurnTable, KestrabelTurnTableSet},
                                        {kCBKestrabelTurnTablePost, KestrabelTurnTablePostSet},
                                        {kCBKestrabelCharacter, KestrabelCharacterSet}};

// The motor handler sits in the second port slot, the one for the byte of solenoids 8 to 15, so
// its place in the list matters.
constexpr BoardModuleHooks kHooks = {{nullptr, Kestrabel_MotorPort, nullptr, nullptr}, nullptr, nullptr, nullptr, nullptr};

// toyCount must be kept equal to the number of rows in kToys.
constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableKestrabel",
            .tableId = 28,
            .cpuRom = RomRsid(kPackage, 0),
            .cpu2Rom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 3),
            .attractChoices = 3,
            .emuSamples = 3089,
            .defaultNvram = RomRsid(kPackage, 6),
            .flasherSmoothing = 1,
            .toys = kToys,
            .toyCount = 3,
            .boardHooks = &kHooks},
    .detector = kDetectSegments,
    .segments = {.tilt = kTilt, .positions = 16},
    .forms = kOtherEffectFade,
};

} // namespace kestrabel

// The table id argument is not used; the id comes from the profile.
CPBTableKestrabel::CPBTableKestrabel(int) : CPBOtherBoardTable(kestrabel::kProfile) {}

const RomTableProfile& CPBTableKestrabel::Profile() {
    return kestrabel::kProfile.rom;
}

int CPBTableKestrabel::OnInit() {
    using namespace kestrabel;
    if (CPBTableObject* lamps = FindObject("XRayLamps")) mXRayLamps = lamps->GetActor();
    // Kept for Kestrabel_MotorPort, which finds the turntable's state through it.
    mTurnTable = dynamic_cast<CPBUnique*>(FindObject("TurnTable"));
    if (ILighting* lighting = Table_GetLighting()) {
        mCaseIndex = lighting->IndexOfLightSet("Def_Case");
        mFloorIndex = lighting->IndexOfLightSet("Def_FloorUpper");
        for (int c = 0; c < kColours; ++c) {
            if (const LightSet* set = lighting->GetLightSetByName(kCaseNames[c])) {
                // The record is copied, so ApplyColour needs no lookup by name during play. A name
                // that is not found leaves its flag false, and that colour is then skipped.
                mCaseSets[c] = *set;
                mCaseFound[c] = true;
            }
            if (const LightSet* set = lighting->GetLightSetByName(kFloorNames[c])) {
                mFloorSets[c] = *set;
                mFloorFound[c] = true;
            }
        }
    }
    SetObjectTexture("VisibleDMD", 1, kDisplayTexture);
    return 1;
}

void CPBTableKestrabel::ApplyColour(int colour) {
    // Update calls this each time it runs, so this test is what limits the lighting calls to real
    // changes of colour.
    if (colour == gKestrabel.appliedColour || colour < 0 || colour >= kColours) return;
    gKestrabel.appliedColour = colour;
    ILighting* lighting = Table_GetLighting();
    if (!lighting) return;
    if (mCaseIndex >= 0 && mCaseFound[colour]) lighting->SetLightSet(mCaseIndex, mCaseSets[colour]);
    if (mFloorIndex >= 0 && mFloorFound[colour]) lighting->SetLightSet(mFloorIndex, mFloorSets[colour]);
}

int CPBTableKestrabel::Update() {
    using namespace kestrabel;
    // The camera is changed only while it is of type 12, so any other view is left alone during
    // multiball.
    if (CountBallsInPlay() > 1 && mGameCamera && mGameCamera->CurrentCameraType() == kCameraOfMultiball)
        SelectDefaultCamera(0, 0);
    StepReplies();
    // The volume comes back on the one update that takes the countdown from 1 to 0.
    if (gKestrabel.duckCountdown > 0 && --gKestrabel.duckCountdown == 0)
        Emu_SetChannelVolume(kChannel, EMU_MAX_VOLUME);
    if (mXRayLamps) PBActor_Show(mXRayLamps, !IsSolenoidOn(31));
    // If several colour solenoids are on, the lowest number wins: 24 and 26 together give red.
    ApplyColour(IsSolenoidOn(24) ? 1 : IsSolenoidOn(25) ? 2 : IsSolenoidOn(26) ? 3 : 0);
    return CPBOtherBoardTable::Update();
}

int CPBTableKestrabel::ShowsState(int kind) {
    using namespace kestrabel;
    // The game-over text counts only after the end-stage text has been seen, so the same text at
    // another time does not end a game.
    if (kind == kRomStateGameOver) return gKestrabel.endStage && Shows(kGameOver);
    if (kind == kRomStateInitials) return CPBTable::MatchAlphaDisplay(kAttract, 0, 16, 1);
    return CPBOtherBoardTable::ShowsState(kind);
}

int CPBTableKestrabel::StateShow(int kind, RomStateShow* show) const {
    using namespace kestrabel;
    // The game over follows the end stage's text.
    if (kind == kRomStateGameOver) {
        // The order matters: ShowsState accepts kGameOver only after FollowGameState has seen
        // kEndStage and set endStage.
        show->Row(0, kEndStage, 16).Wait(2).Row(0, kGameOver, 16);
        return 1;
    }
    if (kind == kRomStateInitials) {
        show->Row(1, kAttract, 16);
        return 1;
    }
    return CPBOtherBoardTable::StateShow(kind, show);
}

void CPBTableKestrabel::FollowGameState() {
    using namespace kestrabel;
    KestrabelModule& m = gKestrabel;
    // The countdown is stepped before the text is looked for, so it starts with the call after the
    // one that sets it. On the 240th of those calls the game is over only if the music is 13 or
    // 15; otherwise OnSoundCommand can still end it.
    if (m.endStageCountdown > 0 && --m.endStageCountdown == 0 && m.endStage) {
        const int music = Sys11_MusicCommand();
        if (music == 13 || music == 15) EmuHW.MachineGameOver = 1;
    }
    // endStage stays set until ResetOwnGoals, so text that stays on the display does not restart
    // the countdown.
    if (!m.endStage && Shows(kEndStage)) {
        m.endStage = 1;
        m.endStageCountdown = kEndStageUpdates;
    }
    CPBOtherBoardTable::FollowGameState();
}

void CPBTableKestrabel::CheckForGoals(int argument) {
    using namespace kestrabel;
    if (argument >= 0) return;
    // Goals 0 and 1 need only their text. The goals below also need a window that OnSoundCommand
    // has opened.
    if (!GoalDone(0) && Shows(kP0)) Goal(0);
    if (!GoalDone(1) && Shows(kP1, 32)) Goal(1);
    StepGoalWindow(2, [] { return Shows(kP2); });
    StepGoalWindow(4, [] { return Shows(kP4, 32); });
    StepGoalWindow(5, [] { return Shows(kP5, 32); });
    // Goal 6 brings goal 4 with it, which can also be reached through its own window.
    if (StepGoalWindow(6, [] { return Shows(kP6); })) Goal(4);
    StepGoalWindow(7, [] { return Shows(kP7); });
    StepGoalWindow(8, [] { return Shows(kP8); });
    StepGoalWindow(9, [] { return Shows(kP9, 32); });
}

void CPBTableKestrabel::ResetOwnGoals() {
    // This also drops the reply sequence, the music held back and the end stage. The colour is
    // kept, as ApplyColour compares against it.
    gKestrabel.ResetGoals();
}

int CPBTableKestrabel::FilterSoundCommand(int command) {
    using namespace kestrabel;
    KestrabelModule& m = gKestrabel;
    switch (command) {
    case 0:
        // Command 0 ends a duck early, so the channel does not stay mute for the rest of the
        // countdown.
        if (m.duckCountdown > 0) {
            m.duckCountdown = 0;
            Emu_SetChannelVolume(kChannel, EMU_MAX_VOLUME);
        }
        return 0;
    case 24:
        // Command 24 is swallowed and its music delayed: with music 1, command 513 is stored, and
        // StepReplies plays it 59 updates later with the first byte.
        if (const Pair* sequence = MusicSequence(Sys11_MusicCommand())) {
            m.pendingCommand = 512 + Sys11_MusicCommand();
            LoadSequence(sequence);
        }
        return 0;
    case 212:
        Duck(64, 120);
        return command;
    case 213:
        Duck(80, 180);
        return command;
    case 7:
    case 28:
        // Loading replaces a sequence that is still running, whatever pair it had reached.
        LoadSequence(kCommands7And28);
        return command;
    default:
        return command;
    }
}

int CPBTableKestrabel::OnSoundCommand(int command) {
    switch (command) {
    case 5:
    case 7:
        // Commands 5 and 7 end the game only once the end stage has been seen; before that they
        // have no effect here.
        if (gKestrabel.endStage) EmuHW.MachineGameOver = 1;
        break;
    case 68:
    case 69:
        if (!GoalDone(3)) Goal(3);
        break;
    default: {
        struct Window {
            int command, goal;
        };
        // Each row pairs a command with the goal whose window it opens: command 235 gives the text
        // of goal 2 its chance. No command appears twice.
        static constexpr Window kWindows[] = {{15, 8}, {84, 5}, {85, 9}, {199, 7}, {235, 2}, {238, 4}, {240, 6}};
        for (const Window& w : kWindows)
            if (w.command == command) ArmGoalWindow(w.goal, kestrabel::kWindow);
    }
    }
    return 1;
}
