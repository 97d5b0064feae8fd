// A breakpoint and two steps over, and breakpoints with conditions and a
// watch, driven by a debugger client on another thread through the real
// debug server on loopback: the VM is held at the breakpoint and at each
// step's end until the client steps or resumes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Files/Code/JSObject.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugServer.h"
#include "Files/Networking/zzServer.h"
#include "tests/unit/objmodel/ObjModelTestSupport.h"
#include "tests/unit/objmodel/DebugBlobWriter.h"
#include "tests/unit/objmodel/VMAsm.h"

namespace debug_stop_test {

std::vector<double> g_trace;  // marks, and 1000 + line at every stop
void (*g_realHandler)(VMExecFrame*, uint32_t) = nullptr;

void F_Mark(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc > 0) g_trace.push_back(RValue_ToReal(&args[0]));
}

void RecordingHandler(VMExecFrame* frame, uint32_t word) {
    const VMBuffer* lines = frame->code->lineBuffer;
    const auto* table = reinterpret_cast<const DebugLineEntry*>(lines->words);
    const DebugLineEntry* entry = DebugInfo_FindEntry(table, lines->size / 8, VM_ExecPos(frame));
    g_trace.push_back(1000 + DebugInfo_GetLine(entry, frame->code->source, nullptr));
    g_realHandler(frame, word);
}

