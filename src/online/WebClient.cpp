#include "online/WebClient.h"

#include "engine/Log.h"
#include "host/Http.h"
#include "host/Registry.h"
#include "menus/MenuServices.h"
#include "online/OnlineRequests.h"
#include "online/OnlineSession.h"
#include "online/WebCodecs.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <sys/stat.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// The reply buffers live as long as the process: the exit handlers run while a worker may still be
// inside a request, and objects torn down by them release these buffers.
WebReply& gWebReply = *new WebReply;
WebReply& gScrambledReply = *new WebReply;
WebReply& gGetReply = *new WebReply;

namespace web_client {

OnlineConfig gConfig;
bool gConfigSet = false;

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

int AppendPiece(const char* piece, size_t length, void* context) {
    WebReply* reply = static_cast<WebReply*>(context);
    reply->text.append(piece, length);
    reply->length += int32_t(length);
    return 1;
}

void Wipe(std::string& text) {
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

// The header lines of a request: the access token and, once the player has logged in, the
// session. They hold secrets: wiped when the request is over.
struct Headers {
    explicit Headers(const std::string* session) {
        lines[0] = "X-Access-Token: " + OnlineConfig_Get().accessToken;
        lines[1] = session ? *session : OnlineSession_Header();
        pointers[0] = lines[0].c_str();
        pointers[1] = lines[1].c_str();
        count = lines[1].empty() ? 1 : 2;
    }
    ~Headers() {
        Wipe(lines[0]);
        Wipe(lines[1]);
    }
    std::string lines[2];
    const char* pointers[2];
    size_t count;
};

// Whether the current request (when there is one) is still wanted: not abandoned. Its time limit
// is the exchange's own clock's (the requests' clock, up to the request's deadline).
int KeepGoing(void* context) {
    return !static_cast<const OnlineTicket*>(context)->cancelled;
}

// The requests' clock in milliseconds, for the exchanges of a request.
int64_t OnlineClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Online_Now().time_since_epoch()).count();
}

// What a failed exchange means for the player.
int AnswerOf(int httpResult) {
    switch (httpResult) {
    case kHttpTimedOut:
        return kOnlineNoAnswer;
    case kHttpStopped: // abandoned: nobody is told
        return kOnlineNoAnswer;
    case kHttpRefused:
        return kOnlineRefused;
    case kHttpServerError:
        return kOnlineServiceFailed;
    case kHttpGarbled:
    case kHttpTooLarge:
        return kOnlineUnreadable;
    case kHttpConnectionRefused:
        return kOnlineConnectionRefused;
    case kHttpCut:
        return kOnlineCut;
    case kHttpUntrusted:
        return kOnlineUntrusted;
    case kHttpOtherName:
        return kOnlineOtherName;
    default:
        return kOnlineUnreachable;
    }
}

// Sends the request and collects the reply (at most kWebReplySize - 1 bytes: a longer one is
// refused as it arrives). The address is never logged: only the path and the reason. An exchange of
// a request ends at the request's deadline, on the requests' clock, and stops when it is abandoned.
int Send(const char* what, const std::string& url, const char* path, WebReply& reply,
         const char* body = nullptr, size_t bodyLength = 0, const std::string* sessionHeader = nullptr) {
    const OnlineConfig& config = OnlineConfig_Get();
    if (Online_OnMainThread()) DebugLog("Online: %s %s was asked on the main thread", what, path);
    HttpGetOptions options;
    OnlineTicket* ticket = OnlineRequest_Current();
    long limitMs = long(config.timeoutSeconds * 1000.0);
    if (ticket) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(ticket->deadline - Online_Now());
        if (ticket->cancelled || left.count() <= 0) {
            OnlineRequest_NoteFailure(kOnlineNoAnswer);
            reply.text.clear();
            reply.length = 0;
            return 0;
        }
        limitMs = std::min<long>(limitMs, long(left.count()));
        options.deadlineMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(ticket->deadline.time_since_epoch())
                .count();
        options.keepGoing = KeepGoing;
        options.keepGoingContext = ticket;
    }
    Headers headers(sessionHeader);
    options.caFile = config.trustedCertificates.empty() ? nullptr : config.trustedCertificates.c_str();
    options.timeoutMs = std::max(1L, limitMs);
    options.clockMs = OnlineClockMs;
    options.maxBytes = kWebReplySize - 1;
    options.headers = headers.pointers;
    options.headerCount = headers.count;
    options.body = body;
    options.bodyLength = bodyLength;
    char error[256] = "";
    const int result = Host_HttpGet(url.c_str(), options, AppendPiece, &reply, error, sizeof error);
    if (result == kHttpOk) {
        // The service refuses what a player does without a session it knows (none sent, ended or
        // expired): the program is told, so it can ask the player to log in again.
        if (reply.text.rfind("error: session required", 0) == 0) {
            OnlineSession_NoteRefusal();
            OnlineRequest_NoteFailure(kOnlineRefused);
        }
        return 1;
    }
    OnlineRequest_NoteFailure(AnswerOf(result));
    DebugLog("%s %s: request failed (%s)", what, path, error);
    Wipe(reply.text);
    reply.length = 0;
    return 0;
}

