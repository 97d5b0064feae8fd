// The socket table and the network built-ins' checks, results and messages.
#include "NetTestSupport.h"

#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Files/Buffer/Buffer_Table.h"

namespace {

using SocketTableTest = NetworkTest;

// A plain client socket connected to the loopback port (-1 when refused).
int ConnectLoopback(int32_t port) {
    // The caller owns the returned descriptor. On loopback the kernel finishes the connection from
    // the listener's queue, so this returns before the server under test has accepted anything,
    // and a test can call it and pump frames afterwards on the same thread.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// Indices are handed out from 0 upwards, so the loop fills slots 0 to 1023 and the next request
// must fail with a report instead of growing the table.
TEST_F(SocketTableTest, TheTableHoldsOneThousandAndTwentyFourAndReusesTheLowestSlot) {
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(CallReal("network_create_socket", {Num(0)}), i);
    EXPECT_EQ(CallReal("network_create_socket", {Num(0)}), -1);
    EXPECT_EQ(errors.Take(), "Cannot allocate any more sockets");
    // The arguments are valid, so the full table is what stops the server. This built-in words its
    // message differently ("anymore"), and the comparison is exact.
    EXPECT_EQ(CallReal("network_create_server", {Num(0), Num(FreePort()), Num(2)}), -1);
    EXPECT_EQ(errors.Take(), "Cannot allocate anymore sockets");
    // Two gaps, 5 and 9, are opened in rising order. A lowest-first search fills 5 and then 9,
    // whereas reusing the most recently freed slot would give 9 first. The second request's
    // different kind makes no difference to the choice.
    Call("network_destroy", {Num(5)});
    Call("network_destroy", {Num(9)});
    EXPECT_EQ(CallReal("network_create_socket", {Num(1)}), 5);
    EXPECT_EQ(CallReal("network_create_socket", {Num(0)}), 9);
}

TEST_F(SocketTableTest, MisusedBuiltinsReportAndAnswerMinusOne) {
    // A live socket keeps the index valid in the rows that use it, so they fail on the argument
    // being tested and not on the socket.
    const double socket = CallReal("network_create_socket", {Num(0)});
    struct MisuseCase {
        const char* name;
        std::vector<RValue> args;
        double result;
        const char* message;
    };
    // Index 700 lies inside the table but was never created, while -3 lies outside it; both must
    // give the same message. The client limits are probed with 1015 and 0.
    const MisuseCase cases[] = {
        {"network_connect", {Num(socket), Str("127.0.0.1")}, -1, "Illegal argument count"},
        {"network_connect_raw", {Num(socket), Str("127.0.0.1")}, -1, "Illegal argument count"},
        {"network_connect_async", {Num(socket)}, -1, "Illegal argument count"},
        {"network_connect", {Num(700), Str("127.0.0.1"), Num(80)}, -1, "Illegal socket index"},
        {"network_connect_raw_async", {Num(-3), Str("127.0.0.1"), Num(80)}, -1, "Illegal socket index"},
        {"network_set_config", {Num(9)}, -1, "network_set_config : unknown parameter"},
        {"network_create_socket", {Num(2)}, -1, "Error: Bluetooth not yet implemented"},
        {"network_create_server", {Num(0), Num(4000), Num(1015)}, -1,
         "Maximum number of clients for server must be less than 1014 on this platform"},
        {"network_create_server", {Num(0), Num(4000), Num(0)}, -1,
         "Maximum number of clients for server cannot be less than 1"},
        {"network_create_server", {Num(7), Num(4000), Num(2)}, -1, "Error: WSS not yet implemented"},
        {"network_send_broadcast", {Num(socket), Num(4000), BufferOf("x")}, -1, "Illegal argument count"},
        {"network_send_broadcast", {Num(socket), Num(4000), Num(-1), Num(1)}, -1, "Illegal Buffer ID"},
        {"network_send_raw", {Num(socket), BufferOf("x"), Num(1), Num(3)}, -1,
         "network_send_raw() - Invalid combined use of network_send_binary and network_send_text"},
        {"network_send_raw", {Num(socket), BufferOf("x"), Num(1), Num(4)}, -1,
         "network_send_raw() - Invalid 'options' parameter"},
        {"network_send_raw", {Num(socket), BufferOf("x"), Num(1), Num(1)}, -1,
         "network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket"},
    };
    // Several rows share a built-in's name, so a failure trace is told apart by its message as
    // well. Taking the error after each call keeps one row's report from being read as the next
    // one's.
    for (const MisuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallReal(c.name, c.args), c.result);
        EXPECT_EQ(errors.Take(), c.message);
    }
}

// These calls fail without raising a script error: the script sees just the return value, and at
// most a line goes to the log.
TEST_F(SocketTableTest, QuietFailuresLeaveTheirResults) {
    struct QuietCase {
        const char* name;
        std::vector<RValue> args;
        double result;
        const char* logged;
    };
    // One socket of each transport is needed: the broadcast row must be refused because of the TCP
    // kind, and the reliable setting needs a UDP socket that exists.
    const double tcp = CallReal("network_create_socket", {Num(0)});
    const double udp = CallReal("network_create_socket", {Num(1)});
    // Index 900 is within the table's 1024 slots but unused, and 1500 is past its end. An empty
    // logged text means that the call must write nothing at all, not that the log goes unchecked.
    const QuietCase cases[] = {
        {"network_send_packet", {Num(900), BufferOf("x"), Num(1)}, -1, ""},
        {"network_send_packet", {Num(tcp), Num(-1), Num(1)}, -1, ""},
        {"network_send_udp", {Num(900), Str("127.0.0.1"), Num(4000), BufferOf("x"), Num(1)}, -1, ""},
        {"network_send_broadcast", {Num(1500), Num(4000), BufferOf("x"), Num(1)}, -1,
         "network_send_broadcast - invalid socket ID specified (1500)\n"},
        {"network_send_broadcast", {Num(tcp), Num(4000), BufferOf("x"), Num(1)}, -1,
         "network_send_broadcast - can only send broadcast on UDP sockets\n"},
        {"network_set_timeout", {Num(900), Num(1), Num(1)}, 0, ""},
        {"network_set_config", {Num(4), Num(900)}, 0, ""},
        // Switching reliable UDP on is no failure: it answers 0.
        {"network_set_config", {Num(2), Num(udp)}, 0, ""},
    };
    for (const QuietCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the log first, so that the exact comparison below sees what this row's call
        // wrote and nothing left from creating sockets or from an earlier row.
        TakeLog();
        EXPECT_EQ(CallReal(c.name, c.args), c.result);
        EXPECT_FALSE(errors.Reported()) << errors.Take();
        EXPECT_EQ(TakeLog(), c.logged);
    }
    TakeLog();
    // Index 2000 is past the table's end. The destroy must turn it down with a log line before
    // using it as a slot.
    Call("network_destroy", {Num(2000)});
    EXPECT_EQ(TakeLog(), "FreeSocket: Specified socket 2000 invalid\n");
}

TEST_F(SocketTableTest, PlatformKindsGetNoDescriptorAndFailToConnectSilently) {
    for (int kind : {3, 4, 5}) {
        SCOPED_TRACE(kind);
        const double socket = CallReal("network_create_socket", {Num(kind)});
        // Creation still has to hand out a slot for these kinds; the assertion ends the test
        // before a negative index could make the connect fail for another reason.
        ASSERT_GE(socket, 0);
        EXPECT_EQ(CallReal("network_connect_raw", {Num(socket), Str("127.0.0.1"), Num(FreePort())}), -1);
    }
}

// Address literals come back as they were given, including an IPv6 one with its scope suffix. A
// name that cannot be resolved gives an empty string and no script error value.
TEST_F(SocketTableTest, ResolvingNamesAndAddresses) {
    EXPECT_EQ(CallText("network_resolve", {Str("localhost")}), "127.0.0.1");
    EXPECT_EQ(CallText("network_resolve", {Str("127.0.0.1")}), "127.0.0.1");
    EXPECT_EQ(CallText("network_resolve", {Str("::1")}), "::1");
    EXPECT_EQ(CallText("network_resolve", {Str("fe80::1%1")}), "fe80::1%1");
    // At 300 characters the name is longer than DNS allows. The temporary string lives until the
    // whole expression ends, so its pointer stays valid during the call.
    EXPECT_EQ(CallText("network_resolve", {Str(std::string(300, 'h').c_str())}), "");
    // The top-level name "invalid" is reserved and never registered, so this lookup fails whatever
    // network the test runs on.
    EXPECT_EQ(CallText("network_resolve", {Str("no.such.host.invalid")}), "");
    EXPECT_NE(TakeLog().find("getaddrinfo(no.such.host.invalid) - failed with error"), std::string::npos);
}

TEST_F(SocketTableTest, ConnectFailuresAndBadPorts) {
    const double socket = CallReal("network_create_socket", {Num(0)});
    // Nobody listens on this port, so loopback refuses the connection at once and the result is
    // -1, not the timeout's -5.
    const int32_t closedPort = FreePort();
    EXPECT_EQ(CallReal("network_connect_raw", {Num(socket), Str("127.0.0.1"), Num(closedPort)}), -1);
    EXPECT_NE(TakeLog().find("Connection to 127.0.0.1 failed"), std::string::npos);
    // The same socket is used again after a failed connect. Its slot must therefore survive the
    // failure; otherwise this call would report an illegal index, and the last check of the test
    // would catch that.
    EXPECT_EQ(CallReal("network_connect", {Num(socket), Str("127.0.0.1"), Num(closedPort)}), -1);
    // The values just outside the 16-bit port range. Cut down to 16 bits, 65536 would become 0,
    // which a bind accepts as "any free port", and -1 would become 65535, so both need a check
    // before the conversion.
    for (double port : {65536.0, -1.0}) {
        EXPECT_EQ(CallReal("network_connect", {Num(socket), Str("127.0.0.1"), Num(port)}), -1);
        // Drops what the connect logged, so that the bind message found below belongs to the
        // server call.
        TakeLog();
        EXPECT_EQ(CallReal("network_create_server", {Num(0), Num(port), Num(2)}), -1);
        EXPECT_NE(TakeLog().find("cannot bind port "), std::string::npos);
    }
    EXPECT_FALSE(errors.Reported());
}

TEST_F(SocketTableTest, AConnectNobodyAnswersTimesOutWithMinusFive) {
    // A listener whose queue is full drops further connection requests.
    const int32_t port = FreePort();
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // With a backlog of 0, Linux still lets one finished connection wait. The single filler below
    // is never accepted, so it keeps that place taken, and the socket under test gets no answer.
    ASSERT_EQ(listen(listener, 0), 0);
    std::vector<int> fillers = {ConnectLoopback(port)};
    // Setting 0 governs how long a connect waits. It is lowered to 400 to keep the test short and
    // raised again below, so that later tests in this process do not inherit the short wait. No
    // assertion in between can leave the test early.
    Call("network_set_config", {Num(0), Num(400)});
    const double socket = CallReal("network_create_socket", {Num(0)});
    // The timeout has its own result, -5, which lets a script tell it from a refused connection's
    // -1.
    EXPECT_EQ(CallReal("network_connect_raw", {Num(socket), Str("127.0.0.1"), Num(port)}), -5);
    EXPECT_NE(TakeLog().find("Socket timeout connecting\n"), std::string::npos);
    Call("network_set_config", {Num(0), Num(50000)});
    for (int fd : fillers) close(fd);
    close(listener);
}

TEST_F(SocketTableTest, AServerRefusesPastItsMaximumAndFreesItsClientsWithIt) {
    const int32_t port = FreePort();
    const double server = CallReal("network_create_server_raw", {Num(0), Num(port), Num(2)});
    ASSERT_GE(server, 0);
    // The port is still held by the first server, so a second one must fail at the bind.
    EXPECT_EQ(CallReal("network_create_server_raw", {Num(0), Num(port), Num(2)}), -1);
    EXPECT_NE(TakeLog().find("cannot bind port "), std::string::npos);
    const int first = ConnectLoopback(port);
    const int second = ConnectLoopback(port);
    // Both connections are already waiting in the listen queue. A raw server posts the connect
    // event at accept, so two events mean that both of the server's places are taken.
    std::vector<NetEvent> events = Pump(2);
    ASSERT_EQ(events.size(), 2u);
    {
        // The third client runs in its own process because it has to wait for the server's answer
        // while this thread keeps pumping frames.
        Peer third({"python3", PeerScript("qxt_peer.py"), "refused_client", std::to_string(port)});
        std::string log;
        // The wait is bounded at 300 frames of 10 ms, about 3 seconds. Taking the log empties it,
        // so the pieces are gathered here and the message is found whichever frame wrote it.
        for (int frame = 0; frame < 300 && log.find("Client Refused: ") == std::string::npos; ++frame) {
            PumpOnce();
            log += TakeLog();
            usleep(10 * 1000);
        }
        EXPECT_NE(log.find("Client Refused: "), std::string::npos);
        // A refused client is sent the farewell text and not just cut off.
        EXPECT_EQ(third.ReadLine(), "got QX:BYE");
    }
    close(first);
    events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], "2");
    // The slot is remembered from the disconnect event, because either of the two slots could
    // belong to the first connection as far as this test knows.
    const std::string freed = events[0]["socket"];
    const int fourth = ConnectLoopback(port);
    events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], "1");
    // The freed slot went to the newcomer.
    EXPECT_EQ(events[0]["socket"], freed);
    Call("network_destroy", {Num(server)});
    // Every slot is free again: the next sockets take the lowest ones.
    EXPECT_EQ(CallReal("network_create_socket", {Num(0)}), 0);
    // The server sat in slot 0 and its two clients in 1 and 2. Getting 1 and 2 again shows that
    // destroying the server released its clients' slots too.
    EXPECT_EQ(CallReal("network_create_socket", {Num(0)}), 1);
    EXPECT_EQ(CallReal("network_create_socket", {Num(0)}), 2);
    // These are the test's own ends of the connections; destroying the server does not close them.
    close(second);
    close(fourth);
}

