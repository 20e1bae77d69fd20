/*
 * Takes a player through a tournament: it finds the running, upcoming or last finished one, shows
 * the matching overlay, enters the player, times the game and posts the score. Loading, rules and
 * joining run on the online worker through a TournamentJob, and a completion handler then updates
 * the manager or opens the next overlay. The steps are chained by overlay buttons, whose adapters
 * call back into the manager: InitTournament, ShowTournamentRules, JoinTournament and, after play,
 * ShowTimesUp and PostScore. The database helpers share one current result, so a query's fields
 * must be read before the next query replaces them.
 */
#include "online/TournamentManager.h"

#include "engine/CResourceManager.h"
#include "engine/LocalisedStrings.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/screens/GenericOverlay.h"
#include "menus/screens/MainMenuScreens.h"
#include "online/Leaderboard.h"
#include "online/OnlineMessages.h"
#include "online/OnlineRequests.h"
#include "online/RemoteSql.h"
#include "online/WebClient.h"
#include "platform/AudioVoices.h"
#include "platform/FontRenderer.h"
#include "platform/FrameTiming.h"
#include "platform/RendererApi.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace tournament_manager {

// ReadTournamentRow picks these columns by position (0 the id, 5 the player count, 6 the table
// list, 12 the raw start time), so inserting or reordering one shifts its reads. The hand-written
// SELECT in InitTierTournament must keep the same order, because its result goes through the same
// reader.
constexpr const char* kRowColumns =
    "SELECT id, tournamentType, DATE_FORMAT(timeStart, '%%m/%%d/%%Y at %%H:%%i%%p'), DATE_FORMAT(timeEnd, "
    "'%%m/%%d/%%Y at %%H:%%i%%p'), startingRetries, userCount, tablesInTournament, active, versionNumber, "
    "tournamentTier, gameType, gameLimit, timeStart FROM Tournament ";
constexpr const char* kFailedInit = "mySQLQuery failed in InitTournament.\n";

// Looks a string up in the localised arrays and falls back to the given English when the entry is
// null or empty. Several callers use the result as a printf format, so a translation has to keep
// the conversions of the English text, in the same order.
const char* Text(int array, int index, const char* english) {
    const char* text = GetStringArray(array, index);
    return text && *text ? text : english;
}

// Tiers 1 to 3 map to strings 56 to 58 of array 32, so tier 2 reads entry 57 and falls back to
// "Silver". A tier outside that range gives an empty string, which keeps the array index valid for
// tier 0 or for one above the top.
const char* Medal(int tier) {
    static const char* const kEnglish[3] = {"Bronze", "Silver", "Gold"};
    if (tier < 1 || tier > 3) return "";
    return Text(32, 55 + tier, kEnglish[tier - 1]);
}

CMenuManager* Menus() {
    return CMenuManager::Instance();
}

// Opens the overlay, or refreshes it when it is open already.
void Present() {
    if (Menus()->mCurrentState == MENU_TYPE_GENERIC_OVERLAY)
        GenericOverlay_Refresh();
    else
        Menus()->SetNextState(MENU_TYPE_GENERIC_OVERLAY);
}

// Shows a message the player can only go back from: the continue callback is null, and back
// returns to the main menu.
void PlainMessage(const char* text) {
    OnlineOverlay_Tell("", text, 1, 0);
    GenericOverlay_SetCallbacks(Menus(), BackToMainMenuCB, nullptr, nullptr);
}

void Console(const char* text) {
    TracePrintf("%s", text);
}

bool Online() {
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    return lb && lb->IsOnline();
}

// The cast is unchecked, so an overlay that uses one of the manager adapters below must pass the
// TournamentManager itself as that button's object. BackToMainMenuCB is paired with the menu
// manager instead, which is why the two buttons of one overlay often carry different objects.
TournamentManager* AsManager(void* object) {
    return static_cast<TournamentManager*>(object);
}

// The overlay adapters: each calls one operation on the object it receives.
void RulesAdapter(void* m) {
    AsManager(m)->ShowTournamentRules();
}
void InitAdapter(void* m) {
    AsManager(m)->InitTournament();
}
void JoinAdapter(void* m) {
    AsManager(m)->JoinTournament();
}
void LeaveAdapter(void* m) {
    LeaveTournament(AsManager(m));
}
void RestartAdapter(void*) {
    RestartTournamentGame();
}
void PostAdapter(void* m) {
    AsManager(m)->PostScore();
}
void StandingsAdapter(void*) {
    TournamentOverlay_Continue();
}
void AllTimeAdapter(void*) {
    TournamentOverlay_Center();
}

// The decimal ids of a table list, whatever separates them.
template <class F> void ForEachTableId(const char* list, F f) {
    // A null list is treated as empty. Anything that is not a digit only separates, so "3, 12"
    // yields 3 and then 12, and a minus sign is dropped.
    for (const char* p = list ? list : ""; *p;) {
        if (*p < '0' || *p > '9') {
            ++p;
            continue;
        }
        long long id = 0;
        while (*p >= '0' && *p <= '9') {
            // Stops adding digits once the value has reached 1000000, so a very long number cannot
            // overflow; its remaining digits are still consumed and do not start a second id. For
            // example, "12345678" yields 1234567, which the range check in ReadTournamentRow then
            // judges.
            if (id < 1000000) id = id * 10 + (*p - '0');
            ++p;
        }
        f(id);
    }
}

} // namespace tournament_manager

