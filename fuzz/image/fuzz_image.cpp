// libFuzzer target: every image decoder and size reader over the same bytes.
// Images whose header promises more than 65536 pixels are measured
// but not decoded, so that each input stays fast; the decoders' own limit is
// tested by the unit tests.
#include "Files/Base/Console.h"
#include "Files/Platform/DDSInfo.h"
#include "Files/Platform/GIFDecode.h"
#include "Files/Platform/ImageFormat.h"
#include "Files/Platform/JPEGDecode.h"
#include "Files/Platform/PNGDecode.h"
#include "Files/Platform/QOIFDecode.h"
#include "Platform/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

DummyConsole s_silent;
constexpr int64_t kFuzzMaxPixels = int64_t{1} << 16;

bool Small(bool known, int width, int height) {
    return known && width > 0 && height > 0 && int64_t{width} * height <= kFuzzMaxPixels;
}

// Touches every byte so that a buffer shorter than its size shows.
void Consume(unsigned char* pixels, int width, int height) {
    if (pixels == nullptr) return;
    unsigned sum = 0;
    for (int64_t i = 0; i < int64_t{width} * height * 4; ++i) sum += pixels[i];
    volatile unsigned sink = sum;
    (void)sink;
    MemoryManager::Free(pixels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    g_RunnerConsole = &s_silent;
    const int n = static_cast<int>(size);
    int w = 0;
    int h = 0;
    ImageFormat_Sniff(data, n);

    GetPNGSizeFromHeader(data, n, &w, &h);
    if (Small(w > 0, w, h)) {
        unsigned char* pixels = DecodePNG(data, n, &w, &h, false);
        Consume(pixels, w, h);
    }
    if (Small(GetJPEGInfo(data, n, &w, &h), w, h)) {
        unsigned char* pixels = ReadJPEG(data, n, &w, &h);
        Consume(pixels, w, h);
    }
    if (Small(GetGIFInfo(data, n, &w, &h), w, h)) {
        unsigned char* pixels = ReadGIF(data, n, &w, &h, true);
        Consume(pixels, w, h);
    }
    if (Small(GetQOIFInfo(data, n, &w, &h), w, h)) {
        unsigned char* pixels = ReadQOIF(data, n, &w, &h);
        Consume(pixels, w, h);
    }
    int format = 0;
    if (GetDDSInfo(data, n, &w, &h, &format) && Small(true, w, h)) {
        unsigned char* payload = GetDDSPayload(data, n, w, h);
        if (payload) {
            volatile unsigned char last = payload[int64_t{w} * h - 1];
            (void)last;
            MemoryManager::Free(payload);
        }
    }
    return 0;
}
