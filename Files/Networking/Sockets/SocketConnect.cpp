// Connecting a script's socket: the address, the descriptor's connect, and
// the client side of the framed handshake, synchronously (pumping every
// server while it waits, so a game can connect to its own server) or in the
// background, finished by the per-frame network step.
#include <cinttypes>
#include <cstring>
#include <string>

#include <poll.h>

#include "Files/Base/Console.h"
#include "Files/Networking/QXTProtocol.h"
#include "Files/Networking/SocketTable.h"
#include "Files/Networking/Sockets/NetworkSettings.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Networking/WebSocketLayer.h"
#include "Files/Support/Linux/Timing.h"

namespace {

bool StepExpired(const zzSocket* socket, int64_t now) {
    // The clock counts microseconds and the setting milliseconds: 50,000 becomes 50,000,000. The
    // cast keeps settings above 2,147,483 from overflowing 32 bits.
    return now - socket->m_HandshakeStepStart > static_cast<int64_t>(g_network_connect_timeout) * 1000;
}

// Waits for `size` bytes of a handshake message: 1 still waiting, 0 failed
// (short), 2 read into out.
int ReadHandshakeMessage(zzSocket* socket, uint8_t* out, int32_t size) {
    if (Socket_IsWebSocketKind(socket->m_Kind)) {
        // One whole WebSocket message, which must be exactly the message.
        const uint8_t* data = nullptr;
        int64_t length = 0;
        bool text = false;
        if (!WebSocket_NextMessage(socket, &data, &length, &text)) return 1;
        if (length != size) return 0;
        std::memcpy(out, data, static_cast<size_t>(size));
        return 2;
    }
    // Nothing is read until the whole message is there. A partial one stays in the system's
    // buffer, so no half-read state has to survive between calls.
    if (socket->BytesAvailable() < size) return 1;
    return socket->Recv(out, static_cast<size_t>(size), 0) == size ? 2 : 0;
}

int HandshakeStepTimedOut(zzSocket* socket, int step, int64_t now) {
    g_RunnerConsole->Output("Socket(%d): Handshake step %d timed out (start=%" PRId64 ", now=%" PRId64 ").\n",
                            socket->m_Id, step, socket->m_HandshakeStepStart, now);
    // The 0 is the handshake's "failed" value, which lets callers return this call directly.
    return 0;
}

}  // namespace

// 0 failed, 1 in progress, 2 done.
int ProcessQXTHandshake(zzSocket* socket) {
    const int64_t now = Timing_Time();
    // Each call does at most one step and returns without waiting, so the caller must keep calling
    // while it gets 1. The step goes from 0 to 1 to 3.
    switch (socket->m_HandshakeStep) {
    case 0:
        socket->m_HandshakeStepStart = now;
        if (!socket->m_HandshakeWantedCopy) {
            g_RunnerConsole->Output("ProcessQXTHandshake shouldn't happen %d\n", socket->m_Id);
            return 2;
        }
        g_RunnerConsole->Output("Starting QXT handshake for socket(%d) at t=%" PRId64 "\n", socket->m_Id, now);
        socket->m_HandshakeStep = 1;
        return 1;
    case 1: {
        uint8_t greeting[QXT_GREETING_SIZE];
        const int got = ReadHandshakeMessage(socket, greeting, QXT_GREETING_SIZE);
        // Time is checked only while the message is missing, so a greeting that has arrived is
        // accepted even after the limit.
        if (got == 1) return StepExpired(socket, now) ? HandshakeStepTimedOut(socket, 1, now) : 1;
        if (got == 0 || std::memcmp(greeting, QXT_GREETING, QXT_GREETING_SIZE) != 0) {
            g_RunnerConsole->Output("Socket(%d): Handshake step 1 failed (format mismatch).\n", socket->m_Id);
            return 0;
        }
        uint8_t login[QXT_LOGIN_SIZE];
        // The login is two identifying words, its own size and a zero word, at offsets 0, 4, 8 and
        // 12.
        QXT_WriteWord(login, QXT_CLIENT_WORD_1);
        QXT_WriteWord(login + 4, QXT_CLIENT_WORD_2);
        QXT_WriteWord(login + 8, QXT_LOGIN_SIZE);
        QXT_WriteWord(login + 12, 0);
        const long sent = Socket_IsWebSocketKind(socket->m_Kind) ? socket->SendWebSocket(login, sizeof login, false, false)
                                                                 : socket->Send(login, sizeof login);
        if (sent != static_cast<long>(sizeof login)) {
            g_RunnerConsole->Output("Socket(%d): Handshake step 1 failed (format mismatch).\n", socket->m_Id);
            return 0;
        }
        g_RunnerConsole->Output("Socket(%d): Handshake step 1 completed.\n", socket->m_Id);
        // Restarting the clock gives the server's answer a full time limit of its own, however
        // long the greeting took.
        socket->m_HandshakeStepStart = now;
        socket->m_HandshakeStep = 3;
        return 1;
    }
    case 3: {
        uint8_t accept[QXT_ACCEPT_SIZE];
        const int got = ReadHandshakeMessage(socket, accept, QXT_ACCEPT_SIZE);
        // The messages call this wait step 2, although the stored step is 3.
        if (got == 1) return StepExpired(socket, now) ? HandshakeStepTimedOut(socket, 2, now) : 1;
        // After a failed read the buffer holds nothing usable, so the words become 0 and take the
        // mismatch path below.
        const uint32_t word1 = got == 2 ? QXT_ReadWord(accept) : 0;
        const uint32_t word2 = got == 2 ? QXT_ReadWord(accept + 4) : 0;
        const uint32_t size = got == 2 ? QXT_ReadWord(accept + 8) : 0;
        if (word1 == QXT_SERVER_WORD_1 && word2 == QXT_SERVER_WORD_2 && size == QXT_ACCEPT_SIZE) {
            g_RunnerConsole->Output("ProcessQXTHandshakeData2 returning true %d\n", socket->m_Id);
            g_RunnerConsole->Output("Socket(%d): Handshake completed.\n", socket->m_Id);
            return 2;
        }
        g_RunnerConsole->Output("ProcessQXTHandshakeData2 failed SIG1 %d SIG2 %d Size %d\n", static_cast<int>(word1),
                                static_cast<int>(word2), static_cast<int>(size));
        g_RunnerConsole->Output("Socket(%d): Handshake step 2 failed (format mismatch).\n", socket->m_Id);
        return 0;
    }
    default: return 1;
    }
}

