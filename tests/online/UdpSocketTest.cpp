#include "online/UDPSocket.h"
#include "online/WebClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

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

TEST(UdpSocket, OnlyWholePacketsOfTheMatchedPeerArrive) {
    Settings settings("https://127.0.0.1");
    UDPSocket a, b;
    HostUdpSocket stranger;
    ASSERT_TRUE(a.Bind(0));
    ASSERT_TRUE(b.Bind(0));
    ASSERT_TRUE(stranger.Bind(0x7F000001u, 0));
    a.SetPeer(b.mLocalAddress);
    b.SetPeer(a.mLocalAddress);
    char text[64];
    // Nothing is taken before a peer is named or when nothing waits.
    EXPECT_FALSE(b.ReceivePacket(text, sizeof text));

    const uint8_t third[] = {0, 3, 'b', 'a', 'd'};
    ASSERT_TRUE(stranger.SendTo(b.mLocalAddress, third, sizeof third));
    // Sent from a's own socket: a header claiming more than arrives, a header alone cut short,
    // and more bytes than the header claims.
    const uint8_t cut[] = {0, 10, 'c', 'u', 't'};
    const uint8_t half[] = {0};
    const uint8_t longer[] = {0, 1, 'x', 'y'};
    for (auto [data, size] : {std::pair{cut, sizeof cut}, {half, sizeof half}, {longer, sizeof longer}})
        ASSERT_TRUE(a.mSocket.SendTo(b.mLocalAddress, data, size));
    ASSERT_TRUE(a.SendPacket("0,7,countdown"));
    ASSERT_TRUE(Receive(b, text, sizeof text));
    EXPECT_STREQ(text, "0,7,countdown");
    EXPECT_FALSE(b.ReceivePacket(text, sizeof text));

    // An oversized datagram from the peer is dropped, a long packet is cut to the caller's buffer.
    std::vector<uint8_t> huge(3000, 'z');
    ASSERT_TRUE(a.mSocket.SendTo(b.mLocalAddress, huge.data(), huge.size()));
    const std::string longText(600, 'q');
    ASSERT_TRUE(a.SendPacket(longText.c_str()));
    char small[8];
    ASSERT_TRUE(Receive(b, small, sizeof small));
    EXPECT_STREQ(small, "qqqqqqq");
    EXPECT_FALSE(a.SendPacket(std::string(1024, 'q').c_str()));
}

} // namespace udp_test
