// Two peer endpoints over the in-memory network: the handshake, the input
// stream and its acknowledgements, the sequence window, the emulated
// latency and the liveness timers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "FakeNetwork.h"
#include "multiplayer/lib/net/UdpProtocol.h"

namespace {

constexpr uint16_t kPortA = 1001, kPortB = 1002;

class EndpointRouter : public Udp::Callbacks {
public:
    UdpProtocol* endpoint = nullptr;
    void OnPeerMsg(const sockaddr_in& from, const uint8_t* data, int len) override {
        if (endpoint != nullptr && endpoint->HandlesMsg(from, data, len)) endpoint->OnMsgReceived(data, len);
    }
    void OnRelayMsg(const sockaddr_in&, const UdpRelayMsg&, int) override {}
};

struct EndpointSide {
    Udp udp;
    EndpointRouter router;
    std::unique_ptr<UdpProtocol> endpoint = std::make_unique<UdpProtocol>();
    ConnectStatus status[4];
    int32_t joinFrames[4] = {};
    std::vector<UdpProtocolEvent> events;

    EndpointSide(FakeNetwork* net, uint16_t port, uint16_t peerPort, int queue) {
        udp.InitWith(new FakeSocket(net, port), nullptr, &router);
        router.endpoint = endpoint.get();
        endpoint->Init(&udp, nullptr, queue, htonl(INADDR_LOOPBACK), peerPort, status, joinFrames, 0);
    }
    void Poll() {
        udp.Poll();
        endpoint->Poll();
        UdpProtocolEvent e;
        while (endpoint->GetEvent(&e)) events.push_back(e);
    }
    int Count(UdpProtocolEvent::Type type) const {
        int n = 0;
        for (const auto& e : events) n += e.type == type;
        return n;
    }
};

struct EndpointPair : ::testing::Test {
    FakeNetwork net;
    std::unique_ptr<EndpointSide> a, b;
    void Make() {
        a = std::make_unique<EndpointSide>(&net, kPortA, kPortB, 1);
        b = std::make_unique<EndpointSide>(&net, kPortB, kPortA, 0);
    }
    void Pump(int rounds = 20) {
        for (int i = 0; i < rounds; ++i) {
            a->Poll();
            b->Poll();
        }
    }
    void Handshake() {
        Make();
        a->endpoint->Synchronize();
        b->endpoint->Synchronize();
        Pump();
        ASSERT_TRUE(a->endpoint->IsRunning());
        ASSERT_TRUE(b->endpoint->IsRunning());
    }
    // The magic and the next sequence number of what `side` last sent.
    static void LastSent(FakeNetwork& net, uint16_t port, uint16_t* magic, uint16_t* seq) {
        const auto& bytes = net.sent[port].back().bytes;
        *magic = static_cast<uint16_t>(bytes[5] | bytes[6] << 8);
        *seq = static_cast<uint16_t>(bytes[7] | bytes[8] << 8);
    }
    static std::vector<uint8_t> Encode(const UdpPeerMsg& m) {
        uint8_t buf[kPeerMsgMaxBytes];
        int len = PeerMsg_Encode(m, buf);
        return {buf, buf + len};
    }
    void Inject(const UdpPeerMsg& m) {
        auto bytes = Encode(m);
        a->endpoint->OnMsgReceived(bytes.data(), static_cast<int>(bytes.size()));
    }
    GameInput Input(int generation, int frame, uint8_t value) {
        GameInput in;
        in.Init(&value, 1);
        in.generation = generation;
        in.frame = frame;
        return in;
    }
};

}  // namespace

TEST_F(EndpointPair, FiveRoundTripsGiveOneConnectedFourProgressReportsAndOneSynchronized) {
    Make();
    a->endpoint->Synchronize();
    b->endpoint->Synchronize();
    // A reply with a stale random number in the middle is ignored.
    a->Poll();
    b->Poll();
    UdpPeerMsg stale;
    stale.type = UdpPeerMsg::kSyncReply;
    stale.u.sync_reply.random_reply = 0x10000;  // never drawn: numbers are below 65536
    Inject(stale);
    Pump();
    for (EndpointSide* s : {a.get(), b.get()}) {
        EXPECT_TRUE(s->endpoint->IsRunning());
        EXPECT_EQ(s->Count(UdpProtocolEvent::kConnected), 1);
        EXPECT_EQ(s->Count(UdpProtocolEvent::kSynchronized), 1);
        std::vector<int> counts;
        for (const auto& e : s->events)
            if (e.type == UdpProtocolEvent::kSynchronizing) {
                counts.push_back(e.count);
                EXPECT_EQ(e.total, 5);
            }
        EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(s->events.front().type, UdpProtocolEvent::kConnected);
    }
}

