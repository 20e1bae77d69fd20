#include "host/Http.h"

#include <curl/curl.h>

#include <openssl/x509_vfy.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <time.h>

namespace host_http {

std::atomic<int> gCancelled{0};
static_assert(std::atomic<int>::is_always_lock_free, "the cancel is stored from a signal handler");

struct Transfer {
    HttpPieceFn onPiece;
    void* context;
    bool stopped = false;
    int (*keepGoing)(void*) = nullptr;
    void* keepGoingContext = nullptr;
    size_t maxBytes = 0; // 0: no bound
    size_t received = 0;
    bool tooLarge = false;
};

// Called by the transfer about once a second while it waits, and more often while data moves: it
// ends the transfer when the program is ending (the cancel of every request) or when its own caller
// no longer wants it (kept apart, as stopped).
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    if (gCancelled.load(std::memory_order_relaxed)) return 1;
    Transfer* t = static_cast<Transfer*>(user);
    if (!t->keepGoing || t->keepGoing(t->keepGoingContext)) return 0;
    t->stopped = true;
    return 1;
}

// Whether the TLS library itself found the handshake's bytes wrong (its error queue's "error:"
// code in the transfer's text), rather than the connection ending under it (the handshake's socket
// closed or reset, or an end of the stream it did not expect: a server that closes or restarts).
bool HandshakeBytesWrong(const char* detail) {
    if (std::strstr(detail, "unexpected eof") || std::strstr(detail, "SSL_ERROR_SYSCALL")) return false;
    return std::strstr(detail, "error:") != nullptr;
}

// Whether a certificate that failed its check was turned down for its name alone: the TLS library
// named the host's name or address as what did not match (its chain had passed before), or the
// transfer's own check of the name failed, which comes after the chain's ("... does not match target
// host name", "no alternative certificate subject name matches target host name").
bool OnlyTheNameDiffers(long verifyResult, const char* detail) {
    return verifyResult == X509_V_ERR_HOSTNAME_MISMATCH || verifyResult == X509_V_ERR_IP_ADDRESS_MISMATCH ||
           std::strstr(detail, "target host name") != nullptr;
}

// How far past the exchange's own time limit the transfer's limit on a connection lies.
constexpr long kBackstopMs = 60000;

size_t Write(char* data, size_t size, size_t count, void* user) {
    Transfer* t = static_cast<Transfer*>(user);
    const size_t total = size * count;
    // Longer than the caller takes: refused as it arrives.
    if (t->maxBytes && total > t->maxBytes - t->received) {
        t->tooLarge = true;
        return 0;
    }
    t->received += total;
    for (size_t off = 0; off < total; off += kHttpPieceSize) {
        const size_t n = total - off < kHttpPieceSize ? total - off : kHttpPieceSize;
        if (!t->onPiece(data + off, n, t->context)) {
            t->stopped = true;
            return 0;
        }
    }
    return total;
}

int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SetError(char* out, size_t size, const char* text) {
    if (out && size) std::snprintf(out, size, "%s", text);
}

} // namespace host_http

