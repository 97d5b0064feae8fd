// Name resolution, address text and connecting a socket to a host.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include "Files/Base/Console.h"
#include "Files/Networking/Sockets/NetworkSettings.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Support/Linux/Timing.h"

namespace {

// Turns host names into IPv6 socket addresses, turns addresses back into text, and connects
// sockets. IPv4 hosts become IPv4-mapped IPv6 addresses, so ConnectWrap handles a single address
// type. Net_Resolve does the lookup for both Net_ResolveToText and ConnectWrap, and each deletes
// the address it gets back. This variable keeps the latest failure, either a getaddrinfo code or
// one of ConnectWrap's negative results; success does not reset it.
int g_LastNetError = 0;

// getaddrinfo with the hints given; the first IPv6 result, else the first
// IPv4 one, or null (the error kept).
addrinfo* LookUp(const char* host, int flags, int family) {
    addrinfo hints{};
    hints.ai_flags = flags;
    hints.ai_family = family;
    addrinfo* results = nullptr;
    // No service is passed, so the port in each result is 0 and the caller fills it in. A list
    // that is returned must be released with freeaddrinfo.
    const int rc = getaddrinfo(host, nullptr, &hints, &results);
    if (rc != 0) {
        g_RunnerConsole->Output("getaddrinfo(%s) - failed with error %d (%s)\n", host, rc, gai_strerror(rc));
        g_LastNetError = rc;
        return nullptr;
    }
    return results;
}

const addrinfo* FirstOfFamily(const addrinfo* list, int family) {
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next)
        if (entry->ai_family == family) return entry;
    return nullptr;
}

}  // namespace

int Net_LastError() { return g_LastNetError; }
void Net_SetLastError(int error) { g_LastNetError = error; }

// Returns a new address with port 0 that the caller must delete, or null when the host is null or
// cannot be resolved.
sockaddr_in6* Net_Resolve(const char* host) {
    if (host == nullptr) return nullptr;
    if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    // An address literal, as datagram games send to every frame, is read
    // directly: the resolver would give the same address, but AI_ADDRCONFIG
    // costs it a query of the interfaces on every call.
    in_addr four{};
    in6_addr six{};
    const bool isFour = inet_pton(AF_INET, host, &four) == 1;
    if (isFour || inet_pton(AF_INET6, host, &six) == 1) {
        auto* address = new sockaddr_in6{};
        address->sin6_family = AF_INET6;
        if (isFour) {
            address->sin6_addr.s6_addr[10] = 0xFF;
            address->sin6_addr.s6_addr[11] = 0xFF;
            std::memcpy(&address->sin6_addr.s6_addr[12], &four, sizeof four);
        } else {
            address->sin6_addr = six;
        }
        return address;
    }
    // inet_pton refuses a literal with a scope, such as fe80::1%eth0, so that text comes here too;
    // the copy of the whole sockaddr below keeps the scope id found.
    addrinfo* results = LookUp(host, AI_ADDRCONFIG, AF_UNSPEC);
    if (results == nullptr) return nullptr;
    sockaddr_in6* address = nullptr;
    if (const addrinfo* six = FirstOfFamily(results, AF_INET6)) {
        address = new sockaddr_in6{};
        std::memcpy(address, six->ai_addr, sizeof *address);
    } else if (const addrinfo* four = FirstOfFamily(results, AF_INET)) {
        const uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(four->ai_addr)->sin_addr.s_addr);
        char mapped[64];
        std::snprintf(mapped, sizeof mapped, "0000:0000:0000:0000:0000:FFFF:%04x:%04x", ip >> 16, ip & 0xFFFFu);
        addrinfo* again = LookUp(mapped, AI_NUMERICHOST, AF_INET6);
        if (again != nullptr) {
            address = new sockaddr_in6{};
            std::memcpy(address, again->ai_addr, sizeof *address);
            freeaddrinfo(again);
        }
    }
    freeaddrinfo(results);
    return address;
}

