#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The web client of the online services: every exchange with the web service is one HTTPS GET.
// WebPostRequest carries a text (in practice an SQL statement) encrypted with AES-256-CBC with a
// SHA-256 digest of the ciphertext, and verifies and decrypts a reply that carries the same
// protection; WebPostScrambled carries a text that is only XOR-scrambled and hex-encoded and keeps
// its reply as it arrives; WebGetRequest sends a plain query to the ranking endpoint.
//
// Every install holds the access token, key and IV, so they protect nothing: the service checks
// who asks by the player's session. Each request carries the access token in the
// "X-Access-Token" header and, once the player has logged in, the session in
// "Authorization: Bearer" (OnlineSession.h); neither ever stands in an address.

// The service's settings, read from "online.cfg" in the program's settings folder: one
// "Name=Value" a line ("#" starts a comment). ServiceAddress (https://host[:port], no trailing
// "/"), AccessToken (64 hexadecimal digits), CipherKey (32 characters), CipherIv (16 characters),
// TrustedCertificates (a PEM file; empty: the system's), TimeoutSeconds (the time limit of a
// request, all its exchanges together; default 10, fractions allowed, 0.1 to 600),
// HeadToHeadAddress (the local IPv4 address the head-to-head socket binds to; default any).
// Without an address, token, key and IV the services are offline.
//
// The file is read entry by entry: an entry that is missing or wrong is named, with what to put
// there, among the problems (the entry is left empty: online play stays off), one whose default is
// taken in its place among the fallbacks; the log has every one, the message of online play that
// is not set up the first few.
struct OnlineConfig {
    std::string serviceAddress;
    std::string accessToken;
    std::string cipherKey;
    std::string cipherIv;
    std::string trustedCertificates;
    double timeoutSeconds = 10;
    std::string headToHeadAddress = "0.0.0.0";

    bool fileFound = false;             // a settings file was there (OnlineConfig_Load)
    std::vector<std::string> problems;  // "CipherKey has 5 characters: put the service's ..."
    std::vector<std::string> fallbacks; // "TimeoutSeconds \"abc\" is not ...: 10 seconds are used"
    std::string certificatesFallback;   // the fallback of a TrustedCertificates file not read

    bool Complete() const;
};

// Parses the text of a settings file, entry by entry.
OnlineConfig OnlineConfig_Parse(const std::string& text);
inline OnlineConfig OnlineConfig_Parse(const char* text) {
    return OnlineConfig_Parse(std::string(text ? text : ""));
}
// The settings file's path in the store folder; empty when that folder is not known.
std::string OnlineConfig_File();
// Reads the settings file (a missing file gives empty settings, without problems) and logs what
// is wrong in it; a TrustedCertificates file that cannot be read is left out (a fallback).
OnlineConfig OnlineConfig_Load();
// Logs what is wrong in the settings in use (as OnlineConfig_Load did when it read them): the log
// that the start opens afresh says it too.
void OnlineConfig_LogWhatIsWrong();
// The settings in use; tests and the program's start-up install them.
const OnlineConfig& OnlineConfig_Get();
void OnlineConfig_Set(const OnlineConfig& config);
// The host name or address of the service's address.
std::string OnlineConfig_Host();
// The service's address followed by a path.
std::string OnlineConfig_Url(const char* path);

// The remote SQL client and the web client keep single reply buffers: a caller holds this lock
// over a whole query sequence (send, parse, read the fields, free), whatever thread it runs on.
// A worker that makes requests for a screen takes it within the request's time limit
// (OnlineRequests.h); the main thread never waits for it.
std::recursive_mutex& Online_ServiceMutex();
using OnlineLock = std::unique_lock<std::recursive_mutex>;

constexpr size_t kWebReplySize = 0x40000;

enum WebReplyState : int {
    kWebReplyNone = 0,       // nothing received (or the request failed)
    kWebReplyVerified = 1,   // digest and padding checked; text is the decrypted reply
    kWebReplyError = 2,      // the service answered "error..."; text is as received
    kWebReplyUnverified = 3, // no "&", a failed digest, a bad length or padding: never data
};

struct WebReply {
    std::string text; // the reply (at most kWebReplySize - 1 bytes)
    int32_t length = 0;
    int state = kWebReplyNone;
    bool allocated = false;
};
// The three reply buffers: of WebPostRequest (read by the remote SQL client), WebPostScrambled
// and WebGetRequest. They are never destroyed, so that nothing released or written while the
// process exits finds them gone.
extern WebReply& gWebReply;
extern WebReply& gScrambledReply;
extern WebReply& gGetReply;
void WebReply_Release(WebReply& reply);

// 1 when the request was sent and its whole reply read (whatever the reply says); 0 when the
// service is not configured, cannot be reached, refuses the request, stalls past the time limit
// or sends a reply longer than the buffer.
int WebPostRequest(const char* endpointUrl, const char* payload);
int WebPostScrambled(const char* endpointUrl, const char* payload);
int WebGetRequest(const char* query);

// A request to one of the service's own pages (the login, log-out and head-to-head match keys):
// a GET of the path (with its query), or a POST of the form body when one is given. The reply, as
// it arrives, goes into reply; 1 when it was read whole. The caller wipes what it holds. The
// session's header line, when given, is sent in place of the current session's (a log-out ends the
// session it was asked for, whatever the player does meanwhile).
int WebServiceRequest(const char* pathAndQuery, const char* body, size_t bodyLength, std::string* reply,
                      const std::string* sessionHeader = nullptr);

// What a reply "error: ..." of the service means for the player: a refusal (no session it knows,
// no access, a statement it does not run: kOnlineRefused), that it is busy ("too many requests":
// kOnlineBusy) or a failure of its own (kOnlineServiceFailed).
int WebReply_ErrorAnswer(const std::string& reply);

// Copies the text percent-encoding a space (%20), a plus sign (%2B) and a percent sign (%25).
std::string UrlEscape(const char* source);

// Opens the service's registration page (with the e-mail, percent-encoded, when given) in the
// desktop's browser; 0 when the service is not configured or nothing could be opened.
int OpenRegistrationPage(const char* email);
// The address that OpenRegistrationPage opens.
std::string RegistrationPageUrl(const char* email);

// The envelope of WebPostRequest: the query text for a payload ("postValue1=...&postValue2=..."
// without the token), and the decryption of a reply; exposed for the tests.
std::string WebEnvelope_Seal(const OnlineConfig& config, const char* payload);
// Verifies and decrypts a whole reply into out; answers the WebReplyState.
int WebEnvelope_Open(const OnlineConfig& config, const std::string& reply, std::string* out);
