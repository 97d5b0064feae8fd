// zlib-stream compression of the used region and decompression of the used
// bytes, each into a new memory-manager block the caller takes.
#include "Files/Base/Console.h"
#include "Files/Buffer/IBuffer.h"
#include "Platform/MemoryManager.h"
#include <algorithm>
#include <climits>
#include <zlib.h>

uint8_t* IBuffer::Compress(int offset, int size, int* outLength) {
    *outLength = 0;
    if (!UsedRegion(&offset, &size)) return nullptr;
    // compressBound covers inputs too small for the usual 1% + 12 margin
    // (a single byte needs 14 bytes of output, not 13).
    const uLong bound = std::max<uLong>(static_cast<uLong>(size) + size / 100 + 12, compressBound(static_cast<uLong>(size)));
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(bound, __FILE__, __LINE__, false));
    if (block == nullptr) return nullptr;
    uLongf length = bound;
    if (compress(block, &length, m_pData + offset, static_cast<uLong>(size)) != Z_OK) {
        MemoryManager::Free(block);
        return nullptr;
    }
    if (void* shrunk = MemoryManager::ReAlloc(block, length, __FILE__, __LINE__)) block = static_cast<uint8_t*>(shrunk);
    *outLength = static_cast<int>(length);
    return block;
}

uint8_t* IBuffer::Decompress(int* outLength) {
    *outLength = 0;
    if (m_pData == nullptr || m_UsedSize <= 0) return nullptr;
    z_stream stream{};
    stream.next_in = m_pData;
    stream.avail_in = static_cast<uInt>(m_UsedSize);
    const int init = inflateInit(&stream);
    if (init != Z_OK) {
        g_RunnerConsole->Output("inflateInit failed with error:%d\n", init);
        return nullptr;
    }
    // The output grows by a fixed step, not by doubling.
    const int64_t step = std::max<int64_t>(2 * static_cast<int64_t>(m_UsedSize), 8192);
    int64_t capacity = step;
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(capacity), __FILE__, __LINE__, false));
    int result = Z_OK;
    while (block != nullptr) {
        stream.next_out = block + stream.total_out;
        stream.avail_out = static_cast<uInt>(capacity - static_cast<int64_t>(stream.total_out));
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK) break;
        if (stream.avail_out == 0) {
            // Results are addressed by int sizes; larger output is refused.
            if (capacity + step > INT32_MAX) {
                result = Z_MEM_ERROR;
                break;
            }
            capacity += step;
            void* grown = MemoryManager::ReAlloc(block, static_cast<uint64_t>(capacity), __FILE__, __LINE__);
            if (grown == nullptr) {
                result = Z_MEM_ERROR;
                break;
            }
            block = static_cast<uint8_t*>(grown);
        }
    }
    const int64_t produced = static_cast<int64_t>(stream.total_out);
    const char* message = stream.msg != nullptr ? stream.msg : "";
    if (result != Z_STREAM_END) g_RunnerConsole->Output("inflate failed with error:%d %s\n", result, message);
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        MemoryManager::Free(block);
        return nullptr;
    }
    *outLength = static_cast<int>(produced);
    return block;
}
