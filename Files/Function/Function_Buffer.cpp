// The buffer built-ins that create, delete and inspect buffers and read and
// write typed values, and the registration of every buffer built-in.
#include "Files/Function/Function_Buffer.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RuntimeError.h"
#include <algorithm>

// Turns script arguments into buffer slots and hands the work to the IBuffer found there. The
// usual path checks the argument count, resolves the handle through BufferArg, which reports an
// empty slot, then calls one buffer method and stores its answer. Where a fallback result is set,
// it is set first, because the early returns rely on it. Type, alignment and existence queries go
// through LookUpQuietly instead, so that a value of an unsuitable kind is an answer and not an
// error. InitBufferFunctions has to run before a script can reach any of this.
int32_t BufferSlotArg(RValue* args, int index) {
    return Arg_GetRefBounded(args, index, REFKIND_BUFFER, Buffer_TableCount(), nullptr, false, false);
}

// The message is the format and the slot its one argument, so a caller's own text may hold one %d
// or none, but no other placeholder.
IBuffer* BufferArg(RValue* args, int index, const char* message) {
    const int32_t slot = BufferSlotArg(args, index);
    IBuffer* buffer = Buffer_Get(slot);
    if (buffer == nullptr) RuntimeError_Report(message, slot);
    return buffer;
}

// A negative index becomes the plain number -1 and not a reference, so callers can pass on a
// failed creation unchecked: 3 gives a handle to slot 3, -1 stays -1.
void Buffer_SetHandleResult(RValue& result, int32_t index) {
    if (index < 0) {
        RValue_InitReal(&result, -1);
    } else {
        RValue_InitRef(&result, REFKIND_BUFFER, index);
    }
}

namespace {

// buffer_get_type, buffer_get_alignment and buffer_exists look up only
// values that can name a slot; anything else is simply not a buffer.
bool CanNameSlot(const RValue* v) {
    // An array, for one, falls to the default, so LookUpQuietly answers null without running the
    // argument getter on it.
    switch (RValue_Kind(v)) {
    case KIND_NUMBER:
    case KIND_STRING:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_BOOL:
    case KIND_REF: return true;
    default: return false;
    }
}

// Null means either a kind that cannot name a slot or a slot without a buffer; neither is reported
// here. The quiet flag only goes on to the getter.
IBuffer* LookUpQuietly(RValue* args, bool quiet) {
    if (!CanNameSlot(&args[0])) return nullptr;
    return Buffer_Get(Arg_GetRefTyped(args, 0, REFKIND_BUFFER, quiet));
}

void F_BufferCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 3)) return;
    const int32_t size = Arg_GetInt32(args, 0);
    const int32_t type = Arg_GetInt32(args, 1);
    const int32_t alignment = Arg_GetInt32(args, 2);
    // Size and alignment are judged before anything is created, so these returns have no slot to
    // give back. Size 0 is accepted, and so is any alignment from 1 to 1024, 3 included: no power
    // of two is asked for.
    if (size < 0) {
        RuntimeError_Report("buffer_create: Illegal size %d", size);
        return;
    }
    if (alignment < 1 || alignment > 1024) {
        RuntimeError_Report("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    const int32_t index = Buffer_Create(size, type, alignment);
    // A buffer whose block cannot be had is left empty; one asked for that
    // size must not pass for it.
    const IBuffer* made = Buffer_Get(index);
    // A null buffer skips this test, and a negative index then ends as -1 in
    // Buffer_SetHandleResult.
    if (made != nullptr && made->m_Size != size) {
        // The slot is freed here because the script only gets -1 and would have no handle to
        // delete the buffer by.
        Buffer_Free(index);
        RuntimeError_Report("buffer_create: cannot make a buffer of %d bytes", size);
        return;
    }
    Buffer_SetHandleResult(result, index);
}

void F_BufferDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    // The slot is taken without BufferArg, so an empty one brings no report of an illegal index
    // from here.
    const int32_t slot = BufferSlotArg(args, 0);
    // A count above zero means others still use the buffer, and it goes into the report; zero or
    // less ends the call silently.
    const int32_t inUse = Buffer_DeleteUnlessInUse(slot);
    if (inUse > 0) RuntimeError_Report("Cannot delete buffer, it's in use by %d others", inUse);
}

void F_BufferWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 3)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // The value goes in by pointer and unconverted, beside the type number that says how to write
    // it. What Write returns replaces the -1.
    RValue_InitReal(&result, buffer->Write(Arg_GetInt32(args, 1), &args[2]));
}

void F_BufferRead(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 2)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    RValue value;
    RValue_InitReal(&value, 0);
    const int status = buffer->Read(Arg_GetInt32(args, 1), &value);
    // Both the status and the value are needed. A good read may happen to yield the number
    // BUFFER_READ_OUTSIDE, and a failed one with some other value is still passed on. The kind is
    // tested before real is looked at, since the value need not be a number.
    if (status != BUFFER_OK && RValue_IsNumber(&value) && value.real == BUFFER_READ_OUTSIDE) {
        RuntimeError_Report("Attempting to read from outside the buffer, returning 0");
        return;
    }
    result = value;  // the read value passes to the caller as it is
}

void F_BufferPoke(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 4)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    buffer->Poke(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &args[3]);
}

// No fallback is set here: after a wrong count or a missing buffer the result stays as the caller
// prepared it. Otherwise Peek writes straight into it.
void F_BufferPeek(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 3)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    buffer->Peek(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &result);
}

