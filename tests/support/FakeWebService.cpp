/*
 * Runs an HTTPS service on a loopback port inside the test's own process, whose replies, delays
 * and failures the test picks by mode. One thread accepts connections and starts a thread for
 * each, which does the TLS handshake, collects one request, and writes the reply that its mode
 * calls for. The mode is read when the connection is accepted, so a change reaches later
 * connections only. One mutex guards the reply function, the recorded statements, the socket list
 * and the hold state, while the stop flag ends the waits, which look at it about every 50 ms. A
 * separate host keeps a listener whose queue is full, so that a connection to it gets no answer.
 */
#include "support/FakeWebService.h"

#include "online/WebCodecs.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fake_web_service {

constexpr char kKey[] = "fake-service-cipher-key-32-bytes";
constexpr char kIv[] = "fake-service-iv!";
// The sizes count the terminating zero: 32 key bytes for AES-256 and 16 IV bytes for one block,
// each plus one.
static_assert(sizeof kKey == 33 && sizeof kIv == 17);

// A self-signed certificate for the names (an EC key), as the service makes its own; written with
// its key into the folder. False when OpenSSL could not make it.
bool MakeCertificate(const std::string& certFile, const std::string& keyFile, const char* commonName,
                     const char* names) {
    // Either may be null after a failure; the steps below are then skipped, and the free functions
    // at the end accept null.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        // The field counts from zero, so 2 means X.509 version 3, the version that may carry
        // extensions.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), long(std::rand() % 100000 + 1));
        // Valid from an hour ago until thirty days from now.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 30);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
        // The subject is its own issuer, which together with signing by its own key makes the
        // certificate self-signed.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        for (const auto& [nid, value] : {std::pair<int, const char*>{NID_subject_alt_name, names},
                                         {NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            ok = ok && ext && X509_add_ext(cert, ext, -1);
            // X509_add_ext puts a copy into the certificate, so this one is still ours to free.
            if (ext) X509_EXTENSION_free(ext);
        }
        // Signing comes last because the signature covers every field and extension set above.
        ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        FILE* c = std::fopen(certFile.c_str(), "w");
        FILE* k = std::fopen(keyFile.c_str(), "w");
        ok = c && k && PEM_write_X509(c, cert) &&
             PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
        if (c) std::fclose(c);
        if (k) std::fclose(k);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

// Waits until the socket can be read (or written); false once the service stops.
bool Ready(int fd, short events, const std::atomic<bool>& stop) {
    // The short poll lets a waiting thread notice stop within about 50 ms. A hang-up or socket
    // error also counts as ready, so the caller's next read or write is what reports it.
    while (!stop) {
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, 50);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
    return false;
}

// Runs a TLS operation on the non-blocking socket until it is done; its result (<= 0: failed).
template <typename Op> int Drive(SSL* ssl, int fd, const std::atomic<bool>& stop, Op op) {
    for (;;) {
        // The operation is repeated with the same arguments until it is done, as OpenSSL requires
        // of a write that has to be retried.
        const int r = op();
        if (r > 0) return r;
        const int error = SSL_get_error(ssl, r);
        // The direction to wait for comes from OpenSSL and not from the operation, since a TLS
        // read may need to write and a write may need to read.
        if (error == SSL_ERROR_WANT_READ) {
            if (!Ready(fd, POLLIN, stop)) return -1;
        } else if (error == SSL_ERROR_WANT_WRITE) {
            if (!Ready(fd, POLLOUT, stop)) return -1;
        } else {
            return r;
        }
    }
}

// Two digits make one byte, so "4A6B" gives "Jk". A single digit left at the end is dropped.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    return out;
}

// Undoes query escaping: "a%2Bb+c" becomes "a+b c". A percent sign with fewer than two characters
// after it is kept as it stands.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += char(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// A value of a query ("name=value&..."), unescaped.
std::string QueryValue(const std::string& query, const std::string& name) {
    size_t at = 0;
    while (at < query.size()) {
        // The last part has no "&" after it; find then gives npos and min turns that into the end
        // of the query.
        const size_t end = std::min(query.find('&', at), query.size());
        const std::string part = query.substr(at, end - at);
        // The "=" is part of the comparison, so a name that is only the beginning of a longer one
        // does not match. A missing name and an empty value both give an empty string, and Answer
        // treats the two alike.
        if (part.compare(0, name.size() + 1, name + "=") == 0) return Unescape(part.substr(name.size() + 1));
        at = end + 1;
    }
    return {};
}

