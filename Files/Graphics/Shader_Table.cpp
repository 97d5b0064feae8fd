// The shader table and its SHDR reader. Records point into the game image
// (names, GLSL texts, attribute names, extra sources); the table owns the
// CShader records, their attribute-name arrays and their error texts.
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/AssetNames.h"
#include "Files/Graphics/GraphicsShaders.h"
#include "Files/Graphics/Shader.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Platform/MemoryManager.h"

namespace {

// Indexed by shader id; a null slot is an id without a shader. FreeShader releases the records,
// FreeTable the array itself.
CShader** s_shaders = nullptr;
int32_t s_count = 0;

// Top bit of the type word: set when an extended part follows the attribute names. It is masked
// off before the type is stored.
constexpr uint32_t kExtendedBit = 0x80000000u;
// Record words before the attribute names: name, type, eight texts, count.
constexpr uint32_t kFixedWords = 11;

// Also used by ReadRecord on half-read records, where attributeNames may still be null, which
// delete[] accepts.
void FreeShader(CShader* shader) {
    if (shader == nullptr) return;
    delete[] shader->attributeNames;
    MemoryManager::Free(shader->errorText);
    delete shader;
}

// Does not touch the shader selection, so Shader_Free deselects first.
void FreeTable() {
    AssetNames_Changed();
    for (int32_t i = 0; i < s_count; ++i) FreeShader(s_shaders[i]);
    MemoryManager::Free(s_shaders);
    s_shaders = nullptr;
    s_count = 0;
}

// A string reference of a record; false (damage reported) when it does not
// name a terminated text inside the image.
bool Text(uint32_t offset, int32_t id, const char* what, const char** out) {
    if (GameImage_Text(offset, out)) return true;
    GameFile_ReportDamage("shader %d: %s outside the file", id, what);
    return false;
}

// Reads record `id` at `offset`; null (damage reported) when any part of it
// lies outside the image.
CShader* ReadRecord(uint32_t offset, int32_t id) {
    uint8_t* record;
    if (!GameImage_Pointer(offset, 4ull * kFixedWords, &record)) {
        GameFile_ReportDamage("shader %d: record outside the file", id);
        return nullptr;
    }
    // The count is the last fixed word: ten words come before it, so it sits at byte 40 of 44.
    const int32_t attributes = ReadI32LE(record + 40);
    uint8_t* names;
    // The sign is tested before the cast, since -1 would otherwise turn into 4294967295 names.
    if (attributes < 0 || !GameImage_Pointer(offset + 4ull * kFixedWords, 4ull * static_cast<uint32_t>(attributes), &names)) {
        GameFile_ReportDamage("shader %d: %d attribute names do not fit the file", id, attributes);
        return nullptr;
    }
    auto* shader = new CShader;
    // The id stays -1 until the whole record has been read.
    shader->id = -1;
    const uint32_t typeWord = ReadU32LE(record + 4);
    shader->type = static_cast<int32_t>(typeWord & ~kExtendedBit);
    bool ok = Text(ReadU32LE(record), id, "name", &shader->name);
    // Stops at the first bad reference, so one damaged record reports one text, not eight.
    for (int t = 0; t < 8 && ok; ++t) ok = Text(ReadU32LE(record + 8 + 4 * t), id, "GLSL text", &shader->texts[t]);
    if (ok && attributes > 0) {
        shader->attributeCount = attributes;
        shader->attributeNames = new const char*[attributes];
        for (int32_t a = 0; a < attributes && ok; ++a)
            ok = Text(ReadU32LE(names + 4 * a), id, "attribute name", &shader->attributeNames[a]);
    }
    if (ok && (typeWord & kExtendedBit)) {
        // Computed in 64 bits so that the sum cannot wrap before it is compared with UINT32_MAX. A
        // record at 1000 with two attributes has its extended part at 1000 + 44 + 8 = 1052.
        const uint64_t at = offset + 4ull * kFixedWords + 4ull * static_cast<uint32_t>(attributes);
        uint8_t* extended;
        ok = at <= UINT32_MAX && GameImage_Pointer(static_cast<uint32_t>(at), 4, &extended);
        // Only a positive first word is followed by the four offset and length pairs, 32 bytes in
        // all; otherwise the extra sources stay null and the record is still good.
        if (ok && ReadI32LE(extended) > 0) {
            ok = GameImage_Pointer(static_cast<uint32_t>(at), 4 + 32, &extended);
            for (int k = 0; k < 4 && ok; ++k) {
                const uint32_t source = ReadU32LE(extended + 4 + 8 * k);
                const int32_t length = ReadI32LE(extended + 8 + 8 * k);
                uint8_t* bytes = nullptr;
                ok = length >= 0 && GameImage_Pointer(source, static_cast<uint32_t>(length), &bytes);
                shader->extraSources[k] = bytes;
                shader->extraLengths[k] = length;
            }
        }
        if (!ok) GameFile_ReportDamage("shader %d: extended record outside the file", id);
    }
    if (!ok) {
        FreeShader(shader);
        return nullptr;
    }
    shader->id = id;
    return shader;
}

}  // namespace

