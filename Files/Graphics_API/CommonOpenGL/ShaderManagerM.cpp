// The shader manager: compiles and links GLSL programs, finds their
// attributes, samplers and uniforms, keeps them in a table addressed by id,
// switches the current program lazily and uploads uniform values; and the
// built-in program families that draw whenever no user shader is set.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Files/Base/Console.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/GraphicsShaders.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics_API/CommonOpenGL/BuiltinShaders.h"
#include "Files/Graphics_API/CommonOpenGL/GLProgram.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "Platform/MemoryManager.h"

namespace Graphics {

namespace {

// These values index both kFamilyVariants and the rows of builtinIds. Within a row, bit 0 of the
// column is fog, bit 1 is alpha test, and for the lit family the bits above them are the base-two
// logarithm of the light count.
constexpr int kFamilyPC = 0, kFamilyPCT = 1, kFamilyPCTN = 2, kFamilyLit = 3, kFamilyT = 4, kFamilyPagedPCT = 5,
              kFamilyPagedT = 6;
// Variants of each family: fog and alpha test on or off (and the light
// counts of the lit family); the texture-only and the paged families draw
// without either.
constexpr int kFamilyVariants[kBuiltinFamilies] = {4, 4, 4, 16, 1, 1, 1};

// The position in this array is the index into uniformLocations, so the order has to match the
// enumeration ending in BUILTIN_UNIFORM_COUNT. Swapping two names would send values to the wrong
// uniform without any error.
const char* const kBuiltinUniformNames[BUILTIN_UNIFORM_COUNT] = {
    "qx_Matrices", "qx_BaseTexture", "qx_LightingEnabled", "qx_VS_FogEnabled", "qx_FogStart", "qx_RcpFogRange",
    "qx_PS_FogEnabled", "qx_FogColour", "qx_AlphaTestEnabled", "qx_AlphaRefValue", "u_LightEnv.ambientcol",
    "u_LightEnv.m_dirLights_dir", "u_LightEnv.m_dirLights_diffusecol", "u_LightEnv.m_pointLights_posrange",
    "u_LightEnv.m_pointLights_diffusecol"};

// Replaces the caller's error string with a copy of text. The string already there is freed first,
// so callers must initialise *errorOut before the first call, and a later message overwrites an
// earlier one. A null errorOut means the caller does not want the text.
void HandOut(char** errorOut, const char* text) {
    if (errorOut == nullptr) return;
    g_RunnerConsole->Output("Copying error %s\n", text);
    MemoryManager::Free(*errorOut);
    *errorOut = MemoryManager_StrDup(text);
}

// The info log of a shader or program; the caller frees it.
char* InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    isProgram ? g_GL.GetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : g_GL.GetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // A reported length of 0 or 1 means no text beyond the terminator, yet the log is still asked
    // for, with a 1024 character buffer, in case the driver has something to say after all.
    if (length <= 1) length = 1024;
    auto* log = static_cast<char*>(MemoryManager::Alloc(static_cast<uint64_t>(length) + 1, __FILE__, __LINE__, true));
    if (log == nullptr) return nullptr;
    isProgram ? g_GL.GetProgramInfoLog(object, length, nullptr, log) : g_GL.GetShaderInfoLog(object, length, nullptr, log);
    return log;
}

// Splits a GLSL type into its vector width and number of vectors: GL_FLOAT_VEC3 gives 3 and 1,
// GL_FLOAT_MAT3 gives 3 and 3. The setters choose their GL call from these two numbers.
void ShapeOf(GLenum type, int32_t* components, int32_t* rows) {
    *rows = 1;
    switch (type) {
        case GL_FLOAT: case GL_INT: case GL_BOOL: *components = 1; break;
        case GL_FLOAT_VEC2: case GL_INT_VEC2: case GL_BOOL_VEC2: *components = 2; break;
        case GL_FLOAT_MAT2: *components = 2, *rows = 2; break;
        case GL_FLOAT_VEC3: case GL_INT_VEC3: case GL_BOOL_VEC3: *components = 3; break;
        case GL_FLOAT_MAT3: *components = 3, *rows = 3; break;
        case GL_FLOAT_MAT4: *components = 4, *rows = 4; break;
        // Four-component vectors are not listed and land here, as does every type the cases above
        // leave out.
        default: *components = 4; break;
    }
}

// Fills the sampler and uniform tables of a freshly linked program. GL reports both kinds in one
// list, so a first pass counts them to size the arrays and a second pass stores them. The old
// tables must already be freed, and uniformCount must be 0 on entry because it serves as the write
// position.
void BuildUniformTables(GLProgram* p) {
    const GLuint program = p->program;
    // Uniform1i below acts on the program in use, so this one has to be bound before sampler units
    // can be assigned.
    g_GL.UseProgram(program);
    GLint active = 0;
    g_GL.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
    GLint maxName = 0;
    g_GL.GetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxName);
    if (maxName < 1) maxName = 256;
    auto* name = static_cast<char*>(MemoryManager::Alloc(static_cast<uint64_t>(maxName) + 1, __FILE__, __LINE__, true));
    int32_t samplerCount = 0, uniformCount = 0;
    bool hasBase = false;
    for (GLint i = 0; i < active; ++i) {
        GLint size = 0;
        GLenum type = 0;
        g_GL.GetActiveUniform(program, i, maxName, nullptr, &size, &type, name);
        if (type == GL_SAMPLER_2D) {
            ++samplerCount;
            if (std::strcmp(name, "qx_BaseTexture") == 0) hasBase = true;
        } else if (type != GL_SAMPLER_CUBE) {
            ++uniformCount;
        }
    }
    p->samplers = samplerCount ? new GLSamplerEntry[samplerCount] : nullptr;
    p->uniforms = uniformCount ? new GLUniformEntry[uniformCount] : nullptr;
    // Unit 0 is held back for qx_BaseTexture wherever it stands in GL's list. With samplers
    // reported as a, qx_BaseTexture, b the units become 1, 0, 2; with only a and b they become 0
    // and 1.
    int32_t nextStage = hasBase ? 1 : 0;
    for (GLint i = 0; i < active; ++i) {
        GLint size = 0;
        GLenum type = 0;
        g_GL.GetActiveUniform(program, i, maxName, nullptr, &size, &type, name);
        // Cube samplers were left out of both counts in the first pass, so they must be skipped
        // here too or the arrays would overflow.
        if (type == GL_SAMPLER_CUBE) continue;
        const GLint location = g_GL.GetUniformLocation(program, name);
        if (type == GL_SAMPLER_2D) {
            const int32_t stage = std::strcmp(name, "qx_BaseTexture") == 0 ? 0 : nextStage++;
            if (stage >= samplerCount) continue;
            // The table is indexed by texture unit and not by GL's reporting order, so
            // samplers[i].stage equals i.
            GLSamplerEntry& s = p->samplers[stage];
            s.name = MemoryManager_StrDup(name);
            s.location = location;
            s.stage = stage;
            // The unit is stored in the program object once and stays there until the next link,
            // so drawing code need not set it again.
            g_GL.Uniform1i(location, stage);
            continue;
        }
        GLUniformEntry& u = p->uniforms[p->uniformCount++];
        u.name = MemoryManager_StrDup(name);
        u.location = location;
        u.type = type;
        ShapeOf(type, &u.components, &u.rows);
        // Number of scalars in one array element, for example 16 for a 4 by 4 matrix. The array
        // setters divide by it to count whole matrices.
        u.size = u.rows * u.components;
        u.arrayLength = size;
    }
    p->samplerCount = samplerCount;
    MemoryManager::Free(name);
    // The binding was changed behind UseGLProgram's back, so the cached name is set to match.
    // Otherwise a later UseGLProgram could take the old program for bound and skip the call.
    // Whoever needs a program after a link has to bind it again.
    g_GL.UseProgram(0);
    g_GLState.glProgramInUse = 0;
}

