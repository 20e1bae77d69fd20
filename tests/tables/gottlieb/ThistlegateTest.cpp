// Thistlegate: the card row from the lamps, the light blend, the draw feature and its camera, the
// follower's tilt, match and initials, the goals from texts, segment rows, sound windows, the goal
// lamp and the balls in play, the sound filter; the rotating playfield, the trap plate and the gun.

#include "GottliebRig.h"
#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "boards/GSys3.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ExtBridge.h"
#include "tables/gottlieb/Thistlegate.h"

#include <cstring>

namespace thistlegate_test {

// The System 3 segment codes of the letters the table compares.
uint16_t Code(char c) {
    switch (c) {
    case 'E': return 0x1039;
    case 'I': return 0x0449;
    case 'L': return 0x0038;
    case 'M': return 0x20B6;
    case 'N': return 0x2236;
    case 'O': return 0x003F;
    case 'P': return 0x1133;
    case 'R': return 0x1333;
    case 'S': return 0x112D;
    case 'T': return 0x0441;
    case 'A': return 0x1137;
    case 'D': return 0x044F;
    case 'G': return 0x013D;
    default: return 0;
    }
}

class ThistlegateTest : public rom_table_rig::RomRigTest<CPBTableThistlegate> {
protected:
    static void Ram(uint32_t address, const char* text) { std::memcpy(&GSys3_Memory[address], text, std::strlen(text)); }
    // A row of the segment display showing the text from position 0 (the rest blank).
    static void Row(int row, const std::string& text) {
        for (int p = 0; p < EMU_ALPHA_POSITIONS; ++p)
            EMUIO.AlphaSegments[p][row] = p < int(text.size()) ? Code(text[size_t(p)]) : 0;
    }
    void Forget() {
        ForgetGoals();
        std::memset(&GSys3_Memory[0x29], ' ', 0x40);
        std::memset(EMUIO.Lamps, 0, sizeof EMUIO.Lamps);
        Row(0, "");
        Row(1, "");
    }
};

TEST_F(ThistlegateTest, CardsLightBlendDrawFeatureAndFollower) {
    Play();
    EXPECT_EQ(gCabinetPresses.perPressDelay[0], 180);
    EXPECT_EQ(gStartButtonHold, 150);
    EXPECT_EQ(mTable->mAddPlayersTimer, 420);

    // Cards: the first five lit lamps of bytes 7..11 (bits 0..4) in scan order.
    Forget();
    for (int bit : {7 * 8 + 0, 7 * 8 + 3, 8 * 8 + 1, 9 * 8 + 4, 10 * 8 + 2, 11 * 8 + 0, 11 * 8 + 5}) gottlieb_rig::Lamp(bit, true);
    Frames(1);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(T()->mCardShown[k], 1) << k;
    EXPECT_EQ(T()->mCardQuads[0].bitmap, T()->mCardBitmaps[4]) << "byte 7's picture";
    EXPECT_EQ(T()->mCardQuads[1].bitmap, T()->mCardBitmaps[4]) << "two lamps of one byte: one picture twice";
    EXPECT_EQ(T()->mCardQuads[4].bitmap, T()->mCardBitmaps[1]) << "byte 10's; byte 11's is the sixth";
    std::memset(EMUIO.Lamps, 0, sizeof EMUIO.Lamps);
    Frames(1);
    EXPECT_EQ(T()->mCardShown[0], 0);

    // The light blend rises in ten updates while bit 24 or 23 is on and falls in ten after.
    gottlieb_rig::Solenoid(23, true);
    Frames(10);
    EXPECT_FLOAT_EQ(T()->mLightBlend, 1.0f);
    gottlieb_rig::Solenoid(23, false);
    Frames(9);
    EXPECT_GT(T()->mLightBlend, 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(T()->mLightBlend, 0.0f);

    // The draw: the text opens the attempt with its camera; "WELL DONE" awards goal 0 and ends both;
    // "WELL DONE" with no attempt awards nothing; a flipper coil gives the camera back early.
    Forget();
    Ram(0x29, "     WELL DONE");
    Frames(1);
    EXPECT_FALSE(HasGoal(0));
    Ram(0x29, "USE FLIPPER TO DRAW");
    Frames(1);
    EXPECT_EQ(T()->mDrawCameraActive, 1);
    EXPECT_EQ(mTable->mGoalProgress[0], 1);
    Ram(0x29, "     WELL DONE      ");
    Frames(1);
    EXPECT_TRUE(HasGoal(0));
    EXPECT_EQ(T()->mDrawCameraActive, 0);
    Forget();
    mTable->OnSoundCommand(191); // no active ball: the attempt opens
    EXPECT_EQ(T()->mDrawCameraActive, 1);
    mTable->OnSolenoid(11, 1);
    EXPECT_EQ(T()->mDrawCameraActive, 0);
    Ram(0x29, "      TOO SOON");
    Frames(1);
    EXPECT_EQ(mTable->mGoalProgress[0], 0);

    // The tilt needs the text in RAM, the tilt solenoid and TILT on a segment row.
    Forget();
    gGameRunning = 1;
    Ram(0x2B, "TILT");
    Gottlieb_SetSolenoid(30, 1);
    Frames(1);
    EXPECT_EQ(gTilted, 0);
    Row(1, "              TILT");
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    Gottlieb_SetSolenoid(30, 0);

    // The initials hold while the segment row asks for them; then the screen closes.
    static int backs = 0;
    backs = 0;
    gExtBridgeMenuBack = [] { ++backs; };
    gTableMenuStub.state = kMenuEnterInitials;
    mTable->mBalls[0]->mState = kPBBallInPlay;
    Forget();
    Ram(0x29, "ENTER INITIALS");
    Row(0, "ENTER INITIALS");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Row(0, "");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    EXPECT_EQ(backs, 1);
    gTableMenuStub.state = kMenuInGame;
    gExtBridgeMenuBack = nullptr;
    Ram(0x29, "       MATCH");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1) << "the match ends the game";
}

TEST_F(ThistlegateTest, SoundWindowsLampTextsAndTheFilter) {
    Play();
    struct Window {
        int arm;      // a sound command, or -switch
        int after;    // updates to the closing command
        int close;
        uint32_t goals;
    };
    for (const Window& c : {Window{198, 119, 214, 1u << 1}, Window{202, 120, 214, 0}, Window{-16, 100, 205, 1u << 5},
                            Window{-26, 120, 205, 0}}) {
        Forget();
        if (c.arm > 0)
            mTable->OnSoundCommand(c.arm);
        else
            mTable->SetSwitch(-c.arm, 1);
        Frames(c.after);
        mTable->OnSoundCommand(c.close);
        EXPECT_EQ(GoalMask(), c.goals) << c.arm << " " << c.after;
    }
    // 205 also closes the loop window of the segment row (goal 6); 189 the red target's (goal 4).
    Forget();
    Row(1, "    LOOP MILLION");
    Frames(1);
    Row(1, "RED TARGET");
    Frames(1);
    mTable->SetSwitch(26, 1);
    Row(1, "");
    Frames(50);
    mTable->OnSoundCommand(205);
    mTable->OnSoundCommand(189);
    EXPECT_EQ(GoalMask(), (1u << 4) | (1u << 5) | (1u << 6));

    // Goal 2: command 229 counts on the next update only while the goal lamp was lit within 400 ms.
    const int lamp = T()->mGoalLampIndex;
    for (int dark : {5, 30}) {
        Forget();
        gottlieb_rig::Lamp(lamp, true);
        Frames(1);
        gottlieb_rig::Lamp(lamp, false);
        Frames(dark);
        mTable->OnSoundCommand(229);
        Frames(1);
        EXPECT_EQ(HasGoal(2), dark == 5) << dark;
    }
    // Goal 9 after 198 with "4 OF A KIND"; 8 and 7 from texts; 3 from three active balls.
    Forget();
    mTable->OnSoundCommand(198);
    Ram(0x29, "    4 OF A KIND");
    Frames(1);
    EXPECT_TRUE(HasGoal(9));
    Forget();
    Ram(0x29, "  SELECT A FEATURE");
    Frames(1);
    EXPECT_EQ(GoalMask(), 1u << 8);
    Forget();
    GSys3_Memory[0x37] = 'R';
    Ram(0x41, "BLOCKBUSTER");
    Frames(1);
    EXPECT_EQ(GoalMask(), 1u << 7);
    for (int active : {2, 3}) {
        Forget();
        for (int i = 0; i < mTable->mBallCount; ++i) mTable->mBalls[i]->mState = i < active ? kPBBallInPlay : kPBBallNone;
        Frames(1);
        EXPECT_EQ(HasGoal(3), active == 3);
    }

    for (int i = 0; i < 50; ++i) {
        const int a = mTable->FilterSoundCommand(180), b = mTable->FilterSoundCommand(181);
        EXPECT_TRUE(a >= 272 && a <= 307) << a;
        EXPECT_TRUE(b >= 320 && b <= 348) << b;
    }
    for (int played : {353, 354, 355, 355}) EXPECT_EQ(mTable->FilterSoundCommand(254), played);
    EXPECT_EQ(mTable->FilterSoundCommand(255), 255);
    EXPECT_EQ(mTable->FilterSoundCommand(254), 353);
    EXPECT_EQ(mTable->FilterSoundCommand(100), 100);
}

// ---- The toys ----

class ThistlegateToysTest : public ext_toy_fixture::ExtToyTest<CPBTableThistlegate> {};

TEST_F(ThistlegateToysTest, ThePieceTurnsHalfARevolutionThePlateThrowsAndTheGunSwings) {
    CPBUnique* a = Toy("PieceA", nullptr);
    CPBUnique* b = Toy("PieceB", nullptr);
    CPBUnique* piece = ToyWith("Piece", kCBThistlegateRotatingPlayfield, {10}, {"PieceA", "PieceB"});
    CPBUnique* plate = Toy("Plate", kCBThistlegateTrapPlate, {5, 1, 0, 5, 3, 0, 250});
    CPBUnique* wide = Toy("Wide", kCBThistlegateTrapPlate, {10, 0, 0, -10, 0, 0, 0});
    CPBUnique* gun = Toy("Gun", kCBThistlegateGun, {2, 30, 0.5f});
    CPBBall* ball = BallInPlay();
    CPBBall* second = BallInPlay();
    field->Finish();
    auto* p = PBUnique_State<thistlegate::RotatingPlayfieldState>(piece);
    ASSERT_NE(p, nullptr);
    const float base = Rotation(piece).y;
    EXPECT_EQ(p->face, 0);
    EXPECT_EQ(a->mEnabled, 0);
    EXPECT_EQ(b->mEnabled, 1);

    // 18 updates at 10 degrees; a pulse during the turn is ignored; the active piece swaps at the end.
    piece->onSolenoid(piece, 1, 6);
    Updates(piece, 5);
    piece->onSolenoid(piece, 1, 6);
    EXPECT_FLOAT_EQ(p->angle, 130.0f);
    EXPECT_NEAR(Rotation(piece).y, base + 50.0f, 1e-3);
    Updates(piece, 12);
    EXPECT_EQ(p->face, 0);
    Updates(piece, 1);
    EXPECT_EQ(p->face, 1);
    EXPECT_EQ(a->mEnabled, 1);
    EXPECT_EQ(b->mEnabled, 0);
    EXPECT_NEAR(Rotation(piece).y, base + 180.0f, 1e-3);
    piece->onSolenoid(piece, 1, 6);
    Updates(piece, 18);
    EXPECT_EQ(p->face, 0);
    EXPECT_NEAR(Rotation(piece).y, base, 1e-3) << "two turns: the pose it started in";

    // The plate: a ball is stopped, thrown on the next update within its box; touches are ignored
    // for ten updates after.
    auto* s = PBUnique_State<thistlegate::TrapPlateState>(plate);
    Touch(plate, ball, {3, 3, 3});
    EXPECT_FLOAT_EQ(ball->GetVelocity().x, 0.0f);
    Updates(plate, 1);
    EXPECT_FLOAT_EQ(ball->GetVelocity().x, 5.0f);
    EXPECT_GE(ball->GetVelocity().y, 1.0f);
    EXPECT_LE(ball->GetVelocity().y, 3.0f);
    EXPECT_FLOAT_EQ(ball->mFreeFlightMs, 250.0f);
    Touch(plate, second, {3, 3, 3});
    EXPECT_EQ(s->ball, nullptr) << "within ten updates of a throw";
    Updates(plate, 10);
    Touch(plate, second, {3, 3, 3});
    EXPECT_EQ(s->ball, second);
    for (int i = 0; i < 20; ++i) {
        Touch(wide, ball, {1, 1, 1});
        Updates(wide, 11);
        EXPECT_GE(ball->GetVelocity().x, -10.0f);
        EXPECT_LE(ball->GetVelocity().x, 10.0f);
    }

    // The gun: 2, 4, 6 out, then back 4, 2, 0.
    auto* g = PBUnique_State<thistlegate::GunState>(gun);
    gun->onSolenoid(gun, 1, 9);
    for (float expected : {2.0f, 4.0f, 6.0f}) {
        Updates(gun, 1);
        EXPECT_FLOAT_EQ(g->angle, expected);
    }
    gun->onSolenoid(gun, 0, 9);
    for (float expected : {4.0f, 2.0f, 0.0f, 0.0f}) {
        Updates(gun, 1);
        EXPECT_FLOAT_EQ(g->angle, expected);
    }
    gun->onSolenoid(gun, 1, 9);
    Updates(gun, 2);

    // Reset kind 4 with the coin door open: the plate clears, the piece and the gun stay.
    piece->onSolenoid(piece, 1, 6);
    Updates(piece, 2);
    gTableMenuStub.state = 66;
    for (CPBUnique* toy : {piece, plate, gun}) toy->onReset(toy, 4);
    EXPECT_EQ(s->ball, nullptr);
    EXPECT_FLOAT_EQ(g->angle, 4.0f);
    EXPECT_FLOAT_EQ(p->angle, 160.0f);
    gTableMenuStub.state = kMenuInGame;
    for (CPBUnique* toy : {piece, gun}) toy->onReset(toy, 4);
    EXPECT_FLOAT_EQ(g->angle, 0.0f);
    EXPECT_FLOAT_EQ(p->angle, 0.0f);
    EXPECT_EQ(b->mEnabled, 1);
}

} // namespace thistlegate_test
