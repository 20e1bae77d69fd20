// The credits rolls: the credits text, the roll that scrolls and closes its menu, the back button.

#include "MenuTestSupport.h"

#include "gui/GuiPlatformServices.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/Credits.h"

namespace credits_test {

using namespace menu_test;

class CreditsTest : public MenuTest {
protected:
    // Stops the roll before the menus are torn down, even when a failed ASSERT left the test while
    // it was running.
    void TearDown() override {
        Credits_Stop();
        MenuTest::TearDown();
    }
    // The credits texts at 0x2051 (menu 14) and 0x2052 (menu 101).
    void PackCredits(const std::string& main, const std::string& table) {
        mDir.Write("credits0.txt", main);
        mDir.Write("credits1.txt", table);
        // 8273 is 0x2051, so the second entry falls on 0x2052.
        Open("credits.rez", "first 8273\nentry 0 0 credits0.txt\nentry 0 0 credits1.txt\n");
    }
    // The result lands in one shared table, so each call replaces the entries of the call before.
    int Parse(const std::string& text) { return Credits_ParseText(text.data(), uint32_t(text.size())); }
};

TEST_F(CreditsTest, TheTextParsesIntoEntriesInFileOrder) {
    // The literal is split after \x95 because a hex escape takes in every hex digit that follows,
    // and the B would become part of it.
    EXPECT_EQ(Parse("CREDITS\r\n CATEGORY \"Team\" BREAK TITLE \"Lead\" NAME \"A \x95" "B\x95\"\n"
                    "IMAGE -3 SPLIT \"Left\" \"Right\" LIST \"Item\" END"),
              1);
    const CreditsEntry* e = Credits_Entries();
    // Seven entries are read; the eighth slot must still be free, which is how a reader finds the
    // end.
    const int kTypes[] = {kCreditsCategory, kCreditsBreak, kCreditsTitle, kCreditsName,
                          kCreditsImage,    kCreditsSplit, kCreditsList,  kCreditsFree};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(e[i].type, kTypes[i]) << i;
    EXPECT_STREQ(e[0].text, "Team");
    EXPECT_STREQ(e[3].text, "A \"B\"") << "0x95 stands for a double quote";
    EXPECT_EQ(e[4].number, -3);
    EXPECT_STREQ(e[5].text, "Left");
    EXPECT_STREQ(e[5].second, "Right");

    // Errors keep the entries before them.
    EXPECT_EQ(Parse("CREDITS NAME \"One\" NAME \"Two"), 0);
    EXPECT_STREQ(Credits_Entries()[0].text, "One");
    // The name with no closing quote is not stored, not even in part.
    EXPECT_EQ(Credits_Entries()[1].type, kCreditsFree);
    EXPECT_EQ(Parse("CREDITS NAME \"One\" WHAT"), 0);
    // A text that does not start with CREDITS is no error: it gives 1 and leaves the table empty.
    EXPECT_EQ(Parse("NOT CREDITS"), 1);
    EXPECT_EQ(Credits_Entries()[0].type, kCreditsFree);

    // 3000 entries without END fill the table.
    std::string many = "CREDITS";
    // Five entries more than fit: the last slot is used, the result is 0, and no free slot is left
    // to mark the end.
    for (int i = 0; i < kCreditsEntries + 5; ++i) many += " BREAK";
    EXPECT_EQ(Parse(many), 0);
    EXPECT_EQ(Credits_Entries()[kCreditsEntries - 1].type, kCreditsBreak);
}

TEST_F(CreditsTest, AnEmptyRollScrollsPastTheScreenAndClosesItsMenu) {
    PackCredits("CREDITS END", "CREDITS NAME \"Table\" END");
    Start();
    ToMainMenu();
    // The options are opened first so that the closing roll has a menu to go back to.
    Go(MENU_TYPE_OPTIONS);
    Go(MENU_TYPE_CREDITS);
    ASSERT_EQ(Credits_IsRunning(), 1);
    uint16_t width = 0, height = 0;
    GuiPlatform::ScreenSize(&width, &height);
    ASSERT_GT(height, 0);
    // Each frame: the update moves the roll one pixel, the render step draws it.
    int frames = 0;
    // The limit of ten frames beyond the screen height makes a roll that never closes fail the
    // test instead of hanging it.
    while (CMenuManager::Instance()->mCurrentState == MENU_TYPE_CREDITS && frames < height + 10) {
        const int before = Credits_ScrollOffset();
        Step();
        // The step that closes the menu also stops the roll, so the offset is compared only while
        // it runs.
        if (Credits_IsRunning()) {
            EXPECT_EQ(Credits_ScrollOffset(), before + 1);
            Credits_Draw();
        }
        ++frames;
    }
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_OPTIONS);
    // An empty roll needs about one frame per pixel of height; at a height of 1080, 1077 to 1083
    // frames pass.
    EXPECT_NEAR(frames, int(height), 3);
    EXPECT_EQ(Credits_IsRunning(), 0);

    // A table's roll, left early by the back button.
    Go(MENU_TYPE_CREDITS_TABLE_1);
    ASSERT_EQ(Credits_IsRunning(), 1);
    EXPECT_STREQ(Credits_Entries()[0].text, "Table");
    Press("OMCreditsBackCB");
    Step();
    EXPECT_EQ(Credits_IsRunning(), 0);
    // Stopping the roll also empties the entry table.
    EXPECT_EQ(Credits_Entries()[0].type, kCreditsFree);
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_OPTIONS);
}

} // namespace credits_test
