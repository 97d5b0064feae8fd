// The two sets of vertex writers. The validating set checks every call,
// finds its element in the format and tracks the elements of the current
// vertex; the fast set (the release mode's) writes each value at the write
// position and trusts the script to write elements in format order. Fast
// writers still write only inside a live, building buffer: any other call
// is ignored.
#include <algorithm>
#include <cstring>

#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/VertexBufferArgs.h"
#include "Files/Graphics/Graphics.h"

namespace {

// These must equal the usage numbers that the vertex_format_add functions store, or the validating
// writers would not find their elements.
constexpr int32_t kUsagePosition = 1, kUsageColour = 2, kUsageNormal = 3, kUsageTexcoord = 4;
// For types 1 to 4 the number is also the count of floats in the element; types 5 and 6 are
// written as 4 bytes.
constexpr int32_t kFloat1 = 1, kFloat2 = 2, kFloat3 = 3, kFloat4 = 4, kColour = 5, kUbyte4 = 6;

// Keeps the low 24 bits of the colour and puts alpha, scaled from 0..1 to 0..255, in the top byte.
// An alpha of 0.5 gives 127.5, cut to 127, so 0x0000FF becomes 0x7F0000FF.
uint32_t ColourWord(uint32_t colour, double alpha) {
    // Clamping must come before the shift. An alpha of 2.0 scales to 510, whose upper bits would
    // be lost in the shift; clamped, it gives 255. Negative alpha gives 0.
    const double scaled = std::clamp(static_cast<double>(static_cast<int64_t>(alpha * 255.0)), 0.0, 255.0);
    return (colour & 0xFFFFFFu) | (static_cast<uint32_t>(scaled) << 24);
}

// Swaps the lowest and third bytes and leaves the other two in place: 0x80112233 becomes
// 0x80332211.
uint32_t ArgbWord(uint32_t argb) { return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16); }

// The slot must have room for 4 bytes per value. Callers pass 1 as the first index, because
// argument 0 is the buffer.
void WriteFloats(uint8_t* slot, RValue* args, int first, int count) {
    for (int i = 0; i < count; ++i) {
        const float f = Arg_GetFloat(args, first + i);
        // Copied bytewise because the slot is a plain byte pointer with no promise of float
        // alignment.
        std::memcpy(slot + 4 * i, &f, 4);
    }
}

void WriteWord(uint8_t* slot, uint32_t word) { std::memcpy(slot, &word, 4); }

// Reads arguments 1 to 4 and keeps the low 8 bits of each without clamping, so 300 is stored as
// 44.
void WriteBytes(uint8_t* slot, RValue* args) {
    for (int i = 0; i < 4; ++i) slot[i] = static_cast<uint8_t>(Arg_GetUint32(args, 1 + i));
}

// ---- Validating set ----

