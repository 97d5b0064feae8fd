#pragma once
// The framed packet format and the connection handshake of non-raw sockets.
// Every word is little-endian and unsigned 32-bit.
//
//   framed packet:  0xDEADC0DE, 12 (header size), payload length, payload
//   debugger packet: 0xBE11C0DE, 44, total size (header included), ...
//   greeting  (server -> client, 18 bytes): "QX:Kelvar-Connect" and a NUL
//   login     (client -> server, 16 bytes): id word 1, id word 2, 16, 0
//   acceptance (server -> client, 12 bytes): accept word 1, accept word 2, 12
//   refusal   (server -> client, 6 bytes): "QX:BYE"
#include <cstdint>
#include <cstring>

constexpr uint32_t QXT_PACKET_MAGIC = 0xDEADC0DEu;
constexpr uint32_t QXT_HEADER_SIZE = 12;
constexpr uint32_t QXT_DEBUG_MAGIC = 0xBE11C0DEu;
constexpr uint32_t QXT_DEBUG_WORD = 44;

constexpr char QXT_GREETING[] = "QX:Kelvar-Connect";  // sent with its NUL
constexpr int32_t QXT_GREETING_SIZE = sizeof QXT_GREETING;
constexpr char QXT_REFUSAL[] = "QX:BYE";  // sent without its NUL
constexpr int32_t QXT_REFUSAL_SIZE = sizeof QXT_REFUSAL - 1;

// Fixed words that only prove the peer speaks this protocol.
constexpr uint32_t QXT_CLIENT_WORD_1 = 0xCAFEBABEu;
constexpr uint32_t QXT_CLIENT_WORD_2 = 0xDEADB00Bu;
constexpr uint32_t QXT_LOGIN_SIZE = 16;
constexpr uint32_t QXT_SERVER_WORD_1 = 0xDEAFBEADu;
constexpr uint32_t QXT_SERVER_WORD_2 = 0xF00DBEEBu;
constexpr uint32_t QXT_ACCEPT_SIZE = 12;

inline uint32_t QXT_ReadWord(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline void QXT_WriteWord(uint8_t* bytes, uint32_t word) {
    bytes[0] = static_cast<uint8_t>(word);
    bytes[1] = static_cast<uint8_t>(word >> 8);
    bytes[2] = static_cast<uint8_t>(word >> 16);
    bytes[3] = static_cast<uint8_t>(word >> 24);
}

inline void QXT_WriteHeader(uint8_t* bytes, uint32_t payloadLength) {
    QXT_WriteWord(bytes, QXT_PACKET_MAGIC);
    QXT_WriteWord(bytes + 4, QXT_HEADER_SIZE);
    QXT_WriteWord(bytes + 8, payloadLength);
}

// True when the bytes begin with a whole framed header's two fixed words.
inline bool QXT_IsPacketHeader(const uint8_t* bytes, int64_t length) {
    return length >= QXT_HEADER_SIZE && QXT_ReadWord(bytes) == QXT_PACKET_MAGIC &&
           QXT_ReadWord(bytes + 4) == QXT_HEADER_SIZE;
}
