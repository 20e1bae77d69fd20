#pragma once

// A web service of the test's own, in the test's process, on a loopback port: HTTPS with a
// certificate made for it (its settings trust that very file), so the program's real web client
// meets each way a service can fail - or answer - as it meets a real one. What it does with a
// request is the mode set when the request's connection comes (the client opens one for each
// request): it answers the statements of the sealed endpoints (decrypted, answered from the test's
// table of replies, sealed as the service seals them), the pages of the service (the login) and
// the scrambled endpoints; or it fails in one of the ways below. Everything it started ends with it.

#include "online/WebClient.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A host that takes no connection and refuses none: its connections never come about (a host
// that is down behind a router that drops what is sent to it). A listener of the test's own on a
// loopback port whose queue of connections is full and never taken: the system drops the
// connections that come then. Settings that point the program at it.
class UnansweringHost {
public:
    UnansweringHost();
    ~UnansweringHost();
    UnansweringHost(const UnansweringHost&) = delete;
    UnansweringHost& operator=(const UnansweringHost&) = delete;
    // 0 when it could not be made (its queue not filled).
    int Port() const { return mPort; }
    OnlineConfig Config(double timeoutSeconds) const;

private:
    int mListener = -1;
    int mPort = 0;
    int mQueued = -1; // the connection that fills the queue
};

class FakeWebService {
public:
    enum Mode : int {
        kAnswer,         // answers at once
        kHold,           // answers once Release is called (a late answer), unless the client went: as
                         // the mode Hold named does
        kSilent,         // the TLS handshake and the request go through; no answer ever comes (a service
                         // that hangs after the handshake)
        kStallHandshake, // takes the connection and never answers the TLS handshake
        kGarbage,        // sends bytes that are no TLS handshake, then closes
        kGarbled,        // answers HTTP 200 with a body that is no answer of the service
        kStatus500,      // answers HTTP 500 (the service failed)
        kStatus401,      // answers HTTP 401 (the request refused)
        kTrickle,        // answers one byte a second
        kCloseAtOnce,    // takes the connection and closes it at once (a service going down)
        kCutAnswer,      // answers HTTP 200 and closes the connection in the middle of the answer
        kSessionExpired, // answers as the service answers a request whose session has expired
        kHuge,           // answers HTTP 200 with a body of 3 MB, its length in the head, the body
                         // slowly (a kilobyte a second)
        kHugeUnsized,    // answers HTTP 200 with a body of 3 MB and no length, at once: it ends when
                         // the connection closes
        kOtherName,      // shows a certificate made for another name (service.invalid), which the
                         // settings trust, then answers as kAnswer would
    };
    // The length of kHuge's and kHugeUnsized's body.
    static constexpr size_t kHugeBytes = 3 * 1024 * 1024;

    FakeWebService();
    ~FakeWebService();
    FakeWebService(const FakeWebService&) = delete;
    FakeWebService& operator=(const FakeWebService&) = delete;

    // 0 when it could not start (no port, no certificate).
    int Port() const { return mPort; }
    // Settings that point the program at it: its address, its certificates trusted (its own and the
    // one of kOtherName), a key and IV of its own, the time limit given.
    OnlineConfig Config(double timeoutSeconds) const;

    // The mode of the requests whose connections come from now on.
    void SetMode(Mode mode) { mMode = mode; }
    // The requests whose connections come from now on are held (kHold) until Release; then they
    // are answered as the given mode answers (kAnswer: late; kStatus500: a late failure).
    void Hold(Mode reply);
    // The answer to a request: the result text of a statement (sealed or scrambled endpoint), or
    // the body of a service page (its form body as the statement). Unset: an empty result set for
    // a statement, "error: not found" for a page.
    using Replies = std::function<std::string(const std::string& path, const std::string& statement)>;
    void SetReplies(Replies replies);
    // The held requests (kHold) are answered now, and those that come later at once.
    void Release();

    // The connections taken so far, and a wait until there are at least count (false after the
    // seconds).
    int Connections() const { return mConnections; }
    // The connections open now (the client has not gone, or the service not closed them yet).
    int OpenConnections() const;
    bool WaitForConnections(int count, double seconds) const;
    // The statements (or page paths) of the requests read so far, in order.
    std::vector<std::string> Statements() const;

private:
    void Accept();
    void Serve(int fd, Mode mode);
    // Sends the reply of the mode to a request read whole (false when it could not be sent).
    void Respond(void* ssl, int fd, Mode mode, const std::string& request);
    std::string Answer(const std::string& request);

    int mListener = -1;
    int mPort = 0;
    std::string mFolder, mCertificate, mTrusted;
    void* mContext = nullptr;      // SSL_CTX
    void* mOtherContext = nullptr; // SSL_CTX of kOtherName
    std::atomic<Mode> mMode{kAnswer};
    std::atomic<bool> mStop{false};
    std::atomic<int> mConnections{0};
    mutable std::mutex mMutex;
    std::condition_variable mReleased;
    bool mRelease = false;
    Mode mHeldReply = kAnswer;
    Replies mReplies;
    std::vector<std::string> mStatements;
    std::vector<int> mOpen;
    std::vector<std::thread> mThreads;
    std::thread mAcceptor;
};
