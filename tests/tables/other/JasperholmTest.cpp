// Jasperholm (55, Corvexa): tilt, initials and game over from the display RAM and the sound
// history, the display, window, lamp and sound goals, the small dot matrix, the patched sound
// rows, the roulette ramp's switches, the camera; the coin ramp on its stepper motor, the roulette
// wheel, the slot handle and the sound trigger.

#include "OtherRig.h"

#include "boards/Corvexa.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundCommands.h"
#include "objects/CPBKicker.h"
#include "objects/CPBRamp.h"
#include "platform/BitmapHeader.h"
#include "support/tables/ExtToyFixture.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/other/Jasperholm.h"

#include <vector>

namespace jasperholm_test {

// Puts the table into a situation through three display bytes, sound commands, switches, lamps and
// solenoids, then checks the goals, the machine flags and its own state. The display is read when
// Frames runs an update, while OnSoundCommand acts at once, so both orders of picture and sound
// can be tried. Display memory, sound history, gTilted and gJasperholm are globals that keep their
// values, so tests clear what they depend on. The second fixture builds the ramp, wheel, handle,
// trigger and lock and steps them through their callbacks and Updates.
class JasperholmTest : public other_rig::OtherRigTest<CPBTableJasperholm> {
protected:
    // The display's bytes outlive a test: each starts on a blank screen.
    void SetUp() override {
        OtherRigTest::SetUp();
        Display(0, 0, 0);
    }
    static void Display(uint8_t a, uint8_t b, uint8_t c) {
        CorvexaDmd_Memory[0x100] = a;
        CorvexaDmd_Memory[0x101] = b;
        CorvexaDmd_Memory[0x102] = c;
    }
    // Only adds to the history that the table looks back through; where the table itself must
    // react to a command, the tests call OnSoundCommand.
    static void Heard(int command) { Emu_RecordSoundCmd(command); }
};

TEST_F(JasperholmTest, TiltNeedsTheTiltDisplayAndTheTiltSoundAndEndsWithTheDisplay) {
    Play();
    EXPECT_EQ(mTable->GetCoinDoorType(), 4);
    EXPECT_EQ(mTable->mMultiballCameraDelayLength, 10);
    Display(0x02, 0x9B, 0xE1);
    Frames(1);
    EXPECT_EQ(gTilted, 0);
    // The display alone does not tilt; it leaves this mark, which the sound then turns into a
    // tilt.
    EXPECT_EQ(gJasperholm.tiltPending, 1);
    // The sound confirms it (also when it comes after the display).
    mTable->OnSoundCommand(0x1A4);
    EXPECT_EQ(gTilted, 1);
    Display(0, 0, 0);
    Frames(1);
    EXPECT_EQ(gTilted, 0) << "the first update without the tilt display";
    // The tilt sound among the three newest commands of the history.
    for (int older : {0, 1, 2, 3}) {
        // The tilt display stays on from one round to the next, so a tilt from the round before
        // would last and spoil the case that expects none.
        gTilted = 0;
        Emu_ClearSoundHistory();
        Heard(0x135);
        for (int i = 0; i < older; ++i) Heard(0x20 + i);
        Display(0x02, 0x9B, 0xE1);
        Frames(1);
        // With two newer commands 0x135 is still third newest and counts; with three it is fourth
        // and does not.
        EXPECT_EQ(gTilted, older < 3 ? 1 : 0) << older;
    }
}

TEST_F(JasperholmTest, InitialsEndWithTheirDisplayAndGameOverEndsTheGameOnce) {
    Play();
    Display(0x03, 0x9B, 0xDE);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Display(0x0C, 0x9B, 0xE4);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    Display(0x02, 0x9B, 0xDD);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0) << "the entry ended: not again until a new game";
    // Lifts the block on a second entry, so the display that was ignored a moment ago now begins
    // one.
    ForgetGoals();
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    // Command 31 ends the entry and is played all the same.
    EXPECT_EQ(mTable->FilterSoundCommand(31), 31);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    // Cleared by hand so that the 1 below can only come from the game over display.
    EmuHW.MachineGameOver = 0;
    Display(0x02, 0x9B, 0xF8);
    Frames(3);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
}

