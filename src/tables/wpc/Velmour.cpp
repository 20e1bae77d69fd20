/*
 * Fits one table, with a standard and a gold variant, to the shared WPC table base, which gets its
 * resources and settings from the profile. OnInit creates the sound reply script and calls
 * ApplyGoldMode, which picks the variant, swaps textures, ROM and start state, and can stop the
 * load. During play the overrides read display texts, dot pictures, lamps and switches to follow
 * tilt, game over, initials and ten goals. FilterSoundCommand starts the reply script, which holds
 * the bytes the sound board sends back. The variant flags set at load also decide later how the
 * trough is refilled.
 */
#include "tables/wpc/Velmour.h"

#include "emu/core/EmuCore.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "engine/Log.h"
#include "table/TableNeeds.h"
#include "engine/ResourceArchive.h"
#include "objects/CPBTrap.h"
#include "platform/BitmapHeader.h"
#include "platform/Direct3DBase.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "platform/RendererApi.h"
#include "table/CPBSaveData.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableChoices.h"
#include "table/TableIdRules.h"
#include "table/TableLoadReason.h"
#include "table/TableLinks.h"
#include "table/TableMachine.h"
#include "table/TableRoms.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/SoundTriggers.h"
#include "tables/wpc/VelmourToys.h"

#include <algorithm>
#include <array>

namespace velmour {

constexpr RSID kPackage = 0x1026;
constexpr uint16_t kText = 0x386;
// The standard and the gold variant: ROM, first attract state, NVRAM.
constexpr RSID kStandardRom = RomRsid(kPackage, 0), kStandardAttract = RomRsid(kPackage, 1),
               kStandardNvram = RomRsid(kPackage, 4);
// Each variant takes five items of the package in a row: ROM, three attract states, NVRAM. The
// gold items follow the standard ones by 5.
constexpr RSID kGoldRom = RomRsid(kPackage, 5), kGoldAttract = RomRsid(kPackage, 6),
               kGoldNvram = RomRsid(kPackage, 9);
constexpr RSID kDisplayTexture = RomRsid(0x1021, 0x5D);
constexpr RSID kIconBase = RomRsid(0x1020, 0xA0);

constexpr PBCallbackSetEntry kToys[] = {{kCBVelmourBookShelf, VelmourBookShelfSet},
                                        {kCBVelmourSkitter, VelmourSkitterSet},
                                        {kCBVelmourSoundTrigger, FallSoundTriggerSet}};
constexpr PBHeadTrackPreset kHead[4] = {{{-30, -2954, 2500}, {-30, -1749, 676}},
                                        {{-30, -3085, 3500}, {-30, -1363, 676}},
                                        {{-30, -2966, 4500}, {-30, -1074, 676}},
                                        {{-30, -2539, 150}, {-30, -2361, 676}}};

// Command 3 repeats command 2's sound from 33.407 s, command 70 continues with it there, and two
// commands play on channels of their own.
void PatchRows() {
    const EmuSoundCommand* two = RomTable_SoundRow(2);
    if (!two) return;
    if (EmuSoundCommand* row = RomTable_SoundRow(3)) {
        row->Sample = two->Sample;
        row->Channel = two->Channel;
        row->Loop = two->Loop;
        row->DuckPercent = two->DuckPercent;
        row->StartPosition = 33.407f;
    }
    if (EmuSoundCommand* row = RomTable_SoundRow(70)) {
        row->NextSample = two->Sample;
        row->Channel = two->Channel;
        row->Loop = two->Loop;
        row->DuckPercent = two->DuckPercent;
        row->LoopPosition = 33.407f;
    }
    if (EmuSoundCommand* row = RomTable_SoundRow(176)) row->Channel = 5;
    if (EmuSoundCommand* row = RomTable_SoundRow(148)) row->Channel = 6;
}

// Pictures A and B: frames of the machine's display in the table's own package, or ours.
constexpr TablePictureSpec kPictures[] = {
    {"A", "the words GAME OVER in large letters across the middle rows", TablePictureRsid(4125, 0),
     kTablePictureBytes, [] { return CPBTableVelmour::GameOverPicture().data(); }},
    {"B", "ENTER INITIALS in small letters in rows 1 to 5 (compared), a player line and the letter row below",
     TablePictureRsid(4125, 1), kTablePictureBytes, [] { return CPBTableVelmour::InitialsPicture().data(); }},
};
// The gold variant's machine (the options' gold cabinet), which the class turns on at every start
// outside a tournament: with its CPU ROM image in the package the table plays the gold variant,
// without it the standard one.
constexpr TableNeed kGoldResources[] = {
    {.rsid = kGoldRom,
     .kind = TableNeedKind::CpuRom,
     .required = 0,
     .size = 524288,
     .note =
         "the gold variant's: with it the table plays its gold variant at every start outside a "
         "tournament (the materials of its apron, cabinet, rails, habitrail, pink boxes and bookcase then "
         "take each the texture one item after their own, where the package has it); without it the "
         "standard variant plays"},
    {.rsid = kGoldAttract,
     .kind = TableNeedKind::AttractState,
     .required = 0,
     .count = 3,
     .note = "the gold variant's, one drawn at every start of it (the check loads each); without one the "
             "gold variant's machine starts from power-on and boots first"},
    {.rsid = kGoldNvram,
     .kind = TableNeedKind::NvramDefaults,
     .required = 0,
     .note = "the gold variant's; without them its machine sets its own defaults"},
};

// toyCount, pictureCount and resourceCount repeat the array lengths by hand, so they change
// together with the arrays. The ROM fields name the standard variant; ApplyGoldMode overwrites the
// table's values in mRom.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableVelmour",
            .tableId = 58,
            .cpuRom = kStandardRom,
            .attractState = kStandardAttract,
            .attractChoices = 3,
            .emuSamples = 4139,
            .defaultNvram = kStandardNvram,
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 3,
            .patchSoundRows = PatchRows,
            .switchGoals = 1,
            .addPlayers = 1,
            .pictures = kPictures,
            .pictureCount = 2,
            .resources = kGoldResources,
            .resourceCount = 3},
    .textAddress = kText,
    .forms = kWpcLaunchTimer | kWpcEffectVoiceFade | kWpcCameraResetWithoutHold,
};

