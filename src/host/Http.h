#pragma once

#include <cstddef>

// One HTTPS GET, the way the online services talk to their web service: the reply arrives in
// pieces of at most kHttpPieceSize bytes. Only https is spoken, the server's certificate and
// name are always checked (against the system's trusted certificates, or against caFile when it
// is given) and the whole exchange has a time limit.

constexpr size_t kHttpPieceSize = 8199;

struct HttpGetOptions {
    const char* caFile = nullptr; // a PEM file of trusted certificates; null: the system's
    long timeoutSeconds = 10;
    const char* agent = "Silverdrome";
};

// Called for each received piece; answer 0 to stop the transfer.
using HttpPieceFn = int (*)(const char* piece, size_t length, void* context);

enum HttpResult : int {
    kHttpOk = 1,
    kHttpFailed = 0,    // no connection, a refused certificate, an error status, a time-out
    kHttpStopped = -1,  // the piece callback stopped the transfer
};

// Sends the GET and hands each piece of the reply to the callback; errorText (when given) gets
// a short reason on failure.
int Host_HttpGet(const char* url, const HttpGetOptions& options, HttpPieceFn onPiece, void* context,
                 char* errorText = nullptr, size_t errorSize = 0);
