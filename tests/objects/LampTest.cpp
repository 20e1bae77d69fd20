// Lamps and lamp sets: blink timing, smoothing, combo and GI lamps, multi-lamps, the lamp set's
// checks and the object lamps of the factory.

#include "ObjectKitFixture.h"

#include "objects/CPBLamp.h"
#include "platform/MeshModel.h"

#include <array>

namespace lamp_test {

using namespace object_kit_test;

// A mesh node with three materials whose texture fields have no handles yet.
struct FakeModel {
    // Lays out the smallest node the mesh accessors can walk: the header at offset 0 and the
    // material table right behind it. The count of 3 must agree with the size of the byte array
    // below.
    FakeModel() {
        MeshHeader_Write32(bytes.data(), MeshLayout::kMaterialCount, 3);
        MeshHeader_Write32(bytes.data(), MeshLayout::kMaterialTable, MeshLayout::kHeaderSize);
        MeshHeader_Write32(bytes.data(), MeshLayout::kNodeOffset, 0);
    }
    void* Model() { return bytes.data(); }
    // Answers the texture in slot 0 of a material, which is where the tests see what a lamp has
    // put on the model.
    BitmapHeader* Shown(int material) {
        return MeshMaterial_GetTexture(MeshHeader_MaterialRecord(static_cast<MeshHeader*>(Model()), material),
                                       0);
    }
    alignas(16) std::array<uint8_t, MeshLayout::kHeaderSize + 3 * MeshLayout::kMaterialSize> bytes = {};
};

constexpr RSID kOff = 4200, kOn = 4201, kAlternate = 4202, kRow = 4210; // kRow .. kRow + 3

// Drives lamps against a fake model and compares texture pointers to learn which look is shown.
// Each planted resource id has its own buffer, so two different looks never share an address.
// Tests write lamp, solenoid and GI values into the emulator's I/O block or set a lamp's fields,
// then call Update, ApplyState or Refresh and read the material back. The fake model and the
// buffers are fixture members and so outlive the tear-down.
class LampTest : public ObjectKitTest {
protected:
    void SetUp() override {
        ObjectKitTest::SetUp();
        for (RSID id : {kOff, kOn, kAlternate, kRow, kRow + 1, kRow + 2, kRow + 3}) Plant(id);
    }
    void TearDown() override {
        MeshModel_ResetForTests();
        ObjectKitTest::TearDown();
    }
    // A stand-in texture resource (only its address matters).
    void Plant(RSID id) {
        // Each buffer is allocated on its own, so the addresses stored in the resource records
        // stay valid when the vector grows.
        textures.push_back(std::make_unique<std::array<uint8_t, 128>>());
        ResourceRecord* record = nullptr;
        // A failed assertion leaves this helper but not SetUp, so the remaining ids are still
        // planted.
        ASSERT_TRUE(LookupResource(id, &record) && record);
        record->data = textures.back()->data();
        // Marked as loaded, the record answers LoadResource with the planted address, which
        // Texture relies on.
        record->loaded = 1;
        field->planted.push_back(id);
    }
    static BitmapHeader* Texture(RSID id) { return static_cast<BitmapHeader*>(LoadResource(id)); }

    CPBLampSet* MakeSet() {
        CPBLampSet* set = Make<CPBLampSet>(Def(PB_OBJECTTYPE_LAMPSET, "Lamps"));
        // AddLamp takes no model argument, so the set needs its model before the first lamp is
        // added. A failed creation is passed on as null for the test to check.
        if (set) set->mModel = model.Model();
        return set;
    }

