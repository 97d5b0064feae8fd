// A breakpoint and two steps over, driven by a debugger client on another
// thread through the real debug server on loopback: the VM is held at the
// breakpoint and at each step's end until the client steps or resumes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Files/Code/RValueConvert.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Debug/DebugServer.h"
#include "Files/Networking/zzServer.h"
#include "tests/unit/objmodel/ObjModelTestSupport.h"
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

// The client: logs in, then at each hold steps over twice and resumes.
void Client(int port, bool* ok) {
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
    *ok = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 && RecvAll(fd, greeting, 18) &&
          std::strcmp(reinterpret_cast<char*>(greeting), "QX:Kelvar-Connect") == 0 &&
          send(fd, login, sizeof login, 0) == sizeof login && RecvAll(fd, accept, 12);
    for (int hold = 0; hold < 3 && *ok; ++hold) {
        *ok = WaitHeld(fd);
        if (*ok) SendRequest(fd, hold < 2 ? 6 : 4, hold < 2 ? std::vector<uint32_t>{1} : std::vector<uint32_t>{});
    }
    close(fd);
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
    g_DebugServer->m_Port = 47651;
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

}  // namespace debug_stop_test
