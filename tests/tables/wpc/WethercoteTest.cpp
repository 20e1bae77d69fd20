// Wethercote: the mirror (its plane, its parts, and the pass on the recording GPU backend), the
// goals from sound commands and their history, display texts, lamp 76 and the REPLAY picture, the
// detector with its tilt latch and the initials after "GREAT SCORE", and the sound filter.

#include "support/tables/RomTableRig.h"
#include "support/tables/RomTableSmoke.h"
#include "platform/HeadlessRenderer.h"

#include "boards/Wpc.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundCommands.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectGlobals.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "scene/CVisibleObject.h"
#include "tables/wpc/Wethercote.h"
#include "table/TableLoadReason.h"

#include <algorithm>

namespace wethercote_test {

using rom_table_smoke::SmokeToy;

// The order matters: the mirror pass test uses the index in this list as the index into the
// mirror's parts, so a name moved here would label the wrong part in a failure.
constexpr const char* kParts[] = {"MirrorFloor",        "MirrorVisibleLights", "MirrorPop_Bumpers", "MirrorMetal_Pieces",
                                  "MirrorMetal_Walls",  "MirrorPlastic_Posts", "MirrorRubbers",     "MirrorPlastics",
                                  "MirrorLeft_Ramp",    "MirrorFlashers"};

// The definition rows of the mirror's surface and its ten parts. A part named in leaveOut is
// skipped, which gives a table that must refuse to load. The surface's own row is always there.
std::string MirrorRows(const char* leaveOut = "") {
    std::string rows = SmokeToy("Mirror", "");
    for (const char* part : kParts)
        if (std::string(part) != leaveOut) rows += SmokeToy(part, "");
    return rows;
}

// The point is a row vector multiplied from the left, with the translation in the matrix's fourth
// row. There is no division by w, which is enough for a reflection because it is affine.
CVector3 Transform(const CVector3& p, const CMatrix4& m) {
    return {p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0), p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1),
            p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2)};
}

// Returns a copy, so a matrix taken before the mirror pass can be compared with the one after it.
CMatrix4 WorldOf(CActor* actor) {
    CMatrix4 m;
    actor->GetTransform()->GetWorldMatrix(&m);
    return m;
}

// Compares exactly, without a tolerance. A placement that was reflected twice instead of being put
// back could differ in its last bits and would fail here.
bool SameMatrix(const CMatrix4& a, const CMatrix4& b) {
    return std::equal(std::begin(a.m), std::end(a.m), std::begin(b.m));
}

class WethercoteTest : public rom_table_rig::RomRigTest<CPBTableWethercote> {
protected:
    // The table does not load without its mirror parts, so every test that plays has to bring
    // their rows along.
    void PlayWithMirror() { Play(1, MirrorRows()); }
    void ShowNow(const std::string& text) {
        ShowAt(timeline.Frame(), 0x326, text);
        Frames(1);
    }
    // The detector on this text (it runs also outside a game).
    void Detect(const std::string& text) {
        // The text goes straight into the machine's display memory, with no update run. The 20
        // blanks overwrite what a longer text before it left behind, and an empty text therefore
        // clears the start of the line.
        const std::string padded = text + std::string(20, ' ');
        std::copy(padded.begin(), padded.end(), WpcAddressSpace + 0x326);
        T()->FollowGameState();
    }
};

TEST_F(WethercoteTest, TheReflectionMirrorsPointsInThePlane) {
    // The plane z = 10 (normal (0, 0, -1) from the vertex order).
    const CMatrix4 m = TableMirror_Reflection({0, 0, 10}, {1, 0, 10}, {0, 1, 10});
    // The point lies 5 beyond the plane at z = 10, so its image lies 5 before it, at z = 5. The x
    // and y run along the plane and stay.
    const CVector3 p = Transform({3, 4, 15}, m);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 4.0f);
    EXPECT_FLOAT_EQ(p.z, 5.0f);
    // A tilted plane x = y: (2, 0, 7) goes to (0, 2, 7).
    const CVector3 q = Transform({2, 0, 7}, TableMirror_Reflection({0, 0, 0}, {1, 1, 0}, {0, 0, 1}));
    EXPECT_NEAR(q.x, 0.0f, 1e-5f);
    EXPECT_NEAR(q.y, 2.0f, 1e-5f);
    EXPECT_NEAR(q.z, 7.0f, 1e-5f);
}

TEST_F(WethercoteTest, TheTableDoesNotStartWithoutAMirrorPart) {
    EXPECT_EQ(LoadClass(MirrorRows("MirrorRubbers")), 0);
    EXPECT_NE(std::string(TableLoad_Reason()).find("its definition has no object \"MirrorRubbers\""),
              std::string::npos)
        << TableLoad_Reason();
}

