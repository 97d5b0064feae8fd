// The zzSocket operations over the operating system's BSD sockets: making,
// binding, accepting, reading and writing descriptors, datagrams,
// broadcasts and IPv6 multicast membership.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "Files/Base/Console.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Networking/WebSocket/WebSocketClient.h"

bool SocketBytes::Reserve(int64_t size) {
    if (size <= capacity) return true;
    // The old contents are kept, but the block may move, so pointers into data taken before a
    // growing call are no longer valid. Growth is to the exact size: 100 and then 112 reallocates
    // twice.
    auto* grown = static_cast<uint8_t*>(std::realloc(data, static_cast<size_t>(size)));
    if (grown == nullptr) return false;
    data = grown;
    capacity = size;
    return true;
}

void SocketBytes::Free() {
    std::free(data);
    // Clearing both fields lets a later Reserve start over, since realloc on null allocates a new
    // block.
    data = nullptr;
    capacity = 0;
}

zzSocket::zzSocket(int32_t kind) : m_Kind(kind) {}

// The socket takes over the descriptor, and its destructor closes it.
zzSocket::zzSocket(int descriptor, int32_t kind, bool withReadBuffer) : m_Descriptor(descriptor), m_Kind(kind) {
    if (withReadBuffer) AllocReceiveBuffer(CLIENT_RECEIVE_BUFFER_SIZE);
}

// The WebSocket connection is deleted while the descriptor is still open. m_WebSocketProtocol is
// released with delete[], so whoever sets it must allocate it with new[].
zzSocket::~zzSocket() {
    delete m_pWebSocket;
    m_SendScratch.Free();
    delete[] m_WebSocketProtocol;
    Close();
    m_Receive.Free();
    m_Partial.Free();
    delete m_pUrl;
}

bool zzSocket::AllocReceiveBuffer(int32_t size) { return m_Receive.Reserve(size); }

