// The menu state machine on headless UI files: the changes, the history, going back, the
// play-table sound and the menu sounds.

#include "MenuTestSupport.h"

#include "menus/MenuSave.h"
#include "menus/ScreenRestTrace.h"
#include "menus/screens/GenericOverlay.h"
#include "menus/TableCatalogue.h"
#include "table/CPBTable.h"
#include "platform/DrawRecord.h"
#include "platform/FrameTiming.h"
#include "platform/KeyboardMouse.h"

#include <initializer_list>

namespace menu_manager_test {

using namespace menu_test;
using testing::ElementsAre;

class MenuManagerTest : public MenuTest {};

TEST_F(MenuManagerTest, TheTitleLeadsToTheMainMenuAndFromItToTheTableSelect) {
    CMenuManager* menus = Start();
    ToMainMenu();
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_MAIN_MENU);
    // The title was closed and the main menu opened as the root: nothing to go back to.
    EXPECT_THAT(gMenuRec.Screens(), ElementsAre("8007", "8160"));
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(GUIManager::Instance()->mUICount, 1);
    EXPECT_EQ(menus->mFrontEndMode, kFrontEndMainMenu);

    Press("MMStartMyTableSelectCB");
    Step();
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_TABLE_SELECT);
    EXPECT_EQ(menus->mFrontEndMode, kFrontEndTableSelect);
    // Opened afresh on top of the main menu, which stays below it hidden.
    EXPECT_THAT(History(), ElementsAre(MENU_TYPE_MAIN_MENU));
    ASSERT_EQ(GUIManager::Instance()->mUICount, 2);
    EXPECT_STREQ(GUIManager::Instance()->mUIStack[0]->mName, "S8160");
    EXPECT_FALSE(GUIManager::Instance()->mUIStack[0]->mVisible);
    EXPECT_STREQ(menus->mCurrentUI->mName, "S8164");

    // Back: the kept main menu shows again, without being built anew.
    menus->BackToPrevMenu();
    Step();
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_MAIN_MENU);
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(GUIManager::Instance()->mUICount, 1);
    EXPECT_TRUE(menus->mCurrentUI->mVisible);
    EXPECT_EQ(gMenuRec.Screens().size(), 4u) << "main menu, table select, main menu again, table select";
}

TEST_F(MenuManagerTest, LeavingPlayReturnsToTheMenuTheTableWasChosenFrom) {
    CMenuManager* menus = Start();
    ToMainMenu();
    Go(MENU_TYPE_TABLE_SELECT);
    // Play ends: the GUI manager leaves its table state, removes every UI and returns to the
    // menus, which open the table select again on top of the main menu.
    menus->mCurrentState = menus->mNextState = MENU_TYPE_PLAY_TABLE;
    GUIManager* gui = GUIManager::Instance();
    gui->mCurrentState = 0;
    gui->SetNextState(1);
    Step();
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_TABLE_SELECT);
    EXPECT_THAT(History(), ElementsAre(MENU_TYPE_MAIN_MENU));
    ASSERT_EQ(gui->mUICount, 2);
    EXPECT_EQ(menus->mCurrentUI, gui->GetTopUI());
    EXPECT_STREQ(menus->mCurrentUI->mName, "S8164");
}

TEST_F(MenuManagerTest, OneChangePerUpdateAndNoneForTheCurrentMenu) {
    CMenuManager* menus = Start();
    ToMainMenu();
    const size_t screens = gMenuRec.Screens().size();
    Go(MENU_TYPE_MAIN_MENU);
    EXPECT_EQ(gMenuRec.Screens().size(), screens);

    // Two requests before an update: the last one wins, and only at the update.
    menus->SetNextState(MENU_TYPE_CREDITS);
    menus->SetNextState(MENU_TYPE_EXTRAS);
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_MAIN_MENU);
    Step();
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_EXTRAS);
    EXPECT_EQ(gMenuRec.Screens().back(), "8037");
    EXPECT_THAT(History(), ElementsAre(MENU_TYPE_MAIN_MENU));
}

