#pragma once
// The buffer built-ins, spread over the Function_Buffer*.cpp files and
// registered together, in their documented order, by InitBufferFunctions.
#include "Files/Code/Builtin.h"

class IBuffer;

// The slot a buffer handle argument names: ill-typed or out-of-range
// references are reported by the argument getter; an empty slot is the
// caller's to judge (deleting ignores it, the async queue reports it).
int32_t BufferSlotArg(RValue* args, int index);
// The buffer named by argument `index`: BufferSlotArg, then `message` with
// the index when the slot holds no buffer. Null when none.
IBuffer* BufferArg(RValue* args, int index, const char* message = "Illegal Buffer Index %d");
// The result becomes the handle of a buffer slot.
void Buffer_SetHandleResult(RValue& result, int32_t index);

#define QX_BUFFER_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
QX_BUFFER_BUILTIN(F_BufferCopy);
QX_BUFFER_BUILTIN(F_BufferCopyStride);
QX_BUFFER_BUILTIN(F_BufferFill);
QX_BUFFER_BUILTIN(F_BufferMD5);
QX_BUFFER_BUILTIN(F_BufferSHA1);
QX_BUFFER_BUILTIN(F_BufferCRC32);
QX_BUFFER_BUILTIN(F_BufferBase64Encode);
QX_BUFFER_BUILTIN(F_BufferBase64Decode);
QX_BUFFER_BUILTIN(F_BufferBase64DecodeExt);
QX_BUFFER_BUILTIN(F_BufferCompress);
QX_BUFFER_BUILTIN(F_BufferDecompress);
QX_BUFFER_BUILTIN(F_BufferSave);
QX_BUFFER_BUILTIN(F_BufferSaveExt);
QX_BUFFER_BUILTIN(F_BufferLoad);
QX_BUFFER_BUILTIN(F_BufferLoadExt);
QX_BUFFER_BUILTIN(F_BufferLoadPartial);
QX_BUFFER_BUILTIN(F_BufferSaveAsync);
QX_BUFFER_BUILTIN(F_BufferLoadAsync);
QX_BUFFER_BUILTIN(F_BufferAsyncGroupBegin);
QX_BUFFER_BUILTIN(F_BufferAsyncGroupEnd);
QX_BUFFER_BUILTIN(F_BufferAsyncGroupOption);
QX_BUFFER_BUILTIN(F_BufferGetSurface);
QX_BUFFER_BUILTIN(F_BufferGetSurfaceDepth);
QX_BUFFER_BUILTIN(F_BufferSetSurface);
QX_BUFFER_BUILTIN(F_BufferSetSurfaceDepth);
QX_BUFFER_BUILTIN(F_BufferCreateFromVertexBuffer);
QX_BUFFER_BUILTIN(F_BufferCreateFromVertexBufferExt);
QX_BUFFER_BUILTIN(F_BufferCopyFromVertexBuffer);
#undef QX_BUFFER_BUILTIN