// The handles belong to the linked program, so they are looked up only after the back end accepts
// the shader. On failure they keep the values they had.
bool CShader::Load() {
    if (!Shader_Load(this)) return false;
    baseTextureStage = Graphics::Shader_GetSamplerIndex(this, "qx_BaseTexture");
    matricesHandle = Graphics::Shader_GetUniform(this, "qx_Matrices");
    lightsDirectionHandle = Graphics::Shader_GetUniform(this, "qx_Lights_Direction");
    lightsPosRangeHandle = Graphics::Shader_GetUniform(this, "qx_Lights_PosRange");
    lightsColourHandle = Graphics::Shader_GetUniform(this, "qx_Lights_Colour");
    ambientColourHandle = Graphics::Shader_GetUniform(this, "qx_AmbientColour");
    lightingEnabledHandle = Graphics::Shader_GetUniform(this, "qx_LightingEnabled");
    return true;
}

// Returns true on damage as well; the damage itself goes through GameFile_ReportDamage.
bool Shader_LoadChunk(uint8_t* data, uint32_t size, uint8_t*) {
    const ByteRange chunk{data, data + size};
    uint32_t count;
    // The bound on count keeps both the cast to int32_t and the byte size of the array in range.
    // This runs before Shader_Free, so a chunk that cannot hold its list leaves the previous table
    // in place.
    if (!chunk.U32(0, &count) || count > INT32_MAX / sizeof(CShader*) || !chunk.Holds(4, 4ull * count)) {
        GameFile_ReportDamage("SHDR chunk of %u bytes cannot hold its list", size);
        return true;
    }
    Shader_Free();
    if (count > 0) {
        s_shaders = static_cast<CShader**>(MemoryManager::Alloc(sizeof(CShader*) * count, __FILE__, __LINE__, true));
        if (s_shaders == nullptr) return true;
    }
    s_count = static_cast<int32_t>(count);
    AssetNames_Changed();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32LE(data + 4 + 4ull * i);
        // Offset 0 marks an unused id. The slot is skipped, not closed up, so later shaders keep
        // their ids.
        if (offset == 0) continue;
        CShader* shader = ReadRecord(offset, static_cast<int32_t>(i));
        // Ends the reading: shaders already stored stay in the table, and the ids after this one
        // are not read.
        if (shader == nullptr) return true;
        // Stored before Load, so a shader that does not compile still keeps its id and is freed
        // with the table.
        s_shaders[i] = shader;
        if (!shader->Load() && shader->errorText == nullptr) {
            g_RunnerConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                                    shader->name != nullptr ? shader->name : "");
            // Duplicated, not pointed at the literal, because FreeShader hands errorText to
            // MemoryManager::Free.
            shader->errorText = MemoryManager_StrDup("Invalid shader");
        }
    }
    return true;
}

// The constructor of this static object registers the reader during static initialisation, so no
// other code here has to call Shader_LoadChunk.
static ChunkReaderRegistration s_shaderChunk("SHDR", ChunkPass::Main, Shader_LoadChunk);

void Shader_Free() {
    // Nothing may keep pointing at a record about to go.
    if (Shader_Pending() != nullptr || Shader_Current() != nullptr) {
        Shader_SetPending(nullptr);
        // Called without asking the dirty flag: if no shader was current, the flag is now false,
        // yet the batch must still be flushed and the back end told.
        Shader_ApplyPending();
    }
    FreeTable();
}

int32_t Shader_Count() { return s_count; }

// Null means either an id out of range, -1 included, or an empty slot.
CShader* Shader_Get(int32_t id) { return id >= 0 && id < s_count ? s_shaders[id] : nullptr; }

bool Shader_Exists(int32_t id) { return Shader_Get(id) != nullptr; }

const char* Shader_GetName(int32_t id) {
    const CShader* shader = Shader_Get(id);
    return shader != nullptr && shader->name != nullptr ? shader->name : "<undefined>";
}

// Compares case-sensitively; when names repeat, the lowest id wins.
int32_t Shader_FindByName(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_count; ++i)
        if (s_shaders[i] != nullptr && s_shaders[i]->name != nullptr && std::strcmp(s_shaders[i]->name, name) == 0)
            return i;
    return -1;
}

// Appends in rising id order and does not clear what the caller's vector already holds.
void Shader_GetIds(std::vector<int32_t>& ids) {
    for (int32_t i = 0; i < s_count; ++i)
        if (s_shaders[i] != nullptr) ids.push_back(i);
}