TEST_F(SocketTableTest, AFailedAcceptTakesNoSlotAndNoPlace) {
    const int32_t port = FreePort();
    const double server = CallReal("network_create_server_raw", {Num(0), Num(port), Num(1)});
    ASSERT_GE(server, 0);
    const int client = ConnectLoopback(port);
    // No descriptor left for the accepted connection.
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    // The lowest free descriptor becomes the limit.
    const int lowestFree = dup(0);
    // dup returns the lowest unused number, and closing it makes that number free again. It is the
    // one that the next accept would receive.
    close(lowestFree);
    rlimit tight = saved;
    // The limit is one more than the highest number allowed. If 7 is the lowest free descriptor, a
    // limit of 7 permits 0 to 6, so accept fails. The hard limit stays as it was, which allows the
    // soft one to be raised again.
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    // The connection stays queued after a failed accept, so later frames try again. With a maximum
    // of one client, a single place lost to a failure would already block the accept expected at
    // the end.
    for (int frame = 0; frame < 3; ++frame) PumpOnce();
    // Restored before any check that could end the test, so the tight limit never outlives these
    // frames.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_NE(TakeLog().find("connection from client failed: Too many open files"), std::string::npos);
    // The failures kept nothing: the next slot is the one after the server,
    // and the server's only place is still free, so the waiting connection
    // is accepted once descriptors are there again.
    const double next = CallReal("network_create_socket", {Num(0)});
    EXPECT_EQ(next, server + 1);
    Call("network_destroy", {Num(next)});
    std::vector<NetEvent> events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], "1");
    close(client);
}