constexpr int kMusicChannel = 3;
constexpr int kTrainSwitch = 62;
constexpr int32_t kTrainWindowMs = 4000;
constexpr int32_t kLampHoldMs = 4000;
constexpr int kHandSolenoid = 26;
constexpr int32_t kCameraHoldMs = 1000;

// The sound reply script: per command, the bytes the sound board sends back and when.
constexpr int kReplySteps = 282;
constexpr int32_t kLoop = 0x100; // back to the key's first step

// A run is a series of equal, evenly spaced replies. count includes the closing step: key 216 with
// count 9 gives eight replies of 90 from 0.4 to 3.2 s, then the loop.
struct Run {
    int32_t key, count, value;
    float first, interval;
    int32_t closing; // 0, or a control value ending the run (one of its steps)
};

// Evaluated at compile time, so a step beyond kReplySteps stops the compilation, and one too few
// leaves a zeroed last step that the static_assert catches. kReplySteps has to change with the
// script.
constexpr std::array<SoundEventStep, kReplySteps> BuildReplies() {
    std::array<SoundEventStep, kReplySteps> steps{};
    int n = 0;
    auto add = [&](int32_t key, int32_t value, float time) { steps[size_t(n++)] = {key, value, time}; };
    // Key 9: the attract music's beat.
    add(9, 90, 0.444f);
    add(9, 90, 0.883f);
    // 42 beats share 41 gaps, so they run evenly from 1.541 to 19.276 s, about 0.433 s apart.
    for (int k = 0; k < 42; ++k) add(9, 90, 1.541f + float(k) * ((19.276f - 1.541f) / 41.0f));
    add(9, kLoop, 0.0f);
    add(15, 29, 0.009f);
    add(15, 30, 4.392f);
    const Run runs[] = {{17, 146, 90, 0.25f, 0.2457f, kLoop}, {64, 0, 0, 0, 0, 0},
                        {67, 49, 90, 0.31f, 0.3125f, kLoop},  {69, 2, 41, 0.1f, 1.5f, 0},
                        {70, 2, 42, 0.1f, 1.5f, 0},           {135, 1, 7, 0.0f, 0.0f, 0},
                        {178, 4, 12, 0.5f, 0.5f, 0},          {201, 1, 8, 0.0f, 0.0f, 0},
                        {216, 9, 90, 0.4f, 0.4f, kLoop},      {217, 1, 9, 0.0f, 0.0f, 0}};
    for (const Run& r : runs) {
        // The zero row in runs only holds key 64's place in the rising key order, as its bytes
        // differ from reply to reply and do not fit a run.
        if (r.key == 64) {
            // Key 64: the bytes of the music's start, then 1.
            const int32_t values[10] = {19, 20, 21, 22, 23, 24, 33, 25, 26, 1};
            for (int k = 0; k < 10; ++k) add(64, values[k], 0.014f + float(k) * ((2.15f - 0.014f) / 9.0f));
            continue;
        }
        const int replies = r.closing ? r.count - 1 : r.count;
        for (int k = 0; k < replies; ++k) add(r.key, r.value, r.first + float(k) * r.interval);
        if (r.closing) add(r.key, r.closing, 0.0f);
    }
    // Keys above 512 match what FilterSoundCommand makes of command 64, which is 512 plus the
    // playing music command: 517 answers command 64 during music 5.
    add(517, 64, 0.764f);
    add(517, 0, 2.073f);
    add(517, 64, 0.57f);
    add(517, 1, 2.095f);
    for (int32_t key : {519, 520, 522}) {
        add(key, 64, 0.6f);
        add(key, 1, 2.1f);
    }
    return steps;
}
constexpr std::array<SoundEventStep, kReplySteps> kReplies = BuildReplies();
static_assert(kReplies[kReplySteps - 1].Key == 522, "the script's 282 steps end with key 522");

