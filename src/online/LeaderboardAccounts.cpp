// The account requests of the leaderboard interface: the e-mail login, the store platform's
// friends found among the service's users, and the names of friends-list entries.

#include "online/Leaderboard.h"

#include "engine/Log.h"
#include "engine/Str.h"
#include "host/Store.h"
#include "online/RemoteSql.h"
#include "online/WebClient.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

LeaderboardAccountRecord gLeaderboardAccount;

const char* const kLoginBadEmail = "Login Failure. Incorrect Email Address.";
const char* const kLoginNotRegistered = "Login Failure. Account has not been registered.";
const char* const kLoginNotActivated = "Login Failure. Account has not been activated.";
const char* const kLoginBadPassword = "Login Failure. Incorrect password.";
const char* const kLoginTooManyTries = "Login Failure. Exceeded Number of Log in attempts.";

namespace leaderboard_accounts {

// A field of the current result as an owned text (the SQL client's pool slots are reused).
bool Field(int row, int column, std::string* out) {
    const char* text = mySQLGetFieldString(row, column);
    if (!text) return false;
    *out = text;
    return true;
}

// Runs a statement and parses its result; 0 (and the interface's failed flag set) when it failed.
int Query(CLumenorLeaderboardInterface& lb, const char* statement) {
    mySQLFreeResult();
    if (!mySQLQuery(statement)) {
        lb.mRequestFailed |= 1;
        return 0;
    }
    mySQLParseResult();
    return 1;
}

// The first row's first field as a user id; 0 without a row or on failure.
int64_t SelectId(CLumenorLeaderboardInterface& lb, const char* pattern, const std::string& value) {
    char statement[1024];
    if (!SqlFormat(statement, sizeof statement, pattern, SqlEscape(value.c_str()).c_str())) return 0;
    if (!Query(lb, statement) || mySQLRowCount < 1) return 0;
    return mySQLGetFieldInt64(0, 0);
}

void Wipe(void* data, size_t size) {
    explicit_bzero(data, size);
}

} // namespace leaderboard_accounts

int ScrambleCredential(const char* password, char* out, size_t outSize) {
    if (!out || outSize == 0) return 0;
    out[0] = '\0';
    const OnlineConfig& config = OnlineConfig_Get();
    const size_t n = password ? std::strlen(password) : 0;
    if (config.credentialKey.empty() || config.credentialDigits.empty() || n > 97 || outSize < 2 * n + 1)
        return 0;
    char once[128], twice[128];
    StrXorKey(password, once, config.credentialKey.c_str());
    StrXorKey(once, twice, config.credentialDigits.c_str());
    StrBitReverse(twice);
    StrToHex(twice, out);
    leaderboard_accounts::Wipe(once, sizeof once);
    leaderboard_accounts::Wipe(twice, sizeof twice);
    return 1;
}

int CLumenorLeaderboardInterface::RequestLogin(int64_t* userId) {
    if (!userId || mWorkerState != kWorkerWaiting) return 0;
    LeaderboardAccountRecord& r = gLeaderboardAccount;
    mAccount.record = &r;
    mAccount.emailLength = int32_t(strnlen(r.email, sizeof r.email - 1));
    mAccount.passwordLength = int32_t(strnlen(r.password, sizeof r.password - 1));
    mAccount.userId = userId;
    return Queue(kLbLogin);
}

int CLumenorLeaderboardInterface::RequestStoreFriends() {
    return Queue(kLbStoreFriends, 0, Store_GetFriendCount(0));
}

int CLumenorLeaderboardInterface::Login() {
    using namespace leaderboard_accounts;
    ClearRequestStatus();
    if (!mAccount.record || !mAccount.userId) return 0;
    LeaderboardAccountRecord& r = *mAccount.record;
    *mAccount.userId = 0;
    mLoginText[0] = '\0';
    // The typed password is scrambled at once and wiped: it is never kept, sent or logged as typed.
    char scrambled[200];
    r.password[std::min<size_t>(size_t(mAccount.passwordLength), sizeof r.password - 1)] = '\0';
    const int haveKeys = ScrambleCredential(r.password, scrambled, sizeof scrambled);
    Wipe(r.password, sizeof r.password);
    mAccount.passwordLength = 0;
    if (!haveKeys) {
        DebugLog("Login: the settings hold no credential keys; no login is tried");
        mRequestFailed |= 1;
        return 0;
    }
    if (!ConnectLeaderboards()) {
        Wipe(scrambled, sizeof scrambled);
        return 0;
    }

    int64_t id = 0;
    const std::string email(r.email,
                            std::min<size_t>(size_t(mAccount.emailLength), strnlen(r.email, sizeof r.email)));
    if (!email.empty()) {
        id = SelectId(*this, "SELECT userid FROM users WHERE email='%s';", email);
        if (id == 0) id = -SelectId(*this, "SELECT userid FROM users_other WHERE name='%s';", email);
    }
    if (id == 0) {
        mLoginMessage = kLoginBadEmail;
    } else {
        char statement[1024];
        SqlFormat(statement, sizeof statement,
                  "SELECT code,name,fbid,gcid,token,user_state,login_tries FROM users WHERE userid='%lld';",
                  (long long)id);
        if (Query(*this, statement) && mySQLRowCount >= 1 && mySQLColumnCount >= 7) {
            std::string code, name, fbid, gcid, token, state, tries;
            const bool hasCode = Field(0, 0, &code), hasName = Field(0, 1, &name), hasFb = Field(0, 2, &fbid),
                       hasGc = Field(0, 3, &gcid), hasToken = Field(0, 4, &token),
                       hasState = Field(0, 5, &state), hasTries = Field(0, 6, &tries);
            const bool activated = hasState && state[0] != '0';
            const bool triesAllowed = hasTries && (tries[0] == '0' || tries[0] == '1' || tries[0] == '2');
            const bool registered = hasCode && code.size() >= 2;
            if (activated && triesAllowed && hasCode && code == scrambled) {
                if (tries[0] != '0') {
                    SqlFormat(statement, sizeof statement,
                              "UPDATE users SET login_tries=0 WHERE userid='%lld';", (long long)id);
                    Query(*this, statement);
                }
                auto copy = [](char* buffer, size_t size, bool has, const std::string& text) {
                    if (has) std::snprintf(buffer, size, "%s", text.c_str());
                };
                copy(r.name, sizeof r.name, hasName, name);
                copy(r.fbid, sizeof r.fbid, hasFb, fbid);
                copy(r.gcid, sizeof r.gcid, hasGc, gcid);
                copy(r.token, sizeof r.token, hasToken, token);
                *mAccount.userId = id;
            } else if (!registered) {
                mLoginMessage = kLoginNotRegistered;
            } else if (!activated) {
                mLoginMessage = kLoginNotActivated;
            } else if (triesAllowed) {
                SqlFormat(statement, sizeof statement,
                          "UPDATE users SET login_tries=login_tries+1 WHERE userid='%lld';", (long long)id);
                Query(*this, statement);
                mLoginMessage = tries[0] == '2' ? kLoginTooManyTries : kLoginBadPassword;
            } else {
                mLoginMessage = kLoginTooManyTries;
            }
            Wipe(code.data(), code.size());
        }
        if (*mAccount.userId == 0) mLoginText[0] = '\0';
    }
    Wipe(scrambled, sizeof scrambled);
    mySQLFreeResult();
    CloseSession(0);
    ReleaseLeaderboards();
    return *mAccount.userId != 0;
}

