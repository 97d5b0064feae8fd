// The shader built-ins: selecting the game's shaders, looking up and setting
// their uniforms, and the three texture built-ins that serve shader
// samplers. Every uniform setter first cuts the batch and applies a pending
// shader, so values reach the shader selected last and what was drawn before
// keeps the values it was batched with.
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/TextureHandle.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/GraphicsShaders.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/Shader.h"
#include "Platform/MemoryManager.h"

namespace {

// A value list on the stack for the usual sizes; larger ones borrow the heap
// for the length of the call.
template <typename T>
class ValueList {
public:
    // Up to 256 values stay in the local array and 257 or more go to the heap. The caller's
    // padding counts too, so 252 floats with 4 zeros still fit. The allocation can leave data()
    // null, which callers test before filling the list.
    explicit ValueList(int64_t n) : m_values(m_local) {
        if (n > kLocal)
            m_values = static_cast<T*>(MemoryManager::Alloc(sizeof(T) * static_cast<uint64_t>(n), __FILE__, __LINE__, true));
    }
    ~ValueList() {
        // The pointer itself records where the values live: anything other than the local array
        // was allocated by the constructor and is freed here.
        if (m_values != m_local) MemoryManager::Free(m_values);
    }
    // A copy would point into the other object's local array, or free the same heap block a second
    // time.
    ValueList(const ValueList&) = delete;
    ValueList& operator=(const ValueList&) = delete;
    T* data() { return m_values; }

private:
    static constexpr int kLocal = 256;
    // Not cleared on construction, so a caller has to write each element it sends, the padding
    // included.
    T m_local[kLocal];
    T* m_values;
};

// The shader of an id argument; null, with "Illegal shader handle", outside
// the table. An empty slot counts as illegal too.
CShader* ShaderArg(RValue* args, int index) {
    // Each caller sets its failure result before calling this and simply leaves it in place on
    // null.
    CShader* shader = Shader_Get(Arg_GetInt32(args, index));
    if (shader == nullptr) RuntimeError_Report("Illegal shader handle");
    return shader;
}

// Run by every uniform setter once its arguments are checked.
void UniformPrologue() {
    // The flush comes before the apply because the queued drawing belongs to the shader that was
    // active when it was batched.
    Graphics::Flush();
    if (Shader_IsDirty()) Shader_ApplyPending();
}

void F_ShaderSet(RValue&, CInstance*, CInstance*, int, RValue* args) { Shader_Set(Arg_GetInt32(args, 0)); }

void F_ShaderReset(RValue&, CInstance*, CInstance*, int, RValue*) { Shader_Reset(); }

void F_ShaderCurrent(RValue& result, CInstance*, CInstance*, int, RValue*) {
    int32_t id = -1;
    // The selection is held as a pointer, so the id is recovered by searching the table for it. It
    // is the selected shader even if it has not been applied yet. With none selected the loop does
    // not run and the result is -1.
    const CShader* pending = Shader_Pending();
    for (int32_t i = 0; pending != nullptr && i < Shader_Count(); ++i) {
        if (Shader_Get(i) == pending) {
            id = i;
            break;
        }
    }
    RValue_InitReal(&result, id);
}

void F_ShaderGetName(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t id = Arg_GetInt32(args, 0);
    const CShader* shader = Shader_Get(id);
    // Does not use ShaderArg because its message carries the index. The result is left untouched
    // in this case.
    if (shader == nullptr) {
        RuntimeError_Report("Illegal shader index %d", id);
        return;
    }
    RValue_InitString(&result, shader->name != nullptr ? shader->name : "");
}

void F_ShaderIsCompiled(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, 0);
    const CShader* shader = ShaderArg(args, 0);
    // A shader counts as compiled when it has no error text. An illegal handle also ends as 0, but
    // after a message.
    if (shader != nullptr) RValue_InitReal(&result, shader->errorText == nullptr ? 1 : 0);
}

void F_ShaderGetUniform(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // An illegal shader leaves -1 in place of a uniform handle.
    RValue_InitReal(&result, -1);
    const CShader* shader = ShaderArg(args, 0);
    if (shader != nullptr) RValue_InitReal(&result, Graphics::Shader_GetUniform(shader, Arg_GetString(args, 1)));
}

void F_ShaderGetSamplerIndex(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    const CShader* shader = ShaderArg(args, 0);
    if (shader != nullptr) RValue_InitReal(&result, Graphics::Shader_GetSamplerIndex(shader, Arg_GetString(args, 1)));
}

