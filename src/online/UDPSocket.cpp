/*
 * Exchanges short texts between two matched players over UDP, in datagrams authenticated with a
 * key of the match. Bind opens the socket, and SetMatch must supply the peer, the key and both
 * player ids before a text can pass. SendPacket numbers and seals a text; ReceivePacket reads
 * datagrams until one passes the address, format, MAC, sender and sequence checks, counting the
 * rest by kind. ClearMatch reports those counts and wipes the key.
 */
#include "online/UDPSocket.h"

#include "engine/Log.h"
#include "online/WebClient.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace udp_socket {

// Any address answers the route look-up, since nothing is sent there (a documentation address).
constexpr const char* kRouteProbe = "192.0.2.1";

} // namespace udp_socket

UDPSocket::UDPSocket() = default;

// Asks which local address the system would use to reach the probe address. Without a route it
// formats address 0 and still returns 1, so the result does not tell the two cases apart.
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
    // An empty setting leaves the address at 0; one that is set but cannot be parsed stops the
    // bind instead of falling back to 0.
    if (!wanted.empty() && !Host_UdpParseAddress(wanted.c_str(), &address)) {
        DebugLog("UDPSocket: HeadToHeadAddress %s is not an IPv4 address", wanted.c_str());
        return 0;
    }
    // The range is checked before the cast, which would otherwise turn 65537 into port 1.
    if (port < 0 || port > 65535 || !mSocket.Bind(address, uint16_t(port))) {
        DebugLog("getsockname failed");
        return 0;
    }
    mLocalAddress = mSocket.Local();
    // Kept in network byte order, so readers need ntohs: on a little-endian machine port 80 is
    // stored as 20480.
    mBoundPort = htons(mLocalAddress.port);
    DebugLog("Test Port number = %d\n", int(mBoundPort)); // as stored, 0 to 65535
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
    // Only the first address is used; the others are just logged. Addresses are plain numbers with
    // the first octet on top, so 0xC0000201 prints as 192.0.2.1.
    mServerAddress = {addresses[0], uint16_t(kServerPort)};
    for (uint32_t a : addresses)
        DebugLog("Server: %d.%d.%d.%d\n", int(a >> 24), int((a >> 16) & 255), int((a >> 8) & 255),
                 int(a & 255));
    return 1;
}

void UDPSocket::Close() {
    mSocket.Close();
    mTexts.clear();
    ClearMatch();
}

void UDPSocket::SetMatch(const UdpEndpoint& peer, const Head2HeadMatchKey& key, int64_t own,
                         int64_t opponent) {
    // Must run before the fields are overwritten, so that the old match's drop counts are logged
    // and its key is wiped.
    if (mMatched) ClearMatch();
    mPeer = peer;
    mKey = key;
    mOwnId = own;
    mOpponentId = opponent;
    // Numbering restarts with the match: the first datagram carries 1, which passes the receiver's
    // test against 0.
    mSent = mTaken = 0;
    // Zeroed here and not in ClearMatch, so Drop logs the first datagram of each kind again for
    // the new match.
    mDropped = {};
    mMatched = true;
}

void UDPSocket::ClearMatch() {
    if (mMatched && (mDropped.source || mDropped.malformed || mDropped.mac || mDropped.replay))
        DebugLog(
            "UDPSocket: the match dropped %d datagrams from other addresses, %d malformed, %d with a bad MAC "
            "and %d repeated",
            int(mDropped.source), int(mDropped.malformed), int(mDropped.mac), int(mDropped.replay));
    // A plain memset of data that is not read again may be optimised away; OPENSSL_cleanse is not.
    OPENSSL_cleanse(&mKey, sizeof mKey);
    mPeer = {};
    mMatched = false;
    mOwnId = mOpponentId = 0;
}

void UDPSocket::Drop(uint32_t* counter, const char* what) {
    // The first of each kind is logged; a flood only counts.
    if ((*counter)++ == 0) DebugLog("UDPSocket: a datagram %s, dropped", what);
}

int UDPSocket::SendPacket(const char* text) {
    if (!mMatched || mPeer.port == 0 || !text) return 0;
    uint8_t datagram[kDatagramMax];
    const size_t n = Head2HeadDatagram_Seal(mKey, mOwnId, mSent + 1, text, datagram, sizeof datagram);
    if (n == 0) return 0;
    // Counted after sealing but before sending: a text that cannot be sealed uses no number, while
    // a failed send does. The gap does no harm, since the receiver accepts 6 after 4.
    ++mSent;
    return mSocket.SendTo(mPeer, datagram, n) ? 1 : 0;
}

