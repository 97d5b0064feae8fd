// The stream splitter over byte tables built with Python's struct layout
// (little-endian words): what each read yields, what waits, what is dropped.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Networking/zzServer.h"
#include "tests/support/CaptureConsole.h"

namespace {

std::string Word(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

std::string Framed(const std::string& payload) {
    return Word(0xDEADC0DE) + Word(12) + Word(static_cast<uint32_t>(payload.size())) + payload;
}

// Every packet each read yields, reads in order.
std::vector<std::vector<std::string>> Split(zzSocket& socket, const std::vector<std::string>& reads) {
    std::vector<std::vector<std::string>> yielded;
    for (const std::string& read : reads) {
        std::vector<std::string> packets;
        const uint8_t* cursor = reinterpret_cast<const uint8_t*>(read.data());
        const uint8_t* end = cursor + read.size();
        QXTPacket packet;
        for (int guard = 0; guard < 100 && socket.UnpackQXT(cursor, end, &packet); ++guard)
            packets.emplace_back(reinterpret_cast<const char*>(packet.data), static_cast<size_t>(packet.length));
        yielded.push_back(packets);
    }
    return yielded;
}

using Reads = std::vector<std::vector<std::string>>;

struct SplitCase {
    const char* name;
    int32_t kind;
    bool raw;
    std::vector<std::string> reads;
    Reads expected;
    bool warns;
};

TEST(PacketSplitterTest, CutsReadsIntoPackets) {
    const std::string whole = Framed("split-in-three");
    const std::string debugPacket = Word(0xBE11C0DE) + Word(44) + Word(16) + "DBG!";
    const SplitCase cases[] = {
        {"two packets in one read", 0, false, {Framed("one") + Framed("two")}, {{"one", "two"}}, false},
        {"one packet over three reads", 0, false, {whole.substr(0, 5), whole.substr(5, 9), whole.substr(14)},
         {{}, {}, {"split-in-three"}}, false},
        {"an empty payload", 0, false, {Framed("")}, {{""}}, false},
        {"a packet and the start of the next", 0, false, {Framed("a") + whole.substr(0, 20), whole.substr(20)},
         {{"a"}, {"split-in-three"}}, false},
        {"a debugger packet, header included", 0, false, {debugPacket}, {{debugPacket}}, false},
        {"bad magic discards the read", 0, false, {"this is not a framed packet", Framed("next")}, {{}, {"next"}}, true},
        {"a debugger packet smaller than its header", 0, false,
         {Word(0xBE11C0DE) + Word(44) + Word(4), Framed("next")}, {{}, {"next"}}, true},
        {"a raw stream yields what arrived", 0, true, {"abc", "defg"}, {{"abc"}, {"defg"}}, false},
        {"a 5-byte datagram as it is", 1, false, {"12345"}, {{"12345"}}, false},
        {"a whole framed datagram without its header", 1, false, {Framed("dgram")}, {{"dgram"}}, false},
        {"a short framed datagram as it is", 1, false, {Framed("x").substr(0, 10)}, {{Framed("x").substr(0, 10)}},
         false},
        {"an unknown datagram as it is", 1, false, {"not framed at all"}, {{"not framed at all"}}, false},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        RunnerConsoleCapture console(&log);
        zzSocket socket(c.kind);
        socket.m_Raw = c.raw;
        EXPECT_EQ(Split(socket, c.reads), c.expected);
        EXPECT_EQ(log.find("WARNING: Discarding malformed data") != std::string::npos, c.warns) << log;
    }
}

TEST(PacketSplitterTest, HugeAnnouncementsAndEndlessPartialDataAreBounded) {
    std::string log;
    RunnerConsoleCapture console(&log);
    // A header announcing 2^32 - 1 payload bytes can never be held whole.
    zzSocket huge(0);
    EXPECT_EQ(Split(huge, {Word(0xDEADC0DE) + Word(12) + Word(0xFFFFFFFFu) + "xx", Framed("after")}),
              (Reads{{}, {"after"}}));
    EXPECT_NE(log.find("WARNING: Discarding malformed data"), std::string::npos);
    EXPECT_EQ(huge.m_PartialHeld, 0);

    // A packet of 15 MiB arrives whole; one of 17 MiB never takes more
    // than the cap.
    zzSocket big(0);
    const std::string payload(15 * 1024 * 1024, 'p');
    const std::string packet = Framed(payload);
    std::vector<std::string> reads;
    for (size_t at = 0; at < packet.size(); at += 1 << 20) reads.push_back(packet.substr(at, 1 << 20));
    Reads got = Split(big, reads);
    ASSERT_EQ(got.back().size(), 1u);
    EXPECT_EQ(got.back()[0].size(), payload.size());

    log.clear();
    zzSocket endless(0);
    const std::string start = Word(0xDEADC0DE) + Word(12) + Word(17 * 1024 * 1024);
    Split(endless, {start});
    for (int i = 0; i < 20; ++i) Split(endless, {std::string(1 << 20, 'e')});
    EXPECT_LE(endless.m_PartialHeld, SOCKET_PARTIAL_LIMIT);
    EXPECT_LE(endless.m_Partial.capacity, SOCKET_PARTIAL_LIMIT);
    EXPECT_NE(log.find("WARNING: Discarding malformed data"), std::string::npos);
}

TEST(PacketSplitterTest, ALoginSplitEightAndEightIsRecognisedOnceWhole) {
    zzServer server(false);
    zzSocket client(-1, 0, true);
    client.m_pServer = &server;
    client.m_State = CLIENT_STATE_AWAIT_LOGIN;
    const std::string login = Word(0xCAFEBABE) + Word(0xDEADB00B) + Word(16) + Word(0);
    const Reads got = Split(client, {login.substr(0, 8), login.substr(8) + "rest"});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].empty());
    ASSERT_FALSE(got[1].empty());
    EXPECT_EQ(got[1][0], login);
    // Still awaiting login (no handler ran): the bytes after it stay behind.
    EXPECT_EQ(client.m_PartialHeld, 4);
    client.m_pServer = nullptr;
}

}  // namespace