TEST_F(SocketTableTest, AClientGoneBeforeLoginPostsNothing) {
    const int32_t port = FreePort();
    ASSERT_GE(CallReal("network_create_server", {Num(0), Num(port), Num(2)}), 0);
    const int client = ConnectLoopback(port);
    // Gives the framed server time to accept the connection, though the client never sends its
    // login.
    for (int frame = 0; frame < 10; ++frame) PumpOnce();
    close(client);
    // The script was never told of a connect, so it must not be told of a disconnect either. The
    // log line below proves that the server did notice the client leaving.
    EXPECT_TRUE(Pump(1, 30).empty());
    EXPECT_NE(TakeLog().find("Disconnected"), std::string::npos);
}

TEST_F(SocketTableTest, ADataEventsBufferIsGoneAfterItsEvent) {
    const int32_t port = FreePort();
    ASSERT_GE(CallReal("network_create_server_raw", {Num(0), Num(port), Num(2)}), 0);
    const int client = ConnectLoopback(port);
    // The bytes are written before the server has accepted, so the pump has to deliver a connect
    // event first and the data event second.
    ASSERT_EQ(write(client, "bytes", 5), 5);
    std::vector<NetEvent> events = Pump(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].bufferBytes, "bytes");
    // The event's bytes were copied while it was being handled, but the reference names the real
    // buffer, which must no longer exist by now. The prefix check guards the parsing: the four
    // characters of "ref:" are cut off and the rest must be a number.
    const std::string ref = events[1]["buffer"];
    ASSERT_EQ(ref.rfind("ref:", 0), 0u);
    EXPECT_EQ(Buffer_Get(std::stoi(ref.substr(4))), nullptr);
    close(client);
}

}  // namespace