// A text, then another right after it (the counter remembers the first).
void Sequence(int32_t& counter, const char* first, const char* second, CPBWpcTable& table, int goal) {
    // When neither text shows, the counter drops to 0, so no check may fall between the two. It
    // stays 1 after a hit, so Goal is called on each check while the second text remains.
    if (table.Shows(first))
        counter = 1;
    else if (table.Shows(second) && counter == 1)
        table.Goal(goal);
    else
        counter = 0;
}

// The materials that follow the gold variant: the object, and how many of its materials (-1 all).
struct GoldObject {
    const char* name;
    int materials;
};
constexpr GoldObject kGoldObjects[] = {
    {"VisibleApron", 1},      {"VisibleCabinet", 2},     {"VisibleCabinet_Metal", -1},
    {"VisibleHabitrail", -1}, {"VisiblePinkBox", -1},    {"VisibleRails", -1},
    {"VisibleBookcase", 1},   {"VisiblePinkBoxTop", -1}, {"VisibleBookcasePins", 1}};
constexpr uint32_t kMaterialsAtMost = 64;

struct Colour {
    float r, g, b;
};
constexpr Colour kGoldColour = {11.93f, 2.37f, 0.5f};
constexpr Colour kStandardColours[5] = {{10.19f, 1.53f, 0.5f},
                                        {10.1f, 8.72f, 8.18f},
                                        {0.5f, 2.54f, 10.98f},
                                        {11.22f, 9.86f, 0.5f},
                                        {11.93f, 2.37f, 0.5f}};

} // namespace velmour

CPBTableVelmour::CPBTableVelmour(int) : CPBWpcTable(velmour::kProfile) {}