    FakeModel model;
    std::vector<std::unique_ptr<std::array<uint8_t, 128>>> textures;
};

// An update counts 16 ms, so a half of 250 ms is no whole number of frames. The first change comes
// after 16 frames (256 ms, 6 over), the second after 16 more (6 + 256 = 262, 12 over) and the
// third after 15 (12 + 240 = 252, 2 over), which gives the pattern 16, 16, 15. Dropping the
// remainder would give 16 each time. With times of 0 the lamp changes once per update.
TEST_F(LampTest, AScriptedBlinkCarriesItsRemainderIntoTheNextHalf) {
    struct Case {
        int32_t on, off;
        std::vector<int> gaps; // frames between texture changes
    };
    const Case cases[] = {{250, 250, {16, 16, 15, 16, 16, 15}}, {0, 0, {1, 1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on);
        CPBLamp lamp;
        lamp.Init(3, model.Model(), 1, kOn, kOff, kPBLampScripted);
        EXPECT_EQ(model.Shown(1), Texture(kOff));
        lamp.value = 1;
        lamp.state = kPBLampBlinking;
        lamp.blinkPhase = 1;
        lamp.onTime = c.on;
        lamp.offTime = c.off;
        lamp.blinkTimer = 0;
        // Shows the lit half before counting starts, so that the first gap is measured from a
        // known look.
        lamp.ApplyState();
        BitmapHeader* shown = model.Shown(1);
        EXPECT_EQ(shown, Texture(kOn));
        std::vector<int> gaps;
        int frames = 0;
        // The frame count starts again at each change, so the limit of 200 ends the loop only when
        // a lamp stops blinking; the gap list then comes out short and the comparison fails.
        while (gaps.size() < c.gaps.size() && frames < 200) {
            ++frames;
            EXPECT_EQ(lamp.Update(), 1);
            if (model.Shown(1) != shown) {
                gaps.push_back(frames);
                frames = 0;
                shown = model.Shown(1);
            }
        }
        EXPECT_EQ(gaps, c.gaps);
        EXPECT_EQ(lamp.state, kPBLampBlinking);
    }
}

// The hold counts updates in a row with the bit off, and one update with the bit on starts the
// count again. That is why two dark updates, a lit one and two more dark ones leave the lamp on
// with a hold of 3.
TEST_F(LampTest, SmoothingKeepsAnEmulatedLampLitThroughShortGaps) {
    CPBLamp lamp;
    lamp.Init(10, model.Model(), 0, kOn, kOff, kPBLampEmuLamp);
    lamp.holdFrames = 3;
    auto step = [&](bool bit) {
        EMUIO.Lamps[1] = bit ? 0x04 : 0x00; // lamp 10: byte 1, bit 2
        lamp.Update();
        return lamp.state;
    };
    EXPECT_EQ(step(true), kPBLampOn);
    EXPECT_EQ(step(false), kPBLampOn);
    EXPECT_EQ(step(false), kPBLampOn);
    EXPECT_EQ(step(true), kPBLampOn);
    EXPECT_EQ(step(false), kPBLampOn);
    EXPECT_EQ(step(false), kPBLampOn);
    EXPECT_EQ(model.Shown(0), Texture(kOn));
    EXPECT_EQ(step(false), kPBLampOff); // the third update in a row with the bit off
    EXPECT_EQ(model.Shown(0), Texture(kOff));

    lamp.holdFrames = 0; // without smoothing the lamp follows its bit at once
    EXPECT_EQ(step(true), kPBLampOn);
    EXPECT_EQ(step(false), kPBLampOff);
}

// The solenoid takes precedence over the lamp bit, so the alternate look shows whether the bit is
// 0 or 1. Numbers count from 0 with eight to a byte: solenoid 9 is byte 1, bit 1, hence 0x02.
TEST_F(LampTest, AComboLampShowsItsAlternateLookWhileItsSolenoidIsOn) {
    CPBLamp lamp;
    lamp.InitCombo(0, 9, model.Model(), 2, kOn, kOff, kAlternate, kPBLampEmuCombo);
    EMUIO.Lamps[0] = 0x01;
    lamp.Update();
    EXPECT_EQ(model.Shown(2), Texture(kOn));
    EMUIO.Solenoids[1] = 0x02; // solenoid 9
    for (uint8_t bit : {0, 1}) {
        EMUIO.Lamps[0] = bit;
        lamp.Update();
        EXPECT_EQ(lamp.state, kPBLampAlternate);
        EXPECT_EQ(model.Shown(2), Texture(kAlternate));
    }
    // Both inputs are cleared, so the lamp has to go from its alternate look straight to off.
    EMUIO.Solenoids[1] = 0;
    EMUIO.Lamps[0] = 0;
    lamp.Update();
    EXPECT_EQ(model.Shown(2), Texture(kOff));
}

// The numbers lie just outside their source: 192 and -1 for lamps, 64 for solenoids and 5 for GI
// strings. A combo lamp is refused when either of its two numbers is out of range.
TEST_F(LampTest, NumbersOutsideTheirSourceLeaveTheLampAlone) {
    struct Case {
        uint8_t source;
        int number, second;
    };
    const Case cases[] = {{kPBLampEmuLamp, 192, 0}, {kPBLampEmuLamp, -1, 0},   {kPBLampEmuFlasher, 64, 0},
                          {kPBLampEmuCombo, 0, 64}, {kPBLampEmuCombo, 192, 0}, {kPBLampEmuGI, 5, 0}};
    // All inputs are filled with lit values, so a number that was read despite being out of range
    // would be likely to turn the lamp on.
    std::memset(EMUIO.Lamps, 0xFF, sizeof EMUIO.Lamps);
    std::memset(EMUIO.Solenoids, 0xFF, sizeof EMUIO.Solenoids);
    std::memset(EMUIO.GI, 8, sizeof EMUIO.GI);
    for (const Case& c : cases) {
        CPBLamp lamp;
        lamp.InitCombo(c.number, c.second, model.Model(), 0, kOn, kOff, kAlternate, c.source);
        EXPECT_EQ(lamp.Update(), 0) << int(c.source) << " " << c.number;
        EXPECT_EQ(lamp.state, kPBLampOff);
    }
}

// Lamps, flashers and GI strings are kept in separate tables, so number 5 can be both a lamp and a
// flasher, while a scripted and an emulated lamp compete for the same place. A combo lamp's second
// number is checked against the flashers. A refused call answers 0 and does not change the lamp
// count.
TEST_F(LampTest, TheLampSetAddsChecksAndSetsItsLamps) {
    CPBLampSet* set = MakeSet();
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->GetActor()->mName, "PBLampSet0");
    EXPECT_EQ(set->AddLamp(5, 0, kOn, kOff, kPBLampScripted, 0, 0), 1);
    EXPECT_EQ(set->AddLamp(5, 1, kOn, kOff, kPBLampEmuLamp, 0, 0), 0); // taken
    EXPECT_EQ(set->AddLamp(128, 1, kOn, kOff, kPBLampEmuLamp, 0, 0), 0);
    EXPECT_EQ(set->AddLamp(-1, 1, kOn, kOff, kPBLampEmuLamp, 0, 0), 0);
    EXPECT_EQ(set->AddLamp(5, 1, kOn, kOff, kPBLampEmuGI, 0, 0), 0); // GI strings 0..4
    EXPECT_EQ(set->AddLamp(5, 1, kOn, kOff, kPBLampEmuFlasher, 0, 0), 1);
    EXPECT_EQ(set->AddComboLamp(6, 5, 2, kOn, kOff, kAlternate, kPBLampEmuCombo, 0), 0); // flasher 5 taken
    EXPECT_EQ(set->AddComboLamp(6, 7, 2, kOn, kOff, kAlternate, kPBLampEmuLamp, 0), 0);
    EXPECT_EQ(set->AddComboLamp(6, 128, 2, kOn, kOff, kAlternate, kPBLampEmuCombo, 0), 0);
    EXPECT_EQ(set->AddLamp(1, 2, kOn, kOff, kPBLampEmuGI, 0, 0), 1);
    EXPECT_EQ(set->lampCount, 1);       // flashers and GI strings are not counted
    EXPECT_EQ(set->gis[1]->giLevel, 2); // a GI level of 0 stands for 2

    // No lamp has number 9, so nothing is set and the answer is 0.
    EXPECT_EQ(set->SetLampState(9, 1, 1), 0);
    EXPECT_EQ(set->SetLampState(5, 1, 0), 1);
    EXPECT_EQ(set->lamps[5]->state, kPBLampOn);
    EXPECT_EQ(set->flashers[5]->state, kPBLampOff); // no flasher flag
    EXPECT_EQ(model.Shown(0), Texture(kOn));
    // With the flasher flag set the call reaches both the lamp and the flasher numbered 5, which
    // sit on materials 0 and 1.
    EXPECT_EQ(set->SetLampState(5, 0, 1), 1);
    EXPECT_EQ(model.Shown(0), Texture(kOff));
    EXPECT_EQ(model.Shown(1), Texture(kOff));

    // The set steps its flashers and GI strings from the I/O block.
    EMUIO.Solenoids[0] = 0x20; // solenoid 5
    // The string's level is 2, so an input of 2 is not enough and 3 lights it.
    EMUIO.GI[1] = 2;
    set->Update();
    EXPECT_EQ(set->flashers[5]->state, kPBLampOn);
    EXPECT_EQ(set->gis[1]->state, kPBLampOff); // lit only above its level
    EMUIO.GI[1] = 3;
    set->Update();
    EXPECT_EQ(set->gis[1]->state, kPBLampOn);
    EXPECT_EQ(model.Shown(2), Texture(kOn));
}

// The state is an offset into a row of consecutive texture ids: state 3 shows kRow + 3. With four
// textures, state 4 is out of range, so ApplyState answers 0 and the previous texture stays.
TEST_F(LampTest, AMultiLampShowsTheTextureOfItsStateWithinItsRow) {
    CPBLampSet* set = MakeSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->AddMultiLamp(3, 1, kRow, 4), 1);
    // The lamp still takes its number and is counted, but it has no material.
    EXPECT_EQ(set->AddMultiLamp(4, 2, -1, 4), 1); // no row: unbound
    EXPECT_EQ(set->lampCount, 2);
    CPBLampBase* lamp = set->lamps[3];
    EXPECT_EQ(model.Shown(1), Texture(kRow));
    lamp->state = 3;
    EXPECT_EQ(lamp->ApplyState(), 1);
    EXPECT_EQ(model.Shown(1), Texture(kRow + 3));
    lamp->state = 4;
    EXPECT_EQ(lamp->ApplyState(), 0);
    EXPECT_EQ(model.Shown(1), Texture(kRow + 3));
    // The ordinary on state is an offset as well and shows the second texture of the row.
    lamp->state = kPBLampOn;
    EXPECT_EQ(lamp->ApplyState(), 1);
    EXPECT_EQ(model.Shown(1), Texture(kRow + 1));
    EXPECT_EQ(set->lamps[4]->material, nullptr);
    EXPECT_EQ(lamp->Update(), 1); // a multi-lamp asks its callback state
}

