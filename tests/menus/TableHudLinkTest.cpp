// The HUD set-up of the menus makes the table's display control, and the table finds it there; the
// goal notification names goals by the goals screens' texts.

#include "MenuTestSupport.h"

#include "engine/LocalisedStrings.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIHeadsUpDisplay.h"
#include "gui/GUITextLabel.h"
#include "menus/MenuLayers.h"
#include "menus/screens/InstructionScreens.h"
#include "platform/CInputInterface.h"
#include "platform/ControllerState.h"
#include "platform/KeyboardMouse.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/GUIDuzerizDotDisplay.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "table/TableGlobals.h"
#include "table/TableHudLink.h"

namespace table_hud_link_test {

using namespace menu_test;

class TableHudLinkTest : public MenuTest {
protected:
    void TearDown() override {
        PBHudLink_SetHooks(nullptr);
        gLanguageIndex = 0; // English, as the program starts
        gStuckBallCountdown = gStuckBallMessageTimer = gStuckBallMessageKind = 0;
        gGamePaused = 0;
        MenuTest::TearDown();
    }
    // A table in play under the menus' HUD.
    CPBTable* TableInPlay(int id) {
        CMenuManager* menus = Start();
        MenuLayers_InstallTableHudLink();
        auto* table = new CPBTable(id);
        gCurrentTableId = id;
        menus->BuildHUD();
        menus->mCurrentState = menus->mNextState = MENU_TYPE_PLAY_TABLE;
        return table;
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

TEST_F(TableHudLinkTest, TheMenusKeepTheHooksTheOnlineServicesInstalledFirst) {
    PBHudLinkHooks online = PBHudLink();
    online.tournamentActive = [] { return 1; };
    online.headToHeadOpponentScore = []() -> uint64_t { return 4200; };
    PBHudLink_SetHooks(&online);
    Start();
    MenuLayers_InstallTableHudLink();
    EXPECT_EQ(PBHudLink().tournamentActive(), 1);
    EXPECT_EQ(PBHudLink().headToHeadOpponentScore(), 4200u);
    EXPECT_NE(PBHudLink().playerCameraIndex, nullptr);
}

// A goal the table records in play comes up named as the goals screens name it, its title and text
// in the interface language.
TEST_F(TableHudLinkTest, TheGoalNotificationNamesTheGoalByItsTablesText) {
    CPBTable* table = TableInPlay(96);
    const struct {
        int language, goal;
        const char* title;
    } cases[] = {
        {0, 1, "Goal 2 Complete"},       {1, 2, "Objectif 3 atteint"}, {2, 3, "Obiettivo 4 completato"},
        {3, 0, "Ziel 1 erreicht"},       {4, 4, "Objetivo 5 completado"},
        {9, 1, "Goal 2 Complete"}, // a language without texts of its own: English
    };
    for (const auto& c : cases) {
        gLanguageIndex = c.language;
        *CPBSaveData::Goals(96) = 0;
        for (int32_t& g : gRecentGoals) g = -1;
        gRecentGoalClock = 0;
        table->CompleteGoal(96, c.goal);
        table->mScoreHud.Draw(1);
        GUIButtonGeneric* banner = table->mScoreHud.mGoalButton;
        ASSERT_NE(banner, nullptr);
        ASSERT_EQ(banner->mNumAttachedLabels, 2);
        EXPECT_STREQ(banner->mAttachedLabels[0]->GetText(), c.title) << "language " << c.language;
        EXPECT_STREQ(banner->mAttachedLabels[1]->GetText(), TableGoals_Text(96, c.goal));
        EXPECT_STRNE(TableGoals_Text(96, c.goal), "");
    }
}

// The stuck-ball texts over the table, the reset countdown and the two cancelled calls, are in the
// interface language, each language's seconds where its text puts them.
TEST_F(TableHudLinkTest, TheStuckBallTextsAreInTheInterfaceLanguage) {
    CPBTable* table = TableInPlay(96);
    const struct {
        int language;
        const char *resetting, *notStuck, *plungerLane;
    } cases[] = {
        {0, "Resetting ball position in 15 seconds.",
         "The ball is not stuck. Cancelling Call Attendant request: 3",
         "The ball is in the plunger lane. Cancelling Call Attendant request: 3"},
        {1, "R\xE9initialisation de la position de la bille dans 15 secondes.",
         "La bille n'est pas coinc\xE9"
         "e. Annulation de l'appel \xE0 l'assistance: 3",
         "La bille est dans le couloir de lancement. Annulation de l'appel \xE0 l'assistance: 3"},
        {2, "Riposizionamento della biglia tra 15 secondi.",
         "La biglia non \xE8 bloccata. Annullamento della chiamata all'assistenza: 3",
         "La biglia \xE8 nella corsia di lancio. Annullamento della chiamata all'assistenza: 3"},
        {3,
         "Die Kugel wird in 15 Sekunden zur\xFC"
         "ckgesetzt.",
         "Die Kugel steckt nicht fest. Serviceruf wird abgebrochen: 3",
         "Die Kugel ist in der Abschussbahn. Serviceruf wird abgebrochen: 3"},
        {4, "Restableciendo la posici\xF3n de la bola en 15 segundos.",
         "La bola no est\xE1 atascada. Cancelando la llamada al asistente: 3",
         "La bola est\xE1 en el carril de lanzamiento. Cancelando la llamada al asistente: 3"},
        {9, "Resetting ball position in 15 seconds.", // a language without texts of its own: English
         "The ball is not stuck. Cancelling Call Attendant request: 3",
         "The ball is in the plunger lane. Cancelling Call Attendant request: 3"},
    };
    // The line the score display draws in one frame (after its place, "x,y:").
    auto line = [&] {
        gRec.texts.clear();
        table->mScoreHud.Draw(1);
        const std::string drawn = gRec.texts.empty() ? "" : gRec.texts.back();
        return drawn.substr(drawn.find(':') + 1);
    };
    for (const auto& c : cases) {
        gLanguageIndex = c.language;
        gStuckBallMessageTimer = 0, gStuckBallCountdown = 15000;
        EXPECT_EQ(line(), c.resetting) << "language " << c.language;
        gStuckBallMessageTimer = 3000;
        gStuckBallMessageKind = 1;
        EXPECT_EQ(line(), c.notStuck) << "language " << c.language;
        gStuckBallMessageTimer = 3000;
        gStuckBallMessageKind = 2;
        EXPECT_EQ(line(), c.plungerLane) << "language " << c.language;
    }
    // A message before or past the three has no text: none is read from outside the list.
    for (const int message : {-1, 3}) EXPECT_STREQ(PBHudLink().stuckBallText(message), "") << message;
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

TEST_F(TableHudLinkTest, TheCameraNoticeFollowsThePlayersCameraAndNotTheInputDevice) {
    CPBTable* table = TableInPlay(20);
    CMenuManager* menus = CMenuManager::Instance();
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    CPBScoreHud& hud = table->mScoreHud;
    // Frames until the notice has gone (it shows for 3 s).
    auto runOut = [&] {
        for (int i = 0; i < 400 && hud.mCameraPicture; ++i) hud.Draw(0);
    };
    hud.Draw(0);
    EXPECT_NE(hud.mCameraPicture, 0) << "the camera play starts with is shown";
    runOut();
    ASSERT_EQ(hud.mCameraPicture, 0);

    // Play changes between keys and the pointer: the camera is the same, no notice.
    static int32_t cursor[2] = {300, 200};
    InputHooks hooks{};
    hooks.desktopPointer = [](int32_t* x, int32_t* y) {
        *x = cursor[0], *y = cursor[1];
        return int32_t(1);
    };
    hooks.cursorPos = hooks.desktopPointer; // the window at the desktop's corner
    Input_SetHooks(&hooks);
    menus->FollowInputDevice();
    for (int round = 0; round < 2; ++round) {
        cursor[0] += 40;
        menus->FollowInputDevice();
        EXPECT_EQ(gControllerHighlightMode, 0);
        hud.Draw(0);
        EXPECT_EQ(hud.mCameraPicture, 0) << "after a pointer move";
        gKeyDown[0x20] = 1;
        gKeyDownPrev[0x20] = 0;
        menus->FollowInputDevice();
        gKeyDown[0x20] = 0;
        EXPECT_EQ(gControllerHighlightMode, 1);
        hud.Draw(0);
        EXPECT_EQ(hud.mCameraPicture, 0) << "after a key press";
    }
    Input_SetHooks(nullptr);

    // The next view, then the lock: each shows its plate (the locked ones follow the scrolling).
    players->NextCameraView(3);
    hud.Draw(0);
    const int view = players->GetCameraView(0);
    EXPECT_EQ(hud.mCameraPicture, 0x2111 + 2 * view);
    runOut();
    players->ToggleCameraLock();
    hud.Draw(0);
    const int mode = players->GetCameraMode(0);
    EXPECT_EQ(hud.mCameraPicture, (mode == 1 ? 0x2112 : 0x2111) + 2 * view);
    runOut();

    // With the ball in the plunger lane the camera key steps the plunger view's type.
    table->mCameraMode = 3;
    hud.Draw(0);
    runOut();
    players->NextCameraType();
    hud.Draw(0);
    EXPECT_EQ(hud.mCameraPicture, 0x2111 + 2 * players->GetCameraType(0)) << "the plunger view's type";
}

} // namespace table_hud_link_test