TEST_F(EndpointPair, EndpointsStartingTwoSecondsApartStillSynchronise) {
    Make();
    net.lose = true;  // the first request goes nowhere: the peer is not up yet
    a->endpoint->Synchronize();
    a->Poll();
    net.lose = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    while (Rollback_Millis() <= 2000) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    b->endpoint->Synchronize();
    // No further waiting: the request from b makes a ask again at once.
    Pump(10);
    EXPECT_TRUE(a->endpoint->IsRunning());
    EXPECT_TRUE(b->endpoint->IsRunning());
}

TEST_F(EndpointPair, TheSequenceWindowIsHalfTheNumberSpaceAndTheMagicMustMatch) {
    Handshake();
    // The window counts from the last number a received: a takes in what b
    // sent in the handshake's last round, whose timers may have sent one more.
    a->Poll();
    uint16_t magic = 0, seq = 0;
    LastSent(net, kPortB, &magic, &seq);
    UdpPeerMsg keep;
    keep.type = UdpPeerMsg::kKeepAlive;
    keep.magic = magic;
    struct Step {
        int ahead;
        bool accepted;
    };
    const Step steps[] = {{0x8000, true}, {0x8001, false}, {1, true}, {0xFFFF, false}, {0, true}};
    uint16_t last = seq;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ahead);
        uint32_t before = a->endpoint->Rejected();
        keep.sequence_number = static_cast<uint16_t>(last + s.ahead);
        Inject(keep);
        EXPECT_EQ(a->endpoint->Rejected() - before, s.accepted ? 0u : 1u);
        if (s.accepted) last = keep.sequence_number;
    }
    keep.magic = static_cast<uint16_t>(magic + 1);
    keep.sequence_number = last;
    uint32_t before = a->endpoint->Rejected();
    Inject(keep);
    EXPECT_EQ(a->endpoint->Rejected() - before, 1u);
    // Sync messages pass whatever their magic and number.
    UdpPeerMsg request;
    request.type = UdpPeerMsg::kSyncRequest;
    request.magic = magic;
    request.sequence_number = static_cast<uint16_t>(last + 0x9000);
    Inject(request);
    EXPECT_EQ(a->endpoint->Rejected() - before, 1u);
}

TEST_F(EndpointPair, OldFramesAreNotQueuedAgainAndAcksDropOlderGenerations) {
    Handshake();
    // b sends frames 0..4, then (nothing acknowledged) 0..6 again.
    for (int f = 0; f < 5; ++f) b->endpoint->SendInput(Input(0, f, static_cast<uint8_t>(f * 3)));
    a->Poll();
    for (int f = 5; f < 7; ++f) b->endpoint->SendInput(Input(0, f, static_cast<uint8_t>(f * 3)));
    a->Poll();
    std::vector<int> frames;
    for (const auto& e : a->events)
        if (e.type == UdpProtocolEvent::kInput) {
            frames.push_back(e.input.frame);
            EXPECT_EQ(e.input.bits[0], e.input.frame * 3);
        }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    // An ack of generation 10, frame -1, drops every pending frame of
    // generation 0 whatever its number.
    EndpointSide& sender = *b;
    UdpNetworkStats stats{};
    sender.endpoint->GetNetworkStats(&stats);
    ASSERT_GT(stats.send_queue_len, 0);
    uint16_t magic = 0, seq = 0;
    LastSent(net, kPortA, &magic, &seq);
    UdpPeerMsg ack;
    ack.type = UdpPeerMsg::kInputAck;
    ack.magic = magic;
    ack.sequence_number = static_cast<uint16_t>(seq + 1);
    ack.u.input_ack.ack_generation = 10;
    ack.u.input_ack.ack_frame = -1;
    auto bytes = Encode(ack);
    sender.endpoint->OnMsgReceived(bytes.data(), static_cast<int>(bytes.size()));
    sender.endpoint->GetNetworkStats(&stats);
    EXPECT_EQ(stats.send_queue_len, 0);
}