const RomTableProfile& CPBTableVelmour::Profile() {
    return velmour::kProfile.rom;
}

// Built on the first call and kept until the program ends, so the data pointer that kPictures
// hands out stays valid.
const DotPicture& CPBTableVelmour::GameOverPicture() {
    static const DotPicture picture = [] {
        DotPicture p{};
        DotPicture_CentredText(p, "GAME OVER", 8, 3, 3);
        return p;
    }();
    return picture;
}

const DotPicture& CPBTableVelmour::InitialsPicture() {
    static const DotPicture picture = [] {
        DotPicture p{};
        DotPicture_CentredText(p, "ENTER INITIALS", 1, 1, 3);
        DotPicture_Text(p, "PLAYER 1", 2, 10, 1, 2);
        DotPicture_CentredText(p, "A", 18, 2, 3);
        return p;
    }();
    return picture;
}

const SoundEventStep* CPBTableVelmour::ReplySteps(int* count) {
    if (count) *count = velmour::kReplySteps;
    return velmour::kReplies.data();
}

// Asks for the gold variant on every start and leaves it to ApplyGoldMode to turn that down. The
// pending refill lets the first FillTrough work in the standard variant too.
int CPBTableVelmour::OnInit() {
    mInitialsHold = 0;
    mTroughRefillPending = 1;
    mSoundScript.Create(velmour::kReplies.data(), velmour::kReplySteps);
    gTable58GoldMode = 1;
    // A variant's state that is refused stops the load: a table is offered only when each of its
    // variants starts.
    if (!ApplyGoldMode()) return 0;
    if (CPBTableObject* lamps = FindObject("VorelLamps2")) lamps->SetVisible(gMultiScreen == 0 ? 1 : 0);
    SetObjectTexture("VisibleDMD", 1, velmour::kDisplayTexture);
    return 1;
}

int CPBTableVelmour::Shutdown() {
    mSoundScript.Destroy();
    return 1;
}

// Records each material's standard texture before ApplyGoldMode replaces it. The flag keeps this
// to one pass: another one in the gold variant would store gold textures as the standard ones.
void CPBTableVelmour::ReadGoldMaterials() {
    if (mGoldMaterialsRead) return;
    mGoldMaterialsRead = 1;
    for (const velmour::GoldObject& g : velmour::kGoldObjects) {
        CPBTableObject* object = FindObject(g.name);
        auto* model = object ? static_cast<const MeshHeader*>(object->mModel) : nullptr;
        if (!model) continue;
        const uint32_t count = g.materials < 0 ? velmour::kMaterialsAtMost : uint32_t(g.materials);
        // The count is an upper bound; the loop ends at the first index without a material record,
        // which is how -1 takes them all, up to 64.
        for (uint32_t m = 0; m < count && MeshHeader_MaterialRecord(model, m); ++m)
            mGoldMaterials.push_back({object, m, MeshHeader_MaterialTextureId(model, m, 0)});
    }
}

