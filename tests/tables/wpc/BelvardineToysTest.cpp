// The Belvardine toys made from their definitions' "Func" on a fixture of the table's class: the
// head's switches, motor and model steps, the mouth's rise and fall, the figure's kicks, swings and
// placement, and the combo lamp's pictures.

#include "support/tables/ExtToyFixture.h"

#include "boards/BoardModuleHooks.h"
#include "emu/core/EmuSwitches.h"
#include "tables/common/LampPictureToy.h"
#include "tables/wpc/Belvardine.h"
#include "tables/wpc/BelvardineToys.h"

#include <array>
#include <cmath>

namespace belvardine_toys_test {

class BelvardineToysTest : public ext_toy_fixture::ExtToyTest<CPBTableBelvardine> {
protected:
    static std::array<int, 3> HeadSwitches() { return {Emu_GetSwitch(51), Emu_GetSwitch(52), Emu_GetSwitch(53)}; }
};

TEST_F(BelvardineToysTest, TheRegistrarNamesItsFourSetsAndTheHeadHook) {
    const char* names[] = {"CPBBLVHeadSetCB", "CPBBLVComicMouthSetCB", "CPBBLVDummySetCB", "CPBBLVComboLampSetCB"};
    ASSERT_EQ(PBCallbackSet_Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);
    EXPECT_EQ(Board_GetModuleHooks(61).SolenoidBank[2], BLVHeadMotorHook);
    BLVHeadMotorHook(0xC0); // no head: nothing to drive
}

TEST_F(BelvardineToysTest, TheHeadReportsItsSideAndGrayCodeAndStopsAt135) {
    CPBUnique* head = Toy("DJHead", "CPBBLVHeadSetCB", {1.0f});
    auto* s = PBUnique_State<BelvardineHeadState>(head);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(HeadSwitches(), (std::array<int, 3>{1, 0, 0})) << "the start angle 1.0";
    EXPECT_FLOAT_EQ(Rotation(head).z, 0.0f) << "shown at the base rotation";
    struct Mark {
        float angle;
        std::array<int, 3> switches;
    };
    const Mark marks[] = {{0, {0, 0, 0}},     {44, {1, 0, 0}},     {45, {1, 0, 1}},     {90, {1, 1, 1}},
                          {133, {1, 1, 0}},   {-45, {0, 0, 1}},    {-90, {0, 1, 1}},    {-133, {0, 1, 0}},
                          {-44, {0, 0, 0}},   {132, {1, 1, 1}}};
    for (const Mark& m : marks) {
        BLVHead_ReportAngle(m.angle);
        EXPECT_EQ(HeadSwitches(), m.switches) << m.angle;
    }
    BLVHeadMotorHook(0x40); // solenoid 23: run
    Updates(head, 200);
    EXPECT_FLOAT_EQ(s->angle, 135.0f);
    EXPECT_EQ(HeadSwitches(), (std::array<int, 3>{1, 1, 0}));
    EXPECT_FLOAT_EQ(Rotation(head).z, 135.0f);
    BLVHeadMotorHook(0xC0); // and reverse
    Updates(head, 3);
    EXPECT_FLOAT_EQ(s->angle, 132.0f);
    BLVHeadMotorHook(0);
    Updates(head, 3);
    EXPECT_FLOAT_EQ(s->angle, 132.0f) << "the motor rests";
    // The coil opens the model 2, 4, 4 and closes it 2, 0; dropped while opening it turns back.
    head->onSolenoid(head, 1, 7);
    std::vector<int> shown;
    for (int i = 0; i < 3; ++i) {
        Updates(head, 1);
        shown.push_back(s->modelIndex);
    }
    head->onSolenoid(head, 0, 7);
    for (int i = 0; i < 2; ++i) {
        Updates(head, 1);
        shown.push_back(s->modelIndex);
    }
    EXPECT_EQ(shown, (std::vector<int>{2, 4, 4, 2, 0}));
    head->onSolenoid(head, 1, 7);
    Updates(head, 1);
    head->onSolenoid(head, 0, 7);
    Updates(head, 1);
    EXPECT_EQ(s->modelIndex, 0);
    EXPECT_EQ(s->modelPhase, 0);
    head->onReset(head, 1);
    EXPECT_FLOAT_EQ(s->angle, 1.0f);
}

TEST_F(BelvardineToysTest, TheMouthRisesThreeUpdatesPerPulseThenFallsBack) {
    struct Case {
        float speed, limit;
        float peak;
    };
    for (const Case& c : {Case{10, 50, 30}, Case{10, 25, 25}}) {
        CPBUnique* mouth = Toy("ComicMouth", "CPBBLVComicMouthSetCB", {c.speed, c.limit});
        auto* s = PBUnique_State<BelvardineRise>(mouth);
        mouth->onSolenoid(mouth, 1, 4);
        float peak = 0.0f;
        for (int i = 0; i < 12; ++i) {
            Updates(mouth, 1);
            peak = std::max(peak, s->value);
        }
        EXPECT_FLOAT_EQ(peak, c.peak) << c.limit;
        EXPECT_EQ(s->phase, kBlvDown);
        EXPECT_FLOAT_EQ(Rotation(mouth).x, 0.0f);
    }
    // A second pulse while rising restarts the hold; a pulse while up changes nothing.
    CPBUnique* mouth = Toy("ComicMouth2", "CPBBLVComicMouthSetCB", {10, 100});
    auto* s = PBUnique_State<BelvardineRise>(mouth);
    mouth->onSolenoid(mouth, 1, 4);
    Updates(mouth, 2);
    mouth->onSolenoid(mouth, 1, 4);
    Updates(mouth, 3);
    EXPECT_FLOAT_EQ(s->value, 50.0f);
    EXPECT_EQ(s->phase, kBlvFalling);
    s->phase = kBlvUp;
    s->hold = 0;
    mouth->onSolenoid(mouth, 1, 4);
    EXPECT_EQ(s->hold, 0);
}

TEST_F(BelvardineToysTest, ThePartsSwingBetweenTheirStopsWrapAndSettle) {
    struct Case {
        float swing, speed, low, high;
        float swingAfter, speedAfter;
    };
    const Case cases[] = {
        {79, 5, -80, 80, 80, -3.8f},     // a leg past its stop bounces at 0.8 (then turns back: 5 % off)
        {358, 5, 0, 0, 3, 5},            // an arm has no stops: past 360 it wraps
        {-359, -5, 0, 0, -360, -5},      // and is held at -360 below
        {10, -3, -80, 80, 7, -2.85f},    // moving back loses 5 %
        {1, -0.5f, -80, 80, 0, 0},       // settles near rest
        {30, 50, -80, 80, 70, 40},       // held to the top speed (40)
    };
    for (const Case& c : cases) {
        BelvardinePart p{};
        p.swing = c.swing;
        p.swingSpeed = c.speed;
        p.lowStop = c.low;
        p.highStop = c.high;
        p.topSpeed = 40;
        EXPECT_TRUE(BLVPart_Swing(p));
        EXPECT_NEAR(p.swing, c.swingAfter, 1e-4f) << c.swing;
        EXPECT_NEAR(p.swingSpeed, c.speedAfter, 1e-4f) << c.swing;
    }
    BelvardinePart rest{};
    EXPECT_FALSE(BLVPart_Swing(rest));
}

class BelvardineFigureTest : public BelvardineToysTest {
protected:
    // The seven parts where the definition has them, and the figure (speed 10, limit 25: the top
    // on the third rising update) with these kicks for body, arms, legs and feet, top speed 40.
    CPBUnique* Figure(std::array<float, 4> kicks) {
        for (int i = 0; i < 7; ++i) parts.push_back(Toy(kNames[i], nullptr, {}, nullptr, kAt[i]));
        return Toy("Dummy", "CPBBLVDummySetCB", {10, 25, kicks[0], kicks[1], kicks[2], kicks[3], 0, 40});
    }
    static constexpr const char* kNames[7] = {"DummyBody", "DummyLArm",  "DummyRArm", "DummyLLeg",
                                              "DummyRLeg", "DummyLFoot", "DummyRFoot"};
    static constexpr CVector3 kAt[7] = {{0, 0, 100}, {-30, 0, 120}, {30, 0, 120}, {-10, 0, 60},
                                        {10, 0, 60},  {-10, 5, 20},  {10, 5, 20}};
    std::vector<CPBUnique*> parts;
};

TEST_F(BelvardineFigureTest, TheRiseCarriesThePartsAndPutsThemBackWhereTheyStand) {
    CPBUnique* figure = Figure({0, 0, 0, 0});
    auto* s = PBUnique_State<BelvardineDummyState>(figure);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->parts[3].offset.x, -10.0f);
    EXPECT_EQ(s->parts[5].offset.z, -40.0f) << "a foot hangs on its leg";
    figure->onSolenoid(figure, 1, 9);
    Updates(figure, 2);
    EXPECT_NEAR(At(parts[0]).z, 120.0f, 1e-3f) << "lifted with the figure";
    EXPECT_NEAR(At(parts[5]).z, 40.0f, 1e-3f);
    EXPECT_NEAR(At(parts[5]).y, 5.0f, 1e-3f);
    Updates(figure, 1);
    EXPECT_EQ(s->rise.phase, kBlvFalling) << "up, then the hold ran out";
    Updates(figure, 4);
    EXPECT_EQ(s->rise.phase, kBlvDown);
    for (int i = 0; i < 7; ++i) {
        const CVector3 at = At(parts[size_t(i)]);
        EXPECT_NEAR(at.x, kAt[i].x, 1e-3f) << kNames[i];
        EXPECT_NEAR(at.y, kAt[i].y, 1e-3f) << kNames[i];
        EXPECT_NEAR(at.z, kAt[i].z, 1e-3f) << kNames[i];
    }
}