TEST_F(JasperholmTest, GoalsFromTheDisplay) {
    Play();
    struct Case {
        uint8_t a, b, c;
        int goal; // -1: none
    };
    // Three different displays lead to goal 6. The last two rows each change one byte of goal 7's
    // display, 9B to 9A and 08 to 09, to show that the first two bytes are compared as well.
    const Case cases[] = {{0x02, 0x9B, 0xBE, 0},  {0x03, 0x9B, 0x55, 1}, {0x08, 0x9B, 0xAC, 3},
                          {0x0A, 0x9B, 0x20, 4},  {0x08, 0x9B, 0x6D, 5}, {0x02, 0x9B, 0x87, 6},
                          {0x02, 0x9B, 0x5B, 6},  {0x08, 0x9B, 0xA8, 6}, {0x08, 0x9B, 0x6C, 7},
                          {0x08, 0x9A, 0x6C, -1}, {0x09, 0x9B, 0x6C, -1}};
    for (const Case& c : cases) {
        ForgetGoals();
        Display(c.a, c.b, c.c);
        Frames(1);
        EXPECT_EQ(GoalMask(), c.goal < 0 ? 0u : 1u << c.goal) << int(c.c);
    }
    Display(0, 0, 0);
}

TEST_F(JasperholmTest, GoalsFromSoundsInTheirWindowsAndALampHeld) {
    Play();
    struct Case {
        // What happens before the command under test: an earlier sound or a closing switch, which
        // may open a window.
        std::function<void(CPBTable*)> arm;
        int command, after, goal;
        bool recorded;
    };
    auto sound = [](int command) { return [command](CPBTable* t) { t->OnSoundCommand(command); }; };
    auto closing = [](int sw) { return [sw](CPBTable* t) { t->SetSwitch(sw, 1); }; };
    // Goals 1 and 2 accept their sound up to 119 updates after the opening and no longer at 120;
    // goal 8 up to 59 and no longer at 60. Sound 0x20 opens nothing: 0x136 after it fails, while
    // 0x18E and 0xDB need no window.
    const Case cases[] = {
        {sound(0x16), 0x137, 119, 1, true},  {sound(0x16), 0x137, 120, 1, false},
        {sound(0x20), 0x136, 0, 1, false},   {closing(10), 0x16A, 119, 2, true},
        {closing(10), 0x190, 120, 2, false}, {sound(0x8D), 0x7F, 59, 8, true},
        {sound(0x8C), 0x7F, 60, 8, false},   {sound(0x20), 0x18E, 0, 0, true},
        {sound(0x20), 0xDB, 0, 9, true},
    };
    for (const Case& c : cases) {
        ForgetGoals();
        c.arm(mTable);
        Frames(c.after);
        mTable->OnSoundCommand(c.command);
        EXPECT_EQ(HasGoal(c.goal), c.recorded) << std::hex << c.command << std::dec << " after " << c.after;
    }
    ForgetGoals();
    mTable->OnSoundCommand(0x16);
    // Completes goal 1 within the window that 0x16 opened, so the 0x137 that follows finds it
    // closed.
    mTable->OnSoundCommand(0x136);
    mTable->OnSoundCommand(0x137);
    EXPECT_EQ(mTable->mGoalProgress[1], 0) << "a goal closes its window";
    ForgetGoals();
    SetLamp(4, true);
    // As many as 180 updates with the lamp lit are not enough; the next one completes the goal.
    Frames(180);
    EXPECT_FALSE(HasGoal(2));
    Frames(1);
    EXPECT_TRUE(HasGoal(2));
}

