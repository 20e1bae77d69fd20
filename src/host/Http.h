#pragma once

#include <cstddef>
#include <cstdint>

// One HTTPS request, the way the online services talk to their web service: a GET, or a POST
// when a body is given (a form's fields, so secrets never stand in the address), with extra header
// lines; the reply arrives in pieces of at most kHttpPieceSize bytes. Only https is spoken, the
// server's certificate and name are always checked (against the system's trusted certificates,
// or against caFile when it is given) and the whole exchange has one time limit, counted on one
// clock: whatever the transfer does (a server that says nothing, trickles, cuts or sends without
// end) it ends there.

constexpr size_t kHttpPieceSize = 8199;

struct HttpGetOptions {
    const char* caFile = nullptr; // a PEM file of trusted certificates; null: the system's
    long timeoutSeconds = 10;
    // The time limit in milliseconds; when above 0 it replaces timeoutSeconds.
    long timeoutMs = 0;
    // The clock the time limit is counted on, in milliseconds of any origin; null: the system's
    // monotonic clock. It is read at the start and at every step of the transfer (at least every
    // few hundredths of a second).
    int64_t (*clockMs)() = nullptr;
    // When above 0, the moment on clockMs at which the exchange ends (its time limit is then the
    // time left until it): the deadline of a request whose exchanges share one time limit.
    int64_t deadlineMs = 0;
    // The largest reply taken, in bytes (0: no bound): a longer one is refused as soon as its
    // length is known (the length its head states, or the bytes come past the bound) as
    // kHttpTooLarge, without waiting for the rest.
    size_t maxBytes = 0;
    // Asked often while the request waits or transfers (at least about once a second); answering
    // 0 stops it (kHttpStopped). Null: never stopped.
    int (*keepGoing)(void* context) = nullptr;
    void* keepGoingContext = nullptr;
    const char* agent = "Silverdrome";
    // Extra "Name: value" header lines (headerCount of them).
    const char* const* headers = nullptr;
    size_t headerCount = 0;
    // With a body the request is a POST of it as "application/x-www-form-urlencoded".
    const char* body = nullptr;
    size_t bodyLength = 0;
    // When given, the HTTP status of the reply (0 when none came).
    long* status = nullptr;
};

// Called for each received piece; answer 0 to stop the transfer.
using HttpPieceFn = int (*)(const char* piece, size_t length, void* context);

enum HttpResult : int {
    kHttpOk = 1,
    kHttpFailed = 0,             // anything else (the program's end cut it, no transfer handle)
    kHttpStopped = -1,           // the piece callback or keepGoing stopped the transfer
    kHttpTimedOut = -2,          // connected, but no whole reply within the time limit (a silent or slow
                                 // server, a handshake that stalls)
    kHttpUnreachable = -3,       // no connection: the name did not resolve, no route, a host that does not
                                 // answer (also when that took the whole time limit)
    kHttpRefused = -4,           // the server refused the request: status 401 or 403
    kHttpServerError = -5,       // the server answered with an error status of its own (5xx, other 4xx)
    kHttpGarbled = -6,           // what came back is not a TLS and HTTP reply (bytes of another protocol)
    kHttpConnectionRefused = -7, // the host refused the connection: nothing listens at the port
    kHttpCut = -8,               // the server closed the connection (or reset it) before its reply
                                 // was whole: at once, during the TLS handshake, after the request, or in
                                 // the middle of the reply
    kHttpTooLarge = -9,          // the reply is longer than maxBytes
    kHttpUntrusted = -10,        // the server's certificate is not trusted here (none of the trusted
                                 // certificates vouches for it), or the trusted file cannot be used
    kHttpOtherName = -11,        // the server's certificate is trusted but made for another name than
                                 // the address's host
};

// Sends the request and hands each piece of the reply to the callback; errorText (when given) gets
// a short reason on failure. A stop (keepGoing, the program's end) takes effect within a few
// hundredths of a second, whatever the transfer waits for.
int Host_HttpGet(const char* url, const HttpGetOptions& options, HttpPieceFn onPiece, void* context,
                 char* errorText = nullptr, size_t errorSize = 0);

// What a transfer that failed means (the reading Host_HttpGet gives its failures; for the tests):
// curlCode the transfer's code, connected whether a connection to the server was made, status the
// HTTP status, osError the system's error of the connection, verifyResult the certificate check's
// result (OpenSSL's X509_V_* code), detail the transfer's own text.
int Host_HttpFailureOf(int curlCode, bool connected, long status, long osError, long verifyResult,
                       const char* detail);

// The program is ending: every request under way stops within about a second (its transfer is
// cut, answering kHttpFailed with "cancelled"), and every later one fails at once, so that nothing
// waits for a request's whole time limit. One lock-free store: a signal handler may call it.
void Host_HttpCancelAll();
// Whether requests are cancelled now.
bool Host_HttpCancelled();
// Requests may run again.
void Host_HttpAllowAgain();
