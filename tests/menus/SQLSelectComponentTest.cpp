// The SQL select component: its query goes to the leaderboard worker while frames go on; without
// a connection it shows "no connection"; its text is remembered for the next component of its
// name; a component that goes during its wait is not touched afterwards.

#include "ComponentTestSupport.h"

#include "menus/MenuLeaderboard.h"
#include "menus/components/GUISQLSelectComponent.h"

namespace sql_select_component_test {

using namespace component_test;
using menu_test::gMenuRec;
using menu_test::Label;

// A leaderboard that answers at once on the caller's thread, with a set answer.
class FakeLeaderboard : public IMenuLeaderboard {
public:
    int QueueTask(Task task) override {
        if (busy || !task) return 0;
        ++queued;
        task();
        return 1;
    }
    int IsRequestDone() override { return waitFrames-- <= 0; }
    int SelectFirstField(const char* statement, char* out, int outSize) override {
        statements.emplace_back(statement);
        std::snprintf(out, size_t(outSize), "%s", field.c_str());
        return answer;
    }
    int busy = 0, queued = 0, waitFrames = 0, answer = kAnswered;
    std::string field = "42";
    std::vector<std::string> statements;
};

class SQLSelectTest : public ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        gSQLSelectCache.clear();
        gSQLSelectCancelled = 0;
        gSQLResultText[0] = '\0';
        MenuLeaderboard_Set(&mFake);
    }
    void TearDown() override {
        MenuLeaderboard_Set(nullptr);
        gCursor.onFrame = nullptr;
        ComponentTest::TearDown();
    }
    std::unique_ptr<GUIComponentScreen> Make(const std::string& name, const std::string& query = "SELECT 1") {
        auto s = Build(
            ScreenAt("S", 0, 0, 400, 100,
                     Component("GUISQLSelectComponent", name, {{"mSQLQuery", query}}, Label("Answer"))));
        s->LoadResources();
        return s;
    }
    static std::string Shown(GUIComponentScreen* s) { return s->GetChild(0)->GetText(); }

    FakeLeaderboard mFake;
};

TEST_F(SQLSelectTest, WithoutAConnectionTheTextSaysSoAndTheProgramKeepsRunning) {
    MenuLeaderboard_Set(MenuLeaderboard_StandIn());
    auto s = Make("Players");
    s->Update();
    EXPECT_EQ(Shown(s.get()), kSQLNoConnectionText);
    auto* c = static_cast<GUISQLSelectComponent*>(s->mComponents[0]);
    EXPECT_EQ(c->mDone, 1);
    EXPECT_EQ(c->mBusy, 0);
    ASSERT_FALSE(gMenuRec.console.empty());
    // The stand-in's worker stays usable for the next query.
    auto t = Make("Games");
    t->Update();
    EXPECT_EQ(Shown(t.get()), kSQLNoConnectionText);
}

TEST_F(SQLSelectTest, TheAnswerIsShownAfterFramesRanAndTheQueryGoesAsWritten) {
    mFake.waitFrames = 3;
    auto s = Make("Players", "SELECT COUNT(*) FROM players WHERE name LIKE '100%'");
    s->Update();
    EXPECT_EQ(Shown(s.get()), "42");
    EXPECT_EQ(gCursor.frames, 3) << "the program drew frames while it waited";
    ASSERT_EQ(mFake.statements.size(), 1u);
    EXPECT_EQ(mFake.statements[0], "SELECT COUNT(*) FROM players WHERE name LIKE '100%'");
    s->Update();
    EXPECT_EQ(mFake.queued, 1) << "one query per component";
    // An empty answer shows an empty text, not the answer of an earlier query.
    mFake.answer = IMenuLeaderboard::kEmptyAnswer;
    auto t = Make("Other");
    t->Update();
    EXPECT_EQ(Shown(t.get()), "");
}

TEST_F(SQLSelectTest, TheTextIsRememberedForTheNextVisitOnce) {
    auto s = Make("Players");
    s->Update();
    s.reset();
    mFake.field = "43";
    auto again = Make("Players");
    again->Update();
    EXPECT_EQ(Shown(again.get()), "42") << "remembered, without a query";
    EXPECT_EQ(mFake.queued, 1);
    EXPECT_TRUE(gSQLSelectCache.empty());
    again.reset();
    EXPECT_EQ(gSQLSelectCache["Players"], "42") << "the second visit leaves its text in turn";
    // A component that went makes the next query that finishes fail once; it asks again.
    gSQLSelectCache.clear();
    auto third = Make("Players");
    third->Update();
    EXPECT_EQ(Shown(third.get()), "");
    third->Update();
    EXPECT_EQ(Shown(third.get()), "43");
    third.reset();
    gSQLSelectCache.clear();
    gSQLSelectCancelled = 0;

    // Of two components of one name that go one after the other, the first is remembered.
    auto first = Make("Players");
    auto second = Make("Players");
    mFake.field = "42";
    first->Update();
    mFake.field = "44";
    second->Update();
    EXPECT_EQ(Shown(second.get()), "44");
    first.reset();
    second.reset();
    ASSERT_EQ(gSQLSelectCache.count("Players"), 1u);
    EXPECT_EQ(gSQLSelectCache["Players"], "42");
}

TEST_F(SQLSelectTest, BusyOrMissingServicesAndAComponentGoneDuringItsWait) {
    mFake.busy = 1;
    auto s = Make("Players");
    s->Update();
    EXPECT_EQ(Shown(s.get()), "");
    mFake.busy = 0;
    s->Update();
    EXPECT_EQ(Shown(s.get()), "42") << "tried again at the next update";

    // Without the application object a component never asks.
    gCursor.hasApplication = 0;
    auto t = Make("Other");
    t->Update();
    t->Update();
    EXPECT_EQ(mFake.queued, 1);
    gCursor.hasApplication = 1;

    // A component deleted by a frame run during its own wait is left alone afterwards.
    static std::unique_ptr<GUIComponentScreen> doomed;
    doomed = Make("Doomed");
    mFake.waitFrames = 2;
    gCursor.onFrame = [] { doomed.reset(); };
    doomed->Update();
    EXPECT_EQ(doomed, nullptr);
    EXPECT_EQ(gSQLSelectCancelled, 0) << "read and cleared after the wait";
}

} // namespace sql_select_component_test
