// The HUD set-up of the menus makes the table's display control, and the table finds it there.

#include "MenuTestSupport.h"

#include "gui/GUIHeadsUpDisplay.h"
#include "menus/MenuLayers.h"
#include "table/GUIDuzerizDotDisplay.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "table/TableHudLink.h"

namespace table_hud_link_test {

using namespace menu_test;

class TableHudLinkTest : public MenuTest {
protected:
    void TearDown() override {
        PBHudLink_SetHooks(nullptr);
        MenuTest::TearDown();
    }
};

TEST_F(TableHudLinkTest, TheHudHoldsTheTablesDisplayAndTheTableFindsIt) {
    CMenuManager* menus = Start();
    MenuPlatform_SetHooks(nullptr); // the real display controls
    MenuLayers_InstallTableHudLink();
    auto* table = new CPBTable(20);
    table->mDisplayType = kPBDisplayDot;
    ASSERT_EQ(menus->BuildHUD(), 1);
    ASSERT_NE(menus->mHUD, nullptr);
    GUIControlBase* display = menus->mHUD->FindControlByName("DOT MATRIX HUD");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->mType, kGUIDotDisplay);
    EXPECT_EQ(static_cast<GUIControlBase*>(table->mHudDmdDisplay), display);
    EXPECT_EQ(table->mThirdScreenDmd, table->mHudDmdDisplay);
    EXPECT_EQ(PBHudLink().menuState(), menus->mCurrentState);
    EXPECT_EQ(display->Render(), 1) << "a display without its picture package draws nothing";
}

TEST_F(TableHudLinkTest, SegmentTablesGetTheSegmentDisplay) {
    CMenuManager* menus = Start();
    MenuPlatform_SetHooks(nullptr);
    MenuLayers_InstallTableHudLink();
    auto* table = new CPBTable(20);
    table->mDisplayType = kPBDisplayLcd;
    table->mDisplayCount = 2;
    menus->BuildHUD();
    GUIControlBase* display = menus->mHUD->FindControlByName("LCD HUD");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->mType, kGUILCDDisplay);
    EXPECT_EQ(static_cast<GUIControlBase*>(table->mHudLcdDisplay), display);
}

} // namespace table_hud_link_test
