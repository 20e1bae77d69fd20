// The data management screen: the downloaded tables' archives and their sizes.

#include "MenuTestSupport.h"

#include "gui/GUIContainer.h"
#include "menus/TableCatalogue.h"
#include "menus/screens/DataManagement.h"

namespace data_management_test {

using namespace menu_test;

class DataManagementTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        mScreens[kMenuScreenRsids[MENU_TYPE_MANAGE_TABLES]] =
            Screen("DeleteTableMenu", "<GUIOverlay><mName>DeleteTableList</mName><mWidth>1920</mWidth>"
                                      "<mHeight>1080</mHeight></GUIOverlay>");
        // The folder ends in a slash because file names are put directly behind it.
        std::snprintf(gDownloadFolder, sizeof gDownloadFolder, "%s/", mDir.Path().c_str());
    }
    void TearDown() override {
        // The folder is a global, so it is set back here; later tests would otherwise look in this
        // test's directory.
        std::snprintf(gDownloadFolder, sizeof gDownloadFolder, "D:\\Resource\\");
        MenuTest::TearDown();
    }
    // Two table ids with archives of their own.
    std::vector<int> TablesWithArchives() {
        // Collects the lowest three ids below 118 that have a package file name, passing over null
        // and empty ones. Fewer may come back, so the caller checks the count.
        std::vector<int> ids;
        for (int id = 1; id < 118 && ids.size() < 3; ++id)
            if (GetTablePackageFile(id) && *GetTablePackageFile(id)) ids.push_back(id);
        return ids;
    }
};

TEST_F(DataManagementTest, TheListShowsTheArchivesFoundWithTheirSizes) {
    const std::vector<int> ids = TablesWithArchives();
    ASSERT_EQ(ids.size(), 3u);
    // Archives of the first and the third table lie in the folder.
    mDir.Write("f.txt", "flyer");
    // The middle table gets no archive, which shows that the list leaves it out.
    for (int id : {ids[0], ids[2]}) {
        const std::string file = GetTablePackageFile(id);
        // Only the part after the last backslash names the file. Without a backslash, rfind gives
        // npos, and adding 1 wraps to 0, which keeps the whole name.
        ASSERT_TRUE(PackArchive(mDir, file.substr(file.rfind('\\') + 1),
                                "first " + std::to_string(9000 + id) + "\nentry 0 0 f.txt\n"));
    }
    Start();
    ToMainMenu();
    Go(MENU_TYPE_MANAGE_TABLES);
    auto* list = dynamic_cast<GUIContainer*>(GUIManager::Instance()->FindControlByName("DeleteTableList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetChildCount(), 2);
    // gListedTables is indexed by table id and holds the id itself when listed, 0 when not.
    EXPECT_EQ(gListedTables[ids[0]], ids[0]);
    EXPECT_EQ(gListedTables[ids[1]], 0);
    const std::string line = list->mChildren[0]->GetText();
    const std::string title = GetTableTitle(ids[0]);
    EXPECT_EQ(line.substr(0, title.size()), title);
    // The title is padded to 32 characters and the size adds 6. A title of 20 gives 38; one of 40
    // would give 46, held to 38.
    EXPECT_EQ(line.size(), std::min<size_t>(38, std::max<size_t>(title.size(), 32) + 6));
    // The archive holds only a few bytes, so its size rounds to zero at two decimals.
    EXPECT_EQ(line.substr(line.size() - 6), "0.00MB");

    // The scroll selects the n-th listed table at position n, none at 0.
    Press("DTPressCB");
    DataManagement_OnScroll(1);
    EXPECT_EQ(gDataManagementSelected, ids[0]);
    // Position 2 is the third id, since positions count listed tables and skip the one without an
    // archive.
    DataManagement_OnScroll(2);
    EXPECT_EQ(gDataManagementSelected, ids[2]);
    DataManagement_OnScroll(3);
    EXPECT_EQ(gDataManagementSelected, ids[2]) << "the selection stays at the end";
    DataManagement_OnScroll(0);
    EXPECT_EQ(gDataManagementSelected, 0);
}

// Nothing is packed into the folder, so the list control must exist but have no children, and the
// back button must still lead to the main menu.
TEST_F(DataManagementTest, NoArchivesGiveAnEmptyList) {
    Start();
    ToMainMenu();
    Go(MENU_TYPE_MANAGE_TABLES);
    auto* list = dynamic_cast<GUIContainer*>(GUIManager::Instance()->FindControlByName("DeleteTableList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetChildCount(), 0);
    Press("DTMBackButtonCB");
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_MAIN_MENU);
}

} // namespace data_management_test
