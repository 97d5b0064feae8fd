// Broadcasts in the test's namespace, with and without FF02::1 multicast:
// the loopback interface carries the IPv4 broadcast, and a veth pair
// (qv0, qv1) gives two multicast-capable IPv6 interfaces.
#include "NetTestSupport.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "Files/Networking/SocketTable.h"
#include "Files/Networking/Sockets/zzSocket.h"

namespace {

class BroadcastTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        // Watching before the pair appears, so its addresses are news.
        Net_InitInterfaceWatch();
        ASSERT_EQ(std::system("sysctl -qw net.ipv6.conf.default.accept_dad=0 &&"
                              " ip link add qv0 type veth peer name qv1 &&"
                              " ip link set qv0 up && ip link set qv1 up &&"
                              " ip route replace 255.255.255.255/32 dev lo"),
                  0);
        // The kernel gives each end its link-local address only once the
        // link watch has seen the carrier, which it may put off for a
        // second or more on a busy machine: wait for both, bounded.
        for (int tries = 0; tries < 100; ++tries) {
            Net_RefreshInterfaces();
            if (Net_Interfaces().size() >= 2) break;
            usleep(50 * 1000);
        }
    }
    // The pair goes again: with an IPv6 address on a non-loopback interface
    // and no IPv4 one, the resolver's address-configuration rule refuses
    // IPv4 names, and the other tests connect to 127.0.0.1.
    void TearDown() override {
        EXPECT_EQ(std::system("ip link del qv0"), 0);
        Net_RefreshInterfaces();
        NetworkTest::TearDown();
    }
    std::string Count(bool multicast) {
        const int32_t port = FreePort(true);
        Peer peer({"python3", PeerScript("qxt_peer.py"), "broadcast_listen", std::to_string(port)});
        EXPECT_EQ(peer.ReadLine(), "READY");
        const double socket = CallReal("network_create_socket", {Num(1)});
        if (multicast) Call("network_set_config", {Num(6), Num(socket)});
        EXPECT_EQ(CallReal("network_send_broadcast", {Num(socket), Num(port), BufferOf("hello"), Num(5)}), 5);
        Call("network_destroy", {Num(socket)});
        return peer.ReadLine();
    }
};

TEST_F(BroadcastTest, OneDatagramAloneAndOneMorePerMulticastInterface) {
    ASSERT_EQ(Net_Interfaces().size(), 2u);
    EXPECT_EQ(Count(false), "v4 1 v6 0");
    // One multicast from each interface's own address.
    EXPECT_EQ(Count(true), "v4 1 v6 2");
}

TEST_F(BroadcastTest, NewAddressesRejoinEveryMulticastSocket) {
    const double socket = CallReal("network_create_socket", {Num(1)});
    Call("network_set_config", {Num(6), Num(socket)});
    zzSocket* joined = Socket_SlotSocket(static_cast<int32_t>(socket));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->m_JoinedInterfaces, Net_Interfaces());
    // The pair's addresses came after the watch began: the next steps see
    // them and resynchronise.
    std::string log;
    for (int frame = 0; frame < 100 && log.find("Refreshing IPv6 multicast scopes...") == std::string::npos; ++frame) {
        PumpOnce();
        log += TakeLog();
        usleep(10 * 1000);
    }
    EXPECT_NE(log.find("Refreshing IPv6 multicast scopes...\n"), std::string::npos);
    EXPECT_EQ(joined->m_JoinedInterfaces, Net_Interfaces());
    Call("network_set_config", {Num(7), Num(socket)});
    EXPECT_TRUE(joined->m_JoinedInterfaces.empty());
}

}  // namespace
