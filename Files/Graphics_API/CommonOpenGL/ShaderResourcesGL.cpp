// The back end's side of the game's shader resources: a resource is compiled
// into a program of the program table and selected, queried and fed through
// that program's id.
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/GraphicsShaders.h"
#include "Files/Graphics/Shader.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"

bool Shader_Load(CShader* shader) {
    shader->programId = -1;
    if (!Graphics::IsStarted()) return false;
    shader->programId = Graphics::CreateProgram(shader->texts[2], shader->texts[3], &shader->errorText,
                                                &shader->fragmentFailed, shader->attributeCount, shader->attributeNames,
                                                shader->name);
    return shader->programId >= 0;
}

namespace Graphics {

void Shader_Set(const CShader* shader) { SetPendingProgram(shader != nullptr ? shader->programId : -1); }

int32_t Shader_GetUniform(const CShader* shader, const char* name) {
    return shader != nullptr ? Shader_GetUniformOfProgram(shader->programId, name) : -1;
}

int32_t Shader_GetSamplerIndex(const CShader* shader, const char* name) {
    return shader != nullptr ? Shader_GetSamplerIndexOfProgram(shader->programId, name) : -1;
}

}  // namespace Graphics
