#pragma once
// The session's one UDP socket and the per-frame drain that hands each
// datagram on: one that starts with the relay magic is decoded as a relay
// message, every other one goes on raw as a peer message. Non-blocking,
// main thread only.
#include <netinet/in.h>

#include <cstdint>

#include "multiplayer/lib/RollbackLog.h"
#include "multiplayer/lib/net/RelayMessage.h"

constexpr int kUdpReceiveBytes = 1200;

inline bool Udp_SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}
// An IPv4 address (network order) and a port (host order) as a socket address.
sockaddr_in Udp_Address(uint32_t address, uint16_t port);

class UdpBackend {
public:
    virtual ~UdpBackend() = default;
    virtual int SendTo(const uint8_t* data, int len, int flags, const sockaddr_in& dest) = 0;
    // The datagram's length, or -1 when none is waiting (or on an error).
    virtual int RecvFrom(uint8_t* buffer, sockaddr_in* source, int capacity) = 0;
};

class UdpSocket : public UdpBackend {
public:
    explicit UdpSocket(uint16_t port);
    ~UdpSocket() override;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    int SendTo(const uint8_t* data, int len, int flags, const sockaddr_in& dest) override;
    int RecvFrom(uint8_t* buffer, sockaddr_in* source, int capacity) override;
    int Descriptor() const { return _socket; }
    // The port bound (host order), 0 without a socket.
    uint16_t BoundPort() const { return _port; }

private:
    int _socket = -1;
    uint16_t _port = 0;
};

class Udp : public IPollSink {
public:
    class Callbacks {
    public:
        virtual ~Callbacks() = default;
        virtual void OnPeerMsg(const sockaddr_in& from, const uint8_t* data, int len) = 0;
        virtual void OnRelayMsg(const sockaddr_in& from, const UdpRelayMsg& msg, int len) = 0;
    };

    Udp() = default;
    ~Udp() override;
    Udp(const Udp&) = delete;
    Udp& operator=(const Udp&) = delete;
    void Init(uint16_t port, PollSinkList* sinks, Callbacks* callbacks);
    // Replaces the socket (the tests' and the bench's own transports).
    void InitWith(UdpBackend* socket, PollSinkList* sinks, Callbacks* callbacks);
    void SendTo(const uint8_t* data, int len, int flags, const sockaddr_in& dest);
    bool Poll() override;
    uint16_t BoundPort() const;

    uint32_t packets_sent = 0, packets_received = 0, bytes_sent = 0, bytes_received = 0;

private:
    UdpBackend* _socket = nullptr;
    Callbacks* _callbacks = nullptr;
    uint8_t _buffer[kUdpReceiveBytes] = {};
    UdpRelayMsg _relay;
};