// Starts the reply anew, sends the GET and collects the reply.
int Exchange(const char* what, const std::string& url, const char* path, WebReply& reply) {
    Wipe(reply.text);
    reply.text.reserve(1024);
    reply.length = 0;
    reply.state = kWebReplyNone;
    reply.allocated = true;
    return Send(what, url, path, reply);
}

// The path of an endpoint address, for log lines.
const char* PathOf(const char* url) {
    const char* scheme = std::strstr(url, "://");
    const char* slash = std::strchr(scheme ? scheme + 3 : url, '/');
    return slash ? slash : "/";
}

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Percent-encodes what may not stand in an address as it is; the query's own separators stay.
std::string Canonical(const std::string& url) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}#", c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

// The settings file's size that no file of a few settings lines comes near.
constexpr size_t kConfigMaxBytes = 1024 * 1024;
// The time limit's range, in seconds.
constexpr double kTimeoutMin = 0.1, kTimeoutMax = 600.0;
// The lines that are no entry named one by one; the rest are counted.
constexpr int kOddLinesShown = 3;
// The longest host name.
constexpr size_t kHostMax = 253;

// A value as a message quotes it: in quotes, cut to a few dozen characters, what is no printable
// letter shown as "?".
std::string Shown(const std::string& value) {
    constexpr size_t kShownMax = 40;
    std::string out = "\"";
    for (size_t i = 0; i < value.size() && i < kShownMax; ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        out += c >= 0x20 && c < 0x7F ? char(c) : '?';
    }
    if (value.size() > kShownMax) out += "...";
    return out + "\"";
}

// Letters, digits and signs of ASCII only (no spaces, no control characters).
bool Printable(const std::string& value) {
    for (unsigned char c : value)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

// Whether the bytes are a text: no zero bytes or control characters but tabs and line ends, and
// UTF-8 where they are not ASCII.
bool LooksLikeText(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') return false;
        if (c == 0x7F) return false;
        if (c < 0x80) continue;
        const int follow = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c <= 0xDF ? 1 : -1;
        if (follow < 0 || c > 0xF4) return false;
        for (int k = 1; k <= follow; ++k)
            if (i + size_t(k) >= text.size() ||
                (static_cast<unsigned char>(text[i + size_t(k)]) & 0xC0) != 0x80)
                return false;
        i += size_t(follow);
    }
    return true;
}

// The largest file of trusted certificates read (the system's whole bundle is a few hundred KiB).
constexpr long kCertificatesMaxBytes = 8L * 1024 * 1024;

// What keeps the file of trusted certificates from use, as the log names it ("is a folder, ...");
// empty when it holds a certificate. The exchanges read it themselves; this look tells the player
// at the start, and where a connection fails for it, rather than a connection that fails unexplained.
std::string CertificatesProblem(const std::string& path) {
    const std::string wanted = ": put the service's certificate file there (a PEM file, its certificates "
                               "between \"-----BEGIN CERTIFICATE-----\" lines)";
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
    if (S_ISDIR(st.st_mode)) return "is a folder, not a file of certificates" + wanted;
    if (!S_ISREG(st.st_mode)) return "is no file" + wanted;
    if (st.st_size > kCertificatesMaxBytes) return "is larger than any file of certificates" + wanted;
    BIO* file = BIO_new_file(path.c_str(), "rb");
    if (!file) return std::string("cannot be read (") + std::strerror(errno) + ")";
    X509* certificate = PEM_read_bio_X509(file, nullptr, nullptr, nullptr);
    const bool found = certificate != nullptr;
    X509_free(certificate);
    BIO_free(file);
    ERR_clear_error();
    return found ? std::string() : "holds no certificate" + wanted;
}

