/*
 * Drives a table's goals, lights and sounds through counters that are kept in updates.
 * CheckForGoals reacts to switch numbers by setting flags and opening windows, and OnFrame counts
 * those windows down, watches the lamps and gives the goals that depend on both. Command 17,
 * counted in FilterSoundCommand, feeds goals 0, 6 and 7. The same method answers six commands with
 * rotating variants, whose steps are kept in the global gLambrecourtRotations.
 */
#include "tables/other/Lambrecourt.h"

#include "emu/core/SoundChannels.h"
#include "platform/BitmapHeader.h"
#include "platform/MeshModel.h"
#include "table/CPBTableObject.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/GateToys.h"

LambrecourtRotations gLambrecourtRotations = {};

namespace lambrecourt {

constexpr RSID kPackage = 0x1633;
constexpr PBCallbackSetEntry kToys[] = {{kCBLambrecourtGateFront, GateToys_FrontGateSet},
                                        {kCBLambrecourtDiverterGate, LambrecourtDiverterGateSet},
                                        {kCBLambrecourtFlasher1, LambrecourtFlasherSet}};
constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableLambrecourt",
            .tableId = 9,
            .cpuRom = RomRsid(kPackage, 4),
            .cpu2Rom = RomRsid(kPackage, 5),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 5688,
            .toys = kToys,
            .toyCount = 3,
            .switchGoals = 1},
    .detector = kDetectLamps,
    .forms = kOtherEffectFade | kOtherKnockerVoice,
};

constexpr RSID kDisplayTexture = RomRsid(0x162F, 0);
constexpr RSID kPlayfieldLit[2] = {RomRsid(0x162F, 0x28), RomRsid(0x162F, 0x29)};
constexpr RSID kPlayfieldDark[2] = {RomRsid(0x162F, 0x49), RomRsid(0x162F, 0x4A)};
constexpr RSID kSolenoid15Sound = RomRsid(0x1636, 0);
constexpr int kLightSolenoid = 10;
constexpr int32_t kTargetWindow = 420, kLaneWindow = 180, kGoalWindow = 120;

// A sound rotation: its command, the base it answers from, its steps and whether it wraps.
struct Rotation {
    int command, base, steps;
    bool wraps;
};
// The row index is also the index into r.v, so the order must stay. Command 94 runs 257 to 288 and
// starts over; 104 runs 512 to 661 and stays there.
constexpr Rotation kRotations[6] = {{94, 257, 32, true},  {104, 512, 150, false}, {108, 305, 32, true},
                                    {109, 337, 32, true}, {112, 369, 32, true},   {113, 401, 32, true}};

void SetTexture(CPBTableObject* object, int material, RSID texture) {
    auto* model = object ? static_cast<MeshHeader*>(object->mModel) : nullptr;
    if (!model) return;
    MeshHeader_SetMaterialTexture(model, uint32_t(material), 0, uint32_t(texture),
                                  static_cast<BitmapHeader*>(LoadResource(texture)));
}

bool AllLit(std::initializer_list<std::pair<int, int>> ranges) {
    for (const auto& [first, last] : ranges)
        for (int lamp = first; lamp <= last; ++lamp)
            if (!CPBTable::IsLampOn(lamp)) return false;
    return true;
}

} // namespace lambrecourt

CPBTableLambrecourt::CPBTableLambrecourt(int) : CPBOtherBoardTable(lambrecourt::kProfile) {
    gLambrecourtRotations.Reset();
}

const RomTableProfile& CPBTableLambrecourt::Profile() {
    return lambrecourt::kProfile.rom;
}

int CPBTableLambrecourt::OnInit() {
    SetObjectTexture("VisibleDMD", 1, lambrecourt::kDisplayTexture);
    mPlayfield = FindObject("Playfield");
    return 1;
}

void CPBTableLambrecourt::OnNewGame() {
    // The first command 17 of a game is not counted: if no drain clears the count, the sixth one
    // brings it to 5 and goal 6.
    mFirst17 = 1;
    mGiLevel = 0.0f;
}

int CPBTableLambrecourt::OnBallDrained(CPBBallBase*) {
    // Goal 9 is judged between balls: the last drain arms it and BeginBall disarms it.
    // mCommand17Count starts over here, so goals 6 and 7 need their commands within one ball.
    if (CountActiveBalls() < 1) {
        mGoal9Armed = 1;
        mGoal9Count = 0;
        mCommand17Count = 0;
    }
    return CPBOtherBoardTable::OnBallDrained(nullptr);
}

int CPBTableLambrecourt::BeginBall(int) {
    mGoal9Armed = 0;
    return 1;
}