int zzSocket::Create() {
    int type = 0;
    int protocol = 0;
    switch (m_Kind) {
    case eSocketType_tcp:
    case eSocketType_ws:
    case eSocketType_wss: type = SOCK_STREAM; break;
    case eSocketType_udp:
        type = SOCK_DGRAM;
        protocol = IPPROTO_UDP;
        break;
    default: return -1;
    }
    // An existing descriptor is kept, so a second call just applies the options again.
    if (m_Descriptor < 0) {
        m_Descriptor = socket(AF_INET6, type, protocol);
        if (m_Descriptor < 0) {
            g_RunnerConsole->Output("Error: Can't create socket\n");
            return -1;
        }
    }
    if (m_Kind != eSocketType_udp) {
        const int on = 1;
        // Sends small packets at once instead of letting the system gather them, which would delay
        // short game messages.
        int rc = setsockopt(m_Descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (rc != 0) return rc;
        // With lingering off, close returns immediately and the system delivers what is still
        // unsent in the background.
        const linger lingerOff{0, 0};
        rc = setsockopt(m_Descriptor, SOL_SOCKET, SO_LINGER, &lingerOff, sizeof lingerOff);
        if (rc != 0) return rc;
    }
    const int off = 0;
    // Must come before Bind. It lets this IPv6 socket reach IPv4 peers through their mapped
    // addresses.
    setsockopt(m_Descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    int nonBlocking = 1;
    if (ioctl(m_Descriptor, FIONBIO, &nonBlocking) != 0) g_RunnerConsole->Output("Error: Can't put socket into ASYNC mode\n");
    return SetTimeouts(m_ReadTimeout, m_WriteTimeout);
}

int zzSocket::Bind(const sockaddr* address, socklen_t length) {
    const int rc = bind(m_Descriptor, address, length);
    if (rc != 0) g_RunnerConsole->Output("Error: Socket %d Can't bind port %d -- %d\n", m_Descriptor, rc, errno);
    return rc;
}

int zzSocket::Listen(int backlog) {
    const int rc = listen(m_Descriptor, backlog);
    if (rc != 0) g_RunnerConsole->Output("Error: Can't listen to socket\n");
    return rc;
}

int zzSocket::Accept() {
    // accept reads this as the room available and overwrites it with the size used, so it is set
    // again for every call. The client's address stays in the listening socket's m_Address until
    // the next Accept.
    m_AddressLength = sizeof m_Address;
    const int client = accept(m_Descriptor, reinterpret_cast<sockaddr*>(&m_Address), &m_AddressLength);
    if (client < 0)
        g_RunnerConsole->Output("Socket(%d): connection from client failed: %s\n", m_Descriptor, std::strerror(errno));
    return client;
}

// 0 on a stream means the peer closed. As the descriptor does not block, -1 can also just mean
// that nothing has arrived.
long zzSocket::Recv(void* buffer, size_t size, int flags) { return recv(m_Descriptor, buffer, size, flags | m_ExtraFlags); }

long zzSocket::Send(const void* data, size_t length) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error result; without it SIGPIPE
    // would end the process. The count returned can be smaller than length when the system's
    // buffer is nearly full.
    return send(m_Descriptor, data, length, m_ExtraFlags | MSG_NOSIGNAL);
}

long zzSocket::RecvFrom(void* buffer, size_t size, int flags, const char** ipOut, int32_t* portOut) {
    static char s_senderText[256];
    // Zeroed so that a failed receive leaves the family at 0, and the port reported is then 0.
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    const long received =
        recvfrom(m_Descriptor, buffer, size, flags | m_ExtraFlags, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (ipOut != nullptr) {
        Net_AddressToString(reinterpret_cast<const sockaddr*>(&from), s_senderText, sizeof s_senderText);
        *ipOut = s_senderText;
    }
    if (portOut != nullptr) {
        if (from.ss_family == AF_INET6)
            *portOut = ntohs(reinterpret_cast<const sockaddr_in6*>(&from)->sin6_port);
        else if (from.ss_family == AF_INET)
            *portOut = ntohs(reinterpret_cast<const sockaddr_in*>(&from)->sin_port);
        else
            *portOut = 0;
    }
    return received;
}

int32_t zzSocket::BytesAvailable() {
    int count = 0;
    // A closed socket, a failed query and an empty buffer all give 0, so 0 does not prove that the
    // peer is gone.
    if (m_Descriptor < 0 || ioctl(m_Descriptor, FIONREAD, &count) != 0) return 0;
    return count;
}

void zzSocket::Close() {
    // Makes a second Close harmless, as when the destructor follows an explicit one. Without the
    // -1 set below, it could close an unrelated descriptor that had been given the same number.
    if (m_Descriptor < 0) return;
    shutdown(m_Descriptor, SHUT_RDWR);
    close(m_Descriptor);
    m_Descriptor = -1;
}

void zzSocket::ReadPeerName() {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // On failure the stored address text and port keep their earlier values.
    if (getpeername(m_Descriptor, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return;
    // NI_NUMERICHOST asks for the address as digits, which avoids a name lookup that could block.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&peer), length, m_IP, sizeof m_IP, nullptr, 0, NI_NUMERICHOST) != 0)
        m_IP[0] = '\0';
    if (peer.ss_family == AF_INET6)
        m_OtherPort = ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
    else if (peer.ss_family == AF_INET)
        m_OtherPort = ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
}

// The stored values are seconds; the descriptors are non-blocking, so they
// never delay a read or a write of this runner.
int zzSocket::SetTimeouts(int32_t readTimeout, int32_t writeTimeout) {
    m_ReadTimeout = readTimeout;
    m_WriteTimeout = writeTimeout;
    // The values are stored first, so time-outs set before Create are not lost: this returns -1,
    // and Create applies them later.
    if (m_Descriptor < 0) return -1;
    // Zero tells the system to use no time-out, and negative values are treated the same way.
    const timeval readTime{readTimeout > 0 ? readTimeout : 0, 0};
    const timeval writeTime{writeTimeout > 0 ? writeTimeout : 0, 0};
    const int rc = setsockopt(m_Descriptor, SOL_SOCKET, SO_RCVTIMEO, &readTime, sizeof readTime);
    if (rc != 0) return rc;
    return setsockopt(m_Descriptor, SOL_SOCKET, SO_SNDTIMEO, &writeTime, sizeof writeTime);
}

int zzSocket::SetLingerOff() {
    const linger off{0, 0};
    return setsockopt(m_Descriptor, SOL_SOCKET, SO_LINGER, &off, sizeof off);
}

int zzSocket::PollConnected() {
    // A finished connect makes the socket writable whether it succeeded or failed, so POLLOUT only
    // says that there is a result. SO_ERROR tells which.
    pollfd entry{m_Descriptor, POLLOUT, 0};
    if (poll(&entry, 1, 0) <= 0) return 0;
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so the caller has to act on the first -1.
    if (getsockopt(m_Descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error == 0) return 1;
    g_RunnerConsole->Output("Socket(%d): Connection failed: %s\n", m_Id, std::strerror(error));
    return -1;
}

namespace {

// A partial send counts as a failure: 60 of 100 bytes gives -3.
int SendResult(long sent, int32_t length) { return sent == length ? 0 : -3; }

sockaddr_in6 MulticastAllNodes(int32_t port, unsigned scope) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET6, "ff02::1", &address.sin6_addr);
    // This group address is the same on every link, so the scope is what selects the interface to
    // send through.
    address.sin6_scope_id = scope;
    return address;
}

}  // namespace

int zzSocket::SendTo(const char* host, int32_t port, const void* data, int32_t length) {
    sockaddr_in6* address = Net_Resolve(host);
    if (address == nullptr) return Net_LastError();
    // The resolver is given only the host, so the port is filled in here, in network byte order.
    address->sin6_port = htons(static_cast<uint16_t>(port));
    const long sent = sendto(m_Descriptor, data, static_cast<size_t>(length), m_ExtraFlags | MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(address), sizeof *address);
    delete address;
    if (sent < 0) {
        g_RunnerConsole->Output("Error sending UDP packet: %s\n", std::strerror(errno));
        return -2;
    }
    return SendResult(sent, length);
}

int zzSocket::SendBroadcast(int32_t port, const void* data, int32_t length) {
    int result = 0;
    // The option is switched on at the first broadcast and remembered only on success, so a failed
    // attempt is repeated by the next call.
    if (!m_BroadcastEnabled) {
        const int on = 1;
        if (setsockopt(m_Descriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            g_RunnerConsole->Output("Error setting SO_BROADCAST option: %s\n", std::strerror(errno));
            result = -1;
        } else {
            m_BroadcastEnabled = true;
        }
    }
    if (result == 0) {
        sockaddr_in6 everyone{};
        everyone.sin6_family = AF_INET6;
        everyone.sin6_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET6, "::ffff:255.255.255.255", &everyone.sin6_addr);
        const long sent = sendto(m_Descriptor, data, static_cast<size_t>(length), m_ExtraFlags | MSG_NOSIGNAL,
                                 reinterpret_cast<const sockaddr*>(&everyone), sizeof everyone);
        if (sent < 0) {
            g_RunnerConsole->Output("Error sending broadcast message to 255.255.255.255:%d: %s\n", port,
                                    std::strerror(errno));
            result = -2;
        } else {
            result = SendResult(sent, length);
        }
    }
    // A failed broadcast does not stop the multicast sends. Among several failures the last one is
    // returned: -2 from the broadcast and then a short multicast gives -3. A later success never
    // clears an earlier failure.
    if (!m_Multicast) return result;
    for (unsigned scope : Net_Interfaces()) {
        const sockaddr_in6 group = MulticastAllNodes(port, scope);
        const long sent = sendto(m_Descriptor, data, static_cast<size_t>(length), m_ExtraFlags | MSG_NOSIGNAL,
                                 reinterpret_cast<const sockaddr*>(&group), sizeof group);
        if (sent < 0) {
            g_RunnerConsole->Output("Error sending multicast message to [FF02::1%%%u]:%d: %s\n", scope, port,
                                    std::strerror(errno));
            result = -2;
        } else if (sent != length) {
            result = -3;
        }
    }
    return result;
}

// Changes only what differs: joined {2, 3} with wanted {3, 4} leaves 2, keeps 3 and joins 4.
void zzSocket::SyncMulticastGroups(const std::set<unsigned>& wanted) {
    ipv6_mreq request{};
    inet_pton(AF_INET6, "ff02::1", &request.ipv6mr_multiaddr);
    for (auto it = m_JoinedInterfaces.begin(); it != m_JoinedInterfaces.end();) {
        if (wanted.count(*it) != 0) {
            ++it;
            continue;
        }
        request.ipv6mr_interface = *it;
        if (setsockopt(m_Descriptor, IPPROTO_IPV6, IPV6_DROP_MEMBERSHIP, &request, sizeof request) != 0)
            g_RunnerConsole->Output("[Socket %d] Failed to leave multicast group FF02::1%%%u: %s\n", m_Id, *it,
                                    std::strerror(errno));
        // Forgotten even when leaving failed, as it can when the interface is gone, so the same
        // index can be joined again later. erase returns the next element, which keeps the loop
        // valid.
        it = m_JoinedInterfaces.erase(it);
    }
    for (unsigned index : wanted) {
        if (m_JoinedInterfaces.count(index) != 0) continue;
        request.ipv6mr_interface = index;
        if (setsockopt(m_Descriptor, IPPROTO_IPV6, IPV6_ADD_MEMBERSHIP, &request, sizeof request) != 0) {
            g_RunnerConsole->Output("[Socket %d] Failed to join multicast group FF02::1%%%u: %s\n", m_Id, index,
                                    std::strerror(errno));
            // Not recorded as joined, so the next call tries this interface again.
            continue;
        }
        m_JoinedInterfaces.insert(index);
    }
}

void zzSocket::SetMulticast(bool on) {
    m_Multicast = on;
    if (m_Kind != eSocketType_udp) return;
    // Off passes an empty set, which makes the sync leave every joined group.
    SyncMulticastGroups(on ? Net_Interfaces() : std::set<unsigned>{});
}
