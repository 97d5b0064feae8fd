#include "Files/Support/Support_Stream.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Support/Support_Hex.h"
#include "Platform/MemoryManager.h"
#include <cstring>

namespace {
const char kTag[] = "Files/Support/Support_Stream.cpp";
constexpr int64_t kMaxStreamSize = 0x7FFFFFFF;
}  // namespace

CStream::CStream(int64_t size) {
    if (size > 0 && size <= kMaxStreamSize) {
        m_data = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(size), kTag, __LINE__, true));
        if (m_data != nullptr) m_size = size;
    }
}

CStream::~CStream() { ReleaseData(); }

void CStream::ReleaseData() {
    if (!m_external) MemoryManager::Free(m_data);
    m_data = nullptr;
    m_size = 0;
}

void CStream::Attach(void* data, int64_t size) {
    m_data = static_cast<uint8_t*>(data);
    m_size = data != nullptr && size > 0 ? size : 0;
    m_position = 0;
}

int64_t CStream::Seek(int64_t offset, int origin) {
    switch (origin) {
        case 0: m_position = offset; break;
        case 1: m_position += offset; break;
        case 2: m_position = m_size + offset; break;
        default: break;
    }
    return m_position;
}

// Makes room for bytes more at the position. A failed growth keeps the old
// block and size, so the stream stays usable.
bool CStream::Grow(int64_t bytes) {
    if (m_external || m_position < 0 || bytes < 0) return false;
    if (m_size - m_position >= bytes) return true;
    const int64_t needed = m_position + bytes;
    if (needed > kMaxStreamSize) return false;
    int64_t newSize = 2 * m_size;
    if (newSize < needed) newSize = needed;
    if (newSize > kMaxStreamSize) newSize = kMaxStreamSize;
    auto* grown = static_cast<uint8_t*>(MemoryManager::ReAlloc(m_data, static_cast<uint64_t>(newSize), kTag, __LINE__));
    if (grown == nullptr) return false;
    std::memset(grown + m_size, 0, static_cast<size_t>(newSize - m_size));
    m_data = grown;
    m_size = newSize;
    return true;
}

int CStream::Reserve(int n) {
    if (n <= 0 || !Grow(n)) return 0;
    return n;
}

int CStream::WriteBytes(const void* source, int n) {
    if (source == nullptr || n <= 0 || !Grow(n)) return 0;
    std::memmove(m_data + m_position, source, static_cast<size_t>(n));
    m_position += n;
    return n;
}

bool CStream::CanRead(int64_t bytes) const { return m_data != nullptr && m_position >= 0 && m_position + bytes <= m_size; }

int CStream::ReadBytes(void* destination, int n) {
    if (destination == nullptr || m_data == nullptr || m_position < 0) return 0;
    int64_t count = m_size - m_position;
    if (n < count) count = n;
    if (count <= 0) return 0;
    std::memcpy(destination, m_data + m_position, static_cast<size_t>(count));
    m_position += count;
    return static_cast<int>(count);
}

void CStream::WriteLittleEndian(uint64_t value, int bytes) {
    if (!Grow(bytes)) return;
    for (int i = 0; i < bytes; ++i) m_data[m_position + i] = static_cast<uint8_t>(value >> (8 * i));
    m_position += bytes;
}

uint64_t CStream::ReadLittleEndian(int bytes) {
    if (!CanRead(bytes)) return 0;
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t{m_data[m_position + i]} << (8 * i);
    m_position += bytes;
    return value;
}

void CStream::WriteInteger(int32_t value) { WriteLittleEndian(static_cast<uint32_t>(value), 4); }
void CStream::WriteLong(int64_t value) { WriteLittleEndian(static_cast<uint64_t>(value), 8); }

void CStream::WriteReal(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLittleEndian(bits, 8);
}

void CStream::WriteBoolean(bool value) { WriteLittleEndian(value ? 1 : 0, 4); }

void CStream::WriteString(const char* text) {
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length > static_cast<size_t>(kMaxStreamSize)) return;
    WriteInteger(static_cast<int32_t>(length));
    if (length > 0) WriteBytes(text, static_cast<int>(length));
}

uint32_t CStream::ReadInteger() { return static_cast<uint32_t>(ReadLittleEndian(4)); }
int64_t CStream::ReadLong() { return static_cast<int64_t>(ReadLittleEndian(8)); }

