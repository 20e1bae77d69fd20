// Jadevarn (98, Alvin G): the mirror objects it needs, the game over after the end-of-ball scene,
// the goals of the display board's scenes (one in a window after a scene, with four lamps), the
// two sequences of variants, the patched rows and the reflection of the mirror pass.

#include "OtherRig.h"

#include "boards/AlvinG.h"
#include "support/tables/RomTableSmoke.h"
#include "tables/common/MirrorPass.h"
#include "tables/other/Jadevarn.h"
#include "table/TableLoadReason.h"

#include <cstring>
#include <vector>

namespace jadevarn_test {

// Drives the table through the scene bytes in the display board's RAM: a test writes a scene, runs
// frames and reads the goals or the machine flags. The rows built here are handed to Play, because
// the table refuses to load when a mirror object it needs is absent. Several results depend on how
// many updates follow a scene, so tests replace it with a neutral one and count frames. Sound
// command variants and the mirror matrix are checked by direct calls, without frames.
std::string MirrorRows() {
    std::string rows;
    for (const char* name : {"VisibleMirror", "Mirror_Playfield", "Mirror_Gatar", "Mirror_Habitrails",
                             "Mirror_metalwalls", "Mirror_Plastics", "Mirror_PopbumperBase", "Mirror_Scoop_stickers",
                             "Mirror_VerticalPlastics", "LightCutouts"})
        rows += rom_table_smoke::SmokeToy(name, "");
    return rows;
}

class JadevarnTest : public other_rig::OtherRigTest<CPBTableJadevarn> {
protected:
    void SetUp() override {
        OtherRigTest::SetUp();
        Scene({});
    }
    // A write to the scene address first clears four bytes, so a short scene keeps no tail of the
    // one before. A write to another address leaves the current scene standing.
    static void Scene(std::vector<uint8_t> bytes, uint32_t address = kJadevarnScene) {
        if (address == kJadevarnScene) std::memset(AlvinGDmd_Block.Ram + kJadevarnScene, 0, 4);
        if (!bytes.empty()) std::memcpy(AlvinGDmd_Block.Ram + address, bytes.data(), bytes.size());
    }
};

TEST_F(JadevarnTest, WithoutItsMirrorObjectsTheTableDoesNotLoad) {
    EXPECT_NE(LoadClass(), 1);
    EXPECT_NE(std::string(TableLoad_Reason()).find("its definition has no object \"Mirror_Playfield\""),
              std::string::npos)
        << TableLoad_Reason();
}

TEST_F(JadevarnTest, TheGameEndsTwoHundredFortyUpdatesAfterTheEndOfBallSceneUnlessInitialsBegin) {
    Play(1, MirrorRows());
    Scene({0x01, 0x9C});
    Frames(1);
    Scene({0x20});
    // With the scene's own frame this makes 239 updates, one short of the limit; the two that
    // follow carry it past 240.
    Frames(238);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    Frames(2);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);

    StartGame();
    EmuHW.MachineGameOver = 0;
    // The second half needs a fresh start, without the count or flags left by the first game over.
    mTable->ResetGoalState();
    Scene({0x01, 0x9C});
    Frames(1);
    Scene({0x8F});
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Scene({0x20});
    // Well beyond the 240 updates, so a fallback still running would have ended the game.
    Frames(300);
    EXPECT_EQ(EmuHW.MachineGameOver, 0) << "the initials entry cancelled the fallback";
    Scene({0xCC});
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
}

