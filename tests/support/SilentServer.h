#pragma once

// A server that never answers: it listens on a loopback port of its own, takes every connection
// and keeps it open without a word, so a request to it waits until it is cut or its time runs
// out. It tells when the first connection came (a file written, a wait). Header-only.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

class SilentServer {
public:
    // markerFile (when named) is written when the first connection comes. It listens on the port
    // when one is given (Port() is 0 when that port is taken), else on one the system picks.
    explicit SilentServer(const std::string& markerFile = "", int port = 0) : mMarker(markerFile) {
        mListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        socklen_t length = sizeof address;
        if (mListener < 0 || bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(mListener, 8) != 0 ||
            getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { Serve(); });
    }
    ~SilentServer() {
        mStop = true;
        if (mThread.joinable()) mThread.join();
        for (int fd : mConnections) close(fd);
        if (mListener >= 0) close(mListener);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    // The port, 0 when the server could not start.
    int Port() const { return mPort; }
    std::string Address() const { return "https://127.0.0.1:" + std::to_string(mPort); }
    // Whether a connection came within the seconds.
    bool WaitForConnection(int seconds) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!mConnected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return mConnected;
    }

private:
    void Serve() {
        while (!mStop) {
            pollfd p{mListener, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const int fd = accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            mConnections.push_back(fd);
            if (!mConnected && !mMarker.empty()) std::ofstream(mMarker) << "connected\n";
            mConnected = true;
        }
    }

    std::string mMarker;
    int mListener = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false}, mConnected{false};
    std::vector<int> mConnections; // the server thread's until it ends
    std::thread mThread;
};
