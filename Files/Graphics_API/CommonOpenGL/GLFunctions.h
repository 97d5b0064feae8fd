#pragma once
// Every OpenGL entry point the back end calls, loaded once into one table at
// graphics start-up. The back end calls GL only through g_GL, so a test can
// put a counting wrapper in front of any entry.
// The table's types are the prototypes glext.h declares only under
// GL_GLEXT_PROTOTYPES: a GL header read before this one has taken glext.h
// without them.
#if defined(__gl_glext_h_) && !defined(GL_GLEXT_PROTOTYPES)
#error "GLFunctions.h must be included before any other GL header"
#endif
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

// The prototypes serve only as types here: nothing links against them.
#define QX_GL_FUNCTIONS(X)                                                                                    \
    X(ActiveTexture) X(AttachShader) X(BindBuffer) X(BindFramebuffer) X(BindRenderbuffer) X(BindTexture)      \
    X(BlendEquationSeparate) X(BlendFuncSeparate) X(BlitFramebuffer) X(BufferData) X(BufferSubData) X(CheckFramebufferStatus) X(Clear)            \
    X(ClearColor) X(ClearDepth) X(ClearStencil) X(ColorMask) X(CompileShader) X(CreateProgram)                \
    X(CreateShader) X(DeleteBuffers) X(DeleteFramebuffers) X(DeleteProgram) X(DeleteRenderbuffers)            \
    X(DeleteShader) X(DeleteTextures) X(DepthFunc) X(DepthMask) X(DepthRange) X(Disable)                      \
    X(DisableVertexAttribArray) X(DrawArrays) X(DrawBuffer) X(DrawElements) X(DrawBuffers) X(Enable) X(EnableVertexAttribArray)                            \
    X(FramebufferRenderbuffer) X(FramebufferTexture2D) X(Finish) X(FrontFace) X(GenBuffers) X(GenFramebuffers)          \
    X(GenRenderbuffers) X(GenTextures) X(GetActiveUniform) X(GetAttribLocation) X(GetBooleanv) X(GetBufferParameteriv) X(GetError)    \
    X(GetFloatv) X(GetFramebufferAttachmentParameteriv) X(GetIntegerv) X(GetProgramInfoLog) X(GetProgramiv)   \
    X(GetShaderInfoLog) X(GetShaderiv) X(GetString) X(GetTexParameterfv) X(GetTexParameteriv)                 \
    X(GetUniformLocation) X(GetUniformfv) X(GetTexLevelParameteriv) X(IsEnabled) X(LinkProgram) X(PixelStorei) X(ReadBuffer) X(ReadPixels) X(RenderbufferStorage)     \
    X(Scissor) X(ShaderSource) X(StencilFunc) X(StencilMask) X(StencilOp) X(TexImage2D) X(TexParameterf)      \
    X(TexParameteri) X(TexSubImage2D) X(Uniform1i) X(Uniform1iv) X(Uniform2iv) X(Uniform3iv) X(Uniform4iv)    \
    X(Uniform1fv) X(Uniform2fv) X(Uniform3fv) X(Uniform4fv) X(UniformMatrix2fv) X(UniformMatrix3fv)           \
    X(UniformMatrix4fv) X(UseProgram) X(VertexAttribPointer) X(Viewport)

struct GLFunctionTable {
#define QX_GL_MEMBER(name) decltype(&::gl##name) name;
    QX_GL_FUNCTIONS(QX_GL_MEMBER)
#undef QX_GL_MEMBER
};

extern GLFunctionTable g_GL;

// Fills g_GL from the current context's driver; logs every entry point the
// driver lacks and answers false then. Later calls answer the first result.
bool GLFunctions_Load();
