// The socket side of WebSocket clients: the URL of a connect, the client
// made over the connected descriptor, its upgrade, and messages in and out.
#include <cstring>
#include <stdexcept>

#include "Files/Base/Console.h"
#include "Files/Networking/SocketTable.h"
#include "Files/Networking/Sockets/NetworkSettings.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Networking/QXTProtocol.h"
#include "Files/Networking/WebSocket/WebSocketClient.h"
#include "Files/Networking/WebSocket/WebSocketFrame.h"
#include "Files/Networking/WebSocketLayer.h"
#include "Files/Support/Linux/Timing.h"

// A null url is parsed as empty text, which the parser refuses, so it ends in the same logged
// failure as a malformed one. On failure neither the outputs nor m_pUrl change. On success both
// outputs are read after the corrections below, so they match the stored record.
bool WebSocket_PrepareUrl(zzSocket* socket, const char* url, int32_t port, std::string* host, int32_t* portOut) {
    const std::string text = url != nullptr ? url : "";
    WebSocketUrl parsed;
    try {
        parsed = WebSocketUrl_Parse(text, socket->m_Kind == eSocketType_wss);
    } catch (const std::runtime_error&) {
        g_RunnerConsole->Output("Unable to parse WebSocket URL '%s'\n", text.c_str());
        return false;
    }
    if (socket->m_Kind == eSocketType_wss && !parsed.secure) {
        g_RunnerConsole->Output("Socket type is eSocketType_wss, but URL (%s) is insecure - upgrading to wss://\n",
                                text.c_str());
        parsed.secure = 1;
        if (parsed.port == 80) parsed.port = 443;
    }
    // A nonzero port argument wins over the URL's. It has to come after the change from 80 to 443,
    // so that an explicit 80 passed here stays 80 even for wss.
    if (port != 0) parsed.port = static_cast<uint16_t>(port);
    delete socket->m_pUrl;
    socket->m_pUrl = new WebSocketUrl(parsed);
    *host = parsed.host;
    *portOut = parsed.port;
    return true;
}

// Needs the URL record that WebSocket_PrepareUrl stores. Discarding first means a repeated call
// starts the upgrade afresh instead of leaking the earlier client.
bool WebSocket_Start(zzSocket* socket) {
    WebSocket_Discard(socket);
    if (socket->m_pUrl == nullptr) return false;
    RawWebSocketClient::Stream* stream = nullptr;
    if (socket->m_pUrl->secure)
        stream = new RawWebSocketClientSSLStream(socket, socket->m_pUrl->host);
    else
        stream = new RawWebSocketClientPlaintextStream(socket);
    socket->m_pWebSocket =
        new RawWebSocketClient(socket->m_Id, *socket->m_pUrl, stream, socket->m_WebSocketProtocol);
    socket->m_UpgradePending = true;
    return true;
}

bool WebSocket_WaitUpgrade(zzSocket* socket) {
    if (!WebSocket_Start(socket)) return false;
    g_RunnerConsole->Output("Socket(%d): Waiting for synchronous connection to %s to complete...\n", socket->m_Id,
                            socket->m_pUrl->host.c_str());
    // Widened before multiplying, so a long time-out cannot overflow 32 bits. The limit counts
    // from m_ConnectStart, so time that passed before this call is used up as well.
    const int64_t limit = static_cast<int64_t>(g_network_connect_timeout) * 1000;
    int result = 0;
    while (result == 0 && Timing_Time() - socket->m_ConnectStart <= limit) {
        // Waiting in slices of 50 ms lets the servers run in between; a server in this same
        // process can then answer the very upgrade being waited for.
        result = socket->m_pWebSocket->Wait(50);
        if (result == 0) Network_ProcessServers();
    }
    socket->m_UpgradePending = false;
    if (result == 1) return true;
    if (result == 0)
        g_RunnerConsole->Output("Socket(%d): WebSocket connection timed out\n", socket->m_Id);
    WebSocket_Discard(socket);
    return false;
}

// The first step also makes the client. DoHandshake's results are renumbered on the way out: its 1
// (done) becomes 2, its 2 (failed) becomes 0 and its 0 (in progress) becomes 1.
int WebSocket_UpgradeStep(zzSocket* socket) {
    if (socket->m_pWebSocket == nullptr && !WebSocket_Start(socket)) return 0;
    switch (socket->m_pWebSocket->DoHandshake()) {
    case 1: return 2;
    case 2: return 0;
    default: return 1;
    }
}

void WebSocket_Discard(zzSocket* socket) {
    delete socket->m_pWebSocket;
    socket->m_pWebSocket = nullptr;
}

bool WebSocket_NextMessage(zzSocket* socket, const uint8_t** data, int64_t* length, bool* text) {
    if (socket->m_pWebSocket == nullptr) return false;
    return socket->m_pWebSocket->ReceiveMessage(data, length, text);
}

// Success answers the caller's own length, without the headers added here: 10 bytes sent with
// framed set still answer 10. Every failure is -1.
int zzSocket::SendWebSocket(const void* data, int32_t length, bool framed, bool text) {
    if (m_pServer == nullptr && m_pWebSocket == nullptr) return -1;
    if (length < 0) return -1;
    const uint8_t* payload = static_cast<const uint8_t*>(data);
    int64_t payloadLength = length;
    std::vector<uint8_t> withHeader;
    if (framed) {
        withHeader.resize(static_cast<size_t>(length) + QXT_HEADER_SIZE);
        QXT_WriteHeader(withHeader.data(), static_cast<uint32_t>(length));
        if (length > 0) std::memcpy(withHeader.data() + QXT_HEADER_SIZE, data, static_cast<size_t>(length));
        payload = withHeader.data();
        payloadLength = static_cast<int64_t>(withHeader.size());
    }
    if (m_pWebSocket != nullptr) return m_pWebSocket->Send(payload, payloadLength, text) ? length : -1;
    int64_t size = m_SendScratch.capacity;
    // The first attempt doubles as a measurement. If the scratch buffer is too small, size comes
    // back as the bytes needed, the buffer grows to that and the frame is built again.
    if (!WebSocket_BuildFrame(m_SendScratch.data, &size, payload, payloadLength, false, text)) {
        if (!m_SendScratch.Reserve(size)) return -1;
        WebSocket_BuildFrame(m_SendScratch.data, &size, payload, payloadLength, false, text);
    }
    return Send(m_SendScratch.data, static_cast<size_t>(size)) == size ? length : -1;
}

void zzSocket::ProcessWebSocketMessages() {
    // Bounded, so a peer sending endless small messages cannot hold the frame.
    for (int guard = 0; guard < 4096; ++guard) {
        const uint8_t* data = nullptr;
        int64_t length = 0;
        bool text = false;
        if (!WebSocket_NextMessage(this, &data, &length, &text)) return;
        const int32_t messageType = text ? 2 : 1;
        if (m_Raw) {
            Deliver(static_cast<int32_t>(length), data, messageType);
            continue;
        }
        // One WebSocket message may hold several QXT packets; each is delivered separately with
        // the type of the message that carried it.
        const uint8_t* cursor = data;
        const uint8_t* end = data + length;
        QXTPacket packet;
        while (UnpackQXT(cursor, end, &packet)) Deliver(packet.length, packet.data, messageType);
    }
}
