#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The player's session with the web service. The service keeps passwords as salted slow hashes
// and checks them itself: the login sends the e-mail address and the password once (a POST over
// https, never in an address or a log) and the service answers with a random session token and
// its lifetime. The program keeps the token (never the password) in memory and in the save
// folder's "OnlineSession.txt" (mode 0600), and sends it in the "Authorization: Bearer" header of
// every request (WebClient.h). The service derives the player from the session for everything a
// player does; the "userID" of the player data is only a cache of the account's id.
//
// A login with the right password also gives this install a device token, kept in the save folder's
// "OnlineDevice.txt" (mode 0600; never logged or shown, and kept at log-out) and sent with every
// later login: the service then knows the install has logged in to that account before, and
// others' wrong passwords never hold its logins back.

// The answers of the service's login.
enum OnlineLoginAnswer : int {
    kOnlineLoginOk = 0,
    kOnlineLoginBadEmail,
    kOnlineLoginNotRegistered,
    kOnlineLoginNotActivated,
    kOnlineLoginBadPassword,
    kOnlineLoginTooManyTries,
    kOnlineLoginNoAccount, // an account of another platform: no login here, no message
    kOnlineLoginNoAnswer,  // no service, or a reply that is not an answer
    kOnlineLoginBusy,      // the service is busy: try again after the seconds it gave
};

struct OnlineLoginResult {
    int answer = kOnlineLoginNoAnswer;
    // The number the service gave with a refusal: after a wrong password the tries left before
    // logins to the account must wait, while such a wait is in force its seconds, when it is busy
    // the seconds after which to try again; -1 without one.
    int64_t number = -1;
    int64_t userId = 0;
    std::string name, fbid, gcid;
};

// Logs in (any thread): a session still held is ended first; on success the new one is taken
// into memory; OnlineSession_Save stores it.
OnlineLoginResult OnlineSession_Login(const char* email, const char* password);
// The answer of a login reply that refused ("refused", the word, for some a number); the number
// into *number (-1 without one). kOnlineLoginNoAnswer for a reply that is not a refusal.
int OnlineSession_ReadRefusal(const std::string& reply, int64_t* number);
// Ends the session on the service and forgets it here, in memory and in the save folder (also
// when the service did not answer). 1 when the service confirmed the end (or there was no
// session), 0 when it could not be reached or did not confirm it.
int OnlineSession_LogOut();
// The log-out in two halves: on the main thread the session is forgotten here at once (its file
// removed) and its header line answered (empty without one); on a worker the service is asked to
// end the session of that header (1 when it confirmed, or there was none), which is wiped then.
std::string OnlineSession_EndHere();
int OnlineSession_EndOnService(std::string* header);

// The session's account id; 0 without a session or once it has expired.
int64_t OnlineSession_UserId();
// Installs a session in memory (the login, the tests); lifetime in seconds from now.
void OnlineSession_Set(int64_t userId, const std::string& token, int64_t lifetimeSeconds);
// Forgets the session in memory (its token wiped).
void OnlineSession_Forget();

// The session file in the save folder: read at start (an expired or damaged one is removed, with
// a log line), written after a login, removed at log-out. 1 on success.
int OnlineSession_Load();
int OnlineSession_Save();
int OnlineSession_Remove();

// The header line that carries the session ("Authorization: Bearer ..."); empty without one.
std::string OnlineSession_Header();

// The service answered that a request needs a session it does not know (none, ended or expired).
void OnlineSession_NoteRefusal();
// 1 once since the last call when that happened.
int OnlineSession_TakeRefusal();

// The key of a head-to-head match, handed out by the service to its two players once their queue
// rows name each other and both have asked for it.
struct Head2HeadMatchKey {
    uint64_t matchId = 0;
    uint8_t key[32] = {};
};
// 1 with the key of the match against the opponent; 0 when the service has none (yet). The table
// the player plays goes with the request: the service fixes the match's stake from the two
// players' tables.
int OnlineSession_MatchKey(int64_t opponent, Head2HeadMatchKey* out, int table = 0);
