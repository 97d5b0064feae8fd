// Secure WebSocket connections: the certificate name rules, the host check
// over certificates made with OpenSSL's own calls, and whole connections to
// a Python ssl server and to stunnel4 in front of node-ws, with certificates
// the openssl command line made; handshakes that stall expire.
#include "NetTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <netinet/in.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Files/Networking/WebSocket/CertCheckHost.h"

namespace {

// Runs pattern and host pairs through Net_HostnameMatch, pattern first. A star in the first label
// stands for characters of that label alone: "*.b.c" takes "a.b.c" but not "x.a.b.c", where it
// would have to cross a dot, nor "b.c", where the label is absent.
TEST(HostnameMatchTest, FollowsTheTableOfNames) {
    struct Case {
        const char* pattern;
        const char* host;
        bool matches;
    };
    // Several refused wildcards come with a second row whose host is the pattern's own text.
    // "xn--*.b.c" refuses "xn--a.b.c" yet accepts "xn--*.b.c", so such a pattern falls back to
    // plain comparison and is not rejected outright. A change that refused these patterns
    // altogether would pass the first row and fail the second.
    const Case cases[] = {
        {"a.b.c", "a.b.c", true},
        {"A.B.c", "a.b.C", true},
        {"a.b.c", "a.b.cd", false},
        {"*.b.c", "a.b.c", true},
        {"*.b.c", "x.a.b.c", false},
        {"*.b.c", "b.c", false},
        {"*.c", "a.c", false},  // one dot: never a wildcard
        {"*.c", "*.c", true},   // ... only the same text
        {"f*.b.c", "foo.b.c", true},
        {"f*.b.c", "f.b.c", false},  // the star stands for one character at least
        {"*o.b.c", "foo.b.c", true},
        {"f*o.b.c", "fo.b.c", false},
        {"f*o.b.c", "fxo.b.c", true},
        {"f*o.b.c", "fxy.b.c", false},
        {"*.0.0.1", "10.0.0.1", false},  // IP literals compare literally
        {"*.0.0.1", "*.0.0.1", true},
        {"10.0.0.1", "10.0.0.1", true},
        {"*::1", "fe80::1", false},
        {"xn--*.b.c", "xn--a.b.c", false},
        {"xn--*.b.c", "xn--*.b.c", true},
        {"a.*.c", "a.b.c", false},  // past the first label a star is a star
        {"a.*.c", "a.*.c", true},
        {"*.*.c", "a.b.c", false},
        {"*.*.c", "a.*.c", true},
        {"a.b.c.", "a.b.c", true},  // one trailing dot is ignored on each
        {"a.b.c", "a.b.c.", true},
        {"*.b.c", "a.b.c.", true},
        {"a.b.c..", "a.b.c", false},
        {"", "a", false},
        {"a", "", false},
        {".", ".", false},
    };
    // EXPECT and not ASSERT, so one wrong row does not hide the rows after it; the trace names the
    // pair that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.host);
        EXPECT_EQ(Net_HostnameMatch(c.pattern, c.host), c.matches);
    }
    // A null on either side is a plain "no match".
    EXPECT_FALSE(Net_HostnameMatch(nullptr, "a"));
    EXPECT_FALSE(Net_HostnameMatch("a", nullptr));
}

// A certificate (unsigned: only its names matter here) with an optional
// common name and, when `withSan`, a subjectAltName of the given entries.
struct Name {
    // Picks the ASN.1 string type in MakeCertificate and is also the tag stored in the entry, so
    // the two cannot disagree.
    int type;  // GEN_DNS or GEN_IPADD
    // Raw bytes, not C text: a DNS name may hold a NUL, and an IP address is its four octets, not
    // the dotted form.
    std::string bytes;
};

