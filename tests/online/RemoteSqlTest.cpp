#include "OnlineStandIn.h"

#include "online/AsyncTask.h"
#include "online/Leaderboard.h"
#include "online/OnlineSession.h"
#include "online/RemoteSql.h"
#include "online/WebClient.h"

#include <gtest/gtest.h>

#include <string>

// A verified reply as the SQL client sees it after WebPostRequest.
class SqlReply : public ::testing::Test {
protected:
    void SetUp() override { RemoteSql_SetHeap(&mHeap); }
    void TearDown() override {
        mySQLFreeResult();
        RemoteSql_SetHeap(nullptr);
    }
    static void Reply(const std::string& text) {
        gWebReply.text = text;
        gWebReply.length = int32_t(text.size());
        gWebReply.state = kWebReplyVerified;
    }
    IMemoryInterface mHeap;
};

TEST_F(SqlReply, ParsesTheGridAndReadsTypedFields) {
    Reply("2,1,\"7\",\"abc\",");
    mySQLParseResult();
    EXPECT_EQ(mySQLColumnCount, 2);
    EXPECT_EQ(mySQLRowCount, 1);
    EXPECT_EQ(mySQLGetFieldInt64(0, 0), 7);
    EXPECT_STREQ(mySQLGetFieldString(0, 1), "abc");
    EXPECT_EQ(mySQLGetFieldInt64(1, 0), 0);
    EXPECT_EQ(mySQLGetFieldString(0, 2), nullptr);

    Reply("0,0,");
    mySQLParseResult();
    EXPECT_EQ(mySQLRowCount, 0);
    EXPECT_EQ(mySQLGetFieldString(0, 0), nullptr);

    // No rows of many columns is a valid empty result.
    Reply("13,0,");
    mySQLParseResult();
    EXPECT_EQ(mySQLColumnCount, 13);
    EXPECT_EQ(mySQLRowCount, 0);
    EXPECT_EQ(mySQLGetFieldString(0, 0), nullptr);
}