// The statement of a sealed request (postValue2: base64 of the AES-256-CBC ciphertext).
std::string Unseal(const std::string& value2) {
    std::vector<uint8_t> bytes = Base64Decode(value2.data(), value2.size());
    // CBC ciphertext is whole 16-byte blocks; anything else gives an empty statement.
    if (bytes.empty() || bytes.size() % 16) return {};
    Aes256Cbc aes;
    aes.KeyExpansion(reinterpret_cast<const uint8_t*>(kKey));
    aes.SetIv(reinterpret_cast<const uint8_t*>(kIv));
    aes.Decrypt(bytes.data(), bytes.size());
    // The last byte of the plain text says how many padding bytes to remove, from 1 to 16. A value
    // outside that range, as a wrong key would mostly give, yields an empty statement.
    const size_t pad = bytes.back();
    if (pad < 1 || pad > 16) return {};
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size() - pad);
}

// A reply sealed as the service seals it: the digest of the payload, "&", the payload.
std::string Seal(const std::string& text) {
    // Padding is added even to a text of whole blocks, so that the last byte is always a count: 5
    // bytes get 11 bytes of value 11, and 16 bytes get a further block of 16s.
    const size_t pad = 16 - text.size() % 16;
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.insert(bytes.end(), pad, uint8_t(pad));
    Aes256Cbc aes;
    aes.KeyExpansion(reinterpret_cast<const uint8_t*>(kKey));
    aes.SetIv(reinterpret_cast<const uint8_t*>(kIv));
    aes.Encrypt(bytes.data(), bytes.size());
    const std::string payload = Base64Encode(bytes.data(), bytes.size());
    // The digest is taken over the base64 text and not over the ciphertext bytes, so a reader can
    // check it before decoding.
    return Sha256Base64(payload.data(), payload.size()) + "&" + payload;
}

// XORs each byte with one byte of the IV and one of the key. Both indexes wrap after 15, so byte
// 15 uses the same pair as byte 0. XOR undoes itself, so the same step scrambles and unscrambles.
std::string Unscramble(const std::string& hex) {
    const std::string raw = FromHex(hex);
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i)
        out += char(uint8_t(raw[i]) ^ uint8_t(kIv[i % 15]) ^ uint8_t(kKey[i % 15]));
    return out;
}

// Any status other than 200 and 401 gets the reason of a 500. The length is that of the body
// alone, which lets kCutAnswer promise more than it sends.
std::string Http(int status, const std::string& body) {
    const char* reason = status == 200 ? "OK" : status == 401 ? "Unauthorized" : "Internal Server Error";
    char head[160];
    std::snprintf(head, sizeof head,
                  "HTTP/1.1 %d %s\r\nContent-Type: text/plain\r\nContent-Length: %zu\r\n"
                  "Connection: close\r\n\r\n",
                  status, reason, body.size());
    return head + body;
}

// A listener on a free loopback port with a queue of the given length (its address in *at); -1 when
// there is none.
int ListenOnLoopback(int queue, int flags, sockaddr_in* at) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    *at = sockaddr_in{};
    // The port stays zero from the line above, which makes bind choose a free one; getsockname
    // then writes the chosen port back, in network byte order.
    at->sin_family = AF_INET;
    at->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof *at;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(at), sizeof *at) == 0 && listen(fd, queue) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(at), &length) == 0)
        return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// Settings that point the program at the port, with the fake's token, key and IV.
OnlineConfig ConfigOf(int port, double timeoutSeconds) {
    // The trusted certificates are not set here, as only FakeWebService has any; its Config adds
    // them.
    OnlineConfig c;
    c.serviceAddress = "https://127.0.0.1:" + std::to_string(port);
    c.accessToken = std::string(64, 'F');
    c.cipherKey = kKey;
    c.cipherIv = kIv;
    c.timeoutSeconds = timeoutSeconds;
    return c;
}

} // namespace fake_web_service

