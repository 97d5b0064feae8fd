// Whole networked sessions in one process: peers, a late joiner and a
// spectator over loopback, through the relay written in Python for the
// tests, inside a network namespace of their own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <memory>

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

    NetPeer(uint16_t relayPort, int players) {
        game.players = players;
        session.CreatePeerToPeer(&game, 1, kNetTestRoutingWord, "127.0.0.1", relayPort, kNetTestSessionKey, false,
                                 false);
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
    for (NetPeer* p : {&a, &b}) {
        EXPECT_EQ(p->game.Count(kRunning), 1);
        EXPECT_EQ(p->game.Count(kPeerSynchronized), 1);
        EXPECT_EQ(p->game.Count(kPeerSynchronizing), UdpProtocol::kNumSyncPackets - 1);
        EXPECT_EQ(p->backend->StrangerDrops(), 0u);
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
