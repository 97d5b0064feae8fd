#pragma once
// The back end's shader programs as the shader resources, the lighting and
// the tests reach them: programs are named by their id in the program table
// (-1 none).
#include <cstdint>

class CShader;

// Compiles and links a shader resource's vertex and fragment texts with its
// declared attributes; fills its program id (-1 on failure), error text and
// fragment-failed flag. False when it has no program, also when the back
// end is not started.
bool Shader_Load(CShader* shader);

namespace Graphics {
// The texture stage the batch's texture is bound on when it is drawn: the
// current user shader's base-texture stage, 0 for the built-in programs.
void SetBatchStage(int32_t stage);
// Makes the resource's program (null or no program: the built-ins) the
// pending user program.
void Shader_Set(const CShader* shader);
// Handles of a resource's program; -1 when it has none or lacks the name.
int32_t Shader_GetUniform(const CShader* shader, const char* name);
int32_t Shader_GetSamplerIndex(const CShader* shader, const char* name);
// Compiles and links; -1 on failure, with the driver's text handed to
// `errorOut` (a copy the caller frees with MemoryManager::Free) and
// `fragmentFailed` telling which stage failed. `name`, the game's name for
// the shader, is named in the compile error it prints.
int32_t CreateProgram(const char* vertex, const char* fragment, char** errorOut, bool* fragmentFailed, int attributeCount,
                      const char* const* attributeNames, const char* name = nullptr);
void CompileBuiltinPrograms();
// True when every built-in program compiled and linked.
bool BuiltinProgramsLinked();
// Makes the program the pending user program (-1: the built-ins); it becomes
// current at the end of the next flush.
void SetPendingProgram(int32_t id);
void ApplyPendingProgram();
// The uniform setters act on the pending user program; false for a bad handle.
int32_t Shader_GetUniformOfProgram(int32_t programId, const char* name);
int32_t Shader_GetSamplerIndexOfProgram(int32_t programId, const char* name);
bool Shader_SetUniformI(int32_t handle, int count, const double* values);
bool Shader_SetUniformF(int32_t handle, int count, const double* values);
bool Shader_SetUniformMatrixArray(int32_t handle, int count, const float* matrices);
// n values to a vector or matrix array uniform; the vector setters read up to
// components - 1 values past n for the last element (callers pad with zeros).
bool Shader_SetUniformIArray(int32_t handle, int n, const int32_t* values);
bool Shader_SetUniformFArray(int32_t handle, int n, const float* values);
void SetAmbientLight(uint32_t colour);
void DefineDirectionalLight(int index, uint32_t colour, float dx, float dy, float dz);
void DefinePointLight(int index, uint32_t colour, float x, float y, float z, float range);
void EnableLight(int index, bool on);
// The number the light table is indexed with: max(directional, point) enabled.
int32_t GetLightTableIndex();
}  // namespace Graphics