// Settles the variant first, from the tournament, the load's choice and the presence of the gold
// ROM; textures, ROM and start state then follow that value. Returns 0 with a load reason when the
// ROM or the state cannot be used.
int CPBTableVelmour::ApplyGoldMode() {
    using namespace velmour;
    int gold = gTable58GoldMode ? 1 : 0;
    const TableOnlineLink& online = gTableOnlineLink;
    // A tournament forces the standard variant unless a head-to-head state other than 0 is
    // reported. The link's functions may be null, so each is tested before its call.
    if (online.tournamentActive && online.tournamentActive() &&
        (!online.headToHeadState || online.headToHeadState() == 0))
        gold = 0;
    // The variant is a choice of the load: Play takes the option's, the table check loads both.
    gold = TableChoice_Draw(2, kGoldRom, gold);
    // The gold variant runs its own CPU ROM: without it in the package the standard variant plays.
    if (gold && !TableMachine_LoadedBytes(nullptr, kGoldRom).data) {
        char id[24];
        TableNeed_FormatId(kGoldRom, id, int(sizeof id));
        DebugLog("Velmour: its package holds no CPU ROM image of the gold variant (%s): the standard variant "
                 "plays",
                 id);
        gold = 0;
    }
    mGoldMode = gold;
    gTable58GoldMode = gold;

    ReadGoldMaterials();
    for (const GoldMaterial& m : mGoldMaterials) {
        // A material whose gold texture is not in the package keeps its own.
        const RSID texture = m.standard + RSID(gold);
        // The gold texture's id is the standard one plus 1, so gold doubles as the offset. Only
        // the gold variant falls back when the load returns null.
        auto* bitmap = static_cast<BitmapHeader*>(LoadResource(texture));
        if (bitmap || !gold)
            MeshHeader_SetMaterialTexture(static_cast<MeshHeader*>(m.object->mModel), m.material, 0, texture,
                                          bitmap);
        else
            MeshHeader_SetMaterialTexture(static_cast<MeshHeader*>(m.object->mModel), m.material, 0,
                                          m.standard, static_cast<BitmapHeader*>(LoadResource(m.standard)));
    }
    if (CPBTableObject* object = FindObject("Popbumpers")) object->SetVisible(gold ? 0 : 1);
    if (CPBTableObject* object = FindObject("PopbumpersGold")) object->SetVisible(gold);
    mRom.cpuRom = gold ? kGoldRom : kStandardRom;
    mRom.attractState = gold ? kGoldAttract : kStandardAttract;
    mRom.defaultNvram = gold ? kGoldNvram : kStandardNvram;
    mCpuRomRsid = mRom.cpuRom;
    mDefaultNvramRsid = mRom.defaultNvram;
    DrawAttractState();
    if (auto* trap = dynamic_cast<CPBTrap*>(FindObject("UndertableTrapC"))) trap->mReleaseOnNewGame = gold;

    if (mCpuRomRsid != 0) {
        ResourceRecord* record = nullptr;
        if (!LookupResource(mCpuRomRsid, &record) || !record || !record->loaded || !record->data) {
            char id[24];
            TableNeed_FormatId(mCpuRomRsid, id, int(sizeof id));
            TableLoad_SetReason(
                "its CPU ROM image (%s) cannot be loaded: put it in its package (docs/tables.md)", id);
            return 0;
        }
        // Points the CPU ROM routes without an item number at the chosen image. This comes before
        // the reset or restore, so that the machine starts on the right code.
        PBRomRoute routes[kPBRomRoutesMax];
        const int count = TableRoms_Routes(mTableId, routes, kPBRomRoutesMax);
        for (int i = 0; i < count; ++i) {
            const PBRomRoute& route = routes[i];
            if (route.source != kPBRomSourceCpu || route.item >= 0) continue;
            if (route.target.data) *route.target.data = static_cast<const uint8_t*>(record->data);
            if (route.target.size) *route.target.size = record->unpackedSize;
        }
    }
    // The variant's attract-mode state; without one its machine starts again from power-on. A state
    // that is refused stops the table's start (its caller says the reason).
    const TableMachineBytes state = TableMachine_LoadedBytes(nullptr, mAttractStateRsid);
    char reason[kTableReasonMax];
    if (!state.found) {
        Emu_Reset();
    } else if (!TableMachine_RestoreState(mAttractStateRsid, state, reason, int(sizeof reason))) {
        TableLoad_SetReason("%s", reason);
        return 0;
    }
    // Comes after the reset or restore, since a state put in place later could replace the scores
    // written here.
    CPBSaveData::WriteHighScoresToMachine();
    SetLightColours(gold);
    return 1;
}

void CPBTableVelmour::SetLightColours(int gold) {
    using namespace velmour;
    for (int i = 0; i < 5; ++i) {
        if (gold && i == 4) continue; // the gold variant keeps the fifth light's colour
        const Colour c = gold ? kGoldColour : kStandardColours[i];
        mLighting.records[i].colour = {c.r, c.g, c.b};
    }
}