TEST_F(BelvardineFigureTest, TheTopKickSwingsEveryPartByItsKickWithinTenPercent) {
    const std::array<float, 4> kicks = {4, 20, 6, 8};
    CPBUnique* figure = Figure(kicks);
    auto* s = PBUnique_State<BelvardineDummyState>(figure);
    figure->onSolenoid(figure, 1, 9);
    Updates(figure, 3);
    const int kickOf[7] = {0, 1, 1, 2, 2, 3, 3};
    for (int i = 0; i < 7; ++i) {
        const float k = kicks[size_t(kickOf[i])];
        EXPECT_LE(s->parts[i].swingSpeed, -0.9f * k) << kNames[i] << ": away from rest, downwards";
        EXPECT_GE(s->parts[i].swingSpeed, -1.1f * k) << kNames[i];
        EXPECT_EQ(s->parts[i].swing, s->parts[i].swingSpeed) << kNames[i];
    }
    // A reset brings the figure down and stills its parts, which keep their pose until it moves.
    const CVector3 arm = At(parts[1]);
    figure->onReset(figure, 1);
    EXPECT_EQ(s->parts[1].swing, 0.0f);
    EXPECT_EQ(s->rise.value, 0.0f);
    EXPECT_NEAR(At(parts[1]).z, arm.z, 1e-3f);
}

TEST_F(BelvardineToysTest, TheComboLampShowsWhichOfItsTwoLampsAreLit) {
    CPBUnique* lamp = Toy("Combo", "CPBBLVComboLampSetCB", {12, 200, 4});
    auto* s = PBUnique_State<LampPictureState>(lamp);
    ASSERT_NE(s, nullptr);
    struct Case {
        bool a;
        int picture;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
        EMUIO.Lamps[1] = c.a ? 0x10 : 0; // lamp 12; lamp 200 is outside the matrix: never lit
        Updates(lamp, 1);
        EXPECT_EQ(s->index, c.picture);
    }
    lamp->params[1] = 13;
    EMUIO.Lamps[1] = 0x20;
    Updates(lamp, 1);
    EXPECT_EQ(s->index, 2);
    EMUIO.Lamps[1] = 0x30;
    Updates(lamp, 1);
    EXPECT_EQ(s->index, 3);
}

} // namespace belvardine_toys_test