TEST_F(EndpointPair, DamagedInputStreamsAreRefusedWhole) {
    Handshake();
    a->endpoint->SetStartFrame(10);
    uint16_t magic = 0, seq = 0;
    LastSent(net, kPortB, &magic, &seq);
    auto inputMsg = [&](int32_t startFrame, uint8_t size, uint16_t bits) {
        UdpPeerMsg m;
        m.type = UdpPeerMsg::kInput;
        m.magic = magic;
        m.sequence_number = ++seq;
        m.u.input.start_frame = startFrame;
        m.u.input.input_size = size;
        m.u.input.num_bits = bits;
        return m;
    };
    // Frame 10 unchanged (one 0 bit): the stream now stands at frame 10.
    uint32_t before = a->endpoint->Rejected();
    Inject(inputMsg(10, 1, 1));
    ASSERT_EQ(a->endpoint->Rejected(), before);
    ASSERT_EQ(a->endpoint->LastReceived().frame, 10);
    struct Bad {
        const char* what;
        uint32_t generation;
        int32_t startFrame;
        uint8_t size;
    };
    // Frame 9 precedes the start frame; 12 skips frame 11; sizes 0 and 31
    // are no record; a new generation may start anywhere but not where its
    // frames would run past the largest frame number.
    const Bad cases[] = {{"before the start", 0, 9, 1},       {"a gap", 0, 12, 1},
                         {"size 0", 0, 11, 0},                {"size 31", 0, 11, 31},
                         {"at the end of the range", 5, INT32_MAX, 1}, {"generation -1 at -1", 0xFFFFFFFF, -1, 1}};
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        before = a->endpoint->Rejected();
        UdpPeerMsg m = inputMsg(c.startFrame, c.size, 8);
        m.u.input.start_generation = c.generation;
        Inject(m);
        EXPECT_EQ(a->endpoint->Rejected() - before, 1u);
        EXPECT_EQ(a->endpoint->LastReceived().frame, 10);
    }
    // All bits set: every frame claims a change in raw form; the reader
    // sees zeros past the message and stops inside the buffer.
    UdpPeerMsg noise;
    noise.type = UdpPeerMsg::kInput;
    noise.magic = magic;
    noise.sequence_number = ++seq;
    noise.u.input.start_frame = 11;
    noise.u.input.input_size = 30;
    noise.u.input.num_bits = MAX_COMPRESSED_BITS - 1;
    memset(noise.u.input.bits, 0xFF, sizeof noise.u.input.bits);
    a->events.clear();
    Inject(noise);
    a->Poll();
    EXPECT_GT(a->Count(UdpProtocolEvent::kInput), 0);
    EXPECT_EQ(a->endpoint->LastReceived().size, 30);
}

TEST_F(EndpointPair, AQualityReportMovesTheRemoteRateAndDelayAndIsAnswered) {
    Handshake();
    uint16_t magic = 0, seq = 0;
    LastSent(net, kPortB, &magic, &seq);
    UdpPeerMsg report;
    report.type = UdpPeerMsg::kQualityReport;
    report.magic = magic;
    report.sequence_number = static_cast<uint16_t>(seq + 1);
    report.u.quality_report.frame_rate = 30;
    report.u.quality_report.input_delay = 3;
    report.u.quality_report.ping = 0xABCDEF;
    size_t sentBefore = net.sent[kPortA].size();
    Inject(report);
    EXPECT_EQ(a->endpoint->RemoteFrameRate(), 30);
    EXPECT_EQ(a->endpoint->RemoteInputDelay(), 3);
    ASSERT_GT(net.sent[kPortA].size(), sentBefore);
    UdpPeerMsg reply;
    const auto& bytes = net.sent[kPortA][sentBefore].bytes;
    ASSERT_TRUE(PeerMsg_Decode(bytes.data(), static_cast<int>(bytes.size()), &reply));
    EXPECT_EQ(reply.type, UdpPeerMsg::kQualityReply);
    EXPECT_EQ(reply.u.quality_reply.pong, 0xABCDEFu);
}