// The buffer a validating writer may write to, its room for a new vertex
// reserved; null after the report.
CVertexBuffer* BeginWrite(RValue& result, int argc, RValue* args) {
    // Writers return 0 whether or not the write succeeds, since none of them sets the result
    // again.
    RValue_InitReal(&result, 0);
    // One test serves all the writers, as the expected count comes from the built-in being run.
    // Without a current built-in the test is skipped.
    if (CurrentBuiltin != nullptr && argc != CurrentBuiltin->argCount) {
        RuntimeError_Report("VERTEX BUILDER: Illegal argument count");
        return nullptr;
    }
    CVertexBuffer* buffer = VertexBuffer_Get(VertexBufferArg(args, 0));
    if (buffer == nullptr || buffer->frozen) {
        RuntimeError_Report("VERTEX BUILDER: Illegal vertex buffer specified.");
        return nullptr;
    }
    // A negative buildingFormat means no vertex_begin is in force, so there is no format in which
    // to look up an element.
    if (buffer->buildingFormat < 0) {
        RuntimeError_Report("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        return nullptr;
    }
    // Room for the vertex is reserved before Element or ElementByType asks for an address in the
    // buffer. A failed reservation gives null, like the other refusals.
    return VertexBuffer_ReserveVertex(buffer) ? buffer : nullptr;
}

// Finds where the value goes by both usage and type, so vertex_normal does not land in a
// three-float position. Null means that nothing may be written.
uint8_t* Element(RValue& result, int argc, RValue* args, int32_t usage, int32_t type) {
    CVertexBuffer* buffer = BeginWrite(result, argc, args);
    return buffer != nullptr ? VertexBuffer_LocateElement(buffer, usage, type, Builtin_GetName(CurrentBuiltin)) : nullptr;
}

// Looks by type alone, for the writers that name no usage: vertex_float2 can fill any two-float
// element, be it a position or a texture coordinate.
uint8_t* ElementByType(RValue& result, int argc, RValue* args, int32_t type) {
    CVertexBuffer* buffer = BeginWrite(result, argc, args);
    return buffer != nullptr ? VertexBuffer_LocateElementByType(buffer, type) : nullptr;
}

// The primitive type check of a submit; false after the report.
bool CheckSubmit(const CVertexBuffer* buffer, int primitive, const char* name) {
    if (buffer == nullptr) {
        RuntimeError_Report("%s: Illegal vertex buffer specified.", name);
        return false;
    }
    // The format is negative until the buffer is finished, by vertex_end or by being created from
    // a byte buffer.
    if (buffer->format < 0) {
        RuntimeError_Report("%s: Must finish with vertex_end() before submitting.", name);
        return false;
    }
    // The upper bound depends on the state of the buffer: an unfrozen one may be drawn up to
    // triangle fans, a frozen one only up to triangle strips.
    if (primitive < PRIM_POINTS || primitive > (buffer->frozen ? PRIM_TRIANGLE_STRIP : PRIM_TRIANGLE_FAN)) {
        RuntimeError_Report("%s: Primitive type error.", name);
        return false;
    }
    return true;
}

}  // namespace

// The pattern of all the validating writers: the slot is null if any check failed, and then the
// arguments after the buffer are not read at all.
void VertexWriter_Position(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (uint8_t* slot = Element(result, argc, args, kUsagePosition, kFloat2)) WriteFloats(slot, args, 1, 2);
}

void VertexWriter_Position3d(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (uint8_t* slot = Element(result, argc, args, kUsagePosition, kFloat3)) WriteFloats(slot, args, 1, 3);
}

// Argument 1 is the colour and argument 2 the alpha, which replaces whatever the colour has in its
// top byte.
void VertexWriter_Colour(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (uint8_t* slot = Element(result, argc, args, kUsageColour, kColour))
        WriteWord(slot, ColourWord(Arg_GetUint32(args, 1), Arg_GetReal(args, 2)));
}

// Fills the same element as vertex_colour, but alpha comes from the top byte of the word itself.
void VertexWriter_Argb(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (uint8_t* slot = Element(result, argc, args, kUsageColour, kColour)) WriteWord(slot, ArgbWord(Arg_GetUint32(args, 1)));
}

void VertexWriter_Texcoord(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (uint8_t* slot = Element(result, argc, args, kUsageTexcoord, kFloat2)) WriteFloats(slot, args, 1, 2);
}

void VertexWriter_Normal(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (uint8_t* slot = Element(result, argc, args, kUsageNormal, kFloat3)) WriteFloats(slot, args, 1, 3);
}

// This and the next four writers go by type only, through ElementByType.
void VertexWriter_Float1(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (uint8_t* slot = ElementByType(result, argc, args, kFloat1)) WriteFloats(slot, args, 1, 1);
}

void VertexWriter_Float2(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (uint8_t* slot = ElementByType(result, argc, args, kFloat2)) WriteFloats(slot, args, 1, 2);
}

void VertexWriter_Float3(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (uint8_t* slot = ElementByType(result, argc, args, kFloat3)) WriteFloats(slot, args, 1, 3);
}

void VertexWriter_Float4(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (uint8_t* slot = ElementByType(result, argc, args, kFloat4)) WriteFloats(slot, args, 1, 4);
}

void VertexWriter_Ubyte4(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (uint8_t* slot = ElementByType(result, argc, args, kUbyte4)) WriteBytes(slot, args);
}

