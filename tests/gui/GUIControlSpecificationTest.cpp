/*
 * These tests check how settings in a UI file become typed values, resource numbers, buttons,
 * texts and built controls. A test hands an XML body to the fixture's Parse, which writes it to a
 * file in a temporary directory, builds a specification from that file and returns it for queries
 * by key. Resource names resolve through enum tables that the fixture writes and opens first, so
 * these must be open before a file that uses them is parsed. Later tests apply the parsed settings
 * to controls, look at the controls the factory built, and close and reopen the tables.
 */
#include "engine/LocalisedStrings.h"
#include "gui/GUIControlSpecification.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIGraphicSpecification.h"
#include "support/TempDir.h"

#include "GuiTestSupport.h"

namespace gui_control_specification_test {

// The tables hold deliberate edge cases: SHARED_NAME is 40 in the vendor table and 41 in the
// downloadable one, so a lookup shows which table wins, and ZERO_NAME and FONT_NONE are names
// whose number is 0.
class GUISpecTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        mDir.Enter();
        WriteEnumTables(mDir,
                        "VENDOR_LOGO, 12\nSHARED_NAME, 40\n",           // vendor
                        "DLC_PACK, 7\nSHARED_NAME, 41\nZERO_NAME, 0\n", // downloadable content
                        "SND_CLICK, 300\n",                             // sounds
                        "FONT_BIG, 5\nFONT_NONE, 0\n");                 // fonts
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with its
        // tables closed.
        ASSERT_EQ(GUIEnums_Open(), 1);
    }

    // Parses a UI file whose top element holds the given settings and controls.
    TestUISpecification* Parse(const std::string& body, const char* top = "GUIScreen") {
        mDir.Write("screen.xml", std::string("<") + top + ">" + body + "</" + top + ">");
        // Assigning the new specification deletes the one before it, along with the controls that
        // one still owns. A pointer from an earlier Parse is dangling after the next call, so
        // finish the checks on one file before parsing another.
        mSpec = std::make_unique<TestUISpecification>("screen.xml", 0);
        return mSpec.get();
    }

    // Members are destroyed in reverse order, so the specification goes before the directory that
    // holds its file.
    TempDir mDir;
    std::unique_ptr<TestUISpecification> mSpec;
};

TEST_F(GUISpecTest, LayoutValuesAreScaledToTheScreen) {
    // The reference size turns with the screen: 1080 x 1920 expects a scale of 1 on both axes,
    // just as 1920 x 1080 does, and 2160 x 3840 gives 2160 / 1080 = 2 and 3840 / 1920 = 2.
    struct Screen {
        uint16_t w, h;
        float sx, sy; // expected scale of x and y values
    } screens[] = {{1920, 1080, 1.0f, 1.0f},
                   {3840, 2160, 2.0f, 2.0f},
                   {1080, 1920, 1.0f, 1.0f},
                   {2160, 3840, 2.0f, 2.0f}};
    for (const Screen& s : screens) {
        SetScreen(s.w, s.h);
        TestUISpecification* spec =
            Parse("<mX>100</mX><mY>-50.5</mY><mWidth>300</mWidth><mHeight>20</mHeight>"
                  "<mTextX>8</mTextX><mMaxY>16</mMaxY><mPanWidth>40</mPanWidth>"
                  "<mDeltaHeight>2.5</mDeltaHeight>");
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        EXPECT_FLOAT_EQ(spec->GetFloat("mX"), 100 * s.sx);
        // The sign and the fraction survive scaling: at scale 2 this is -101.
        EXPECT_FLOAT_EQ(spec->GetFloat("mY"), -50.5f * s.sy);
        EXPECT_FLOAT_EQ(spec->GetFloat("mWidth"), 300 * s.sx);
        EXPECT_FLOAT_EQ(spec->GetFloat("mHeight"), 20 * s.sy);
        EXPECT_FLOAT_EQ(spec->GetFloat("mTextX"), 8 * s.sx);
        EXPECT_FLOAT_EQ(spec->GetFloat("mMaxY"), 16 * s.sy);
        EXPECT_FLOAT_EQ(spec->GetFloat("mPanWidth"), 40 * s.sx);
        EXPECT_FLOAT_EQ(spec->GetFloat("mDeltaHeight"), 2.5f * s.sy);
    }
}