int CLumenorLeaderboardInterface::ReadStoreFriends(int first, int count) {
    using namespace leaderboard_accounts;
    ClearRequestStatus();
    int written = 0;
    auto finish = [&](const char* failure) {
        if (failure) {
            DebugLog("%s", failure);
            DebugLog("Friend List ERROR!!!");
        }
        const int total = std::max(0, first) + written;
        if (total <= kLeaderboardFriendMax) LeaderboardFriendCount = total;
        return failure ? 0 : 1;
    };
    if (first < 0 || first >= kLeaderboardFriendMax) return finish("Friend List FAILED - Query Error");
    if (!ConnectLeaderboards()) return finish("Friend List FAILED - Connection Error");
    const int storeCount = Store_GetFriendCount(0);
    for (int i = first; i < count && first + written < kLeaderboardFriendMax; ++i) {
        const uint64_t storeId = i < storeCount ? Store_GetFriendByIndex(i, 0) : 0;
        const long long sid = storeId == 0 ? -1 : (long long)storeId;
        char statement[1024];
        SqlFormat(statement, sizeof statement, "SELECT userid,steamID,name FROM users WHERE steamID=%lld ",
                  sid);
        if (!Query(*this, statement)) {
            mySQLFreeResult();
            CloseSession(0);
            ReleaseLeaderboards();
            return finish("Friend List FAILED - Query Error");
        }
        char idText[32];
        std::snprintf(idText, sizeof idText, "%lld", sid);
        for (int row = 0; row < mySQLRowCount && first + written < kLeaderboardFriendMax; ++row) {
            std::string steam, name;
            if (!Field(row, 1, &steam) || steam != idText) continue;
            Field(row, 2, &name);
            LeaderboardFriendEntry& e = LeaderboardFriends[first + written];
            e = {};
            e.userId = mySQLGetFieldInt64(row, 0);
            // The store platform keeps no display names here: its id stands in for the name.
            std::snprintf(e.name, sizeof e.name, "%s (%s)", name.c_str(), idText);
            e.score = 0;
            ++written;
            break;
        }
    }
    mySQLFreeResult();
    CloseSession(0);
    ReleaseLeaderboards();
    return finish(nullptr);
}

int CLumenorLeaderboardInterface::ReadUserNames(int first, int last) {
    using namespace leaderboard_accounts;
    OnlineLock lock(Online_ServiceMutex());
    first = std::max(0, first);
    last = std::min(last, kLeaderboardFriendMax);
    if (first >= last) return 1;
    ClearRequestStatus();
    if (!ConnectLeaderboards()) return 0;
    auto idOf = [](int i) {
        return LeaderboardFriends[i].userId ? (long long)LeaderboardFriends[i].userId : -1LL;
    };
    for (int batch = first; batch < last;) {
        char statement[1024];
        int n = std::snprintf(statement, sizeof statement,
                              "SELECT userid,name FROM users WHERE userid='%lld' ", idOf(batch));
        int end = batch + 1;
        while (end < last && sizeof statement - size_t(n) >= 56)
            n += std::snprintf(statement + n, sizeof statement - size_t(n), "OR userid='%lld' ", idOf(end++));
        if (!Query(*this, statement)) {
            mySQLFreeResult();
            CloseSession(0);
            ReleaseLeaderboards();
            return 0;
        }
        for (int row = 0; row < mySQLRowCount; ++row) {
            const int64_t id = mySQLGetFieldInt64(row, 0);
            std::string name;
            if (id == 0 || !Field(row, 1, &name)) continue;
            for (int i = batch; i < end; ++i)
                if (LeaderboardFriends[i].userId == id)
                    std::snprintf(LeaderboardFriends[i].name, sizeof LeaderboardFriends[i].name, "%s",
                                  name.c_str());
        }
        batch = end;
    }
    mySQLFreeResult();
    CloseSession(0);
    ReleaseLeaderboards();
    return 1;
}
