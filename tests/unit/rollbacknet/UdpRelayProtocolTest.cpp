// The relay connection against a hand-driven relay on the in-memory
// network: ping rounds, ordered streams, numbering, slices both ways,
// rejections and the ping average.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <thread>

#include "FakeNetwork.h"
#include "multiplayer/lib/net/UdpRelayProtocol.h"

namespace {

constexpr uint16_t kClientPort = 3001, kRelayPort = 3002;

struct RelayLink : ::testing::Test {
    FakeNetwork net;
    Udp udp;
    std::unique_ptr<UdpRelayProtocol> relay;
    std::vector<RelayEvent> events;

    void SetUp() override {
        udp.InitWith(new FakeSocket(&net, kClientPort), nullptr, nullptr);
        relay = std::make_unique<UdpRelayProtocol>(&udp, 77, htonl(INADDR_LOOPBACK), kRelayPort, 0x1234, false);
    }
    // What the client sent the relay, decoded, from position `from` on.
    std::vector<UdpRelayMsg> Sent(size_t from = 0) {
        std::vector<UdpRelayMsg> out;
        const auto& sent = net.sent[kClientPort];
        for (size_t i = from; i < sent.size(); ++i) {
            UdpRelayMsg m;
            m.type = 0;
            UdpRelayMsg_Read(m, sent[i].bytes.data(), sent[i].bytes.size());
            out.push_back(m);
        }
        return out;
    }
    void Receive(const UdpRelayMsg& m) {
        uint8_t buf[kRelayDatagramBytes];
        RelayOutBuffer out{buf, sizeof buf};
        UdpRelayMsg_Write(m, out);
        UdpRelayMsg read;
        read.type = 0;
        UdpRelayMsg_Read(read, buf, out.position);
        relay->OnRelayMsg(read, static_cast<int>(out.position));
        Drain();
    }
    void Drain() {
        RelayEvent e;
        while (relay->PopEvent(&e)) events.push_back(e);
    }
    static UdpRelayMsg Msg(uint8_t type, uint32_t id) {
        UdpRelayMsg m;
        m.type = type;
        m.message_id = id;
        return m;
    }
    // Three ping round trips, then the request for a room.
    void ToAwaitingRoom() {
        for (int round = 0; round < 10 && relay->CurrentState() != UdpRelayProtocol::kAwaitingRoom; ++round) {
            size_t before = net.sent[kClientPort].size();
            relay->Poll();
            for (const UdpRelayMsg& m : Sent(before)) {
                if (m.type != UdpRelayMsg::kPing) continue;
                UdpRelayMsg pong = Msg(UdpRelayMsg::kPong, 0);
                pong.u.pong.time = m.u.ping.time;
                Receive(pong);
            }
        }
        ASSERT_EQ(relay->CurrentState(), UdpRelayProtocol::kAwaitingRoom);
    }
    void ToConnected() {
        ToAwaitingRoom();
        UdpRelayMsg info = Msg(UdpRelayMsg::kResponseInfo, 1);
        info.u.response_info = {2, 1, -1, 3};
        Receive(info);
        ASSERT_TRUE(relay->IsConnected());
    }
    int AcksSent(size_t from = 0) {
        int n = 0;
        for (const UdpRelayMsg& m : Sent(from)) n += m.type == UdpRelayMsg::kMsgAck;
        return n;
    }
};

}  // namespace

TEST_F(RelayLink, ThreePingsThenARequestInfoThatRepeatsUntilAcknowledged) {
    ToAwaitingRoom();
    int pings = 0, requests = 0;
    for (const UdpRelayMsg& m : Sent()) {
        pings += m.type == UdpRelayMsg::kPing;
        requests += m.type == UdpRelayMsg::kRequestInfo;
    }
    EXPECT_EQ(pings, 3);
    EXPECT_EQ(requests, 1);
    UdpRelayMsg request;
    for (const UdpRelayMsg& m : Sent())
        if (m.type == UdpRelayMsg::kRequestInfo) request = m;
    EXPECT_EQ(request.u.request_info.relay_routing_word, 77u);
    EXPECT_EQ(request.u.request_info.relay_session_key, 0x1234u);
    relay->Poll();
    relay->Poll();
    EXPECT_EQ(relay->PendingReliable(), 1u);
    UdpRelayMsg ack = Msg(UdpRelayMsg::kMsgAck, 0);
    ack.u.msg_ack.message_id = request.message_id;
    Receive(ack);
    EXPECT_EQ(relay->PendingReliable(), 0u);
}