TEST_F(WethercoteTest, TheMirrorPassDrawsOnTheRecordingBackendAndPutsEverythingBack) {
    // The renderer must exist before the table is loaded and outlive the pass. The null backend
    // draws nothing but records its calls as text, and the checks below read that list.
    HeadlessRenderer gpu(kGpuBackendNull);
    ASSERT_TRUE(gpu.ok);
    ASSERT_EQ(LoadWithRealBalls(2, MirrorRows()), 1) << mTrace.Text();
    TableMirror& mirror = T()->mMirror;
    EXPECT_EQ(mirror.partCount, 10);
    EXPECT_EQ(mirror.ballSlot, 6);
    // The parts are hidden from the load on, as the normal scene must not show them. The same
    // check after the pass makes sure they are hidden again.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(mirror.parts[size_t(i)]->GetVisible()->IsVisible(), 0) << kParts[i];
    ASSERT_EQ(mirror.surfaceActor, nullptr) << "the fixture's surface has no model: no plane, no pass";
    GpuNull_ClearCalls();
    T()->RenderExtra();
    EXPECT_TRUE(GpuNull_Calls().empty());

    // With a plane the pass runs.
    mirror.surfaceActor = mirror.surface->GetActor();
    mirror.reflection = TableMirror_Reflection({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    auto* ball = dynamic_cast<CPBBall*>(mTable->mBalls[0]);
    ASSERT_TRUE(ball && ball->mActors[0]);
    // The ball is placed off the plane so that its mirrored placement, at z = -30, differs from
    // its own. On the plane a reflection left behind could go unnoticed.
    ball->SetPosition(10, 20, 30);
    const CMatrix4 ballWorld = WorldOf(ball->mActors[0]);
    // Set to 1 beforehand so that the check at the end can tell restoring the old value from
    // merely clearing it.
    gMirroredView = 1;
    T()->OnFrame();
    GpuNull_ClearCalls();
    T()->RenderExtra();
    const std::vector<std::string>& calls = GpuNull_Calls();
    auto first = [&](const char* prefix) {
        return std::find_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    };
    // The base of a reverse iterator points one past the element it stands for, hence the
    // std::prev. Without a match it returns end(), as the forward search does.
    auto last = [&](const char* prefix) {
        auto it = std::find_if(calls.rbegin(), calls.rend(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
        return it == calls.rend() ? calls.end() : std::prev(it.base());
    };
    const auto cullNone = first("RSSetState"), cullBack = last("RSSetState"), clear = first("ClearDepthStencilView");
    // One check covers both rasterizer calls: if a first one exists, so does a last. If the pass
    // made only a single call, both would be the same entry and the comparison below would fail.
    ASSERT_NE(cullNone, calls.end());
    ASSERT_NE(clear, calls.end());
    EXPECT_NE(*cullNone, *cullBack) << "no culling for the reflection, then back faces culled again";
    EXPECT_LT(cullBack - calls.begin(), clear - calls.begin()) << "the depth is cleared after the reflection";
    EXPECT_EQ(gMirroredView, 1) << "given back";
    EXPECT_TRUE(SameMatrix(WorldOf(ball->mActors[0]), ballWorld)) << "the ball keeps its own placement";
    CMatrix4 identity;
    Matrix4Identity(&identity);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(mirror.parts[size_t(i)]->GetVisible()->IsVisible(), 0) << kParts[i];
        EXPECT_TRUE(SameMatrix(WorldOf(mirror.parts[size_t(i)]), identity)) << kParts[i];
    }
    EXPECT_EQ(mirror.surfaceActor->GetVisible()->IsVisible(), 0) << "the scene's own pass does not draw it";
    gMirroredView = 0;
}

TEST_F(WethercoteTest, GoalsFromSoundCommandsAndTheirHistory) {
    PlayWithMirror();
    // The history runs from the oldest command to the newest. The goals are compared as a whole
    // mask, so a goal recorded in addition fails the case too.
    struct Case {
        std::initializer_list<int> history;
        int command;
        uint32_t goals;
    };
    // The histories sit at the edges of the rules. For 747, a 50 counts as the eighth newest but
    // not as the ninth, and not when it comes after the 400. For 58, the 110 counts with one
    // command after it, but not with two.
    const Case cases[] = {
        {{}, 53, 1u << 0},
        {{}, 15, 1u << 1},
        {{50, 1, 2, 3, 4, 5, 6, 400}, 747, 1u << 2},
        {{50, 1, 2, 3, 4, 5, 6, 7, 400}, 747, 0}, // 50 is the ninth newest
        {{400, 50}, 747, 0},
        {{}, 514, 1u << 3},
        {{}, 500, 1u << 4},
        {{110, 3}, 58, 1u << 4 | 1u << 8},
        {{110, 3, 4}, 58, 1u << 4},
        {{}, 507, 1u << 5},
        {{61}, 613, 1u << 6},
        {{}, 613, 0},
        {{}, 749, 1u << 7},
        {{71, 583}, 1, 1u << 9},
        {{}, 1, 0},
    };
    for (const Case& c : cases) {
        ForgetGoals();
        SetSoundHistory(c.history);
        T()->OnSoundCommand(c.command);
        EXPECT_EQ(GoalMask(), c.goals) << c.command;
    }
}

TEST_F(WethercoteTest, GoalsFromTextsLamp76AndTheReplayPicture) {
    PlayWithMirror();
    Detect("GRAND FINALE");
    EXPECT_TRUE(HasGoal(7));
    ForgetGoals();
    SetSoundHistory({110, 60});
    Detect("40,000,000");
    EXPECT_TRUE(HasGoal(8));
    ForgetGoals();
    // The same two commands in the other order: the text gives the goal only with 110 before 60.
    SetSoundHistory({60, 110});
    Detect("40,000,000");
    EXPECT_FALSE(HasGoal(8));
    Detect("");

    // Lamp 76 gives the same goal as the GRAND FINALE text above, so the goals are forgotten
    // before the lamp is tried.
    ForgetGoals();
    // The lamp is switched on as part of the next update, which is the first one counted. 300 lit
    // updates are not enough, the 301st records the goal.
    timeline.At(timeline.Frame(), [] { Emu_SetLamp(76, 1); });
    Frames(300);
    EXPECT_FALSE(HasGoal(7)) << "300 updates lit";
    Frames(1);
    EXPECT_TRUE(HasGoal(7));
    timeline.At(timeline.Frame(), [] { Emu_SetLamp(76, 0); });
    Frames(1);

    ForgetGoals();
    ShowPicture(timeline.Frame(), CPBTableWethercote::ReplayPicture());
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
    DarkDisplay(timeline.Frame());
    Frames(1);
}

TEST_F(WethercoteTest, TheTiltLatchDefacesTheStaleTextAndTheInitialsComeFromASound) {
    PlayWithMirror();
    gTilted = 0;
    Detect("TILT");
    EXPECT_EQ(gTilted, 1);
    gTilted = 0; // the table core ends the tilt
    // Called directly and not through Detect(), which would write TILT again. The memory then
    // starts with D and reads "DILT", so it no longer matches.
    T()->FollowGameState();
    EXPECT_EQ(gTilted, 0) << "the stale TILT does not tilt again";
    EXPECT_EQ(WpcAddressSpace[0x326], 'D');

    EmuHW.MachineEnterInitials = 0;
    // This has the right ending but one place too early: from its fourth character it reads "IALS
    // FOR", where "INITIALS FOR" reads "TIALS FOR".
    Detect("ENTIALS FOR");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    Detect("INITIALS FOR");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1) << "from the fourth character on";
    struct Case {
        int wait;
        bool seen;
    };
    // Command 8 on the music channel within 60 updates of "GREAT SCORE", that one included.
    for (const Case& c : {Case{0, true}, Case{58, true}, Case{59, false}}) {
        EmuHW.MachineEnterInitials = 0;
        SetChannel(3, 0);
        Detect("GREAT SCORE");
        for (int i = 0; i < c.wait; ++i) Detect("");
        SetChannel(3, 8);
        Detect("");
        EXPECT_EQ(EmuHW.MachineEnterInitials, c.seen) << c.wait;
    }
    SetChannel(3, 0);
    Detect("OVER");
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
}

TEST_F(WethercoteTest, TheFilterWatchesCommand7AndDropsTheAddedPlayersStartSounds) {
    Play(3, MirrorRows());
    EXPECT_EQ(T()->FilterSoundCommand(7), 7);
    EXPECT_EQ(Emu_SoundEndWatch.Command, 7);
    EXPECT_EQ(Emu_SoundEndWatch.Once, 1);
    EXPECT_EQ(Emu_SoundEndWatch.Callback, &CPBTableWethercote::StartAmbientLoop);
    // The watch is a global, so it is emptied before the next commands go through the filter.
    Emu_SoundEndWatch = {};
    // An answer of 0 drops the command, and any other answer is the command passed on. The calls
    // go to one table in this sequence, so the order of the list is part of the test.
    const int commands[] = {701, 705, 703, 702, 704, 700};
    const int answers[] = {0, 0, 0, 0, 704, 700};
    for (size_t i = 0; i < std::size(commands); ++i) EXPECT_EQ(T()->FilterSoundCommand(commands[i]), answers[i]) << i;
}

} // namespace wethercote_test