// Returns 0 when connected or, with background connects on, when merely started. Failures are
// negative.
int zzSocket::Connect(const char* host, int32_t port, bool handshake) {
    std::string urlHost;
    if (Socket_IsWebSocketKind(m_Kind)) {
        // The port may be replaced here, and host then points into urlHost, which is declared
        // outside this block so that the text lives until ConnectWrap has used it.
        if (!WebSocket_PrepareUrl(this, host, port, &urlHost, &port)) return -1;
        host = urlHost.c_str();
    }
    m_HandshakeWanted = handshake;
    m_HandshakeWantedCopy = handshake;
    m_ConnectStart = Timing_Time();
    const int rc = ConnectWrap(this, host, port);
    if (rc != 0) {
        g_RunnerConsole->Output("Socket ConnectWrap failed error:%d\n", rc);
        // Resolver codes may be positive, so they are turned into -1 and a caller can test for a
        // negative result.
        return rc < 0 ? rc : -1;
    }
    if (g_network_async_connect) {
        g_RunnerConsole->Output("ConnectWrap with g_network_async_connect setting handshake state to %d %d\n",
                                handshake ? 1 : 0, m_Id);
        // No handshake step has run yet. m_HandshakeWanted stays set to tell the later background
        // steps that one is due.
        return 0;
    }
    // The handshake's messages travel inside WebSocket messages, so the upgrade has to be finished
    // before the first step.
    if (Socket_IsWebSocketKind(m_Kind) && !WebSocket_WaitUpgrade(this)) {
        Close();
        return -1;
    }
    if (m_HandshakeWanted) {
        m_HandshakeStep = 0;
        // Each waiting step fails after g_network_connect_timeout, which bounds the loop: with the
        // default of 50,000 the two waits add up to about 100 seconds.
        for (;;) {
            const int step = ProcessQXTHandshake(this);
            if (step == 2) break;
            if (step == 0) {
                WebSocket_Discard(this);
                Close();
                return -1;
            }
            Network_ProcessServers();
            // Waits a little for the server's answer rather than spinning.
            pollfd entry{m_Descriptor, POLLIN, 0};
            // Returns early when bytes arrive and after 1 ms at the latest, so the servers above
            // are served again soon.
            poll(&entry, 1, 1);
        }
    }
    g_RunnerConsole->Output("Socket(%d): Synchronous connection completed\n", m_Descriptor);
    return 0;
}
