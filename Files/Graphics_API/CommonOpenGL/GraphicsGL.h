#pragma once
// What the units of the OpenGL back end (device, textures, shaders, states,
// batching) call of one another; the state they share is GLBackendState.
// Nothing outside Files/Graphics_API includes it.
#include <cstdint>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics_API/CommonOpenGL/GLBackendState.h"
#include "Files/Graphics_API/CommonOpenGL/GLFunctions.h"
#include "Files/Graphics_API/CommonOpenGL/GLTexture.h"

namespace Graphics {

// ---- Device ----

// Parses a GL_VERSION text as the device does (see Graphics::DetectCapabilities).
void ParseVersion(const char* text, int32_t* major, int32_t* minor, bool* detected);
// True when `name` occurs in `list` not followed by a digit, letter or '_'.
bool HasExtension(const char* list, const char* name);
// Fills the surface-format flags of `caps` from its version and `extensions`, logging.
void DetectFormatCaps(GLCaps& caps, const char* extensions);
void RebindFramebuffer(uint32_t name, const char* file, int line);

// ---- Textures ----
int BytesPerPixel(int format);
// GL internal format, format and type of a surface format; false when it has none.
bool FormatMapping(int format, int* internalFormat, int* glFormat, int* type);
void CreateWhiteTexture();
void DestroyWhiteTexture();
void MakeStageActive(int stage);
void GenerateMipmaps(GLTexture* texture, int width, int height, const uint8_t* pixels);
void ReadTextureInfo(GLTexture* texture);
// The stage's mipmap setting against what the texture holds: true when it
// must be uploaded again.
bool NeedsReupload(const GLTexture* texture, uint32_t mipEnable);

// ---- States ----
void ApplySamplerStates();
void ResetBackEndStates();

// ---- Shaders ----
void UseGLProgram(uint32_t program);
void DeletePrograms();
void RelinkPrograms();
void FreeProgramTable();
// Makes `id` (-1: the built-in programs) the pending user program.
void SetPendingProgram(int32_t id);

// ---- Batch ----
void ResetBatch();
void ForgetBatchTexture(GLTexture* texture);
// The page of the open batch that `texture` is drawn from when `n` vertices
// of it join the batch, which then spans several textures; -1 when they
// cannot join (BatchPagesGL.cpp).
int JoinBatchPage(GLTexture* texture, int n);
// Binds the pages after the first on the stages the paged program `p`
// samples them from; the stage textures they stand in for are kept and
// given back by RestorePageStages. Answers the stages bound, a bit each.
int BindPageStages(const GLProgram* p, const VertexBatch& b, GLTexture* saved[kMaxBatchPages]);
void RestorePageStages(GLTexture* const saved[kMaxBatchPages], int bound);
// True when the open batch draws from `texture`, on any of its pages.
bool BatchUsesTexture(const GLTexture* texture);
void FreeBatchPages();
// The most quads one draw of the shared quad indices covers (16-bit indices).
constexpr int kMaxStreamQuads = 16384;
// Copies `bytes` of vertices into the stream ring and leaves the ring bound
// as GL_ARRAY_BUFFER; answers their byte offset in it, or -1 when the driver
// gives no buffer, and the caller draws from its own memory (BindArrayBuffer(0)).
int64_t StreamVertices(const void* data, int32_t bytes);
// Copies `bytes` of 16-bit indices into the index ring and leaves it bound
// as GL_ELEMENT_ARRAY_BUFFER; answers their byte offset in it, or -1 when
// the driver gives no buffer (or they are more than the ring holds), with no
// element buffer then bound, and the caller draws them from its own memory.
int64_t StreamIndices(const void* data, int64_t bytes);
// Binds the shared indices of kMaxStreamQuads quads (0 1 2 2 3 0, then the
// same four vertices on) as GL_ELEMENT_ARRAY_BUFFER; false when there are none.
bool BindQuadIndices();
// Binds `name` (0: none, for arrays in the caller's memory) as
// GL_ARRAY_BUFFER unless it is bound already. Every bind of that target in
// the back end goes through here, or forgets the binding.
void BindArrayBuffer(uint32_t name);
// Buffer `name` was deleted: GL unbound it wherever it was bound.
void ForgetBufferBinding(uint32_t name);
// The next binds are sent whatever was bound: at the start of a frame, and
// after buffers were bound or deleted behind the tracking.
void ForgetBufferBindings();
// Deletes the stream buffers' GL objects and the packing room.
void ReleaseStreamBuffers();

}  // namespace Graphics