TEST_F(RelayLink, StreamEventsArriveInTheirOrderAndRepeatsAreDropped) {
    ToConnected();
    events.clear();
    size_t before = net.sent[kClientPort].size();
    for (uint32_t seq : {0u, 2u, 1u, 1u}) {
        UdpRelayMsg chat = Msg(UdpRelayMsg::kChatMsg, 10 + seq);
        chat.u.chat.src = 1;
        chat.u.chat.sequence = seq;
        snprintf(chat.u.chat.content, sizeof chat.u.chat.content, "line %u", seq);
        Receive(chat);
    }
    std::vector<uint32_t> order;
    for (const RelayEvent& e : events) {
        ASSERT_EQ(e.type, RelayEvent::kChatMsg);
        order.push_back(e.sequence);
        EXPECT_EQ(std::string(e.text), "line " + std::to_string(e.sequence));
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{0, 1, 2}));
    // Every one is acknowledged, the repeat too.
    EXPECT_EQ(AcksSent(before), 4);

    // Start-game and preferences share the second stream.
    events.clear();
    UdpRelayMsg prefs = Msg(UdpRelayMsg::kPlayerPrefs, 20);
    prefs.u.player_prefs = {0, 1, 3, {}};
    Receive(prefs);
    EXPECT_TRUE(events.empty());
    UdpRelayMsg start = Msg(UdpRelayMsg::kStartGame, 21);
    start.u.start_game = {3, 0};
    Receive(start);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, RelayEvent::kStartGame);
    EXPECT_EQ(events[1].type, RelayEvent::kPlayerPrefs);
    EXPECT_EQ(events[1].length, 3);
}

TEST_F(RelayLink, StartRequestsAndPreferencesShareOneNumberingAndChatHasItsOwn) {
    ToConnected();
    size_t before = net.sent[kClientPort].size();
    uint8_t bytes[4] = {1, 2, 3, 4};
    relay->SendStartGameRequest(3);
    relay->SendPlayerPrefs(bytes, 4);
    relay->SendChat("one", 0);
    relay->SendPlayerPrefs(bytes, 2);
    relay->SendChat("two", 0);
    // The second chat waits 100 ms behind the first; once the relay has
    // acknowledged what it got, the second goes out alone.
    for (const UdpRelayMsg& m : Sent(before)) {
        UdpRelayMsg ack = Msg(UdpRelayMsg::kMsgAck, 0);
        ack.u.msg_ack.message_id = m.message_id;
        Receive(ack);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(110));
    relay->Poll();
    std::vector<std::pair<int, uint32_t>> numbered;
    std::set<uint32_t> ids;
    for (const UdpRelayMsg& m : Sent(before)) {
        if (ids.count(m.message_id) != 0) continue;
        if (m.type == UdpRelayMsg::kStartGameRequest) numbered.push_back({m.type, m.u.start_game_request.sequence});
        if (m.type == UdpRelayMsg::kPlayerPrefs) numbered.push_back({m.type, m.u.player_prefs.sequence});
        if (m.type == UdpRelayMsg::kChatMsg) {
            numbered.push_back({m.type, m.u.chat.sequence});
            EXPECT_EQ(m.u.chat.src, 0xFFFFFFFFu);
        }
        if (m.type != UdpRelayMsg::kPing) ids.insert(m.message_id);
    }
    std::vector<std::pair<int, uint32_t>> expected = {
        {UdpRelayMsg::kStartGameRequest, 0}, {UdpRelayMsg::kPlayerPrefs, 1}, {UdpRelayMsg::kChatMsg, 0},
        {UdpRelayMsg::kPlayerPrefs, 2}, {UdpRelayMsg::kChatMsg, 1}};
    EXPECT_EQ(numbered, expected);
}

TEST_F(RelayLink, StatesGoOutInSlicesOfAThousandBytes) {
    ToConnected();
    struct Case {
        uint32_t length;
        std::vector<uint32_t> slices;
    };
    const Case cases[] = {{2500, {1000, 1000, 500}}, {3000, {1000, 1000, 1000}}, {1, {1}}, {0, {}}};
    std::set<uint32_t> seen;  // unacknowledged slices go out again
    std::vector<uint8_t> data(3000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        size_t before = net.sent[kClientPort].size();
        EXPECT_EQ(relay->SendStateSlices(42, 5, data.data(), c.length, true), c.length > 0);
        std::vector<uint32_t> lengths;
        for (const UdpRelayMsg& m : Sent(before)) {
            if (m.type != UdpRelayMsg::kStateResponse || !seen.insert(m.message_id).second) continue;
            const auto& s = m.u.state_response;
            EXPECT_EQ(s.slice_count, c.slices.size());
            EXPECT_EQ(s.slice_index, lengths.size());
            EXPECT_EQ(s.frame, 42u);
            EXPECT_EQ(s.generation, 5u);
            EXPECT_EQ(s.is_compressed, 1);
            EXPECT_EQ(memcmp(s.data, data.data() + s.slice_index * 1000, s.length), 0);
            lengths.push_back(s.length);
        }
        EXPECT_EQ(lengths, c.slices);
    }
    // 256 slices cannot be told by one byte: refused, nothing sent.
    std::vector<uint8_t> big(255001);
    size_t before = net.sent[kClientPort].size();
    EXPECT_FALSE(relay->SendStateSlices(1, 0, big.data(), static_cast<uint32_t>(big.size()), true));
    EXPECT_EQ(net.sent[kClientPort].size(), before);
}

