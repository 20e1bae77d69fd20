/*
 * Describes one System 3 table to the shared Gottlieb base through a constant profile, and
 * overrides state following, goals, ball tracking and object resets. Display texts, display
 * memory, lamps, a stored picture and sound commands are turned into goals. The CheckForGoals pass
 * with argument -1 polls the display and lamps, runs the combo timer and records the combo lamp
 * for a later call with 115, while OnSoundCommand handles the goals tied to sounds. The module's
 * globals carry the lamp state and the tracked ball between calls, so the constructor clears them
 * for each new table.
 */
#include "tables/gottlieb/Heatherwick.h"

#include "boards/GSys3.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "table/PBObjectDef.h"
#include "table/TableGlobals.h"
#include "tables/common/BallToys.h"
#include "tables/common/CallbackSetNames.h"

namespace heatherwick {

constexpr RSID kPackage = 0x156C;
constexpr uint32_t kLine1 = 0x26E, kLine2 = 0x28E, kLine3 = 0x2AE;
constexpr int kComboLampBit = 51; // matrix lamp 52
Module gModule;

constexpr PBHeadTrackPreset kHead[4] = {{{6, -3207, 2500}, {6, -2137, 767}},
                                        {{6, -3267, 3500}, {6, -1649, 767}},
                                        {{6, -3090, 4500}, {6, -1294, 767}},
                                        {{6, -2850, 1500}, {6, -2902, 767}}};
constexpr PBCallbackSetEntry kToys[] = {{kCBHeatherwickConveyor, ConveyorSet}, {kCBHeatherwickSlalom, SlalomSet}};
constexpr GottliebStateTexts kTexts = {
    .texts = {{{kLine2, "TILT"}}, {{kLine1, "GAME OVER"}}, {{kLine1, "Enter Initials"}}}, .displayCpu = 1};

// The SUPER frame of goal 9: the machine's frame in the table's own package, or ours.
const DotPicture& SuperPicture();
// PictureShown(0) in CheckForGoals refers to the first entry by its index, so the order matters.
constexpr TablePictureSpec kPictures[] = {
    {"SUPER",
     "the word SUPER in large outlined letters across the middle, every lit dot at full shade (goal 9)",
     TablePictureRsid(5475, 0), kTablePictureBytes, [] { return SuperPicture().data(); }},
};

// toyCount and pictureCount are written by hand and must follow the lengths of kToys and
// kPictures.
constexpr GottliebTableProfile kProfile = {
    .rom = {.className = "CPBTableHeatherwick",
            .tableId = 110,
            .cpuRom = RomRsid(kPackage, 0),
            .dmdRom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 5489,
            .defaultNvram = RomRsid(kPackage, 3),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 2,
            .patchSoundRows = CPBTableHeatherwick::PatchSoundRows,
            .addPlayers = 1,
            .pictures = kPictures,
            .pictureCount = 1},
    .board = kGottliebSys3,
    .schedule = {.gaps = {600, 90, 90}, .length = 50, .addPlayersDelay = 840},
    .forms = kGtbDrainClearsInitials | kGtbShutdownRatio | kGtbPlungerCamera | kGtbThreeBallTrough |
             kGtbCountFourBalls | kGtbAddPlayersEveryFrame,
    .camera = kGtbCameraAlways,
    .playerChange = kGtbPlayerChangeA,
    .texts = &kTexts,
};

constexpr CVector3 kHoldCentre = {758, 2592, 516};

// 61009 is 247 squared, the radius of the hold zone around kHoldCentre.
bool InHoldZone(const CVector3& at) {
    return RomTable_InSpheres(at, &kHoldCentre, 1, 61009.0f);
}

// Our rendition of the SUPER frame: large letters, every dot at full shade (the package's own
// stands in for it).
const DotPicture& SuperPicture() {
    // Built on the first call and kept, so the data pointer handed out through kPictures stays
    // valid.
    static const DotPicture picture = [] {
        DotPicture p{};
        DotPicture_CentredText(p, "SUPER", 5, 4, 3);
        return p;
    }();
    return picture;
}

// With a second text, both must be on the display in the same pass for the goal to count.
struct TextGoal {
    int goal;
    uint32_t address;
    const char* text;
    uint32_t address2; // 0: one text
    const char* text2;
};
constexpr TextGoal kTextGoals[] = {{2, kLine2, "Pump Shot", kLine3, "5,000,000"},
                                   {8, kLine1, "STROBING SHOTS = 20", kLine2, "SPECIAL"},
                                   {3, kLine1, "Course Bonus", 0, nullptr},
                                   {5, kLine2, "3 Gates hit", kLine3, "50,000,000"}};

bool DisplayAtLeast(uint32_t address, int value) {
    return GSys3Dmd_Memory[address] >= value;
}

} // namespace heatherwick

CPBTableHeatherwick::CPBTableHeatherwick(int) : CPBGottliebTable(heatherwick::kProfile) {
    heatherwick::gModule.Reset();
}

const RomTableProfile& CPBTableHeatherwick::Profile() {
    return heatherwick::kProfile.rom;
}

// The initials with the high game's line, which the follower needs while it asks.
int CPBTableHeatherwick::StateShow(int kind, RomStateShow* show) const {
    if (!CPBGottliebTable::StateShow(kind, show)) return 0;
    if (kind == kRomStateInitials) show->Text(heatherwick::kLine2, "HIGH GAME TO DATE", kShowDisplayCpu);
    return 1;
}