// shader_set_uniform_i / _f: the handle and up to four values.
void ScalarValues(int argc, RValue* args, int* n, double values[4]) {
    *n = argc - 1;
    // Slots without an argument are filled with 0. A handle and two values make argc 3, so n is 2
    // and the values are a, b, 0, 0.
    for (int i = 0; i < 4; ++i) values[i] = i + 1 < argc ? Arg_GetReal(args, i + 1) : 0.0;
}

void F_ShaderSetUniformI(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // These setters are registered with a variable argument count, so even the handle may be
    // absent and is read as an optional argument.
    const int32_t handle = Arg_GetInt32(Arg_Optional(argc, args, 0), 0);
    int n;
    double values[4];
    ScalarValues(argc, args, &n, values);
    UniformPrologue();
    Graphics::Shader_SetUniformI(handle, n, values);
}

void F_ShaderSetUniformF(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t handle = Arg_GetInt32(Arg_Optional(argc, args, 0), 0);
    int n;
    double values[4];
    ScalarValues(argc, args, &n, values);
    UniformPrologue();
    Graphics::Shader_SetUniformF(handle, n, values);
}

// The array of an array setter; null after "Illegal argument type".
RValueArray* ArrayArg(RValue* args, int index) {
    // The type is tested first because arr only has meaning when the value is an array.
    if (!RValue_IsArray(&args[index]) || args[index].arr == nullptr) {
        RuntimeError_Report("Illegal argument type");
        return nullptr;
    }
    return args[index].arr;
}

// The array setters: the array's items read as T, followed by `pad` zeros
// that feed the last, partial vector.
template <typename T, T (*Read)(RValue*, int), bool (*Send)(int32_t, int, const T*)>
void SetUniformArray(RValue* args, int32_t pad) {
    const int32_t handle = Arg_GetInt32(args, 0);
    RValueArray* array = ArrayArg(args, 1);
    if (array == nullptr) return;
    UniformPrologue();
    const int32_t n = array->Length();
    if (n <= 0) {
        RuntimeError_Report("Illegal array count");
        return;
    }
    // Room for the zeros follows the items, though Send is still told only n. Five integers with a
    // pad of 3 make eight slots, enough for two whole vectors of four.
    ValueList<T> list(n + pad);
    // If the heap gave nothing, no values are sent and no message appears.
    if (list.data() == nullptr) return;
    for (int32_t i = 0; i < n; ++i) list.data()[i] = Read(array->items, i);
    for (int32_t i = n; i < n + pad; ++i) list.data()[i] = 0;
    Send(handle, n, list.data());
}

void F_ShaderSetUniformIArray(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SetUniformArray<int32_t, Arg_GetInt32, Graphics::Shader_SetUniformIArray>(args, 3);
}

void F_ShaderSetUniformFArray(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SetUniformArray<float, Arg_GetFloat, Graphics::Shader_SetUniformFArray>(args, 4);
}

void F_ShaderSetUniformFBuffer(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t handle = Arg_GetInt32(args, 0);
    const int32_t index = Arg_GetRefValidated(args, 1, REFKIND_BUFFER, nullptr, true, false);
    const int32_t offset = Arg_GetInt32(args, 2);
    const int32_t count = Arg_GetInt32(args, 3);
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        RuntimeError_Report("Illegal Buffer Index %d", index);
        return;
    }
    if (offset < 0) {
        RuntimeError_Report("Illegal Buffer Offset %d", offset);
        return;
    }
    // The offset is in bytes and the count in floats of 4 bytes. In a 64-byte buffer, offset 16
    // allows 12 values (16 + 48 = 64), and 13 are refused. The sum is done in 64 bits because a
    // count of 1073741824 times 4 would wrap to 0 in 32 bits and pass.
    if (count <= 0 || static_cast<int64_t>(offset) + 4ll * count > buffer->m_Size) {
        RuntimeError_Report("Illegal Buffer Count %d. Trying to read outside of the buffer.", count);
        return;
    }
    UniformPrologue();
    ValueList<float> list(static_cast<int64_t>(count) + 4);
    if (list.data() == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        RValue value;
        // Peek hands its value back through an RValue, which starts as a real 0 so that the read
        // of value.real below is defined even if nothing is written.
        RValue_InitReal(&value, 0);
        buffer->Peek(offset + 4 * i, BUFFER_F32, &value);
        list.data()[i] = static_cast<float>(value.real);
    }
    // The same zero tail that the float array setter asks for with its pad of 4.
    for (int32_t i = count; i < count + 4; ++i) list.data()[i] = 0;
    Graphics::Shader_SetUniformFArray(handle, count, list.data());
}