int CPBTableVelmour::Update() {
    FollowGiLight(&mLightLevel, 0);
    return CPBWpcTable::Update();
}

// Starts the lighting from level 0 and applies it at once, so the level of the previous game does
// not linger until the next Update.
void CPBTableVelmour::OnNewGame() {
    RomTable_ScheduleStartPresses(60, 90, 150);
    mAddPlayersTimer = 330;
    EMUIO.GI[0] = 8;
    mLightLevel = 0.0f;
    ApplyLightLevel(mLightLevel);
}

void CPBTableVelmour::OnFrame() {
    mCameraHoldMs = mCameraHoldMs > gFrameTimeMs ? mCameraHoldMs - gFrameTimeMs : 0;
    if (!gCoinDoorControls) UpdateAddPlayers();
}

int CPBTableVelmour::StateShow(int kind, RomStateShow* show) const {
    // (The initials entry is a picture of its own on the dots.)
    return kind == kRomStateInitials ? 0 : CPBWpcTable::StateShow(kind, show);
}

// After the tilt test, game over and initials are looked for only with no ball active, so a
// matching display during play is not taken for the end of the game.
void CPBTableVelmour::FollowGameState() {
    if (!gTilted && gGameStarted && mLaunchTimer == 0 && ShowsState(kRomStateTilt)) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    if (CountActiveBalls() != 0) return;
    if (!EmuHW.MachineGameOver) {
        if (Shows("MATCH")) gTilted = 0;
        if ((gGameStarted && ShowsState(kRomStateGameOver)) || PictureShown(0)) {
            gTilted = 0;
            EmuHW.MachineGameOver = 1;
            EmuHW.MachineEnterInitials = 0;
        }
    }
    // Tested after game over so that the picture overrides the 0 set there. Once the picture is
    // gone, four checks keep the flag and the fifth clears it, which bridges short gaps in the
    // display.
    if (PictureShown(1, 0, 6)) {
        EmuHW.MachineEnterInitials = 1;
        gTilted = 0;
        mInitialsHold = 5;
    } else if (--mInitialsHold < 1) {
        EmuHW.MachineEnterInitials = 0;
    }
    FollowMachineGameOver();
}

// A value from 0 up is a switch number, of which just 62 matters; a negative one asks for the
// regular check. That check has to run once a frame, as its timers move by gFrameTimeMs.
void CPBTableVelmour::CheckForGoals(int argument) {
    if (argument == velmour::kTrainSwitch) mGoalProgress[1] = velmour::kTrainWindowMs;
    if (argument >= 0) return;
    if (Shows("SKILL SHOT")) Goal(0);
    int32_t& train = mGoalProgress[1];
    // Counts down the 4000 ms that switch 62 opened. The text is tested before the subtraction, so
    // the last frame still counts, and hitting the switch again restarts the full time.
    if (train > 0) {
        if (Shows("TRAIN WRECK")) Goal(1);
        train = train > gFrameTimeMs ? train - gFrameTimeMs : 0;
    }
    if (CountActiveBalls() >= 3) Goal(2);
    if (Shows("V-O-R-E-L") && VLMSkitterHasTrapBall()) Goal(3);
    int32_t& lamp = mGoalProgress[4];
    // The lamp has to stay lit for 4000 ms without a break, 250 checks at 16 ms; one dark check
    // starts the time over.
    if (IsLampOn(50)) {
        lamp += gFrameTimeMs;
        if (lamp >= velmour::kLampHoldMs) {
            lamp = 0;
            Goal(4);
        }
    } else {
        lamp = 0;
    }
    if (Shows("FOUR WAY COMBO")) Goal(5);
    velmour::Sequence(mGoalProgress[8], "MILLION PLUS", "10,000,000", *this, 8);
    if (Shows("SUPER BEAR BONUS")) Goal(6);
    if (Shows("TOUR THE MANSION")) Goal(9);
    velmour::Sequence(mGoalProgress[7], "T R I P L E", "J A C K P O T", *this, 7);
}

