// Buffer built-ins over whole regions: copies, fill, digests, base64 and
// compression.
#include "Files/Buffer/Buffer_Copy.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_Buffer.h"
#include "Platform/MemoryManager.h"

namespace {

// buffer_copy_stride names its buffers by plain slot numbers.
IBuffer* BufferByNumber(RValue* args, int index, const char* message) {
    // Arg_GetInt32 applies no REFKIND_BUFFER check or table bound, unlike BufferArg, so Buffer_Get
    // alone decides whether the number names a buffer.
    const int32_t slot = Arg_GetInt32(args, index);
    IBuffer* buffer = Buffer_Get(slot);
    if (buffer == nullptr) RuntimeError_Report(message, slot);
    return buffer;
}

// A new buffer made from a compression result, shaped like its source;
// -1 when there is no result.
int32_t BufferFromBlock(uint8_t* block, int length, const IBuffer* source) {
    // This function takes over the block. With null there is nothing to release, but a block with
    // no bytes still has to be freed before the -1.
    if (block == nullptr) return -1;
    if (length <= 0) {
        MemoryManager::Free(block);
        return -1;
    }
    // Only type and alignment come from the source; the size is the block's own. A 40-byte result
    // from a 1000-byte source with alignment 4 gives a 40-byte buffer with alignment 4.
    const int32_t index = Buffer_CreateFromMemory(block, length, true, source->m_Type, source->m_Alignment);
    // A fast buffer copies the bytes rather than taking the block.
    if (source->m_Type == BUFFER_FAST) MemoryManager::Free(block);
    return index;
}

}  // namespace

void F_BufferCopy(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The result is 0 on every path, so a script cannot tell from it whether the copy took place.
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 5)) return;
    IBuffer* source = BufferArg(args, 0, "Illegal Source Buffer Index %d");
    IBuffer* destination = BufferArg(args, 3, "Illegal Destination Buffer Index %d");
    // Both buffers are looked up before either is judged, so a call with two bad handles gets a
    // report for each.
    if (source == nullptr || destination == nullptr) return;
    // The buffers themselves are compared and not the arguments, so two different ways of naming
    // one slot are still caught.
    if (source == destination) {
        RuntimeError_Report("Source and Destination buffers can't be the same");
        return;
    }
    source->Copy(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), destination, Arg_GetInt32(args, 4));
}

void F_BufferCopyStride(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 8)) return;
    IBuffer* source = BufferByNumber(args, 0, "Illegal Source Buffer Index %d");
    IBuffer* destination = BufferByNumber(args, 5, "Illegal Destination Buffer Index %d");
    if (source == nullptr || destination == nullptr) return;
    const int32_t itemSize = Arg_GetInt32(args, 2);
    const int32_t count = Arg_GetInt32(args, 4);
    // Zero passes both this test and the one for count; only negative values are stopped before
    // Buffer_CopyStride.
    if (itemSize < 0) {
        RuntimeError_Report("Size cannot be a negative number");
        return;
    }
    if (count < 0) {
        RuntimeError_Report("Count cannot be a negative number");
        return;
    }
    if (source == destination) {
        RuntimeError_Report("Source and Destination buffers can't be the same");
        return;
    }
    // Apart from the buffers, the arguments are passed in script order: source offset, item size
    // and stride, then the count, then the destination's pair.
    Buffer_CopyStride(source, Arg_GetInt32(args, 1), itemSize, Arg_GetInt32(args, 3), count, destination,
                      Arg_GetInt32(args, 6), Arg_GetInt32(args, 7));
}

void F_BufferFill(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 5)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // The order changes here: the script's fifth argument goes in second, ahead of its third, and
    // the fill value is handed over by pointer without conversion.
    buffer->Fill(Arg_GetInt32(args, 1), Arg_GetInt32(args, 4), Arg_GetInt32(args, 2), &args[3], -1, true);
}

void F_BufferMD5(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 3)) return;
    // The digest method writes the result itself. With a wrong count or no buffer the result is
    // left as it came, which holds for SHA1, CRC32 and base64 encoding below as well.
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->MD5(&result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_BufferSHA1(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 3)) return;
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->SHA1(&result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_BufferCRC32(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 3)) return;
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->CRC32(&result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_BufferBase64Encode(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 3)) return;
    if (IBuffer* buffer = BufferArg(args, 0))
        buffer->Base64Encode(&result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_BufferBase64Decode(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1)) return;
    // The buffer starts at size 0 with the growing type, since the decoded length is not known
    // yet. It has no slot until Buffer_Adopt, so a failed decode needs only the delete, and the
    // result stays -1.
    auto* buffer = new Buffer_Standard(0, BUFFER_GROW, 1);
    if (!buffer->Base64Decode(Arg_GetString(args, 0), 0, -1)) {
        delete buffer;
        return;
    }
    // From here the table holds the buffer, and it must not be deleted through this pointer any
    // more.
    Buffer_SetHandleResult(result, Buffer_Adopt(buffer));
}

void F_BufferBase64DecodeExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 3)) return;
    // This decodes into an existing buffer, with the third argument passed on as a number beside
    // the text. Whether it worked is not handed to the script: the outcome of Base64Decode is
    // dropped.
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->Base64Decode(Arg_GetString(args, 1), Arg_GetInt32(args, 2), -1);
}

void F_BufferCompress(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 3)) return;
    // This text has no placeholder, so the slot number that BufferArg supplies does not show in
    // the report.
    IBuffer* buffer = BufferArg(args, 0, "Error in buffer_compress(): Illegal Buffer Index");
    if (buffer == nullptr) return;
    // Starting at 0 means that a block returned without a length is freed by BufferFromBlock and
    // answered with -1.
    int length = 0;
    uint8_t* block = buffer->Compress(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &length);
    Buffer_SetHandleResult(result, BufferFromBlock(block, length, buffer));
}

void F_BufferDecompress(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1)) return;
    IBuffer* buffer = BufferArg(args, 0, "Error in buffer_decompress(): Illegal Buffer Index");
    if (buffer == nullptr) return;
    int length = 0;
    uint8_t* block = buffer->Decompress(&length);
    // The new buffer takes its type and alignment from the compressed one, and the source buffer
    // keeps its own slot.
    Buffer_SetHandleResult(result, BufferFromBlock(block, length, buffer));
}
