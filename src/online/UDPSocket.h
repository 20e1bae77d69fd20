#pragma once

#include "host/Udp.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

// The head-to-head mode's network endpoint: it learns the machine's own IPv4 address, binds one
// UDP socket (to the HeadToHeadAddress of the online settings, the system choosing the port) and
// resolves the service's host with the head-to-head server port. Once a match names the peer,
// packets go to it as datagrams of a 2-byte big-endian length and that many bytes of packet
// text; datagrams from any other sender, truncated ones and ones whose length does not match are
// dropped.
class UDPSocket {
public:
    static constexpr int kServerPort = 9801;
    static constexpr size_t kPacketMax = 1023;

    UDPSocket();

    // The machine's own IPv4 address as dotted text (at most 32 bytes); "0.0.0.0" without a route.
    int GetLocalIP(char buffer[32]);
    // 1 when the socket is open and bound; 0 (logged) when opening, binding or reading back fails.
    int Bind(int port);
    // 1 when the service's host resolves (every address logged, the first kept); 0 otherwise.
    int ResolveServer();
    void Close();

    // The matched player's endpoint: the only sender whose datagrams are taken.
    void SetPeer(const UdpEndpoint& peer) { mPeer = peer; }
    const UdpEndpoint& Peer() const { return mPeer; }
    int SendPacket(const char* text);
    // The next packet from the peer into out (cut to size - 1 characters); 0 when none waits.
    int ReceivePacket(char* out, size_t size);

    HostUdpSocket mSocket;
    uint16_t mBoundPort = 0; // network byte order, as read back after binding
    UdpEndpoint mLocalAddress;
    char mLocalIp[32] = {};
    int32_t mServerPort = 0;
    UdpEndpoint mServerAddress;
    std::deque<std::string> mTexts;
    int32_t mReady = 0;

private:
    UdpEndpoint mPeer;
};