// The object is zeroed before Reset because Reset reads mWarningVoice to preserve it, and that
// pointer must be null rather than indeterminate on the first call. Clearing raw bytes also means
// the class can only hold members for which all-zero bytes are a valid state; a std::string or a
// virtual function would be corrupted.
TournamentManager::TournamentManager() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    Reset();
    if (!Audio_AllocVoice(&mWarningVoice)) mWarningVoice = nullptr;
}

TournamentManager* TournamentManager::GetInstance() {
    static TournamentManager instance;
    return &instance;
}

// Clears everything except the warning voice, which is carried across the wipe so that the
// allocated voice is not lost. The tier becomes -1 for "not read yet", distinct from 0, which
// InitTierTournament takes as an account to be placed in tier 1.
void TournamentManager::Reset() {
    VoiceRecord* voice = mWarningVoice;
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    mTier = -1;
    mTopTier = kTopTier;
    mWarningVoice = voice;
}

// Selects the tournaments database for the next query. Callers such as LoadTournamentState already
// hold the service mutex when they get here, so the lock has to allow nesting on one thread. On
// failure the connection is dropped and both flags are cleared, leaving nothing for
// DisconnectTournamentDb to undo.
bool TournamentManager::ConnectToTournamentDb() {
    OnlineLock lock(Online_ServiceMutex());
    // Selected each time: the flags say what this manager opened, while the selection itself
    // belongs to the request that makes it (another may have changed it since).
    mDatabaseOpen = 1;
    if (mySQLConnect("Tournaments")) {
        mTournamentDbConnected = 1;
        return true;
    }
    mySQLDisconnect();
    mDatabaseOpen = 0;
    mTournamentDbConnected = 0;
    return false;
}

// Gives up the database selection rather than closing the connection, and does nothing unless both
// flags are set. The parsed result is left alone, which is why callers can still read
// mySQLRowCount and the fields after calling this.
void TournamentManager::DisconnectTournamentDb() {
    OnlineLock lock(Online_ServiceMutex());
    if (mDatabaseOpen && mTournamentDbConnected) {
        mySQLCurrentDb = -1;
        mDatabaseOpen = 0;
        mTournamentDbConnected = 0;
    }
}

// Frees the previous result before anything else, so even a refused or failed statement discards
// the rows read earlier. On success the new rows are parsed and ready for mySQLGetFieldString and
// mySQLGetFieldInRange. The statement must not be null; an empty one counts as a failure.
bool TournamentManager::Query(const char* statement) {
    mySQLFreeResult();
    if (!statement[0] || !mySQLQuery(statement)) return false;
    mySQLParseResult();
    return true;
}

bool TournamentManager::QueryTournamentRows(const char* condition) {
    char statement[1024];
    // The column list holds "%%" for the service's date pattern: it is a format of its own.
    char columns[512];
    std::snprintf(columns, sizeof columns, tournament_manager::kRowColumns);
    return SqlFormat(statement, sizeof statement, "%s%s", columns, condition) && Query(statement);
}

// Runs on the worker's copy of the manager. It reads the account first, then looks for a running
// tournament, then an upcoming one, and finally the latest ones by id, stopping at the first
// search that has rows. The row is then read, and an invitation, tier or rank lookup may follow
// depending on its type and state. False means that the copy is incomplete and must not be
// adopted.
bool TournamentManager::LoadTournamentState() {
    using namespace tournament_manager;
    OnlineLock lock(Online_ServiceMutex());
    std::memset(mTableInTournament, 0, sizeof mTableInTournament);
    mListedTableId = 0;
    // The account is the requester's (InitTournament reads it on the main thread).
    if (mUserId == 0) mUserId = Leaderboard_UserId();
    mUpcoming = 0;
    // The account lives in another database than the tournaments, so the current selection is
    // forgotten before "leaderboards" is asked for.
    if (!mDatabaseOpen) {
        mySQLCurrentDb = -1;
        mDatabaseOpen = 1;
    }
    if (!mySQLConnect("leaderboards")) {
        mySQLDisconnect();
        mDatabaseOpen = 0;
        return false;
    }
    char statement[1024];
    SqlFormat(statement, sizeof statement, "SELECT name, email, tournamentTier FROM users WHERE userid='%lld'",
              (long long)mUserId);
    if (!Query(statement)) {
        Console(kFailedInit);
        return false;
    }
    // The name and email are copied into members here because the tournament query below frees the
    // result they come from. A missing email becomes an empty string.
    const char* name = mySQLGetFieldString(0, 0);
    const char* email = mySQLGetFieldString(0, 1);
    StrCopyUtf8(mUserName, sizeof mUserName, name);
    std::snprintf(mEmail, sizeof mEmail, "%s", email ? email : "");
    int64_t tier = 0;
    mySQLCurrentDb = -1;
    // An account tier outside 0 to kTopTier fails the whole load, so later code can rely on the
    // range.
    if (!mySQLGetFieldInRange(0, 2, 0, kTopTier, "the account's tournament tier", &tier)) return false;
    mTier = int32_t(tier);

    if (!ConnectToTournamentDb()) return false;
    if (!QueryTournamentRows("WHERE timeStart < NOW() AND timeEnd > NOW();")) {
        Console(kFailedInit);
        DisconnectTournamentDb();
        return false;
    }
    // The selection is released before the row count is tested; that works because the parsed rows
    // outlive it.
    DisconnectTournamentDb();
    if (mySQLRowCount > 0) {
        mShowingFinished = 0;
        mCurrentTournament = 1;
    } else {
        if (!ConnectToTournamentDb()) return false;
        if (!QueryTournamentRows("where timeStart >= NOW();")) {
            Console(kFailedInit);
            DisconnectTournamentDb();
            return false;
        }
        if (mySQLRowCount > 0) {
            mUpcoming = 1;
            DisconnectTournamentDb();
        } else {
            mUpcoming = 0;
            mShowingFinished = 1;
            mActive = 0;
            mCurrentTournament = 0;
            // Still uses the selection made for the upcoming search, which is released only
            // afterwards. Up to three rows come back, newest id first, and ReadTournamentRow takes
            // row 0, so the highest id is the one reported on.
            const bool ok = QueryTournamentRows("ORDER BY id DESC LIMIT 3;");
            DisconnectTournamentDb();
            if (!ok) {
                Console(kFailedInit);
                return false;
            }
        }
    }
    if (!ReadTournamentRow()) return false;
    // The general search does not look at who is asking. An invite-only tournament therefore needs
    // a check of the player's email, and a tiered one is searched again so that the row matches
    // the player's own tier.
    if (mTournamentType == 1 && mActive && mCurrentTournament) {
        if (!InitInviteOnlyTournament()) return false;
    } else if (mTournamentType == 2 && mActive && mCurrentTournament) {
        if (!InitTierTournament(false)) return false;
    }
    if (mShowingFinished) {
        if (!ConnectToTournamentDb()) {
            Console("not connected 11\n");
            return false;
        }
        // The id column of the standings table serves as the player's rank here: ReadRank takes
        // column 0 of whatever result is current.
        SqlFormat(statement, sizeof statement, "SELECT id FROM TournamentOverallStandings WHERE userId=%lld;",
                  (long long)mUserId);
        const bool ok = Query(statement);
        DisconnectTournamentDb();
        if (!ok || !ReadRank()) return false;
    }
    return true;
}

