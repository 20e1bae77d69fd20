#pragma once

#include "host/Udp.h"
#include "online/OnlineSession.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

// A head-to-head datagram (big-endian numbers): the version (1), the match id (8 bytes), the
// sender's account id (8), its sequence number (8, rising from 1), the packet's length (2) and
// text, then an HMAC-SHA256 over all of that with the match's key, which the service handed to
// the two players only.
constexpr size_t kHead2HeadHeader = 27;
constexpr size_t kHead2HeadMac = 32;
// The datagram of a packet into out (at least kHead2HeadHeader + length + kHead2HeadMac bytes);
// its size, 0 when the text is too long.
size_t Head2HeadDatagram_Seal(const Head2HeadMatchKey& match, int64_t sender, uint64_t sequence,
                              const char* text, uint8_t* out, size_t size);
// Checks a datagram's form, match and MAC: 1 with its sender, sequence and text (out of size
// bytes, cut), 0 for a malformed one, -1 for one that fails its MAC or belongs to another match.
int Head2HeadDatagram_Open(const Head2HeadMatchKey& match, const uint8_t* data, size_t length,
                           int64_t* sender, uint64_t* sequence, char* out, size_t size);

// The head-to-head mode's network endpoint: it learns the machine's own IPv4 address, binds one
// UDP socket (to the HeadToHeadAddress of the online settings when set, else to any address, the
// system choosing the port) and resolves the service's host with the head-to-head server port.
// Once a match names the peer and its key, packets go to it as datagrams sealed with that key; a
// datagram from any other address, of another match, with a bad MAC, from another sender than the
// opponent, or whose sequence number is not above the last one taken is dropped and counted.
class UDPSocket {
public:
    static constexpr int kServerPort = 9801;
    static constexpr size_t kPacketMax = 1023;
    static constexpr size_t kDatagramMax = kHead2HeadHeader + kPacketMax + kHead2HeadMac;
    static constexpr int kDatagramsPerCall = 32;

    UDPSocket();

    // The machine's own IPv4 address as dotted text (at most 32 bytes); "0.0.0.0" without a route.
    int GetLocalIP(char buffer[32]);
    // 1 when the socket is open and bound; 0 (logged) when opening, binding or reading back fails.
    int Bind(int port);
    // 1 when the service's host resolves (every address logged, the first kept); 0 otherwise.
    int ResolveServer();
    void Close();

    // The match: the opponent's endpoint (the only address whose datagrams are looked at), the
    // match's key, the own and the opponent's account ids. The sequence numbers start again.
    void SetMatch(const UdpEndpoint& peer, const Head2HeadMatchKey& key, int64_t own, int64_t opponent);
    // No match: nothing is sent or taken; the key is wiped.
    void ClearMatch();
    const UdpEndpoint& Peer() const { return mPeer; }
    int SendPacket(const char* text);
    // The next packet of the opponent into out (cut to size - 1 characters); 0 when none waits.
    // One call looks at no more than kDatagramsPerCall datagrams.
    int ReceivePacket(char* out, size_t size);

    // Datagrams dropped since the match began: from another address, malformed, of another match
    // or with a bad MAC or sender, and repeated or older sequence numbers.
    struct Dropped {
        uint32_t source = 0, malformed = 0, mac = 0, replay = 0;
    } mDropped;

    HostUdpSocket mSocket;
    uint16_t mBoundPort = 0; // network byte order, as read back after binding
    UdpEndpoint mLocalAddress;
    char mLocalIp[32] = {};
    int32_t mServerPort = 0;
    UdpEndpoint mServerAddress;
    std::deque<std::string> mTexts;
    int32_t mReady = 0;

private:
    void Drop(uint32_t* counter, const char* what);
    UdpEndpoint mPeer;
    Head2HeadMatchKey mKey;
    bool mMatched = false;
    int64_t mOwnId = 0, mOpponentId = 0;
    uint64_t mSent = 0, mTaken = 0;
};