void F_BufferSeek(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 3)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // The script's second and third arguments reach Seek in the same order, and its return value
    // becomes the result.
    RValue_InitReal(&result, buffer->Seek(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

void F_BufferTell(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1)) return;
    // A result of -1 comes from a wrong count or a missing buffer; otherwise the position is read
    // directly and nothing moves.
    if (IBuffer* buffer = BufferArg(args, 0)) RValue_InitReal(&result, buffer->m_Position);
}

void F_BufferGetSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1)) return;
    if (IBuffer* buffer = BufferArg(args, 0)) RValue_InitReal(&result, buffer->m_Size);
}

void F_BufferGetType(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1)) return;
    // Unlike buffer_exists, this passes false for quiet, so the getter is not asked to hold back
    // its complaints about a bad reference.
    if (IBuffer* buffer = LookUpQuietly(args, false)) RValue_InitReal(&result, buffer->m_Type);
}

void F_BufferGetAlignment(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1)) return;
    if (IBuffer* buffer = LookUpQuietly(args, false)) RValue_InitReal(&result, buffer->m_Alignment);
}

void F_BufferExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitBool(&result, false);
    if (!Arg_CheckCount(argc, 1)) return;
    // Asking whether a buffer exists is a fair question for a stale handle, so the getter is told
    // to be quiet and a null buffer simply gives false.
    RValue_InitBool(&result, LookUpQuietly(args, true) != nullptr);
}

void F_BufferSizeof(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 1)) return;
    // The argument is read as a plain number and no buffer is looked up.
    RValue_InitReal(&result, Buffer_SizeOf(Arg_GetInt32(args, 0)));
}

void F_BufferGetAddress(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    // The result is the buffer's own block and not a copy, so it is good only for as long as the
    // buffer keeps that block.
    if (IBuffer* buffer = BufferArg(args, 0)) RValue_InitPtr(&result, buffer->m_pData);
}

void F_BufferResize(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // Resize answers with the size then in force: asking for 100 and getting 40 back is reported.
    // The call stands left of the && so that it also runs for a negative size, which gets no
    // report from here.
    const int32_t size = Arg_GetInt32(args, 1);
    // A size whose block cannot be had leaves the buffer as it was.
    if (buffer->Resize(size) != size && size >= 0) {
        RuntimeError_Report("buffer_resize: cannot make a buffer of %d bytes", size);
    }
}

void F_BufferSetUsedSize(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int32_t size = Arg_GetInt32(args, 1);
    // Only a negative size is refused; 0 goes through to the buffer.
    if (size < 0) {
        RuntimeError_Report("Illegal size passed to buffer_set_used_size %d", size);
        return;
    }
    buffer->RaiseUsedSize(size);
}

// In the documented registration order.
constexpr BuiltinTableEntry BUFFER_BUILTINS[] = {
    {"buffer_create", F_BufferCreate, 3},
    {"buffer_delete", F_BufferDelete, 1},
    {"buffer_write", F_BufferWrite, 3},
    {"buffer_read", F_BufferRead, 2},
    {"buffer_poke", F_BufferPoke, 4},
    {"buffer_peek", F_BufferPeek, 3},
    {"buffer_seek", F_BufferSeek, 3},
    {"buffer_save", F_BufferSave, 2},
    {"buffer_save_ext", F_BufferSaveExt, 4},
    {"buffer_load", F_BufferLoad, 1},
    {"buffer_load_ext", F_BufferLoadExt, 3},
    {"buffer_load_partial", F_BufferLoadPartial, 5},
    {"buffer_save_async", F_BufferSaveAsync, 4},
    {"buffer_load_async", F_BufferLoadAsync, 4},
    {"buffer_async_group_begin", F_BufferAsyncGroupBegin, 1},
    {"buffer_async_group_end", F_BufferAsyncGroupEnd, 0},
    {"buffer_async_group_option", F_BufferAsyncGroupOption, 2},
    {"buffer_copy", F_BufferCopy, 5},
    {"buffer_copy_stride", F_BufferCopyStride, 8},
    {"buffer_exists", F_BufferExists, 1},
    {"buffer_get_type", F_BufferGetType, 1},
    {"buffer_get_alignment", F_BufferGetAlignment, 1},
    {"buffer_fill", F_BufferFill, 5},
    {"buffer_get_size", F_BufferGetSize, 1},
    {"buffer_tell", F_BufferTell, 1},
    {"buffer_resize", F_BufferResize, 2},
    {"buffer_md5", F_BufferMD5, 3},
    {"buffer_sha1", F_BufferSHA1, 3},
    {"buffer_crc32", F_BufferCRC32, 3},
    {"buffer_base64_encode", F_BufferBase64Encode, 3},
    {"buffer_base64_decode", F_BufferBase64Decode, 1},
    {"buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3},
    {"buffer_sizeof", F_BufferSizeof, 1},
    {"buffer_get_address", F_BufferGetAddress, 1},
    {"buffer_get_surface", F_BufferGetSurface, 3},
    {"buffer_get_surface_depth", F_BufferGetSurfaceDepth, 3},
    {"buffer_set_surface", F_BufferSetSurface, 3},
    {"buffer_set_surface_depth", F_BufferSetSurfaceDepth, 3},
    {"buffer_set_used_size", F_BufferSetUsedSize, 2},
    {"buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3},
    {"buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5},
    {"buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5},
    {"buffer_compress", F_BufferCompress, 3},
    {"buffer_decompress", F_BufferDecompress, 1},
};

}  // namespace

void InitBufferFunctions() {
    // The mutexes come first, so that they are ready before the table makes the built-ins
    // reachable.
    Buffer_InitMutexes();
    Builtin_RegisterTable(BUFFER_BUILTINS);
}
