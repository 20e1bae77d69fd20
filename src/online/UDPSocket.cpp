#include "online/UDPSocket.h"

#include "engine/Log.h"
#include "online/WebClient.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace udp_socket {

// Any address answers the route look-up, since nothing is sent there (a documentation address).
constexpr const char* kRouteProbe = "192.0.2.1";

} // namespace udp_socket

UDPSocket::UDPSocket() = default;

int UDPSocket::GetLocalIP(char buffer[32]) {
    uint32_t probe = 0, local = 0;
    Host_UdpParseAddress(udp_socket::kRouteProbe, &probe);
    if (!Host_UdpRouteAddress(probe, &local)) {
        DebugLog("UDPSocket: no route to read the local address from");
        local = 0;
    }
    Host_UdpFormatAddress(local, buffer, 32);
    return 1;
}

int UDPSocket::Bind(int port) {
    GetLocalIP(mLocalIp);
    uint32_t address = 0;
    const std::string& wanted = OnlineConfig_Get().headToHeadAddress;
    if (!wanted.empty() && !Host_UdpParseAddress(wanted.c_str(), &address)) {
        DebugLog("UDPSocket: HeadToHeadAddress %s is not an IPv4 address", wanted.c_str());
        return 0;
    }
    if (port < 0 || port > 65535 || !mSocket.Bind(address, uint16_t(port))) {
        DebugLog("getsockname failed");
        return 0;
    }
    mLocalAddress = mSocket.Local();
    mBoundPort = htons(mLocalAddress.port);
    DebugLog("Test Port number = %d\n", int(int16_t(mBoundPort)));
    DebugLog("bind complete. Port number = %d\n", int(ntohs(mBoundPort)));
    DebugLog("Local IP = %s\n", mLocalIp);
    return 1;
}

int UDPSocket::ResolveServer() {
    const std::string host = OnlineConfig_Host();
    std::vector<uint32_t> addresses;
    if (!Host_UdpResolve(host.c_str(), &addresses)) {
        DebugLog("could not obtain address of %s\n", host.c_str());
        return 0;
    }
    mServerPort = kServerPort;
    mServerAddress = {addresses[0], uint16_t(kServerPort)};
    for (uint32_t a : addresses)
        DebugLog("Server: %d.%d.%d.%d\n", int(a >> 24), int((a >> 16) & 255), int((a >> 8) & 255),
                 int(a & 255));
    return 1;
}

void UDPSocket::Close() {
    mSocket.Close();
    mTexts.clear();
    mPeer = {};
}

int UDPSocket::SendPacket(const char* text) {
    const size_t n = text ? std::strlen(text) : 0;
    if (n > kPacketMax || mPeer.port == 0) return 0;
    uint8_t datagram[2 + kPacketMax];
    datagram[0] = uint8_t(n >> 8);
    datagram[1] = uint8_t(n);
    std::memcpy(datagram + 2, text, n);
    return mSocket.SendTo(mPeer, datagram, 2 + n) ? 1 : 0;
}

int UDPSocket::ReceivePacket(char* out, size_t size) {
    if (!out || size == 0) return 0;
    out[0] = '\0';
    uint8_t datagram[2 + kPacketMax];
    for (;;) {
        UdpEndpoint from;
        bool truncated = false;
        const int n = mSocket.ReceiveFrom(datagram, sizeof datagram, &from, &truncated);
        if (n < 0) return 0;
        if (mPeer.port == 0 || !(from == mPeer)) {
            char text[32];
            Host_UdpFormatAddress(from.address, text, sizeof text);
            DebugLog("UDPSocket: a datagram from %s:%d, not the matched player, dropped", text,
                     int(from.port));
            continue;
        }
        const size_t length = n >= 2 ? size_t(datagram[0]) << 8 | datagram[1] : 0;
        if (truncated || n < 2 || length != size_t(n) - 2) {
            DebugLog("UDPSocket: a datagram of %d bytes that does not hold its packet, dropped", n);
            continue;
        }
        const size_t copy = length < size - 1 ? length : size - 1;
        std::memcpy(out, datagram + 2, copy);
        out[copy] = '\0';
        return 1;
    }
}
