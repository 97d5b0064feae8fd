// The zlib wrappers of CStream: a counted block of zlib data inflated into a
// new stream, and a whole stream deflated into a counted block.
#include "Files/Base/Console.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"
#include <zlib.h>

namespace {

// Size of the stack buffers: Inflate holds two of them at once, ZCompressStream one.
constexpr int kChunk = 16384;

// One factor is widened to 64 bits first, so count times size cannot wrap at 32 bits.
voidpf ZAlloc(voidpf, uInt count, uInt size) {
    return MemoryManager::Alloc(uint64_t{count} * size, "Files/Support/Support_Stream.cpp", 690, true);
}

void ZFree(voidpf, voidpf block) { MemoryManager::Free(block); }

// 0 at the end of the zlib data, else a zlib error code (-1 when the output
// could not grow).
int Inflate(CStream* input, CStream* output) {
    // Zeroing matters: inflateInit reads next_in and avail_in, and the opaque pointer must have a
    // defined value.
    z_stream stream{};
    stream.zalloc = ZAlloc;
    stream.zfree = ZFree;
    int result = inflateInit(&stream);
    if (result != Z_OK) return result;
    unsigned char in[kChunk];
    unsigned char out[kChunk];
    for (;;) {
        // Running dry here means the end marker has not been seen, so a truncated block is
        // reported as Z_DATA_ERROR.
        const int taken = input->ReadBytes(in, kChunk);
        if (taken <= 0) {
            inflateEnd(&stream);
            return result == Z_STREAM_END ? 0 : Z_DATA_ERROR;
        }
        stream.next_in = in;
        stream.avail_in = static_cast<uInt>(taken);
        do {
            stream.next_out = out;
            stream.avail_out = kChunk;
            result = inflate(&stream, Z_NO_FLUSH);
            // Z_NEED_DICT is a positive code; no preset dictionary is supplied, so it is turned
            // into an error. Z_BUF_ERROR is left out of the test below: it only says that this
            // call could make no progress, and the loop goes on to the next input.
            if (result == Z_NEED_DICT) result = Z_DATA_ERROR;
            if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR) {
                inflateEnd(&stream);
                return result;
            }
            const int produced = kChunk - static_cast<int>(stream.avail_out);
            if (produced > 0 && output->WriteBytes(out, produced) != produced) {
                inflateEnd(&stream);
                return -1;
            }
        } while (stream.avail_out == 0 && result != Z_STREAM_END);
        // Bytes after the end marker are ignored, which lets a block carry padding.
        if (result == Z_STREAM_END) {
            inflateEnd(&stream);
            return 0;
        }
    }
}

}  // namespace

// The caller owns the returned stream. The window only refers to the bytes of source, so it is
// deleted before returning and source must stay unchanged while Inflate runs.
CStream* ZDecompressStream(CStream* source) {
    if (source == nullptr) return nullptr;
    auto* result = new CStream(0);
    auto* window = new CStream(0);
    if (result == nullptr || window == nullptr) {
        delete result;
        delete window;
        return nullptr;
    }
    const uint32_t count = source->ReadInteger();
    window->CopyFrom(source, count, true);
    window->SetPosition(0);
    g_RunnerConsole->Output("ZDecompressStream %d\n", static_cast<int>(count));
    const int status = Inflate(window, result);
    delete window;
    if (status != 0) {
        delete result;
        return nullptr;
    }
    g_RunnerConsole->Output("Done ZDecompressStream\n");
    // Inflate leaves the position behind the last byte written.
    result->SetPosition(0);
    return result;
}

// Takes source from byte 0 whatever its position is. When deflateInit fails, destination receives
// nothing, not even a count.
void ZCompressStream(CStream* destination, CStream* source) {
    if (destination == nullptr || source == nullptr) return;
    const int savedPosition = source->GetPosition();
    z_stream stream{};
    stream.zalloc = ZAlloc;
    stream.zfree = ZFree;
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) return;
    CStream compressed(0);
    unsigned char out[kChunk];
    const uint8_t* bytes = source->GetMemory();
    const int size = bytes != nullptr ? source->GetSize() : 0;
    int offset = 0;
    int flush;
    do {
        // For 40000 bytes the pieces are 16384, 16384 and 7232, the last one with Z_FINISH. An
        // empty source goes straight to Z_FINISH with no input and still yields a complete zlib
        // stream.
        const int n = size - offset < kChunk ? size - offset : kChunk;
        stream.next_in = const_cast<Bytef*>(bytes != nullptr ? bytes + offset : nullptr);
        stream.avail_in = static_cast<uInt>(n);
        offset += n;
        flush = offset >= size ? Z_FINISH : Z_NO_FLUSH;
        do {
            // A full output buffer may mean that more is pending, so deflate runs again until it
            // leaves room.
            stream.next_out = out;
            stream.avail_out = kChunk;
            deflate(&stream, flush);
            compressed.WriteBytes(out, kChunk - static_cast<int>(stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    // The counted block is the whole temporary block: the zero bytes after
    // the zlib data are part of the format, and readers stop at its end.
    destination->WriteInteger(compressed.GetSize());
    // CopyFrom takes bytes from the position on, which the writes above left at the end.
    compressed.SetPosition(0);
    destination->CopyFrom(&compressed, compressed.GetSize(), false);
    source->SetPosition(savedPosition);
}