TEST_F(MenuManagerTest, AFullHistoryHoldsTheRequestUntilThePlayerGoesBack) {
    CMenuManager* menus = Start();
    ToMainMenu();
    for (int32_t& entry : menus->mHistory) entry = MENU_TYPE_CREDITS;
    menus->mHistoryCount = CMenuManager::kHistorySize;
    menus->SetNextState(MENU_TYPE_EXTRAS);
    Step(3);
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_MAIN_MENU);
    EXPECT_EQ(menus->mNextState, MENU_TYPE_EXTRAS) << "the request stays pending";

    menus->mHistoryCount = 3;
    Step();
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_EXTRAS);
    EXPECT_EQ(menus->mHistoryCount, 4);
}

TEST_F(MenuManagerTest, GoingBackFromThePlayerTurnOverTheNameEntryPopsBoth) {
    CMenuManager* menus = Start();
    ToMainMenu();
    gCurrentTable = new CPBTable(5);
    Go(MENU_TYPE_EXTRAS);
    Go(MENU_TYPE_GAME_OVER_SCORES);
    Go(MENU_TYPE_ENTER_NAME);
    Go(MENU_TYPE_PLAYER_TURN);
    EXPECT_THAT(History(), ElementsAre(MENU_TYPE_MAIN_MENU, MENU_TYPE_EXTRAS, MENU_TYPE_GAME_OVER_SCORES,
                                       MENU_TYPE_ENTER_NAME));
    const int uis = GUIManager::Instance()->mUICount;
    menus->BackToPrevMenu();
    EXPECT_EQ(menus->mNextState, MENU_TYPE_GAME_OVER_SCORES);
    Step();
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_GAME_OVER_SCORES);
    EXPECT_THAT(History(), ElementsAre(MENU_TYPE_MAIN_MENU, MENU_TYPE_EXTRAS));
    EXPECT_EQ(GUIManager::Instance()->mUICount, uis - 2);
    EXPECT_STREQ(menus->mCurrentUI->mName, "S8077");
}

TEST_F(MenuManagerTest, TheNameEntryNeedsATable) {
    CMenuManager* menus = Start();
    ToMainMenu();
    const size_t screens = gMenuRec.Screens().size();
    Go(MENU_TYPE_ENTER_NAME);
    // Refused: no screen, no history entry, yet it is the current menu.
    EXPECT_EQ(gMenuRec.Screens().size(), screens);
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_ENTER_NAME);
}

TEST_F(MenuManagerTest, BackWithoutHistoryDoesNothingAndBackFromTheLoginReopensTheMenuBelow) {
    CMenuManager* menus = Start();
    ToMainMenu();
    menus->BackToPrevMenu();
    EXPECT_EQ(menus->mNextState, MENU_TYPE_MAIN_MENU);
    EXPECT_EQ(menus->mGoingBack, 0);

    Go(MENU_TYPE_EXTRAS);
    Go(MENU_TYPE_LOGIN);
    EXPECT_THAT(History(), ElementsAre(MENU_TYPE_MAIN_MENU, MENU_TYPE_EXTRAS));
    const size_t screens = gMenuRec.Screens().size();
    menus->BackToPrevMenu();
    Step();
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_EXTRAS);
    // The login screen stays; the extras screen is built anew over it, with no new entry.
    EXPECT_EQ(gMenuRec.Screens().size(), screens + 1);
    EXPECT_THAT(History(), ElementsAre(MENU_TYPE_MAIN_MENU, MENU_TYPE_EXTRAS));
    EXPECT_EQ(menus->mGoingBack, 0);
}

TEST_F(MenuManagerTest, ReopeningTheOptionsReturnsToTheMainMenuFirst) {
    CMenuManager* menus = Start();
    ToMainMenu();
    Go(MENU_TYPE_OPTIONS);
    EXPECT_THAT(History(), ElementsAre(MENU_TYPE_MAIN_MENU));
    // The options requested while they are open.
    menus->SetNextState(MENU_TYPE_OPTIONS);
    menus->ChangeState();
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_OPTIONS);
    EXPECT_THAT(History(), ElementsAre(MENU_TYPE_MAIN_MENU));
    ASSERT_EQ(GUIManager::Instance()->mUICount, 2);
    EXPECT_STREQ(GUIManager::Instance()->mUIStack[0]->mName, "S8160");
    EXPECT_STREQ(GUIManager::Instance()->mUIStack[1]->mName, "S8013");
}

