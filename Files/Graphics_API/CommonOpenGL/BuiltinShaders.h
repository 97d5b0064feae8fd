#pragma once
// The GLSL texts of the built-in program families.
namespace builtin_shaders {
extern const char* const kVertexPrefix;
extern const char* const kFragmentPrefix;
extern const char* const kVertexCommon;
extern const char* const kFragmentCommon;
extern const char* const kVertexPC;
extern const char* const kVertexPCT;  // also the unlit position/colour/texture/normal family
extern const char* const kVertexLit;
extern const char* const kFragmentPC;
extern const char* const kFragmentPCT;
extern const char* const kFragmentT;  // texture only, without fog or alpha test
// Batches over several textures (pages), without fog or alpha test.
extern const char* const kVertexPaged;
extern const char* const kFragmentPagedPCT;
extern const char* const kFragmentPagedT;
}  // namespace builtin_shaders