// Maps an attribute name to a usage code: 1 for position, 3 for normal, 2 for colour and 4 for
// everything else, texture coordinates included. A colour name may carry a number up to 16, so
// in_Colour12 gives 2 while in_Colour17 and in_ColourX give 4.
int32_t UsageOfName(const char* name) {
    if (std::strcmp(name, "in_Position") == 0) return 1;
    if (std::strcmp(name, "in_Normal") == 0) return 3;
    for (const char* stem : {"in_Colour", "in_Color"}) {
        const size_t n = std::strlen(stem);
        if (std::strncmp(name, stem, n) != 0) continue;
        const char* rest = name + n;
        if (*rest == 0) return 2;
        int value = 0, digits = 0;
        while (rest[digits] >= '0' && rest[digits] <= '9' && digits < 3) value = value * 10 + (rest[digits++] - '0');
        // At most three digits are read, and the name must end right after them. A longer number
        // therefore leaves a character over and falls through to 4.
        if (digits > 0 && rest[digits] == 0 && value <= 16) return 2;
    }
    return 4;
}

// Records location, usage and usage index for each declared attribute, in the order the caller
// listed them. Needs a linked program, since locations are asked from GL.
void BindUserAttributes(GLProgram* p, int n, const char* const* names) {
    p->declared = new GLDeclaredAttribute[n];
    p->declaredCount = n;
    int32_t perUsage[16] = {};
    for (int i = 0; i < n; ++i) {
        GLDeclaredAttribute& a = p->declared[i];
        // GL also answers -1 for a name the linked program does not use, so an entry with -1 keeps
        // its place in the list but has no input to feed.
        a.location = names[i] != nullptr ? g_GL.GetAttribLocation(p->program, names[i]) : -1;
        a.usage = names[i] != nullptr ? UsageOfName(names[i]) : 4;
        // Counts repeats of the same usage: in_Colour, in_TextureCoord, in_TextureCoord1 become
        // 2/0, 4/0, 4/1. A null name counts as usage 4 and also takes an index.
        a.usageIndex = perUsage[a.usage]++;
    }
}

// Drops the GL objects but leaves sources, names and tables in the record. Resetting program to
// GL_NAME_NONE is what tells RelinkPrograms to build it again and makes the lookups treat it as
// unusable.
void DeleteShaderObjects(GLProgram* p) {
    if (p->program != GL_NAME_NONE) g_GL.DeleteProgram(p->program);
    if (p->vertexShader != GL_NAME_NONE) g_GL.DeleteShader(p->vertexShader);
    if (p->fragmentShader != GL_NAME_NONE) g_GL.DeleteShader(p->fragmentShader);
    p->program = p->vertexShader = p->fragmentShader = GL_NAME_NONE;
}

