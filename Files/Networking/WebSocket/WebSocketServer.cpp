// The server end of WebSocket connections: the upgrade request of a client
// a kind-6 server accepted, and the frames it sends afterwards.
#include <cstring>
#include <string>

#include <sys/socket.h>

#include "Files/Base/Console.h"
#include "Files/Networking/QXTProtocol.h"
#include "Files/Networking/SocketTable.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Networking/WebSocket/WebSocketFrame.h"
#include "Files/Networking/WebSocketLayer.h"
#include "Files/Networking/zzServer.h"

namespace {

// Always false, so that a failed check can log its reason and leave the upgrade in one return
// statement.
bool Refuse(const zzSocket* client, const char* reason) {
    g_RunnerConsole->Output("Socket(%d): WS handshake failed (%s).\n", client->m_Id, reason);
    return false;
}

// The first line of a request that is not an upgrade, as printable bytes;
// the rest may carry cookies or credentials and is not logged.
void LogFirstLine(const uint8_t* data, int32_t length) {
    std::string text = "Request data:";
    // Stops at the first line break or after 256 bytes, whichever comes first, so a peer cannot
    // flood the log with one endless line.
    for (int32_t i = 0; i < length && data[i] != '\r' && data[i] != '\n' && i < 256; ++i) {
        char byte[8];
        if (data[i] < 0x20 || data[i] > 0x7F)
            std::snprintf(byte, sizeof byte, " %02x", data[i]);
        else
            std::snprintf(byte, sizeof byte, " %c", data[i]);
        text += byte;
    }
    g_RunnerConsole->Output("%s\n", text.c_str());
}

}  // namespace