// What is wrong with the service's address, as the message names it; empty when nothing is.
std::string AddressProblem(const std::string& address, bool given) {
    const std::string wanted = ": put the service's https:// address there (https://host:port)";
    if (!given || address.empty()) return "ServiceAddress is missing" + wanted;
    std::string scheme =
        address.substr(0, address.find("://") == std::string::npos ? 0 : address.find("://") + 3);
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "http://")
        return "ServiceAddress is an http:// address, and the service is reached over HTTPS only" + wanted;
    if (address.rfind("https://", 0) != 0)
        return "ServiceAddress " + Shown(address) + " is no https:// address" + wanted;
    const std::string rest = address.substr(8);
    const std::string hostPort = rest.substr(0, rest.find('/'));
    std::string host = hostPort, port;
    if (!hostPort.empty() && hostPort[0] == '[') {
        const size_t close = hostPort.find(']');
        if (close == std::string::npos)
            return "ServiceAddress " + Shown(address) + " opens a \"[\" it never closes" + wanted;
        host = hostPort.substr(1, close - 1);
        if (close + 1 < hostPort.size()) {
            if (hostPort[close + 1] != ':')
                return "ServiceAddress " + Shown(address) + " has signs after its \"]\"" + wanted;
            port = hostPort.substr(close + 2);
        } else {
            port = "-";
        }
    } else if (hostPort.find(':') != std::string::npos) {
        host = hostPort.substr(0, hostPort.find(':'));
        port = hostPort.substr(hostPort.find(':') + 1);
    } else {
        port = "-";
    }
    if (host.empty()) return "ServiceAddress names no host" + wanted;
    if (host.size() > kHostMax)
        return "ServiceAddress names a host of " + std::to_string(host.size()) +
               " characters, more than a host name has (253): put the service's host name or address there";
    for (unsigned char c : host)
        if (c <= 0x20 || c == 0x7F || std::strchr("\"<>\\^`{|}@#?%'", c))
            return "ServiceAddress's host " + Shown(host) + " holds characters no host name has" + wanted;
    if (port != "-") {
        char* end = nullptr;
        const long number = port.empty() || port.size() > 5 ? 0 : std::strtol(port.c_str(), &end, 10);
        if (port.empty() || !end || *end || number < 1 || number > 65535 ||
            port.find_first_not_of("0123456789") != std::string::npos)
            return "ServiceAddress's port " + Shown(port) + " is not a number from 1 to 65535" + wanted;
    }
    for (unsigned char c : rest)
        if (c <= 0x20 || c == 0x7F) return "ServiceAddress holds spaces or control characters" + wanted;
    return {};
}

// The problems and fallbacks of the settings, a line each in the log.
void LogWhatIsWrong(const OnlineConfig& config) {
    std::string path = OnlineConfig_File();
    if (path.empty()) path = "online.cfg";
    for (const std::string& problem : config.problems)
        DebugLog("Online settings %s: %s; online play is off", path.c_str(), problem.c_str());
    for (const std::string& fallback : config.fallbacks)
        DebugLog("Online settings %s: %s", path.c_str(), fallback.c_str());
}

} // namespace web_client

bool OnlineConfig::Complete() const {
    return !serviceAddress.empty() && !accessToken.empty() && cipherKey.size() == 32 && cipherIv.size() == 16;
}