TEST_F(JadevarnTest, ScenesCompleteTheirGoals) {
    Play(1, MirrorRows());
    struct Case {
        std::vector<uint8_t> scene;
        uint8_t ram7928;
        int goal;
    };
    // B1 05 counts only from a value of 100 at 0x7928, hence the pair 99 and 100. A1 06 shares its
    // first byte with goal 0 but sets nothing, so the second byte matters too.
    for (const Case& c : {Case{{0xA1, 0x0A}, 0, 0}, Case{{0xA3, 0x00}, 0, 2}, Case{{0xC8, 0x81}, 0, 3},
                          Case{{0x93, 0x81}, 0, 4}, Case{{0xB1, 0x05}, 99, -1}, Case{{0xB1, 0x05}, 100, 5},
                          Case{{0xA5, 0x03}, 0, 7}, Case{{0xA9, 0x03}, 0, 9}, Case{{0xA1, 0x06}, 0, -1}}) {
        ForgetGoals();
        AlvinGDmd_Block.Ram[0x7928] = c.ram7928;
        Scene(c.scene);
        Frames(1);
        EXPECT_EQ(GoalMask(), c.goal < 0 ? 0u : 1u << c.goal) << int(c.scene[0]) << " " << int(c.ram7928);
    }
    ForgetGoals();
    Scene({0xAC, 0x02});
    // Goes to its own address, so AC 02 remains in place as the scene while these bytes are read
    // beside it.
    Scene({0x02, 0x00, 0x00}, 0x791D);
    Frames(1);
    EXPECT_TRUE(HasGoal(8));
    // Goal 6: lamps 24 to 27 lit within 120 updates of the last scene BA 02 81 (goal 1 itself).
    for (auto [after, recorded] : {std::pair{100, true}, std::pair{130, false}}) {
        ForgetGoals();
        Scene({0xBA, 0x02, 0x81});
        Frames(1);
        EXPECT_TRUE(HasGoal(1));
        Scene({0x20});
        // The lamps come on in the last of the counted updates: 99 + 1 = 100 is inside the window,
        // 129 + 1 = 130 is outside.
        Frames(after - 1);
        for (int lamp = 24; lamp <= 27; ++lamp) SetLamp(lamp, true);
        Frames(1);
        EXPECT_EQ(HasGoal(6), recorded) << after;
        // Lamps left on would already be lit when the next round opens its window.
        for (int lamp = 24; lamp <= 27; ++lamp) SetLamp(lamp, false);
    }
}

TEST_F(JadevarnTest, TwoCommandsStepThroughTheirVariants) {
    Play(1, MirrorRows());
    std::vector<int> played;
    // Call i gives 0x100 + i, so index 30 gives 0x11E and index 31 wraps round.
    for (int i = 0; i < 32; ++i) played.push_back(mTable->FilterSoundCommand(197));
    EXPECT_EQ(played.front(), 0x100);
    EXPECT_EQ(played[30], 0x11E);
    EXPECT_EQ(played[31], 0x100) << "31 variants, then the first again";
    EXPECT_EQ(mTable->FilterSoundCommand(196), 196);
    // Without 196 in between this would be 0x101: that command starts the sequence again, as 226
    // does for 227.
    EXPECT_EQ(mTable->FilterSoundCommand(197), 0x100);
    EXPECT_EQ(mTable->FilterSoundCommand(227), 0x120);
    EXPECT_EQ(mTable->FilterSoundCommand(227), 0x121);
    EXPECT_EQ(mTable->FilterSoundCommand(226), 226);
    EXPECT_EQ(mTable->FilterSoundCommand(227), 0x120);
    EXPECT_EQ(mTable->FilterSoundCommand(50), 50);
    ASSERT_NE(RomTable_SoundRow(0x13E), nullptr);
    EXPECT_EQ(RomTable_SoundRow(0x13E)->Loop, 0);
    EXPECT_EQ(RomTable_SoundRow(0x44)->Channel, 4);
    EXPECT_EQ(RomTable_SoundRow(0x9D)->Channel, 5);
    EXPECT_EQ(RomTable_SoundRow(0x39)->Channel, 6);
}

TEST(JadevarnMirror, ABallAtYOneThousandIsDrawnAtFourThousandNine) {
    CMatrix4 world{};
    for (int i = 0; i < 4; ++i) world(i, i) = 1.0f;
    world(3, 0) = 12.0f;
    world(3, 1) = 1000.0f;
    world(3, 2) = 30.0f;
    // The plane lies at y = 2950, so the new y is 2 * 2950 - 1000 = 4900. The y axis changes sign,
    // while x and z keep their values.
    const CMatrix4 m = Mirror_ReflectY(world, 2950.0f);
    EXPECT_FLOAT_EQ(m(3, 0), 12.0f);
    EXPECT_FLOAT_EQ(m(3, 1), 4900.0f);
    EXPECT_FLOAT_EQ(m(3, 2), 30.0f);
    EXPECT_FLOAT_EQ(m(1, 1), -1.0f);
    EXPECT_FLOAT_EQ(m(0, 0), 1.0f);
}

} // namespace jadevarn_test