// Only reads the request, answers it and sets the client's next state. On false the client is left
// as it was, and zzServer::HandlePacket removes and frees it.
bool WebSocket_ServerUpgrade(zzServer* server, zzSocket* client, const uint8_t* data, int32_t length) {
    if (length < 4 || std::memcmp(data, "GET", 3) != 0) {
        Refuse(client, "first packet isn't a HTTP request");
        LogFirstLine(data, length);
        return false;
    }
    const std::string request(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    std::string key;
    bool haveKey = false;
    bool haveConnection = false;
    bool haveUpgrade = false;
    size_t at = 0;
    while (at < request.size()) {
        size_t end = request.find_first_of("\r\n", at);
        if (end == std::string::npos) end = request.size();
        const std::string line = request.substr(at, end - at);
        // Only one character of the line break is stepped over. For "\r\n" the next round
        // therefore sees an empty line, which has no colon and is skipped.
        at = end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = line.substr(0, colon);
        // Skips the colon and the one space after it: "Upgrade: websocket" gives "websocket". The
        // size test keeps substr from throwing on a line that ends at its colon.
        const std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : std::string();
        if (name == "Sec-WebSocket-Key") {
            key = value;
            haveKey = true;
        } else if (name == "Connection") {
            // Searched for anywhere in the value, since browsers may send a list such as
            // "keep-alive, Upgrade".
            if (value.find("Upgrade") == std::string::npos)
                return Refuse(client, "'Connection' does not contain 'Upgrade'");
            haveConnection = true;
        } else if (name == "Upgrade") {
            if (value.rfind("websocket", 0) != 0) return Refuse(client, "'Upgrade' is not 'websocket'");
            haveUpgrade = true;
        }
    }
    if (!haveKey) return Refuse(client, "'Sec-WebSocket-Key' was not sent");
    if (!haveConnection) return Refuse(client, "'Connection' was not sent");
    if (!haveUpgrade) return Refuse(client, "'Upgrade' was not sent");
    const std::string response =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
        WebSocket_AcceptValue(key) + "\r\n\r\n";
    // The answer goes out as plain HTTP through Send; only what follows it is wrapped in WebSocket
    // frames.
    client->Send(response.data(), response.size());
    g_RunnerConsole->Output("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n", client->m_Id);
    // A raw server has no login, so the upgrade completes the connection and its event is posted
    // now. Otherwise the greeting goes out in a binary frame and the event waits until CheckLogin
    // accepts the client.
    if (server->m_Raw) {
        client->m_State = CLIENT_STATE_CONNECTED;
        Network_PostConnectEvent(server->m_Id, client->m_Id, client->m_Port, client->m_OtherPort, client->m_IP, true);
    } else {
        client->m_State = CLIENT_STATE_AWAIT_LOGIN;
        client->SendWebSocket(QXT_GREETING, QXT_GREETING_SIZE, false, false);
    }
    return true;
}

// The data must not lie in this client's own buffers, because handling a packet can free the
// client while the loop still reads from it. ProcessServerFrames passes a local copy for that
// reason.
void zzSocket::HandleServerMessage(zzServer* server, const uint8_t* data, int64_t length, bool text) {
    const uint8_t* cursor = data;
    const uint8_t* end = data + length;
    QXTPacket packet;
    while (UnpackQXT(cursor, end, &packet)) {
        server->HandlePacket(this, packet.data, packet.length, text ? 2 : 1);
        // A login that failed freed this client (and its buffers).
        if (!server->HasClient(this)) return;
    }
}

void zzSocket::ProcessServerFrames(zzServer* server, const uint8_t* data, int32_t length) {
    // The 14 is the longest possible frame header: 2 bytes, 8 of extended length and 4 of mask
    // key. A frame with the largest payload allowed therefore still fits.
    if (m_WsPartial.size() + static_cast<size_t>(length) > WS_MESSAGE_LIMIT + 14) {
        DropOverLimit();
        return;
    }
    m_WsPartial.insert(m_WsPartial.end(), data, data + length);
    // Offset of the first unhandled byte in m_WsPartial. Wherever the handled front is erased
    // inside the loop, it must go back to 0.
    size_t at = 0;
    // Handling a message may free this client; what it needs is copied first.
    bool stop = false;
    while (!stop) {
        WebSocketFrameHeader header;
        const int read = WebSocket_ReadFrameHeader(m_WsPartial.data() + at, static_cast<int64_t>(m_WsPartial.size() - at),
                                                   &header);
        if (read < 0) {
            DropOverLimit();
            return;
        }
        // An incomplete frame stays in the buffer as it came and its header is read again when
        // more bytes arrive. Since a result of 1 means the whole header is present, the
        // subtraction cannot wrap below zero.
        if (read == 0 || m_WsPartial.size() - at - static_cast<size_t>(header.headerSize) < header.payloadLength) break;
        uint8_t* payload = m_WsPartial.data() + at + header.headerSize;
        const int64_t size = static_cast<int64_t>(header.payloadLength);
        // Done in place and only on a whole frame that is stepped over right after, so no payload
        // is unmasked twice, which would scramble it again.
        if (header.masked) WebSocket_Unmask(payload, header.payloadLength, header.key);
        at += static_cast<size_t>(header.headerSize + size);
        // Continuation and control frames leave m_WsText alone, so a fragmented message keeps the
        // type its first frame announced.
        if (header.opcode == WS_OPCODE_TEXT) m_WsText = true;
        if (header.opcode == WS_OPCODE_BINARY) m_WsText = false;
        switch (header.opcode) {
        case WS_OPCODE_TEXT:
        case WS_OPCODE_BINARY:
        case WS_OPCODE_CONTINUATION: {
            if (header.fin && header.opcode != WS_OPCODE_CONTINUATION) {
                m_WsAssembly.clear();
                // Copied out and erased from the buffer before handling, because the handler may
                // free this client together with m_WsPartial. After it returns, HasClient decides
                // whether members may be touched again.
                const std::vector<uint8_t> message(payload, payload + size);
                m_WsPartial.erase(m_WsPartial.begin(), m_WsPartial.begin() + static_cast<long>(at));
                at = 0;
                HandleServerMessage(server, message.data(), size, m_WsText);
                if (!server->HasClient(this)) return;
                continue;
            }
            // A new text or binary frame starts a new message, so fragments of an unfinished one
            // are dropped.
            if (header.opcode != WS_OPCODE_CONTINUATION) m_WsAssembly.clear();
            // Each fragment has passed the header reader's limit by itself; this bounds their sum.
            // Two fragments of 10 MiB each fail here at the second.
            if (m_WsAssembly.size() + header.payloadLength > WS_MESSAGE_LIMIT) {
                DropOverLimit();
                return;
            }
            m_WsAssembly.insert(m_WsAssembly.end(), payload, payload + size);
            if (!header.fin) break;
            const std::vector<uint8_t> message = std::move(m_WsAssembly);
            // A moved-from vector has no specified contents, so it is cleared explicitly before
            // the next message is assembled.
            m_WsAssembly.clear();
            m_WsPartial.erase(m_WsPartial.begin(), m_WsPartial.begin() + static_cast<long>(at));
            at = 0;
            HandleServerMessage(server, message.data(), static_cast<int64_t>(message.size()), m_WsText);
            if (!server->HasClient(this)) return;
            break;
        }
        case WS_OPCODE_CLOSE:
            // The close code is optional and big-endian: the bytes 0x03 0xE8 are logged as 1000.
            if (size < 2)
                g_RunnerConsole->Output("Socket(%d): Connection closed, no error.\n", m_Id);
            else
                g_RunnerConsole->Output("Socket(%d): Connection closed, error code %d.\n", m_Id,
                                        payload[0] << 8 | payload[1]);
            // Bytes after a close frame are discarded. Returning here skips the erase at the end,
            // whose offset no longer fits the emptied buffer.
            m_WsPartial.clear();
            return;
        case WS_OPCODE_PING: {
            // The pong carries the ping's payload, as clients that match
            // their pings expect (unmasked: this is the server side).
            uint8_t pong[2 + WS_CONTROL_PAYLOAD_LIMIT];
            // A payload capped at 125 bytes always takes the 2-byte unmasked header, so the frame
            // fits the array and the build cannot fail.
            int64_t pongSize = sizeof pong;
            // The upper four bits of the ping's first byte are kept and only the opcode is
            // replaced: 0x89 is answered with 0x8A. A ping between two fragments leaves the
            // assembly untouched.
            WebSocket_BuildFrameWithHeader(pong, &pongSize, payload,
                                           size < WS_CONTROL_PAYLOAD_LIMIT ? size : WS_CONTROL_PAYLOAD_LIMIT, false,
                                           static_cast<uint8_t>((header.byte0 & 0xF0) | WS_OPCODE_PONG));
            Send(pong, static_cast<size_t>(pongSize));
            break;
        }
        case WS_OPCODE_PONG: break;
        default:
            g_RunnerConsole->Output("Socket(%d): Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", m_Id,
                                    header.opcode, header.byte0, static_cast<int>(size));
            stop = true;
            // Everything received so far is given up, and the erase below empties the buffer.
            at = m_WsPartial.size();
            break;
        }
    }
    m_WsPartial.erase(m_WsPartial.begin(), m_WsPartial.begin() + static_cast<long>(at));
}

// Clears the buffers the frame loop points into, so its callers return at once. The descriptor is
// shut down but not closed, which leaves the client object alive for the code still running on it.
void zzSocket::DropOverLimit() {
    g_RunnerConsole->Output("Socket(%d): WebSocket message over %d bytes, closing the connection.\n", m_Id,
                            static_cast<int>(WS_MESSAGE_LIMIT));
    m_WsPartial.clear();
    m_WsAssembly.clear();
    // The server sees the end of the stream at its next poll and frees the
    // client with its disconnect event.
    if (m_Descriptor >= 0) shutdown(m_Descriptor, SHUT_RDWR);
}