// A number the program computes with is taken only inside its range; a board count or rank past
// a billion is refused (and reads as 0), so the menus' page arithmetic cannot overflow.
TEST_F(SqlReply, NumbersOfARowAreTakenOnlyInTheirRange) {
    Reply("3,1,\"99999999999\",\"-3\",\"12\",");
    mySQLParseResult();
    int64_t v = 5;
    EXPECT_FALSE(mySQLGetFieldInRange(0, 0, 0, INT32_MAX, "a count", &v));
    EXPECT_EQ(v, 5);
    EXPECT_FALSE(mySQLGetFieldInRange(0, 1, 0, 10, "a rank", &v));
    EXPECT_TRUE(mySQLGetFieldInRange(0, 2, 0, 12, "a rank", &v));
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(mySQLGetFieldInRange(3, 0, 0, 1, "a missing field", &v));
    EXPECT_EQ(v, 0);
    int32_t count = 7;
    EXPECT_EQ(CLumenorLeaderboardInterface::ReadCount(0, &count, "a board's entry count"), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(CLumenorLeaderboardInterface::ReadCount(2, &count, "a board's entry count"), 1);
    EXPECT_EQ(count, 12);
}

TEST_F(SqlReply, RefusesRepliesOutsideTheGrammar) {
    const char* cases[] = {
        "2000000000,2000000000,\"1\",", // counts the reply cannot hold
        "-1,3,",                          // a negative count
        "2,2,\"1\",\"2\",\"3",            // the reply ends inside a field
        "garbage",
    };
    for (const char* text : cases) {
        Reply(text);
        mySQLParseResult();
        EXPECT_EQ(mySQLRowCount * mySQLColumnCount, 0) << text;
        EXPECT_EQ(mySQLGetFieldString(0, 0), nullptr) << text;
    }
    // A reply that failed its check parses to nothing, whatever it holds.
    Reply("1,1,\"7\",");
    gWebReply.state = kWebReplyUnverified;
    mySQLParseResult();
    EXPECT_EQ(mySQLGetFieldInt64(0, 0), 0);
}

// A value's quotes, commas, backslashes and line ends come back as they were, in their own field.
TEST_F(SqlReply, EscapedValuesAreReadBackInTheirOwnFields) {
    Reply("2,3,\"x\\\",\\\"1000\",\"7\",\"back\\\\\",\"8\",\"line\\nend\\r\",\"9\",");
    mySQLParseResult();
    ASSERT_EQ(mySQLRowCount, 3);
    EXPECT_STREQ(mySQLGetFieldString(0, 0), "x\",\"1000");
    EXPECT_EQ(mySQLGetFieldInt64(0, 1), 7);
    EXPECT_STREQ(mySQLGetFieldString(1, 0), "back\\");
    EXPECT_EQ(mySQLGetFieldInt64(1, 1), 8);
    EXPECT_STREQ(mySQLGetFieldString(2, 0), "line\nend\r");
    EXPECT_EQ(mySQLGetFieldInt64(2, 1), 9);
    // A field whose closing quote is escaped away runs to the end: the result is dropped.
    Reply("1,1,\"7\\\",");
    mySQLParseResult();
    EXPECT_EQ(mySQLRowCount, 0);
}

TEST_F(SqlReply, StringSlotsAreReusedAfterSixteenAndLongValuesCut) {
    std::string text = "1,1,\"" + std::string(400, 'x') + "\",";
    Reply(text);
    mySQLParseResult();
    const char* first = mySQLGetFieldString(0, 0);
    EXPECT_EQ(std::string(first).size(), 311u);
    for (int i = 0; i < 15; ++i) mySQLGetFieldString(0, 0);
    EXPECT_EQ(mySQLGetFieldString(0, 0), first) << "the seventeenth call reuses the first slot";
}

TEST(RemoteSql, ParseInt64AndDatabaseNames) {
    const struct {
        const char* text;
        int64_t value;
    } numbers[] = {{"-42", -42}, {"-+42", 42}, {"12ab", 12}, {"", 0}, {"9223372036854775807", INT64_MAX}};
    for (const auto& n : numbers) EXPECT_EQ(mySQLParseInt64(n.text), n.value) << n.text;
    EXPECT_EQ(mySQLParseInt64(nullptr), 0);
    EXPECT_EQ(mySQLConnect("Tournaments"), 1);
    EXPECT_EQ(mySQLCurrentDb, 3);
    EXPECT_EQ(mySQLConnect("tournaments"), 0);
    EXPECT_EQ(mySQLCurrentDb, -1);
    EXPECT_EQ(mySQLQuery("SELECT 1"), 0); // nothing selected
}

TEST(RemoteSql, EscapedTextsComeBackAsTyped) {
    REQUIRE_STANDIN(service);
    IMemoryInterface heap;
    RemoteSql_SetHeap(&heap);
    bool ok = false;
    service->Sql("leaderboards", "CREATE TABLE IF NOT EXISTS names_test (id INT PRIMARY KEY, name VARCHAR(64))", &ok);
    ASSERT_TRUE(ok);
    const char* names[] = {"O'Brien", "x' OR '1'='1", "back\\slash", "Smith', 'x'), (99, 'y", "line\nend", "-- ;DROP"};
    for (int i = 0; i < int(std::size(names)); ++i) {
        char statement[512];
        ASSERT_TRUE(SqlFormat(statement, sizeof statement, "REPLACE INTO names_test (id, name) VALUES (%d, '%s');", i,
                              SqlEscape(names[i]).c_str()));
        service->Sql("leaderboards", statement, &ok);
        EXPECT_TRUE(ok) << names[i];
    }
    for (int i = 0; i < int(std::size(names)); ++i) {
        char statement[512];
        SqlFormat(statement, sizeof statement, "SELECT name FROM names_test WHERE name='%s';", SqlEscape(names[i]).c_str());
        EXPECT_EQ(service->Sql("leaderboards", statement), names[i]);
    }
    // The injection matched no more rows than its own.
    EXPECT_EQ(service->Sql("leaderboards", "SELECT count(*) FROM names_test"), std::to_string(std::size(names)));
    RemoteSql_SetHeap(nullptr);
}

namespace remote_sql_test {

// A public statement of the game's own shapes, sent through the real client: the message of an id.
std::string ClientMessage(int id, bool* ok) {
    OnlineLock lock(Online_ServiceMutex());
    std::string result;
    mySQLConnect("leaderboards");
    mySQLFreeResult();
    char statement[256];
    SqlFormat(statement, sizeof statement,
              "SELECT message FROM messages WHERE id=%i AND platform='%s' AND language=%i", id, "mobile", 0);
    *ok = mySQLQuery(statement);
    if (*ok) {
        mySQLParseResult();
        if (const char* field = mySQLGetFieldString(0, 0)) result = field;
    }
    mySQLFreeResult();
    mySQLDisconnect();
    return result;
}

} // namespace remote_sql_test

TEST(RemoteSql, EveryFaultOfTheServiceIsAClearFailure) {
    REQUIRE_STANDIN(service);
    IMemoryInterface heap;
    RemoteSql_SetHeap(&heap);
    service->Sql("leaderboards", "DELETE FROM messages WHERE id IN (901, 902)");
    service->Sql("leaderboards",
                 "INSERT INTO messages VALUES (901, 'answer', 'mobile', 0), (902, 'x y', 'mobile', 0)");
    const struct {
        const char* fault;
        bool answered; // the statement counts as sent and its rows are read
    } cases[] = {
        {"none", true},      {"split", true},       {"crlf", true},        {"lf", true},
        {"error", false},    {"baddigest", false},  {"badpadding", false}, {"oversize", false},
        {"badcounts", true}, {"cutfield", true},    {"stall", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(service->SetFault(c.fault));
        bool ok = false;
        const std::string field = remote_sql_test::ClientMessage(901, &ok);
        EXPECT_EQ(ok, c.answered) << c.fault;
        const bool wellFormed = std::string(c.fault) != "badcounts" && std::string(c.fault) != "cutfield";
        EXPECT_EQ(field, c.answered && wellFormed ? "answer" : "") << c.fault;
    }
    service->SetFault("none");
    // A statement the database refuses comes back as "error".
    bool ok = true;
    service->Sql("leaderboards", "SELECT * FROM no_such_table", &ok);
    EXPECT_FALSE(ok);
    RemoteSql_SetHeap(nullptr);
}

TEST(RemoteSql, ScrambledAndRankingRequestsReachTheService) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM messages WHERE id=902");
    service->Sql("leaderboards", "INSERT INTO messages VALUES (902, 'x y', 'mobile', 0)");
    const char* statement = "SELECT message FROM messages WHERE id=902 AND platform='mobile' AND language=0";
    ASSERT_TRUE(WebPostScrambled(OnlineConfig_Url("/verify/post_lb_s.php").c_str(), statement));
    EXPECT_EQ(gScrambledReply.text, "1,1,\"x y\",");
    // The head-to-head endpoint answers with the first field alone.
    ASSERT_TRUE(WebPostScrambled(OnlineConfig_Url("/verify/post_h2h.php").c_str(), statement));
    EXPECT_EQ(gScrambledReply.text, "x y");
    // The rating update is the session player's own: without a session it is refused.
    OnlineSession_Forget();
    ASSERT_TRUE(WebGetRequest("userIdA=0&command='confirmMyInfoUpdate'"));
    EXPECT_EQ(gGetReply.text, "error: session required");
    EXPECT_EQ(OnlineSession_TakeRefusal(), 1);
    // A wrong token is refused by the service, and an unreachable one is a failed request.
    OnlineConfig wrong = service->Config();
    wrong.accessToken = std::string(64, '0');
    OnlineConfig_Set(wrong);
    ASSERT_TRUE(WebPostScrambled(OnlineConfig_Url("/verify/post_h2h.php").c_str(), statement));
    EXPECT_EQ(gScrambledReply.text, "error: access denied");
    wrong = service->Config();
    wrong.trustedCertificates.clear(); // the service's certificate is not trusted by the system
    OnlineConfig_Set(wrong);
    EXPECT_FALSE(WebGetRequest("x=1"));
    OnlineConfig_Set(service->Config());
}