double CStream::ReadReal() {
    const uint64_t bits = ReadLittleEndian(8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool CStream::ReadBoolean() { return (ReadLittleEndian(4) & 0xFF) != 0; }

char* CStream::ReadString() {
    const uint32_t length = ReadInteger();
    if (length == 0) return nullptr;
    const int64_t available = m_size - m_position;
    const int64_t count = length < available ? int64_t{length} : available;
    // A stored length beyond the data (a damaged or crafted stream) is cut to
    // what is there rather than allocated in full.
    auto* text = static_cast<char*>(MemoryManager::Alloc(uint64_t(count > 0 ? count : 0) + 1, kTag, __LINE__, true));
    if (text == nullptr) return nullptr;
    if (count > 0) {
        std::memcpy(text, m_data + m_position, static_cast<size_t>(count));
        m_position += count;
    }
    return text;
}

void CStream::ReadString(char** out) {
    if (out != nullptr) *out = ReadString();
}

CStream* CStream::ReadStream() {
    const uint32_t count = ReadInteger();
    const int64_t available = m_data != nullptr && m_position >= 0 ? m_size - m_position : 0;
    const int64_t n = count < available ? int64_t{count} : (available > 0 ? available : 0);
    auto* result = new CStream(n);
    if (result != nullptr && n > 0 && result->m_data != nullptr) {
        std::memcpy(result->m_data, m_data + m_position, static_cast<size_t>(n));
        m_position += n;
    }
    return result;
}

int64_t CStream::SkipBlock() {
    const uint32_t count = ReadInteger();
    m_position += count;
    return m_position;
}

int64_t CStream::CopyFrom(CStream* source, int64_t count, bool reference) {
    if (source == nullptr) return 0;
    // Never grow or free memory that belongs to another stream.
    if (m_external) {
        m_data = nullptr;
        m_size = 0;
        m_position = 0;
        m_external = false;
    }
    if (count == 0) {
        source->m_position = 0;
        int64_t appended = 0;
        if (source->m_data != nullptr && source->m_size > 0) {
            appended = WriteBytes(source->m_data, static_cast<int>(source->m_size));
        }
        source->m_position = source->m_size;
        return appended;
    }
    int64_t available = source->m_data != nullptr && source->m_position >= 0 ? source->m_size - source->m_position : 0;
    if (available < 0) available = 0;
    const int64_t n = count < available ? count : available;
    if (reference) {
        ReleaseData();
        m_external = true;
        m_data = source->m_data != nullptr ? source->m_data + source->m_position : nullptr;
        m_size = n > 0 ? n : 0;
        m_position = m_size;
        source->m_position += m_size;
        return m_size;
    }
    if (n <= 0) return 0;
    const int written = WriteBytes(source->m_data + source->m_position, static_cast<int>(n));
    source->m_position += n;
    return written;
}

void CStream::ConvertToString(char** out) const {
    if (out == nullptr) return;
    *out = nullptr;
    const int64_t count = m_position < m_size ? m_position : m_size;
    if (m_position <= 0 || m_data == nullptr) return;
    auto* text = static_cast<char*>(MemoryManager::Alloc(static_cast<uint64_t>(2 * count + 1), kTag, 1060, true));
    if (text == nullptr) return;
    for (int64_t i = 0; i < count; ++i) {
        text[2 * i] = Hex_DigitOf(m_data[i] >> 4);
        text[2 * i + 1] = Hex_DigitOf(m_data[i]);
    }
    *out = text;
}

void CStream::ConvertFromString(const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    int64_t accepted = 0;
    while (Hex_IsDigit(text[accepted]) && Hex_IsDigit(text[accepted + 1])) accepted += 2;
    const int64_t bytes = accepted / 2;
    ReleaseData();
    m_external = false;
    m_position = 0;
    if (bytes == 0 || bytes > kMaxStreamSize) return;
    m_data = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(bytes), kTag, __LINE__, true));
    if (m_data == nullptr) return;
    m_size = bytes;
    for (int64_t i = 0; i < bytes; ++i) {
        m_data[i] = static_cast<uint8_t>(Hex_ValueOf(text[2 * i]) << 4 | Hex_ValueOf(text[2 * i + 1]));
    }
}

void CStream::LoadFromFile(const char* path, int skip) {
    ReleaseData();
    m_external = false;
    uint32_t fileSize = 0;
    uint8_t* file = nullptr;
    if (LoadSave_SaveFileExists(path)) {
        file = LoadSave_ReadSaveFile(path, &fileSize);
    } else if (LoadSave_BundleFileExists(path)) {
        file = LoadSave_ReadBundleFile(path, &fileSize);
    }
    if (file == nullptr) return;
    if (skip < 0) skip = 0;
    const int64_t size = static_cast<int64_t>(fileSize) - skip;
    if (size > 0 && size <= kMaxStreamSize) {
        m_data = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(size), kTag, __LINE__, true));
        if (m_data != nullptr) {
            std::memcpy(m_data, file + skip, static_cast<size_t>(size));
            m_size = size;
        }
    }
    MemoryManager::Free(file);
}

// Goes through the save-area mapping like every other write a script can
// cause, so a stream cannot be saved outside the sandbox.
bool CStream::SaveToFile(const char* path) const {
    if (m_data == nullptr || path == nullptr) return false;
    int64_t count = m_position < m_size ? m_position : m_size;
    if (count < 0) count = 0;
    return LoadSave_WriteFile(path, m_data, static_cast<size_t>(count));
}