TEST_F(MenuManagerTest, PortraitOpensTheNextResource) {
    mScreens[8008] = TitleScreen();
    CMenuManager* menus = Start();
    GuiPlatformHooks h{};
    h.screenIsLandscape = [] { return 0; };
    GuiPlatform_SetHooks(&h);
    ToMainMenu();
    Go(MENU_TYPE_EXTRAS);
    EXPECT_THAT(gMenuRec.Screens(), ElementsAre("8008", "8161", "8038"));
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_EXTRAS);
}

TEST_F(MenuManagerTest, AFullStackRefusesTheScreenAndDoesNotRecordIt) {
    CMenuManager* menus = Start();
    ToMainMenu();
    GUIManager* gui = GUIManager::Instance();
    while (gui->mUICount < GUIManager::kMaxUIs) gui->PushUI(new TestUI());
    Go(MENU_TYPE_EXTRAS);
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_EXTRAS) << "the menu is current all the same";
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(gui->mUICount, GUIManager::kMaxUIs);
    EXPECT_EQ(menus->mCurrentUI, gui->GetTopUI());
}

TEST_F(MenuManagerTest, TheTableMenuWaitsForThePlayTableSound) {
    CMenuManager* menus = Start();
    ToMainMenu();
    Go(MENU_TYPE_TABLE_SELECT);
    GUIUserInterface* select = menus->mCurrentUI;
    gCurrentTableId = 11;
    menus->SetNextState(MENU_TYPE_TABLE_MENU);
    Step(3);
    // The select screen stays, visible and inactive, while the default play-table sound plays.
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_TABLE_SELECT);
    EXPECT_EQ(menus->mCurrentUI, select);
    EXPECT_TRUE(select->mVisible);
    EXPECT_FALSE(select->mActive);
    ASSERT_EQ(gMenuRec.effects.size(), 1u);
    EXPECT_EQ(gMenuRec.effects[0], CMenuManager::kDefaultPlayTableSound);

    // The sound ends: the menus close and the table menu is prepared, which loads the table.
    // Table 11 has no class: the load fails, and the table select comes back and says why.
    gMenuRec.effectDone(0);
    Step();
    EXPECT_EQ(Save_GetLastPlayedTable(), 11);
    EXPECT_EQ(menus->mNextState, MENU_TYPE_TABLE_SELECT);
    EXPECT_EQ(gCurrentTable, nullptr);
    Step(4);
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_GENERIC_OVERLAY);
    EXPECT_EQ(History(), (std::vector<int>{MENU_TYPE_MAIN_MENU, MENU_TYPE_TABLE_SELECT}));
    EXPECT_STREQ(gGenericOverlay.mainText, "Stourvale is not available yet: its table class "
                                           "CPBTableStourvale is not built, so no files of yours "
                                           "can make it playable.");
    gGenericOverlay.cont.CallPress();
    Step();
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_TABLE_SELECT);
    EXPECT_EQ(gCurrentTableId, 11) << "the table stays chosen";
}

// The wait holds while the effect voice plays the sound, not until its end is told: the sound
// stopped without its notice (every sound stopped meanwhile), or another sound put on the voice,
// lets the table menu come on the next frame.
class PlayTableSoundGoneTest : public MenuTest, public testing::WithParamInterface<RSID> {};

TEST_P(PlayTableSoundGoneTest, EndsTheWaitWithoutItsNotice) {
    CMenuManager* menus = Start();
    ToMainMenu();
    Go(MENU_TYPE_TABLE_SELECT);
    gCurrentTableId = 11;
    menus->SetNextState(MENU_TYPE_TABLE_MENU);
    Step(3);
    ASSERT_EQ(menus->mPlayTableSoundPhase, 1) << "waiting while the sound plays";
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_TABLE_SELECT);
    gMenuRec.effectPlaying = GetParam(); // and the notice of its end never comes
    Step();
    EXPECT_EQ(menus->mPlayTableSoundPhase, 0);
    EXPECT_EQ(Save_GetLastPlayedTable(), 11) << "the table menu was prepared";
}

