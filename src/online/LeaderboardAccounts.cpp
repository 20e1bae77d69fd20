// The account requests of the leaderboard interface: the e-mail login, the store platform's
// friends found among the service's users, and the names of friends-list entries.

#include "online/Leaderboard.h"

#include "engine/Log.h"
#include "engine/Str.h"
#include "host/Store.h"
#include "online/OnlineSession.h"
#include "online/RemoteSql.h"
#include "online/WebClient.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// RequestLogin gives the worker a pointer to this record, not a copy. Login reads the e-mail and
// password from it when the worker gets there, and a successful login writes the name and ids back
// into it.
LeaderboardAccountRecord gLeaderboardAccount;

const char* const kLoginBadEmail = "Login Failure. Incorrect Email Address.";
const char* const kLoginNotRegistered = "Login Failure. Account has not been registered.";
const char* const kLoginNotActivated = "Login Failure. Account has not been activated.";
const char* const kLoginBadPassword = "Login Failure. Incorrect password.";
const char* const kLoginTooManyTries = "Login Failure. Exceeded Number of Log in attempts.";
const char* const kLoginBusy = "Login Failure. The service is busy.";

namespace leaderboard_accounts {

// A field of the current result as an owned text (the SQL client's pool slots are reused).
bool Field(int row, int column, std::string* out) {
    const char* text = mySQLGetFieldString(row, column);
    // A missing field leaves *out as it was, so ReadStoreFriends, which ignores the result for the
    // name, goes on with an empty string.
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
    // After a success the result stays loaded: the caller reads its rows and then frees it.
    mySQLParseResult();
    return 1;
}

// The login message of a service answer (null: no message).
const char* Message(int answer) {
    switch (answer) {
    case kOnlineLoginBadEmail:
        return kLoginBadEmail;
    case kOnlineLoginNotRegistered:
        return kLoginNotRegistered;
    case kOnlineLoginNotActivated:
        return kLoginNotActivated;
    case kOnlineLoginBadPassword:
        return kLoginBadPassword;
    case kOnlineLoginTooManyTries:
        return kLoginTooManyTries;
    case kOnlineLoginBusy:
        return kLoginBusy;
    // A login that got no answer ends here; Login reports it through mRequestFailed instead of a
    // text.
    default:
        return nullptr;
    }
}

// OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is not read
// again.
void Wipe(void* data, size_t size) {
    OPENSSL_cleanse(data, size);
}

} // namespace leaderboard_accounts

int CLumenorLeaderboardInterface::RequestLogin(int64_t* userId, const OnlineTicketPtr& ticket) {
    // The state is tested before any field changes, since a login still running reads mAccount.
    // userId must stay valid until the request is done, because Login writes through it.
    if (!userId || mWorkerState != kWorkerWaiting) return 0;
    LeaderboardAccountRecord& r = gLeaderboardAccount;
    mAccount.record = &r;
    // At most size - 1 characters count, even without a terminator in the buffer, which leaves
    // room for the one Login writes at passwordLength.
    mAccount.emailLength = int32_t(strnlen(r.email, sizeof r.email - 1));
    mAccount.passwordLength = int32_t(strnlen(r.password, sizeof r.password - 1));
    mAccount.userId = userId;
    mNextTicket = ticket;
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
    // The service checks the password: it is sent once, over https, and wiped here at once.
    r.password[std::min<size_t>(size_t(mAccount.passwordLength), sizeof r.password - 1)] = '\0';
    // The shorter of the length at request time and the present length wins, so an address cut
    // from 12 to 8 characters meanwhile is sent as 8.
    const std::string email(r.email,
                            std::min<size_t>(size_t(mAccount.emailLength), strnlen(r.email, sizeof r.email)));
    OnlineLoginResult result;
    if (email.empty())
        result.answer = kOnlineLoginBadEmail;
    else
        result = OnlineSession_Login(email.c_str(), r.password);
    // The full buffer is cleared, not just passwordLength bytes, and before the answer is looked
    // at, so a refused login clears it too.
    Wipe(r.password, sizeof r.password);
    mAccount.passwordLength = 0;
    mLoginAnswer = result.answer;
    mLoginNumber = result.number;
    if (result.answer == kOnlineLoginOk) {
        StrCopyUtf8(r.name, sizeof r.name, result.name.c_str());
        std::snprintf(r.fbid, sizeof r.fbid, "%s", result.fbid.c_str());
        std::snprintf(r.gcid, sizeof r.gcid, "%s", result.gcid.c_str());
        r.token[0] = '\0';
        *mAccount.userId = result.userId;
    } else {
        // Only a missing answer counts as a failed request. A refusal leaves the flag at 0 and
        // sets the message, which lets the caller tell the two apart.
        if (result.answer == kOnlineLoginNoAnswer) mRequestFailed |= 1;
        mLoginMessage = Message(result.answer);
        mLoginText[0] = '\0';
    }
    return *mAccount.userId != 0;
}