// The buffer and primitive are checked before the texture is resolved, so of several bad arguments
// only the first is reported. The result is -1 in every case.
void VertexWriter_Submit(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 3, 3, "vertex_submit: Illegal argument count")) return;
    const int32_t id = VertexBufferArg(args, 0);
    const int32_t primitive = Arg_GetInt32(args, 1);
    if (!CheckSubmit(VertexBuffer_Get(id), primitive, "vertex_submit")) return;
    GraphicsTexture* texture;
    // Offset 0 and count -1 ask for the whole buffer.
    if (VertexBuffer_TextureArg(args, 2, "vertex_submit", &texture)) VertexBuffer_Submit(id, primitive, texture, 0, -1);
}

void VertexWriter_SubmitExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 5, 5, "vertex_submit_ext: Illegal argument count")) return;
    const int32_t id = VertexBufferArg(args, 0);
    const int32_t primitive = Arg_GetInt32(args, 1);
    if (!CheckSubmit(VertexBuffer_Get(id), primitive, "vertex_submit_ext")) return;
    const int32_t offset = Arg_GetInt32(args, 3), count = Arg_GetInt32(args, 4);
    // Only the offset is tested here; the count goes on unchanged, so -1 has the same meaning as
    // in vertex_submit.
    if (offset < 0) {
        RuntimeError_Report("vertex_submit_ext: offset cannot be a negative number!");
        return;
    }
    GraphicsTexture* texture;
    if (VertexBuffer_TextureArg(args, 2, "vertex_submit", &texture))
        VertexBuffer_Submit(id, primitive, texture, offset, count);
}

void VertexWriter_Freeze(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "vertex_freeze: Illegal argument count")) return;
    CVertexBuffer* buffer = VertexBuffer_Get(VertexBufferArg(args, 0));
    if (buffer == nullptr || buffer->frozen) {
        RuntimeError_Report("vertex_freeze: Illegal vertex buffer specified.");
        return;
    }
    // Freezing is refused between vertex_begin and vertex_end, as vertices may still be added
    // then.
    if (buffer->buildingFormat >= 0) {
        RuntimeError_Report("vertex_freeze: must end the vertex builder first");
        return;
    }
    // Replaces the -1 set above, which is left for the error paths.
    RValue_InitReal(&result, VertexBuffer_Freeze(buffer));
}