// Leaves the record with null tables and zero counts, so it can be called again or followed by a
// rebuild. It also zeroes declaredCount, so a caller that still needs that number must read it
// beforehand.
void FreeTables(GLProgram* p) {
    for (int i = 0; i < p->samplerCount; ++i) MemoryManager::Free(p->samplers[i].name);
    for (int i = 0; i < p->uniformCount; ++i) MemoryManager::Free(p->uniforms[i].name);
    delete[] p->samplers;
    delete[] p->uniforms;
    delete[] p->declared;
    p->samplers = nullptr, p->uniforms = nullptr, p->declared = nullptr;
    p->samplerCount = p->uniformCount = p->declaredCount = 0;
}

// Releases memory only and makes no GL calls. The GL objects have to be deleted earlier, because
// their names vanish with the record.
void FreeRecord(GLProgram* p) {
    if (p == nullptr) return;
    FreeTables(p);
    MemoryManager::Free(p->vertexSource);
    MemoryManager::Free(p->fragmentSource);
    MemoryManager::Free(p->name);
    delete p;
}

// Uses -1 for a missing program because 0 is a valid id, the first slot of the program table.
void ResetBuiltinIds() {
    for (auto& family : g_GLState.builtinIds)
        for (int32_t& id : family) id = -1;
    g_GLState.builtinIdsReset = true;
}

// Assembles prefix, defines, common text and main text into one source.
char* Assemble(const char* prefix, int variant, int lights, const char* common, const char* main) {
    // The longest case, fog, alpha test and a one-digit light count, takes 62 characters, well
    // within the buffer. The defines go ahead of the common and main text so that conditionals
    // there can see them.
    char defines[128] = "";
    size_t at = 0;
    if (variant & 1) at += std::snprintf(defines + at, sizeof defines - at, "#define USE_FOG\n");
    if (variant & 2) at += std::snprintf(defines + at, sizeof defines - at, "#define USE_ALPHATEST\n");
    if (lights > 0) std::snprintf(defines + at, sizeof defines - at, "%s%d\n", "#define MAX_VS_LIGHTS ", lights);
    const size_t total = std::strlen(prefix) + std::strlen(defines) + std::strlen(common) + std::strlen(main) + 1;
    auto* text = static_cast<char*>(MemoryManager::Alloc(total, __FILE__, __LINE__, false));
    if (text == nullptr) return nullptr;
    std::snprintf(text, total, "%s%s%s%s", prefix, defines, common, main);
    return text;
}

}  // namespace

// `name` is the game's name for the shader, null for a built-in program.
GLuint CompileShader(GLenum kind, const char* text, const char* name, char** errorOut) {
    const GLuint shader = g_GL.CreateShader(kind);
    if (shader == 0) {
        HandOut(errorOut, "Could not create GL shader object\n");
        // HandOut prints nothing without an errorOut, so this branch keeps the failure visible on
        // the console in that case.
        if (errorOut == nullptr) g_RunnerConsole->Output("Copying error %s\n", "Could not create GL shader object\n");
        return 0;
    }
    g_GL.ShaderSource(shader, 1, &text, nullptr);
    g_GL.CompileShader(shader);
    GLint ok = 0;
    g_GL.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char* log = InfoLog(shader, false);
    if (name != nullptr) g_RunnerConsole->Output("Error compiling shader %s:\n%s\n", name, log != nullptr ? log : "");
    else g_RunnerConsole->Output("Error compiling shader:\n%s\n", log != nullptr ? log : "");
    // The full source follows the log, so that the positions the driver mentions can be looked up
    // in the text it was really given.
    g_RunnerConsole->Output("\n%s\n", text);
    HandOut(errorOut, log != nullptr ? log : "");
    MemoryManager::Free(log);
    g_GL.DeleteShader(shader);
    return 0;
}

// Builds the GL objects from the sources stored in the record, for a new program and for a relink
// alike. The record is changed only after the link has succeeded, so a failure leaves it as it
// was. fragmentFailed becomes true only when the fragment shader does not compile; vertex and link
// failures leave it false.
bool LinkProgram(GLProgram* p, char** errorOut, bool* fragmentFailed, int n, const char* const* names) {
    if (fragmentFailed != nullptr) *fragmentFailed = false;
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, p->vertexSource, p->name, errorOut);
    if (vs == 0) return false;
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, p->fragmentSource, p->name, errorOut);
    if (fs == 0) {
        // The vertex shader is known only to this call until the record takes it over, so every
        // failure from here on must delete it.
        g_GL.DeleteShader(vs);
        if (fragmentFailed != nullptr) *fragmentFailed = true;
        return false;
    }
    const GLuint program = g_GL.CreateProgram();
    if (program == 0) {
        g_RunnerConsole->Output("Copying error %s\n", "Could not create GL program object\n");
        HandOut(errorOut, "Could not create GL program object\n");
        g_GL.DeleteShader(vs);
        g_GL.DeleteShader(fs);
        return false;
    }
    g_GL.AttachShader(program, vs);
    g_GL.AttachShader(program, fs);
    g_GL.LinkProgram(program);
    GLint ok = 0;
    g_GL.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char* log = InfoLog(program, true);
        g_RunnerConsole->Output("Error linking program:\n%s\n", log != nullptr ? log : "");
        HandOut(errorOut, log != nullptr ? log : "");
        MemoryManager::Free(log);
        g_GL.DeleteProgram(program);
        g_GL.DeleteShader(vs);
        g_GL.DeleteShader(fs);
        return false;
    }
    p->vertexShader = vs, p->fragmentShader = fs, p->program = program;
    // Locations can differ after each link, so they are all fetched again. An input the shader
    // lacks gives -1, which the upload code tests before use.
    p->attribPosition = g_GL.GetAttribLocation(program, "in_Position");
    p->attribNormal = g_GL.GetAttribLocation(program, "in_Normal");
    p->attribTexCoord = g_GL.GetAttribLocation(program, "in_TextureCoord");
    p->attribColour = g_GL.GetAttribLocation(program, "in_Colour");
    p->attribPage = g_GL.GetAttribLocation(program, "in_Page");
    for (int i = 0; i < BUILTIN_UNIFORM_COUNT; ++i)
        p->uniformLocations[i] = g_GL.GetUniformLocation(program, kBuiltinUniformNames[i]);
    // On a relink the record still holds tables from the previous link. They must go before
    // BuildUniformTables, which allocates new ones and counts up from uniformCount.
    FreeTables(p);
    BuildUniformTables(p);
    if (n > 0 && names != nullptr) BindUserAttributes(p, n, names);
    // Forces the next UploadMatrices to send, since the uniforms of a newly linked program start
    // at zero whatever was uploaded before.
    p->matrixVersion = -1;
    return true;
}