TEST_F(JasperholmTest, SoundRowsTheCameraAndTheTrackedBall) {
    Play();
    for (int command : {0x6C, 0x6F, 0x78, 0x8A, 0x95})
        EXPECT_EQ(Emu_GetCommandChannel(command), 0) << command;
    EXPECT_EQ(Emu_GetCommandChannel(0x8B), -1);
    EXPECT_EQ(Emu_GetCommandChannel(0x8C), 1) << "others as the table has them";
    // The sound asks for the camera's return and solenoid 23 withdraws the request.
    mTable->OnSoundCommand(0x16D);
    EXPECT_EQ(T()->mCameraReturn, 1);
    mTable->OnSolenoid(23, 1);
    EXPECT_EQ(T()->mCameraReturn, 0);
    BallsInPlay(0);
    mTable->mBalls[2]->mState = kPBBallTrapping;
    // No ball is in play, so the one being trapped is followed instead.
    EXPECT_EQ(mTable->GetTrackedBall(), 2);
    EXPECT_EQ(mTable->CanResetCamera(), 0) << "without a ball lock the held ball counts";
}

TEST_F(JasperholmTest, TheMiniMatrixIsDrawnIntoABitmapBigEnoughForIt) {
    Play();
    // A bitmap of 16 x 8 pixels, rows of 64 bytes.
    std::vector<uint8_t> record(kBitmapHeaderSize + 64 * 8, 0);
    auto* bitmap = reinterpret_cast<BitmapHeader*>(record.data());
    *bitmap = BitmapHeader{};
    bitmap->width = 16;
    bitmap->height = 8;
    bitmap->pitch = 64;
    // The pixels lie in the same buffer right behind the header, and the field holds their
    // distance from its start. A row is 16 pixels of 4 bytes, 64 in all.
    bitmap->pixels = kBitmapHeaderSize;
    bitmap->textureHandle = -1;
    ASSERT_EQ(T()->mMini.SetBitmap(bitmap), 1);
    // Column 0 (third plane, first column): the top dot lit in all three phases, row 6 in one;
    // column 14 (first plane, fifth column): row 3 in two phases.
    std::memset(EMUIO.DotCharacters, 0, sizeof EMUIO.DotCharacters);
    // The indices are plane, column and phase. Bit 0x40 is the top row and 0x01 row 6, so row r is
    // 0x40 >> r. The screen column is (2 - plane) * 5 + column: plane 2, column 0 gives 0 and
    // plane 0, column 4 gives 14.
    EMUIO.DotCharacters[2][0][0] = EMUIO.DotCharacters[2][0][1] = EMUIO.DotCharacters[2][0][2] = 0x40;
    EMUIO.DotCharacters[2][0][1] |= 0x01;
    EMUIO.DotCharacters[0][4][0] = EMUIO.DotCharacters[0][4][2] = 0x08;
    T()->mMini.Render();
    auto pixel = [&](int x, int y) {
        return reinterpret_cast<uint32_t*>(record.data() + kBitmapHeaderSize)[y * 16 + x];
    };
    // The number of phases in which a dot is lit picks its colour: three here, then one, two and
    // none. An unlit dot still gets a colour of its own, while pixels outside the matrix keep
    // their 0.
    EXPECT_EQ(pixel(0, 0), 0xFF0046FFu);
    EXPECT_EQ(pixel(0, 6), 0xFF003C96u);
    EXPECT_EQ(pixel(14, 3), 0xFF003CC8u);
    EXPECT_EQ(pixel(5, 2), 0xFF383D40u);
    EXPECT_EQ(pixel(15, 0), 0u) << "outside the 15 x 7 dots";
    EXPECT_EQ(pixel(0, 7), 0u);
    // A bitmap too small for the dots (or whose rows are too short) is refused with a log line.
    for (auto [w, h, pitch] : {std::tuple{14, 7, 64}, std::tuple{15, 6, 64}, std::tuple{15, 7, 40}}) {
        bitmap->width = uint16_t(w);
        bitmap->height = uint16_t(h);
        bitmap->pitch = uint16_t(pitch);
        // Drops the messages of earlier rounds, so the line found below belongs to this refusal.
        mTrace.Clear();
        EXPECT_EQ(T()->mMini.SetBitmap(bitmap), 0) << w << " x " << h;
        EXPECT_NE(mTrace.Text().find("Mini-matrix bitmap refused"), std::string::npos);
        T()->mMini.Render();
    }
    // A refusal also lets go of the bitmap accepted before, so Render has nothing to draw into.
    EXPECT_EQ(T()->mMini.bitmap, nullptr);
}