int UDPSocket::ReceivePacket(char* out, size_t size) {
    if (!out || size == 0) return 0;
    out[0] = '\0';
    // The extra byte lets a datagram one byte over the limit arrive with its real length.
    uint8_t datagram[kDatagramMax + 1];
    // A bounded number a call: a flood waits in the socket's buffer (which drops what overflows)
    // rather than holding up the frame.
    for (int looked = 0; looked < kDatagramsPerCall; ++looked) {
        UdpEndpoint from;
        bool truncated = false;
        const int n = mSocket.ReceiveFrom(datagram, sizeof datagram, &from, &truncated);
        if (n < 0) return 0;
        if (!mMatched || !(from == mPeer)) {
            Drop(&mDropped.source, "from an address that is not the matched player's");
            continue;
        }
        int64_t sender = 0;
        uint64_t sequence = 0;
        // A truncated datagram is not opened and counts as malformed.
        const int opened =
            truncated ? 0 : Head2HeadDatagram_Open(mKey, datagram, size_t(n), &sender, &sequence, out, size);
        if (opened == 0) {
            Drop(&mDropped.malformed, "that does not hold a packet");
        } else if (opened < 0 || sender != mOpponentId) {
            Drop(&mDropped.mac, "of another match or with a bad MAC");
        } else if (sequence <= mTaken) {
            Drop(&mDropped.replay, "repeated or older than the last one taken");
        } else {
            mTaken = sequence;
            return 1;
        }
        // Opening writes the text before the sender and sequence are checked, so a rejected text
        // has to be removed from the caller's buffer.
        out[0] = '\0';
    }
    return 0;
}

namespace udp_socket {

// Most significant byte first, whatever the machine's order: 258 in two bytes becomes 1, 2. Higher
// bytes that do not fit are dropped.
void PutBig(uint8_t* p, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, v >>= 8) p[i] = uint8_t(v);
}

uint64_t GetBig(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// SHA-256 gives 32 bytes, so out needs that room; the test of n fails if the hash and
// kHead2HeadMac stop agreeing.
bool Mac(const Head2HeadMatchKey& match, const uint8_t* data, size_t length, uint8_t out[kHead2HeadMac]) {
    unsigned int n = 0;
    return HMAC(EVP_sha256(), match.key, int(sizeof match.key), data, length, out, &n) && n == kHead2HeadMac;
}

} // namespace udp_socket

// Layout: format byte 1, match id at 1, sender at 9, sequence at 17, text length at 25, then the
// text and the MAC. Head2HeadDatagram_Open reads the same offsets, so the two must change
// together.
size_t Head2HeadDatagram_Seal(const Head2HeadMatchKey& match, int64_t sender, uint64_t sequence,
                              const char* text, uint8_t* out, size_t size) {
    const size_t length = text ? std::strlen(text) : 0;
    const size_t total = kHead2HeadHeader + length + kHead2HeadMac;
    if (length > UDPSocket::kPacketMax || !out || size < total) return 0;
    out[0] = 1;
    udp_socket::PutBig(out + 1, match.matchId, 8);
    udp_socket::PutBig(out + 9, uint64_t(sender), 8);
    udp_socket::PutBig(out + 17, sequence, 8);
    udp_socket::PutBig(out + 25, length, 2);
    std::memcpy(out + kHead2HeadHeader, text, length);
    // The MAC covers the header too, so a changed sender or sequence is noticed as well as a
    // changed text.
    if (!udp_socket::Mac(match, out, kHead2HeadHeader + length, out + kHead2HeadHeader + length)) return 0;
    return total;
}

// Returns 1 for an opened datagram, 0 for a wrong format and -1 for another match or a wrong MAC.
// The outputs are written only on 1.
int Head2HeadDatagram_Open(const Head2HeadMatchKey& match, const uint8_t* data, size_t length,
                           int64_t* sender, uint64_t* sequence, char* out, size_t size) {
    // The length test comes first, as the format byte and the length field are read only once the
    // datagram is known to hold them.
    if (!data || length < kHead2HeadHeader + kHead2HeadMac || data[0] != 1) return 0;
    const size_t text = size_t(udp_socket::GetBig(data + 25, 2));
    // The length must match exactly, so trailing bytes are refused too.
    if (text > UDPSocket::kPacketMax || length != kHead2HeadHeader + text + kHead2HeadMac) return 0;
    uint8_t mac[kHead2HeadMac];
    // The cheap id comparison spares the HMAC for other matches. CRYPTO_memcmp takes the same time
    // wherever the bytes differ.
    if (udp_socket::GetBig(data + 1, 8) != match.matchId ||
        !udp_socket::Mac(match, data, kHead2HeadHeader + text, mac) ||
        CRYPTO_memcmp(mac, data + kHead2HeadHeader + text, kHead2HeadMac) != 0)
        return -1;
    *sender = int64_t(udp_socket::GetBig(data + 9, 8));
    *sequence = udp_socket::GetBig(data + 17, 8);
    if (out && size) {
        // A text too long for the buffer is cut, still with result 1: size 4 turns "hello" into
        // "hel".
        const size_t copy = text < size - 1 ? text : size - 1;
        std::memcpy(out, data + kHead2HeadHeader, copy);
        out[copy] = '\0';
    }
    return 1;
}