// Builds a record that is not yet in the table. A null or empty source returns null at once,
// without touching errorOut or fragmentFailed.
GLProgram* CreateProgramRecord(const char* vertex, const char* fragment, char** errorOut, bool* fragmentFailed, int n,
                               const char* const* names, const char* name) {
    if (vertex == nullptr || fragment == nullptr || *vertex == 0 || *fragment == 0) return nullptr;
    auto* p = new GLProgram;
    // Every location starts as absent, so uploads would skip them all until a link fills them in.
    for (int32_t& location : p->uniformLocations) location = -1;
    p->vertexSource = MemoryManager_StrDup(vertex);
    p->fragmentSource = MemoryManager_StrDup(fragment);
    p->name = MemoryManager_StrDup(name);
    if (n > 0 && names != nullptr) {
        // Kept so that the attributes can be bound again after a relink.
        p->declaredNames = new char*[n];
        for (int i = 0; i < n; ++i) p->declaredNames[i] = MemoryManager_StrDup(names[i]);
    }
    if (!LinkProgram(p, errorOut, fragmentFailed, n, names)) {
        if (p->declaredNames != nullptr) {
            // Uses n and not declaredCount, because declaredCount is set in BindUserAttributes,
            // which a failed link does not reach.
            for (int i = 0; i < n; ++i) MemoryManager::Free(p->declaredNames[i]);
            delete[] p->declaredNames;
        }
        FreeRecord(p);
        return nullptr;
    }
    return p;
}

// Appends a program to the table and returns its index as the id, or -1 on failure. Slots are not
// reused or moved, so an id stays valid through context loss and relinking, until
// FreeProgramTable.
int32_t CreateProgram(const char* vertex, const char* fragment, char** errorOut, bool* fragmentFailed, int n,
                      const char* const* names, const char* name) {
    GLProgram* p = CreateProgramRecord(vertex, fragment, errorOut, fragmentFailed, n, names, name);
    if (p == nullptr) return -1;
    const uint64_t bytes = sizeof(GLProgram*) * (static_cast<uint64_t>(g_GLState.programCount) + 1);
    auto** grown = static_cast<GLProgram**>(MemoryManager::ReAlloc(g_GLState.programs, bytes, __FILE__, __LINE__));
    // The old table pointer is kept until the new one is known to be good, so a failed growth
    // costs only the new program and not the existing ones.
    if (grown == nullptr) {
        DeleteShaderObjects(p);
        FreeRecord(p);
        return -1;
    }
    g_GLState.programs = grown;
    g_GLState.programs[g_GLState.programCount] = p;
    return g_GLState.programCount++;
}

// Accepts any id, with -1 and out-of-range values giving null, so callers may pass an unset id
// directly. A record returned here may have lost its GL program; test its program field before
// drawing.
GLProgram* GetProgram(int32_t id) { return id >= 0 && id < g_GLState.programCount ? g_GLState.programs[id] : nullptr; }

GLProgram* CurrentUserProgram() {
    GLProgram* p = GetProgram(g_GLState.currentUserProgram);
    return p != nullptr && p->program != GL_NAME_NONE ? p : nullptr;
}

// Skips the GL call when the program is already bound. This works only while glProgramInUse
// matches GL, so code that calls g_GL.UseProgram directly has to update it as well.
void UseGLProgram(uint32_t program) {
    if (program == g_GLState.glProgramInUse) return;
    g_GL.UseProgram(program);
    g_GLState.glProgramInUse = program;
}

void SetPendingProgram(int32_t id) {
    if (id == g_GLState.pendingUserProgram) return;
    g_GLState.pendingUserProgram = id;
    // Compared with the current program and not just set to true: with 3 current, asking for 5 and
    // then for 3 again before a draw cancels the switch.
    g_GLState.programChangePending = g_GLState.pendingUserProgram != g_GLState.currentUserProgram;
}

void ApplyPendingProgram() {
    if (!g_GLState.programChangePending) return;
    GLProgram* p = GetProgram(g_GLState.pendingUserProgram);
    if (p != nullptr && p->program != GL_NAME_NONE) {
        g_GLState.currentUserProgram = g_GLState.pendingUserProgram;
        UseGLProgram(p->program);
    } else {
        // An unknown id or a program without a GL object means no user shader. Nothing is bound
        // here; GL keeps its program until the next UseGLProgram.
        g_GLState.currentUserProgram = -1;
    }
    g_GLState.programChangePending = false;
}

