#include "online/UDPSocket.h"
#include "online/WebClient.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace udp_test {

// The settings of these tests: the socket binds to loopback; the service's host as given.
struct Settings {
    explicit Settings(const char* address) : saved(OnlineConfig_Get()) {
        OnlineConfig c;
        c.serviceAddress = address;
        c.headToHeadAddress = "127.0.0.1";
        OnlineConfig_Set(c);
    }
    ~Settings() { OnlineConfig_Set(saved); }
    OnlineConfig saved;
};

// Waits briefly for a packet (loopback delivers at once, but not synchronously).
int Receive(UDPSocket& s, char* out, size_t size) {
    for (int i = 0; i < 200; ++i) {
        if (s.ReceivePacket(out, size)) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

TEST(UdpSocket, BindsToTheConfiguredAddressAndResolvesTheService) {
    Settings settings("https://127.0.0.1:4443");
    UDPSocket s;
    ASSERT_TRUE(s.Bind(0));
    EXPECT_EQ(s.mLocalAddress.address, 0x7F000001u);
    EXPECT_NE(s.mLocalAddress.port, 0);
    EXPECT_NE(s.mLocalIp[0], '\0'); // a dotted address, "0.0.0.0" without a route
    ASSERT_TRUE(s.ResolveServer());
    EXPECT_EQ(s.mServerPort, 9801);
    EXPECT_EQ(s.mServerAddress, (UdpEndpoint{0x7F000001u, 9801}));

    Settings unknown("https://no-such-host.invalid");
    UDPSocket t;
    EXPECT_FALSE(t.ResolveServer());
    EXPECT_EQ(t.mServerPort, 0);
    EXPECT_EQ(t.mServerAddress, UdpEndpoint{});
}

TEST(UdpSocket, OnlyWholeSealedPacketsOfTheMatchedPeerArrive) {
    Settings settings("https://127.0.0.1");
    UDPSocket a, b;
    HostUdpSocket stranger;
    ASSERT_TRUE(a.Bind(0));
    ASSERT_TRUE(b.Bind(0));
    ASSERT_TRUE(stranger.Bind(0x7F000001u, 0));
    Head2HeadMatchKey key;
    key.matchId = 0x1122334455667788u;
    for (int i = 0; i < 32; ++i) key.key[i] = uint8_t(i * 7);
    char text[64];
    // Nothing is sent or taken before a match is named, or when nothing waits.
    EXPECT_FALSE(a.SendPacket("0,7,countdown"));
    EXPECT_FALSE(b.ReceivePacket(text, sizeof text));
    a.SetMatch(b.mLocalAddress, key, 301, 302);
    b.SetMatch(a.mLocalAddress, key, 302, 301);

    const uint8_t third[] = {0, 3, 'b', 'a', 'd'};
    ASSERT_TRUE(stranger.SendTo(b.mLocalAddress, third, sizeof third));
    // Sent from a's own socket: a plain packet without the seal, a datagram cut short, one of a's
    // own that claims another sender, and one longer than its length says.
    uint8_t sealed[UDPSocket::kDatagramMax + 1];
    const uint8_t plain[] = {0, 3, 'x', 'y', 'z'};
    ASSERT_TRUE(a.mSocket.SendTo(b.mLocalAddress, plain, sizeof plain));
    size_t n = Head2HeadDatagram_Seal(key, 301, 7, "0,9,score,1", sealed, sizeof sealed);
    ASSERT_TRUE(a.mSocket.SendTo(b.mLocalAddress, sealed, n - 1));
    n = Head2HeadDatagram_Seal(key, 999, 8, "0,9,score,2", sealed, sizeof sealed);
    ASSERT_TRUE(a.mSocket.SendTo(b.mLocalAddress, sealed, n));
    n = Head2HeadDatagram_Seal(key, 301, 9, "0,9,score,3", sealed, sizeof sealed);
    sealed[n] = 0;
    ASSERT_TRUE(a.mSocket.SendTo(b.mLocalAddress, sealed, n + 1));
    ASSERT_TRUE(a.SendPacket("0,7,countdown"));
    ASSERT_TRUE(Receive(b, text, sizeof text));
    EXPECT_STREQ(text, "0,7,countdown");
    EXPECT_FALSE(b.ReceivePacket(text, sizeof text));
    EXPECT_EQ(b.mDropped.source, 1u);
    EXPECT_EQ(b.mDropped.malformed, 3u);
    EXPECT_EQ(b.mDropped.mac, 1u);

    // An oversized datagram from the peer is dropped, a long packet is cut to the caller's buffer.
    std::vector<uint8_t> huge(3000, 'z');
    ASSERT_TRUE(a.mSocket.SendTo(b.mLocalAddress, huge.data(), huge.size()));
    const std::string longText(600, 'q');
    ASSERT_TRUE(a.SendPacket(longText.c_str()));
    char small[8];
    ASSERT_TRUE(Receive(b, small, sizeof small));
    EXPECT_STREQ(small, "qqqqqqq");
    EXPECT_FALSE(a.SendPacket(std::string(1024, 'q').c_str()));
    // A new match starts its counts and sequence numbers again.
    b.SetMatch(a.mLocalAddress, key, 302, 301);
    EXPECT_EQ(b.mDropped.malformed, 0u);
}

// A flood from the peer's own address with bad MACs: one call looks at a bounded number of
// datagrams, so the frame that calls it is not held up; the opponent's real packet behind the
// flood still comes through in later calls.
TEST(UdpSocket, AFloodFromThePeerIsTakenABoundedNumberACall) {
    Settings settings("https://127.0.0.1");
    UDPSocket a, b;
    ASSERT_TRUE(a.Bind(0));
    ASSERT_TRUE(b.Bind(0));
    Head2HeadMatchKey key, wrong;
    key.matchId = wrong.matchId = 42;
    for (int i = 0; i < 32; ++i) key.key[i] = uint8_t(i), wrong.key[i] = uint8_t(255 - i);
    a.SetMatch(b.mLocalAddress, key, 1, 2);
    b.SetMatch(a.mLocalAddress, key, 2, 1);
    uint8_t forged[UDPSocket::kDatagramMax];
    int sent = 0;
    for (uint64_t i = 1; i <= 150; ++i) { // well within the socket's buffer
        const size_t n = Head2HeadDatagram_Seal(wrong, 1, i, "0,9,score,999999", forged, sizeof forged);
        if (a.mSocket.SendTo(b.mLocalAddress, forged, n)) ++sent;
    }
    ASSERT_GT(sent, 2 * UDPSocket::kDatagramsPerCall);
    ASSERT_TRUE(a.SendPacket("0,9,score,5"));
    char text[64];
    // The first datagram may still be on its way: the first call that looks at any is the one.
    for (int i = 0; i < 1000 && b.mDropped.mac == 0; ++i) {
        EXPECT_FALSE(b.ReceivePacket(text, sizeof text));
        if (b.mDropped.mac == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(b.mDropped.mac, 0u);
    EXPECT_LE(b.mDropped.mac, uint32_t(UDPSocket::kDatagramsPerCall));
    int calls = 1;
    while (!b.ReceivePacket(text, sizeof text) && calls < 1000) ++calls;
    EXPECT_STREQ(text, "0,9,score,5");
    EXPECT_GE(calls, sent / UDPSocket::kDatagramsPerCall - 1);
}

// The log gives the bound port as it is stored (network byte order) without a sign, and the port.
TEST(UdpSocket, TheLogGivesThePortsWithoutASign) {
    Settings settings("https://127.0.0.1");
    FILE* saved = GetLogStream();
    FILE* log = std::tmpfile();
    SetLogStream(log);
    UDPSocket s;
    int port = 0;
    // A port whose low byte has its top bit set: stored byte-swapped, it is above 32767.
    for (int p = 40000 + 0x80; p < 60000 && !port; p += 256)
        if (s.Bind(p)) port = p;
    SetLogStream(saved);
    ASSERT_NE(port, 0);
    std::rewind(log);
    char buffer[4096] = {};
    std::fread(buffer, 1, sizeof buffer - 1, log);
    std::fclose(log);
    const std::string text = buffer;
    const unsigned stored = unsigned(((port & 0xFF) << 8) | (port >> 8));
    EXPECT_NE(text.find("Test Port number = " + std::to_string(stored)), std::string::npos) << text;
    EXPECT_NE(text.find("bind complete. Port number = " + std::to_string(port)), std::string::npos) << text;
    EXPECT_EQ(text.find("= -"), std::string::npos) << text;
}

} // namespace udp_test
