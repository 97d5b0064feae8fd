// The WebSocket frame writer and header reader, and the SHA-1 accept value
// both ends of the upgrade compute.
#include "Files/Networking/WebSocket/WebSocketFrame.h"

#include <cstring>

#include <sys/random.h>

#include "Files/Support/Support_Base64.h"
#include "Files/Support/Support_SHA1.h"
#include "Files/Support/Linux/Timing.h"

void WebSocket_RandomBytes(void* out, size_t length) {
    auto* bytes = static_cast<uint8_t*>(out);
    size_t filled = 0;
    // getrandom may hand back fewer bytes than asked for, so each round continues behind what is
    // already filled.
    while (filled < length) {
        const ssize_t got = getrandom(bytes + filled, length - filled, 0);
        if (got <= 0) break;
        filled += static_cast<size_t>(got);
    }
    // getrandom only fails before the kernel's pool is ready; the clock then
    // still gives keys that differ from frame to frame.
    for (; filled < length; ++filled) bytes[filled] = static_cast<uint8_t>(Timing_Time() >> (filled % 8 * 8));
}

bool WebSocket_BuildFrameWithHeader(uint8_t* destination, int64_t* inOutSize, const void* data, int64_t length,
                                    bool masked, uint8_t byte0) {
    // The payload length picks the header form: 125 bytes need 2, 126 need 4 and 65536 need 10. A
    // mask key adds 4, so a masked payload of 70000 bytes takes 14 + 70000.
    const int64_t header = (length < 126 ? 2 : length < 65536 ? 4 : 10) + (masked ? 4 : 0);
    if (*inOutSize < header + length) {
        *inOutSize = header + length;
        return false;
    }
    destination[0] = byte0;
    const uint8_t maskBit = masked ? 0x80 : 0;
    int64_t at = 2;
    if (length < 126) {
        destination[1] = static_cast<uint8_t>(maskBit | length);
    } else if (length < 65536) {
        // The value 126 says that a 16-bit big-endian length follows: 300 is written as 126, 0x01,
        // 0x2C. Likewise 127 below announces 64 bits.
        destination[1] = maskBit | 126;
        destination[2] = static_cast<uint8_t>(length >> 8);
        destination[3] = static_cast<uint8_t>(length);
        at = 4;
    } else {
        destination[1] = maskBit | 127;
        for (int i = 0; i < 8; ++i) destination[2 + i] = static_cast<uint8_t>(static_cast<uint64_t>(length) >> (56 - 8 * i));
        at = 10;
    }
    uint8_t key[4] = {};
    if (masked) {
        WebSocket_RandomBytes(key, sizeof key);
        std::memcpy(destination + at, key, sizeof key);
        at += 4;
    }
    // Masking works on the copy, so the caller's data stays unchanged. With length zero data is
    // not touched and may be null.
    if (length > 0) std::memcpy(destination + at, data, static_cast<size_t>(length));
    if (masked) WebSocket_Unmask(destination + at, static_cast<uint64_t>(length), key);
    *inOutSize = at + length;
    return true;
}

bool WebSocket_BuildFrame(uint8_t* destination, int64_t* inOutSize, const void* data, int64_t length, bool masked,
                          bool text) {
    return WebSocket_BuildFrameWithHeader(destination, inOutSize, data, length, masked, text ? 0x81 : 0x82);
}

// A result of 1 covers the header only; the caller must still check that payloadLength bytes have
// arrived. After 0 or -1 the struct may be partly filled and its sizes are not set.
int WebSocket_ReadFrameHeader(const uint8_t* data, int64_t available, WebSocketFrameHeader* header) {
    if (available < 2) return 0;
    header->byte0 = data[0];
    header->fin = (data[0] & 0x80) != 0;
    header->opcode = data[0] & 0x0F;
    header->masked = (data[1] & 0x80) != 0;
    const uint8_t length7 = data[1] & 0x7F;
    int64_t at = 2;
    uint64_t length = length7;
    if (length7 == 126) {
        if (available < 4) return 0;
        length = static_cast<uint64_t>(data[2]) << 8 | data[3];
        at = 4;
    } else if (length7 == 127) {
        if (available < 10) return 0;
        length = 0;
        for (int i = 0; i < 8; ++i) length = length << 8 | data[2 + i];
        at = 10;
    }
    // Checked before the key is waited for, so an oversized frame is refused as soon as its length
    // is known. The cap also lets callers cast the length to int64_t without it turning negative.
    if (length > WS_MESSAGE_LIMIT) return -1;
    if (header->masked) {
        if (available < at + 4) return 0;
        std::memcpy(header->key, data + at, 4);
        at += 4;
    }
    header->payloadLength = length;
    header->headerSize = at;
    return 1;
}

// XOR undoes itself, so the frame writer uses this to mask as well. The key index starts at 0, so
// payload must point at the first payload byte.
void WebSocket_Unmask(uint8_t* payload, uint64_t length, const uint8_t (&key)[4]) {
    for (uint64_t i = 0; i < length; ++i) payload[i] ^= key[i % 4];
}

std::string WebSocket_AcceptValue(const std::string& key) {
    // The key is joined as the text received, not base64-decoded, with the fixed GUID that RFC
    // 6455 prescribes.
    const std::string joined = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Input(&context, joined.data(), static_cast<uint32_t>(joined.size()));
    SHA1_Result(&context);
    uint8_t digest[20];
    // SHA-1 words are stored most significant byte first: 0x01020304 becomes the bytes 01 02 03 04
    // on any host.
    for (int word = 0; word < 5; ++word)
        for (int b = 0; b < 4; ++b)
            digest[word * 4 + b] = static_cast<uint8_t>(context.Intermediate_Hash[word] >> (24 - 8 * b));
    // 20 digest bytes encode to 28 base64 characters, which with the terminator fit the 32 here.
    char text[32];
    Base64_Encode(digest, sizeof digest, text, sizeof text);
    return text;
}