// Deletes the GL side of every program and keeps the table, so RelinkPrograms can bring each one
// back under the same id.
void DeletePrograms() {
    for (int i = 0; i < g_GLState.programCount; ++i) DeleteShaderObjects(g_GLState.programs[i]);
    g_GLState.glProgramInUse = 0;
}

void RelinkPrograms() {
    for (int i = 0; i < g_GLState.programCount; ++i) {
        GLProgram* p = g_GLState.programs[i];
        // Programs that still have a GL object are left alone, so a second call does not rebuild
        // them.
        if (p->program != GL_NAME_NONE) continue;
        // declaredCount is read into the argument before the call begins. LinkProgram then zeroes
        // it in FreeTables, and BindUserAttributes sets it again from the argument.
        LinkProgram(p, nullptr, nullptr, p->declaredNames != nullptr ? p->declaredCount : 0,
                    p->declaredNames);
    }
    GLProgram* current = GetProgram(g_GLState.currentUserProgram);
    // Linking leaves no program bound, so the current one is bound again here. If it did not come
    // back, the state falls to no user shader, and any switch that was pending is dropped.
    if (current != nullptr && current->program != GL_NAME_NONE) UseGLProgram(current->program);
    else g_GLState.currentUserProgram = -1;
    g_GLState.pendingUserProgram = g_GLState.currentUserProgram;
    g_GLState.programChangePending = false;
}

// Frees the records and the table and forgets all ids, including the built-in ones. It does not
// delete GL objects, so DeletePrograms has to run first.
void FreeProgramTable() {
    for (int i = 0; i < g_GLState.programCount; ++i) {
        GLProgram* p = g_GLState.programs[i];
        // The names must be freed before FreeRecord, which zeroes declaredCount and deletes the
        // record holding the pointer.
        if (p->declaredNames != nullptr) {
            for (int k = 0; k < p->declaredCount; ++k) MemoryManager::Free(p->declaredNames[k]);
            delete[] p->declaredNames;
        }
        FreeRecord(p);
    }
    MemoryManager::Free(g_GLState.programs);
    g_GLState.programs = nullptr;
    g_GLState.programCount = 0;
    ResetBuiltinIds();
    g_GLState.currentUserProgram = g_GLState.pendingUserProgram = -1;
    g_GLState.programChangePending = false;
}

void CompileBuiltinPrograms() {
    using namespace builtin_shaders;
    // Without this, ids that were never set could read as 0 and pass for an existing program, and
    // the loop below would skip the family.
    if (!g_GLState.builtinIdsReset) ResetBuiltinIds();
    struct Family {
        int index;
        const char* vertexMain;
        const char* fragmentMain;
    };
    const Family families[] = {{kFamilyPC, kVertexPC, kFragmentPC},
                               {kFamilyPCT, kVertexPCT, kFragmentPCT},
                               {kFamilyPCTN, kVertexPCT, kFragmentPCT},
                               {kFamilyLit, kVertexLit, kFragmentPCT},
                               {kFamilyT, kVertexPCT, kFragmentT},
                               {kFamilyPagedPCT, kVertexPaged, kFragmentPagedPCT},
                               {kFamilyPagedT, kVertexPaged, kFragmentPagedT}};
    for (const Family& f : families) {
        // A family whose first variant exists counts as built, so repeated calls do not add
        // duplicates to the table.
        if (g_GLState.builtinIds[f.index][0] != -1) continue;
        for (int id = 0; id < kFamilyVariants[f.index]; ++id) {
            const int variant = id & 3;
            // Variant 11 of the lit family has 11 & 3 = 3, fog and alpha test, and 1 << (11 >> 2)
            // = 4 lights. ChooseBuiltinProgram computes the same layout in reverse, so the two
            // must change together.
            const int lights = f.index == kFamilyLit ? 1 << (id >> 2) : 0;
            char* vertex = Assemble(kVertexPrefix, variant, lights, kVertexCommon, f.vertexMain);
            char* fragment = Assemble(kFragmentPrefix, variant, lights, kFragmentCommon, f.fragmentMain);
            // If assembling ran out of memory the source is null, and CreateProgram turns that
            // into -1, the same result as a failed compile.
            g_GLState.builtinIds[f.index][id] = CreateProgram(vertex, fragment, nullptr, nullptr, 0, nullptr);
            MemoryManager::Free(vertex);
            MemoryManager::Free(fragment);
        }
    }
}

// A variant that failed to compile or link is stored as -1, for which GetProgram gives null, so
// one failure among all the families is enough for false.
bool BuiltinProgramsLinked() {
    for (int family = 0; family < kBuiltinFamilies; ++family)
        for (int id = 0; id < kFamilyVariants[family]; ++id)
            if (GetProgram(g_GLState.builtinIds[family][id]) == nullptr) return false;
    return true;
}

int32_t PagedProgramId(bool opaqueWhite) {
    return g_GLState.builtinIds[opaqueWhite ? kFamilyPagedT : kFamilyPagedPCT][0];
}