void F_ShaderSetUniformMatrix(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t handle = Arg_GetInt32(args, 0);
    UniformPrologue();
    // The script passes no matrix: the uniform receives the world matrix as it stands at this
    // call, and later changes to it do not follow.
    const Matrix44 world = Graphics::GetMatrix(MATRIX_WORLD);
    Graphics::Shader_SetUniformMatrixArray(handle, 1, world.m);
}

void F_ShaderSetUniformMatrixArray(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t handle = Arg_GetInt32(args, 0);
    RValueArray* array = ArrayArg(args, 1);
    if (array == nullptr) return;
    UniformPrologue();
    // Only whole matrices are sent. An array of 40 numbers gives 2 matrices and its last 8 items
    // are ignored, while 15 numbers give 0 and are reported.
    const int32_t matrices = array->Length() / 16;
    if (matrices <= 0) {
        RuntimeError_Report("Illegal array count");
        return;
    }
    // No zeros are added, as the last matrix is complete. Up to 16 matrices fit the local array.
    ValueList<float> list(static_cast<int64_t>(matrices) * 16);
    if (list.data() == nullptr) return;
    for (int32_t i = 0; i < matrices * 16; ++i) list.data()[i] = Arg_GetFloat(array->items, i);
    // The count is in matrices here, not in single values as in the other array setters.
    Graphics::Shader_SetUniformMatrixArray(handle, matrices, list.data());
}

void F_ShadersAreSupported(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Graphics::ShadersAvailable() ? 1 : 0);
}

void F_TextureSetStage(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t stage = Arg_GetInt32(args, 0);
    const int64_t handle = Arg_GetPtrOrInt(args, 1);
    // What is already queued has to be drawn with the texture the stage holds now, so the batch is
    // cut before the change.
    Graphics::Flush();
    bool none;
    const TexturePage* entry = TextureHandle_Resolve(handle, &none);
    // There are three outcomes: a page sets its texture, a handle that means no texture clears the
    // stage, and one that resolves to neither leaves the stage as it was.
    if (entry != nullptr) Graphics::SetTexture(stage, entry->texture);
    else if (none) Graphics::SetTexture(stage, nullptr);
}

void F_TextureGetTexelWidth(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    bool none;
    const TexturePage* entry = TextureHandle_Resolve(Arg_GetPtrOrInt(args, 0), &none);
    // Without a page the answer is 1.0, whether the handle meant no texture or did not resolve.
    RValue_InitReal(&result, entry != nullptr ? entry->invTextureWidth : 1.0);
}

void F_TextureGetTexelHeight(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    bool none;
    const TexturePage* entry = TextureHandle_Resolve(Arg_GetPtrOrInt(args, 0), &none);
    RValue_InitReal(&result, entry != nullptr ? entry->invTextureHeight : 1.0);
}

// The number is the argument count, with -1 for the setters that work from argc. The fixed-count
// functions read args without testing argc, so a count must cover the last argument read: the
// buffer setter reads up to args[3] and needs 4.
constexpr BuiltinTableEntry kShaderBuiltins[] = {
    {"shader_set", F_ShaderSet, 1},
    {"shader_get_name", F_ShaderGetName, 1},
    {"shader_reset", F_ShaderReset, 1},
    {"shader_current", F_ShaderCurrent, 0},
    {"shader_get_uniform", F_ShaderGetUniform, 2},
    {"shader_get_sampler_index", F_ShaderGetSamplerIndex, 2},
    {"shader_set_uniform_i", F_ShaderSetUniformI, -1},
    {"shader_set_uniform_i_array", F_ShaderSetUniformIArray, 2},
    {"shader_set_uniform_f", F_ShaderSetUniformF, -1},
    {"shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2},
    {"shader_set_uniform_f_buffer", F_ShaderSetUniformFBuffer, 4},
    {"shader_set_uniform_matrix", F_ShaderSetUniformMatrix, 1},
    {"shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, 2},
    {"shader_is_compiled", F_ShaderIsCompiled, 1},
    {"shaders_are_supported", F_ShadersAreSupported, 0},
    {"texture_set_stage", F_TextureSetStage, 2},
    {"texture_get_texel_width", F_TextureGetTexelWidth, 1},
    {"texture_get_texel_height", F_TextureGetTexelHeight, 1},
};

}  // namespace

// The functions above have no linkage outside this file, so scripts reach them only through this
// table.
void Shader_RegisterBuiltins() { Builtin_RegisterTable(kShaderBuiltins); }