void CPBTableLambrecourt::OnFrame() {
    using namespace lambrecourt;
    if (mTargetWindow > 0) --mTargetWindow;
    if (mLaneWindow > 0) --mLaneWindow;
    if (mGoal9Armed) {
        if (AllLit({{32, 45}, {48, 50}})) {
            if (mGoal9Count < 60) ++mGoal9Count;
            if (mGoal9Count == 60) Goal(9);
        } else {
            mGoal9Count = 0;
        }
    }
    if (mGoal4Armed) {
        // The lamps are tested before the window is counted down, so the last of the 120 updates
        // can still give the goal.
        if (AllLit({{16, 19}})) {
            Goal(4);
            mGoal4Armed = 0;
        } else {
            if (mGoal4Window > 0) --mGoal4Window;
            if (mGoal4Window == 0) mGoal4Armed = 0;
        }
    }
    if (mGoal5Armed) {
        if (IsLampOn(54)) Goal(5);
        if (mGoal5Window > 0) --mGoal5Window;
        if (mGoal5Window == 0) mGoal5Armed = 0;
    }
    if (IsLampOn(29)) {
        if (mLamp29Count < 120) ++mLamp29Count;
        if (mLamp29Count == 120) Goal(8);
    } else {
        mLamp29Count = 0;
    }
    // Solenoid 10 on means dark. mGiLevel is 1 when lit, so the darkness is 1 minus it.
    const bool dark = IsSolenoidOn(kLightSolenoid);
    if (OtherBoard_StepLevel(&mGiLevel, !dark)) SetObjectsDarkness(1.0f - mGiLevel);
    if (int(dark) != mPlayfieldDark) {
        mPlayfieldDark = dark;
        for (int m = 0; m < 2; ++m) SetTexture(mPlayfield, m, dark ? kPlayfieldDark[m] : kPlayfieldLit[m]);
    }
    // Each count rises while its lamp is lit and falls while it is dark, down to -1. A lamp lit
    // for 90 updates from 0 thus still counts for goal 2 during 89 updates after it goes out.
    for (auto [lamp, count] : {std::pair{30, &mLamp30Count}, std::pair{31, &mLamp31Count}}) {
        if (IsLampOn(lamp))
            ++*count;
        else if (*count >= 0)
            --*count;
    }
}

int CPBTableLambrecourt::OnSolenoid(int solenoid, int state) {
    if (solenoid == 4 && state) {
        // The flags start a new set of three targets, and goal 5 loses its chance with them.
        mGoal5Armed = 0;
        for (int32_t& flag : mTargetFlags) flag = 0;
    } else if (solenoid == 15 && state) {
        TableSound_PlayResource(lambrecourt::kSolenoid15Sound, uint32_t(TableSound_EffectsVolume()));
    }
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

int CPBTableLambrecourt::FilterSoundCommand(int command) {
    using namespace lambrecourt;
    LambrecourtRotations& r = gLambrecourtRotations;
    // The commands listed keep the rotations going; another command sets them all back, so from a
    // fresh start 94, 94, 17, 94 answers 257, 258, 17, 257.
    switch (command) {
    case 0:
    case 83:
    case 94:
    case 104:
    case 108:
    case 109:
    case 112:
    case 113:
        break;
    default:
        r.Reset();
    }
    if (command == 17) {
        if (mFirst17) {
            mFirst17 = 0;
        } else {
            Goal(0);
            if (++mCommand17Count == 5) Goal(6);
        }
        return 17;
    }
    if (command == 83) {
        Emu_ResetSoundChannels();
        return 83;
    }
    if (command == 99) return 72;
    for (int i = 0; i < 6; ++i) {
        const Rotation& rot = kRotations[i];
        if (command != rot.command) continue;
        const int answer = rot.base + r.v[i];
        if (r.v[i] + 1 < rot.steps)
            ++r.v[i];
        else if (rot.wraps)
            r.v[i] = 0;
        return answer;
    }
    return command;
}

void CPBTableLambrecourt::CheckForGoals(int argument) {
    using namespace lambrecourt;
    if (argument < 0) {
        if (CountActiveBalls() > 1) Goal(3);
        return;
    }
    if (argument >= 34 && argument <= 36) {
        mTargetFlags[argument - 34] = 1;
        const int set = mTargetFlags[0] + mTargetFlags[1] + mTargetFlags[2];
        // The first target opens 420 updates for all three. Hits at 0, 100 and 300 leave 120 of
        // them at the third, which gives goal 1 and opens goal 5; the window is then closed so
        // that a further hit does not repeat this.
        if (set == 1) {
            mTargetWindow = kTargetWindow;
        } else if (set == 3) {
            if (mTargetWindow > 0) {
                mGoal5Armed = 1;
                mGoal5Window = kGoalWindow;
                Goal(1);
            }
            mTargetWindow = 0;
        }
    } else if (argument >= 9 && argument <= 16) {
        // The first hit of a lane opens the window in this same call, so it cannot give goal 2.
        // That takes a repeated hit of switch 9 or 16 after 180 updates without a new lane.
        if (!mLaneFlags[argument - 9]) {
            mLaneFlags[argument - 9] = 1;
            mLaneWindow = kLaneWindow;
        }
        if ((argument == 9 && mLamp30Count > 0 && mLaneWindow <= 0) ||
            (argument == 16 && mLamp31Count > 0 && mLaneWindow <= 0))
            Goal(2);
    } else if (argument >= 17 && argument <= 20) {
        mGoal4Armed = 1;
        mGoal4Window = kGoalWindow;
    } else if ((argument == 24 && IsLampOn(23)) || (argument == 25 && IsLampOn(24))) {
        if (mCommand17Count >= 3) Goal(7);
    } else if (argument == 38) {
        // Switch 38 makes goal 8 wait for 120 new updates of lamp 29.
        mLamp29Count = 0;
    }
}

void CPBTableLambrecourt::ResetOwnGoals() {
    // Clearing the lane flags lets each lane open its window again.
    for (int32_t& flag : mLaneFlags) flag = 0;
    mLamp30Count = mLamp31Count = 0;
    mCommand17Count = 0;
    gLambrecourtRotations.Reset();
}