// Refresh lets a script's override win over the lamp's own state, and falls back to that state
// once the override is none. While the lamp is disabled Refresh changes nothing, but the override
// is kept and takes effect on the first Refresh after enabling.
TEST_F(LampTest, ScriptsOverrideTheLookUnlessTheLampIsDisabled) {
    CPBLamp lamp;
    lamp.Init(2, model.Model(), 0, kOn, kOff, kPBLampScripted);
    lamp.override = kPBLampScriptOn;
    lamp.Refresh();
    EXPECT_EQ(model.Shown(0), Texture(kOn));
    lamp.disabled = 1;
    lamp.override = kPBLampScriptOff;
    lamp.Refresh();
    EXPECT_EQ(model.Shown(0), Texture(kOn));
    lamp.disabled = 0;
    lamp.Refresh();
    EXPECT_EQ(model.Shown(0), Texture(kOff));
    lamp.override = kPBLampScriptNone;
    lamp.state = kPBLampOn;
    lamp.Refresh();
    EXPECT_EQ(model.Shown(0), Texture(kOn));

    // A lamp without a material changes nothing; Clear leaves the look as it is.
    CPBLamp loose;
    // A null model leaves the lamp without a material, yet ApplyState still answers 1, so that
    // answer does not prove that a texture was changed.
    loose.Init(2, nullptr, 0, kOn, kOff, kPBLampScripted);
    loose.state = kPBLampOn;
    EXPECT_EQ(loose.ApplyState(), 1);
    // Clear resets the state without touching the material, so the model keeps showing the lit
    // texture until something else sets it.
    lamp.Clear();
    EXPECT_EQ(lamp.state, kPBLampOff);
    EXPECT_EQ(model.Shown(0), Texture(kOn));
}

