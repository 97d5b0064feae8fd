#pragma once
// CStream: a growable little-endian byte stream with a read/write position.
// Its typed layout and its hexadecimal text form are how the ds containers
// store themselves. Reads never go past the data; a stream stays below 2^31
// bytes.
#include <cstdint>

class CStream {
public:
    explicit CStream(int64_t size = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // Takes data as it is (the external flag is not changed); position 0.
    void Attach(void* data, int64_t size);

    uint8_t* GetMemory() const { return m_data; }
    int GetSize() const { return static_cast<int>(m_size); }
    int GetPosition() const { return static_cast<int>(m_position); }
    void SetPosition(int32_t position) { m_position = position; }
    bool IsExternal() const { return m_external; }

    // Origin 0 start, 1 current, 2 end; no bounds are enforced here.
    int64_t Seek(int64_t offset, int origin);
    // Room for n more bytes after the position; n, or 0 when it failed.
    int Reserve(int n);
    int WriteBytes(const void* source, int n);
    int ReadBytes(void* destination, int n);

    void WriteInteger(int32_t value);
    void WriteLong(int64_t value);
    void WriteReal(double value);
    void WriteBoolean(bool value);
    void WriteString(const char* text);

    // 0 (0.0, false, null) when the value is not all there.
    uint32_t ReadInteger();
    int64_t ReadLong();
    double ReadReal();
    bool ReadBoolean();
    char* ReadString();  // a new memory-manager text, or null for length 0
    void ReadString(char** out);
    // A new stream holding the next counted block (position 0).
    CStream* ReadStream();
    int64_t SkipBlock();
    // Takes bytes from source: all of it (count 0), a window onto its next
    // count bytes (reference), or a copy of them.
    int64_t CopyFrom(CStream* source, int64_t count, bool reference);

    // The bytes before the position as hex text (a new memory-manager text
    // the caller frees); null when the position is 0 or less.
    void ConvertToString(char** out) const;
    // Replaces the content by the bytes of hex text, up to the first pair
    // that is not two hex digits; position 0.
    void ConvertFromString(const char* text);

    // Replaces the content by a file from the save area, else the bundle,
    // from byte skip on. A missing file leaves the stream empty.
    void LoadFromFile(const char* path, int skip);
    // Writes the bytes before the position into the save area.
    bool SaveToFile(const char* path) const;

private:
    bool Grow(int64_t bytes);
    void ReleaseData();
    bool CanRead(int64_t bytes) const;
    void WriteLittleEndian(uint64_t value, int bytes);
    uint64_t ReadLittleEndian(int bytes);

    bool m_external = false;
    int64_t m_size = 0;
    int64_t m_position = 0;
    uint8_t* m_data = nullptr;
};

// Reads a counted zlib block from source and inflates it into a new stream
// (position 0); null when the data is damaged or incomplete.
CStream* ZDecompressStream(CStream* source);
// Deflates all of source into a counted block written to destination.
void ZCompressStream(CStream* destination, CStream* source);