// ---- The playfield's own objects: the roulette ramp, the ball lock and the toys ----

class JasperholmToysTest : public ext_toy_fixture::ExtToyTest<CPBTableJasperholm> {
protected:
    // Makes the optic and the target before the ramp that works with them, and keeps the target
    // for the tests to check. The first parameter is the lift gained in one update.
    CPBUnique* Ramp(float speed = 5.0f) {
        field->MakeWithMesh(PB_OBJECTTYPE_OPTO, "OpticB",
                            physics_playfield::Box({-10, -10, 0}, {10, 10, 10}));
        target = field->MakeWithMesh(PB_OBJECTTYPE_TARGET, "Metal_Target",
                                     physics_playfield::Box({-10, -10, 0}, {10, 10, 10}));
        return Toy("CoinRamp", kCBJasperholmCoinRamp, {speed, 8.0f, 12.0f, 15.0f});
    }
    static float Lift(CPBUnique* ramp) { return PBUnique_State<JasperholmCoinRampState>(ramp)->lift; }
    CPBTableObject* target = nullptr;
};

TEST_F(JasperholmToysTest, TheStepperMotorsPhasesRaiseAndLowerTheCoinRamp) {
    CPBUnique* ramp = Ramp();
    EXPECT_EQ(Emu_GetSwitch(38), 1);
    EXPECT_EQ(Emu_GetSwitch(52), 1);
    // The coil bits run opposite to the phase bits: phase 3 becomes 0x18 and phase 12 becomes
    // 0x06.
    auto phase = [](int p) { // the coil bits of a phase: 8 bit 1, 4 bit 2, 2 bit 3, 1 bit 4
        return (p & 8 ? 0x02 : 0) | (p & 4 ? 0x04 : 0) | (p & 2 ? 0x08 : 0) | (p & 1 ? 0x10 : 0);
    };
    const float start = Rotation(ramp).y;
    // The lit pair moves one place at each step, 0011, 1001, 1100, 0110, and this direction
    // raises. The calls only set the motion; the ramp itself moves in Updates.
    for (int p : {3, 9, 12, 6, 3}) JasperholmCoinRampMotor(phase(p));
    Updates(ramp, 1);
    EXPECT_FLOAT_EQ(Lift(ramp), 5.0f);
    EXPECT_FLOAT_EQ(Rotation(ramp).y - start, 5.0f);
    EXPECT_EQ(ramp->mAffectsPhysics, 1);
    EXPECT_EQ(target->mAffectsPhysics, 1);
    JasperholmCoinRampMotor(phase(3)); // the same phase again changes nothing
    Updates(ramp, 1);
    EXPECT_FLOAT_EQ(Lift(ramp), 10.0f);
    EXPECT_EQ(Emu_GetSwitch(38), 0);
    EXPECT_EQ(Emu_GetSwitch(52), 1);
    Updates(ramp, 3);
    // Five updates of 5 would make 25, but the lift stops at 20.
    EXPECT_FLOAT_EQ(Lift(ramp), 20.0f);
    EXPECT_EQ(Emu_GetSwitch(34), 1) << "the beam is broken";
    EXPECT_EQ(target->mAffectsPhysics, 0) << "above 19 the target is passed";
    // Cleared from outside to prove that the ramp writes its switches in each update, even when it
    // no longer moves.
    Emu_SetSwitch(34, 0);
    Updates(ramp, 1);
    EXPECT_EQ(Emu_GetSwitch(34), 1) << "a ramp at the top still writes its switches";
    for (int p : {6, 12, 9, 3}) JasperholmCoinRampMotor(phase(p)); // 3 -> 6 lowers
    Updates(ramp, 2);
    // The phases now run the other way, so two updates take 10 off the 20.
    EXPECT_FLOAT_EQ(Lift(ramp), 10.0f);
    EXPECT_EQ(Emu_GetSwitch(34), 0);
    // Phase 12 is two places from phase 3, so it gives no direction and the ramp holds its lift.
    JasperholmCoinRampMotor(phase(12)); // 3 -> 12 stops
    Updates(ramp, 1);
    EXPECT_FLOAT_EQ(Lift(ramp), 10.0f);
    // A reset of the machine puts it down; a new game's reset does not.
    ramp->onReset(ramp, 0);
    EXPECT_FLOAT_EQ(Lift(ramp), 10.0f);
    ramp->onReset(ramp, 1);
    EXPECT_FLOAT_EQ(Lift(ramp), 0.0f);
    EXPECT_FLOAT_EQ(Rotation(ramp).y, start);
    // A ramp that goes leaves no motor behind it.
    ramp->onDestroy(ramp);
    EXPECT_EQ(gJasperholm.coinRamp, nullptr);
    // The motor may still be driven once the ramp is gone, and must then find no ramp to move.
    JasperholmCoinRampMotor(phase(9));
    // The callback has already been run by hand; without this it could run a second time when the
    // playfield is taken down.
    ramp->onDestroy = nullptr;
}