bool TournamentManager::ReadTournamentRow() {
    using namespace tournament_manager;
    // Every number of the row is checked before anything is copied: a row out of range is refused.
    int64_t id, type, users, active, version, gameType, limit;
    if (!mySQLGetFieldInRange(0, 0, 0, INT32_MAX, "the tournament id", &id) ||
        !mySQLGetFieldInRange(0, 1, INT32_MIN, INT32_MAX, "the tournament type", &type) ||
        !mySQLGetFieldInRange(0, 5, 0, INT32_MAX, "the tournament's player count", &users) ||
        !mySQLGetFieldInRange(0, 7, INT32_MIN, INT32_MAX, "the tournament's active flag", &active) ||
        !mySQLGetFieldInRange(0, 8, INT32_MIN, INT32_MAX, "the tournament's version", &version) ||
        !mySQLGetFieldInRange(0, 10, INT32_MIN, INT32_MAX, "the tournament's game type", &gameType) ||
        !mySQLGetFieldInRange(0, 11, 0, kMaxGameLimitMinutes, "the tournament's game limit in minutes",
                              &limit))
        return false;
    // From here on nothing can fail, so a refused row leaves the members as they were instead of
    // half replaced.
    mTournamentId = id;
    mTournamentType = int32_t(type);
    const char* start = mySQLGetFieldString(0, 2);
    const char* end = mySQLGetFieldString(0, 3);
    std::snprintf(mTimeStartText, sizeof mTimeStartText, "%s", start ? start : "");
    std::snprintf(mTimeEndText, sizeof mTimeEndText, "%s", end ? end : "");
    mUserCount = users;
    mActive = int32_t(active);
    mVersionNumber = int32_t(version);
    mGameType = int32_t(gameType);
    mGameLimitMinutes = int32_t(limit);
    const char* raw = mySQLGetFieldString(0, 12);
    std::snprintf(mTimeStartRaw, sizeof mTimeStartRaw, "%s", raw ? raw : "");
    // Marks the listed tables by id and ignores ids outside 1 to kTableSlots - 1, which would
    // index past the array. mListedTableId ends up as the last valid id: "3,12" marks both tables
    // and leaves 12, which InitTournament makes the current table. Marks are only added here;
    // LoadTournamentState clears the array beforehand.
    ForEachTableId(mySQLGetFieldString(0, 6), [this](long long table) {
        if (table < 1 || table >= kTableSlots) return;
        mTableInTournament[table] = 1;
        mListedTableId = int32_t(table);
    });
    // Game type 1 is the timed one. The limit is in minutes and the timer in milliseconds, so a
    // limit of 3 gives 180000.
    if (mGameType == 1) mTimeRemainingMs = mGameLimitMinutes * 60000;
    return true;
}

// Records whether the player's email is on the tournament's invitation list. Not being invited is
// a successful answer with mInvited at 0; false is returned only when the service could not be
// asked. The email is escaped because it goes into a quoted SQL literal.
bool TournamentManager::InitInviteOnlyTournament() {
    OnlineLock lock(Online_ServiceMutex());
    if (!ConnectToTournamentDb()) return false;
    char statement[2048];
    SqlFormat(statement, sizeof statement, "SELECT email FROM TournamentInvites WHERE tournamentId=%lld AND email='%s';",
              (long long)mTournamentId, SqlEscape(mEmail).c_str());
    if (!Query(statement)) {
        tournament_manager::Console("mySQLQuery failed in InitInviteOnlyTournament.\n");
        DisconnectTournamentDb();
        return false;
    }
    mInvited = mySQLRowCount > 0 ? 1 : 0;
    DisconnectTournamentDb();
    return true;
}

