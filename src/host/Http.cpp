#include "host/Http.h"

#include <curl/curl.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace host_http {

std::atomic<int> gCancelled{0};
static_assert(std::atomic<int>::is_always_lock_free, "the cancel is stored from a signal handler");

struct Transfer {
    HttpPieceFn onPiece;
    void* context;
    bool stopped = false;
    int (*keepGoing)(void*) = nullptr;
    void* keepGoingContext = nullptr;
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
// closed or reset, or an end of the stream it did not expect).
bool HandshakeBytesWrong(const char* detail) {
    if (std::strstr(detail, "unexpected eof") || std::strstr(detail, "SSL_ERROR_SYSCALL")) return false;
    return std::strstr(detail, "error:") != nullptr;
}

// What a failed transfer means: connected tells whether a connection to the server was made
// (a time limit that ran out before one was is a server that could not be reached), osError the
// system's error of the connection, detail the transfer's own text.
int ResultOf(CURLcode code, bool connected, long status, long osError, const char* detail) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return connected ? kHttpTimedOut : kHttpUnreachable;
    case CURLE_COULDNT_CONNECT:
        return osError == ECONNREFUSED ? kHttpConnectionRefused : kHttpUnreachable;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return kHttpUnreachable;
    case CURLE_SSL_CONNECT_ERROR:
        // The server's first bytes were no TLS handshake; or it closed the connection at once.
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

size_t Write(char* data, size_t size, size_t count, void* user) {
    Transfer* t = static_cast<Transfer*>(user);
    const size_t total = size * count;
    for (size_t off = 0; off < total; off += kHttpPieceSize) {
        const size_t n = total - off < kHttpPieceSize ? total - off : kHttpPieceSize;
        if (!t->onPiece(data + off, n, t->context)) {
            t->stopped = true;
            return 0;
        }
    }
    return total;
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
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options.caFile && *options.caFile) curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile);
    const long limitMs = options.timeoutMs > 0        ? options.timeoutMs
                         : options.timeoutSeconds > 0 ? options.timeoutSeconds * 1000L
                                                      : 10000L;
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limitMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limitMs);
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
    // The transfer runs in steps of at most kStepMs: a stop is seen within one, also while the
    // transfer waits for a server that says nothing (the progress callback then comes only about
    // once a second).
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
            curl_multi_poll(multi, nullptr, 0, kStepMs, nullptr);
        }
        curl_multi_remove_handle(multi, curl);
    } else {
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
    const bool connected = localPort > 0 || connectUs > 0;
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    if (options.status) *options.status = status;
    if (options.connected) *options.connected = connected;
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
    if (code == CURLE_HTTP_RETURNED_ERROR) {
        char text[64];
        std::snprintf(text, sizeof text, "HTTP status %ld", status);
        SetError(errorText, errorSize, text);
        return ResultOf(code, true, status, osError, detail);
    }
    if (code != CURLE_OK) {
        SetError(errorText, errorSize, *detail ? detail : curl_easy_strerror(code));
        return ResultOf(code, connected, status, osError, detail);
    }
    return kHttpOk;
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