namespace {

// ---- Fast set ----

int32_t FastBufferArg(RValue* args) { return Arg_GetRefTyped(args, 0, REFKIND_VERTEX_BUFFER, true); }

// The slot size and the amount reported as written must be equal, or the next value would land at
// the wrong place: for two floats both are 8 bytes. A null slot means the call is ignored without
// a message.
template <int Count>
void FastFloats(RValue* args) {
    CVertexBuffer* buffer;
    if (uint8_t* slot = VertexBuffer_FastSlot(FastBufferArg(args), 4 * Count, &buffer)) {
        WriteFloats(slot, args, 1, Count);
        VertexBuffer_FastWritten(buffer, 4 * Count);
    }
}

// The caller has already worked out the word, so its arguments are read even when the write is
// then ignored.
void FastWord(RValue* args, uint32_t word) {
    CVertexBuffer* buffer;
    if (uint8_t* slot = VertexBuffer_FastSlot(FastBufferArg(args), 4, &buffer)) {
        WriteWord(slot, word);
        VertexBuffer_FastWritten(buffer, 4);
    }
}

// Serves vertex_position, vertex_texcoord and vertex_float2 alike. The fast set does not look at
// usage, so they differ only in name.
void Fast_Floats2(RValue&, CInstance*, CInstance*, int, RValue* args) { FastFloats<2>(args); }
void Fast_Floats3(RValue&, CInstance*, CInstance*, int, RValue* args) { FastFloats<3>(args); }
void Fast_Float1(RValue&, CInstance*, CInstance*, int, RValue* args) { FastFloats<1>(args); }
void Fast_Float4(RValue&, CInstance*, CInstance*, int, RValue* args) { FastFloats<4>(args); }

void Fast_Colour(RValue&, CInstance*, CInstance*, int, RValue* args) {
    FastWord(args, ColourWord(Arg_GetUint32(args, 1), Arg_GetReal(args, 2)));
}

void Fast_Argb(RValue&, CInstance*, CInstance*, int, RValue* args) { FastWord(args, ArgbWord(Arg_GetUint32(args, 1))); }

// Has its own body because the four bytes are read from the arguments straight into the slot, not
// packed into a word for FastWord.
void Fast_Ubyte4(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CVertexBuffer* buffer;
    if (uint8_t* slot = VertexBuffer_FastSlot(FastBufferArg(args), 4, &buffer)) {
        WriteBytes(slot, args);
        VertexBuffer_FastWritten(buffer, 4);
    }
}

// A submit with no checks of its own, beyond what keeps it safe: an unknown
// primitive type or texture draws nothing.
void Fast_Submit(RValue&, CInstance*, CInstance*, int, RValue* args) {
    GraphicsTexture* texture;
    if (VertexBuffer_TextureArg(args, 2, "vertex_submit", &texture))
        VertexBuffer_Submit(FastBufferArg(args), Arg_GetInt32(args, 1), texture, 0, -1);
}

void Fast_SubmitExt(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t offset = Arg_GetInt32(args, 3);
    // A negative offset is reported in this set too, before the texture is resolved.
    if (offset < 0) {
        RuntimeError_Report("vertex_submit_ext: offset cannot be a negative number!");
        return;
    }
    GraphicsTexture* texture;
    if (VertexBuffer_TextureArg(args, 2, "vertex_submit", &texture))
        VertexBuffer_Submit(FastBufferArg(args), Arg_GetInt32(args, 1), texture, offset, Arg_GetInt32(args, 4));
}

void Fast_Freeze(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CVertexBuffer* buffer = VertexBuffer_Get(FastBufferArg(args));
    // A missing or already frozen buffer gives -1 without a message. The null test must stay
    // first, as it guards the read of the frozen flag.
    RValue_InitReal(&result, buffer != nullptr && !buffer->frozen ? VertexBuffer_Freeze(buffer) : -1);
}

// Joins the two routines of one built-in. Both take the same arguments, so a script calls either
// under the same name.
struct WriterPair {
    const char* name;
    BuiltinRoutine validating;
    BuiltinRoutine fast;
};

// Each name must also stand in the table of vertex buffer built-ins, since routines are replaced
// by name. A writer added there needs a row here, or it would keep its validating routine in fast
// mode.
constexpr WriterPair kWriters[] = {
    {"vertex_position", VertexWriter_Position, Fast_Floats2},
    {"vertex_position_3d", VertexWriter_Position3d, Fast_Floats3},
    {"vertex_colour", VertexWriter_Colour, Fast_Colour},
    {"vertex_color", VertexWriter_Colour, Fast_Colour},
    {"vertex_argb", VertexWriter_Argb, Fast_Argb},
    {"vertex_texcoord", VertexWriter_Texcoord, Fast_Floats2},
    {"vertex_normal", VertexWriter_Normal, Fast_Floats3},
    {"vertex_float1", VertexWriter_Float1, Fast_Float1},
    {"vertex_float2", VertexWriter_Float2, Fast_Floats2},
    {"vertex_float3", VertexWriter_Float3, Fast_Floats3},
    {"vertex_float4", VertexWriter_Float4, Fast_Float4},
    {"vertex_ubyte4", VertexWriter_Ubyte4, Fast_Ubyte4},
    {"vertex_submit", VertexWriter_Submit, Fast_Submit},
    {"vertex_submit_ext", VertexWriter_SubmitExt, Fast_SubmitExt},
    {"vertex_freeze", VertexWriter_Freeze, Fast_Freeze},
};

}  // namespace

// Non-zero picks the validating set and 0 the fast one. All pairs are switched in one pass, so the
// two sets are not mixed.
void VertexBuffer_RegisterWriters(unsigned char validating) {
    for (const WriterPair& w : kWriters) Builtin_ReplaceRoutine(w.name, validating ? w.validating : w.fast);
}
