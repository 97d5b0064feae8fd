// Buffers filled from a surface's pixels or depth values, and surfaces
// filled from buffers.
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_Buffer.h"
#include "Files/Graphics/Surface.h"

namespace {

// The surface of argument 1, or -1 after "surface does not exist".
int32_t SurfaceOfArg(RValue* args) {
    const int32_t id = Arg_GetRefValidated(args, 1, REFKIND_SURFACE, nullptr, false, true);
    // The id is returned only if the surface exists now. Callers take a negative answer to mean
    // that the error is already reported, and just leave.
    if (GR_Surface_Exists(id)) return id;
    RuntimeError_Report("surface does not exist %d", id);
    return -1;
}

}  // namespace

void F_BufferGetSurface(RValue&, CInstance*, CInstance*, int, RValue* args) {
    IBuffer* buffer = BufferArg(args, 0);
    // The buffer is resolved first, so with a bad buffer the surface argument is never looked at.
    if (buffer == nullptr) return;
    const int32_t surface = SurfaceOfArg(args);
    if (surface < 0) return;
    // GetSurface takes no offset; it learns where to write from the buffer's position, so the seek
    // must come before it.
    buffer->Seek(0, Arg_GetInt32(args, 2));
    buffer->GetSurface(surface);
}

void F_BufferGetSurfaceDepth(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // False stands for a bad buffer and a missing surface as well as for a copy that failed.
    RValue_InitBool(&result, false);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int32_t surface = SurfaceOfArg(args);
    if (surface < 0) return;
    buffer->Seek(0, Arg_GetInt32(args, 2));
    RValue_InitBool(&result, buffer->GetSurfaceDepth(surface));
}

void F_BufferSetSurface(RValue&, CInstance*, CInstance*, int, RValue* args) {
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int32_t surface = SurfaceOfArg(args);
    // Here the offset is passed along as an argument, so unlike in the reading direction no seek
    // is done first.
    if (surface >= 0) buffer->SetSurface(surface, Arg_GetInt32(args, 2));
}

void F_BufferSetSurfaceDepth(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitBool(&result, false);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int32_t surface = SurfaceOfArg(args);
    if (surface >= 0) RValue_InitBool(&result, buffer->SetSurfaceDepth(surface, Arg_GetInt32(args, 2)));
}
