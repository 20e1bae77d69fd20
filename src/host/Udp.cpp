#include "host/Udp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace host_udp {

sockaddr_in Make(uint32_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

} // namespace host_udp

bool Host_UdpParseAddress(const char* text, uint32_t* address) {
    in_addr a{};
    if (!text || inet_pton(AF_INET, text, &a) != 1) return false;
    *address = ntohl(a.s_addr);
    return true;
}

void Host_UdpFormatAddress(uint32_t address, char* out, size_t size) {
    if (!out || size == 0) return;
    in_addr a{};
    a.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &a, text, sizeof text);
    std::snprintf(out, size, "%s", text);
}

bool Host_UdpRouteAddress(uint32_t probe, uint32_t* out) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const sockaddr_in to = host_udp::Make(probe, 53);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
                    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
                    local.sin_family == AF_INET;
    close(fd);
    if (ok) *out = ntohl(local.sin_addr.s_addr);
    return ok;
}

bool Host_UdpResolve(const char* hostName, std::vector<uint32_t>* addresses) {
    addresses->clear();
    if (!hostName || !*hostName) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(hostName, nullptr, &hints, &list) != 0) return false;
    for (const addrinfo* p = list; p; p = p->ai_next) {
        if (p->ai_family != AF_INET || p->ai_addrlen < sizeof(sockaddr_in)) continue;
        const uint32_t a = ntohl(reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr.s_addr);
        bool seen = false;
        for (uint32_t b : *addresses) seen = seen || b == a;
        if (!seen) addresses->push_back(a);
    }
    freeaddrinfo(list);
    return !addresses->empty();
}

bool HostUdpSocket::Bind(uint32_t address, uint16_t port) {
    Close();
    mFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (mFd < 0) return false;
    const sockaddr_in a = host_udp::Make(address, port);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (bind(mFd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(mFd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        Close();
        return false;
    }
    mLocal.address = ntohl(bound.sin_addr.s_addr);
    mLocal.port = ntohs(bound.sin_port);
    return true;
}

void HostUdpSocket::Close() {
    if (mFd >= 0) close(mFd);
    mFd = -1;
    mLocal = {};
}

bool HostUdpSocket::SendTo(const UdpEndpoint& to, const void* data, size_t size) {
    if (mFd < 0) return false;
    const sockaddr_in a = host_udp::Make(to.address, to.port);
    const ssize_t n = sendto(mFd, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    return n >= 0 && size_t(n) == size;
}

int HostUdpSocket::ReceiveFrom(void* data, size_t size, UdpEndpoint* from, bool* truncated) {
    if (mFd < 0) return -1;
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    const ssize_t n = recvfrom(mFd, data, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&sender), &length);
    if (n < 0) return -1;
    if (from) {
        from->address = length >= sizeof sender ? ntohl(sender.sin_addr.s_addr) : 0;
        from->port = length >= sizeof sender ? ntohs(sender.sin_port) : 0;
    }
    if (truncated) *truncated = size_t(n) > size;
    return int(size_t(n) > size ? size : size_t(n));
}
