// Untyped access at the position: blocks, fwrite/fread-style raw transfers
// and strings through the scratch value. None of these align.
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/SharedString.h"
#include "Platform/MemoryManager.h"
#include <algorithm>
#include <climits>
#include <cstring>

// Writes the whole block or nothing, and a refusal leaves the position alone. Unlike WriteRaw it
// doesn't go round in a wrap buffer: a block that would cross the end gets BUFFER_ERR_NO_ROOM
// there too.
int IBuffer::WriteBlock(int type, const void* bytes, int count) {
    if (type != BUFFER_U8) return BUFFER_ERR_NOT_BYTE;
    if (count <= 0) return BUFFER_OK;
    if (bytes == nullptr) return BUFFER_ERR_TYPE;
    const int64_t end = static_cast<int64_t>(m_Position) + count;
    if (end > m_Size) {
        if (m_Type != BUFFER_GROW) return BUFFER_ERR_NO_ROOM;
        // At least doubles, so that a run of small blocks doesn't resize each time: size 16 with
        // end 20 gives 32, while size 8 with end 26 gives 26.
        const int64_t size = std::max<int64_t>(2 * static_cast<int64_t>(m_Size), end);
        if (size > INT32_MAX || Resize(static_cast<int>(size)) != size) return BUFFER_ERR_NO_ROOM;
    }
    std::memcpy(m_pData + m_Position, bytes, static_cast<size_t>(count));
    m_Position = static_cast<int32_t>(end);
    RaiseUsedSize(end);
    return BUFFER_OK;
}

// Returns bytes, not items. A grow buffer takes all or nothing; a wrap buffer takes everything,
// overwriting its own earlier bytes if the data is longer than it; other types cut the data to the
// room left, even in mid-item.
int IBuffer::WriteRaw(const void* bytes, int itemSize, int itemCount) {
    if (bytes == nullptr) return 0;
    const int64_t total = static_cast<int64_t>(itemSize) * itemCount;
    if (total <= 0) {
        RaiseUsedSize(m_Position);
        return 0;
    }
    if (total > INT32_MAX) return 0;
    auto n = static_cast<int32_t>(total);
    const auto* source = static_cast<const uint8_t*>(bytes);
    if (m_Type == BUFFER_GROW) {
        m_Position = std::max(m_Position, 0);
        const int64_t end = static_cast<int64_t>(m_Position) + n;
        // Grows to exactly the end, without the doubling of WriteBlock.
        if (end > m_Size && (end > INT32_MAX || Resize(static_cast<int>(end)) != end)) return 0;
    } else if (m_Size <= 0) {
        return 0;
    } else if (m_Type == BUFFER_WRAP) {
        m_Position %= m_Size;
        bool wrapped = false;
        for (int32_t done = 0; done < n;) {
            const int32_t piece = std::min(n - done, m_Size - m_Position);
            std::memcpy(m_pData + m_Position, source + done, static_cast<size_t>(piece));
            RaiseUsedSize(static_cast<int64_t>(m_Position) + piece);
            done += piece;
            m_Position += piece;
            // Goes back to the start only while bytes remain. Size 8, position 6 and 5 bytes copy
            // 2, then 3, and end at 3; position 4 and 4 bytes end at 8, which the next call's
            // modulo turns into 0.
            if (m_Position >= m_Size && done < n) {
                m_Position = 0;
                wrapped = true;
            }
        }
        if (wrapped) m_Position %= m_Size;
        return n;
    } else {
        m_Position = std::max(m_Position, 0);
        if (m_Position >= m_Size) return 0;
        n = std::min(n, m_Size - m_Position);
    }
    std::memcpy(m_pData + m_Position, source, static_cast<size_t>(n));
    m_Position += n;
    RaiseUsedSize(m_Position);
    return n;
}

// Returns bytes and stops at m_Size, not at the used size. With 10 bytes left in a buffer that
// doesn't wrap, 3 items of 4 bytes return 10, the last one incomplete.
int IBuffer::ReadRaw(void* destination, int itemSize, int itemCount) {
    const int64_t total = static_cast<int64_t>(itemSize) * itemCount;
    if (destination == nullptr || total <= 0 || m_Size <= 0 || total > INT32_MAX) return 0;
    auto n = static_cast<int32_t>(total);
    auto* out = static_cast<uint8_t*>(destination);
    if (m_Type == BUFFER_WRAP) {
        m_Position %= m_Size;
        bool wrapped = false;
        for (int32_t done = 0; done < n;) {
            const int32_t piece = std::min(n - done, m_Size - m_Position);
            std::memcpy(out + done, m_pData + m_Position, static_cast<size_t>(piece));
            done += piece;
            m_Position += piece;
            if (m_Position >= m_Size && done < n) {
                m_Position = 0;
                wrapped = true;
            }
        }
        if (wrapped) m_Position %= m_Size;
        return n;
    }
    m_Position = std::max(m_Position, 0);
    if (m_Position >= m_Size) return 0;
    n = std::min(n, m_Size - m_Position);
    std::memcpy(out, m_pData + m_Position, static_cast<size_t>(n));
    m_Position += n;
    return n;
}

// A null text is written as an empty string, which is a single zero byte.
int IBuffer::WriteString(const char* text) {
    RValue_AssignString(&m_Scratch, text != nullptr ? text : "");
    const int status = Write(BUFFER_STRING, &m_Scratch);
    RValue_Free(&m_Scratch);
    return status;
}

char* IBuffer::ReadString() {
    Read(BUFFER_STRING, &m_Scratch);
    // Outside the buffer Read leaves a number in the scratch value, hence the null. The text is
    // copied before RValue_Free lets the scratch string go, and the copy is the caller's to free.
    char* text = RValue_IsString(&m_Scratch) ? MemoryManager_StrDup(SharedString_Text(m_Scratch.str)) : nullptr;
    RValue_Free(&m_Scratch);
    return text;
}
