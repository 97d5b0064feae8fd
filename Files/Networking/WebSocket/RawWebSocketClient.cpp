// RawWebSocketClient: the upgrade request, the check of the server's answer
// (status, then the accept value of our key), and the frames after it.
#include "Files/Networking/WebSocket/WebSocketClient.h"

#include <cctype>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Networking/WebSocket/WebSocketFrame.h"
#include "Files/Support/Linux/Timing.h"
#include "Files/Support/Support_Base64.h"

namespace {

// Bytes asked for in one read, and also the size past which ReadAnswer stops waiting for the rest
// of an answer.
constexpr int32_t READ_CHUNK = 64 * 1024;

// Searching backwards from position 0 can match at the very start only, so the rest of the text is
// not scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The value of a header (name compared without regard to case), or false.
bool HeaderValue(const std::string& block, const char* name, std::string* value) {
    const size_t nameLength = std::strlen(name);
    // The search starts at the end of the status line, so that line is not taken for a header. The
    // block must keep the line break after its last header, or that header is not seen.
    size_t line = block.find("\r\n");
    while (line != std::string::npos && line + 2 < block.size()) {
        const size_t start = line + 2;
        const size_t end = block.find("\r\n", start);
        if (end == std::string::npos) break;
        // The colon must follow the name directly, so a longer header that begins with the same
        // letters does not match. The first matching header wins.
        if (end - start > nameLength && block[start + nameLength] == ':' &&
            strncasecmp(block.c_str() + start, name, nameLength) == 0) {
            size_t at = start + nameLength + 1;
            while (at < end && (block[at] == ' ' || block[at] == '\t')) ++at;
            size_t last = end;
            while (last > at && (block[last - 1] == ' ' || block[last - 1] == '\t')) --last;
            *value = block.substr(at, last - at);
            return true;
        }
        // The break that ends this line is also the one that starts the next.
        line = end;
    }
    return false;
}

}  // namespace

// Errors are folded into 0, so callers see a failed read and an ended stream alike.
int RawWebSocketClientPlaintextStream::Read(void* buffer, int32_t size) {
    const long got = m_Socket->Recv(buffer, static_cast<size_t>(size), 0);
    return got < 0 ? 0 : static_cast<int>(got);
}