TEST_F(JasperholmToysTest, TheWheelTurnsWithItsSolenoidAndTellsItsQuarters) {
    CPBUnique* wheel = Toy("Wheel", kCBJasperholmRouletteWheel, {2.5f, 10.0f});
    // The four switches are read as one number, so 9 is 1 + 8: switches 41 and 44 closed at the
    // start.
    EXPECT_EQ(Emu_GetSwitch(41) + 2 * Emu_GetSwitch(42) + 4 * Emu_GetSwitch(43) + 8 * Emu_GetSwitch(44), 9);
    auto* s = PBUnique_State<JasperholmWheelState>(wheel);
    const float start = Rotation(wheel).z;
    wheel->onSolenoid(wheel, 1, 0);
    s->angle = 358.0f;
    Updates(wheel, 1);
    // One update adds 2.5, and 360.5 wraps to 0.5.
    EXPECT_FLOAT_EQ(s->angle, 0.5f);
    // The object is turned by the second parameter, 10, plus the angle, 0.5.
    EXPECT_NEAR(Rotation(wheel).z, start + 10.5f, 1e-3);
    struct Case {
        float angle;
        int closed; // bit 0: switch 41, ... bit 3: switch 44
    };
    for (const Case& c : {Case{40, 9}, Case{97.5f, 3}, Case{187.5f, 6}, Case{267.5f, 4}, Case{317.5f, 8}}) {
        // Set one step back, since the update adds 2.5 before it writes the switches: 37.5 becomes
        // the 40 of the first case.
        s->angle = c.angle - 2.5f;
        Updates(wheel, 1);
        EXPECT_EQ(Emu_GetSwitch(41) + 2 * Emu_GetSwitch(42) + 4 * Emu_GetSwitch(43) + 8 * Emu_GetSwitch(44),
                  c.closed)
            << c.angle;
    }
    wheel->onSolenoid(wheel, 0, 0);
    const float stopped = s->angle;
    Updates(wheel, 2);
    EXPECT_EQ(s->angle, stopped);
    wheel->onReset(wheel, 2);
    EXPECT_EQ(s->angle, 0.0f);
}

TEST_F(JasperholmToysTest, TheSlotHandlePullsAndReturnsFromWhereItIs) {
    CPBUnique* handle = Toy("Handle", kCBJasperholmSlotHandle, {10.0f, 45.0f});
    auto* s = PBUnique_State<JasperholmHandleState>(handle);
    handle->onSolenoid(handle, 1, 0);
    Updates(handle, 2);
    EXPECT_FLOAT_EQ(s->angle, 20.0f);
    handle->onSolenoid(handle, 0, 0);
    Updates(handle, 1);
    EXPECT_FLOAT_EQ(s->angle, 10.0f) << "it returns from where it was";
    handle->onSolenoid(handle, 1, 0);
    Updates(handle, 5);
    // From 10, five updates of 10 would reach 60, but the pull ends at 45 and the motion with it.
    EXPECT_FLOAT_EQ(s->angle, 45.0f);
    EXPECT_EQ(s->motion, 0);
    handle->onSolenoid(handle, 1, 0);
    EXPECT_EQ(s->motion, 0) << "held pulled: nothing";
    handle->onSolenoid(handle, 0, 0);
    // The way back is 35, 25, 15, 5 and then 0, not -5.
    Updates(handle, 5);
    EXPECT_EQ(s->motion, 2);
    EXPECT_FLOAT_EQ(s->angle, 0.0f);
}

