// The session's socket over real loopback, inside a private network
// namespace: routing of datagrams by their first bytes, truncation and the
// counters.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include "NetHarness.h"
#include "multiplayer/lib/net/Udp.h"

namespace {

// Entries are kept in arrival order, so got[i] can be held against cases[i]. A type is kept only
// for relay messages.
struct TransportRecorder : Udp::Callbacks {
    std::vector<std::pair<char, int>> got;  // 'p' peer or 'r' relay, length
    std::vector<uint8_t> lastRelayType;
    void OnPeerMsg(const sockaddr_in&, const uint8_t*, int len) override { got.push_back({'p', len}); }
    void OnRelayMsg(const sockaddr_in&, const UdpRelayMsg& msg, int len) override {
        got.push_back({'r', len});
        lastRelayType.push_back(msg.type);
    }
};

}  // namespace

TEST(UdpTransport, DatagramsGoToTheRelayOrPeerPathByTheirFirstEightBytes) {
    int status = 0;
    // On true this process only judges the wait status and leaves; the body below runs where the
    // call gives false.
    if (!NetHarness_InPrivateNetwork("UdpTransport.DatagramsGoToTheRelayOrPeerPathByTheirFirstEightBytes", &status)) {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return;
    }
    PollSinkList sinks;
    TransportRecorder recorder;
    Udp udp;
    // Port 0 lets the system choose a free port, which BoundPort then gives for the sender's
    // address.
    udp.Init(0, &sinks, &recorder);
    ASSERT_NE(udp.BoundPort(), 0);
    int sender = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = Udp_Address(htonl(INADDR_LOOPBACK), udp.BoundPort());
    struct Case {
        std::vector<uint8_t> bytes;
        char path;
        int len;
    };
    // The nine bytes are the whole magic and one more, enough for the relay path. The next two
    // fail by one missing byte and by one capital letter.
    std::vector<uint8_t> shortRelay = {'p', 'v', 'l', 'r', 'e', 'l', 'a', 'y', 1};
    std::vector<uint8_t> sevenRelayish = {'p', 'v', 'l', 'r', 'e', 'l', 'a'};
    std::vector<uint8_t> wrongMagic = {'p', 'v', 'l', 'r', 'e', 'l', 'a', 'Y', 1, 8, 0, 4, 0, 0, 0, 0};
    const Case cases[] = {
        {shortRelay, 'r', 9},
        {sevenRelayish, 'p', 7},
        {{}, 'p', 0},
        {std::vector<uint8_t>(11, 0xAB), 'p', 11},
        {wrongMagic, 'p', 16},
        {std::vector<uint8_t>(1201, 0x11), 'p', 1200},
        {std::vector<uint8_t>(1500, 0x22), 'p', 1200},
    };
    // Sums the lengths as delivered, not as sent: 9 + 7 + 0 + 11 + 16 + 1200 + 1200 = 2443.
    uint32_t bytes = 0;
    for (const Case& c : cases) {
        // The empty case still sends a datagram; it must reach the peer path with length 0 and
        // count as a packet.
        sendto(sender, c.bytes.data(), c.bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        bytes += static_cast<uint32_t>(c.len);
    }
    // Ends once all seven have come, or gives up after 200 rounds of 2 ms.
    for (int i = 0; i < 200 && recorder.got.size() < std::size(cases); ++i) {
        sinks.PollAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    close(sender);
    // Must stop the test on a shortfall, since the loop below indexes got by case.
    ASSERT_EQ(recorder.got.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.got[i].first, cases[i].path);
        EXPECT_EQ(recorder.got[i].second, cases[i].len);
    }
    // The short relay datagram held no type: the record keeps type 0.
    EXPECT_EQ(recorder.lastRelayType, (std::vector<uint8_t>{0}));
    EXPECT_EQ(udp.packets_received, std::size(cases));
    EXPECT_EQ(udp.bytes_received, bytes);

    // The datagrams above left through the plain sender socket, so this is the first one the sent
    // counters see.
    uint8_t one = 1;
    udp.SendTo(&one, 1, 0, to);
    EXPECT_EQ(udp.packets_sent, 1u);
    EXPECT_EQ(udp.bytes_sent, 1u);
}