bool RawWebSocketClientPlaintextStream::HasData() {
    if (m_Socket->BytesAvailable() > 0) return true;
    // A peer that closed shows no bytes but a readable end of stream, which
    // the next read reports as nothing.
    char probe;
    // Peeking leaves the byte for the real read. A negative result, such as nothing having arrived
    // yet, counts as no data.
    const long got = m_Socket->Recv(&probe, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0;
}

// A failed send becomes 0 bytes taken, which makes Flush keep its bytes for a later try.
int RawWebSocketClientPlaintextStream::Write(const void* data, int32_t length) {
    const long sent = m_Socket->Send(data, static_cast<size_t>(length));
    return sent < 0 ? 0 : static_cast<int>(sent);
}

// The client takes over the stream and deletes it in its destructor, so the caller must not delete
// it.
RawWebSocketClient::RawWebSocketClient(int32_t socketId, const WebSocketUrl& url, Stream* stream,
                                       const char* subProtocol)
    : m_SocketId(socketId), m_Secure(url.secure), m_Host(url.host), m_Port(url.port), m_Path(url.path),
      m_Stream(stream), m_SubProtocol(subProtocol) {}

RawWebSocketClient::~RawWebSocketClient() { delete m_Stream; }

// Returns 0 once the whole request is written and 2 on failure. The 16 random bytes encode to 24
// characters, which fit the key buffer with their terminator.
int RawWebSocketClient::SendRequest() {
    uint8_t nonce[16];
    WebSocket_RandomBytes(nonce, sizeof nonce);
    char key[32];
    Base64_Encode(nonce, sizeof nonce, key, sizeof key);
    // Kept for ReadAnswer, which compares the server's accept value with it; it must come from the
    // same key that is sent below.
    m_ExpectedAccept = WebSocket_AcceptValue(key);
    std::string request = "GET " + m_Path + " HTTP/1.1\r\n";
    // Port 80 alone is left out of the Host header; 443 is written even for a secure connection.
    request += m_Port == 80 ? "Host: " + m_Host + "\r\n" : "Host: " + m_Host + ":" + std::to_string(m_Port) + "\r\n";
    request += "User-Agent: Quoxel\r\n";
    request += "Upgrade: websocket\r\n";
    request += "Connection: Upgrade\r\n";
    request += std::string("Sec-WebSocket-Key: ") + key + "\r\n";
    request += "Sec-WebSocket-Version: 13\r\n";
    if (m_SubProtocol != nullptr) request += std::string("Sec-WebSocket-Protocol: ") + m_SubProtocol + "\r\n";
    request += "\r\n";
    const int written = m_Stream->Write(request.data(), static_cast<int32_t>(request.size()));
    // The request does not go through m_Output, so a partial write cannot be continued later and
    // fails the handshake.
    if (written != static_cast<int>(request.size())) return 2;
    m_RequestSent = true;
    return 0;
}

int RawWebSocketClient::ReadMore() {
    // The size of m_Input is just room; the bytes that count are the first m_Fill. Growing may
    // move the buffer, so pointers into it do not survive this call.
    if (static_cast<int64_t>(m_Input.size()) < m_Fill + READ_CHUNK) m_Input.resize(static_cast<size_t>(m_Fill + READ_CHUNK));
    const int got = m_Stream->Read(m_Input.data() + m_Fill, READ_CHUNK);
    if (got > 0) m_Fill += got;
    return got;
}

// Returns 0 to be called again for more bytes, 1 when upgraded and 2 when refused. The bytes
// gathered so far are searched afresh on each call, so a header block split over several reads is
// still found.
int RawWebSocketClient::ReadAnswer() {
    const int got = ReadMore();
    const std::string held(reinterpret_cast<const char*>(m_Input.data()), static_cast<size_t>(m_Fill));
    const size_t blockEnd = held.find("\r\n\r\n");
    if (blockEnd == std::string::npos) {
        // An answer whose header block never ends is refused once it is
        // larger than any real one.
        if (m_Fill > READ_CHUNK) return 2;
        return got > 0 ? 0 : 2;
    }
    // Two of the four end characters stay in the block, because HeaderValue needs a line break
    // after the last header.
    const std::string block = held.substr(0, blockEnd + 2);
    if (StartsWith(held, "HTTP/1.1 101")) {
        std::string accept;
        if (!HeaderValue(block, "Sec-WebSocket-Accept", &accept) || accept != m_ExpectedAccept) {
            g_RunnerConsole->Output("Socket(%d): WebSocket upgrade refused (Sec-WebSocket-Accept does not match).\n",
                                    m_SocketId);
            return 2;
        }
        // Bytes behind the blank line are already the first frames. With blockEnd at 150 and
        // m_Fill at 160, used is 154 and the 6 remaining bytes move to the front, where
        // ParseFrames expects a frame header.
        const int64_t used = static_cast<int64_t>(blockEnd + 4);
        std::memmove(m_Input.data(), m_Input.data() + used, static_cast<size_t>(m_Fill - used));
        m_Fill -= used;
        m_Upgraded = true;
        return 1;
    }
    // Any other status is a refusal, but its body is gathered first so that the server's
    // explanation can be printed.
    std::string lengthText;
    const size_t bodyStart = blockEnd + 4;
    const size_t bodyHeld = held.size() - bodyStart;
    if (HeaderValue(block, "Content-Length", &lengthText)) {
        // Text without leading digits gives 0, so the answer is then printed without waiting for a
        // body.
        const size_t bodyLength = static_cast<size_t>(std::strtoull(lengthText.c_str(), nullptr, 10));
        if (bodyHeld < bodyLength) {
            if (got <= 0 || m_Fill > READ_CHUNK) return 2;
            return 0;
        }
    } else if (got > 0 && m_Fill <= READ_CHUNK) {
        // Without a stated length the body runs until a read brings nothing or the size limit is
        // passed.
        return 0;
    }
    g_RunnerConsole->Output("Socket(%d): %s\n", m_SocketId, held.substr(0, held.find("\r\n")).c_str());
    const std::string body = held.substr(bodyStart);
    size_t at = 0;
    while (at < body.size()) {
        size_t end = body.find('\n', at);
        if (end == std::string::npos) end = body.size();
        g_RunnerConsole->Output("Socket(%d): %s\n", m_SocketId, body.substr(at, end - at).c_str());
        at = end + 1;
    }
    return 2;
}

// Moves the handshake on by one step and is meant to be called repeatedly: 0 is still under way, 1
// is done, 2 has failed. The flags make each call resume after the stages already finished.
int RawWebSocketClient::DoHandshake() {
    if (m_Upgraded) return 1;
    if (!m_StreamConnected) {
        const int step = m_Stream->Connect();
        if (step != 1) return step;
        m_StreamConnected = true;
    }
    if (!m_RequestSent && SendRequest() == 2) return 2;
    // ReadAnswer takes an empty read as a failure, so it must not run before the stream reports
    // something to read.
    if (!m_Stream->HasData()) return 0;
    return ReadAnswer();
}

int RawWebSocketClient::Wait(int32_t timeoutMs) {
    const int64_t start = Timing_Time();
    int result = DoHandshake();
    Timing_Sleep(50 * 1000, false);
    while (result == 0) {
        // A negative time-out waits without limit. Running out of time returns 0 and leaves the
        // handshake as it stands, so DoHandshake can still carry it on.
        if (timeoutMs >= 0 && Timing_Time() - start > static_cast<int64_t>(timeoutMs) * 1000) return 0;
        result = DoHandshake();
        if (result == 0) Timing_Sleep(50 * 1000, false);
    }
    return result;
}

void RawWebSocketClient::Queue(const void* data, int64_t length, uint8_t byte0) {
    int64_t size = 0;
    // The first call, without a destination, just reports the frame's size; the second writes the
    // frame into the room added at the end of m_Output.
    WebSocket_BuildFrameWithHeader(nullptr, &size, data, length, true, byte0);
    const size_t at = m_Output.size();
    m_Output.resize(at + static_cast<size_t>(size));
    WebSocket_BuildFrameWithHeader(m_Output.data() + at, &size, data, length, true, byte0);
}

void RawWebSocketClient::Flush() {
    while (!m_Output.empty()) {
        // The cap keeps the length within the stream's 32-bit argument; the loop sends what lies
        // beyond it.
        const int32_t chunk = m_Output.size() > (1u << 30) ? (1 << 30) : static_cast<int32_t>(m_Output.size());
        const int written = m_Stream->Write(m_Output.data(), chunk);
        // Whatever the stream did not take stays at the front of m_Output, so frames keep their
        // order, and the next Send or ReceiveMessage tries again.
        if (written <= 0) return;
        m_Output.erase(m_Output.begin(), m_Output.begin() + written);
    }
}

// True means the frame was queued, not that it has left. 0x81 and 0x82 are the final-fragment bit
// with the text or binary opcode.
bool RawWebSocketClient::Send(const void* data, int64_t length, bool text) {
    Queue(data, length, text ? 0x81 : 0x82);
    Flush();
    return true;
}

void RawWebSocketClient::CloseOverLimit() {
    g_RunnerConsole->Output("Socket(%d): WebSocket message over %d bytes, closing the connection.\n", m_SocketId,
                            static_cast<int>(WS_MESSAGE_LIMIT));
    m_Closed = true;
}

// Works through the held frames until one message is complete, and returns true for it. Later
// frames stay in m_Input for the next call, so m_Message is not overwritten before the caller has
// seen it.
bool RawWebSocketClient::ParseFrames() {
    int64_t at = 0;
    bool complete = false;
    while (!complete && !m_Closed) {
        WebSocketFrameHeader header;
        const int read = WebSocket_ReadFrameHeader(m_Input.data() + at, m_Fill - at, &header);
        if (read < 0) {
            CloseOverLimit();
            break;
        }
        // A frame is handled once all of its payload is held; until then it stays in m_Input
        // untouched.
        if (read == 0 || m_Fill - at - header.headerSize < static_cast<int64_t>(header.payloadLength)) break;
        uint8_t* payload = m_Input.data() + at + header.headerSize;
        const int64_t length = static_cast<int64_t>(header.payloadLength);
        // Unmasking works in place and a second pass would undo it, so it has to come after the
        // check that the frame is whole.
        if (header.masked) WebSocket_Unmask(payload, header.payloadLength, header.key);
        // A continuation frame leaves m_Text alone, so a fragmented message keeps the kind given
        // by its first frame.
        if (header.opcode == WS_OPCODE_TEXT) m_Text = true;
        if (header.opcode == WS_OPCODE_BINARY) m_Text = false;
        switch (header.opcode) {
        case WS_OPCODE_TEXT:
        case WS_OPCODE_BINARY:
        case WS_OPCODE_CONTINUATION:
            if (header.opcode != WS_OPCODE_CONTINUATION) m_Message.clear();
            // The limit applies to the message put together so far, so many small fragments cannot
            // add up past it.
            if (m_Message.size() + header.payloadLength > WS_MESSAGE_LIMIT) {
                CloseOverLimit();
                break;
            }
            m_Message.insert(m_Message.end(), payload, payload + length);
            // Without the final bit the loop goes on, and the part gathered stays in m_Message
            // across calls. Control frames may arrive in between without disturbing it.
            complete = header.fin;
            break;
        // The first two payload bytes are the code, high byte first: 0x03 and 0xE8 give 1000.
        case WS_OPCODE_CLOSE:
            if (length < 2)
                g_RunnerConsole->Output("WebSocket connection closed, no error.\n");
            else
                g_RunnerConsole->Output("WebSocket connection closed, error code %d.\n", payload[0] << 8 | payload[1]);
            m_Closed = true;
            break;
        case WS_OPCODE_PING:
            // Answered as a client must: masked, in order behind any bytes
            // still waiting to go out, and with the ping's own payload, which
            // peers such as python3-websockets match to their ping.
            Queue(payload, length < WS_CONTROL_PAYLOAD_LIMIT ? length : WS_CONTROL_PAYLOAD_LIMIT,
                  static_cast<uint8_t>((header.byte0 & 0xF0) | WS_OPCODE_PONG));
            // Queue has copied the payload by now, so the reply does not depend on m_Input, which
            // is shifted below.
            Flush();
            break;
        case WS_OPCODE_PONG: break;
        default:
            g_RunnerConsole->Output("Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", header.opcode,
                                    header.byte0, static_cast<int>(length));
            break;
        }
        at += header.headerSize + length;
    }
    // The handled frames are removed in one move at the end, since payload pointers and offsets in
    // the loop refer to the unshifted buffer.
    if (at > 0) {
        std::memmove(m_Input.data(), m_Input.data() + at, static_cast<size_t>(m_Fill - at));
        m_Fill -= at;
    }
    return complete;
}

// Returns one message per call, or false when none is complete. The data points into m_Message and
// stays valid until the next call, so a caller who needs it longer must copy it.
bool RawWebSocketClient::ReceiveMessage(const uint8_t** data, int64_t* length, bool* text) {
    if (!m_Upgraded) {
        g_RunnerConsole->Output("WARNING: RawWebSocketClient::ReceiveMessage() called before handshake completed\n");
        return false;
    }
    // Just a message already handed out is cleared; the fragments of an unfinished one must
    // survive until its last frame arrives.
    if (m_Delivered) {
        m_Message.clear();
        m_Delivered = false;
    }
    Flush();
    while (!m_Closed) {
        // Parsing comes before reading, because bytes left by the handshake or by an earlier call
        // may already hold a whole message.
        if (ParseFrames()) {
            m_Delivered = true;
            *data = m_Message.data();
            *length = static_cast<int64_t>(m_Message.size());
            *text = m_Text;
            return true;
        }
        if (m_Closed || !m_Stream->HasData()) return false;
        // The stream reported data, so a read that brings nothing is taken as the end of the
        // connection.
        if (ReadMore() <= 0) m_Closed = true;
    }
    return false;
}
