// The rating star: it shows the current table's rating, a press toggles it and writes the progress
// at once, and the rating comes back from the progress file.

#include "ComponentTestSupport.h"

#include "engine/SaveFolder.h"
#include "menus/MenuSave.h"
#include "menus/components/GUIMyRatingButtonComponent.h"
#include "platform/SaveFiles.h"
#include "table/TableGlobals.h"

#include <cstring>

namespace my_rating_button_component_test {

using namespace component_test;

class RatingTest : public ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        std::string manifest = "first 8430\npackage\n";
        mDir.Write("star.bmp", BitmapBytes(32, 32));
        for (int i = 0; i < 22; ++i) manifest += " entry 141 0 star.bmp\n";
        Open("stars.rez", manifest + "end\n");
    }
    GUIButtonGeneric* Star() {
        mScreen = Build(ScreenAt("S", 200, 0, 800, 600,
                                 Component("GUIMyRatingButtonComponent", "Rating", {{"mStarSpacing", "30"}},
                                           ButtonAt("StarButton", 0, 50, 40, 40))));
        mScreen->LoadResources();
        return mScreen->GetChildCount() == 1 ? ButtonOf(mScreen->GetChild(0)) : nullptr;
    }
    std::unique_ptr<GUIComponentScreen> mScreen;
};

TEST_F(RatingTest, PressingTogglesTheRatingAndSavesEachTime) {
    gCurrentTableId = 11;
    GUIButtonGeneric* star = Star();
    ASSERT_NE(star, nullptr);
    EXPECT_FLOAT_EQ(star->mLeft, 230.0f) << "the spacing from the screen's left edge";
    EXPECT_FLOAT_EQ(star->mTop, 50.0f);
    EXPECT_EQ(star->GetRSID(), kRatingStarEmpty);
    star->PressNow();
    EXPECT_EQ(Save_GetRating(11), 1);
    EXPECT_EQ(gCursor.saves, 1);
    mScreen->Update();
    EXPECT_EQ(star->GetRSID(), kRatingStarFull);
    star->ReleaseNow();
    star->PressNow();
    EXPECT_EQ(Save_GetRating(11), 0);
    EXPECT_EQ(gCursor.saves, 2);
    mScreen->Update();
    EXPECT_EQ(star->GetRSID(), kRatingStarEmpty);

    // The star follows the table chosen in the grid within one frame.
    Save_SetRating(12, 1);
    gCurrentTableId = 12;
    mScreen->Update();
    EXPECT_EQ(star->GetRSID(), kRatingStarFull);
    // Ids from 128 up have no rating: a press changes nothing but still saves.
    gCurrentTableId = 130;
    mScreen->Update();
    EXPECT_EQ(star->GetRSID(), kRatingStarEmpty);
    star->ReleaseNow();
    star->PressNow();
    EXPECT_EQ(Save_GetRating(130), 0);
    EXPECT_EQ(gCursor.saves, 3);
    Save_SetRating(12, 0);
}

TEST_F(RatingTest, ARatingIsWrittenToTheProgressFileAndReadBack) {
    UseTempSaveFolder();
    MenuPlatform_SetHooks(nullptr); // the real save
    gCurrentTableId = 40;
    GUIButtonGeneric* star = Star();
    ASSERT_NE(star, nullptr);
    star->PressNow();
    std::memset(SaveBlock_Data(), 0, kSaveBlockSize);
    ASSERT_EQ(SaveGame_Read(), 1);
    EXPECT_EQ(Save_GetRating(40), 1);
    EXPECT_EQ(SaveBlock_Data()[kSaveRatings + 40], 1);

    // While the backup flag is set the progress goes to the "bac" file.
    gSaveBackupFlag = 1;
    star->ReleaseNow();
    star->PressNow();
    gSaveBackupFlag = 0;
    char path[1024];
    GetSaveGamePath(path, int(sizeof path));
    SetPathExtension(path, "bac");
    std::string bac(path);
    const std::string name = bac.substr(bac.find_last_of("\\/") + 1);
    const std::string saved = ReadSaveFolderFile(name);
    ASSERT_EQ(saved.size(), size_t(kSaveBlockSize));
    EXPECT_EQ(uint8_t(saved[kSaveRatings + 40]), 0);
    std::memset(SaveBlock_Data(), 0, kSaveBlockSize);
    ASSERT_EQ(SaveGame_Read(), 1);
    EXPECT_EQ(Save_GetRating(40), 1) << "the main progress file is untouched";
    std::memset(SaveBlock_Data(), 0, kSaveBlockSize);
}

TEST_F(RatingTest, WithoutAStarButtonThereIsNoComponent) {
    EXPECT_TRUE(MakesNoComponent(
        Component("GUIMyRatingButtonComponent", "Rating", {}, ButtonAt("Other", 0, 0, 10, 10))));
}

} // namespace my_rating_button_component_test