INSTANTIATE_TEST_SUITE_P(StoppedOrReplaced, PlayTableSoundGoneTest, testing::Values(RSID(0), RSID(0x1234)));

TEST_F(MenuManagerTest, APlayTableSoundThatCannotPlayDoesNotHoldTheMenusForever) {
    CMenuManager* menus = Start();
    ToMainMenu();
    Go(MENU_TYPE_TABLE_SELECT);
    gMenuRec.effectStarts = 0;
    gCurrentTableId = 11;
    menus->SetNextState(MENU_TYPE_TABLE_MENU);
    Step(3);
    // The table menu was prepared at once (its load failed: no class is built for the table).
    EXPECT_EQ(menus->mPlayTableSoundPhase, 0);
    EXPECT_EQ(Save_GetLastPlayedTable(), 11);
}

TEST_F(MenuManagerTest, MenuMusicSlots) {
    CMenuManager* menus = Start();
    EXPECT_EQ(menus->PlayMusic(5), 0);
    EXPECT_EQ(menus->PlayMusic(-1), 1);
    EXPECT_TRUE(gMenuRec.ambient.empty());

    menus->mMainMenuMusic = 0x1234;
    menus->PlayMusic(0);
    ASSERT_EQ(gMenuRec.ambient.size(), 1u);
    EXPECT_EQ(menus->mPlayingMusic, RSID(0x1234));
    // The same music, still playing, is not started again; once it stopped it is.
    gMenuRec.ambientPlaying = 1;
    menus->PlayMusic(0);
    EXPECT_EQ(gMenuRec.ambient.size(), 1u);
    gMenuRec.ambientPlaying = 0;
    menus->PlayMusic(0);
    EXPECT_EQ(gMenuRec.ambient.size(), 2u);
}

TEST_F(MenuManagerTest, SoundsThatCannotLoadFallBackToTheSetOfTable11) {
    CMenuManager* menus = Start();
    mDir.Write("one", "1");
    // Table 11's set in package 2011: entries 64, 39 and 78.
    std::string manifest = "first 2011\npackage\n";
    for (int i = 0; i <= 78; ++i) manifest += " entry 1 0 one\n";
    Open("t11.rez", manifest + "end\n");
    menus->SetMusicTable(12);
    EXPECT_EQ(menus->mMusicTable, 12);
    EXPECT_EQ(menus->mMainMenuMusic, GetTableSoundSet(11).mainMenuMusic);
    EXPECT_EQ(menus->mPlayTableSound, GetTableSoundSet(11).playTableSound);
    // The same table again changes nothing; releasing stops the sounds and forgets them.
    const int stops = gMenuRec.stopAll;
    menus->SetMusicTable(12);
    EXPECT_EQ(gMenuRec.stopAll, stops);
    menus->ReleaseMusic(1);
    EXPECT_EQ(menus->mMainMenuMusic, 0);
    EXPECT_EQ(menus->mMusicTable, 0);
}

TEST_F(MenuManagerTest, TransitionEases) {
    EXPECT_FLOAT_EQ(TransitionEase(10, 20, 0.5f, 0), 15.0f);
    EXPECT_FLOAT_EQ(TransitionEase(0, 1, 1.0f, 12), 1.0f);
    EXPECT_FLOAT_EQ(TransitionEase(0, 1, 0.0f, 13), 0.0f);
    EXPECT_FLOAT_EQ(TransitionEase(0, 1, 1.0f, 14), 0.0f);
}

