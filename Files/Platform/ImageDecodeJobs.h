#pragma once
// Image decoding as jobs on the job manager's workers. Each submit call queues
// one job that decodes the bytes and calls back on the worker with the pixels
// (the receiver frees them with MemoryManager::Free) or, when the bytes do not
// decode, with null and a width and height of -1. The bytes stay the caller's
// and must live until the callback has run.
#include <cstdint>

using ImageDecodedCallback = void (*)(unsigned char* pixels, int width, int height, void* user);

// False when data, size or callback is missing or the job manager does not
// take the job (nothing is called back then). token: a task token the job
// holds, -1 for none. Only PNG applies the global texture scale (when scale
// is set); GIF always fills the colour of transparent pixels.
bool DecodePNGAsync(const void* data, int size, ImageDecodedCallback callback, void* user, int32_t token, bool scale);
bool DecodeQOIFAsync(const void* data, int size, ImageDecodedCallback callback, void* user, int32_t token, bool scale);
bool DecodeJPEGAsync(const void* data, int size, ImageDecodedCallback callback, void* user, int32_t token, bool scale);
bool DecodeGIFAsync(const void* data, int size, ImageDecodedCallback callback, void* user, int32_t token, bool scale);