void CPBTableVelmour::ResetOwnGoals() {
    mCameraRestorePending = 0;
    mInitialsHold = 0;
    mCameraHoldMs = 0;
    mSoundScript.Reset();
}

int CPBTableVelmour::OnSolenoid(int solenoid, int state) {
    if (state == 1 && solenoid == velmour::kHandSolenoid && !RomTable_SpecialCameraOff() &&
        mCameraRestorePending) {
        // Cleared first so that a pending restore is used once; further pulses of solenoid 26 just
        // go on to the base class.
        mCameraRestorePending = 0;
        RestorePlayerCamera();
        mCameraHoldMs = velmour::kCameraHoldMs;
    }
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

// The standard variant fills the trough only when OnInit or ResetBalls has asked for it, and the
// request is used up here. The gold variant fills it on each call.
int CPBTableVelmour::FillTrough() {
    if (!gTable58GoldMode && !mGoldMode && !mTroughRefillPending) return 1;
    CPBWpcTable::FillTrough();
    mTroughRefillPending = 0;
    return 1;
}

int CPBTableVelmour::ResetBalls(int value) {
    // The standard variant passes over a reset with value 0. Otherwise the request is set before
    // the base call, so that a FillTrough made from there goes through.
    if (value == 0 && !gTable58GoldMode && !mGoldMode) return 1;
    mTroughRefillPending = 1;
    CPBWpcTable::ResetBalls(value);
    return 1;
}

int CPBTableVelmour::GetTrackedBall() {
    return TrackBall([this](int i) { return BallKindByState(i); }, 1, false, &mTrackedBall);
}

// Command 1 stops the music before the channel is read. Command 64 during music 5 becomes 517,
// while with music 67 or none it stays 64. The reply script starts on the command that is
// returned, not on the original.
int CPBTableVelmour::FilterSoundCommand(int command) {
    if (command == 1) Emu_StopSoundChannel(velmour::kMusicChannel);
    const int music = ChannelCommand(velmour::kMusicChannel);
    if (command == 64 && music >= 1 && music != 67) command = RomTable_BoundCommand(512 + music);
    mSoundScript.Start(command);
    return command;
}

std::vector<CPBTableVelmour::LampIcon> CPBTableVelmour::LampIcons(float screenW, float screenH) {
    const float h = std::max(screenW, screenH) / 1920.0f, v = std::min(screenW, screenH) / 1080.0f;
    const float w = 128.0f * 0.6f * h, height = 128.0f * 0.6f * v;
    const bool portrait = screenH > screenW;
    const float x = portrait ? screenW / 2.0f - 3.5f * w : screenW - 7.0f * w;
    const float y = portrait ? 168.0f * v : 0.0f;
    std::vector<LampIcon> icons;
    // Each lamp has two pictures in a row, dark then lit: lamp 58 lit gives 2 * 2 + 1 = 5 after
    // the base. This needs IsLampOn to return 0 or 1.
    for (int i = 0; i < 7; ++i)
        icons.push_back(
            {velmour::kIconBase + RSID(2 * i + IsLampOn(56 + i)), x + float(i) * w, y, w, height});
    return icons;
}

int CPBTableVelmour::DrawHud() {
    CPBTable::DrawHud();
    if (!TableMenu_HudDisplayVisible() && !mEnabled) return 1;
    for (const LampIcon& icon :
         LampIcons(float(Renderer_GetTargetWidth()), float(Renderer_GetTargetHeight()))) {
        auto* bitmap = static_cast<BitmapHeader*>(LoadResource(icon.bitmap));
        if (!bitmap) continue;
        BitmapQuad quad = {bitmap, 0,      0, float(bitmap->width), float(bitmap->height), icon.x, icon.y,
                           icon.w, icon.h, 0};
        DrawBitmapQuad(&quad);
    }
    return 1;
}