UnansweringHost::UnansweringHost() {
    // A queue of one, filled by a connection of its own that is never taken; the system drops the
    // connections that come once it is full. The host is ready once that connection waits in the
    // queue (the listener can be read): before, another one could still be taken into it.
    sockaddr_in a{};
    // On Linux a backlog of 0 still admits one waiting connection, which is the one made next.
    mListener = fake_web_service::ListenOnLoopback(0, 0, &a);
    if (mListener < 0) return;
    mQueued = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // A non-blocking connect normally reports EINPROGRESS and finishes by itself; other errors
    // give up.
    if (mQueued < 0 ||
        (connect(mQueued, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS))
        return;
    pollfd queued{mListener, POLLIN, 0};
    if (poll(&queued, 1, 60000) != 1) return;
    // The port is set last, so a host that could not be made ready keeps the member's initial
    // value.
    mPort = ntohs(a.sin_port);
}

// Both sockets stay open until here, since closing either one earlier would end the full queue.
UnansweringHost::~UnansweringHost() {
    if (mQueued >= 0) close(mQueued);
    if (mListener >= 0) close(mListener);
}

OnlineConfig UnansweringHost::Config(double timeoutSeconds) const {
    return fake_web_service::ConfigOf(mPort, timeoutSeconds);
}

FakeWebService::FakeWebService() {
    using namespace fake_web_service;
    // A client that went away (a request left, a time limit) makes a write fail, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    // mkdtemp writes the name it chose over the Xs, so this has to be a writable array.
    char pattern[] = "/tmp/pb-fakeweb-XXXXXX";
    if (!mkdtemp(pattern)) return;
    mFolder = pattern;
    mCertificate = mFolder + "/service.pem";
    const std::string other = mFolder + "/other.pem";
    // The first certificate names the loopback address that Config points at, the second only a
    // different host. As the trusted file holds both, a connection in kOtherName mode presents a
    // trusted certificate whose name does not fit.
    if (!MakeCertificate(mCertificate, mFolder + "/service.key", "127.0.0.1", "IP:127.0.0.1,DNS:localhost") ||
        !MakeCertificate(other, mFolder + "/other.key", "service.invalid", "DNS:service.invalid"))
        return;
    // The file the settings trust: both certificates.
    mTrusted = mFolder + "/trusted.pem";
    {
        // The inner scope closes the file, so both certificates are written out before anything
        // reads it.
        std::ofstream trusted(mTrusted, std::ios::binary);
        trusted << std::ifstream(mCertificate, std::ios::binary).rdbuf()
                << std::ifstream(other, std::ios::binary).rdbuf();
    }
    // Makes a server context from a certificate and its key, or null. OpenSSL checks the key
    // against the certificate already loaded, so the order of the two calls matters.
    auto context = [](const std::string& cert, const std::string& key) -> void* {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (!ctx || SSL_CTX_use_certificate_file(ctx, cert.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) != 1) {
            if (ctx) SSL_CTX_free(ctx);
            return nullptr;
        }
        return ctx;
    };
    mContext = context(mCertificate, mFolder + "/service.key");
    mOtherContext = context(other, mFolder + "/other.key");
    if (!mContext || !mOtherContext) return;
    sockaddr_in a{};
    // The listener is non-blocking because a client may leave between poll and accept4, which
    // would otherwise block and miss the stop flag.
    mListener = ListenOnLoopback(64, SOCK_NONBLOCK, &a);
    if (mListener < 0) return;
    mPort = ntohs(a.sin_port);
    // The thread starts last, when the listener and both contexts it relies on are ready.
    mAcceptor = std::thread([this] { Accept(); });
}

FakeWebService::~FakeWebService() {
    // Stop is set before the held replies are released, so that a thread woken from its hold sees
    // it and sends nothing.
    mStop = true;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRelease = true;
        // Serve closes a socket and marks it -1 under this same lock, so a number still listed
        // here belongs to an open connection. For the -1 entries the call merely fails.
        for (int fd : mOpen) shutdown(fd, SHUT_RDWR);
    }
    mReleased.notify_all();
    // The acceptor adds to mThreads, so it has to end before the list is walked. The joins run
    // without the mutex, which the serving threads need in order to finish.
    if (mAcceptor.joinable()) mAcceptor.join();
    for (std::thread& t : mThreads)
        if (t.joinable()) t.join();
    if (mListener >= 0) close(mListener);
    // The contexts go only after the joins, since the serving threads make their TLS sessions from
    // them.
    if (mContext) SSL_CTX_free(static_cast<SSL_CTX*>(mContext));
    if (mOtherContext) SSL_CTX_free(static_cast<SSL_CTX*>(mOtherContext));
    if (!mFolder.empty()) {
        // With an error code a failed removal is ignored and does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(mFolder, ec);
    }
}

OnlineConfig FakeWebService::Config(double timeoutSeconds) const {
    OnlineConfig c = fake_web_service::ConfigOf(mPort, timeoutSeconds);
    c.trustedCertificates = mTrusted;
    return c;
}

void FakeWebService::SetReplies(Replies replies) {
    std::lock_guard<std::mutex> lock(mMutex);
    mReplies = std::move(replies);
}

void FakeWebService::Hold(Mode reply) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // The release is withdrawn before the mode changes, so a connection that picks up kHold
        // does not slip through on an earlier release.
        mRelease = false;
        mHeldReply = reply;
    }
    mMode = kHold;
}