int Host_HttpGet(const char* url, const HttpGetOptions& options, HttpPieceFn onPiece, void* context,
                 char* errorText, size_t errorSize) {
    using namespace host_http;
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (!url || !onPiece) {
        SetError(errorText, errorSize, "no address");
        return kHttpFailed;
    }
    if (gCancelled.load(std::memory_order_relaxed)) {
        SetError(errorText, errorSize, "cancelled: the program is ending");
        return kHttpFailed;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        SetError(errorText, errorSize, "no transfer handle");
        return kHttpFailed;
    }
    Transfer transfer{onPiece, context};
    transfer.keepGoing = options.keepGoing;
    transfer.keepGoingContext = options.keepGoingContext;
    transfer.maxBytes = options.maxBytes;
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options.caFile && *options.caFile) curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile);
    const long limitMs = options.timeoutMs > 0        ? options.timeoutMs
                         : options.timeoutSeconds > 0 ? options.timeoutSeconds * 1000L
                                                      : 10000L;
    // The time limit is the exchange's own clock's (below). The transfer's own limit on a connection
    // is set past it, so that it never ends the exchange first (its default, 300 s, would).
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limitMs + kBackstopMs);
    if (options.maxBytes) curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBytes));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, options.agent ? options.agent : "Silverdrome");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    char detail[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_slist* headers = nullptr;
    for (size_t i = 0; i < options.headerCount; ++i)
        if (options.headers && options.headers[i]) headers = curl_slist_append(headers, options.headers[i]);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (options.body) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, options.body);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(options.bodyLength));
    }
    // The exchange's one clock: the transfer ends when it reaches the deadline, whatever the
    // transfer waits for or receives meanwhile.
    int64_t (*const clockMs)() = options.clockMs ? options.clockMs : MonotonicMs;
    const int64_t deadline =
        options.clockMs && options.deadlineMs > 0 ? options.deadlineMs : clockMs() + limitMs;
    bool timeUp = false;
    // The transfer runs in steps of at most kStepMs: a stop and the deadline are seen within one,
    // also while the transfer waits for a server that says nothing (the progress callback then
    // comes only about once a second).
    constexpr int kStepMs = 20;
    CURLcode code = CURLE_OK;
    bool done = false;
    CURLM* multi = curl_multi_init();
    if (multi && curl_multi_add_handle(multi, curl) == CURLM_OK) {
        for (;;) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) break;
            int queued = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &queued))
                if (m->msg == CURLMSG_DONE) {
                    code = m->data.result;
                    done = true;
                }
            if (done || running == 0) break;
            if (gCancelled.load(std::memory_order_relaxed)) {
                code = CURLE_ABORTED_BY_CALLBACK;
                done = true;
                break;
            }
            if (transfer.keepGoing && !transfer.keepGoing(transfer.keepGoingContext)) {
                transfer.stopped = true;
                break;
            }
            if (clockMs() >= deadline) {
                code = CURLE_OPERATION_TIMEDOUT;
                done = timeUp = true;
                break;
            }
            curl_multi_poll(multi, nullptr, 0, kStepMs, nullptr);
        }
        curl_multi_remove_handle(multi, curl);
    } else {
        // Without a multi handle the transfer's own time limit stands for the clock.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limitMs);
        code = curl_easy_perform(curl);
        done = true;
    }
    if (multi) curl_multi_cleanup(multi);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // A connection was made when the socket has a local port (the TLS handshake may not be done).
    long localPort = 0;
    curl_easy_getinfo(curl, CURLINFO_LOCAL_PORT, &localPort);
    long osError = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError);
    curl_off_t connectUs = 0;
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectUs);
    long verifyResult = 0;
    curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
    const bool connected = localPort > 0 || connectUs > 0;
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    if (options.status) *options.status = status;
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        char text[96];
        std::snprintf(text, sizeof text, "reply longer than %zu bytes", options.maxBytes);
        SetError(errorText, errorSize, text);
        return kHttpTooLarge;
    }
    if (transfer.stopped) {
        SetError(errorText, errorSize, "transfer stopped");
        return kHttpStopped;
    }
    if (!done) {
        SetError(errorText, errorSize, "the transfer could not be run");
        return kHttpFailed;
    }
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        SetError(errorText, errorSize, "cancelled: the program is ending");
        return kHttpFailed;
    }
    if (code == CURLE_OK) return kHttpOk;
    char text[CURL_ERROR_SIZE + 96];
    if (timeUp)
        std::snprintf(text, sizeof text, "the time limit was reached, %s",
                      connected ? "connected" : "no connection made");
    else if (code == CURLE_HTTP_RETURNED_ERROR)
        std::snprintf(text, sizeof text, "HTTP status %ld", status);
    else
        std::snprintf(text, sizeof text, "%s", *detail ? detail : curl_easy_strerror(code));
    SetError(errorText, errorSize, text);
    return Host_HttpFailureOf(code, connected, status, osError, verifyResult, detail);
}

int Host_HttpFailureOf(int curlCode, bool connected, long status, long osError, long verifyResult,
                       const char* detail) {
    using namespace host_http;
    if (!detail) detail = "";
    switch (CURLcode(curlCode)) {
    case CURLE_OK:
        return kHttpOk;
    case CURLE_OPERATION_TIMEDOUT:
        // The time limit ran out: before a connection came about (the host never took it) or after.
        return connected ? kHttpTimedOut : kHttpUnreachable;
    case CURLE_COULDNT_CONNECT:
        return osError == ECONNREFUSED ? kHttpConnectionRefused : kHttpUnreachable;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return kHttpUnreachable;
    case CURLE_PEER_FAILED_VERIFICATION:
        return OnlyTheNameDiffers(verifyResult, detail) ? kHttpOtherName : kHttpUntrusted;
    case CURLE_SSL_CACERT_BADFILE:
        return kHttpUntrusted;
    case CURLE_FILESIZE_EXCEEDED:
        return kHttpTooLarge;
    case CURLE_SSL_CONNECT_ERROR:
        // The server's first bytes were no TLS handshake; or it closed the connection during it.
        return HandshakeBytesWrong(detail) ? kHttpGarbled : kHttpCut;
    case CURLE_SEND_ERROR:   // reset while the request went out
    case CURLE_GOT_NOTHING:  // closed after the request, before a reply
    case CURLE_PARTIAL_FILE: // closed in the middle of the reply
    case CURLE_RECV_ERROR:   // reset in the middle of the reply
        return kHttpCut;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return kHttpGarbled;
    case CURLE_HTTP_RETURNED_ERROR:
        return status == 401 || status == 403 ? kHttpRefused : kHttpServerError;
    default:
        return kHttpFailed;
    }
}

void Host_HttpCancelAll() {
    host_http::gCancelled.store(1, std::memory_order_relaxed);
}

bool Host_HttpCancelled() {
    return host_http::gCancelled.load(std::memory_order_relaxed) != 0;
}

void Host_HttpAllowAgain() {
    host_http::gCancelled.store(0, std::memory_order_relaxed);
}
