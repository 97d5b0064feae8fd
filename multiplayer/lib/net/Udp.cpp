/*
 * Sends and receives raw datagrams over IPv4 and drains them once per poll. A Udp owns one
 * UdpBackend, either the UdpSocket made by Init or one handed to InitWith. Outgoing bytes go
 * straight through SendTo to that backend. Incoming ones are read by Poll into a shared buffer and
 * passed to the callbacks as relay or peer messages until RecvFrom reports -1.
 */
#include "multiplayer/lib/net/Udp.h"

#include <arpa/inet.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

sockaddr_in Udp_Address(uint32_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = htons(port);
    return a;
}

// Each failure path leaves _socket at -1 and _port at 0, which is what the destructor and
// BoundPort rely on.
UdpSocket::UdpSocket(uint16_t port) {
    _socket = socket(AF_INET, SOCK_DGRAM, 0);
    if (_socket < 0) {
        Rollback_Log("UDP could not bind to port %d.\n", port);
        _socket = -1;
        return;
    }
    int on = 1;
    setsockopt(_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    linger lg{0, 0};
    setsockopt(_socket, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    // Poll reads until RecvFrom returns -1, so a blocking socket would stall the frame as soon as
    // the queue ran dry.
    int nonBlocking = 1;
    ioctl(_socket, FIONBIO, &nonBlocking);
    sockaddr_in any = Udp_Address(htonl(INADDR_ANY), port);
    if (bind(_socket, reinterpret_cast<sockaddr*>(&any), sizeof any) < 0) {
        close(_socket);
        _socket = -1;
        Rollback_Log("UDP could not bind to port %d.\n", port);
        return;
    }
    // Asking for port 0 lets the system pick a free one, so the real number has to be read back
    // after the bind.
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    if (getsockname(_socket, reinterpret_cast<sockaddr*>(&bound), &len) < 0) {
        close(_socket);
        _socket = -1;
        Rollback_Log("UDP failed to get sockname\n");
        return;
    }
    _port = ntohs(bound.sin_port);
    Rollback_Log("UDP bound to port %d.\n", _port);
}

UdpSocket::~UdpSocket() {
    if (_socket != -1) close(_socket);
}

int UdpSocket::SendTo(const uint8_t* data, int len, int flags, const sockaddr_in& dest) {
    int ret = static_cast<int>(
        sendto(_socket, data, static_cast<size_t>(len), flags, reinterpret_cast<const sockaddr*>(&dest), sizeof dest));
    if (ret == -1) {
        int err = errno;
        errno = 0;
        Rollback_Log("unknown error in sendto (erro: %d  wsaerr: %d).\n", -1, err);
    }
    if (!Rollback_LogEnabled()) return ret;
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &dest.sin_addr, text, sizeof text);
    Rollback_Log("sent packet length %d to %s:%d (ret:%d).\n", len, text, ntohs(dest.sin_port), ret);
    return ret;
}

int UdpSocket::RecvFrom(uint8_t* buffer, sockaddr_in* source, int capacity) {
    socklen_t fromLen = sizeof *source;
    // A longer datagram is cut to the buffer by the call itself.
    int ret = static_cast<int>(recvfrom(_socket, buffer, static_cast<size_t>(capacity), 0,
                                        reinterpret_cast<sockaddr*>(source), &fromLen));
    if (ret == -1) {
        int err = errno;
        errno = 0;
        // EAGAIN only means that nothing is waiting, the normal end of a drain, so it is not
        // logged. Other errors also return -1 and end the drain until the next Poll.
        if (err != EAGAIN) Rollback_Log("recvfrom WSAGetLastError returned %d (%x).\n", err, err);
        return -1;
    }
    if (!Rollback_LogEnabled()) return ret;
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &source->sin_addr, text, sizeof text);
    Rollback_Log("recvfrom returned (len:%d  from:%s:%d).\n", ret, text, ntohs(source->sin_port));
    return ret;
}

Udp::~Udp() { delete _socket; }

void Udp::Init(uint16_t port, PollSinkList* sinks, Callbacks* callbacks) { InitWith(new UdpSocket(port), sinks, callbacks); }

// Takes ownership of the backend: it is deleted by the next InitWith or by the destructor, so it
// must come from new and must not be the one already in use.
void Udp::InitWith(UdpBackend* socket, PollSinkList* sinks, Callbacks* callbacks) {
    delete _socket;
    _socket = socket;
    _callbacks = callbacks;
    if (sinks != nullptr) sinks->Add(this);
}

uint16_t Udp::BoundPort() const {
    auto* real = dynamic_cast<UdpSocket*>(_socket);
    return real != nullptr ? real->BoundPort() : 0;
}

// The counters go up even when there is no socket.
void Udp::SendTo(const uint8_t* data, int len, int flags, const sockaddr_in& dest) {
    ++packets_sent;
    bytes_sent += static_cast<uint32_t>(len);
    if (_socket != nullptr) _socket->SendTo(data, len, flags, dest);
}

bool Udp::Poll() {
    if (_socket == nullptr) return true;
    for (;;) {
        sockaddr_in from{};
        int len = _socket->RecvFrom(_buffer, &from, kUdpReceiveBytes);
        // An empty datagram has length 0 and is still counted and handed on; only a negative
        // length stops the loop.
        if (len < 0) break;
        ++packets_received;
        bytes_received += static_cast<uint32_t>(len);
        // Without callbacks the datagrams are still read and counted, then dropped.
        if (_callbacks == nullptr) continue;
        if (len >= 8 && memcmp(_buffer, kRelayMagic, 8) == 0) {
            // _relay and _buffer are reused for the next datagram, so a callback must copy what it
            // wants to keep. The fresh value stops fields of an earlier message from showing
            // through.
            _relay = UdpRelayMsg{};
            _relay.type = 0;
            UdpRelayMsg_Read(_relay, _buffer, static_cast<size_t>(len));
            _callbacks->OnRelayMsg(from, _relay, len);
        } else {
            _callbacks->OnPeerMsg(from, _buffer, len);
        }
    }
    return true;
}