// Replaces the tournament row with one that fits the player's tier. With pastOnly false it looks
// for the tournament running in that tier; with pastOnly true it takes the newest finished one the
// player has a standing in, starting no earlier than the row read before. Both ways feed
// ReadTournamentRow, so id, dates, tables and player count change together.
bool TournamentManager::InitTierTournament(bool pastOnly) {
    using namespace tournament_manager;
    OnlineLock lock(Online_ServiceMutex());
    char statement[1024];
    // An account without a tier enters at tier 1, and the service is told before the search. If
    // that update fails the search is not made.
    if (mTier == 0) {
        mTier = 1;
        if (mUserId == 0) mUserId = Leaderboard_UserId();
        if (!mDatabaseOpen) {
            mySQLCurrentDb = -1;
            mDatabaseOpen = 1;
        }
        if (!mySQLConnect("leaderboards")) {
            mySQLDisconnect();
            mDatabaseOpen = 0;
            return false;
        }
        SqlFormat(statement, sizeof statement, "UPDATE users SET tournamentTier=1 WHERE userid='%lld'",
                  (long long)mUserId);
        if (!Query(statement)) {
            Console(kFailedInit);
            return false;
        }
    }
    if (!ConnectToTournamentDb()) return false;
    bool ok;
    if (!pastOnly) {
        char condition[256];
        std::snprintf(condition, sizeof condition, "WHERE timeStart < NOW() AND timeEnd > NOW() AND tournamentTier = %d",
                      int(mTier));
        ok = QueryTournamentRows(condition);
    } else {
        SqlFormat(statement, sizeof statement,
                  "SELECT A.id, A.tournamentType, DATE_FORMAT(A.timeStart, '%%m/%%d/%%Y at %%H:%%i%%p'), "
                  "DATE_FORMAT(A.timeEnd, '%%m/%%d/%%Y at %%H:%%i%%p'), A.startingRetries, A.userCount, "
                  "A.tablesInTournament, A.active, A.versionNumber, A.tournamentTier, A.gameType, A.gameLimit, "
                  "A.timeStart FROM Tournament A, TournamentOverallStandingsHistory B WHERE A.timeEnd < NOW() AND "
                  "A.timeStart >= '%s' AND B.userId = %lld AND A.id = B.tournamentId ORDER BY A.id DESC",
                  SqlEscape(mTimeStartRaw).c_str(), (long long)mUserId);
        ok = Query(statement);
    }
    if (!ok) {
        DisconnectTournamentDb();
        return false;
    }
    // For a past tournament the tier shown is the one it was played in, which may differ from the
    // account's present tier. It is read from column 9, which ReadTournamentRow does not read.
    if (pastOnly && mySQLRowCount > 0) {
        int64_t tier = 0;
        if (!mySQLGetFieldInRange(0, 9, 0, kTopTier, "the tournament's tier", &tier)) {
            DisconnectTournamentDb();
            return false;
        }
        mTier = int32_t(tier);
    }
    // No match falls back to tier 1 and the newest finished tournament of that tier. Only its id
    // is taken, while the dates and counts stay from the earlier row, and the rank of -1 marks a
    // player without a placing. When there is no such tournament either, the id becomes 0, which
    // ShowState reports as no tournament.
    if (mySQLRowCount == 0) {
        mRank = -1;
        mTier = 1;
        if (!Query("SELECT A.id FROM Tournament A WHERE A.timeEnd < NOW() AND A.tournamentTier = 1 ORDER BY A.id DESC")) {
            DisconnectTournamentDb();
            return false;
        }
        int64_t id = 0;
        const bool read =
            mySQLRowCount == 0 || mySQLGetFieldInRange(0, 0, 0, INT32_MAX, "the tournament id", &id);
        DisconnectTournamentDb();
        if (!read) return false;
        mTournamentId = id;
        return true;
    }
    const bool read = ReadTournamentRow();
    DisconnectTournamentDb();
    return read;
}