int CPBTableHeatherwick::OnInit() {
    mBallDrain = FindObject("Ball_Drain");
    return 1;
}

void CPBTableHeatherwick::OnFrame() {
    // Balls outside the zone are passed on too, with false, so the helper is told about both cases
    // each frame.
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        auto* ball = dynamic_cast<CPBBall*>(mBalls[i]);
        if (ball && ball->mState == kPBBallInPlay) BallToys_RestInZone(ball, heatherwick::InHoldZone(ball->GetPosition()));
    }
}

void CPBTableHeatherwick::FollowGameState() {
    const bool running = gGameRunning != 0;
    if (!gTilted && running && ShowsState(kRomStateTilt)) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    // Game over ends initials entry, but the last test below can set it again in the same call if
    // the initials screen is showing. FollowMachineGameOver comes last so that it runs with the
    // flags up to date.
    if (!EmuHW.MachineGameOver && running && ShowsState(kRomStateGameOver)) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    } else if (EmuHW.MachineEnterInitials && !Gottlieb_DisplayShows(heatherwick::kLine2, "HIGH GAME TO DATE")) {
        EmuHW.MachineEnterInitials = 0;
    }
    if (running && ShowsState(kRomStateInitials)) EmuHW.MachineEnterInitials = 1;
    FollowMachineGameOver();
}

void CPBTableHeatherwick::CheckForGoals(int argument) {
    using namespace heatherwick;
    if (argument == 113) {
        // The timer lasts 10.25 * 60 = 615 frames: at 16 ms a frame it starts at 9840 and the -1
        // pass takes 16 off each time.
        if (IsLampOn(kComboLampBit)) mComboTimer = int32_t(float(gFrameTimeMs) * 10.25f * 60.0f);
        return;
    }
    if (argument == 115) {
        // The lamp is judged as the last -1 pass left it, not as it is now; goal 7 needs it unlit
        // then, with the timer still running.
        if (!gModule.comboLampWasLit && mComboTimer >= 1 && DisplayAtLeast(0x392, 3)) Goal(7);
        return;
    }
    if (argument != -1) return;
    for (const TextGoal& g : kTextGoals)
        if (Gottlieb_DisplayShows(g.address, g.text) && (!g.text2 || Gottlieb_DisplayShows(g.address2, g.text2)))
            Goal(g.goal);
    if (IsLampOn(0)) Goal(4);
    if (PictureShown(0) && DisplayAtLeast(0x3B4, 3)) Goal(9);
    // Stored at the end of the pass for the call with 115, which may come before the next pass.
    gModule.comboLampWasLit = IsLampOn(kComboLampBit) ? 1 : 0;
    if (mComboTimer >= 1) {
        mComboTimer -= gFrameTimeMs;
        if (mComboTimer <= 0) mComboTimer = 0;
    }
}

int CPBTableHeatherwick::OnSoundCommand(int command) {
    const int active = CountActiveBalls();
    if (command == 112) Goal(0);
    if (command == 113 && active > 0) Goal(1);
    if (command == 116 && active > 0) Goal(6);
    // A second way to goal 9, with the same display value as the picture test but the sound in
    // place of the picture.
    if (command == 18 && active > 0 && heatherwick::DisplayAtLeast(0x3B4, 3)) Goal(9);
    return 1;
}

// One free ball is followed and remembered, and two or more give -1. With none free but one held,
// the last answer stands: if ball 1 was the sole free ball and enters the hold zone, the result
// stays 1. With neither, it is -2.
int CPBTableHeatherwick::GetTrackedBall() {
    if (mForcedTrackedBall >= 0 && mForcedTrackedBall <= 2) return mForcedTrackedBall;
    int free = 0, lastFree = -1, held = 0;
    for (int i = 0; i < 4 && i < mBallCount && i < kPBTableBalls; ++i) {
        const CPBBallBase* ball = mBalls[i];
        if (!ball) continue;
        const bool zone = heatherwick::InHoldZone(ball->GetPosition());
        if (ball->mState == kPBBallInPlay && !zone) {
            ++free;
            lastFree = i;
        } else if (zone || ball->mState == kPBBallTrapping || ball->mState == kPBBallCaptive) {
            ++held;
        }
    }
    int32_t& remembered = heatherwick::gModule.trackedBall;
    if (free == 1) return remembered = lastFree;
    if (free >= 2) return remembered = -1;
    return held > 0 ? remembered : -2;
}

int CPBTableHeatherwick::ResetObjects(int kind) {
    // A reset of kind 4 passes over the ball drains.
    for (CPBTableObject* object : mObjects)
        if (object && !(kind == 4 && object->GetObjectType() == PB_OBJECTTYPE_BALLDRAIN)) object->Reset(kind);
    if (Emu_SoundCommands) PatchSoundRows();
    return 1;
}

void CPBTableHeatherwick::PatchSoundRows() {
    struct Row {
        int command;
        bool clearsNext;
        int nextCommand;
    };
    // Commands 251 and 254 now lead to 253, and 253 to 256, with looping off. Fixed values are
    // written, so repeating this at each object reset does no harm; a row that is not found is
    // skipped.
    for (const Row& r : {Row{251, true, 253}, Row{253, false, 256}, Row{254, true, 253}})
        if (EmuSoundCommand* row = RomTable_SoundRow(r.command)) {
            if (r.clearsNext) row->NextSample = 0;
            row->Loop = 0;
            row->NextCommand = r.nextCommand;
        }
}