OnlineConfig OnlineConfig_Parse(const std::string& text) {
    using namespace web_client;
    OnlineConfig config;
    std::string address, timeout, h2h;
    bool haveAddress = false, haveToken = false, haveKey = false, haveIv = false, haveTimeout = false,
         haveH2h = false;
    int odd = 0, oddShown = 0; // lines that are no entry
    auto oddLine = [&](const std::string& what) {
        if (++odd <= kOddLinesShown) {
            ++oddShown;
            config.fallbacks.push_back(what + ": left out");
        }
    };
    // A byte-order mark, as some editors begin a UTF-8 file with, is no part of the first line.
    const size_t begin = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    if (!LooksLikeText(text))
        config.problems.push_back(
            "The file holds bytes that are no text (a damaged or another file): write it anew "
            "with the Name=Value lines the README's \"Online services\" section shows");
    size_t at = begin;
    for (int number = 1; at < text.size(); ++number) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = Trim(text.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            oddLine("line " + std::to_string(number) + " is no Name=Value entry");
            continue;
        }
        const std::string name = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (name == "ServiceAddress") {
            address = value, haveAddress = true;
        } else if (name == "AccessToken") {
            config.accessToken = value, haveToken = true;
        } else if (name == "CipherKey") {
            config.cipherKey = value, haveKey = true;
        } else if (name == "CipherIv") {
            config.cipherIv = value, haveIv = true;
        } else if (name == "TrustedCertificates") {
            config.trustedCertificates = value;
        } else if (name == "HeadToHeadAddress") {
            h2h = value, haveH2h = true;
        } else if (name == "TimeoutSeconds") {
            timeout = value, haveTimeout = true;
        } else {
            oddLine("line " + std::to_string(number) + " names " + Shown(name) +
                    ", which is no setting of the game (ServiceAddress, AccessToken, CipherKey, CipherIv, "
                    "TrustedCertificates, TimeoutSeconds, HeadToHeadAddress)");
        }
    }
    if (odd > oddShown)
        config.fallbacks.push_back(std::to_string(odd - oddShown) + " more lines are no entry: left out");

    // The service's address: https, a host name (or address) and a port that can be.
    const std::string why = AddressProblem(address, haveAddress);
    if (why.empty()) {
        config.serviceAddress = address;
        while (!config.serviceAddress.empty() && config.serviceAddress.back() == '/')
            config.serviceAddress.pop_back();
    } else {
        config.problems.push_back(why);
    }
    auto secret = [&](std::string& value, bool have, const char* name, size_t length, const char* what) {
        const std::string wanted = std::string(": put the service's ") + what + " there";
        if (!have || value.empty()) {
            config.problems.push_back(std::string(name) + " is missing" + wanted);
        } else if (!Printable(value)) {
            config.problems.push_back(std::string(name) +
                                      " holds characters other than letters, digits and signs" + wanted);
        } else if (length && value.size() != length) {
            config.problems.push_back(std::string(name) + " has " + std::to_string(value.size()) +
                                      (value.size() == 1 ? " character" : " characters") + wanted);
        } else {
            return;
        }
        value.clear();
    };
    secret(config.accessToken, haveToken, "AccessToken", 0, "access token (64 hexadecimal digits)");
    secret(config.cipherKey, haveKey, "CipherKey", 32, "32-character key");
    secret(config.cipherIv, haveIv, "CipherIv", 16, "16-character IV");

    if (haveTimeout) {
        char* end = nullptr;
        const double t = std::strtod(timeout.c_str(), &end);
        const bool whole = !timeout.empty() && end && *end == '\0';
        if (whole && t >= kTimeoutMin && t <= kTimeoutMax)
            config.timeoutSeconds = t;
        else
            config.fallbacks.push_back("TimeoutSeconds " + Shown(timeout) +
                                       " is not a number of seconds from 0.1 to 600: 10 seconds are used");
    }
    if (haveH2h) {
        in_addr ip{};
        if (inet_pton(AF_INET, h2h.c_str(), &ip) == 1)
            config.headToHeadAddress = h2h;
        else
            config.fallbacks.push_back("HeadToHeadAddress " + Shown(h2h) +
                                       " is not an IPv4 address (such as 192.168.1.20): any address is used");
    }
    return config;
}

std::string OnlineConfig_File() {
    char folder[1024];
    return Host_RegStoreFolder(folder, sizeof folder) ? std::string(folder) + "/online.cfg" : std::string();
}

OnlineConfig OnlineConfig_Load() {
    const std::string path = OnlineConfig_File();
    if (path.empty()) return {};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    std::string text;
    char buffer[4096];
    size_t n;
    bool tooLong = false;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (text.size() + n > web_client::kConfigMaxBytes) {
            tooLong = true;
            break;
        }
        text.append(buffer, n);
    }
    std::fclose(f);
    OnlineConfig config;
    if (tooLong) {
        config.problems.push_back(
            "The file is larger than " + std::to_string(web_client::kConfigMaxBytes / 1024) +
            " KiB, no settings file of a few lines: write it anew as the README's \"Online "
            "services\" section shows");
    } else {
        config = OnlineConfig_Parse(text);
    }
    config.fileFound = true;
    // A certificate file that cannot be used: the system's certificates alone are trusted.
    if (!config.trustedCertificates.empty()) {
        const std::string why = web_client::CertificatesProblem(config.trustedCertificates);
        if (!why.empty()) {
            config.certificatesFallback = "TrustedCertificates names " +
                                          web_client::Shown(config.trustedCertificates) + ", which " + why +
                                          ": only the system's certificates are trusted";
            config.fallbacks.push_back(config.certificatesFallback);
            config.trustedCertificates.clear();
        }
    }
    web_client::LogWhatIsWrong(config);
    return config;
}

void OnlineConfig_LogWhatIsWrong() {
    web_client::LogWhatIsWrong(OnlineConfig_Get());
}