// Picks the built-in program for a vertex layout mask and the fog, alpha test and lighting state.
// Returns null for a mask with no family or a variant that was not built. lightCount is above 0
// only for the lit family and is meant for UploadPerDrawUniforms.
GLProgram* ChooseBuiltinProgram(int mask, int* lightCount) {
    // Both tables are indexed by lightTableIndex, 0 to 8, and round up to the next compiled size.
    // Three lights give 4 to upload and variant 2, which was compiled with 1 << 2 = 4; no lights
    // still use the one-light program.
    static const int kLightsToUpload[9] = {1, 1, 2, 4, 4, 8, 8, 8, 8};
    static const int kLightVariant[9] = {0, 0, 1, 2, 2, 3, 3, 3, 3};
    *lightCount = 0;
    const int v = (g_GLState.fog ? 1 : 0) + (g_GLState.alphaTest ? 2 : 0);
    int32_t id = -1;
    if (mask == 15 && g_GLState.lighting) {
        id = g_GLState.builtinIds[kFamilyLit][kLightVariant[g_GLState.lightTableIndex] * 4 + v];
        *lightCount = kLightsToUpload[g_GLState.lightTableIndex];
    } else if (mask == 15) {
        id = g_GLState.builtinIds[kFamilyPCTN][v];
    } else if (mask == 7 && g_GLState.batchPaged) {
        // The paged families have only variant 0, so a paged batch with fog or alpha test gets no
        // program here and the caller receives null.
        id = v == 0 ? PagedProgramId(g_GLState.batchOpaqueWhite) : -1;
    } else if (mask == 7) {
        // The texture-only family also has a single variant, so it is chosen only when v is 0.
        // With fog or alpha test an opaque white batch goes through the ordinary textured family.
        id = g_GLState.builtinIds[v == 0 && g_GLState.batchOpaqueWhite ? kFamilyT : kFamilyPCT][v];
    } else if (mask == 3) {
        id = g_GLState.builtinIds[kFamilyPC][v];
    }
    return GetProgram(id);
}

// Sends all matrices in one call, and only if they changed since this program last received them.
// The version is kept per program because GL stores uniform values per program. The program must
// be the one in use.
void UploadMatrices(GLProgram* p) {
    if (p->matrixVersion == g_GLState.matrixVersion) return;
    const int32_t location = p->uniformLocations[U_MATRICES];
    if (location >= 0) {
        float all[MATRIX_COUNT * 16];
        for (int i = 0; i < MATRIX_COUNT; ++i) {
            const Matrix44 m = GetMatrix(i);
            std::memcpy(all + i * 16, m.m, sizeof m.m);
        }
        g_GL.UniformMatrix4fv(location, MATRIX_COUNT, GL_FALSE, all);
    }
    // Stored even when the program has no matrix uniform, so that the next call can return at the
    // first test.
    p->matrixVersion = g_GLState.matrixVersion;
}

// Sends the fog, alpha test and light values that the program has uniforms for. The program must
// already be in use, as GL writes uniforms to the bound one.
void UploadPerDrawUniforms(GLProgram* p, bool builtin, int lightCount) {
    const int32_t* u = p->uniformLocations;
    if (g_GLState.fog) {
        if (u[U_VS_FOG_ENABLED] >= 0) g_GL.Uniform1i(u[U_VS_FOG_ENABLED], 1);
        if (u[U_PS_FOG_ENABLED] >= 0) g_GL.Uniform1i(u[U_PS_FOG_ENABLED], 1);
        const float range = g_GLState.fogEnd - g_GLState.fogStart;
        // The shader gets the reciprocal, so start 100 and end 300 give 0.005. An empty or
        // reversed range uses 1 instead, which avoids dividing by zero.
        const float rcp = range > 0 ? 1.0f / range : 1.0f;
        if (u[U_FOG_START] >= 0) g_GL.Uniform1fv(u[U_FOG_START], 1, &g_GLState.fogStart);
        if (u[U_RCP_FOG_RANGE] >= 0) g_GL.Uniform1fv(u[U_RCP_FOG_RANGE], 1, &rcp);
        if (u[U_FOG_COLOUR] >= 0) g_GL.Uniform4fv(u[U_FOG_COLOUR], 1, g_GLState.fogColour);
    }
    if (g_GLState.alphaTest) {
        // The reference is kept on a 0 to 255 scale and the shader compares against 0 to 1, so 51
        // becomes 0.2.
        const float ref = g_GLState.alphaRef / 255.0f;
        if (u[U_ALPHA_TEST_ENABLED] >= 0) g_GL.Uniform1i(u[U_ALPHA_TEST_ENABLED], 1);
        if (u[U_ALPHA_REF_VALUE] >= 0) g_GL.Uniform1fv(u[U_ALPHA_REF_VALUE], 1, &ref);
    }
    if (builtin && lightCount > 0) UploadLights(p, lightCount);
}