// Entry point of the tournament screens, also used as the retry action. The worker loads the state
// and the texts into the job; the completion handler adopts the copy only if the load finished,
// and otherwise offers a retry that comes back here.
void TournamentManager::InitTournament() {
    using namespace tournament_manager;
    if (!Online()) {
        ShowOnlineFailure(kOnlineOffline);
        return;
    }
    // The service is asked on the online worker, by a copy of the manager: the menus go on reading
    // this one meanwhile. The copy comes back with the answer.
    mUserId = Leaderboard_UserId();
    auto job = std::make_shared<TournamentJob>(*this);
    const OnlineTicketPtr ticket = OnlineJobs_Start(
        "the tournament",
        [job] {
            TournamentManager& m = job->copy;
            // The copy may have inherited open flags from the manager, so they are cleared before
            // the worker selects its own database.
            m.DisconnectTournamentDb();
            if (!m.LoadTournamentState()) return OnlineRequest_Answer();
            job->loaded = true;
            // The service's texts the message may need, and a past tiered tournament's rank.
            for (int id : {2, 3, 4, 5}) job->Fetch(id);
            // Applies when nothing is running and the tournament found is tiered. The earlier rank
            // came from the current standings, so the rank is read again from the history for the
            // tournament that InitTierTournament settled on. Texts 7, 8 and 9 are all fetched
            // because ShowState picks between them by tier and rank later.
            if (!(m.mCurrentTournament && !m.mShowingFinished) && m.mTournamentId != 0 && m.mTournamentType == 2) {
                m.InitTierTournament(true);
                if (m.ConnectToTournamentDb()) {
                    char statement[1024];
                    SqlFormat(statement, sizeof statement,
                              "SELECT rank FROM TournamentOverallStandingsHistory WHERE userId=%lld AND "
                              "tournamentId=%lld ORDER BY tournamentId DESC;",
                              (long long)m.mUserId, (long long)m.mTournamentId);
                    job->rankRead = m.Query(statement) && m.ReadRank();
                    m.DisconnectTournamentDb();
                }
                for (int id : {7, 8, 9}) job->Fetch(id);
            }
            return OnlineRequest_Answer();
        },
        [this, job](int answer) {
            if (answer != kOnlineAnswered || !job->loaded) {
                ShowConnectionRetryOverlay(Menus(), BackToMainMenuCB, this, InitAdapter, answer);
                return;
            }
            Adopt(job->copy);
            gGameMode = 2;
            // A list without a valid table id leaves the current table unchanged.
            if (mListedTableId) gCurrentTableId = mListedTableId;
            ShowState(*job);
        });
    ShowOnlineConnecting("Tournaments", ticket);
}

// Chooses the overlay from the adopted state, and the order of the tests matters: a too new
// version outranks everything, and an upcoming tournament is tested before the running flags are
// looked at. Service texts come from the job alone, so no request is made here. Where a needed
// text is missing, most branches log and return before Present, leaving the overlay as it is.
void TournamentManager::ShowState(const TournamentJob& job) {
    using namespace tournament_manager;
    auto message = [&job](int id, char* out, size_t size) {
        const auto it = job.messages.find(id);
        if (it == job.messages.end()) return false;
        std::snprintf(out, size, "%s", it->second.c_str());
        return true;
    };
    char server[1024];
    char text[1024];
    const bool running = mCurrentTournament && !mShowingFinished;
    if (mVersionNumber > kClientVersion) {
        PlainMessage(Text(32, 50, "You must update Silverdrome in order to participate in tournaments."));
    } else if (mUpcoming) {
        if (!message(3, server, sizeof server)) return Console(kFailedInit);
        FormatServerText(text, 512, server, {mTimeStartText});
        PlainMessage(text);
    } else if (running && mActive && mTournamentType == 0) {
        std::snprintf(
            text, sizeof text,
            Text(32, 38,
                 "There is currently an active tournament that started on %s GMT and ends on %s GMT. "),
            mTimeStartText, mTimeEndText);
        OnlineOverlay_Tell("", text, 1, 3);
        GenericOverlay_SetCallbacks(Menus(), BackToMainMenuCB, this, RulesAdapter);
    } else if (running && mActive && mTournamentType == 1) {
        if (mInvited) {
            if (!message(4, server, sizeof server)) return Console(kFailedInit);
            FormatServerText(text, sizeof text, server, {mTimeStartText, mTimeEndText});
            OnlineOverlay_Tell("", text, 1, 3);
            GenericOverlay_SetCallbacks(Menus(), BackToMainMenuCB, this, RulesAdapter);
        } else {
            if (!message(2, server, sizeof server)) return Console(kFailedInit);
            PlainMessage(server);
        }
    } else if (running && mActive && mTournamentType == 2) {
        if (!message(5, server, sizeof server)) return Console(kFailedInit);
        FormatServerText(text, sizeof text, server, {Medal(mTier), mTimeStartText, mTimeEndText});
        OnlineOverlay_Tell("", text, 1, 3);
        GenericOverlay_SetCallbacks(Menus(), BackToMainMenuCB, this, RulesAdapter);
    } else if (running && !mActive) {
        PlainMessage(Text(32, 40, "There are currently no active Tournaments. Please check again soon."));
    } else if (running) {
        return; // an active tournament of a type this client does not know: nothing is shown
    } else if (mTournamentId == 0) {
        // No tournament has ever been held: there is none to report on.
        PlainMessage(Text(32, 40, "There are currently no active Tournaments. Please check again soon."));
    } else if (mTournamentType == 2) {
        if (!job.rankRead) return Console(kFailedInit);
        int id;
        // Picks the text by result: 9 for the top tier, 7 for a placing in the best tenth or a
        // field of fewer than ten, 8 otherwise. Rank 4 of 50 is 0.08 and gets 7, while rank 6 of
        // 50 is 0.12 and gets 8. The player count is tested first so that the division cannot be
        // by zero.
        if (mTier == mTopTier)
            id = 9;
        else if ((mUserCount > 0 && float(mRank) / float(mUserCount) <= 0.1f) || mUserCount < 10)
            id = 7;
        else
            id = 8;
        if (!message(id, server, sizeof server)) {
            ShowConnectionRetryOverlay(Menus(), BackToMainMenuCB, this, RulesAdapter, kOnlineAnswered);
            return;
        }
        // The argument lists differ because the texts do: only text 7 also takes the medal of the
        // next tier. It is not used at mTopTier.
        if (id == 9)
            FormatServerText(text, sizeof text, server, {int64_t(mRank), mUserCount});
        else if (id == 7)
            FormatServerText(text, sizeof text, server, {Medal(mTier), int64_t(mRank), mUserCount, Medal(mTier + 1)});
        else
            FormatServerText(text, sizeof text, server, {Medal(mTier), int64_t(mRank), mUserCount});
        // A rank of 0 or less means there is no placing, so the text built above is dropped for
        // the localised fallback.
        OnlineOverlay_Tell("", mRank > 0 ? text : Text(32, 54, ""), 1, 3);
        GenericOverlay_SetCallbacks(this, LeaveAdapter, nullptr, StandingsAdapter);
        GenericOverlay_SetCenterButton(mRank > 0 ? Text(32, 55, "All-Time\nRank") : Text(32, 61, "All-Time Rank"),
                                       nullptr, AllTimeAdapter);
    } else {
        if (mRank > 0)
            std::snprintf(text, sizeof text, Text(32, 53, "You finished number %i out of %i players."), int(mRank),
                          int(mUserCount));
        else
            std::snprintf(text, sizeof text, "%s", Text(32, 54, ""));
        OnlineOverlay_Tell("", text, 1, 3);
        GenericOverlay_SetCallbacks(this, LeaveAdapter, nullptr, StandingsAdapter);
        GenericOverlay_SetCenterButton(Text(32, 55, "All-Time\nRank"), nullptr, AllTimeAdapter);
    }
    Present();
}

