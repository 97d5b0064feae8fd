#pragma once
// The back end's texture object: every texture page, surface, the screen and
// the white texture. It is made without GL objects (render targets and depth
// textures excepted), becomes resident at its first upload, can lose its GL
// objects (flush, context release, a mipmap mismatch) and is uploaded again
// at the next bind. Every texture is on one list, newest first.
#include <cstdint>

// Flags of GraphicsTexture::flags.
constexpr uint32_t TEXFLAG_NO_GLOBAL_SCALE = 0x02;
constexpr uint32_t TEXFLAG_NOT_POW2 = 0x04;
constexpr uint32_t TEXFLAG_MIPS_WANTED = 0x10;
constexpr uint32_t TEXFLAG_MIPS_PRESENT = 0x20;
constexpr uint32_t TEXFLAG_RGBA8_UPLOAD = 0x40;
constexpr uint32_t TEXFLAG_RESIDENT = 0x80;
constexpr uint32_t TEXFLAG_PINNED = 0x100;
constexpr uint32_t TEXFLAG_DEPTH = 0x200;

constexpr uint32_t GL_NAME_NONE = 0xFFFFFFFFu;

struct GraphicsTexture {
    int32_t format = 6;
    int32_t width = 0;
    int32_t height = 0;
    int32_t creationTag = 0;
    int32_t pageIndex = -1;
    uint32_t flags = 0;
    uint32_t glName = GL_NAME_NONE;
    uint32_t framebuffer = GL_NAME_NONE;
    uint32_t depthBuffer = GL_NAME_NONE;
    uint32_t stencilBuffer = GL_NAME_NONE;
    // The sampler values this texture last received (-1: never).
    int32_t magFilter = -1;
    int32_t minFilter = -1;
    int32_t mipFilter = -1;
    int32_t addressU = -1;
    int32_t addressV = -1;
    float minLod = -1.0f;
    float maxLod = -1.0f;
    float lodBias = -1.0f;
    int32_t maxAniso = -1;
    bool forceSampler = true;
    int32_t samplerVersion = -1;
    uint8_t* pixels = nullptr;
    uint8_t* pixelData = nullptr;
    const uint8_t* image = nullptr;
    uint32_t imageLength = 0;
    bool imageOwned = false;
    GraphicsTexture* next = nullptr;
};
using GLTexture = GraphicsTexture;