// The mode stays kHold: connections that come after the release pass the wait at once and get the
// held reply, until the test sets another mode or calls Hold again.
void FakeWebService::Release() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRelease = true;
    }
    mReleased.notify_all();
}

// Counts the connections accepted since the service began, closed ones included, and looks every 2
// ms until the deadline.
bool FakeWebService::WaitForConnections(int count, double seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (mConnections < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

int FakeWebService::OpenConnections() const {
    std::lock_guard<std::mutex> lock(mMutex);
    // Closed connections stay in the list as -1, so only the other entries count.
    return int(std::count_if(mOpen.begin(), mOpen.end(), [](int fd) { return fd >= 0; }));
}

std::vector<std::string> FakeWebService::Statements() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mStatements;
}

void FakeWebService::Accept() {
    while (!mStop) {
        if (!fake_web_service::Ready(mListener, POLLIN, mStop)) break;
        const int fd = accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        // The mode is fixed here for the whole connection, whatever the test sets while it is
        // served.
        const Mode mode = mMode;
        // Held until the thread is stored, so Serve cannot mark the socket closed before it is
        // listed.
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen.push_back(fd);
        ++mConnections;
        mThreads.emplace_back([this, fd, mode] { Serve(fd, mode); });
    }
}

std::string FakeWebService::Answer(const std::string& request) {
    using namespace fake_web_service;
    const size_t lineEnd = request.find("\r\n");
    const std::string line = request.substr(0, lineEnd);
    const size_t space = line.find(' ');
    // The target lies between the first and last space: "GET /a?x=1 HTTP/1.1" gives "/a?x=1",
    // which splits into the path "/a" and the query "x=1".
    const std::string target = line.substr(space + 1, line.rfind(' ') - space - 1);
    const std::string path = target.substr(0, target.find('?'));
    const std::string query =
        target.find('?') == std::string::npos ? "" : target.substr(target.find('?') + 1);
    const size_t bodyAt = request.find("\r\n\r\n");
    const std::string body = bodyAt == std::string::npos ? "" : request.substr(bodyAt + 4);
    std::string statement;
    enum { kSealed, kScrambled, kPage } kind = kPage;
    // The parameter that is present tells how the statement was packed; with neither, the request
    // is for a page and its body is the statement.
    if (!QueryValue(query, "postValue2").empty()) {
        statement = Unseal(QueryValue(query, "postValue2"));
        kind = kSealed;
    } else if (!QueryValue(query, "postValue1").empty()) {
        statement = Unscramble(QueryValue(query, "postValue1"));
        kind = kScrambled;
    } else {
        statement = body;
    }
    Replies replies;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A page request is recorded by its path, though the reply function still gets its body.
        mStatements.push_back(kind == kPage ? path : statement);
        // The function is copied so that it runs without the mutex; it may then call the service's
        // own methods, such as Statements, without a deadlock.
        replies = mReplies;
    }
    std::string text = replies ? replies(path, statement) : kind == kPage ? "error: not found" : "0,0,";
    // Only replies to sealed requests are sealed, and a text that begins with "error" goes out
    // plain even then.
    return kind == kSealed && text.rfind("error", 0) != 0 ? Seal(text) : text;
}

