// The depth (and stencil) buffer of a render target, attached to the
// target's framebuffer only once a draw tests depth or stencil. Most games
// never turn either on, and a depth buffer on the framebuffer is work for
// the driver at every clear and every draw. A clear of the whole target made
// while the depth texture is attached nowhere is kept on the depth texture
// and done when it is attached, read, written or sampled, so every depth and
// stencil value a game can see is the one it would have had all along.
#include "Files/Base/Console.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"

namespace Graphics {

namespace {

constexpr GLbitfield kDepthStencilBits = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;

// Attaches `depth` (null: none) to the bound framebuffer.
void AttachDepth(GLTexture* depth) {
    const GLenum point = g_GLState.caps.packedDepthStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    if (depth == nullptr) {
        g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        return;
    }
    if (depth->glName != GL_NAME_NONE) {
        g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, depth->glName, 0);
    } else if (depth->depthBuffer != GL_NAME_NONE) {
        g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->depthBuffer);
    }
    if (depth->stencilBuffer != GL_NAME_NONE)
        g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth->stencilBuffer);
}

// Does the kept clear of `depth`, attached to the bound framebuffer, over the
// whole buffer with every bit writable, as the clear itself was made; GL's
// write masks are then what the render states last gave it.
void ClearPendingBound(GLTexture* depth) {
    if (depth->pendingClear == 0) return;
    g_GL.ClearDepth(depth->pendingDepth);
    g_GL.ClearStencil(depth->pendingStencil);
    g_GL.DepthMask(GL_TRUE);
    g_GL.StencilMask(0xFFFFFFFFu);
    g_GL.Disable(GL_SCISSOR_TEST);
    g_GL.Clear(depth->pendingClear);
    g_GL.Enable(GL_SCISSOR_TEST);
    g_GL.DepthMask(g_GLState.depthWrite ? GL_TRUE : GL_FALSE);
    g_GL.StencilMask(g_GLState.stencilWriteMask);
    depth->pendingClear = 0;
}

// The bound framebuffer is `target`'s: its depth texture goes on it now.
void AttachTargetDepth(GLTexture* target) {
    AttachDepth(target->targetDepth);
    target->targetDepthAttached = true;
    ClearPendingBound(target->targetDepth);
}

bool IsOnAStage(const GLTexture* texture) {
    for (const GLTexture* bound : g_GLState.stageTexture)
        if (bound == texture) return true;
    return false;
}

}  // namespace

void ChooseTargetDepth(GLTexture* target, GLTexture* depth) {
    if (depth == nullptr) {
        // A framebuffer is per texture: a depth buffer attached for an
        // earlier use must not stay behind when this use asks for none.
        AttachDepth(nullptr);
        target->targetDepth = nullptr;
        target->targetDepthAttached = false;
        return;
    }
    if (target->targetDepth == depth && target->targetDepthAttached) return;
    if (target->targetDepthAttached) AttachDepth(nullptr);
    target->targetDepth = depth;
    target->targetDepthAttached = false;
    // A depth buffer of another size can leave the framebuffer incomplete:
    // it is attached at once, so that setting the target reports it.
    if (depth->width != target->width || depth->height != target->height) AttachTargetDepth(target);
}

void UseTargetDepth() {
    GLTexture* target = g_GLState.drawTarget;
    if (target == nullptr || target->targetDepth == nullptr) return;
    if (!target->targetDepthAttached) {
        AttachTargetDepth(target);
    } else {
        // Another target sharing this depth texture may have cleared it since.
        ClearPendingBound(target->targetDepth);
    }
}

GLbitfield ClearTargetDepth(GLbitfield mask, bool wholeTarget, double depth, int stencil) {
    GLTexture* target = g_GLState.drawTarget;
    const GLbitfield bits = mask & kDepthStencilBits;
    if (bits == 0 || target == nullptr || target->targetDepth == nullptr) return mask;
    GLTexture* buffer = target->targetDepth;
    // Only a clear of the whole buffer can wait; a sampled texture is read
    // without being bound again, so its clear cannot wait either.
    if (target->targetDepthAttached || !wholeTarget || IsOnAStage(buffer)) {
        UseTargetDepth();
        return mask;
    }
    if (bits & GL_DEPTH_BUFFER_BIT) buffer->pendingDepth = depth;
    if (bits & GL_STENCIL_BUFFER_BIT) buffer->pendingStencil = stencil;
    buffer->pendingClear |= bits;
    return mask & ~kDepthStencilBits;
}

void ResolvePendingClear(GLTexture* depth) {
    if (depth == nullptr || depth->pendingClear == 0) return;
    const uint32_t bound = g_GLState.currentFramebuffer;
    GLuint fbo = 0;
    g_GL.GenFramebuffers(1, &fbo);
    RebindFramebuffer(fbo, __FILE__, __LINE__);
    AttachDepth(depth);
    g_GL.DrawBuffer(GL_NONE);
    g_GL.ReadBuffer(GL_NONE);
    const GLenum status = g_GL.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        ClearPendingBound(depth);
    } else {
        g_RunnerConsole->Output("OpenGL Framebuffer Error: 0x%x\n", status);
        depth->pendingClear = 0;
    }
    g_GL.DeleteFramebuffers(1, &fbo);
    RebindFramebuffer(bound, __FILE__, __LINE__);
}

void ForgetTargetTexture(GLTexture* texture, bool destroyed) {
    // Its framebuffer is gone, and with it whatever was attached.
    texture->targetDepthAttached = false;
    if (destroyed) {
        if (g_GLState.drawTarget == texture) g_GLState.drawTarget = nullptr;
        for (TargetEntry& e : g_GLState.targets.entries)
            if (e.texture == texture) e.texture = nullptr;
    }
    if (!(texture->flags & TEXFLAG_DEPTH)) return;
    // A depth texture without its storage has nothing left to clear, and no
    // framebuffer holds it any more.
    texture->pendingClear = 0;
    for (GLTexture* t = g_GLState.textureList; t != nullptr; t = t->next) {
        if (t->targetDepth != texture) continue;
        t->targetDepthAttached = false;
        if (destroyed) t->targetDepth = nullptr;
    }
}

}  // namespace Graphics
