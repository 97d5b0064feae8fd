// The receive paths: bytes read from a stream or datagrams received are cut
// into packets and handed to the owning server or to the scripts.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Networking/ReliableUdp.h"
#include "Files/Networking/SocketTable.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Networking/zzServer.h"
#include "Files/Option/Options.h"

void Net_HexDump(const char* prefix, const uint8_t* data, int32_t length) {
    g_RunnerConsole->Output("%s", prefix);
    for (int32_t line = 0; line < length; line += 16) {
        char text[16 * 3 + 16 * 3 + 32];
        int used = std::snprintf(text, sizeof text, "%08x :: ", line);
        const int32_t end = line + 16 < length ? line + 16 : length;
        for (int32_t i = line; i < end; ++i) used += std::snprintf(text + used, sizeof text - used, " %02x", data[i]);
        used += std::snprintf(text + used, sizeof text - used, "\t");
        for (int32_t i = line; i < end; ++i)
            used += std::snprintf(text + used, sizeof text - used, " %c", std::isalnum(data[i]) ? data[i] : '.');
        g_RunnerConsole->Output("%s\n", text);
    }
}

int32_t zzSocket::ReadStream(int32_t available) {
    int64_t held = 0;
    while (BytesAvailable() > 0) {
        const int32_t reported = BytesAvailable();
        if (reported > m_Receive.capacity - held && !m_Receive.Reserve(held + reported + 16384)) break;
        const int64_t room = m_Receive.capacity - held;
        const int64_t want = available < room ? available : room;
        if (want <= 0) break;
        const long got = Recv(m_Receive.data + held, static_cast<size_t>(want), 0);
        if (got <= 0) break;
        held += got;
        if (got == available) break;
    }
    return static_cast<int32_t>(held);
}

bool zzSocket::ProcessStream(zzServer* server) {
    // A WebSocket client's messages arrive through its WebSocket layer.
    if (Socket_IsWebSocketKind(m_Kind) && m_pServer == nullptr) {
        ProcessWebSocketMessages();
        return true;
    }
    const int32_t available = BytesAvailable();
    if (available <= 0) return false;
    const int32_t read = ReadStream(available);
    if (read <= 0) return false;
    if (server != nullptr && Socket_IsWebSocketKind(m_Kind) && m_State != CLIENT_STATE_AWAIT_UPGRADE) {
        ProcessServerFrames(server, m_Receive.data, read);
        return true;
    }
    const uint8_t* cursor = m_Receive.data;
    const uint8_t* end = m_Receive.data + read;
    QXTPacket packet;
    while (UnpackQXT(cursor, end, &packet)) {
        if (server != nullptr)
            server->HandlePacket(this, packet.data, packet.length, 0);
        else
            Deliver(packet.length, packet.data, 0);
        // A login that failed freed this client (and its buffers).
        if (server != nullptr && !server->HasClient(this)) break;
    }
    return true;
}

void zzSocket::ProcessDatagrams() {
    if (!Socket_IsDatagramKind(m_Kind)) return;
    // Bounded, so a flood cannot hold the frame. Each datagram's size is
    // peeked first: an idle socket costs one call, an empty datagram (which
    // the byte count would not show) is read rather than left blocking the
    // ones behind it, and a large one finds room before it is taken.
    for (int32_t guard = 0; guard < 4096; ++guard) {
        if (m_Receive.capacity == 0 && !m_Receive.Reserve(32 * 1024)) return;
        const long size = RecvFrom(m_Receive.data, static_cast<size_t>(m_Receive.capacity),
                                   MSG_DONTWAIT | MSG_PEEK | MSG_TRUNC, nullptr, nullptr);
        if (size < 0) break;
        while (size > m_Receive.capacity)
            if (!m_Receive.Reserve(m_Receive.capacity + 32 * 1024)) return;
        const char* ip = nullptr;
        int32_t port = 0;
        const long got = RecvFrom(m_Receive.data, static_cast<size_t>(m_Receive.capacity), MSG_DONTWAIT, &ip, &port);
        if (got < 0) break;
        std::snprintf(m_IP, sizeof m_IP, "%s", ip);
        m_Port = port;
        m_OtherPort = port;
        if (got == 0) continue;
        const uint8_t* cursor = m_Receive.data;
        const uint8_t* end = m_Receive.data + got;
        if (m_ReliableUdp) {
            const uint8_t* payload = nullptr;
            int64_t payloadLength = 0;
            if (!RELY_Receive(this, m_Receive.data, got, m_IP, m_Port, &payload, &payloadLength)) continue;
            cursor = payload;
            end = payload + payloadLength;
        }
        QXTPacket packet;
        if (UnpackQXT(cursor, end, &packet))
            Deliver(packet.length, packet.data, 0);
        else
            g_RunnerConsole->Output("Got a UDP packet, but UnpackQXT() didn't like it, dropping!\n");
    }
}

void zzSocket::Deliver(int32_t length, const uint8_t* data, int32_t messageType) {
    if (g_NetworkDebug) Net_HexDump("RCV : ", data, length);
    const int32_t bufferIndex = Buffer_Create(length, BUFFER_FIXED, 1);
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (buffer == nullptr) return;
    if (length > 0) std::memcpy(buffer->m_pData, data, static_cast<size_t>(length));
    buffer->m_UsedSize = length;
    Network_PostDataEvent(m_Id, bufferIndex, length, messageType);
}