// The caller owns the result and frees it with X509_free. `withSan` is separate from `names`
// because an extension with no entries differs from no extension: with the common name
// "localhost", the first is expected to give CERT_HOST_NO_MATCH and the second CERT_HOST_MATCH.
X509* MakeCertificate(const std::string* commonName, bool withSan, const std::vector<Name>& names) {
    X509* certificate = X509_new();
    // The common name goes in with its explicit size; a length of -1 would make OpenSSL use strlen
    // and cut the name at an embedded NUL, and the malformed case would then test a different
    // name.
    if (commonName != nullptr)
        X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", V_ASN1_IA5STRING,
                                   reinterpret_cast<const unsigned char*>(commonName->data()),
                                   static_cast<int>(commonName->size()), -1, 0);
    if (withSan) {
        GENERAL_NAMES* list = sk_GENERAL_NAME_new_null();
        for (const Name& name : names) {
            // A dNSName is an IA5String and an iPAddress an octet string in the certificate
            // format, so the string has to be made to suit the entry's tag.
            ASN1_STRING* text = name.type == GEN_DNS ? ASN1_IA5STRING_new() : ASN1_OCTET_STRING_new();
            ASN1_STRING_set(text, name.bytes.data(), static_cast<int>(name.bytes.size()));
            GENERAL_NAME* entry = GENERAL_NAME_new();
            // Ownership moves along: set0 gives the text to the entry and the push gives the entry
            // to the list, so freeing the list frees them all and neither may be freed by itself.
            GENERAL_NAME_set0_value(entry, name.type, text);
            sk_GENERAL_NAME_push(list, entry);
        }
        // The add1 call encodes the list into the certificate and leaves the list with the caller,
        // hence the free that follows.
        X509_add1_ext_i2d(certificate, NID_subject_alt_name, list, 0, X509V3_ADD_DEFAULT);
        GENERAL_NAMES_free(list);
    }
    return certificate;
}

