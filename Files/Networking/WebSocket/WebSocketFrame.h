#pragma once
// WebSocket frames (RFC 6455): the writer, the header reader shared by the
// client and the server side, and the upgrade's accept value.
#include <cstdint>
#include <string>

constexpr uint8_t WS_OPCODE_CONTINUATION = 0;
constexpr uint8_t WS_OPCODE_TEXT = 1;
constexpr uint8_t WS_OPCODE_BINARY = 2;
constexpr uint8_t WS_OPCODE_CLOSE = 8;
constexpr uint8_t WS_OPCODE_PING = 9;
constexpr uint8_t WS_OPCODE_PONG = 10;

// A frame's payload, and a message assembled from fragments, are capped so
// that a peer announcing a huge frame cannot make the runner hold it.
constexpr uint64_t WS_MESSAGE_LIMIT = 16 * 1024 * 1024;
// The most payload a control frame may carry; a pong echoes at most this
// much of its ping.
constexpr int64_t WS_CONTROL_PAYLOAD_LIMIT = 125;

// Writes one final text (0x81) or binary (0x82) frame. When inOutSize is too
// small it is set to the size needed and false is answered, nothing written.
// Masked frames carry a fresh unpredictable key.
bool WebSocket_BuildFrame(uint8_t* destination, int64_t* inOutSize, const void* data, int64_t length, bool masked,
                          bool text);
// The same with byte 0 given (FIN and opcode), for control frames.
bool WebSocket_BuildFrameWithHeader(uint8_t* destination, int64_t* inOutSize, const void* data, int64_t length,
                                    bool masked, uint8_t byte0);

struct WebSocketFrameHeader {
    uint8_t byte0 = 0;
    bool fin = false;
    uint8_t opcode = 0;
    bool masked = false;
    uint8_t key[4] = {};
    uint64_t payloadLength = 0;
    int64_t headerSize = 0;
};
// Reads a frame header from [data, data + available): 1 whole header read,
// 0 more bytes needed, -1 a payload over WS_MESSAGE_LIMIT.
int WebSocket_ReadFrameHeader(const uint8_t* data, int64_t available, WebSocketFrameHeader* header);
// XORs a masked payload with its key, in place.
void WebSocket_Unmask(uint8_t* payload, uint64_t length, const uint8_t (&key)[4]);
// The Sec-WebSocket-Accept value for a Sec-WebSocket-Key.
std::string WebSocket_AcceptValue(const std::string& key);
// Unpredictable bytes (getrandom).
void WebSocket_RandomBytes(void* out, size_t length);