bool Net_AddressToString(const sockaddr* address, char* buffer, size_t size) {
    // The next line writes a terminator, so it needs room for at least one byte.
    if (size == 0) return false;
    buffer[0] = '\0';
    if (address->sa_family == AF_INET6) {
        const auto* six = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_V4MAPPED(&six->sin6_addr)) {
            if (inet_ntop(AF_INET, &six->sin6_addr.s6_addr[12], buffer, static_cast<socklen_t>(size)) != nullptr)
                return true;
        } else if (inet_ntop(AF_INET6, &six->sin6_addr, buffer, static_cast<socklen_t>(size)) != nullptr) {
            const uint8_t* bytes = six->sin6_addr.s6_addr;
            // Matches link-local addresses, fe80::/10: the mask keeps the top two bits of the
            // second byte, so FE 80 to FE BF pass and FE C0 does not. These are ambiguous without
            // an interface, so its number is appended, as in fe80::1%2.
            if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80) {
                const size_t used = std::strlen(buffer);
                std::snprintf(buffer + used, size - used, "%%%u", six->sin6_scope_id);
            }
            return true;
        }
    } else if (address->sa_family == AF_INET) {
        const auto* four = reinterpret_cast<const sockaddr_in*>(address);
        if (inet_ntop(AF_INET, &four->sin_addr, buffer, static_cast<socklen_t>(size)) != nullptr) return true;
    }
    buffer[0] = '\0';
    return false;
}

char* Net_ResolveToText(const char* host) {
    sockaddr_in6* address = Net_Resolve(host);
    if (address == nullptr) return nullptr;
    // Room for the longest result: 45 characters of address, a percent sign, ten digits of scope
    // and the terminator make 57. The caller releases it with delete[].
    char* text = new char[64];
    const bool ok = Net_AddressToString(reinterpret_cast<const sockaddr*>(address), text, 64);
    delete address;
    if (ok) return text;
    delete[] text;
    return nullptr;
}

namespace {

// Takes the error as an argument because errno may change before it is printed.
int FailConnect(zzSocket* socket, const char* host, int error) {
    g_RunnerConsole->Output("Socket(%d): Connection to %s failed: %s\n", socket->m_Id, host, std::strerror(error));
    socket->Close();
    g_LastNetError = -1;
    return -1;
}

}  // namespace

// Returns 0 when connected or, in asynchronous mode, when the connect has been started; failures
// return the error also kept for Net_LastError. Each failure after the descriptor exists closes
// the socket.
int ConnectWrap(zzSocket* socket, const char* host, int32_t port) {
    socket->m_Port = port;
    sockaddr_in6* address = Net_Resolve(host);
    if (address == nullptr) return g_LastNetError;
    address->sin6_port = htons(static_cast<uint16_t>(port));
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text);
    std::snprintf(socket->m_IP, sizeof socket->m_IP, "%s", text);
    std::printf("Client address is %s\n", text);
    // A stream made without a port gets its descriptor here; one that is already open is reused.
    if (socket->m_Descriptor < 0) socket->Create();
    if (socket->m_Descriptor < 0) {
        delete address;
        g_LastNetError = -1;
        return -1;
    }
    const int flags = fcntl(socket->m_Descriptor, F_GETFL, 0);
    // Non-blocking, so that connect returns at once with EINPROGRESS and the wait can be limited
    // by the time-out.
    fcntl(socket->m_Descriptor, F_SETFL, flags | O_NONBLOCK);
    const int rc = connect(socket->m_Descriptor, reinterpret_cast<const sockaddr*>(address), sizeof *address);
    // Saved at once, since later calls may overwrite errno.
    const int connectError = errno;
    delete address;
    if (rc != 0 && connectError != EINPROGRESS) return FailConnect(socket, host, connectError);
    if (g_network_async_connect) {
        // The descriptor stays non-blocking in this mode, and the time-out in zzSocket::Update
        // counts from here.
        socket->m_AsyncConnectPending = true;
        socket->m_ConnectStart = Timing_Time();
        return 0;
    }
    pollfd entry{socket->m_Descriptor, POLLOUT, 0};
    const int ready = poll(&entry, 1, g_network_connect_timeout);
    if (ready > 0) {
        int error = 0;
        socklen_t length = sizeof error;
        // A descriptor also becomes writable when its connect fails, so SO_ERROR decides whether
        // it succeeded.
        if (getsockopt(socket->m_Descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error != 0) return FailConnect(socket, host, error);
        // Puts back the flags read before the connect, so a descriptor that was blocking is
        // blocking again.
        fcntl(socket->m_Descriptor, F_SETFL, flags);
        return 0;
    }
    if (ready == 0) {
        g_RunnerConsole->Output("Socket timeout connecting\n");
        socket->Close();
        g_LastNetError = -5;
        return -5;
    }
    g_RunnerConsole->Output("Socket error selecting %d\n", errno);
    socket->Close();
    g_LastNetError = -6;
    return -6;
}
