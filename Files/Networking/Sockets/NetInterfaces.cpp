// The set of multicast-capable IPv6 interfaces, and the netlink watch that
// notices addresses coming and going so that multicast sockets can rejoin
// FF02::1 on the interfaces there are now.
#include <cerrno>
#include <cstring>
#include <utility>

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Files/Base/Console.h"
#include "Files/Networking/Sockets/zzSocket.h"

namespace {

// Keeps the indices of the interfaces that can carry IPv6 multicast and rebuilds them when an IPv6
// address is added or removed. Net_InitInterfaceWatch opens the netlink socket and fills the set
// once; Net_CheckInterfaceChanges then polls that socket without blocking and refreshes the set
// when needed. Its true result tells Network_Update to resynchronise the multicast sockets.
std::set<unsigned> g_NetInterfaceSet;
// Stays -1 when there is no watch, and Net_CheckInterfaceChanges then reports no change.
int g_NetlinkDescriptor = -1;
bool g_WatchStarted = false;

}  // namespace

const std::set<unsigned>& Net_Interfaces() { return g_NetInterfaceSet; }

void Net_RefreshInterfaces() {
    std::set<unsigned> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        g_RunnerConsole->Output("getifaddrs: %s\n", std::strerror(errno));
        g_NetInterfaceSet.clear();
        return;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // getifaddrs lists one entry per address, and an entry may have none. An interface with
        // two IPv6 addresses comes up twice, which the set reduces to one.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET6) continue;
        if ((entry->ifa_flags & IFF_MULTICAST) == 0) continue;
        const unsigned index = if_nametoindex(entry->ifa_name);
        // Index 0 means the name no longer resolves, as when the interface vanished after the
        // listing.
        if (index != 0) found.insert(index);
    }
    freeifaddrs(list);
    g_NetInterfaceSet = std::move(found);
}

void Net_InitInterfaceWatch() {
    if (g_WatchStarted) return;
    // Set before the attempt, so a failed setup is not tried again on each new socket.
    g_WatchStarted = true;
    g_NetlinkDescriptor = socket(AF_NETLINK, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (g_NetlinkDescriptor < 0) {
        g_RunnerConsole->Output("Unable to create netlink socket: %s\n", std::strerror(errno));
    } else {
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        local.nl_pid = static_cast<uint32_t>(getpid());
        local.nl_groups = RTMGRP_IPV6_IFADDR;
        if (bind(g_NetlinkDescriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            g_RunnerConsole->Output("Unable to listen for RTMGRP_IPV6_IFADDR messages: %s\n", std::strerror(errno));
            close(g_NetlinkDescriptor);
            g_NetlinkDescriptor = -1;
        }
    }
    // Runs even without a watch, so the set is filled at least once.
    Net_RefreshInterfaces();
}

bool Net_CheckInterfaceChanges() {
    if (g_NetlinkDescriptor < 0) return false;
    static uint8_t s_messages[64 * 1024];
    bool changed = false;
    // Empties the queue before acting, so a burst of notices costs one refresh.
    for (;;) {
        const long received = recv(g_NetlinkDescriptor, s_messages, sizeof s_messages, MSG_DONTWAIT);
        if (received <= 0) break;
        long offset = 0;
        while (offset + static_cast<long>(sizeof(nlmsghdr)) <= received) {
            nlmsghdr header;
            std::memcpy(&header, s_messages + offset, sizeof header);
            // A length shorter than its header would keep the loop from advancing properly, and
            // one past the received bytes would read beyond the message.
            if (header.nlmsg_len < sizeof(nlmsghdr) || offset + static_cast<long>(header.nlmsg_len) > received) break;
            // The address message after the header begins with its family byte; the length test
            // ensures that byte is there.
            if ((header.nlmsg_type == RTM_NEWADDR || header.nlmsg_type == RTM_DELADDR) &&
                header.nlmsg_len > sizeof(nlmsghdr) && s_messages[offset + sizeof(nlmsghdr)] == AF_INET6)
                changed = true;
            // Messages start on 4-byte boundaries: one of 70 bytes is followed by the next at 72.
            offset += static_cast<long>(NLMSG_ALIGN(header.nlmsg_len));
        }
    }
    if (!changed) return false;
    g_RunnerConsole->Output("Refreshing IPv6 multicast scopes...\n");
    Net_RefreshInterfaces();
    return true;
}