TEST_F(GUISpecTest, LayoutAttributes) {
    // Both scales are 2 here, so a value that skips scaling differs from one that is scaled: mX
    // stays 100 where plain scaling would give 200.
    SetScreen(3840, 2160);
    TestUISpecification* spec =
        Parse("<mX noScale=\"true\">100</mX>"
              "<mWidth setToScreenWidth=\"TRUE\">77</mWidth>"
              "<mY setToScreenHeight=\"-50\">3</mY>"
              "<mStart setToScreenWidth=\"%50\">10</mStart>"
              "<mHeight setToScreenWidth=\"TRUE\">5</mHeight>" // the other screen side as fallback
              "<mEnd setToScreenWidth=\"sometimes\" noOffset=\"TRUE\">10</mEnd>"
              "<mMinX>abc</mMinX>");
    EXPECT_FLOAT_EQ(spec->GetFloat("mX"), 100);
    EXPECT_FLOAT_EQ(spec->GetFloat("mWidth"), 3840);
    // A signed number in the attribute is added to the screen side in unscaled pixels, 2160 - 50 =
    // 2110, and the element's own 3 plays no part.
    EXPECT_FLOAT_EQ(spec->GetFloat("mY"), 2110);
    // With a percentage the element's own value does count, again unscaled: half of 3840 is 1920,
    // plus 10 gives 1930.
    EXPECT_FLOAT_EQ(spec->GetFloat("mStart"), 1930);
    EXPECT_FLOAT_EQ(spec->GetFloat("mHeight"), 3840);
    // An attribute word that is not understood leaves an ordinary layout value, 10 * 2 = 20.
    EXPECT_FLOAT_EQ(spec->GetFloat("mEnd"), 20);
    EXPECT_EQ(spec->Find("mMinX"), nullptr);
}

TEST_F(GUISpecTest, WordsFlagsAndDefaults) {
    TestUISpecification* spec =
        Parse("<mVisible>false</mVisible><mPanning>FaLsE</mPanning><mLooping>no</mLooping>"
              "<mAlignX>Centered</mAlignX><mAlignY>MIDDLE</mAlignY>"
              "<mHotspotAlign>lower_right</mHotspotAlign><mNumFrames>4</mNumFrames>"
              "<mCustomFloat>2.5</mCustomFloat><mCustomInt>-12</mCustomInt>"
              "<mCustomWord>TRUE</mCustomWord>");
    EXPECT_EQ(spec->GetBool("mVisible"), 0);
    EXPECT_EQ(spec->GetBool("mPanning"), 0);
    // The word "no" does not switch a flag off, while "false" does in whatever mix of cases.
    EXPECT_EQ(spec->GetBool("mLooping"), 1);
    EXPECT_EQ(spec->GetInt("mAlignX"), 0);
    EXPECT_EQ(spec->GetInt("mAlignY"), -1); // MIDDLE stores nothing
    EXPECT_EQ(spec->GetInt("mHotspotAlign"), 4);
    EXPECT_EQ(spec->GetInt("mNumFrames"), 4);
    EXPECT_FLOAT_EQ(spec->GetFloat("mCustomFloat"), 2.5f);
    EXPECT_EQ(spec->GetInt("mCustomInt"), -12);
    char text[64];
    EXPECT_EQ(spec->GetString("mCustomWord", text, sizeof text), 1);
    EXPECT_STREQ(text, "TRUE");

    // Missing keys.
    EXPECT_EQ(spec->GetInt("mSelectTime"), 2000);
    EXPECT_EQ(spec->GetInt("mOther"), 0);
    EXPECT_FLOAT_EQ(spec->GetFloat("mScale"), -1.0f);
    EXPECT_FLOAT_EQ(spec->GetFloat("mMoveRate"), 1.0f);
    EXPECT_FLOAT_EQ(spec->GetFloat("mStickAreaPercentage"), 1.3f);
    EXPECT_FLOAT_EQ(spec->GetFloat("mReleaseAreaPercentage"), 1.6f);
    EXPECT_FLOAT_EQ(spec->GetFloat("mAlpha"), 1.0f);
    EXPECT_EQ(spec->GetBool("mActive"), 1);
    EXPECT_EQ(spec->GetBool("mAlwaysVisible"), 0);
    EXPECT_EQ(spec->GetBool("Left-Right"), 0);
    // A missing key can still succeed: mName and mText have an empty default and return 1. A key
    // without a text default, such as mLabel, returns 0 but still overwrites the buffer with "Bad
    // Value", so callers must go by the return value and not by the text.
    EXPECT_EQ(spec->GetString("mName", text, sizeof text), 1);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(spec->GetString("mText", text, sizeof text), 1);
    EXPECT_EQ(spec->GetString("mLabel", text, sizeof text), 0);
    EXPECT_STREQ(text, "Bad Value");
    // The default is asked for directly because the file sets mNumFrames to 4, which hides it from
    // GetInt.
    EXPECT_EQ(GUISpec_DefaultInt("mNumFrames"), 10);
}