TEST_F(RelayLink, SlicesAreJoinedInIndexOrderAndForeignOnesIgnored) {
    ToConnected();
    events.clear();
    auto slice = [](uint32_t id, uint8_t count, uint8_t index, uint32_t length, uint32_t frame) {
        UdpRelayMsg m = Msg(UdpRelayMsg::kStateResponse, id);
        auto& s = m.u.state_response;
        s.slice_count = count;
        s.slice_index = index;
        s.length = length;
        s.frame = frame;
        s.generation = 9;
        memset(s.data, 'a' + index, length);
        return m;
    };
    // 2, then a slice of another frame, an index past the count, a count
    // that disagrees, 0, the repeat of 2, then 1.
    Receive(slice(1, 3, 2, 300, 50));
    Receive(slice(2, 3, 1, 1000, 51));
    Receive(slice(3, 3, 3, 1000, 50));
    Receive(slice(4, 4, 1, 1000, 50));
    Receive(slice(5, 3, 0, 1000, 50));
    Receive(slice(6, 3, 2, 300, 50));
    EXPECT_TRUE(events.empty());
    Receive(slice(7, 3, 1, 1000, 50));
    ASSERT_EQ(events.size(), 1u);
    const RelayEvent& e = events[0];
    EXPECT_EQ(e.type, RelayEvent::kGameState);
    EXPECT_EQ(e.length, 2300);
    EXPECT_EQ(e.frame, 50);
    EXPECT_EQ(e.generation, 9);
    ASSERT_EQ(e.data.size(), 2300u);
    EXPECT_EQ(e.data[0], 'a');
    EXPECT_EQ(e.data[1000], 'b');
    EXPECT_EQ(e.data[2299], 'c');

    // A later download whose first slice is short: the lengths disagree
    // with the slice count, no state comes out.
    events.clear();
    Receive(slice(8, 2, 0, 400, 60));
    Receive(slice(9, 2, 1, 1000, 60));
    EXPECT_TRUE(events.empty());
}

TEST_F(RelayLink, ASliceClaimingMoreBytesThanItsDatagramIsDropped) {
    ToConnected();
    events.clear();
    UdpRelayMsg m = Msg(UdpRelayMsg::kStateResponse, 3);
    m.u.state_response = {0, 1, 0, 1000, 7, 0, {}};
    uint8_t buf[kRelayDatagramBytes];
    RelayOutBuffer out{buf, sizeof buf};
    UdpRelayMsg_Write(m, out);
    UdpRelayMsg read;
    read.type = 0;
    UdpRelayMsg_Read(read, buf, 31 + 10);
    relay->OnRelayMsg(read, 31 + 10);
    Drain();
    EXPECT_TRUE(events.empty());
    // The same slice whole is one state.
    relay->OnRelayMsg(m, static_cast<int>(out.position));
    Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].length, 1000);
}

TEST_F(RelayLink, RejectionReasonsMapToTheirEventsOnlyWhileAwaitingARoom) {
    struct Case {
        uint8_t reason;
        RelayEvent::Type event;
    };
    const Case cases[] = {{2, RelayEvent::kConnectionRejected}, {3, RelayEvent::kConnectionRejected},
                          {5, RelayEvent::kConnectionRejected}, {4, RelayEvent::kNotSupportedProtocolVersion},
                          {6, RelayEvent::kHighLatency},        {9, RelayEvent::kGameFull},
                          {0, RelayEvent::kGameFull}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reason));
        SetUp();
        events.clear();
        ToAwaitingRoom();
        UdpRelayMsg rejected = Msg(UdpRelayMsg::kConnectionRejected, 4);
        rejected.u.connection_rejected.reason = c.reason;
        strcpy(rejected.u.connection_rejected.message, "old client");
        Receive(rejected);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, c.event);
        if (c.reason == 4) {
            EXPECT_STREQ(events[0].text, "old client");
        }
        EXPECT_TRUE(relay->IsConnected());
        // Once connected a rejection brings only its acknowledgement.
        size_t before = net.sent[kClientPort].size();
        Receive(rejected);
        EXPECT_EQ(events.size(), 1u);
        EXPECT_EQ(AcksSent(before), 1);
    }
}

TEST_F(RelayLink, ConnectedPingsEverySecondAndAveragesTheLastTen) {
    ToConnected();
    // Twelve pongs echoing times 10, 20, ... 120 ms back: the last ten
    // samples are 30..120, mean 75.
    for (uint32_t d = 10; d <= 120; d += 10) {
        UdpRelayMsg pong = Msg(UdpRelayMsg::kPong, 0);
        pong.u.pong.time = Rollback_Millis() - d;
        Receive(pong);
    }
    EXPECT_NEAR(relay->GetAveragePing(), 75.0, 1.0);
    size_t before = net.sent[kClientPort].size();
    relay->Poll();
    auto countPings = [&] {
        int n = 0;
        for (const UdpRelayMsg& m : Sent(before)) n += m.type == UdpRelayMsg::kPing;
        return n;
    };
    int first = countPings();
    std::this_thread::sleep_for(std::chrono::milliseconds(1020));
    relay->Poll();
    relay->Poll();
    EXPECT_EQ(countPings(), first + 1);
}
