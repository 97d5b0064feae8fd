// The dispatch of the debugger's requests and the commands that belong to
// the server itself: status, keep-alive, batch, pause, resume, restart and
// quit, and the breakpoint list's arrival.
#include <malloc.h>

#include <cerrno>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/Profiler.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Debug/DebugGameData.h"
#include "Files/Debug/DebugInspect.h"
#include "Files/Debug/DebugMessages.h"
#include "Files/Debug/DebugViews.h"
#include "Files/Debug/DebugServer.h"
#include "Files/Debug/DebugEvaluate.h"
#include "Files/Debug/DebugWire.h"
#include "Files/Debug/ProfilerReport.h"
#include "Files/Networking/QXTProtocol.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Runner/DebugInfo.h"
#include "Files/Support/Linux/Timing.h"
#include "Platform/MemoryManager.h"

namespace {

enum DebugCommand : uint32_t {
    kStatus = 1,
    kGameData = 2,
    kPause = 3,
    kResume = 4,
    kStep = 6,
    kInstances = 7,
    kObjects = 8,
    kSetBreakpoints = 9,
    kWatches = 10,
    kGlobals = 11,
    kArrays = 12,
    kContainers = 13,
    kRestart = 14,
    kKeepAlive = 15,
    kBufferPage = 16,
    kSetEntry = 17,
    kImages = 18,
    kBatch = 19,
    kQuit = 20,
    kDebugFile = 21,
};

constexpr int64_t kRequestHeaderSize = 16;
constexpr uint32_t kKeepAliveWord = 0xFFFFFFFFu;

}  // namespace