// Packs the enabled lights into separate directional and point arrays, each without gaps, and
// sends count entries of both. count should match the array size the program was compiled with,
// which is what ChooseBuiltinProgram returns.
void UploadLights(GLProgram* p, int count) {
    if (count > 8) count = 8;
    float dirVec[8][4], dirCol[8][4], pointVec[8][4], pointCol[8][4];
    int dirs = 0, points = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(g_GLState.lightMask & (1u << i))) continue;
        const Light& l = g_GLState.lights[i];
        float(*vec)[4] = l.type == 0 ? dirVec : pointVec;
        float(*col)[4] = l.type == 0 ? dirCol : pointCol;
        int& n = l.type == 0 ? dirs : points;
        // Lights beyond count in their own group are dropped, lowest slot first served.
        if (n >= count) continue;
        // The fourth component sent is the range, not vector[3], so the shader receives position
        // or direction and range in one vector.
        vec[n][0] = l.vector[0], vec[n][1] = l.vector[1], vec[n][2] = l.vector[2], vec[n][3] = l.range;
        std::memcpy(col[n], l.colour, sizeof l.colour);
        ++n;
    }
    // The arrays are uploaded in full, so unused entries are filled in rather than sent
    // uninitialised. Black colour makes them add no light.
    for (int n = dirs; n < count; ++n) {
        dirVec[n][0] = 0, dirVec[n][1] = 1, dirVec[n][2] = 0, dirVec[n][3] = 1;
        dirCol[n][0] = dirCol[n][1] = dirCol[n][2] = dirCol[n][3] = 0;
    }
    for (int n = points; n < count; ++n) {
        pointVec[n][0] = 0, pointVec[n][1] = 1, pointVec[n][2] = 0, pointVec[n][3] = 1;
        pointCol[n][0] = pointCol[n][1] = pointCol[n][2] = pointCol[n][3] = 0;
    }
    const int32_t* u = p->uniformLocations;
    if (u[U_AMBIENT] >= 0) g_GL.Uniform4fv(u[U_AMBIENT], 1, g_GLState.ambient);
    if (u[U_DIR_LIGHTS_DIR] >= 0) g_GL.Uniform4fv(u[U_DIR_LIGHTS_DIR], count, &dirVec[0][0]);
    if (u[U_DIR_LIGHTS_COLOUR] >= 0) g_GL.Uniform4fv(u[U_DIR_LIGHTS_COLOUR], count, &dirCol[0][0]);
    if (u[U_POINT_LIGHTS_POSRANGE] >= 0) g_GL.Uniform4fv(u[U_POINT_LIGHTS_POSRANGE], count, &pointVec[0][0]);
    if (u[U_POINT_LIGHTS_COLOUR] >= 0) g_GL.Uniform4fv(u[U_POINT_LIGHTS_COLOUR], count, &pointCol[0][0]);
}

namespace {

// The lowest byte becomes the first component, so 0x0000FF gives 1, 0, 0. The top byte is ignored
// and the fourth component is fixed at 1.
void ColourToFloats(uint32_t colour, float* out) {
    out[0] = (colour & 0xFF) / 255.0f;
    out[1] = ((colour >> 8) & 0xFF) / 255.0f;
    out[2] = ((colour >> 16) & 0xFF) / 255.0f;
    out[3] = 1.0f;
}

// Handles are looked up in the pending program and not the current one, because the switch is
// lazy: a uniform set right after choosing a shader must resolve against that shader.
GLUniformEntry* UniformOf(int32_t handle) {
    GLProgram* p = GetProgram(g_GLState.pendingUserProgram);
    if (handle < 0 || p == nullptr || p->program == GL_NAME_NONE || handle >= p->uniformCount) return nullptr;
    return &p->uniforms[handle];
}

}  // namespace

void SetAmbientLight(uint32_t colour) { ColourToFloats(colour, g_GLState.ambient); }

void DefineDirectionalLight(int index, uint32_t colour, float dx, float dy, float dz) {
    // The index wraps into the eight slots, so 9 addresses slot 1 and no value can reach outside
    // the array.
    Light& l = g_GLState.lights[index & 7];
    ColourToFloats(colour, l.colour);
    l.vector[0] = dx, l.vector[1] = dy, l.vector[2] = dz, l.vector[3] = 0;
    l.range = 1000000.0f;
    l.type = 0;
}

void DefinePointLight(int index, uint32_t colour, float x, float y, float z, float range) {
    Light& l = g_GLState.lights[index & 7];
    ColourToFloats(colour, l.colour);
    l.vector[0] = x, l.vector[1] = y, l.vector[2] = z, l.vector[3] = 1;
    // Keeps the range above zero, so a point light defined with 0 or a negative range still
    // carries a tiny positive one.
    l.range = range > 0 ? range : 0.001f;
    l.type = 1;
}

void EnableLight(int index, bool on) {
    const uint32_t bit = 1u << (index & 7);
    g_GLState.lightMask = on ? (g_GLState.lightMask | bit) : (g_GLState.lightMask & ~bit);
    int dirs = 0, points = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(g_GLState.lightMask & (1u << i))) continue;
        if (g_GLState.lights[i].type == 0) ++dirs;
        else ++points;
    }
    // The larger group decides, since both arrays in the shader have the same length: three
    // directional and two point lights give 3. The result stays within 0 to 8, as the table
    // lookups in ChooseBuiltinProgram require.
    g_GLState.lightTableIndex = dirs > points ? dirs : points;
}

int32_t GetLightTableIndex() { return g_GLState.lightTableIndex; }

bool Shader_SetUniformI(int32_t handle, int count, const double* values) {
    GLUniformEntry* u = UniformOf(handle);
    if (u == nullptr) return false;
    Flush();
    // Never sends more components than the uniform has, so four values for a vec2 use the first
    // two. A count of 0 makes no GL call and still returns true.
    const int k = count < u->components ? count : u->components;
    GLint v[4] = {0, 0, 0, 0};
    for (int i = 0; i < k && i < 4; ++i) v[i] = static_cast<GLint>(values[i]);
    switch (k) {
        case 1: g_GL.Uniform1iv(u->location, 1, v); break;
        case 2: g_GL.Uniform2iv(u->location, 1, v); break;
        case 3: g_GL.Uniform3iv(u->location, 1, v); break;
        case 4: g_GL.Uniform4iv(u->location, 1, v); break;
        default: break;
    }
    return true;
}