// Takes over the loaded state on the completion side, replacing all fields and then restoring the
// ones that belong to a game. The voice needs this because StopWarningSound may have replaced it
// while the request ran, and the copy could bring back the old pointer.
void TournamentManager::Adopt(const TournamentManager& copy) {
    // What the manager keeps of its own (the warning voice and the timer of a game) stays.
    VoiceRecord* voice = mWarningVoice;
    const int32_t warned = mWarningPlayed, running = mTimerRunning, left = mTimeRemainingMs,
                  inGame = mInTournamentGame;
    *this = copy;
    mWarningVoice = voice;
    mWarningPlayed = warned;
    mTimerRunning = running;
    // mGameType is already the adopted value here. For a timed tournament the time set by
    // ReadTournamentRow is kept; for other types the manager's own remaining time is restored.
    if (mGameType != 1) mTimeRemainingMs = left;
    mInTournamentGame = inGame;
}

// Maps the tournament type to the service text with its rules: 0 to text 0, 1 to text 1, 2 to text
// 6. Another type returns without showing anything. Once the text is there, back asks for the
// tournament again and continue joins it.
void TournamentManager::ShowTournamentRules() {
    using namespace tournament_manager;
    int id;
    switch (mTournamentType) {
    case 0: id = 0; break;
    case 1: id = 1; break;
    case 2: id = 6; break;
    default: return;
    }
    auto job = std::make_shared<TournamentJob>(*this);
    const OnlineTicketPtr ticket = OnlineJobs_Start("the tournament's rules", [job, id] { return job->Fetch(id); },
                                                    [this, job, id](int answer) {
                                                        const auto it = job->messages.find(id);
                                                        // An answered request can still lack the text, as
                                                        // Fetch stores nothing when it gets none, so both
                                                        // conditions are tested.
                                                        if (answer != kOnlineAnswered || it == job->messages.end()) {
                                                            ShowConnectionRetryOverlay(Menus(), BackToMainMenuCB, this,
                                                                                       RulesAdapter, answer);
                                                            return;
                                                        }
                                                        std::snprintf(mMessage, sizeof mMessage, "%s", it->second.c_str());
                                                        OnlineOverlay_SetMessage(Text(32, 36, "Tournament Rules"), mMessage, 1, 3);
                                                        GenericOverlay_SetCallbacks(this, InitAdapter, this, JoinAdapter);
                                                        GenericOverlay_ForceContinue(Text(32, 7, "Join"));
                                                        Present();
                                                    });
    ShowOnlineConnecting(Text(32, 36, "Tournament Rules"), ticket);
}

// Enters the player with one row per tournament table, then opens the table selection.
// mInTournamentGame is set only in the completion handler, after the entries are known to exist.
void TournamentManager::JoinTournament() {
    using namespace tournament_manager;
    if (!BeginWrite(RulesAdapter, JoinAdapter)) return;
    auto job = std::make_shared<TournamentJob>(*this);
    const OnlineTicketPtr ticket = OnlineJobs_Start(
        "joining the tournament",
        [job] {
            TournamentManager& m = job->copy;
            m.DisconnectTournamentDb();
            m.ConnectToTournamentDb();
            char statement[1024];
            SqlFormat(statement, sizeof statement,
                      "SELECT userId FROM TournamentEntries WHERE tournamentId=%lld AND userId=%lld",
                      (long long)m.mTournamentId, (long long)m.mUserId);
            const bool ok = m.Query(statement);
            m.DisconnectTournamentDb();
            if (!ok) return OnlineRequest_Failure();
            // Existing entries are kept, so joining again after leaving neither duplicates rows
            // nor loses the scores in them.
            if (mySQLRowCount == 0) {
                std::string insert = "INSERT INTO TournamentEntries (tournamentId, userId, tableId, userName) VALUES ";
                const std::string name = SqlEscape(m.mUserName);
                bool first = true;
                // Builds one INSERT for all tables, so they are sent in a single request. Tables 3
                // and 5 for user 42 in tournament 7 give "(7, 42, 3, 'Ann'),(7, 42, 5, 'Ann')",
                // the comma coming before each row but the first.
                for (int id = 1; id < kTableSlots; ++id) {
                    if (!m.mTableInTournament[id]) continue;
                    char row[1024];
                    std::snprintf(row, sizeof row, "%s(%lld, %lld, %i, '%s')", first ? "" : ",",
                                  (long long)m.mTournamentId, (long long)m.mUserId, id, name.c_str());
                    insert += row;
                    first = false;
                }
                // A player whose entries the service did not take is not in the tournament: the
                // scores of the games would have no row to raise.
                if (insert.size() >= 4096 || !m.Post(insert.c_str())) return OnlineRequest_Failure();
            }
            job->loaded = true;
            return int(kOnlineAnswered);
        },
        [this, job](int answer) {
            if (answer != kOnlineAnswered || !job->loaded) {
                ShowConnectionRetryOverlay(this, RulesAdapter, this, JoinAdapter, answer);
                return;
            }
            CResourceManager::Instance()->UnloadGroup("MainMenuResources");
            CResourceManager::Instance()->UnloadGroup("MainMenuDLCResources");
            mInTournamentGame = 1;
            Menus()->SetNextState(MENU_TYPE_TOURNAMENT_TABLE_SELECT);
        });
    ShowOnlineConnecting("Tournaments", ticket);
}

