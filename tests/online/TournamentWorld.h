/*
 * Sets up and takes down the shared state a tournament test needs. The constructor registers its
 * own leaderboard interface as the global instance, resets the singleton manager, empties the
 * tables and logs the player in; the destructor undoes the registrations once no request is
 * running. Tests then add rows with Running and work through tm.
 */
#pragma once

// The online tests' tournament service: a leaderboard interface (the tournament asks it whether
// the service is online), the player's account and clean tournament tables.

#include "OnlineStandIn.h"

#include "online/Leaderboard.h"
#include "online/OnlineRequests.h"
#include "online/OnlineSession.h"
#include "online/RemoteSql.h"
#include "online/TournamentManager.h"
#include "table/TableGlobals.h"

#include <gtest/gtest.h>

#include <string>

namespace tournament_test {

inline int64_t gPlayer = 5001;
// Handed over as a function, so the id follows gPlayer whenever it is asked for.
inline int64_t Player() {
    return gPlayer;
}

struct TournamentWorld {
    explicit TournamentWorld(OnlineStandIn* s) : service(s) {
        Leaderboard_SetUserIdSource(Player);
        lb.InitBoardTable();
        Leaderboard_SetInstance(&lb);
        // Remote queries use the heap inside lb, so lb must outlive each request.
        RemoteSql_SetHeap(&lb.mOnlineHeap);
        tm = TournamentManager::GetInstance();
        tm->Reset();
        for (const char* table : {"Tournament", "TournamentEntries", "TournamentInvites",
                                  "TournamentOverallStandings", "TournamentOverallStandingsHistory"})
            service->Sql("Tournaments", (std::string("DELETE FROM ") + table).c_str());
        service->Sql("leaderboards", "DELETE FROM VESK_Tournaments.Tournament");
        service->Sql("leaderboards", "DELETE FROM users");
        service->Sql("leaderboards", "DELETE FROM messages");
        // The doubled quote is SQL's way to write O'Brien.
        service->Sql("leaderboards", "INSERT INTO users (userid, name, email, tournamentTier) VALUES "
                                     "(5001, 'O''Brien', 'ob@example.com', 0)");
        // Googletest's ASSERT macros return from the function, which a constructor does not allow,
        // so this is an EXPECT.
        EXPECT_TRUE(service->LogIn(gPlayer));
    }
    ~TournamentWorld() {
        OnlineJobs_Finish(); // the requests on their way end before the interface they use
        OnlineSession_Forget();
        tm->Reset();
        Leaderboard_SetInstance(nullptr);
        Leaderboard_SetUserIdSource(nullptr);
        gGameMode = 0;
        gCurrentTableId = 0;
    }
    // Both strings are pasted into the statement as they are, so text values bring their own SQL
    // quotes, and columns and values must match in number and order.
    void Running(const char* columns, const char* values) {
        const std::string statement = std::string("INSERT INTO Tournament (timeStart, timeEnd, ") + columns +
                                      ") VALUES (NOW() - INTERVAL 1 DAY, NOW() + INTERVAL 1 DAY, " + values +
                                      ")";
        bool ok = false;
        service->Sql("Tournaments", statement.c_str(), &ok);
        ASSERT_TRUE(ok) << statement;
    }
    OnlineStandIn* service;
    CLumenorLeaderboardInterface lb;
    TournamentManager* tm;
};

} // namespace tournament_test