bool RecvAll(int fd, uint8_t* out, size_t n) {
    for (size_t got = 0; got < n;) {
        const ssize_t r = recv(fd, out + got, n - got, 0);
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

void SendRequest(int fd, uint32_t command, const std::vector<uint32_t>& body) {
    std::vector<uint32_t> words{0xBE11C0DEu, 44, static_cast<uint32_t>(16 + 4 * body.size()), command};
    words.insert(words.end(), body.begin(), body.end());
    send(fd, words.data(), words.size() * 4, 0);
}

// Polls status until the game is held; false after 200 requests.
bool WaitHeld(int fd) {
    for (int i = 0; i < 200; ++i) {
        SendRequest(fd, 1, {0, 0});
        uint32_t head[3];
        if (!RecvAll(fd, reinterpret_cast<uint8_t*>(head), 12) || head[1] < 16) return false;
        std::vector<uint8_t> body(head[1] - 12);
        if (!RecvAll(fd, body.data(), body.size())) return false;
        uint32_t paused = 0;
        std::memcpy(&paused, body.data(), 4);
        if (paused == 1) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void F_Count(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, static_cast<double>(g_trace.size()));
}

// A port nothing listens on now, as the system hands one out, so that
// copies of the test running at once each find their own; the server
// tries the four after it too.
int FreePort() {
    const int fd = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 at{};
    at.sin6_family = AF_INET6;
    at.sin6_addr = in6addr_any;
    socklen_t length = sizeof at;
    int port = 47651;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0)
        port = ntohs(at.sin6_port);
    if (fd >= 0) close(fd);
    return port;
}

// A logged-in connection to the server on `port`, or -1.
int Login(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval limit{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    uint8_t greeting[18];
    const uint32_t login[4] = {0xCAFEBABEu, 0xDEADB00Bu, 16, 0};
    uint8_t accept[12];
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 && RecvAll(fd, greeting, 18) &&
        std::strcmp(reinterpret_cast<char*>(greeting), "QX:Kelvar-Connect") == 0 &&
        send(fd, login, sizeof login, 0) == sizeof login && RecvAll(fd, accept, 12))
        return fd;
    close(fd);
    return -1;
}

// The client: logs in, then at each hold steps over twice and resumes.
void Client(int port, bool* ok) {
    const int fd = Login(port);
    *ok = fd >= 0;
    for (int hold = 0; hold < 3 && *ok; ++hold) {
        *ok = WaitHeld(fd);
        if (*ok) SendRequest(fd, hold < 2 ? 6 : 4, hold < 2 ? std::vector<uint32_t>{1} : std::vector<uint32_t>{});
    }
    if (fd >= 0) close(fd);
}

// The watch the conditions' client asks at its hold: the marks and stops
// recorded so far.
std::vector<uint8_t> WatchRequest() {
    debug_blob::Writer w;
    for (uint32_t word : {0xBE11C0DEu, 44u, 0u, 10u, 1u, 21u}) w.U32(word);
    debug_blob::WriteBlob(w, debug_blob::Blob{"call.i stop_test_count 0\nret.v", {}, {}, {}, {}, {}});
    const auto size = static_cast<uint32_t>(w.bytes.size());
    std::memcpy(w.bytes.data() + 8, &size, 4);
    return w.bytes;
}

// The conditions' client: at the one hold it asks the watch, then resumes.
void WatchingClient(int port, bool* ok, double* watched) {
    const int fd = Login(port);
    *ok = fd >= 0 && WaitHeld(fd);
    if (*ok) {
        const std::vector<uint8_t> request = WatchRequest();
        send(fd, request.data(), request.size(), 0);
        // magic, size, command; one watch: its id, kind word and number.
        uint8_t reply[12 + 4 + 4 + 4 + 8];
        *ok = RecvAll(fd, reply, sizeof reply);
        uint32_t count = 0, id = 0;
        std::memcpy(&count, reply + 12, 4);
        std::memcpy(&id, reply + 16, 4);
        std::memcpy(watched, reply + 24, 8);
        *ok = *ok && count == 1 && id == 21;
        SendRequest(fd, 4, {});
    }
    if (fd >= 0) close(fd);
}

TEST(DebugStop, ABreakpointThenTwoStepsOverHoldTheVMForTheClient) {
    objmodel_test::BuiltinId("stop_test_mark", F_Mark);
    CCode* code = objmodel_test::BuildCode(R"(
line1:
    push.i 1
    conv.i.v
    call.i stop_test_mark 1
    popz.v
line2:
    push.i 2
    conv.i.v
    call.i stop_test_mark 1
    popz.v
line3:
    push.i 3
    conv.i.v
    call.i stop_test_mark 1
    popz.v)", "one\ntwo\nthree\n", {{"line1", 0}, {"line2", 4}, {"line3", 8}});
    g_DebugServer = new DebugServer();
    g_DebugServer->m_Port = FreePort();
    ASSERT_TRUE(DbgServer(g_DebugServer));
    g_Debugger = DebuggerState{};
    VMDebug_ResetBreakpoints();
    g_realHandler = g_DebuggerStopHandler;
    g_DebuggerStopHandler = RecordingHandler;
    bool clientOk = false;
    std::thread client(Client, g_DebugServer->m_Port, &clientOk);
    for (int i = 0; i < 3000 && !Debug_IsClientConnected(); ++i) {
        Debug_ServiceFrame(60.0f, 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(Debug_IsClientConnected());
    VMDebug_SetBreakpoint(code->codeBuffer->words);
    VMDebug_PatchBreakpoints();
    VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    VMDebug_UnpatchBreakpoints();
    client.join();
    EXPECT_TRUE(clientOk);
    EXPECT_EQ(g_trace, (std::vector<double>{1001, 1, 1002, 2, 1003, 3}));
    g_DebuggerStopHandler = g_realHandler;
    VMDebug_ResetBreakpoints();
    delete g_DebugServer;
    g_DebugServer = nullptr;
    g_DebugStepState = DebugStepState{};
    delete code;
}

// Breakpoint entries of command 9 with conditions: (address, blob).
std::vector<uint8_t> ConditionalList(const std::vector<std::pair<uint32_t*, std::vector<uint8_t>>>& entries) {
    debug_blob::Writer w;
    for (uint32_t word : {0xBE11C0DEu, 44u, 0u, 9u, static_cast<uint32_t>(entries.size())}) w.U32(word);
    for (const auto& [address, blob] : entries) {
        const auto at = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
        w.Bytes(&at, 8);
        w.U32(1);
        w.U32(static_cast<uint32_t>(blob.size()));
        w.Bytes(blob.data(), blob.size());
    }
    const auto size = static_cast<uint32_t>(w.bytes.size());
    std::memcpy(w.bytes.data() + 8, &size, 4);
    return w.bytes;
}

debug_blob::Blob Constant(const char* number) {
    return debug_blob::Blob{std::string("push.d ") + number + "\nconv.d.v\nret.v", {}, {}, {}, {}, {}};
}

TEST(DebugStop, AFalseConditionRunsOnArmedAndATrueOneHoldsWhereAWatchSeesTheFrame) {
    objmodel_test::BuiltinId("stop_test_mark", F_Mark);
    objmodel_test::BuiltinId("stop_test_count", F_Count);
    const char* const text = R"(
line1:
    push.i 1
    conv.i.v
    call.i stop_test_mark 1
    popz.v
line2:
    push.i 2
    conv.i.v
    call.i stop_test_mark 1
    popz.v
line3:
    push.i 3
    conv.i.v
    call.i stop_test_mark 1
    popz.v)";
    CCode* code = objmodel_test::BuildCode(text, "one\ntwo\nthree\n", {{"line1", 0}, {"line2", 4}, {"line3", 8}});
    const AssembledCode laidOut = objmodel_test::AssembleWithPositions(text);
    uint32_t* line1 = code->codeBuffer->words + laidOut.labels.at("line1") / 4;
    uint32_t* line3 = code->codeBuffer->words + laidOut.labels.at("line3") / 4;
    g_trace.clear();
    g_DebugServer = new DebugServer();
    g_DebugServer->m_Port = FreePort();
    ASSERT_TRUE(DbgServer(g_DebugServer));
    g_Debugger = DebuggerState{};
    VMDebug_ResetBreakpoints();
    g_realHandler = g_DebuggerStopHandler;
    g_DebuggerStopHandler = RecordingHandler;
    bool clientOk = false;
    double watched = -1;
    std::thread client(WatchingClient, g_DebugServer->m_Port, &clientOk, &watched);
    for (int i = 0; i < 3000 && !Debug_IsClientConnected(); ++i) {
        Debug_ServiceFrame(60.0f, 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(Debug_IsClientConnected());
    const std::vector<uint8_t> list =
        ConditionalList({{line1, debug_blob::BlobBytes(Constant("0.4"))}, {line3, debug_blob::BlobBytes(Constant("0.6"))}});
    ProcessDebugPacket(nullptr, list.data(), static_cast<int32_t>(list.size()));
    VMDebug_PatchBreakpoints();
    VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    // The breakpoint whose condition did not hold is still armed.
    EXPECT_EQ(*line1, VMDEBUG_BREAKPOINT_WORD);
    VMDebug_UnpatchBreakpoints();
    client.join();
    EXPECT_TRUE(clientOk);
    // Line 1's condition is asked and the code runs on; line 3's holds the
    // game, where the watch counts what was recorded by then.
    EXPECT_EQ(g_trace, (std::vector<double>{1001, 1, 2, 1003, 3}));
    EXPECT_EQ(watched, 4.0);
    g_DebuggerStopHandler = g_realHandler;
    VMDebug_ResetBreakpoints();
    delete g_DebugServer;
    g_DebugServer = nullptr;
    g_DebugStepState = DebugStepState{};
    delete code;
}

// Logs in, then sends a keep-alive and reads its whole reply.
void KeepAliveClient(int port, std::atomic<bool>* loggedIn, std::vector<uint32_t>* reply) {
    const int fd = Login(port);
    loggedIn->store(true);
    if (fd < 0) return;
    // Asked only once the main thread is held (no frame serves the server).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SendRequest(fd, 15, {});
    uint32_t words[4] = {};
    if (RecvAll(fd, reinterpret_cast<uint8_t*>(words), sizeof words)) reply->assign(words, words + 4);
    close(fd);
}

TEST(DebugStop, TheServiceThreadAnswersTheDebuggerWhileTheMainThreadIsHeld) {
    g_DebugServer = new DebugServer();
    g_DebugServer->m_Port = FreePort();
    ASSERT_TRUE(DbgServer(g_DebugServer));
    g_Debugger = DebuggerState{};
    std::atomic<bool> loggedIn{false};
    std::vector<uint32_t> reply;
    std::thread client(KeepAliveClient, g_DebugServer->m_Port, &loggedIn, &reply);
    for (int i = 0; i < 3000 && !(loggedIn.load() && Debug_IsClientConnected()); ++i) {
        Debug_ServiceFrame(60.0f, 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(Debug_IsClientConnected());
    // As a modal dialog holds the main thread: nothing here serves the server.
    Debug_StartServiceThread();
    client.join();
    Debug_StopServiceThread();
    EXPECT_EQ(reply, (std::vector<uint32_t>{0xBE11C0DEu, 16, 15, 0xFFFFFFFFu}));
    // Stopping again, with no thread, does nothing.
    Debug_StopServiceThread();
    delete g_DebugServer;
    g_DebugServer = nullptr;
}

// The getter of the struct's accessor: code with a breakpoint at its start.
CCode* g_getterCode = nullptr;
void F_RunGetterCode(RValue& result, CInstance* self, CInstance* other, int, RValue*) {
    VM_ExecuteCode(g_getterCode, self, other, &result, nullptr, 0, nullptr);
}

struct MemberRead {
    std::string name;
    uint32_t kind = 0;
    double number = 0;
};

// The members of command 8's one struct: name, kind and (for numbers) value.
std::vector<MemberRead> ReadMembers(const std::vector<uint8_t>& body) {
    std::vector<MemberRead> out;
    size_t at = 0;
    auto u32 = [&]() {
        uint32_t v = 0;
        if (at + 4 <= body.size()) std::memcpy(&v, body.data() + at, 4);
        at += 4;
        return v;
    };
    // count, address, found
    if (u32() != 1) return out;
    at += 8;
    if (u32() != 1) return out;
    for (uint32_t n = u32(); n > 0 && at < body.size(); --n) {
        MemberRead m;
        const uint32_t length = u32();
        if (length > 0 && at + length <= body.size()) m.name.assign(reinterpret_cast<const char*>(body.data() + at), length - 1);
        at += length;
        m.kind = u32() & 0x0FFFFFFFu;
        if (m.kind == KIND_NUMBER && at + 8 <= body.size()) std::memcpy(&m.number, body.data() + at, 8);
        if (m.kind == KIND_STRING) at += u32();
        else if (m.kind == KIND_OBJECT) at += 12;
        else if (m.kind == KIND_INT32) at += 4;
        else if (m.kind != KIND_UNDEFINED && m.kind != KIND_UNSET) at += 8;
        out.push_back(m);
    }
    return out;
}

struct GetterClientResult {
    bool ok = false;
    std::vector<MemberRead> members;
    uint32_t pausedAfter = 99;
};

// Asks for the struct's members while the main thread is held (only the
// service thread answers), then the status; later waits for the game's own
// hold and resumes it.
void GetterClient(int port, uint64_t address, std::atomic<bool>* inspected, GetterClientResult* out) {
    const int fd = Login(port);
    if (fd < 0) {
        inspected->store(true);
        return;
    }
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    SendRequest(fd, 8, {1, static_cast<uint32_t>(address), static_cast<uint32_t>(address >> 32)});
    uint32_t head[3] = {};
    bool ok = RecvAll(fd, reinterpret_cast<uint8_t*>(head), 12) && head[2] == 8 && head[1] >= 12;
    if (ok) {
        std::vector<uint8_t> body(head[1] - 12);
        ok = RecvAll(fd, body.data(), body.size());
        out->members = ReadMembers(body);
        SendRequest(fd, 1, {0, 0});
        uint32_t status[4] = {};
        ok = ok && RecvAll(fd, reinterpret_cast<uint8_t*>(status), 16);
        out->pausedAfter = status[3];
        std::vector<uint8_t> rest(status[1] > 16 ? status[1] - 16 : 0);
        ok = ok && RecvAll(fd, rest.data(), rest.size());
    } else {
        // Held inside the request: let it go, so the test ends.
        SendRequest(fd, 4, {});
    }
    inspected->store(true);
    ok = ok && WaitHeld(fd);
    SendRequest(fd, 4, {});
    out->ok = ok;
    close(fd);
}

TEST(DebugStop, AGetterReadForTheDebuggerPassesItsBreakpointWhichHoldsWhenTheGameRunsIt) {
    objmodel_test::BuiltinId("stop_test_mark", F_Mark);
    g_getterCode = objmodel_test::BuildCode(R"(
line1:
    push.d 10
    conv.d.v
    ret.v)", "getter\n", {{"line1", 0}});
    // s = { plain: 3, v: an accessor whose getter runs that code }
    RValue s;
    JS_NewObject(&s);
    RValue plain;
    RValue_InitReal(&plain, 3);
    JS_Object_Put(s.obj, &plain, "plain", false);
    RValue getter;
    RValue_InitUndefined(&getter);
    getter.obj = JS_CreateNativeFunction(F_RunGetterCode, 0, false);
    getter.kind = KIND_OBJECT;
    RValue none;
    RValue_InitUndefined(&none);
    RValue args[2] = {none, getter};
    RValue accessor;
    RValue_InitUndefined(&accessor);
    objmodel_test::Call("@@NewProperty@@", &accessor, 2, args);
    accessor.flags = RVFLAG_MEMBER_DEFAULT;
    JS_Object_DefineOwnProperty(s.obj, "v", &accessor, false);
    GCTempRoot root(s.obj);

    g_trace.clear();
    g_DebugServer = new DebugServer();
    g_DebugServer->m_Port = FreePort();
    ASSERT_TRUE(DbgServer(g_DebugServer));
    g_Debugger = DebuggerState{};
    VMDebug_ResetBreakpoints();
    g_realHandler = g_DebuggerStopHandler;
    g_DebuggerStopHandler = RecordingHandler;
    std::atomic<bool> inspected{false};
    GetterClientResult result;
    std::thread client(GetterClient, g_DebugServer->m_Port, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(s.obj)),
                       &inspected, &result);
    for (int i = 0; i < 3000 && !Debug_IsClientConnected(); ++i) {
        Debug_ServiceFrame(60.0f, 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(Debug_IsClientConnected());
    VMDebug_SetBreakpoint(g_getterCode->codeBuffer->words);
    VMDebug_PatchBreakpoints();
    // As a modal dialog holds the main thread, with the breakpoint's word in
    // the code: only the service thread answers.
    Debug_StartServiceThread();
    for (int i = 0; i < 3000 && !inspected.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Debug_StopServiceThread();
    EXPECT_TRUE(g_trace.empty());
    // The game reads the member itself: the breakpoint holds it there.
    RValue read;
    RValue_InitUndefined(&read);
    JS_Object_Get(s.obj, &read, "v");
    VMDebug_UnpatchBreakpoints();
    client.join();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.pausedAfter, 0u);
    bool sawV = false, sawPlain = false;
    for (const MemberRead& m : result.members) {
        if (m.name == "v") {
            sawV = true;
            EXPECT_EQ(m.kind, static_cast<uint32_t>(KIND_NUMBER));
            EXPECT_EQ(m.number, 10.0);
        }
        if (m.name == "plain") {
            sawPlain = true;
            EXPECT_EQ(m.number, 3.0);
        }
    }
    EXPECT_TRUE(sawV && sawPlain) << result.members.size();
    EXPECT_EQ(read.real, 10.0);
    EXPECT_EQ(g_trace, (std::vector<double>{1001}));
    g_DebuggerStopHandler = g_realHandler;
    VMDebug_ResetBreakpoints();
    delete g_DebugServer;
    g_DebugServer = nullptr;
    g_DebugStepState = DebugStepState{};
    RValue_Free(&read);
    RValue_Free(&accessor);
    RValue_Free(&s);
    delete g_getterCode;
    g_getterCode = nullptr;
}

}  // namespace debug_stop_test
