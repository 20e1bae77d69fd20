/*
 * Keeps the player's one login session in memory and moves it between there, two small name=value
 * files and the web service's replies, which are read line by line. A login first ends a live
 * session, then posts the credentials and installs the answered token; storing it on disk is a
 * separate call the caller makes afterwards. The id and the header are handed out only while the
 * expiry lies ahead, so an expired session counts as none although its token is still in memory.
 * Strings that held a token or password are overwritten before they are released. One mutex guards
 * the session, while the refusal flag is atomic and stands apart from it.
 */
#include "online/OnlineSession.h"

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "host/FileReplace.h"
#include "platform/SaveFiles.h"
#include "online/OnlineRequests.h"
#include "online/WebClient.h"

#include <openssl/crypto.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <utility>
#include <unistd.h>

namespace online_session {

constexpr const char* kFileName = "OnlineSession.txt";
constexpr const char* kDeviceFileName = "OnlineDevice.txt";
constexpr size_t kTokenLength = 64;

// Guards gUserId, gToken and gExpires together. It is not recursive, so code holding it must not
// call OnlineSession_UserId, OnlineSession_Header or another function that locks it.
std::mutex gMutex;
int64_t gUserId = 0;
std::string gToken;
int64_t gExpires = 0; // seconds since the epoch
// A flag, not a count: several refusals before the next take are reported as one.
std::atomic<int> gRefused{0};

int64_t Now() {
    return int64_t(std::time(nullptr));
}

// OPENSSL_cleanse is used because a compiler may drop an ordinary memset on a buffer that is about
// to be released. Only the current characters are overwritten, so the wipe has to come before the
// string is cleared or reassigned.
void Wipe(std::string& text) {
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

// Accepts lower-case digits only; an empty or missing line fails on its length, which lets callers
// test a token without checking first that it was there.
bool HexToken(const std::string& token) {
    if (token.size() != kTokenLength) return false;
    for (char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A decimal integer filling the whole text.
bool Integer(const std::string& text, int64_t* out) {
    // The largest int64_t, 9223372036854775807, has 19 digits. A 19-digit text can still overflow,
    // such as 9999999999999999999, and is caught through errno below.
    if (text.empty() || text.size() > 19) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not reset it on success, so an old value would look
    // like a failure. On failure *out is left untouched.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno || !end || *end) return false;
    *out = v;
    return true;
}

std::string Path(const char* name = kFileName) {
    char folder[1024];
    GetSaveDirectory(folder, sizeof folder);
    return std::string(folder) + name;
}

// The lines of a reply or a file.
std::string Line(const std::string& text, size_t* at) {
    // With "ok\r\n42" and *at 0 this gives "ok" and moves *at to 4; the next call gives "42" and
    // moves it to 6, the end. Further calls give empty strings, so a missing line reads as an
    // empty one and callers need no end check.
    const size_t end = text.find('\n', *at);
    std::string line = text.substr(*at, end == std::string::npos ? std::string::npos : end - *at);
    *at = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Writes a secret's file in the save folder (mode 0600) and removes the file it replaced, which
// the whole-file writer keeps beside it: no older secret stays there. The text is wiped.
int WriteSecret(const char* name, std::string* text) {
    const std::string path = Path(name);
    const int ok = SaveDirectory_Create() &&
                   WriteFileReplacing(path.c_str(), text->data(), uint32_t(text->size()), 0600);
    // Wiped whether or not the write succeeded, so a caller cannot retry with the same string.
    Wipe(*text);
    char mapped[1024];
    // The previous file is removed only once the new one is written. ENOENT is the normal case
    // when there was nothing to replace, and a failed removal is logged without changing the
    // result.
    if (ok && FileIO_MapPath(path.c_str(), mapped, sizeof mapped)) {
        const std::string previous = Host_PreviousGeneration(mapped);
        if (unlink(previous.c_str()) != 0 && errno != ENOENT)
            DebugLog("Online: the previous %s could not be removed (%s)", name, std::strerror(errno));
    }
    return ok;
}

// The "name=value" lines of a small file in the save folder (at most 512 bytes are read); the
// values of the names asked for go to their strings. 0 when there is no file.
int ReadValues(const char* name, std::initializer_list<std::pair<const char*, std::string*>> wanted) {
    char mapped[1024];
    if (!FileIO_MapPath(Path(name).c_str(), mapped, sizeof mapped)) return 0;
    FILE* f = std::fopen(mapped, "rb");
    if (!f) return 0;
    std::string text(512, '\0');
    const size_t n = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    text.resize(n);
    for (size_t at = 0; at < text.size();) {
        std::string line = Line(text, &at);
        // For "userID=42" eq is 6, the name is compared over those 6 characters and the value
        // starts at 7. A line without '=' is skipped, and when a name is repeated the last value
        // wins.
        const size_t eq = line.find('=');
        for (const auto& [key, out] : wanted)
            if (eq != std::string::npos && line.compare(0, eq, key) == 0 && eq == std::strlen(key)) {
                Wipe(*out);
                *out = line.substr(eq + 1);
            }
        Wipe(line);
    }
    Wipe(text);
    // Says only that the file was read: names not found leave their strings as they were, so
    // callers must check the values.
    return 1;
}

// The device token this install was given at an earlier login ("" without one).
std::string KeptDevice() {
    std::string device;
    ReadValues(kDeviceFileName, {{"device", &device}});
    // A damaged token is treated as none, and the login then goes out without a device field.
    if (!HexToken(device)) Wipe(device);
    return device;
}

void KeepDevice(const std::string& device) {
    std::string text = "device=";
    text += device;
    text += '\n';
    if (!WriteSecret(kDeviceFileName, &text))
        DebugLog("Online: this install's device token could not be kept in the save folder; the next login "
                 "is one of a new install");
}

// Percent-encodes a form value (everything but the unreserved characters).
void FormValue(std::string* out, const char* text) {
    static const char kHex[] = "0123456789ABCDEF";
    // Bytes are read as unsigned so that the shift gives 0 to 15 for non-ASCII text too: '@'
    // (0x40) becomes "%40" and the UTF-8 bytes C3 A9 become "%C3%A9". Escaping '&' and '=' keeps a
    // password from being split into further form fields. A null text adds nothing.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
        if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '-' ||
            *p == '.' || *p == '_' || *p == '~') {
            *out += char(*p);
        } else {
            *out += '%';
            *out += kHex[*p >> 4];
            *out += kHex[*p & 15];
        }
    }
}

// The match is exact and case-sensitive; a word that is not in the table counts as no answer.
int AnswerOf(const std::string& word) {
    static const struct {
        const char* word;
        int answer;
    } kWords[] = {{"bad_email", kOnlineLoginBadEmail},
                  {"not_registered", kOnlineLoginNotRegistered},
                  {"not_activated", kOnlineLoginNotActivated},
                  {"bad_password", kOnlineLoginBadPassword},
                  {"too_many_tries", kOnlineLoginTooManyTries},
                  {"no_account", kOnlineLoginNoAccount},
                  {"busy", kOnlineLoginBusy}};
    for (const auto& w : kWords)
        if (word == w.word) return w.answer;
    return kOnlineLoginNoAnswer;
}

} // namespace online_session

int OnlineSession_ReadRefusal(const std::string& reply, int64_t* number) {
    using namespace online_session;
    size_t at = 0;
    if (number) *number = -1;
    if (Line(reply, &at) != "refused") return kOnlineLoginNoAnswer;
    // The answer's word and, for some, a number: the tries left after a wrong password, the
    // seconds to wait while a wait is in force or the service is busy.
    const int answer = AnswerOf(Line(reply, &at));
    int64_t n = 0;
    // The order of the tests matters: the third line is read only when the caller wants a number
    // and the answer carries one. "refused\nbad_password\n2" gives kOnlineLoginBadPassword and 2;
    // a missing, unreadable or negative number leaves -1.
    if (number &&
        (answer == kOnlineLoginBadPassword || answer == kOnlineLoginTooManyTries ||
         answer == kOnlineLoginBusy) &&
        Integer(Line(reply, &at), &n) && n >= 0)
        *number = n;
    return answer;
}

OnlineLoginResult OnlineSession_Login(const char* email, const char* password) {
    using namespace online_session;
    // Starts out as kOnlineLoginNoAnswer, so each path that does not set an answer reports that.
    OnlineLoginResult result;
    // A session still held here is ended on the service before another one begins.
    if (OnlineSession_UserId() != 0 && !OnlineSession_LogOut())
        DebugLog("Login: the previous session could not be ended on the service");
    std::string body = "email=";
    // Reserved before the password goes in: a string that grows moves to a new buffer and leaves
    // its old characters behind, out of reach of the later Wipe.
    body.reserve(512);
    FormValue(&body, email);
    body += "&password=";
    FormValue(&body, password);
    // The install's device token, when an earlier login gave it one.
    std::string device = KeptDevice();
    if (!device.empty()) {
        // Needs no percent-encoding, as KeptDevice returns only hex digits.
        body += "&device=";
        body += device;
    }
    std::string reply;
    reply.reserve(4096);
    const int sent = WebServiceRequest("/login/session.php", body.c_str(), body.size(), &reply);
    // Wiped before the result is looked at, so the early return leaves no password in the body.
    Wipe(body);
    if (!sent) {
        DebugLog("Login: the service did not answer");
        return result;
    }
    size_t at = 0;
    const std::string status = Line(reply, &at);
    if (status == "refused") {
        // Gets the whole reply, as the function reads the "refused" line again from the start.
        result.answer = OnlineSession_ReadRefusal(reply, &result.number);
    } else if (status == "ok") {
        int64_t id = 0, lifetime = 0;
        // Every line is taken by position: id, token, lifetime, name, fbid, gcid, device token.
        // The reads must stay in that order.
        const std::string idText = Line(reply, &at);
        std::string token = Line(reply, &at);
        const std::string lifetimeText = Line(reply, &at);
        // Nothing is installed until all three values hold. An id of 0 is rejected because
        // OnlineSession_UserId uses it to mean no session.
        if (Integer(idText, &id) && id != 0 && HexToken(token) && Integer(lifetimeText, &lifetime) &&
            lifetime > 0) {
            result.answer = kOnlineLoginOk;
            result.userId = id;
            result.name = Line(reply, &at);
            result.fbid = Line(reply, &at);
            result.gcid = Line(reply, &at);
            OnlineSession_Set(id, token, lifetime);
            std::string given = Line(reply, &at);
            // The file is written only for a valid token that differs from the kept one; a reply
            // without one leaves the kept token in place.
            if (HexToken(given) && given != device) KeepDevice(given);
            Wipe(given);
        } else {
            DebugLog("Login: the service's answer is not a session; no login");
            OnlineRequest_NoteFailure(kOnlineUnreadable);
        }
        Wipe(token);
    } else {
        DebugLog("Login: the service's answer is not a login answer");
        OnlineRequest_NoteFailure(reply.rfind("error", 0) == 0 ? WebReply_ErrorAnswer(reply)
                                                               : int(kOnlineUnreadable));
    }
    Wipe(reply);
    Wipe(device);
    return result;
}

std::string OnlineSession_EndHere() {
    // Has to be built first, since OnlineSession_Forget wipes the token it is made from.
    std::string header = OnlineSession_Header();
    // Forgotten here at once: nothing of it is kept on this machine.
    OnlineSession_Remove();
    OnlineSession_Forget();
    return header;
}

int OnlineSession_EndOnService(std::string* header) {
    if (!header || header->empty()) return 1;
    // The request carries the session, which the service ends; only its "ok" says it did.
    std::string reply;
    size_t at = 0;
    // The reply is read only when the request itself succeeded. The session travels in the header
    // passed in, not in the shared state, which may already hold nothing or a newer session.
    const int ended = WebServiceRequest("/login/logout.php", "", 0, &reply, header) &&
                      online_session::Line(reply, &at) == "ok";
    online_session::Wipe(reply);
    online_session::Wipe(*header);
    if (!ended)
        DebugLog("Online: the service did not confirm the log-out; the session stays valid there until it "
                 "expires");
    return ended;
}

int OnlineSession_LogOut() {
    std::string header = OnlineSession_EndHere();
    return OnlineSession_EndOnService(&header);
}

int64_t OnlineSession_UserId() {
    std::lock_guard<std::mutex> lock(online_session::gMutex);
    // The second of expiry itself already counts as expired.
    return online_session::gToken.empty() || online_session::gExpires <= online_session::Now()
               ? 0
               : online_session::gUserId;
}

// Does not check the token or the id; the login and the load do so before calling. A lifetime of
// zero or less gives a session that is expired at once.
void OnlineSession_Set(int64_t userId, const std::string& token, int64_t lifetimeSeconds) {
    std::lock_guard<std::mutex> lock(online_session::gMutex);
    online_session::Wipe(online_session::gToken);
    online_session::gUserId = userId;
    online_session::gToken = token;
    // A lifetime that would pass the end of time is taken as lasting until then.
    const int64_t now = online_session::Now();
    // The limit is compared by subtraction, because now + lifetimeSeconds could overflow before it
    // was tested.
    online_session::gExpires = lifetimeSeconds <= 0                ? now
                               : lifetimeSeconds > INT64_MAX - now ? INT64_MAX
                                                                   : now + lifetimeSeconds;
}

void OnlineSession_Forget() {
    std::lock_guard<std::mutex> lock(online_session::gMutex);
    online_session::Wipe(online_session::gToken);
    online_session::gUserId = 0;
    online_session::gExpires = 0;
}

std::string OnlineSession_Header() {
    std::lock_guard<std::mutex> lock(online_session::gMutex);
    if (online_session::gToken.empty() || online_session::gExpires <= online_session::Now()) return {};
    return "Authorization: Bearer " + online_session::gToken;
}

int OnlineSession_Load() {
    using namespace online_session;
    std::string idText, expiresText, token;
    if (!ReadValues(kFileName, {{"userID", &idText}, {"token", &token}, {"expires", &expiresText}})) return 0;
    int64_t id = 0, expires = 0;
    // The results need no check here: a failed parse leaves 0, which the test below treats as
    // damage.
    Integer(idText, &id);
    Integer(expiresText, &expires);
    int ok = 0;
    if (id == 0 || !HexToken(token) || expires <= 0) {
        DebugLog("Online: the stored session is damaged; it is removed and the account must log in again");
        OnlineSession_Remove();
    } else if (expires <= Now()) {
        DebugLog("Online: the stored session has expired; it is removed and the account must log in again");
        OnlineSession_Remove();
    } else {
        // The file holds the absolute expiry while OnlineSession_Set wants a duration: with
        // expires 1000 and a clock at 400, 600 is passed and the expiry becomes 1000 again.
        OnlineSession_Set(id, token, expires - Now());
        ok = 1;
    }
    Wipe(token);
    return ok;
}

int OnlineSession_Save() {
    using namespace online_session;
    std::string text;
    {
        // The values are copied under the lock and written after it is released, so file access
        // does not hold up other threads asking for the session.
        std::lock_guard<std::mutex> lock(gMutex);
        if (gToken.empty()) return 0;
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, "userID=%lld\nexpires=%lld\n", (long long)gUserId,
                      (long long)gExpires);
        text = std::string(numbers) + "token=" + gToken + "\n";
    }
    const int ok = WriteSecret(kFileName, &text);
    if (!ok)
        DebugLog(
            "Online: the session could not be stored in the save folder; the next start asks for a login");
    return ok;
}

int OnlineSession_Remove() {
    char mapped[1024];
    if (!FileIO_MapPath(online_session::Path().c_str(), mapped, sizeof mapped)) return 0;
    // The whole-file writer keeps the file it replaced beside it: an older token goes with it.
    const std::string previous = Host_PreviousGeneration(mapped);
    // A file that is already gone counts as removed, so calling this without a stored session
    // succeeds.
    if (unlink(previous.c_str()) != 0 && errno != ENOENT) return 0;
    return unlink(mapped) == 0 || errno == ENOENT ? 1 : 0;
}

void OnlineSession_NoteRefusal() {
    online_session::gRefused = 1;
}

int OnlineSession_TakeRefusal() {
    return online_session::gRefused.exchange(0);
}

int OnlineSession_MatchKey(int64_t opponent, Head2HeadMatchKey* out, int table) {
    using namespace online_session;
    if (!out || opponent == 0) return 0;
    char path[96];
    std::snprintf(path, sizeof path, "/h2h/match.php?opponent=%lld&table=%d", (long long)opponent,
                  table > 0 ? table : 0);
    std::string reply;
    int ok = 0;
    if (WebServiceRequest(path, nullptr, 0, &reply)) {
        size_t at = 0;
        std::string id, key;
        if (Line(reply, &at) == "ok") {
            id = Line(reply, &at);
            key = Line(reply, &at);
        }
        char* end = nullptr;
        // For an id that is not 16 characters long end stays null, so the test below rejects both
        // a wrong length and a character that is not hex. Without an "ok" line id and key are
        // empty and fail the same way.
        const unsigned long long match = id.size() == 16 ? std::strtoull(id.c_str(), &end, 16) : 0;
        if (end && !*end && key.size() == 64) {
            ok = 1;
            for (size_t i = 0; i < 32 && ok; ++i) {
                const auto digit = [](char c) {
                    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                };
                // Two digits make one byte: '3' and 'f' give 3 << 4 | 15 = 63. Upper-case digits
                // give -1 and end the loop.
                const int hi = digit(key[2 * i]), lo = digit(key[2 * i + 1]);
                if (hi < 0 || lo < 0)
                    ok = 0;
                else
                    out->key[i] = uint8_t(hi << 4 | lo);
            }
            out->matchId = match;
        }
        Wipe(key);
    }
    Wipe(reply);
    // The key is decoded straight into *out, so a bad digit halfway would otherwise leave part of
    // it with the caller.
    if (!ok) OPENSSL_cleanse(out->key, sizeof out->key);
    return ok;
}
