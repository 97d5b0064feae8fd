// Whole networked sessions in one process: peers, a late joiner and a
// spectator over loopback, through the relay written in Python for the
// tests, inside a network namespace of their own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <memory>
#include <set>

#include "NetHarness.h"
#include "multiplayer/lib/backends/Peer2PeerBackend.h"
#include "multiplayer/lib/backends/SpectatorBackend.h"
#include "multiplayer/lib/net/RelayMessage.h"

namespace {

constexpr uint32_t kNetTestRoutingWord = 0x5158A001;
constexpr uint64_t kNetTestSessionKey = 0x0123456789ABCDEFull;

struct NetPeer {
    RollbackSession session;
    NetWalker game{&session, 0};
    Peer2PeerBackend* backend = nullptr;

    NetPeer(uint16_t relayPort, int players, bool manualStart = false, bool prefs = false) {
        game.players = players;
        session.CreatePeerToPeer(&game, 1, kNetTestRoutingWord, "127.0.0.1", relayPort, kNetTestSessionKey, manualStart,
                                 prefs);
        backend = static_cast<Peer2PeerBackend*>(session.GetBackend());
        backend->SetChecksumReporting(true);
    }
    // The back end frees its saved states through the game: it goes first.
    ~NetPeer() { session.Close(); }
    int Frame() const { return backend->FrameCount(); }
    // One pass of the frame hook; stops submitting at `last`.
    void Step(int last) {
        session.Poll();
        if (backend->IsSynchronizing() || Frame() >= last) return;
        uint8_t input = NetHarness_Input(backend->LocalQueue(), Frame());
        if (session.SubmitLocalInput(backend->LocalQueue(), &input, 1) == kOk) game.RunFrame();
    }
};

using NetClock = std::chrono::steady_clock;

// Runs every peer until each has run `frames` frames and the reports of the
// last confirmed frames had time to go out; false on the 60 s limit.
bool NetSessionTest_Run(std::vector<NetPeer*> peers, int frames, double seconds = 60) {
    auto deadline = NetClock::now() + std::chrono::duration<double>(seconds);
    while (NetClock::now() < deadline) {
        bool done = true;
        for (NetPeer* p : peers) {
            p->Step(frames);
            done = done && p->Frame() >= frames;
        }
        if (done) {
            for (int i = 0; i < 100; ++i) {
                for (NetPeer* p : peers) p->session.Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// The checksums the relay collected agree wherever two slots reported the
// same frame; returns how many frames were compared.
int NetSessionTest_CompareReports(RelayProcess& relay, int a, int b) {
    auto sums = relay.Checksums();
    int compared = 0;
    for (const auto& [frame, sum] : sums[a]) {
        auto it = sums[b].find(frame);
        if (it == sums[b].end()) continue;
        EXPECT_EQ(sum, it->second) << "frame " << frame;
        ++compared;
    }
    return compared;
}

// Polls (without running frames) until `done` holds; false after `seconds`.
template <typename Done>
bool NetSessionTest_PollUntil(std::vector<NetPeer*> peers, Done done, double seconds = 20) {
    auto deadline = NetClock::now() + std::chrono::duration<double>(seconds);
    while (NetClock::now() < deadline) {
        if (done()) return true;
        for (NetPeer* p : peers) p->session.Poll();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return done();
}

// The report lines of the relay that start with `word`.
std::vector<std::string> NetSessionTest_Lines(RelayProcess& relay, const std::string& word) {
    std::vector<std::string> out;
    for (const std::string& line : relay.Stop())
        if (line.rfind(word + " ", 0) == 0) out.push_back(line);
    return out;
}

#define NET_TEST_IN_NAMESPACE(name)                                                  \
    do {                                                                             \
        int status = 0;                                                              \
        if (!NetHarness_InPrivateNetwork(name, &status)) {                           \
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;     \
            return;                                                                  \
        }                                                                            \
    } while (0)

}  // namespace

TEST(NetSession, TwoPeersAgreeOnEveryFrameAndEveryReport) {
    NET_TEST_IN_NAMESPACE("NetSession.TwoPeersAgreeOnEveryFrameAndEveryReport");
    RelayProcess relay("--room-size 2");
    ASSERT_NE(relay.port, 0);
    NetPeer a(relay.port, 2), b(relay.port, 2);
    ASSERT_TRUE(NetSessionTest_Run({&a, &b}, 600));
    EXPECT_EQ(a.game.after, b.game.after);
    EXPECT_EQ(a.game.after.size(), 600u);
    // Reported: 0..9, then every 60th frame the both confirmed.
    EXPECT_GE(NetSessionTest_CompareReports(relay, 0, 1), 10 + 8);
    std::vector<uint32_t> reported, reports;
    auto sums = relay.Checksums();
    for (const auto& [frame, sum] : sums[0]) reported.push_back(frame);
    std::vector<uint32_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (uint32_t f = 60; f <= reported.back(); f += 60) expected.push_back(f);
    EXPECT_EQ(reported, expected);
    EXPECT_GE(reported.back(), 540u);
    // Frame reports go out when the current frame is a multiple of 60 and
    // carry the last stored input's frame: 5 frames of input delay later.
    for (const std::string& line : relay.Stop()) {
        unsigned slot = 0, frame = 0;
        if (sscanf(line.c_str(), "frame-report %u %u", &slot, &frame) == 2) reports.push_back(frame);
    }
    EXPECT_GE(reports.size(), 2u * 9u);
    for (uint32_t f : reports) EXPECT_EQ(f % 60, 5u) << f;
    // (Before the disconnection: datagrams still on their way to it then
    // have no endpoint left and count as a stranger's.)
    for (NetPeer* p : {&a, &b}) EXPECT_EQ(p->backend->StrangerDrops(), 0u);
    EXPECT_EQ(a.session.DisconnectPlayer(1), kOk);
    EXPECT_EQ(a.session.DisconnectPlayer(1), kAlreadyDisconnected);
    for (NetPeer* p : {&a, &b}) {
        EXPECT_EQ(p->game.Count(kRunning), 1);
        EXPECT_EQ(p->game.Count(kPeerSynchronized), 1);
        EXPECT_EQ(p->game.Count(kPeerSynchronizing), UdpProtocol::kNumSyncPackets - 1);
    }
}

TEST(NetSession, ALossySlowLinkRollsBackAndStillAgrees) {
    NET_TEST_IN_NAMESPACE("NetSession.ALossySlowLinkRollsBackAndStillAgrees");
    RelayProcess relay("--room-size 2 --drop 0.05 --delay-ms 40 --seed 7");
    ASSERT_NE(relay.port, 0);
    NetPeer a(relay.port, 2), b(relay.port, 2);
    ASSERT_TRUE(NetSessionTest_Run({&a, &b}, 600));
    EXPECT_EQ(a.game.after, b.game.after);
    EXPECT_GT(a.backend->Core().RollbackFrames() + b.backend->Core().RollbackFrames(), 0);
    EXPECT_GE(NetSessionTest_CompareReports(relay, 0, 1), 10 + 8);
    bool dropped = false;
    for (const std::string& line : relay.Stop())
        if (line.rfind("stats ", 0) == 0) dropped = line.find("dropped=0 ") == std::string::npos;
    EXPECT_TRUE(dropped);
}

TEST(NetSession, ALateJoinerGetsTheStateInSlicesAndAgreesFromThen) {
    NET_TEST_IN_NAMESPACE("NetSession.ALateJoinerGetsTheStateInSlicesAndAgreesFromThen");
    RelayProcess relay("--room-size 3 --players-at-start 2 --join-frame 300");
    ASSERT_NE(relay.port, 0);
    NetPeer a(relay.port, 3), b(relay.port, 3);
    ASSERT_TRUE(NetSessionTest_Run({&a, &b}, 250));
    auto c = std::make_unique<NetPeer>(relay.port, 3);
    // The two wait at frame 250 until the joiner is admitted and they have
    // heard of the join.
    auto deadline = NetClock::now() + std::chrono::seconds(20);
    while (NetClock::now() < deadline &&
           !(c->game.Count(kRelayConnected) == 1 && a.backend->IsSynchronizing() && b.backend->IsSynchronizing())) {
        for (NetPeer* p : {&a, &b, c.get()}) p->Step(250);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(c->game.Count(kRelayConnected), 1);
    ASSERT_TRUE(NetSessionTest_Run({&a, &b, c.get()}, 600));

    // The joiner loaded one state (frame 300) and ran from there in step.
    EXPECT_EQ(c->game.loadsBeforeRunning, 1);
    EXPECT_EQ(c->game.after.begin()->first, 300);
    for (int f = 300; f < 600; ++f) {
        ASSERT_EQ(c->game.after.count(f), 1u) << f;
        EXPECT_EQ(c->game.after[f], a.game.after[f]) << "frame " << f;
    }
    EXPECT_EQ(a.game.after, b.game.after);
    for (NetPeer* p : {&a, &b}) {
        ASSERT_EQ(p->game.Count(kPlayerJoined), 1);
        for (const SessionEvent& e : p->game.events) {
            if (e.code == kPlayerJoined) {
                EXPECT_EQ(e.u.joined.frame, 300);
            }
        }
    }
    EXPECT_GE(NetSessionTest_CompareReports(relay, 0, 2), 4);
    // sizeof(NetWalker::State) is over 2000 bytes: three slices went out.
    bool threeSlices = false;
    for (const std::string& line : relay.Stop())
        if (line.rfind("stats ", 0) == 0) threeSlices = line.find("slices=3") != std::string::npos;
    EXPECT_TRUE(threeSlices);
}

TEST(NetSession, ASpectatorFollowsTheHostToTheEnd) {
    NET_TEST_IN_NAMESPACE("NetSession.ASpectatorFollowsTheHostToTheEnd");
    RelayProcess relay("--room-size 2");
    ASSERT_NE(relay.port, 0);
    NetPeer a(relay.port, 2), b(relay.port, 2);
    RollbackSession watching;
    NetWalker watcher(&watching, 2);
    ASSERT_EQ(watching.CreateSpectator(&watcher, 0, 2, 1, "127.0.0.1", a.backend->LocalPort()), kOk);
    auto* spectator = static_cast<SpectatorBackend*>(watching.GetBackend());
    PlayerSpec spec;
    spec.type = PlayerSpec::kSpectator;
    inet_pton(AF_INET, "127.0.0.1", &spec.address);
    spec.port = spectator->LocalPort();
    int32_t queue = -1;
    ASSERT_EQ(a.backend->RegisterPlayer(spec, &queue), kOk);

    auto deadline = NetClock::now() + std::chrono::seconds(60);
    while (NetClock::now() < deadline && (a.Frame() < 600 || b.Frame() < 600 || watcher.state.frame < 590)) {
        a.Step(600);
        b.Step(600);
        watching.Poll();
        for (int i = 0; i < 8 && watcher.state.frame < 600; ++i)
            if (!watcher.RunFrame()) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_GE(watcher.state.frame, 590);
    EXPECT_EQ(watcher.Count(kRunning), 1);
    // The host's input delay confirms a few frames past its last one: the
    // spectator may run those too, the comparison stops at the host's end.
    for (int f = 0; f < 590; ++f) EXPECT_EQ(watcher.after[f], a.game.after[f]) << "frame " << f;
    watching.Close();
}

TEST(NetSession, DatagramsFromStrangersChangeNothing) {
    NET_TEST_IN_NAMESPACE("NetSession.DatagramsFromStrangersChangeNothing");
    RelayProcess relay("--room-size 2");
    ASSERT_NE(relay.port, 0);
    NetPeer a(relay.port, 2), b(relay.port, 2);
    ASSERT_TRUE(NetSessionTest_Run({&a, &b}, 100));

    // From another port of the same host: what only the relay may say, and
    // a peer datagram dressed as the relay's forwarding of player 1.
    int stranger = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = Udp_Address(htonl(INADDR_LOOPBACK), a.backend->LocalPort());
    auto sendRelay = [&](UdpRelayMsg m) {
        uint8_t buf[kRelayDatagramBytes];
        RelayOutBuffer out{buf, sizeof buf};
        UdpRelayMsg_Write(m, out);
        sendto(stranger, buf, out.position, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    };
    UdpRelayMsg end;
    end.type = UdpRelayMsg::kEndGame;
    strcpy(end.u.end_game.message, "spoofed");
    UdpRelayMsg drop;
    drop.type = UdpRelayMsg::kDropPlayer;
    drop.u.drop_player.player = 1;
    UdpRelayMsg state;
    state.type = UdpRelayMsg::kStateResponse;
    state.u.state_response = {1, 1, 0, 10, 101, 0, {}};
    UdpRelayMsg rejected;
    rejected.type = UdpRelayMsg::kConnectionRejected;
    for (const UdpRelayMsg& m : {end, drop, state, rejected}) sendRelay(m);
    UdpPeerMsg fake;
    fake.type = UdpPeerMsg::kInput;
    fake.queue = 0;
    fake.u.input.disconnect_requested = true;
    uint8_t bytes[kPeerMsgMaxBytes];
    int len = PeerMsg_Encode(fake, bytes);
    bytes[0] = 1;  // as the relay stamps the sender's slot
    sendto(stranger, bytes, static_cast<size_t>(len), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(stranger);

    ASSERT_TRUE(NetSessionTest_Run({&a, &b}, 300));
    EXPECT_EQ(a.backend->StrangerDrops(), 5u);
    EXPECT_EQ(a.game.Count(kGameEnded), 0);
    EXPECT_EQ(a.game.Count(kPeerDisconnected), 0);
    EXPECT_EQ(a.game.Count(kConnectionRejected), 0);
    EXPECT_EQ(a.game.after, b.game.after);
}

TEST(NetSession, AManualStartWaitsForStartGame) {
    NET_TEST_IN_NAMESPACE("NetSession.AManualStartWaitsForStartGame");
    RelayProcess relay("--room-size 2");
    ASSERT_NE(relay.port, 0);
    NetPeer a(relay.port, 2, true), b(relay.port, 2, true);
    // Both synchronise (however slow this machine is), then go on asking
    // for frames a while longer without a start.
    auto deadline = NetClock::now() + std::chrono::seconds(20);
    auto synced = [&] { return a.game.Count(kPeerSynchronized) == 1 && b.game.Count(kPeerSynchronized) == 1; };
    while (NetClock::now() < deadline && !synced()) {
        a.Step(100);
        b.Step(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto until = NetClock::now() + std::chrono::milliseconds(300);
    while (NetClock::now() < until) {
        a.Step(100);
        b.Step(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(a.Frame(), 0);
    EXPECT_EQ(a.game.Count(kPeerSynchronized), 1);
    EXPECT_EQ(a.game.Count(kRunning), 0);
    // Each game asks for the start; this relay starts once all have asked.
    EXPECT_EQ(a.session.StartGame(), kOk);
    EXPECT_EQ(b.session.StartGame(), kOk);
    ASSERT_TRUE(NetSessionTest_Run({&a, &b}, 100, 20));
    EXPECT_EQ(a.game.after, b.game.after);
    int starts = 0;
    for (const std::string& line : relay.Stop()) starts += line.rfind("start ", 0) == 0;
    EXPECT_EQ(starts, 1);
}

TEST(NetSession, FourPeersAllLeavingAtOnceEndCleanly) {
    NET_TEST_IN_NAMESPACE("NetSession.FourPeersAllLeavingAtOnceEndCleanly");
    RelayProcess relay("--room-size 4");
    ASSERT_NE(relay.port, 0);
    std::vector<std::unique_ptr<NetPeer>> peers;
    std::vector<NetPeer*> raw;
    for (int i = 0; i < 4; ++i) {
        peers.push_back(std::make_unique<NetPeer>(relay.port, 4));
        raw.push_back(peers.back().get());
    }
    ASSERT_TRUE(NetSessionTest_Run(raw, 120));
    for (NetPeer* p : raw) EXPECT_EQ(p->game.after, raw[0]->game.after);
    for (NetPeer* p : raw) EXPECT_EQ(p->session.DisconnectPlayer(p->backend->LocalQueue()), kOk);
    // Every queue is now disconnected on every machine: polls and frames
    // go on without a confirmed frame, and nothing breaks.
    for (int i = 0; i < 200; ++i)
        for (NetPeer* p : raw) p->Step(400);
    // Each machine disconnected the three others, whatever they told it.
    for (NetPeer* p : raw) {
        EXPECT_EQ(p->game.Count(kPeerDisconnected), 3);
        EXPECT_EQ(p->session.DisconnectPlayer((p->backend->LocalQueue() + 1) % 4), kAlreadyDisconnected);
    }
}

TEST(NetSession, ASpectatorWaitsAtTheBarrierAndFallsBehindAfter64Frames) {
    NET_TEST_IN_NAMESPACE("NetSession.ASpectatorWaitsAtTheBarrierAndFallsBehindAfter64Frames");
    RelayProcess relay("--room-size 2");
    ASSERT_NE(relay.port, 0);
    NetPeer a(relay.port, 2), b(relay.port, 2);
    RollbackSession watching;
    NetWalker watcher(&watching, 2);
    ASSERT_EQ(watching.CreateSpectator(&watcher, 0, 2, 1, "127.0.0.1", a.backend->LocalPort()), kOk);
    PlayerSpec spec;
    spec.type = PlayerSpec::kSpectator;
    inet_pton(AF_INET, "127.0.0.1", &spec.address);
    spec.port = static_cast<SpectatorBackend*>(watching.GetBackend())->LocalPort();
    ASSERT_EQ(a.backend->RegisterPlayer(spec, nullptr), kOk);
    uint8_t inputs[30];
    int32_t flags = 0;
    EXPECT_EQ(watching.ReadSyncedInputs(inputs, sizeof inputs, &flags), kNotRunning);
    auto deadline = NetClock::now() + std::chrono::seconds(20);
    while (NetClock::now() < deadline && watcher.Count(kRunning) == 0) {
        a.session.Poll();
        b.session.Poll();
        watching.Poll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(watcher.Count(kRunning), 1);
    EXPECT_EQ(watching.ReadSyncedInputs(inputs, sizeof inputs, &flags), kPredictionBarrier);
    // The host runs on while the spectator only listens.
    deadline = NetClock::now() + std::chrono::seconds(20);
    while (NetClock::now() < deadline && (a.Frame() < 150 || b.Frame() < 150)) {
        a.Step(150);
        b.Step(150);
        watching.Poll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (int i = 0; i < 50; ++i) {
        a.session.Poll();
        watching.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(watching.ReadSyncedInputs(inputs, sizeof inputs, &flags), kFellBehind);
    watching.Close();
}

TEST(NetSession, ANewGenerationRestartsTheChecksumReports) {
    NET_TEST_IN_NAMESPACE("NetSession.ANewGenerationRestartsTheChecksumReports");
    RelayProcess relay("--room-size 2");
    ASSERT_NE(relay.port, 0);
    NetPeer a(relay.port, 2), b(relay.port, 2);
    // Synchronised during frame 499: the generation starting at frame 500.
    a.game.syncFrame = b.game.syncFrame = 499;
    ASSERT_TRUE(NetSessionTest_Run({&a, &b}, 700));
    EXPECT_TRUE(a.game.synced && b.game.synced);
    EXPECT_EQ(a.backend->Core().Generation(), 500);
    EXPECT_EQ(a.game.after, b.game.after);
    auto sums = relay.Checksums();
    std::vector<uint32_t> reported;
    for (const auto& [frame, sum] : sums[0]) {
        reported.push_back(frame);
        EXPECT_EQ(sums[1].count(frame), 1u) << frame;
        if (sums[1].count(frame) != 0) {
            EXPECT_EQ(sums[1][frame], sum) << frame;
        }
    }
    std::vector<uint32_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 60, 120, 180, 240, 300, 360, 420, 480,
                                      500, 501, 502, 503, 504, 505, 506, 507, 508, 509, 540, 600, 660};
    while (!reported.empty() && reported.back() > 660) reported.pop_back();
    EXPECT_EQ(reported, expected);
}

TEST(NetSession, TwoJoinersAtOneFrameBothJoinAndAgree) {
    NET_TEST_IN_NAMESPACE("NetSession.TwoJoinersAtOneFrameBothJoinAndAgree");
    RelayProcess relay("--room-size 4 --players-at-start 2 --join-frame 300");
    ASSERT_NE(relay.port, 0);
    NetPeer a(relay.port, 4), b(relay.port, 4);
    ASSERT_TRUE(NetSessionTest_Run({&a, &b}, 250));
    auto c = std::make_unique<NetPeer>(relay.port, 4);
    ASSERT_TRUE(NetSessionTest_PollUntil({&a, &b, c.get()}, [&] { return c->game.Count(kRelayConnected) == 1; }));
    auto d = std::make_unique<NetPeer>(relay.port, 4);
    auto deadline = NetClock::now() + std::chrono::seconds(20);
    while (NetClock::now() < deadline && d->game.Count(kRelayConnected) == 0) {
        for (NetPeer* p : {&a, &b, c.get(), d.get()}) p->Step(250);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(d->game.Count(kRelayConnected), 1);
    ASSERT_TRUE(NetSessionTest_Run({&a, &b, c.get(), d.get()}, 600));

    for (NetPeer* joiner : {c.get(), d.get()}) {
        EXPECT_EQ(joiner->game.loadsBeforeRunning, 1);
        ASSERT_FALSE(joiner->game.after.empty());
        EXPECT_EQ(joiner->game.after.begin()->first, 300);
        for (int f = 300; f < 600; ++f) {
            ASSERT_EQ(joiner->game.after.count(f), 1u) << f;
            EXPECT_EQ(joiner->game.after[f], a.game.after[f]) << "frame " << f;
        }
    }
    EXPECT_EQ(a.game.after, b.game.after);
    // Each player already in the game saw both join at frame 300.
    for (NetPeer* p : {&a, &b}) {
        std::set<int> joined;
        for (const SessionEvent& e : p->game.events) {
            if (e.code != kPlayerJoined) continue;
            EXPECT_EQ(e.u.joined.frame, 300);
            joined.insert(e.u.joined.player);
        }
        EXPECT_EQ(joined, (std::set<int>{2, 3}));
        EXPECT_EQ(p->game.Count(kPlayerJoined), 2);
    }
    for (NetPeer* p : {&a, &b, c.get(), d.get()}) EXPECT_EQ(p->game.Count(kPeerDisconnected), 0);
}

TEST(NetSession, ANegativeStateRequestBeforeAnyConfirmedFrameIsIgnored) {
    NET_TEST_IN_NAMESPACE("NetSession.ANegativeStateRequestBeforeAnyConfirmedFrameIsIgnored");
    RelayProcess relay("--room-size 2 --early-state-request");
    ASSERT_NE(relay.port, 0);
    NetPeer a(relay.port, 2), b(relay.port, 2);
    ASSERT_TRUE(NetSessionTest_Run({&a, &b}, 200));
    EXPECT_EQ(a.game.after, b.game.after);
    EXPECT_EQ(a.game.after.size(), 200u);
    // The request named no frame then and is not kept for later: no slice
    // of any state ever went out.
    auto stats = NetSessionTest_Lines(relay, "stats");
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_NE(stats[0].find("slices=0"), std::string::npos) << stats[0];
}

TEST(NetSession, ADroppedJoinerFreesItsSlotForTheNextOne) {
    NET_TEST_IN_NAMESPACE("NetSession.ADroppedJoinerFreesItsSlotForTheNextOne");
    RelayProcess relay("--room-size 3 --players-at-start 2 --ghost-slot 2 --ghost-frame 200 --ghost-drop-after 1"
                       " --join-frame 300");
    ASSERT_NE(relay.port, 0);
    NetPeer a(relay.port, 3), b(relay.port, 3);
    // The game runs to frame 100 and waits there. The announced joiner never
    // comes: the game is told to drop it and waits for the slot's next
    // occupant, synchronizing.
    ASSERT_TRUE(NetSessionTest_Run({&a, &b}, 100, 20));
    auto until = NetClock::now() + std::chrono::milliseconds(2500);
    while (NetClock::now() < until) {
        a.Step(100);
        b.Step(100);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_TRUE(a.backend->IsSynchronizing());
    EXPECT_TRUE(b.backend->IsSynchronizing());
    EXPECT_EQ(a.Frame(), 100);
    auto c = std::make_unique<NetPeer>(relay.port, 3);
    ASSERT_TRUE(NetSessionTest_Run({&a, &b, c.get()}, 600));

    EXPECT_EQ(c->game.loadsBeforeRunning, 1);
    ASSERT_FALSE(c->game.after.empty());
    EXPECT_EQ(c->game.after.begin()->first, 300);
    for (int f = 300; f < 600; ++f) EXPECT_EQ(c->game.after[f], a.game.after[f]) << "frame " << f;
    EXPECT_EQ(a.game.after, b.game.after);
    for (NetPeer* p : {&a, &b}) {
        ASSERT_EQ(p->game.Count(kPlayerJoined), 1);
        for (const SessionEvent& e : p->game.events) {
            if (e.code == kPlayerJoined) {
                EXPECT_EQ(e.u.joined.frame, 300);
            }
        }
    }
    // Both told the relay that player 2 was dropped, and of no other player,
    // in whichever order their reports reached it. The relay sends the drop
    // again until it is acknowledged, and a repeated drop is acted on again:
    // a peer whose acknowledgement was late reports it once more.
    std::vector<std::string> dropped = NetSessionTest_Lines(relay, "player-dropped");
    EXPECT_EQ(std::set<std::string>(dropped.begin(), dropped.end()),
              (std::set<std::string>{"player-dropped 0 2", "player-dropped 1 2"}));
}

TEST(NetSession, ChatAndPreferencesCrossTheRelayInOrder) {
    NET_TEST_IN_NAMESPACE("NetSession.ChatAndPreferencesCrossTheRelayInOrder");
    // The relay holds three chats and sends them newest first.
    RelayProcess relay("--room-size 2 --hold-chat 3");
    ASSERT_NE(relay.port, 0);
    NetPeer a(relay.port, 2, false, true), b(relay.port, 2, false, true);
    ASSERT_TRUE(NetSessionTest_PollUntil(
        {&a, &b}, [&] { return a.game.Count(kRelayConnected) == 1 && b.game.Count(kRelayConnected) == 1; }));
    std::vector<uint8_t> prefsA(800), prefsB = {9, 8, 7, 6, 5}, tooLarge(801);
    for (size_t i = 0; i < prefsA.size(); ++i) prefsA[i] = static_cast<uint8_t>(i * 7 + 1);
    EXPECT_EQ(a.session.SetPlayerPrefs(prefsA.data(), 800), kOk);
    EXPECT_EQ(b.session.SetPlayerPrefs(prefsB.data(), 5), kOk);
    EXPECT_EQ(b.session.SetPlayerPrefs(tooLarge.data(), 801), kPrefsTooLarge);
    for (const char* text : {"one", "two", "three"}) EXPECT_EQ(a.session.SendChat(text, 1), kOk);
    // With preferences on, the game starts only when it asks.
    ASSERT_TRUE(NetSessionTest_PollUntil({&a, &b}, [&] { return b.game.Count(kChatMessage) == 3; }));
    EXPECT_EQ(a.game.Count(kRunning), 0);
    EXPECT_EQ(a.session.StartGame(), kOk);
    EXPECT_EQ(b.session.StartGame(), kOk);
    ASSERT_TRUE(NetSessionTest_Run({&a, &b}, 100, 20));
    EXPECT_EQ(a.game.after, b.game.after);
    // After the start, preferences are no longer sent.
    EXPECT_EQ(a.session.SetPlayerPrefs(prefsB.data(), 5), kOk);
    for (int i = 0; i < 100; ++i) a.session.Poll();

    std::vector<std::string> texts;
    for (const SessionEvent& e : b.game.events) {
        if (e.code != kChatMessage) continue;
        EXPECT_EQ(e.u.chat.from, 0);
        EXPECT_EQ(e.u.chat.to, 1);
        texts.push_back(e.u.chat.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "three"}));
    auto received = [](NetPeer& p) {
        for (const SessionEvent& e : p.game.events)
            if (e.code == kPlayerPrefsReceived)
                return std::make_pair(e.u.prefs.player,
                                      std::vector<uint8_t>(e.u.prefs.data, e.u.prefs.data + e.u.prefs.length));
        return std::make_pair(-1, std::vector<uint8_t>{});
    };
    EXPECT_EQ(b.game.Count(kPlayerPrefsReceived), 1);
    EXPECT_EQ(received(b), std::make_pair(0, prefsA));
    EXPECT_EQ(received(a), std::make_pair(1, prefsB));
    EXPECT_EQ(NetSessionTest_Lines(relay, "prefs"), (std::vector<std::string>{"prefs 0 800", "prefs 1 5"}));
    // The chats left this machine 100 ms apart, not all at once.
    std::vector<int> at;
    for (const std::string& line : NetSessionTest_Lines(relay, "chat")) {
        int slot = 0, ms = 0;
        ASSERT_EQ(sscanf(line.c_str(), "chat %d %d", &slot, &ms), 2);
        at.push_back(ms);
    }
    ASSERT_EQ(at.size(), 3u);
    // (Arrival times at the relay: a few ms of scheduling either way.)
    EXPECT_GE(at[1] - at[0], 80);
    EXPECT_GE(at[2] - at[1], 80);
}

TEST(NetSession, AnInputDelaySetOnceConnectedShiftsTheFrameReports) {
    NET_TEST_IN_NAMESPACE("NetSession.AnInputDelaySetOnceConnectedShiftsTheFrameReports");
    RelayProcess relay("--room-size 2");
    ASSERT_NE(relay.port, 0);
    NetPeer a(relay.port, 2), b(relay.port, 2);
    ASSERT_TRUE(NetSessionTest_PollUntil(
        {&a, &b}, [&] { return a.game.Count(kRelayConnected) == 1 && b.game.Count(kRelayConnected) == 1; }));
    EXPECT_EQ(a.session.SetInputFrameDelay(2), kOk);
    EXPECT_EQ(b.session.SetInputFrameDelay(2), kOk);
    ASSERT_TRUE(NetSessionTest_Run({&a, &b}, 300));
    EXPECT_EQ(a.game.after, b.game.after);
    // A frame report at each multiple of 60 carries the frame the input
    // just submitted lands on: two frames later.
    auto reports = NetSessionTest_Lines(relay, "frame-report");
    EXPECT_GE(reports.size(), 2u * 4u);
    for (const std::string& line : reports) {
        unsigned slot = 0, frame = 0;
        ASSERT_EQ(sscanf(line.c_str(), "frame-report %u %u", &slot, &frame), 2);
        EXPECT_EQ(frame % 60, 2u) << line;
    }
}