const OnlineConfig& OnlineConfig_Get() {
    if (!web_client::gConfigSet) {
        web_client::gConfig = OnlineConfig_Load();
        web_client::gConfigSet = true;
    }
    return web_client::gConfig;
}

void OnlineConfig_Set(const OnlineConfig& config) {
    web_client::gConfig = config;
    web_client::gConfigSet = true;
}

std::string OnlineConfig_Host() {
    std::string host = OnlineConfig_Get().serviceAddress;
    if (host.rfind("https://", 0) == 0) host.erase(0, 8);
    host = host.substr(0, host.find('/'));
    if (!host.empty() && host[0] == '[') return host.substr(1, host.find(']') - 1);
    return host.substr(0, host.find(':'));
}

std::string OnlineConfig_Url(const char* path) {
    return OnlineConfig_Get().serviceAddress + (path ? path : "");
}

std::recursive_mutex& Online_ServiceMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

void WebReply_Release(WebReply& reply) {
    web_client::Wipe(reply.text);
    std::string().swap(reply.text);
    reply.length = 0;
    reply.state = kWebReplyNone;
    reply.allocated = false;
}

int WebReply_ErrorAnswer(const std::string& reply) {
    for (const char* refusal :
         {"error: session required", "error: access denied", "error: statement refused"})
        if (reply.rfind(refusal, 0) == 0) return kOnlineRefused;
    // Not taken in time, or the player's (or its address's) share of the service spent for a while.
    if (reply.rfind("error: too many requests", 0) == 0) return kOnlineBusy;
    return kOnlineServiceFailed;
}

std::string UrlEscape(const char* source) {
    std::string out;
    for (const char* p = source ? source : ""; *p; ++p) {
        if (*p == ' ')
            out += "%20";
        else if (*p == '+')
            out += "%2B";
        else if (*p == '%')
            out += "%25";
        else
            out += *p;
    }
    return out;
}

std::string WebEnvelope_Seal(const OnlineConfig& config, const char* payload) {
    const size_t n = std::strlen(payload);
    const size_t p = 16 - n % 16; // PKCS#7: 1 to 16 bytes of value p
    std::vector<uint8_t> buffer(n + p, uint8_t(p));
    std::memcpy(buffer.data(), payload, n);
    Aes256Cbc aes;
    aes.KeyExpansion(reinterpret_cast<const uint8_t*>(config.cipherKey.data()));
    aes.SetIv(reinterpret_cast<const uint8_t*>(config.cipherIv.data()));
    aes.Encrypt(buffer.data(), buffer.size());
    const std::string value2 = Base64Encode(buffer.data(), buffer.size());
    const std::string value1 = Sha256Base64(value2.data(), value2.size());
    return UrlEscape(("postValue1=" + value1 + "&postValue2=" + value2).c_str());
}

int WebEnvelope_Open(const OnlineConfig& config, const std::string& received, std::string* out) {
    if (received.compare(0, 5, "error") == 0) return kWebReplyError;
    std::string reply = received;
    // The line end the service may add is not part of the payload (one or more CR and LF).
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
    const size_t amp = reply.find('&');
    if (amp == std::string::npos) return kWebReplyUnverified;
    const std::string digest = reply.substr(0, amp);
    const std::string payload = reply.substr(amp + 1);
    if (Sha256Base64(payload.data(), payload.size()) != digest) return kWebReplyUnverified;
    std::vector<uint8_t> bytes = Base64Decode(payload.data(), payload.size());
    if (bytes.empty() || bytes.size() % 16 != 0) return kWebReplyUnverified;
    Aes256Cbc aes;
    aes.KeyExpansion(reinterpret_cast<const uint8_t*>(config.cipherKey.data()));
    aes.SetIv(reinterpret_cast<const uint8_t*>(config.cipherIv.data()));
    aes.Decrypt(bytes.data(), bytes.size());
    const size_t pad = bytes.back();
    if (pad < 1 || pad > 16) return kWebReplyUnverified;
    for (size_t i = bytes.size() - pad; i < bytes.size(); ++i)
        if (bytes[i] != pad) return kWebReplyUnverified;
    out->assign(reinterpret_cast<const char*>(bytes.data()), bytes.size() - pad);
    // The reply is a text: it ends at its first zero byte.
    out->resize(std::strlen(out->c_str()));
    return kWebReplyVerified;
}