TEST_F(GUISpecTest, ElementsWithoutKeyOrValueStoreNothing) {
    // The capture has to exist before Parse, since the message about the mismatched tag is logged
    // while the file is read.
    LogCapture log;
    TestUISpecification* spec = Parse("<mWidth>   \n\t</mWidth><mHeight></mHeight><mName/><mX>5</mY>");
    EXPECT_EQ(spec->GetCount(), 0u);
    EXPECT_NE(log.Text().find("closing tag does not match"), std::string::npos) << log.Text();
}

TEST_F(GUISpecTest, ResourcesGoThroughTheEnumTables) {
    GUISpecFrontEndHooks fe{};
    // Logo indexes exist for table ids 80 and 6 alone; the value 0xFFFFFFFF stands for no logo.
    // RSID_WTC is expected to lead to index 9, and RSID_RECENTLY_PLAYED goes through the last
    // played id 6 to index 4.
    fe.tableLogoIndex = [](int id) { return id == 80 ? 9u : id == 6 ? 4u : 0xFFFFFFFFu; };
    fe.lastPlayedTableId = [] { return 6; };
    GUISpec_SetFrontEndHooks(&fe);
    TestUISpecification* spec =
        Parse("<mRSID>VENDOR_LOGO</mRSID>"
              "<mPressRSID>DLC_PACK</mPressRSID>"
              "<mPressSoundRSID>SND_CLICK</mPressSoundRSID>"
              "<mHoverRSID>SHARED_NAME</mHoverRSID>" // the vendor table first
              "<mBarRSID offset=\"3\">DLC_PACK</mBarRSID>"
              "<mMarkerRSID>1234</mMarkerRSID>"
              "<mCheckRSID offset=\"3\">5</mCheckRSID>"
              "<mFrameRSID offset=\"RSID_WTC\">DLC_PACK</mFrameRSID>"
              "<mLastRSID offset=\"RSID_RECENTLY_PLAYED\">DLC_PACK</mLastRSID>"
              "<mFirstPulseRSID offset=\"RSID_LATEST_RELEASE\">DLC_PACK</mFirstPulseRSID>"
              "<mInactiveRSID>UNKNOWN</mInactiveRSID>"
              "<mLastPulseRSID>ZERO_NAME</mLastPulseRSID>"
              "<mPointerRSID offset=\"x\">DLC_PACK</mPointerRSID>"
              "<mFont>FONT_BIG</mFont><mSelectedFontRSID>3</mSelectedFontRSID>");
    EXPECT_EQ(spec->GetInt("mRSID"), 12);
    EXPECT_EQ(spec->GetInt("mPressRSID"), 7);
    EXPECT_EQ(spec->GetInt("mPressSoundRSID"), 300);
    EXPECT_EQ(spec->GetInt("mHoverRSID"), 40);
    // An offset moves the base number into the upper 16 bits and is added below it: 7 * 65536 + 3
    // = 458755. Without an offset the number is stored as it is, like the 7 of mPressRSID.
    EXPECT_EQ(spec->GetInt("mBarRSID"), (7 << 16) + 3);
    EXPECT_EQ(spec->GetInt("mMarkerRSID"), 1234);
    EXPECT_EQ(spec->GetInt("mCheckRSID"), (5 << 16) + 3);
    EXPECT_EQ(spec->GetInt("mFrameRSID"), (7 << 16) + 9);
    EXPECT_EQ(spec->GetInt("mLastRSID"), (7 << 16) + 4);
    EXPECT_EQ(spec->GetInt("mFirstPulseRSID"), 7); // no logo: no offset
    // An unknown name, a name whose number is 0 and an offset that cannot be read each leave the
    // key unset. That differs from a missing logo above, where the plain base number is still
    // stored.
    EXPECT_EQ(spec->Find("mInactiveRSID"), nullptr);
    EXPECT_EQ(spec->Find("mLastPulseRSID"), nullptr);
    EXPECT_EQ(spec->Find("mPointerRSID"), nullptr);
    EXPECT_EQ(spec->GetInt("mFont"), 5);
    EXPECT_EQ(spec->GetInt("mSelectedFontRSID"), 3);

    // Font 0 is dropped whether it comes from a name or is written as a number.
    TestUISpecification* fonts = Parse("<mFont>FONT_NONE</mFont><mSelectedFontRSID>0</mSelectedFontRSID>");
    EXPECT_EQ(fonts->GetCount(), 0u);
}