TEST_F(EndpointPair, NetworkDelayHoldsEveryMessageTwoThirdsToFourThirdsOfItInOrder) {
    setenv("ggpo_network_delay", "100", 1);
    Make();
    unsetenv("ggpo_network_delay");
    std::vector<uint32_t> queued;
    for (int i = 0; i < 6; ++i) {
        queued.push_back(Rollback_Millis());
        a->endpoint->SendInputAck();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Only the acknowledgements: a syncing endpoint also re-sends its
    // request once the clock passed 2 s.
    std::vector<FakeNetwork::Sent> sent;
    auto collectAcks = [&] {
        sent.clear();
        for (const auto& s : net.sent[kPortA])
            if (s.bytes[9] == UdpPeerMsg::kInputAck) sent.push_back(s);
    };
    // Polled until every one went out; the deadline is checked against the
    // polls that ran, so a test process held back by the machine sees late
    // polls, not a late release.
    std::vector<std::pair<uint32_t, uint32_t>> polls;  // begin, end
    const uint32_t started = Rollback_Millis();
    while (Rollback_Millis() - started < 3000 && sent.size() < queued.size()) {
        const uint32_t begin = Rollback_Millis();
        a->endpoint->Poll();
        polls.emplace_back(begin, Rollback_Millis());
        collectAcks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A last stretch shows no message goes out twice.
    for (int i = 0; i < 50; ++i) {
        a->endpoint->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    collectAcks();
    ASSERT_EQ(sent.size(), queued.size());
    uint16_t lastSeq = 0;
    for (size_t i = 0; i < sent.size(); ++i) {
        uint16_t seq = static_cast<uint16_t>(sent[i].bytes[7] | sent[i].bytes[8] << 8);
        if (i > 0) {
            EXPECT_EQ(seq, lastSeq + 1);
        }
        lastSeq = seq;
        // Later ones wait behind earlier ones, so only the lower bound holds
        // for each; the first goes out within the range.
        EXPECT_GE(sent[i].time - queued[i], 66u) << i;
    }
    uint32_t firstPollEnd = UINT32_MAX;
    for (const auto& [begin, end] : polls)
        if (begin >= queued[0] + 134) {
            firstPollEnd = end;
            break;
        }
    EXPECT_LE(sent[0].time, firstPollEnd);
}

// While running, the re-send of pending input runs first at the same 200 ms
// interval and refreshes the send time, so it is what keeps the link
// alive: the first poll after the interval since the last send sends again.
// Each deadline is checked against the polls that ran, so a test process
// the machine holds back for a while sees late polls, not a late protocol.
TEST_F(EndpointPair, ASilentPeerIsKeptAliveThenInterruptedThenDisconnected) {
    Handshake();
    a->endpoint->SetDisconnectNotifyStart(750);
    a->endpoint->SetDisconnectTimeout(5000);
    a->Poll();
    a->events.clear();
    const uint32_t start = Rollback_Millis();
    const size_t sentBefore = net.sent[kPortA].size();
    struct PollSpan {
        uint32_t begin, end;
    };
    std::vector<PollSpan> polls;
    uint32_t interruptedAt = 0, disconnectedAt = 0;
    // b falls silent: only a is polled.
    while (Rollback_Millis() - start < 8000 && disconnectedAt == 0) {
        const uint32_t begin = Rollback_Millis();
        a->Poll();
        const uint32_t end = Rollback_Millis();
        polls.push_back({begin, end});
        for (const auto& e : a->events) {
            if (e.type == UdpProtocolEvent::kNetworkInterrupted && interruptedAt == 0) {
                interruptedAt = end;
                EXPECT_EQ(e.disconnect_timeout, 5000 - 750);
            }
            if (e.type == UdpProtocolEvent::kDisconnected) disconnectedAt = end;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The end of the first poll that began at or after the time given.
    auto firstPollEndFrom = [&](uint32_t time) {
        for (const PollSpan& p : polls)
            if (p.begin >= time) return p.end;
        return UINT32_MAX;
    };
    const std::vector<FakeNetwork::Sent>& sent = net.sent[kPortA];
    EXPECT_GT(sent.size(), sentBefore + 20);
    for (size_t i = sentBefore + 1; i < sent.size(); ++i)
        EXPECT_LE(sent[i].time, firstPollEndFrom(sent[i - 1].time + 201)) << "send " << i;
    // b's last message came just before the start: the notice and the
    // disconnect come with the first polls after their times.
    ASSERT_NE(interruptedAt, 0u);
    ASSERT_NE(disconnectedAt, 0u);
    EXPECT_GE(interruptedAt - start, 700u);
    EXPECT_LE(interruptedAt, firstPollEndFrom(start + 751));
    EXPECT_GE(disconnectedAt - start, 4950u);
    EXPECT_LE(disconnectedAt, firstPollEndFrom(start + 5001));
    EXPECT_EQ(a->Count(UdpProtocolEvent::kDisconnected), 1);
}