int WebPostRequest(const char* endpointUrl, const char* payload) {
    OnlineLock lock(Online_ServiceMutex());
    const OnlineConfig& config = OnlineConfig_Get();
    if (!endpointUrl || !payload || !config.Complete()) {
        if (!config.Complete()) OnlineRequest_NoteFailure(kOnlineOffline);
        WebReply_Release(gWebReply);
        return 0;
    }
    const std::string url = std::string(endpointUrl) + "?" + WebEnvelope_Seal(config, payload);
    if (!web_client::Exchange("WebPostRequest", url, web_client::PathOf(endpointUrl), gWebReply)) return 0;
    std::string text;
    gWebReply.state = WebEnvelope_Open(config, gWebReply.text, &text);
    if (gWebReply.state == kWebReplyError) OnlineRequest_NoteFailure(WebReply_ErrorAnswer(gWebReply.text));
    if (gWebReply.state == kWebReplyUnverified) OnlineRequest_NoteFailure(kOnlineUnreadable);
    if (gWebReply.state == kWebReplyVerified) {
        gWebReply.text = std::move(text);
        gWebReply.length = int32_t(gWebReply.text.size());
    } else if (gWebReply.state == kWebReplyUnverified) {
        DebugLog("WebPostRequest %s: the reply failed its check and is not used",
                 web_client::PathOf(endpointUrl));
    }
    return 1;
}

int WebPostScrambled(const char* endpointUrl, const char* payload) {
    OnlineLock lock(Online_ServiceMutex());
    const OnlineConfig& config = OnlineConfig_Get();
    if (!endpointUrl || !payload || !config.Complete()) {
        if (!config.Complete()) OnlineRequest_NoteFailure(kOnlineOffline);
        WebReply_Release(gScrambledReply);
        return 0;
    }
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; payload[i]; ++i) {
        const uint8_t b =
            uint8_t(payload[i]) ^ uint8_t(config.cipherIv[i % 15]) ^ uint8_t(config.cipherKey[i % 15]);
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    const std::string url = web_client::Canonical(std::string(endpointUrl) + "?postValue1=" + hex);
    if (!web_client::Exchange("WebPostScrambled", url, web_client::PathOf(endpointUrl), gScrambledReply))
        return 0;
    gScrambledReply.state = kWebReplyUnverified;
    return 1;
}

int WebGetRequest(const char* query) {
    OnlineLock lock(Online_ServiceMutex());
    if (!query || !OnlineConfig_Get().Complete()) {
        if (!OnlineConfig_Get().Complete()) OnlineRequest_NoteFailure(kOnlineOffline);
        WebReply_Release(gGetReply);
        return 0;
    }
    const char* path = "/ranking/rank_game_entry.php";
    if (!web_client::Exchange("WebGetRequest", web_client::Canonical(OnlineConfig_Url(path) + "?" + query),
                              path, gGetReply))
        return 0;
    gGetReply.state = kWebReplyUnverified;
    return 1;
}

int WebServiceRequest(const char* pathAndQuery, const char* body, size_t bodyLength, std::string* reply,
                      const std::string* sessionHeader) {
    if (reply) web_client::Wipe(*reply);
    const OnlineConfig& config = OnlineConfig_Get();
    if (!config.Complete()) OnlineRequest_NoteFailure(kOnlineOffline);
    if (!pathAndQuery || !reply || !config.Complete()) return 0;
    WebReply collected;
    const std::string path(pathAndQuery, std::strcspn(pathAndQuery, "?"));
    const int ok = web_client::Send("WebServiceRequest", OnlineConfig_Url(pathAndQuery), path.c_str(),
                                    collected, body, bodyLength, sessionHeader);
    if (ok) *reply = collected.text;
    web_client::Wipe(collected.text);
    return ok;
}

std::string RegistrationPageUrl(const char* email) {
    std::string url = OnlineConfig_Url("/login/register.php");
    if (!email) return url;
    static const char kHex[] = "0123456789ABCDEF";
    url += "?txtEmail=";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(email); *p; ++p) {
        if (web_client::Unreserved(*p) || *p == '@') {
            url += char(*p);
        } else {
            url += '%';
            url += kHex[*p >> 4];
            url += kHex[*p & 15];
        }
    }
    return url.size() < 256 ? url : OnlineConfig_Url("/login/register.php");
}

int OpenRegistrationPage(const char* email) {
    if (OnlineConfig_Get().serviceAddress.empty()) return 0;
    const MenuServiceHooks& services = MenuServices();
    return services.openExternal ? services.openExternal(RegistrationPageUrl(email).c_str()) : 0;
}