// The screens' rest that the tests which play the program wait for (menus/ScreenRestTrace.h): a
// frame is at rest when the screen on show, with no change of menu asked for, draws what the frame
// before it drew with the same input; the table's drawing before the screens' does not count.
namespace screen_rest {

// One frame: the table's quad (moving), then the screens' quads at x.
void Frame(float tableX, std::initializer_list<float> screenX) {
    const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1}, colour[4] = {1, 1, 1, 1};
    DrawRecord_MainFrame(true);
    auto quad = [&](float x0) {
        const float x[4] = {x0, x0 + 10, x0 + 10, x0}, y[4] = {0, 0, 10, 10};
        DrawRecord_Quad(0, x, y, u, v, colour, nullptr);
    };
    quad(tableX);
    ScreenRestTrace_GuiBegins();
    for (float x : screenX) quad(x);
    ScreenRestTrace_GuiDrawn();
    DrawRecord_MainFrame(false);
    ScreenRestTrace_FrameShown();
}

} // namespace screen_rest

TEST_F(MenuManagerTest, AScreenIsAtRestOnceTwoFramesDrawItAlikeWithNoChangeOrInputBetween) {
    using screen_rest::Frame;
    DrawRecord record;
    DrawRecord_Attach(&record);
    ScreenRestTrace_Follow();
    Start();
    ToMainMenu();
    ASSERT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_MAIN_MENU);
    Frame(0, {100, 200});
    Frame(5, {100, 200});
    EXPECT_EQ(ScreenRestTrace_MenuAtRest(), MENU_TYPE_MAIN_MENU) << "the table's drawing counted";
    Frame(10, {100, 210}); // a glide
    EXPECT_EQ(ScreenRestTrace_MenuAtRest(), -1);
    Frame(15, {100, 210});
    EXPECT_EQ(ScreenRestTrace_MenuAtRest(), MENU_TYPE_MAIN_MENU);
    // A change of menu asked for: no rest until it is carried out, whatever is drawn.
    CMenuManager::Instance()->SetNextState(MENU_TYPE_OPTIONS);
    Frame(20, {100, 210});
    EXPECT_EQ(ScreenRestTrace_MenuAtRest(), -1);
    Step();
    Frame(25, {100, 210});
    EXPECT_EQ(ScreenRestTrace_MenuAtRest(), -1) << "the first frame of the new menu";
    Frame(30, {100, 210});
    EXPECT_EQ(ScreenRestTrace_MenuAtRest(), MENU_TYPE_OPTIONS);
    // The pointer moved (as the menus' update saw it): the frame after it is no rest, drawn alike
    // or not; the next one is.
    gPointerPos[0] += 7;
    ScreenRestTrace_FrameShown();
    Frame(35, {100, 210});
    EXPECT_EQ(ScreenRestTrace_MenuAtRest(), -1);
    Frame(40, {100, 210});
    EXPECT_EQ(ScreenRestTrace_MenuAtRest(), MENU_TYPE_OPTIONS);
    gPointerPos[0] -= 7;
    ScreenRestTrace_FrameShown();
    Frame(45, {100, 210});
    Frame(50, {100, 210});
    ASSERT_EQ(ScreenRestTrace_MenuAtRest(), MENU_TYPE_OPTIONS);
    // A turn of the wheel taken (a list that glides only from the next step on): likewise.
    Pointer_AddWheel(-120);
    Pointer_TakeWheel();
    Frame(55, {100, 210});
    EXPECT_EQ(ScreenRestTrace_MenuAtRest(), -1) << "the wheel's turn";
    Frame(60, {100, 210});
    EXPECT_EQ(ScreenRestTrace_MenuAtRest(), MENU_TYPE_OPTIONS);
    DrawRecord_Attach(nullptr);
}

// A frame the run loop may leave undrawn (CMenuManager::FrameWouldRepeat): only while the screen
// rests as the last two frames drew it, over a background that has moved less than the tolerance;
// any change of the screens' controls, the input or the pointer, the background's drift and a
// long enough wait each ask for a frame at once, before one is drawn.
namespace quiet_frames {

int64_t gNowUs = 0;

// One drawn frame, as the program draws it: the background's quad, the screens', the frame counted
// as it goes out, then the menus' update.
void Drawn() {
    const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1}, colour[4] = {1, 1, 1, 1};
    auto quad = [&](float x0) {
        const float x[4] = {x0, x0 + 10, x0 + 10, x0}, y[4] = {0, 0, 10, 10};
        DrawRecord_Quad(0, x, y, u, v, colour, nullptr);
    };
    DrawRecord_MainFrame(true);
    quad(float(gDrawnFrames)); // the background, moving
    ScreenRestTrace_GuiBegins();
    quad(100), quad(200);
    ScreenRestTrace_GuiDrawn();
    DrawRecord_MainFrame(false);
    ++gDrawnFrames;
    ScreenRestTrace_FrameShown();
}

} // namespace quiet_frames