// Stores a service text under its id. A text that could not be read leaves no entry, and readers
// treat the missing key as the failure.
int TournamentJob::Fetch(int id) {
    char text[1024];
    if (GetMySQLMessage(text, sizeof text, id, 0)) messages[id] = text;
    return OnlineRequest_Answer();
}

// Checks for a connection before a write is started. When offline it has already put up the retry
// overlay, so the caller must simply return. Both callbacks receive this manager, so they have to
// be adapters that expect it or ignore their argument.
bool TournamentManager::BeginWrite(void (*back)(void*), void (*retry)(void*)) {
    if (!tournament_manager::Online()) {
        ShowConnectionRetryOverlay(this, back, this, retry, kOnlineOffline);
        return false;
    }
    return true;
}

// Sends a writing statement through the web service and counts it as taken only if the reply is
// verified. The reply's state is read before the release, and the release happens on failure too.
bool TournamentManager::Post(const char* statement) {
    const bool taken = WebPostRequest(OnlineConfig_Url("/verify/post_s.php").c_str(), statement) &&
                       gWebReply.state == kWebReplyVerified;
    WebReply_Release(gWebReply);
    return taken;
}

void TournamentManager::StartGame() {
    mTimerRunning = 1;
    if (mGameType == 1) {
        // The limit was checked when the row was read; the product is still formed in 64 bits.
        const int64_t ms = int64_t(mGameLimitMinutes) * 60000;
        // Clamps to what the 32-bit timer holds: INT32_MAX milliseconds is a little over 35791
        // minutes.
        mTimeRemainingMs = int32_t(ms < 0 ? 0 : ms > INT32_MAX ? INT32_MAX : ms);
        mWarningPlayed = 0;
    }
}

// Reads column 0 of the current result, so it must directly follow the query that selects the
// rank. No rows is a valid answer and gives -1; only a value outside 32 bits fails.
bool TournamentManager::ReadRank() {
    int64_t rank = -1;
    if (mySQLRowCount > 0 &&
        !mySQLGetFieldInRange(0, 0, INT32_MIN, INT32_MAX, "the player's tournament rank", &rank))
        return false;
    mRank = int32_t(rank);
    return true;
}

// Counts the frame time down and returns true while time is left. False means either that the
// timer is not running or that it has run out, so a caller that needs the difference must look at
// mTimerRunning. At the end the time is held at 0 but the timer stays marked as running until
// ShowTimesUp or EndTournamentGame clears it.
bool TournamentManager::UpdateGameTimer() {
    if (!mTimerRunning) return false;
    mTimeRemainingMs -= gFrameTimeMs;
    // mWarningPlayed is set even without a voice, so the warning is attempted once per game.
    if (mTimeRemainingMs < kWarningMs && !mWarningPlayed) {
        mWarningPlayed = 1;
        if (mWarningVoice) Audio_PlayOnVoice(mWarningVoice, kWarningSound);
    }
    if (mTimeRemainingMs > 0) return true;
    mTimeRemainingMs = 0;
    return false;
}

// Splits the remaining milliseconds into hours, minutes and seconds, rounding down: 3725000 gives
// 01:02:05. The font style changes for the last minute, when hours and minutes are both 0.
void TournamentManager::DrawTimeRemaining() {
    const int ms = mTimeRemainingMs > 0 ? mTimeRemainingMs : 0;
    const int hours = ms / 3600000;
    const int minutes = ms % 3600000 / 60000;
    const int seconds = ms % 60000 / 1000;
    Font_SetStyle(hours || minutes ? 81 : 87);
    gTextAlign = 0;
    Font_Printf(0, Renderer_GetTargetHeight() - Font_GetLineHeight(), "%.2d:%.2d:%.2d", hours, minutes, seconds);
}

// Stops the sound by destroying its voice, then allocates a fresh one for the next game. If that
// fails the pointer is null and the warning stays silent. Clearing mWarningPlayed arms the warning
// again, so callers also have to clear mTimerRunning, or the next update would replay it.
void TournamentManager::StopWarningSound() {
    if (!mWarningPlayed) return;
    mWarningPlayed = 0;
    if (mWarningVoice) {
        Audio_DestroyVoice(mWarningVoice);
        if (!Audio_AllocVoice(&mWarningVoice)) mWarningVoice = nullptr;
    }
}

