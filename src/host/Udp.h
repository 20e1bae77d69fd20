#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// IPv4 UDP over POSIX sockets, as the head-to-head mode uses it: one bound socket, a peer that
// the match names, and datagrams accepted only from that peer. Addresses and ports are kept in
// host byte order.

struct UdpEndpoint {
    uint32_t address = 0; // IPv4, host byte order
    uint16_t port = 0;
    bool operator==(const UdpEndpoint&) const = default;
};

// Parses dotted IPv4 text; false for anything else.
bool Host_UdpParseAddress(const char* text, uint32_t* address);
// Dotted text of an address into out (at least 16 bytes).
void Host_UdpFormatAddress(uint32_t address, char* out, size_t size);

// The local IPv4 address that the system would send from towards probe (no datagram is sent):
// false on a machine without a route there, out then untouched.
bool Host_UdpRouteAddress(uint32_t probe, uint32_t* out);

// Every IPv4 address of a host name, in the resolver's order; false when it does not resolve.
bool Host_UdpResolve(const char* hostName, std::vector<uint32_t>* addresses);

class HostUdpSocket {
public:
    HostUdpSocket() = default;
    ~HostUdpSocket() { Close(); }
    HostUdpSocket(const HostUdpSocket&) = delete;
    HostUdpSocket& operator=(const HostUdpSocket&) = delete;

    // Opens a non-blocking socket bound to the address and port (0: the system chooses); false
    // when opening or binding fails.
    bool Bind(uint32_t address, uint16_t port);
    void Close();
    bool IsOpen() const { return mFd >= 0; }
    // The address and port the socket is bound to.
    UdpEndpoint Local() const { return mLocal; }

    // Sends one datagram to the endpoint; false when it was not sent whole.
    bool SendTo(const UdpEndpoint& to, const void* data, size_t size);
    // Takes the next waiting datagram: its length (cut to size) and its sender; -1 when none waits.
    // A datagram longer than size is taken whole and reported with truncated set.
    int ReceiveFrom(void* data, size_t size, UdpEndpoint* from, bool* truncated);

private:
    int mFd = -1;
    UdpEndpoint mLocal;
};