TEST(CertCheckHostTest, NamesTheHostOnlyThroughItsAltNamesWhenItHasThem) {
    const std::string localhost = "localhost";
    const std::string other = "other.example";
    // The length keeps what follows the NUL: 5 + 1 + 4 = 10 bytes. Without it the string would end
    // at "local", which is the very host the malformed cases ask for, and they would match.
    const std::string nulInside("local\0host", 10);
    const std::string loopbackBytes("\x7f\x00\x00\x01", 4);
    // Names n0.example to n999.example, none of them the host. The second list adds the host in
    // place 1,001, so a check that stopped early in a long list would miss it.
    std::vector<Name> many;
    for (int i = 0; i < 1000; ++i) many.push_back({GEN_DNS, "n" + std::to_string(i) + ".example"});
    std::vector<Name> manyThenHost = many;
    manyThenHost.push_back({GEN_DNS, "localhost"});
    struct Case {
        const char* what;
        const char* host;
        const std::string* commonName;
        bool withSan;
        std::vector<Name> names;
        int expected;
    };
    // The alt names are judged in order and the first decisive one settles the result: a NUL entry
    // before the host gives CERT_HOST_MALFORMED, while the same entry after it is not reached and
    // the host matches. Reordering the names in these rows changes what they test.
    const Case cases[] = {
        {"exact alt name", "localhost", nullptr, true, {{GEN_DNS, "localhost"}}, CERT_HOST_MATCH},
        {"wildcard alt name", "a.b.c", nullptr, true, {{GEN_DNS, "other.example"}, {GEN_DNS, "*.b.c"}}, CERT_HOST_MATCH},
        {"alt names without the host, common name the host", "localhost", &localhost, true,
         {{GEN_DNS, "other.example"}}, CERT_HOST_NO_MATCH},
        {"an empty alt-name list", "localhost", &localhost, true, {}, CERT_HOST_NO_MATCH},
        {"common name only", "localhost", &localhost, false, {}, CERT_HOST_MATCH},
        {"common name, host with a trailing dot", "LOCALHOST.", &localhost, false, {}, CERT_HOST_MATCH},
        {"another common name", "localhost", &other, false, {}, CERT_HOST_NO_MATCH},
        {"no name at all", "localhost", nullptr, false, {}, CERT_HOST_NO_NAME},
        {"NUL inside an alt name", "local", nullptr, true, {{GEN_DNS, nulInside}}, CERT_HOST_MALFORMED},
        {"NUL inside an alt name before the host", "localhost", nullptr, true,
         {{GEN_DNS, nulInside}, {GEN_DNS, "localhost"}}, CERT_HOST_MALFORMED},
        {"NUL inside an alt name after the host", "localhost", nullptr, true,
         {{GEN_DNS, "localhost"}, {GEN_DNS, nulInside}}, CERT_HOST_MATCH},
        {"NUL inside the common name", "local", &nulInside, false, {}, CERT_HOST_MALFORMED},
        {"an IP alt name does not count", "127.0.0.1", nullptr, true, {{GEN_IPADD, loopbackBytes}}, CERT_HOST_NO_MATCH},
        {"an IP literal as a DNS alt name", "127.0.0.1", nullptr, true, {{GEN_DNS, "127.0.0.1"}}, CERT_HOST_MATCH},
        {"1000 alt names without the host", "localhost", nullptr, true, many, CERT_HOST_NO_MATCH},
        {"1000 alt names, then the host", "localhost", nullptr, true, manyThenHost, CERT_HOST_MATCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        X509* certificate = MakeCertificate(c.commonName, c.withSan, c.names);
        EXPECT_EQ(Cert_CheckHost(c.host, certificate), c.expected);
        X509_free(certificate);
    }
    // The certificate does name localhost, so the null host alone decides the first result. A null
    // argument gives the same code as a certificate without names.
    X509* certificate = MakeCertificate(&localhost, false, {});
    EXPECT_EQ(Cert_CheckHost(nullptr, certificate), CERT_HOST_NO_NAME);
    EXPECT_EQ(Cert_CheckHost("localhost", nullptr), CERT_HOST_NO_NAME);
    X509_free(certificate);
}

// Connections trust the test authority alone (SSL_CERT_FILE), made once
// for the suite by the openssl command line.
class SecureWebSocketTest : public NetworkTest {
protected:
    static void SetUpTestSuite() {
        // A writable array, because mkdtemp replaces the X's in place; the finished name is copied
        // to s_dir only after it succeeds.
        char dir[] = "/tmp/qx-tls-certs.XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        s_dir = dir;
        const std::string command = "sh " + PeerScript("make_certs.sh") + " " + s_dir;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite() { std::system(("rm -rf " + s_dir).c_str()); }
    void SetUp() override {
        NetworkTest::SetUp();
        // OpenSSL takes its default authority file from this variable, so it has to be set before
        // a test connects.
        setenv("SSL_CERT_FILE", (s_dir + "/ca.pem").c_str(), 1);
        Call("network_set_config", {Num(0), Num(5000)});
    }
    void TearDown() override {
        NetworkTest::TearDown();
        unsetenv("SSL_CERT_FILE");
        // Puts the connect time-out back, so that neither the 5000 of SetUp nor the 400 the expiry
        // test sets carries over to later tests.
        Call("network_set_config", {Num(0), Num(50000)});
    }
    static std::string File(const char* name) { return s_dir + "/" + name; }
    // Static because the suite's set-up and tear-down run without a test object, and every test of
    // the suite uses the same directory.
    static std::string s_dir;
};
std::string SecureWebSocketTest::s_dir;

TEST_F(SecureWebSocketTest, EchoesOverTlsToAVerifiedServerNamedByItsCertificate) {
    const int32_t port = FreePort();
    Peer peer({"python3", PeerScript("ws_peer.py"), "echo", std::to_string(port), "tls", File("good.pem"),
               File("good.key")});
    // The peer reports that it is ready before the connect is tried; connecting earlier could find
    // nobody listening.
    ASSERT_EQ(peer.ReadLine(), "READY");
    // Kind 7 with no scheme is secure.
    const double socket = CallReal("network_create_socket", {Num(7)});
    const std::string url = "localhost:" + std::to_string(port) + "/chat";
    ASSERT_EQ(CallReal("network_connect_raw", {Num(socket), Str(url.c_str()), Num(0)}), 0) << TakeLog();
    EXPECT_EQ(peer.ReadLine(), "tls ok");
    EXPECT_EQ(peer.ReadLine(), "request GET /chat HTTP/1.1 localhost:" + std::to_string(port) + " ok");
    // The last argument is the message type, numbered the other way round from WebSocket opcodes:
    // 2 sends text, which the peer reports as opcode 1, and 1 sends binary, reported as opcode 2.
    // The echo's event carries the game's number again.
    EXPECT_EQ(CallReal("network_send_raw", {Num(socket), BufferOf("hello"), Num(5), Num(2)}), 5);
    std::vector<NetEvent> events = Pump(1);
    // A set, because the pong and the echoed message may be reported in either order.
    std::set<std::string> seen{peer.ReadLine(), peer.ReadLine()};
    EXPECT_EQ(seen, (std::set<std::string>{"pong", "got 1 hello"}));
    ASSERT_EQ(events.size(), 1u) << TakeLog();
    EXPECT_EQ(events[0]["message_type"], "2");
    EXPECT_EQ(events[0].bufferBytes, "hello");
    // A 100 KB message crosses more than one TLS record and BIO fill.
    const std::string large(100 * 1024, 'z');
    // 102,400 bytes at no more than 16,384 to a TLS record take at least seven records.
    EXPECT_EQ(CallReal("network_send_raw", {Num(socket), BufferOf(large), Num(large.size()), Num(1)}), large.size());
    events = Pump(1);
    EXPECT_EQ(peer.ReadLine(), "got 2 102400 bytes same");
    ASSERT_EQ(events.size(), 1u) << TakeLog();
    EXPECT_EQ(events[0].bufferBytes, large);
    EXPECT_EQ(CallReal("network_send_raw", {Num(socket), BufferOf("bye"), Num(3), Num(2)}), 3);
    EXPECT_EQ(peer.ReadLine(), "got 1 bye");
    std::string log;
    // The close is noticed while pumping, so the log is gathered pass by pass, for about a second
    // at least before giving up.
    for (int i = 0; i < 100 && log.find("error code 1001") == std::string::npos; ++i) {
        PumpOnce();
        log += TakeLog();
        usleep(10 * 1000);
    }
    EXPECT_NE(log.find("WebSocket connection closed, error code 1001.\n"), std::string::npos) << log;
    EXPECT_EQ(peer.ReadLine(), "DONE");
}

TEST_F(SecureWebSocketTest, UntrustedOrMisnamedCertificatesFailTheConnect) {
    struct Case {
        const char* certificate;
        const char* key;
        // Fragments that must all occur in the log; the text in front of them is left out of the
        // comparison.
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        // Signed by nobody the runner trusts: OpenSSL's reason follows.
        {"self.pem", "self.key", {"): SSL handshake failed.\n", "certificate verify failed"}},
        // Trusted, common name the host, but its alt names lack it.
        {"wrongsan.pem", "wrongsan.key", {"): Server certificate did not match hostname.\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.certificate);
        const int32_t port = FreePort();
        Peer peer({"python3", PeerScript("ws_peer.py"), "echo", std::to_string(port), "tls", File(c.certificate),
                   File(c.key)});
        ASSERT_EQ(peer.ReadLine(), "READY");
        // Kind 6 with the scheme spelled out, where the echo test relies on kind 7 being secure
        // without one.
        const double socket = CallReal("network_create_socket", {Num(6)});
        const std::string url = "wss://localhost:" + std::to_string(port);
        EXPECT_EQ(CallReal("network_connect_raw", {Num(socket), Str(url.c_str()), Num(0)}), -1);
        const std::string log = TakeLog();
        for (const std::string& line : c.logged) EXPECT_NE(log.find(line), std::string::npos) << log;
        Call("network_destroy", {Num(socket)});
        // The server never saw an upgrade request.
        for (int i = 0; i < 5; ++i) {
            const std::string line = peer.ReadLine();
            if (line == "DONE" || line.empty()) break;
            // With position 0, rfind can match only at the start of the line, so this is a "starts
            // with" test.
            EXPECT_NE(line.rfind("request", 0), 0u) << line;
        }
    }
}

// True once a TCP connect to the port on 127.0.0.1 succeeds (at most 100
// tries, 50 ms apart).
bool TlsPortAccepts(int32_t port) {
    for (int i = 0; i < 100; ++i) {
        // A new socket for each try, since one whose connect failed cannot be relied on for
        // another. The probe is closed on success as well, so the tunnel sees one connection that
        // ends without a handshake.
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool up = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(probe);
        if (up) return true;
        usleep(50 * 1000);
    }
    return false;
}

TEST_F(SecureWebSocketTest, EchoesThroughStunnelInFrontOfANodeWsServer) {
    const int32_t echoPort = FreePort();
    Peer echo({"env", "NODE_PATH=/usr/share/nodejs", "node", PeerScript("node_ws_peer.js"), "echo",
               std::to_string(echoPort)});
    ASSERT_EQ(echo.ReadLine(), "READY");
    const int32_t tlsPort = FreePort();
    const std::string config = File(("stunnel-" + std::to_string(tlsPort) + ".conf").c_str());
    FILE* file = std::fopen(config.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // Running in the foreground keeps stunnel the process that Peer started, and the empty pid
    // setting means no pid file. The file must be closed before the tunnel starts, or its buffered
    // text might not be on disk yet.
    std::fprintf(file, "foreground = yes\npid =\ndebug = 0\n[wss]\naccept = 127.0.0.1:%d\nconnect = 127.0.0.1:%d\n"
                 "cert = %s\nkey = %s\n", tlsPort, echoPort, File("good.pem").c_str(), File("good.key").c_str());
    std::fclose(file);
    Peer tunnel({"stunnel4", config});
    // Stunnel is given no READY line to print, so its port is probed instead.
    ASSERT_TRUE(TlsPortAccepts(tlsPort));
    const double socket = CallReal("network_create_socket", {Num(7)});
    const std::string url = "wss://localhost:" + std::to_string(tlsPort) + "/";
    ASSERT_EQ(CallReal("network_connect_raw", {Num(socket), Str(url.c_str()), Num(0)}), 0) << TakeLog();
    EXPECT_EQ(CallReal("network_send_raw", {Num(socket), BufferOf("hello"), Num(5), Num(2)}), 5);
    std::vector<NetEvent> events = Pump(1);
    EXPECT_EQ(echo.ReadLine(), "got text 5");
    ASSERT_EQ(events.size(), 1u) << TakeLog();
    EXPECT_EQ(events[0]["message_type"], "2");
    EXPECT_EQ(events[0].bufferBytes, "hello");
    const std::string large(100 * 1024, 'w');
    EXPECT_EQ(CallReal("network_send_raw", {Num(socket), BufferOf(large), Num(large.size()), Num(1)}), large.size());
    events = Pump(1);
    EXPECT_EQ(echo.ReadLine(), "got binary 102400");
    ASSERT_EQ(events.size(), 1u) << TakeLog();
    EXPECT_EQ(events[0]["message_type"], "1");
    EXPECT_EQ(events[0].bufferBytes, large);
    EXPECT_EQ(CallReal("network_send_raw", {Num(socket), BufferOf("bye"), Num(3), Num(2)}), 3);
    std::string log;
    // This server closes with 1000, where the Python peer above closes with 1001, so the logged
    // code is the one the peer sent and not a fixed text.
    for (int i = 0; i < 300 && log.find("error code 1000") == std::string::npos; ++i) {
        PumpOnce();
        log += TakeLog();
        usleep(10 * 1000);
    }
    EXPECT_NE(log.find("WebSocket connection closed, error code 1000.\n"), std::string::npos) << log;
    Call("network_destroy", {Num(socket)});
}

TEST_F(SecureWebSocketTest, AHandshakeNobodyAnswersExpiresAfterTheConnectTimeOut) {
    Call("network_set_config", {Num(0), Num(400)});
    // Shared by both silent listeners. An ASSERT inside the lambda leaves only the lambda, so the
    // second listener is still tried if the first fails.
    auto expectExpiry = [this](int32_t port) {
        const double socket = CallReal("network_create_socket", {Num(7)});
        const std::string url = "wss://localhost:" + std::to_string(port);
        // The asynchronous connect returns the socket's own number at once, not 0; the failure
        // arrives later as an event of type 4 with "succeeded" 0.
        EXPECT_EQ(CallReal("network_connect_raw_async", {Num(socket), Str(url.c_str()), Num(0)}), socket);
        std::vector<NetEvent> events = Pump(1, 200);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["type"], "4");
        EXPECT_EQ(events[0]["succeeded"], "0");
        const std::string log = TakeLog();
        EXPECT_NE(log.find("): SSL handshake expired (start="), std::string::npos) << log;
        Call("network_destroy", {Num(socket)});
    };
    {
        SCOPED_TRACE("a listener that never accepts");
        // The kernel completes the TCP connect; nobody speaks TLS.
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port was left at zero, so the kernel picks a free one and getsockname reads it back.
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        expectExpiry(ntohs(address.sin_port));
        close(listener);
    }
    {
        SCOPED_TRACE("socat accepting for a process that never answers");
        const int32_t port = FreePort();
        // With exec the shell becomes socat, so Peer holds socat itself. Its notices go to stderr,
        // hence the redirect, and the doubled -d makes it print the two lines read below.
        Peer socat({"sh", "-c",
                    "exec socat -d -d TCP-LISTEN:" + std::to_string(port) +
                        ",bind=127.0.0.1,reuseaddr EXEC:'sleep 10' 2>&1"});
        ASSERT_NE(socat.ReadLine().find("listening on"), std::string::npos);
        expectExpiry(port);
        // Shows that the TCP connection really was accepted, so what expired was the handshake and
        // not the connect beneath it.
        EXPECT_NE(socat.ReadLine().find("accepting connection"), std::string::npos);
    }
}

}  // namespace