bool Shader_SetUniformF(int32_t handle, int count, const double* values) {
    GLUniformEntry* u = UniformOf(handle);
    if (u == nullptr) return false;
    const int k = count < u->components ? count : u->components;
    GLfloat v[4] = {0, 0, 0, 0};
    for (int i = 0; i < k && i < 4; ++i) v[i] = static_cast<GLfloat>(values[i]);
    switch (k) {
        case 1: g_GL.Uniform1fv(u->location, 1, v); break;
        case 2: g_GL.Uniform2fv(u->location, 1, v); break;
        case 3: g_GL.Uniform3fv(u->location, 1, v); break;
        case 4: g_GL.Uniform4fv(u->location, 1, v); break;
        default: break;
    }
    return true;
}

bool Shader_SetUniformMatrixArray(int32_t handle, int count, const float* matrices) {
    GLUniformEntry* u = UniformOf(handle);
    if (u == nullptr || u->components != 4) return false;
    Flush();
    g_GL.UniformMatrix4fv(u->location, count, GL_FALSE, matrices);
    return true;
}

namespace {

// Vectors an array setter sends for n values: whole ones, plus a last partial
// one while the uniform still has room for it.
int VectorCount(const GLUniformEntry* u, int n) {
    int count = n / u->components;
    if (n % u->components != 0 && n < u->rows * u->components * u->arrayLength) ++count;
    return count;
}

void SendFloatVectors(const GLUniformEntry* u, int count, const GLfloat* v) {
    switch (u->components) {
        case 1: g_GL.Uniform1fv(u->location, count, v); break;
        case 2: g_GL.Uniform2fv(u->location, count, v); break;
        case 3: g_GL.Uniform3fv(u->location, count, v); break;
        default: g_GL.Uniform4fv(u->location, count, v); break;
    }
}

void SendMatrices(const GLUniformEntry* u, int count, const GLfloat* v) {
    switch (u->rows) {
        case 2: g_GL.UniformMatrix2fv(u->location, count, GL_FALSE, v); break;
        case 3: g_GL.UniformMatrix3fv(u->location, count, GL_FALSE, v); break;
        default: g_GL.UniformMatrix4fv(u->location, count, GL_FALSE, v); break;
    }
}

}  // namespace

bool Shader_SetUniformIArray(int32_t handle, int n, const int32_t* values) {
    GLUniformEntry* u = UniformOf(handle);
    if (u == nullptr || n <= 0) return false;
    if (u->rows > 1) {
        // Only whole matrices are sent: 20 values for a 3 by 3 matrix give 20 / 9 = 2, and the
        // last two values are ignored. Fewer than one matrix is not treated as an error.
        const int count = n / u->size;
        if (count == 0) return true;
        // Matrices are float uniforms: the integers are converted first.
        auto* floats = static_cast<GLfloat*>(
            MemoryManager::Alloc(sizeof(GLfloat) * static_cast<uint64_t>(count) * u->size, __FILE__, __LINE__, false));
        if (floats == nullptr) return false;
        for (int i = 0; i < count * u->size; ++i) floats[i] = static_cast<GLfloat>(values[i]);
        SendMatrices(u, count, floats);
        MemoryManager::Free(floats);
        return true;
    }
    const int count = VectorCount(u, n);
    switch (u->components) {
        case 1: g_GL.Uniform1iv(u->location, count, values); break;
        case 2: g_GL.Uniform2iv(u->location, count, values); break;
        case 3: g_GL.Uniform3iv(u->location, count, values); break;
        default: g_GL.Uniform4iv(u->location, count, values); break;
    }
    return true;
}

bool Shader_SetUniformFArray(int32_t handle, int n, const float* values) {
    GLUniformEntry* u = UniformOf(handle);
    if (u == nullptr || n <= 0) return false;
    if (u->rows > 1) {
        const int count = n / u->size;
        if (count > 0) SendMatrices(u, count, values);
        return true;
    }
    SendFloatVectors(u, VectorCount(u, n), values);
    return true;
}

// Returns an index into the program's uniform table, not a GL location, so it has meaning only for
// that program. Samplers are not in that table and give -1.
int32_t Shader_GetUniformOfProgram(int32_t programId, const char* name) {
    GLProgram* p = GetProgram(programId);
    if (p == nullptr || p->program == GL_NAME_NONE || p->uniforms == nullptr || name == nullptr) return -1;
    // Matching by location and not by text lets GL resolve the spelling, so an array is found both
    // as name and as name[0].
    const GLint location = g_GL.GetUniformLocation(p->program, name);
    for (int i = 0; i < p->uniformCount; ++i)
        if (p->uniforms[i].location == location && location >= 0) return i;
    return -1;
}

// Returns the texture unit given to the sampler at link time. The name is compared exactly with
// the one GL reported, and no GL call is made.
int32_t Shader_GetSamplerIndexOfProgram(int32_t programId, const char* name) {
    GLProgram* p = GetProgram(programId);
    if (p == nullptr || name == nullptr) return -1;
    for (int i = 0; i < p->samplerCount; ++i)
        if (p->samplers[i].name != nullptr && std::strcmp(p->samplers[i].name, name) == 0) return p->samplers[i].stage;
    return -1;
}

}  // namespace Graphics