void FakeWebService::Respond(void* handle, int fd, Mode mode, const std::string& request) {
    using namespace fake_web_service;
    SSL* ssl = static_cast<SSL*>(handle);
    auto send = [&](const std::string& bytes) {
        // In OpenSSL's default mode a write succeeds only once all its bytes are taken, so a
        // positive result means the whole piece was sent.
        return Drive(ssl, fd, mStop, [&] { return SSL_write(ssl, bytes.data(), int(bytes.size())); }) > 0;
    };
    switch (mode) {
    case kHold: {
        Mode reply;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            // The destructor sets mRelease too, so a held connection cannot keep it waiting.
            mReleased.wait(lock, [this] { return mRelease; });
            reply = mHeldReply;
        }
        // A held reply of kHold sends nothing; passing it on would call this method without end.
        if (!mStop && reply != kHold) Respond(handle, fd, reply, request);
        break;
    }
    case kAnswer:
    // This mode differs only in the certificate, which Serve has already presented.
    case kOtherName:
        send(Http(200, Answer(request)));
        break;
    case kHuge:
    case kHugeUnsized: {
        // The head, then the body in pieces until it is whole or the client has gone.
        const std::string head =
            mode == kHuge ? "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                std::to_string(kHugeBytes) + "\r\nConnection: close\r\n\r\n"
                          : "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
        // The sized body comes at about 1 KiB a second, the unsized one in 64 KiB pieces without a
        // pause, its end marked only by the close.
        const std::string piece(mode == kHuge ? 1024 : 64 * 1024, 'x');
        if (!send(head)) break;
        for (size_t sent = 0; sent < kHugeBytes && !mStop; sent += piece.size()) {
            if (!send(piece)) break;
            // One second in slices of 50 ms, so that stopping does not have to wait for the whole
            // of it.
            for (int waited = 0; mode == kHuge && waited < 1000 && !mStop; waited += 50)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        break;
    }
    case kSilent: {
        // Takes what comes and says nothing, until the client goes or the service stops.
        char buffer[4096];
        // Reads the socket beneath the TLS session, so the bytes are thrown away still encrypted.
        while (Ready(fd, POLLIN, mStop))
            if (read(fd, buffer, sizeof buffer) <= 0) break;
        break;
    }
    case kGarbled:
        send(Http(200, "<html>This is no answer of the online service.</html>"));
        break;
    case kStatus500:
        send(Http(500, "the service failed"));
        break;
    case kStatus401:
        send(Http(401, "unauthorized"));
        break;
    case kCutAnswer: {
        // The head promises the whole answer; half of it comes, then the connection closes.
        const std::string whole = Http(200, Answer(request));
        // Sends the head with its blank line and half the body, rounded down: of the 4 bytes
        // "0,0," the client gets 2.
        send(whole.substr(0, whole.find("\r\n\r\n") + 4 + (whole.size() - whole.find("\r\n\r\n") - 4) / 2));
        break;
    }
    case kSessionExpired:
        // The failure is in the text alone; the HTTP status is still 200.
        send(Http(200, "error: session required"));
        break;
    case kTrickle: {
        const std::string reply = Http(200, Answer(request));
        // One byte a second, head included: the client is not left without data for much longer
        // than a second, yet a reply of 100 bytes takes over a minute and a half.
        for (size_t i = 0; i < reply.size() && !mStop; ++i) {
            if (!send(reply.substr(i, 1))) break;
            for (int waited = 0; waited < 1000 && !mStop; waited += 50)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        break;
    }
    default:
        break;
    }
}

void FakeWebService::Serve(int fd, Mode mode) {
    using namespace fake_web_service;
    auto quietUntilClosed = [&] {
        // Takes what comes and says nothing, until the client goes or the service stops.
        char buffer[4096];
        while (Ready(fd, POLLIN, mStop))
            if (read(fd, buffer, sizeof buffer) <= 0) return;
    };
    // The first three modes act on the bare socket and get no TLS session; the others need a
    // finished handshake and a whole request before Respond is called.
    if (mode == kStallHandshake) {
        quietUntilClosed();
    } else if (mode == kCloseAtOnce) {
        // Closed below, before a byte of the handshake.
    } else if (mode == kGarbage) {
        const char text[] = "This is no TLS handshake: 0123456789 abcdefghijklmnopqrstuvwxyz\r\n";
        // A failed write changes nothing, as the connection is closed below either way.
        if (Ready(fd, POLLOUT, mStop) && write(fd, text, sizeof text - 1) < 0) {
        }
    } else {
        SSL* ssl = SSL_new(static_cast<SSL_CTX*>(mode == kOtherName ? mOtherContext : mContext));
        // The session does not take over the socket, so SSL_free leaves it open for the close
        // below.
        SSL_set_fd(ssl, fd);
        std::string request;
        bool got = Drive(ssl, fd, mStop, [&] { return SSL_accept(ssl); }) > 0;
        // The request: its head, then its body as long as its length says.
        while (got) {
            const size_t head = request.find("\r\n\r\n");
            if (head != std::string::npos) {
                const size_t at = request.find("Content-Length:");
                // The field counts only when it stands in the head, not in the body. 15 is the
                // length of "Content-Length:", and strtoul skips the space after it. Without the
                // field the request ends with its head.
                const size_t want = at != std::string::npos && at < head
                                        ? std::strtoul(request.c_str() + at + 15, nullptr, 10)
                                        : 0;
                if (request.size() >= head + 4 + want) break;
            }
            char buffer[4096];
            const int n = Drive(ssl, fd, mStop, [&] { return SSL_read(ssl, buffer, sizeof buffer); });
            if (n <= 0)
                got = false;
            else
                request.append(buffer, size_t(n));
        }
        if (got) Respond(ssl, fd, mode, request);
        SSL_free(ssl);
    }
    // Closing and marking happen under one lock. Otherwise the system could give the number to a
    // new connection while the old entry still held it, and the destructor or this loop would hit
    // the wrong one.
    std::lock_guard<std::mutex> lock(mMutex);
    close(fd);
    for (int& open : mOpen)
        if (open == fd) open = -1;
}