// The score passed in is only displayed. PostScore, reached by the continue button, sends
// mScoreToPost and mTableIdToPost, which must be set by then. There is no back action, so the
// player goes on to posting.
void TournamentManager::ShowTimesUp(int64_t score) {
    using namespace tournament_manager;
    char number[32];
    StrFormatThousands(number, sizeof number - 1, uint64_t(score));
    char text[512];
    std::snprintf(text, sizeof text,
                  Text(32, 59, "Times Up!\n\n  Your final score was:\n %s.\n\n  Press continue to Post your score."),
                  number);
    StopWarningSound();
    mTimerRunning = 0;
    OnlineOverlay_SetMessage("", text, 0, 3);
    GenericOverlay_SetMainTextFont(81);
    GenericOverlay_SetCallbacks(nullptr, nullptr, this, PostAdapter);
    Menus()->SetNextState(MENU_TYPE_GENERIC_OVERLAY);
}

void TournamentManager::PostScore() {
    using namespace tournament_manager;
    if (!BeginWrite(RestartAdapter, PostAdapter)) return;
    // The statement is completed here, before the worker starts, so the worker does not read the
    // manager while a game may change it. Its condition score<new score means an entry is only
    // ever raised: with 5000 stored, posting 4000 matches no row. This also makes a retry
    // harmless, since a score already stored is not below itself.
    auto statement = std::make_shared<std::string>();
    const long long score = mScoreToPost;
    *statement = SqlStatement("UPDATE TournamentEntries SET score=%lld, timeStamp=NOW()  WHERE tournamentId=%lld AND "
                              "userId=%lld AND tableId=%i AND score<%lld;",
                              score, (long long)mTournamentId, (long long)mUserId, int(mTableIdToPost), score);
    const OnlineTicketPtr ticket = OnlineJobs_Start(
        "the tournament score",
        [statement] { return Post(statement->c_str()) ? int(kOnlineAnswered) : OnlineRequest_Failure(); },
        [this](int answer) {
            // Only a post the service took is reported as posted: otherwise the player may retry.
            if (answer != kOnlineAnswered) {
                ShowConnectionRetryOverlay(this, RestartAdapter, this, PostAdapter, answer);
                return;
            }
            OnlineOverlay_Tell(
                "",
                Text(32, 51,
                     "Your score has been posted.  Tournament standings are updated every five minutes."),
                0, 3);
            GenericOverlay_SetCallbacks(nullptr, nullptr, this, RestartAdapter);
            Present();
        });
    ShowOnlineConnecting("Tournaments", ticket);
}

// Clears the flags of a game and silences the warning, but keeps the tournament row, tier and
// account, unlike Reset.
void TournamentManager::EndTournamentGame() {
    mStandingsView = 0;
    mInTournamentGame = 0;
    mShowingFinished = 0;
    mTimerRunning = 0;
    StopWarningSound();
}

// Starts the current table again from the table menu with the pause lifted and its sound on. The
// table may be null, in which case only the menu and the pause flag change.
void RestartTournamentGame() {
    if (gCurrentTable) gCurrentTable->RestartGame();
    CMenuManager::Instance()->SetNextState(MENU_TYPE_TABLE_MENU);
    gGamePaused = 0;
    if (gCurrentTable) gCurrentTable->SetSoundActive(1);
}

// Sets the game mode back to 1 after InitTournament made it 2. A null manager is accepted and only
// skips the cleanup of the game.
void LeaveTournament(TournamentManager* manager) {
    if (manager) manager->EndTournamentGame();
    CMenuManager::Instance()->BackToPrevMenu();
    gGameMode = 1;
}

// Shared failure overlay with Quit and Retry, each button getting its own function and object.
// Passing kOnlineAnswered as the answer means that the service did reply but its content was
// missing or refused, and selects the second text; other values are turned into text by
// Online_FailureText.
void ShowConnectionRetryOverlay(void* backObject, void (*backFunction)(void*), void* continueObject,
                                void (*continueFunction)(void*), int answer) {
    using namespace tournament_manager;
    // What happened: the service's failure, or an answer that could not be used.
    const std::string text =
        answer != kOnlineAnswered
            ? Online_FailureText(answer)
            : std::string("The tournament service's answer could not be used. Press Retry to "
                          "ask it again.");
    OnlineOverlay_Tell("", text.c_str(), 1, 3);
    GenericOverlay_SetCallbacks(backObject, backFunction, continueObject, continueFunction);
    GenericOverlay_ForceBack(Text(1, 19, "Quit"));
    GenericOverlay_ForceContinue(Text(32, 35, "Retry"));
    Present();
}

// Places 2 and 3 have fixed points whatever the field size, so they are tested first. After third
// place the points fall in a straight line from 85 towards 1 for the last place. With 24 players a
// step is 84 / 21 = 4, so place 10 gets 85 - 4 * 7 = 57.
float TournamentPointsForPosition(int64_t position, int64_t playerCount) {
    if (position == 2) return 90.0f;
    if (position == 3) return 85.0f;
    // Returning here for up to three players also keeps the divisor below from being zero or
    // negative.
    if (playerCount <= 3) return 1.0f;
    if (position >= playerCount) return 1.0f;
    return 85.0f - (84.0f / float(playerCount - 3)) * float(position - 3);
}