// A reply larger than the socket takes at once goes in pieces, waiting for
// room between them, for at most about five seconds; a client that reads
// nothing for that long loses the rest of the reply.
void Debug_SendBytes(zzSocket* client, const uint8_t* bytes, size_t length) {
    size_t sent = 0;
    for (int waits = 0; sent < length && waits < 5000;) {
        const long n = client->Send(bytes + sent, length - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
        Timing_Sleep(1000, false);
        ++waits;
    }
}

// Used memory as the game sees it, the debugger's own reply buffer taken
// out; mallinfo2's figures do not wrap above 2 GiB.
void Debug_WriteMemoryFigures(DebugReply& reply) {
    static uint64_t peak = 0;
    const struct mallinfo2 info = mallinfo2();
    uint64_t used = info.hblkhd + info.uordblks;
    const uint64_t freeBytes = info.fordblks;
    if (used > peak) peak = used;
    const uint64_t own = g_DebugServer != nullptr ? g_DebugServer->m_Reply.capacity() : 0;
    used = used > own ? used - own : 0;
    reply.WriteU32(static_cast<uint32_t>(used));
    reply.WriteU64(freeBytes);
}

void Debug_WriteStatus(DebugReply& reply, DebugRequest& request) {
    const uint32_t echo = request.ReadU32();
    const int32_t flags = request.ReadS32();
    reply.WriteU32(g_Debugger.paused ? 1 : 0);
    reply.WriteU32(echo);
    reply.WriteU32(static_cast<uint32_t>(g_Debugger.frameSamples.size()));
    for (float sample : g_Debugger.frameSamples) reply.WriteF32(sample);
    g_Debugger.frameSamples.clear();
    reply.WriteS32(g_Debugger.fps);
    Debug_WriteMemoryFigures(reply);
    Debug_WriteMessages(reply);
    // The console copy is never fed, so it is always empty.
    reply.WriteString("");
    g_Debugger.frameWait = (flags & 2) == 0;
    Profiler::SetEnabled((flags & 1) != 0);
    Profiler_WriteToDebugger(reply);
}

namespace {

void ReadCommand(uint32_t command, DebugReply& reply, DebugRequest& request) {
    switch (command) {
        case kStatus:
            Debug_WriteStatus(reply, request);
            break;
        case kKeepAlive:
            reply.WriteU32(kKeepAliveWord);
            break;
        case kWatches:
            Debug_WriteWatches(reply, request);
            break;
        default:
            if (Debug_WriteInspection(command, reply, request) || Debug_WriteView(command, reply, request)) break;
            g_RunnerConsole->Output("Debug_ReadCommand: unknown command %d\n", static_cast<int>(command));
            break;
    }
}

// Builds the reply in the server's one buffer and sends it in one write.
void ProcessWithReply(uint32_t command, zzSocket* client, const uint8_t* packet, int32_t length) {
    DebugRequest request(packet, length);
    DebugReply reply(g_DebugServer->m_Reply);
    reply.WriteU32(QXT_DEBUG_MAGIC);
    reply.WriteU32(0);
    reply.WriteU32(command);
    request.Skip(kRequestHeaderSize);
    if (command == kBatch) {
        const int32_t count = request.ReadS32();
        reply.WriteU32(static_cast<uint32_t>(count));
        // A count larger than the request could hold ends at its end.
        for (int32_t i = 0; i < count && !request.IsShort(); ++i) {
            const int32_t sub = request.ReadS32();
            if (request.IsShort()) break;
            reply.WriteU32(static_cast<uint32_t>(sub));
            ReadCommand(static_cast<uint32_t>(sub), reply, request);
        }
    } else {
        ReadCommand(command, reply, request);
    }
    // A request too short for its command gets no reply.
    if (request.IsShort()) return;
    reply.PatchU32(4, static_cast<uint32_t>(reply.Size()));
    Debug_SendBytes(client, reply.Data(), reply.Size());
}

// The game's description, which reads no request body.
void SendGameData(zzSocket* client) {
    DebugReply reply(g_DebugServer->m_Reply);
    reply.WriteU32(QXT_DEBUG_MAGIC);
    reply.WriteU32(0);
    reply.WriteU32(kGameData);
    Debug_WriteGameData(reply);
    reply.PatchU32(4, static_cast<uint32_t>(reply.Size()));
    Debug_SendBytes(client, reply.Data(), reply.Size());
}

// The debug-information file as it was loaded, byte for byte, after the
// magic and the total size; no command word. Without a file: a u32 0.
void SendDebugFile(zzSocket* client) {
    DebugReply reply(g_DebugServer->m_Reply);
    reply.WriteU32(QXT_DEBUG_MAGIC);
    reply.WriteU32(0);
    if (DebugImage != nullptr && DebugImageSize > 0)
        reply.WriteBytes(DebugImage, DebugImageSize);
    else
        reply.WriteU32(0);
    reply.PatchU32(4, static_cast<uint32_t>(reply.Size()));
    g_RunnerConsole->Output("Debug_SendZZDebug: packet size %d\n", static_cast<int>(reply.Size()));
    Debug_SendBytes(client, reply.Data(), reply.Size());
}

// The list's arrival releases the start-up hold, even when it is empty.
// Only addresses where a loaded instruction begins are taken, so nothing
// else is ever overwritten. A new breakpoint keeps a copy of its condition
// (its size, then its bytes); one already set keeps the condition it has.
void SetBreakpoints(const uint8_t* packet, int32_t length) {
    g_Debugger.breakpointsReceived = true;
    DebugRequest request(packet, length);
    request.Skip(kRequestHeaderSize);
    const uint32_t count = request.ReadU32();
    for (uint32_t i = 0; i < count && !request.IsShort(); ++i) {
        const uint64_t address = request.ReadU64();
        const uint32_t set = request.ReadU32();
        const uint32_t conditionSize = request.ReadU32();
        const uint8_t* condition = request.Here();
        request.Skip(conditionSize);
        if (request.IsShort()) break;
        auto* word = reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(address));
        if (!VMDebug_IsInstructionAddress(word)) continue;
        if (set == 0) {
            VMDebug_RemoveBreakpoint(word);
            continue;
        }
        if (VMDebug_FindBreakpoint(word) != nullptr) continue;
        VMDebug_SetBreakpoint(word);
        BreakpointSlot* slot = VMDebug_FindBreakpoint(word);
        if (slot == nullptr || conditionSize == 0) continue;
        auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(conditionSize + 4, __FILE__, __LINE__, false));
        if (block == nullptr) {
            // A breakpoint that cannot hold its condition is not set at all.
            VMDebug_RemoveBreakpoint(word);
            continue;
        }
        std::memcpy(block, &conditionSize, 4);
        std::memcpy(block + 4, condition, conditionSize);
        slot->debuggerData = block;
    }
}

}  // namespace

void ProcessDebugPacket(zzSocket* client, const uint8_t* packet, int32_t length) {
    if (g_DebugServer == nullptr || length < kRequestHeaderSize) return;
    const uint32_t command = QXT_ReadWord(packet + 12);
    switch (command) {
        case kStatus:
        case kInstances:
        case kObjects:
        case kGlobals:
        case kArrays:
        case kContainers:
        case kBufferPage:
        case kSetEntry:
        case kImages:
        case kWatches:
        case kKeepAlive:
        case kBatch:
            ProcessWithReply(command, client, packet, length);
            break;
        case kGameData:
            SendGameData(client);
            break;
        case kDebugFile:
            SendDebugFile(client);
            break;
        case kSetBreakpoints:
            SetBreakpoints(packet, length);
            break;
        case kStep:
            Debug_Step(packet, length);
            break;
        case kPause:
            Debug_Pause(true);
            break;
        case kResume:
            Debug_Pause(false);
            break;
        case kRestart:
            Debug_Restart();
            break;
        case kQuit:
            g_Debugger.quitRequested = true;
            g_RunnerConsole->Output("Got Debugger quit command\n");
            break;
        default:
            g_RunnerConsole->Output("ProcessDebugPacket called with unknown command %d\n", static_cast<int>(command));
            break;
    }
}
