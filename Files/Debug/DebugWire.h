#pragma once
// The debugger's wire primitives: little-endian packed values read from a
// request and written to a reply.
//
// Every read of a request is bounded: a read past the end yields -3 (the
// same out-of-range value a buffer read gives) and marks the request short,
// so a command reading a truncated body never touches a byte outside it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class DebugRequest {
public:
    DebugRequest(const uint8_t* data, int64_t length) : m_Data(data), m_Length(length < 0 ? 0 : length) {}
    uint32_t ReadU32() { return static_cast<uint32_t>(ReadS32()); }
    int32_t ReadS32() {
        if (m_Position + 4 > m_Length) {
            m_Short = true;
            m_Position = m_Length;
            return -3;
        }
        uint32_t word = 0;
        std::memcpy(&word, m_Data + m_Position, 4);
        m_Position += 4;
        return static_cast<int32_t>(word);
    }
    uint64_t ReadU64() {
        if (m_Position + 8 > m_Length) {
            m_Short = true;
            m_Position = m_Length;
            return static_cast<uint64_t>(-3);
        }
        uint64_t word = 0;
        std::memcpy(&word, m_Data + m_Position, 8);
        m_Position += 8;
        return word;
    }
    // A request string: u32 n, then n bytes, the text ending at the first
    // zero byte among them. A length beyond the request or above 1 MiB
    // marks the request short and gives "".
    std::string ReadString() {
        const uint32_t length = ReadU32();
        if (m_Short || length > kMostStringBytes || static_cast<int64_t>(length) > Remaining()) {
            m_Short = true;
            m_Position = m_Length;
            return std::string();
        }
        const char* text = reinterpret_cast<const char*>(m_Data + m_Position);
        m_Position += length;
        return std::string(text, strnlen(text, length));
    }
    void Skip(int64_t bytes) {
        if (bytes < 0 || m_Position + bytes > m_Length) {
            m_Short = true;
            m_Position = m_Length;
            return;
        }
        m_Position += bytes;
    }
    // A count the request gives for entries of at least `entryBytes` each:
    // one larger than the rest of the request can hold marks it short and
    // is cut to what it holds, so no reply grows with a count alone.
    uint32_t Bounded(uint32_t count, int64_t entryBytes) {
        const int64_t most = Remaining() / entryBytes;
        if (static_cast<int64_t>(count) <= most) return count;
        m_Short = true;
        return static_cast<uint32_t>(most);
    }
    int64_t Remaining() const { return m_Length - m_Position; }
    // The bytes from the read position on (Remaining() of them).
    const uint8_t* Here() const { return m_Data + m_Position; }
    // True once a read ran past the end of the request.
    bool IsShort() const { return m_Short; }

private:
    static constexpr uint32_t kMostStringBytes = 1u << 20;
    const uint8_t* m_Data;
    int64_t m_Length;
    int64_t m_Position = 0;
    bool m_Short = false;
};

class DebugReply {
public:
    explicit DebugReply(std::vector<uint8_t>& bytes) : m_Bytes(bytes) { m_Bytes.clear(); }
    void WriteU16(uint16_t value) { Append(&value, 2); }
    void WriteU32(uint32_t value) { Append(&value, 4); }
    void WriteS32(int32_t value) { Append(&value, 4); }
    void WriteU64(uint64_t value) { Append(&value, 8); }
    void WriteF32(float value) { Append(&value, 4); }
    void WriteF64(double value) { Append(&value, 8); }
    void WriteBytes(const void* data, size_t length) { Append(data, length); }
    // u32 length + 1, the bytes and a zero byte; a missing text is "<null>".
    void WriteString(const char* text) {
        if (text == nullptr) text = "<null>";
        const size_t length = std::strlen(text);
        WriteU32(static_cast<uint32_t>(length + 1));
        Append(text, length + 1);
    }
    void PatchU32(size_t at, uint32_t value) { std::memcpy(m_Bytes.data() + at, &value, 4); }
    size_t Size() const { return m_Bytes.size(); }
    const uint8_t* Data() const { return m_Bytes.data(); }

private:
    void Append(const void* data, size_t length) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + length);
    }
    std::vector<uint8_t>& m_Bytes;
};