TEST_F(JasperholmToysTest, TheRampsSoundTriggerSoundsOnlyWithTheRampUpAndOnceASecond) {
    CPBUnique* ramp = Ramp();
    CPBUnique* trigger = Toy("Trigger", kCBJasperholmSoundTrigger, {1.0f});
    trigger->mSound = {kPBSoundUnique, 0x4444, 0x4444, 1, 0};
    MakeBall();
    auto* ball = static_cast<CPBBall*>(table->mBalls[0]);
    // Set directly, without the motor, to stand just below the height of 19 at which the trigger
    // begins to sound.
    PBUnique_State<JasperholmCoinRampState>(ramp)->lift = 18.9f;
    Touch(trigger, ball);
    EXPECT_TRUE(reel_table_test::gChimes.empty());
    PBUnique_State<JasperholmCoinRampState>(ramp)->lift = 19.0f;
    Touch(trigger, ball);
    // At 16 ms each, 62 updates make 992 ms, so the next touch is still silent; one more makes
    // 1008 and the sound plays again.
    Updates(trigger, 62);
    Touch(trigger, ball);
    EXPECT_EQ(reel_table_test::gChimes.size(), 1u);
    Updates(trigger, 1);
    Touch(trigger, ball);
    EXPECT_EQ(reel_table_test::gChimes.size(), 2u);
}

TEST_F(JasperholmToysTest, SwitchesTwoHundredAndTwoHundredOneSetTheRouletteRampAndTheBallLockHoldsItsBall) {
    auto* ramp = dynamic_cast<CPBRamp*>(field->MakeWithMesh(
        PB_OBJECTTYPE_RAMP, "ColRouletteRamp", physics_playfield::Box({-10, -10, 0}, {10, 10, 10})));
    ASSERT_NE(ramp, nullptr);
    auto* lock = dynamic_cast<CPBKicker*>(field->MakeWithMesh(
        PB_OBJECTTYPE_KICKER, "BallLock", physics_playfield::Box({-10, -10, 0}, {10, 10, 10})));
    ramp->mDownAngle = 3.0f;
    ramp->mUpAngle = 30.0f;
    ramp->mSpeed = 1.5f;
    // The ramp and the lock, with the ramp's own angles and speed, are in place before this call,
    // since the table works with them from here on.
    ASSERT_EQ(table->OnInit(), 1);
    // 200 / 8 is 25, and 25 % 12 is 1: the byte that would change if 200 or 201 were wrapped into
    // the machine's switch matrix.
    const uint8_t switches = EMUIO.Switches[200 / 8 % 12];
    table->SetSwitch(200, 0);
    // The value 0 works as well as 1 would; it is the switch number that selects the setting.
    EXPECT_EQ(ramp->mDownAngle, 0.0f);
    EXPECT_EQ(ramp->mUpAngle, -54.0f);
    EXPECT_EQ(ramp->mSpeed, 2.0f);
    table->SetSwitch(201, 1);
    EXPECT_EQ(ramp->mDownAngle, 3.0f);
    EXPECT_EQ(ramp->mSpeed, 1.5f);
    EXPECT_EQ(ramp->mUpAngle, -54.0f) << "kept until the table loads again";
    EXPECT_EQ(EMUIO.Switches[200 / 8 % 12], switches) << "the machine never sees them";
    // Sets the changed values again, so that solenoid 1 has something to undo.
    table->SetSwitch(200, 1);
    table->OnSolenoid(1, 1);
    EXPECT_EQ(ramp->mDownAngle, 3.0f) << "solenoid 1 puts them back";
    // One ball in play, the lock holding one: the camera may reset.
    MakeBall();
    table->mBalls[0]->mState = kPBBallInPlay;
    ASSERT_NE(lock, nullptr);
    lock->mHeldCount = 1;
    EXPECT_EQ(table->CanResetCamera(), 1);
}

} // namespace jasperholm_test