TEST_F(MenuManagerTest, AFrameIsLeftUndrawnOnlyWhileNothingItWouldShowHasChanged) {
    using quiet_frames::Drawn;
    using quiet_frames::gNowUs;
    const TimingClock clock{[] { return gNowUs; }, nullptr, nullptr};
    FrameTiming_SetClock(&clock);
    gNowUs = 5000000;
    DrawRecord record;
    DrawRecord_Attach(&record);
    ScreenRestTrace_Follow();
    CMenuManager* menus = Start();
    ToMainMenu();
    ASSERT_EQ(menus->mCurrentState, MENU_TYPE_MAIN_MENU);
    ASSERT_TRUE(menus->mBackgroundActive);
    const float tolerance = 1.0f;
    auto quiet = [&] { return menus->FrameWouldRepeat(gNowUs, tolerance); };
    Drawn();
    EXPECT_FALSE(quiet()) << "one frame says nothing of a rest";
    Drawn();
    EXPECT_TRUE(quiet());
    // A control changed by the update (no frame drawn since): drawn at once; once drawn and drawn
    // alike again, quiet again.
    GUIControlBase* control = menus->mCurrentUI;
    control->mHighlighted ^= 1;
    EXPECT_FALSE(quiet()) << "a changed screen must be drawn the same pass";
    Drawn();
    EXPECT_FALSE(quiet()) << "the frame that showed the change is no rest yet";
    Drawn();
    EXPECT_TRUE(quiet());
    // The pointer moved.
    gPointerPos[0] += 3;
    EXPECT_FALSE(quiet());
    ScreenRestTrace_FrameShown();
    Drawn();
    Drawn();
    EXPECT_TRUE(quiet());
    // The background drifts: quiet while it moved less than the tolerance.
    GUIGraphic& background = menus->mBackground;
    background.SetPanning(1, 0, 0);
    background.mPanRadius = 40;
    background.mPanDrift0 = 0.8f;
    background.mPanDrift1 = 0.3f;
    background.Render();
    EXPECT_TRUE(quiet());
    int passes = 0;
    for (; quiet() && passes < 100; ++passes) gNowUs += 1000000 / 60;
    EXPECT_GE(passes, 2) << "the drift of one pass is less than the tolerance";
    EXPECT_LT(passes, 100);
    EXPECT_GE(background.PanMoveAt(gNowUs), tolerance);
    EXPECT_TRUE(menus->FrameWouldRepeat(gNowUs, tolerance, true)) << "the drift over its share asks for none";
    background.Render();
    Drawn();
    EXPECT_TRUE(quiet());
    background.SetPanning(0, -1, -1);
    // Never longer than the longest quiet time.
    gNowUs += CMenuManager::kLongestQuietUs;
    EXPECT_FALSE(quiet());
    // Over the share the longest wait is longer, but it ends too.
    EXPECT_TRUE(menus->FrameWouldRepeat(gNowUs, tolerance, true));
    gNowUs += CMenuManager::kLongestShareWaitUs - CMenuManager::kLongestQuietUs;
    EXPECT_FALSE(menus->FrameWouldRepeat(gNowUs, tolerance, true));
    // Input still asks for a frame at once.
    gPointerPos[1] += 2;
    EXPECT_FALSE(menus->FrameWouldRepeat(gNowUs - CMenuManager::kLongestQuietUs, tolerance, true));
    gPointerPos[1] -= 2;
    Drawn();
    EXPECT_TRUE(quiet());
    // A change of menu asked for.
    menus->SetNextState(MENU_TYPE_OPTIONS);
    EXPECT_FALSE(quiet());
    gPointerPos[0] -= 3;
    DrawRecord_Attach(nullptr);
    FrameTiming_SetClock(nullptr);
}

} // namespace menu_manager_test
