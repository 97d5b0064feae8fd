#pragma once
// What the vertex buffer built-in files share: reading a buffer or texture
// argument, and the validating writer routines that the table registers at
// start-up (the release mode swaps them for the fast ones).
#include <cstdint>

#include "Files/Code/Builtin.h"

struct GraphicsTexture;

// The buffer id of a vertex_buffer handle argument (no report: the callers
// have their own messages for a buffer that does not exist).
int32_t VertexBufferArg(RValue* args, int index);
// False after reporting a texture that does not exist; -1 gives null (white).
bool VertexBuffer_TextureArg(RValue* args, int index, const char* name, GraphicsTexture** texture);

void VertexWriter_Position(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void VertexWriter_Position3d(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void VertexWriter_Colour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void VertexWriter_Argb(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void VertexWriter_Texcoord(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void VertexWriter_Normal(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void VertexWriter_Float1(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void VertexWriter_Float2(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void VertexWriter_Float3(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void VertexWriter_Float4(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void VertexWriter_Ubyte4(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void VertexWriter_Submit(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void VertexWriter_SubmitExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void VertexWriter_Freeze(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