TEST_F(GUISpecTest, Buttons) {
    TestUISpecification* spec = Parse("<mControllerButton>start</mControllerButton>"
                                      "<mSkipButton>UP</mSkipButton>"
                                      "<mIncButton>down</mIncButton><mDecButton>nothing</mDecButton>");
    // mControllerButton and mSkipButton are combined in one mask instead of being stored under
    // their keys: UP gives 0x2000 and start the remaining 0x0100. mIncButton and mDecButton remain
    // ordinary entries.
    EXPECT_EQ(spec->mControllerButtons, 0x2100);
    EXPECT_EQ(spec->Find("mControllerButton"), nullptr);
    EXPECT_EQ(spec->GetInt("mIncButton"), 0x4000);
    EXPECT_EQ(spec->GetInt("mDecButton"), 0);
}

TEST_F(GUISpecTest, TextsAreKeptVerbatim) {
    // The search finds a string array with more than 17 entries so that index 17 is valid; if none
    // has that many, the counter ends at 37 and the assertion stops the test before an index is
    // used.
    int array = 0;
    while (array < 37 && GetStringArraySize(array) <= 17) ++array;
    ASSERT_LT(array, 37);
    const std::string ref = std::to_string(array) + ",17";
    // The same "array,index" text is given twice: with an attribute it is looked up in the string
    // arrays, without one it stays literal text.
    TestUISpecification* spec =
        Parse("<mText arrayName=\"x\">" + ref + "</mText><mLabel>" + ref + "</mLabel>");
    char text[DATABASE_STRING_LENGTH];
    spec->GetString("mText", text, sizeof text);
    EXPECT_STREQ(text, GetStringArray(array, 17));
    spec->GetString("mLabel", text, sizeof text);
    EXPECT_EQ(text, ref);

    // A text is never a format: only "%%" stands for one "%" in the text buffer.
    spec = Parse("<mText>100%% of %s and %d</mText>");
    spec->GetString("mText", text, sizeof text);
    EXPECT_STREQ(text, "100%% of %s and %d");
    EXPECT_STREQ(spec->mTextBuffer, "100% of %s and %d");

    // The attribute's name does not matter, its presence makes the text a reference. "4;17" lacks
    // the comma, so the result is empty and not the raw text.
    spec = Parse("<mText any=\"1\">4;17</mText>");
    spec->GetString("mText", text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(GUISpecTest, BaseSettingsApplyToTheControl) {
    TestUISpecification* spec =
        Parse("<mName>" + std::string(80, 'q') +
              "</mName><mVisible>FALSE</mVisible><mActive>0</mActive>"
              "<mPanRadius>5.0</mPanRadius><mPanWidth>100</mPanWidth><mPanHeight>50</mPanHeight>"
              "<mPanDrift0>1.5</mPanDrift0><mAlwaysVisible>true</mAlwaysVisible>"
              "<mFocusChangeSoundRSID>SND_CLICK</mFocusChangeSoundRSID>");
    TestUI ui;
    spec->ApplyBaseSettings(&ui);
    // The 80 character name is cut to 63 characters.
    EXPECT_EQ(std::string(ui.mName), std::string(63, 'q'));
    EXPECT_EQ(ui.mVisible, 0);
    // A missing mActive reads as 1, so this 0 shows that the text "0" switches a flag off. Panning
    // stays off below because pan sizes alone do not turn it on.
    EXPECT_EQ(ui.mActive, 0);
    EXPECT_EQ(ui.mPanning, 0);
    EXPECT_FLOAT_EQ(ui.mPanRadius, 5.0f);
    EXPECT_FLOAT_EQ(ui.mPanWidth, 100);
    EXPECT_FLOAT_EQ(ui.mPanDrift0, 1.5f);
    EXPECT_EQ(ui.mAlwaysVisible, 1);
    EXPECT_EQ(ui.mFocusChangeSoundRSID, 300);

    ProbeControl plain;
    spec->ApplyBaseSettings(&plain);
    EXPECT_EQ(plain.mVisible, 0);
    // Nothing is asserted after this: the test passes if a null control is tolerated.
    spec->ApplyBaseSettings(nullptr);
}

TEST_F(GUISpecTest, FactoryBuildsKnownControlsInDocumentOrder) {
    TestUISpecification* spec =
        Parse("<GUIGraphic><mName>one</mName><mX>1</mX></GUIGraphic>"
              "<GUIWidget><mName>unknown</mName><GUIGraphic><mX>3</mX></GUIGraphic></GUIWidget>"
              "<GUILeftRightSwipe><mName>swipe</mName></GUILeftRightSwipe>"
              "<GUIGraphic><mName>two</mName><mX>2</mX></GUIGraphic>"
              "<GUIGraphic><mName>misnamed</mName></GUIGraphics>");
    // Two of the elements yield a control. The unknown GUIWidget is skipped together with the
    // graphic inside it, GUILeftRightSwipe adds nothing to the list, and the last graphic is
    // dropped because its closing tag is GUIGraphics.
    ASSERT_EQ(spec->mCreatedControls.size(), 2u);
    EXPECT_STREQ(spec->mCreatedControls[0]->mName, "one");
    EXPECT_STREQ(spec->mCreatedControls[1]->mName, "two");
    EXPECT_EQ(spec->mCreatedControls[1]->mType, kGUIGraphic);
}

TEST_F(GUISpecTest, PlatformFilter) {
    // V- with a true value excludes the named platform. V+ with a true value limits the element to
    // the platforms named, so V+XB alone rejects it here while V+PC beside it lets it through. A
    // FALSE value has no effect, and the platform must match as a whole: PCX does not count as PC.
    struct Case {
        const char* attributes;
        bool built;
    } cases[] = {
        {"V-PC=\"true\"", false}, {"V+PC=\"TRUE\" V+XB=\"TRUE\"", true},
        {"V+XB=\"TRUE\"", false}, {"V+XB=\"FALSE\"", true},
        {"V-XB=\"TRUE\"", true},  {"V+PCX=\"TRUE\"", false},
    };
    for (const Case& c : cases) {
        TestUISpecification* spec =
            Parse(std::string("<GUIGraphic ") + c.attributes + "><mName>g</mName></GUIGraphic>");
        EXPECT_EQ(spec->mCreatedControls.size(), c.built ? 1u : 0u) << c.attributes;
    }
    // A filtered element is handled: it never reaches the container table.
    mDir.Write("x.xml", "<GUIScreen/>");
    TestUISpecification probe("x.xml", 0);
    // The element is filled in by hand so that the return values can be checked directly: 1 means
    // handled, even when the filter built nothing, and 0 lets the caller try the containers next.
    XmlElement e{};
    std::strcpy(e.mName, "GUIScreen");
    std::strcpy(e.mCloseName, "GUIScreen");
    e.mAttributeCount = 1;
    std::strcpy(e.mAttributes[0].mName, "V-PC");
    std::strcpy(e.mAttributes[0].mValue, "True");
    EXPECT_EQ(probe.CreateControlByName(&e), 1);
    // A count of 0 hides the V-PC attribute without clearing it.
    e.mAttributeCount = 0;
    EXPECT_EQ(probe.CreateControlByName(&e), 0);
    EXPECT_EQ(probe.CreateContainerByName(&e), 1); // unfiltered, it reaches the screen class
}

TEST_F(GUISpecTest, ASpecificationReadsItsOwnElementBeforeANestedOneOfTheSameName) {
    // The outer graphic holds a nested graphic of the same name: each keeps its own settings.
    TestUISpecification* spec = Parse("<GUIGraphic><mName>outer</mName><mX>10</mX>"
                                      "<GUIGraphic><mName>inner</mName><mX>99</mX></GUIGraphic>"
                                      "</GUIGraphic>");
    // The nested graphic does not appear among the specification's own controls, and its mX of 99
    // must not replace the outer 10.
    ASSERT_EQ(spec->mCreatedControls.size(), 1u);
    GUIControlBase* outer = spec->mCreatedControls[0];
    EXPECT_STREQ(outer->mName, "outer");
    EXPECT_FLOAT_EQ(outer->mLeft, 10);

    // The same through a specification given a name and a file.
    mDir.Write("graphic.xml", "<GUIGraphic><mName>outer</mName><mY>5</mY>"
                              "<GUIGraphic><mName>inner</mName><mY>7</mY></GUIGraphic></GUIGraphic>");
    TestUI ui;
    GUIGraphicSpecification gs;
    GUIControlBase* added = ui.AddChildFromFile(&gs, "GUIGraphic", "graphic.xml");
    ASSERT_NE(added, nullptr);
    EXPECT_STREQ(added->mName, "outer");
    EXPECT_FLOAT_EQ(added->mTop, 5);
    EXPECT_EQ(added->mParent, &ui);
    EXPECT_STREQ(gs.GetClassName(), "GUIGraphicSpecification");
    EXPECT_EQ(gs.GetClassId(), -1);
}

TEST_F(GUISpecTest, UnhandedControlsGoWithTheSpecification) {
    TestUISpecification* spec = Parse("<GUIGraphic><mName>a</mName></GUIGraphic>");
    // The control was not handed to a parent, so the specification still owns it.
    ASSERT_EQ(spec->mCreatedControls.size(), 1u);
    mSpec.reset(); // deletes the control it built (the sanitizer would see a leak otherwise)
}

TEST_F(GUISpecTest, EnumTablesOpenTogetherOrNotAtAll) {
    EXPECT_GE(GUIEnums_GetSlot(kGUIEnumFont), 0);
    GUIEnums_Close();
    for (int t = 0; t < kGUIEnumSlotCount; ++t) EXPECT_EQ(GUIEnums_GetSlot(t), -1);

    // The path is relative because SetUp entered the temporary directory. With one table gone,
    // opening must fail as a whole and give back the slots already taken; otherwise the repeated
    // attempts would use them up and the final open would fail too.
    std::remove("PC11/Resource/Tables/GUI2_SND_Enums.csv");
    for (int i = 0; i < 30; ++i) ASSERT_EQ(GUIEnums_Open(), 0); // never runs out of table slots
    for (int t = 0; t < kGUIEnumSlotCount; ++t) EXPECT_EQ(GUIEnums_GetSlot(t), -1);
    WriteEnumTables(mDir);
    EXPECT_EQ(GUIEnums_Open(), 1);
}

TEST_F(GUISpecTest, TextArrayNames) {
    // Names exist for arrays 0 to 33; the numbers just outside that range give null.
    EXPECT_STREQ(GUISpec_TextArrayName(0), "languageStrings");
    EXPECT_STREQ(GUISpec_TextArrayName(33), "ProHelpStrings");
    EXPECT_EQ(GUISpec_TextArrayName(34), nullptr);
    EXPECT_EQ(GUISpec_TextArrayName(-1), nullptr);
}

} // namespace gui_control_specification_test
