#pragma once
// A buffer: a block of raw bytes with a read/write position, a capacity (the
// size), a high-water mark of written bytes (the used size), an alignment and
// a type that decides what happens at the end of the block. Scripts reach
// buffers by handle through the buffer table (Buffer_Table.h); files, saved
// games and other subsystems use the class directly, often as a plain
// IBuffer scratch stream.
//
// Invariants: 0 <= used size <= size; alignment is a power of two from 1 to
// 512; the wrap phase is 0 except in wrap buffers, where it carries the
// alignment phase of earlier laps so that alignment continues the stream as
// if the laps lay end to end. Multi-byte values are little-endian.
#include <cstdint>

#include "Files/Code/RValue.h"

enum BufferType : int32_t {
    BUFFER_FIXED = 0,
    BUFFER_GROW = 1,
    BUFFER_WRAP = 2,
    BUFFER_FAST = 3,
    BUFFER_VBUFFER = 4,
};

enum BufferDataType : int32_t {
    BUFFER_U8 = 1,
    BUFFER_S8 = 2,
    BUFFER_U16 = 3,
    BUFFER_S16 = 4,
    BUFFER_U32 = 5,
    BUFFER_S32 = 6,
    BUFFER_F16 = 7,
    BUFFER_F32 = 8,
    BUFFER_F64 = 9,
    BUFFER_BOOL = 10,
    BUFFER_STRING = 11,
    BUFFER_U64 = 12,
    BUFFER_TEXT = 13,
};

// Status codes of Write, WriteBlock and Read. A read past the end of a
// non-wrap buffer also stores the number BUFFER_READ_OUTSIDE as its value.
constexpr int BUFFER_OK = 0;
constexpr int BUFFER_ERR_TYPE = -1;
constexpr int BUFFER_ERR_NO_ROOM = -2;
constexpr int BUFFER_READ_OUTSIDE = -3;
constexpr int BUFFER_ERR_NOT_BYTE = -4;

inline bool Buffer_IsKnownDataType(int type) { return type >= BUFFER_U8 && type <= BUFFER_TEXT; }
// The fixed width of a data type; 0 for strings, texts and unknown codes.
int Buffer_SizeOf(int type);
// The alignment a request gives: its low nine bits rounded up to a power of
// two (0 and 1 give 1; 1024 gives 1).
int32_t Buffer_DeriveAlignment(int32_t request);

// binary16 <-> binary32 bit patterns. Writing rounds half away from zero and
// saturates to infinity from 65520; reading is exact.
uint32_t HalfToFloat(uint16_t half);
uint16_t FloatToHalf(uint32_t floatBits);

// A value turned into the bytes a buffer stores for a data type: the bytes
// live in the small area or, for strings and texts, in the argument's text.
struct BufferValueBytes {
    uint8_t small[8];
    const uint8_t* bytes;
    int32_t length;
};
// False for an unknown data type.
bool Buffer_EncodeValue(int type, RValue* value, BufferValueBytes* out);

