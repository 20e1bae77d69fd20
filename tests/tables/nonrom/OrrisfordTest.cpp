// Orrisford against the stand-in library: lamps lit by a colour channel and fading by 4, the RGB
// lamp of outputs 65 to 67 (its colour index, its light colour and its light level), the coloured
// lights, its flipper coils and the indicator picture without its package.

#include "ExtTableRig.h"

#include "tables/nonrom/Orrisford.h"

namespace orrisford_test {

using namespace ext_table_rig;

class OrrisfordTest : public ExtTableRig {
protected:
    void SetRgb(int lamp, int8_t r, int8_t g, int8_t b) {
        int8_t* rgb = s->lampRgb[lamp / 8][lamp % 8];
        rgb[0] = r, rgb[1] = g, rgb[2] = b;
    }
    void Light(int lamp, bool on) { s->lampOn[lamp % 8][lamp / 8] = on ? 1 : 0; }
};

TEST_F(OrrisfordTest, LampsLightByTheirColourChannelAndFadeByFour) {
    Start<CPBTableOrrisford>(91);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(gCurrentTableId, 85);
    EXPECT_EQ(s->stepCalls, 300);
    SetRgb(50, 0, 0, 20);       // mode 2: blue lights it
    SetRgb(55, 90, 90, 0);      // mode 2: red and green do not
    SetRgb(10, 1, 0, 0);        // mode 0: red lights it
    SetRgb(11, 0, 100, 0);      // mode 0: green does not
    SetRgb(66, 100, 0, 0);      // the RGB lamp's outputs take no colour test
    SetRgb(140, 100, 100, 100); // no mode beyond lamp 126
    s->giRgb[0][0] = 50;
    Light(20, true);
    EmuHW.Step();
    EXPECT_TRUE(LampBit(50));
    EXPECT_FALSE(LampBit(55));
    EXPECT_TRUE(LampBit(10));
    EXPECT_FALSE(LampBit(11));
    EXPECT_FALSE(LampBit(66));
    EXPECT_FALSE(LampBit(140));
    EXPECT_EQ(ExtGiColours[0].red, 0) << "no GI colours";
    EXPECT_EQ(ExtLampColours[20].intensity, 127);
    Light(20, false);
    EmuHW.Step();
    EXPECT_EQ(ExtLampColours[20].intensity, 123) << "a dark lamp of any row loses 4";
}

TEST_F(OrrisfordTest, TheRgbLampIsOneLightOfThreeOutputs) {
    CPBTableOrrisford* table = Make<CPBTableOrrisford>(85);
    PBLightRecord& rgb = AddLight(kPBLightLamp, 65);
    PBLightRecord& green = AddLight(kPBLightLamp, 66);
    PBLightRecord& blue = AddLight(kPBLightLamp, 67);
    PBLightRecord& plain = AddLight(kPBLightLamp, 10);
    PBLightRecord& flasher = AddLight(kPBLightFlasher, 10);
    ASSERT_EQ(table->StartTable(), 1);
    Light(65, true);
    Light(67, true);
    SetRgb(10, 64, -128, 0);
    table->mLampLevels[66] = 0.5f;
    table->mLampLevels[130] = 0.25f;
    EmuHW.Step();
    EXPECT_EQ(Orrisford_ColourIndex(), 5);
    table->ColourLights();
    EXPECT_FLOAT_EQ(rgb.colour.x, 1.0f);
    EXPECT_FLOAT_EQ(rgb.colour.y, 0.0f);
    EXPECT_FLOAT_EQ(rgb.colour.z, 1.0f);
    EXPECT_FLOAT_EQ(green.colour.x + green.colour.y + green.colour.z, 0.0f);
    EXPECT_FLOAT_EQ(blue.colour.x + blue.colour.y + blue.colour.z, 0.0f);
    EXPECT_FLOAT_EQ(plain.colour.x, 0.25f);
    EXPECT_FLOAT_EQ(plain.colour.y, -0.5f);
    EXPECT_FLOAT_EQ(flasher.colour.x, 1.0f) << "only lamp lights are coloured";

    table->mLightFadeRates[0] = 0.25f;
    table->UpdateLightLevels();
    EXPECT_FLOAT_EQ(table->mLampLevels[65], 0.25f);
    EXPECT_FLOAT_EQ(table->mLampLevels[66], 0.5f);
    EXPECT_FLOAT_EQ(table->mLampLevels[67], 0.0f);
    EXPECT_FLOAT_EQ(table->mLampLevels[130], 0.25f);
    Light(65, false);
    Light(67, false);
    Light(66, true);
    EmuHW.Step();
    table->UpdateLightLevels();
    EXPECT_FLOAT_EQ(table->mLampLevels[65], 0.5f) << "rises while any part is lit";
    EXPECT_FLOAT_EQ(table->mLampLevels[66], 0.5f);

    // Without the indicator package there is no picture to draw.
    EXPECT_EQ(CPBTableOrrisford::IndicatorPicture(5), kRsidNone);
}

TEST_F(OrrisfordTest, FlippersFollowCoils14And15AndTheLeftSecondStageCoil11) {
    CPBTableOrrisford* table = Start<CPBTableOrrisford>(85);
    ASSERT_NE(s, nullptr);
    for (int coil : {14, 3, 4, 11}) s->coilsNextStep[coil] = 1;
    EmuHW.Step();
    int f[4] = {0, 1, 1, 0};
    table->FilterFlipperButtons(&f[0], &f[1], &f[2], &f[3]);
    EXPECT_EQ(f[0], 1);
    EXPECT_EQ(f[1], 0);
    EXPECT_EQ(f[2], 0) << "the right second stage stays released";
    EXPECT_EQ(f[3], 1);
}

} // namespace orrisford_test