// Runs one query per store friend and packs those found into LeaderboardFriends from slot first
// on. count is an end index, not a length: first 10 and count 25 look up friends 10 to 24.
int CLumenorLeaderboardInterface::ReadStoreFriends(int first, int count) {
    using namespace leaderboard_accounts;
    ClearRequestStatus();
    int written = 0;
    auto finish = [&](const char* failure) {
        if (failure) {
            DebugLog("%s", failure);
            DebugLog("Friend List ERROR!!!");
        }
        // Entries gathered before a failure stay counted: first 5 with 3 written gives 8.
        const int total = std::max(0, first) + written;
        if (total <= kLeaderboardFriendMax) LeaderboardFriendCount = total;
        return failure ? 0 : 1;
    };
    if (first < 0 || first >= kLeaderboardFriendMax) return finish("Friend List FAILED - Query Error");
    if (!ConnectLeaderboards()) return finish("Friend List FAILED - Connection Error");
    const int storeCount = Store_GetFriendCount(0);
    // i walks the store's list while first + written is the next free slot; a friend without an
    // account takes no slot, so the two drift apart.
    for (int i = first; i < count && first + written < kLeaderboardFriendMax; ++i) {
        const uint64_t storeId = i < storeCount ? Store_GetFriendByIndex(i, 0) : 0;
        // The store's list may have become shorter since the request was queued. An index past its
        // end gives id 0, which is asked for as -1 so that rows with steamID 0 do not match.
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

// Fills in names for the half-open range first to last. It takes the service lock itself, and
// ConnectLeaderboards locks the same mutex again, so that mutex must allow repeated locking by one
// thread.
int CLumenorLeaderboardInterface::ReadUserNames(int first, int last, LeaderboardFriendEntry* entries) {
    using namespace leaderboard_accounts;
    OnlineLock lock(Online_ServiceMutex());
    LeaderboardFriendEntry* list = entries ? entries : LeaderboardFriends;
    first = std::max(0, first);
    // The size is known only for the shared list; with an array of its own, the caller must keep
    // last within it.
    if (!entries) last = std::min(last, kLeaderboardFriendMax);
    if (first >= last) return 1;
    ClearRequestStatus();
    if (!ConnectLeaderboards()) return 0;
    auto idOf = [list](int i) { return list[i].userId ? (long long)list[i].userId : -1LL; };
    for (int batch = first; batch < last;) {
        char statement[1024];
        int n = std::snprintf(statement, sizeof statement,
                              "SELECT userid,name FROM users WHERE userid='%lld' ", idOf(batch));
        int end = batch + 1;
        // One more term needs at most 34 bytes: 13 fixed characters, 20 for the longest id and the
        // terminator. With 56 left it is never cut, so n remains the true length; the remaining
        // ids go into the next batch.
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
            // Rows are matched by id, not by position, since users may be missing or come in
            // another order. Repeated ids all get the name, and entries without a row keep theirs.
            for (int i = batch; i < end; ++i)
                if (list[i].userId == id) StrCopyUtf8(list[i].name, sizeof list[i].name, name.c_str());
        }
        batch = end;
    }
    mySQLFreeResult();
    CloseSession(0);
    ReleaseLeaderboards();
    return 1;
}