class IBuffer {
public:
    // An empty grow buffer: no memory, size 0, alignment 1.
    IBuffer();
    // A zero-filled block of size bytes placed at a multiple of the alignment.
    IBuffer(int size, int type, int alignment);
    // Over the caller's memory as given; freed on destruction only when owns.
    IBuffer(void* data, int size, int type, int alignment, bool owns);
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // One typed value at the aligned position; a status code.
    virtual int Write(int type, RValue* value);
    // count raw bytes at the position (no alignment); type must be buffer_u8.
    virtual int WriteBlock(int type, const void* bytes, int count);
    virtual int Read(int type, RValue* out);
    // The bytes of one fixed-width value at the aligned position, when all
    // `width` of them lie before the end: the position moves past them as
    // Read moves it. Null, with nothing moved, when they do not (Read then
    // decides what a wrap or the end gives), and where typed access has no
    // alignment.
    virtual const uint8_t* TakeAligned(int32_t width);
    // Base 0 from the start, 1 relative, 2 back from the end; the new position.
    virtual int Seek(int base, int offset);
    // Absolute-offset access that never moves the position; out-of-range
    // requests leave out (or the buffer) untouched.
    virtual void Peek(int offset, int type, RValue* out);
    virtual void Poke(int offset, int type, RValue* value);
    // Files in the save area (read: save area, then bundle).
    virtual bool Save(const char* fileName, int offset, int size);
    virtual bool Load(const char* fileName, int sourceOffset, int size, int destinationOffset);
    virtual void Base64Encode(RValue* out, int offset, int size);
    virtual bool Base64Decode(const char* text, int destinationOffset, int size);
    virtual void MD5(RValue* out, int offset, int size);
    virtual void SHA1(RValue* out, int offset, int size);
    virtual void CRC32(RValue* out, int offset, int size);
    // Any type may be resized; the position and phase reset when the
    // position falls outside. The size afterwards (unchanged on failure).
    virtual int Resize(int newSize);
    virtual void Copy(int sourceOffset, int size, IBuffer* destination, int destinationOffset);
    virtual void Fill(int offset, int size, int type, RValue* value, int itemSize, bool zeroPadding);
    // New memory-manager blocks the caller takes, or null.
    virtual uint8_t* Compress(int offset, int size, int* outLength);
    virtual uint8_t* Decompress(int* outLength);
    // A surface's whole colour texture appended at the position, row by row
    // as GL keeps them (a row that does not fit a buffer that cannot grow is
    // dropped); nothing for a surface without one.
    void GetSurface(int surface);
    // The same with the depth texture as floats -1..1; false without one.
    bool GetSurfaceDepth(int surface);
    // The colour texture's whole area from the bytes at offset, when they
    // are all there.
    void SetSurface(int surface, int offset);
    // The depth texture from floats -1..1 at offset; false when the surface,
    // its depth texture or the bytes are missing.
    bool SetSurfaceDepth(int surface, int offset);

    int WriteString(const char* text);
    // A MemoryManager_StrDup copy of the next buffer_string value, or null.
    char* ReadString();
    // fwrite/fread-style raw access at the position; the bytes moved.
    int WriteRaw(const void* bytes, int itemSize, int itemCount);
    int ReadRaw(void* destination, int itemSize, int itemCount);

    // used = min(size, max(used, end)).
    void RaiseUsedSize(int64_t end);
    // The region rules of the bulk operations; false when the region is empty.
    bool UsedRegion(int* offset, int* length) const;

    uint8_t* m_pMemory;
    uint32_t m_AllocLength;
    uint8_t* m_pData;
    int32_t m_Size;
    int32_t m_Alignment;
    int32_t m_Type;
    int32_t m_Position;
    int32_t m_UsedSize;
    int32_t m_WrapPhase;
    RValue m_Scratch;
    bool m_OwnsMemory;
    int32_t m_InUse;

protected:
    // Moves the position to the next multiple of the alignment on the stream
    // offset and, in a wrap buffer, brings it back inside the block.
    void AlignAndWrapPosition();
    // The wrap phase after moving `laps` whole laps (negative: backwards).
    void AdvancePhase(int64_t laps);
    bool IsWrapping() const { return m_Type == BUFFER_WRAP && m_Size > 0; }
};

// Created by the buffer table for buffer_fixed, grow, wrap and vbuffer.
class Buffer_Standard : public IBuffer {
public:
    using IBuffer::IBuffer;
    ~Buffer_Standard() override = default;
};

// buffer_fast: typed access is byte-only, without alignment, growth or
// wrapping; the bulk operations work as on any buffer.
class Buffer_Fast : public IBuffer {
public:
    using IBuffer::IBuffer;
    ~Buffer_Fast() override = default;
    int Write(int type, RValue* value) override;
    int Read(int type, RValue* out) override;
    const uint8_t* TakeAligned(int32_t) override { return nullptr; }
    void Peek(int offset, int type, RValue* out) override;
    void Poke(int offset, int type, RValue* value) override;
};