// The target starts with values unlike the source's, so each check tells whether a field was
// copied or kept. The second number, hold, GI level and alternate texture stay the target's own. A
// copied combo lamp therefore takes the combo source but keeps its old solenoid number, here 6 and
// not 3, and needs its alternate texture set separately. The material pointer is shared, so both
// lamps then change the same material.
TEST_F(LampTest, CopyingALampTakesItsLookButNotItsWiring) {
    CPBLamp from, to;
    from.InitCombo(12, 3, model.Model(), 1, kOn, kOff, kAlternate, kPBLampEmuCombo);
    from.state = kPBLampBlinking;
    from.onTime = 100;
    from.holdFrames = 4;
    to.InitCombo(20, 6, nullptr, 0, -1, -1, -1, kPBLampEmuGI);
    to.holdFrames = 9;
    to.giLevel = 5;
    to = from;
    EXPECT_EQ(to.number, 12);
    EXPECT_EQ(to.source, kPBLampEmuCombo);
    EXPECT_EQ(to.state, kPBLampBlinking);
    EXPECT_EQ(to.onTime, 100);
    EXPECT_EQ(to.material, from.material);
    EXPECT_EQ(to.onTexture, from.onTexture);
    EXPECT_EQ(to.secondNumber, 6);
    EXPECT_EQ(to.holdFrames, 9);
    EXPECT_EQ(to.giLevel, 5);
    EXPECT_EQ(to.alternateTexture, nullptr);
}

// The object's description alone asks for the lamp: a number and two textures, off at index 0 and
// on at index 1. The object's own Update steps it, with no lamp set involved. Lamp 30 is byte 3,
// bit 6 (3 * 8 + 6), hence 0x40.
TEST_F(LampTest, AnObjectLampFollowsItsEmulatedLamp) {
    PBObjectDef d = Describe(PB_OBJECTTYPE_VISUAL, "Insert", {});
    d.objectLamp = 30;
    d.objectLampTextures[0] = kOff;
    d.objectLampTextures[1] = kOn;
    CPBTableObject* object = field->Make(d);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->mObjectLamp, nullptr);
    EMUIO.Lamps[3] = 0x40; // lamp 30
    object->Update();
    EXPECT_EQ(object->mObjectLamp->state, kPBLampOn);
    EXPECT_EQ(object->mObjectLamp->onTexture, Texture(kOn));
}

} // namespace lamp_test
