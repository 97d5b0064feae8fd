// A core buffer over the PCM samples inside an in-memory RIFF/WAVE image.
#include "ZZAL/src/ZZALCore.h"
#include <cstring>

namespace {

// The top byte is widened to unsigned before the shift, since a value of 0x80 or more would not
// fit a signed int shifted by 24.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct WavFormat {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
};

// Returns 0 for other layouts, such as 24-bit samples or six channels, which the caller takes as a
// refusal.
int32_t CoreFormat(const WavFormat& format) {
    if (format.channels == 1 && format.bitsPerSample == 8) return ZZAL_FORMAT_MONO8;
    if (format.channels == 1 && format.bitsPerSample == 16) return ZZAL_FORMAT_MONO16;
    if (format.channels == 2 && format.bitsPerSample == 8) return ZZAL_FORMAT_STEREO8;
    if (format.channels == 2 && format.bitsPerSample == 16) return ZZAL_FORMAT_STEREO16;
    return 0;
}

// The buffer over the data chunk, or 0.
uint32_t BufferOverData(const WavFormat& format, const uint8_t* data, uint32_t size) {
    int32_t coreFormat = CoreFormat(format);
    // A rate of 0 would give a source that never moves and never ends.
    if (coreFormat == 0 || format.sampleRate == 0 || format.sampleRate > INT32_MAX || size > INT32_MAX) return 0;
    // Drops an error left by earlier calls, so that the checks below see only those of this
    // buffer's own calls.
    zzalGetError();
    uint32_t name = 0;
    zzalGenBuffers(1, &name);
    if (zzalGetError() != ZZAL_NO_ERROR || name == 0) return 0;
    zzalBufferData(name, coreFormat, data, static_cast<int32_t>(size), static_cast<int32_t>(format.sampleRate));
    if (zzalGetError() != ZZAL_NO_ERROR) {
        zzalDeleteBuffers(1, &name);
        return 0;
    }
    return name;
}

}  // namespace

// Walks the chunks up to the first "data" chunk. The buffer points into the image, so the image
// must outlive it. The RIFF header's own size field is not read; length alone sets the bounds.
uint32_t zzalCreateBufferFromWav(const void* image, int64_t length) {
    const auto* bytes = static_cast<const uint8_t*>(image);
    if (!bytes || length < 12 || memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0) return 0;
    WavFormat format;
    bool haveFormat = false;
    int64_t at = 12;
    while (length - at >= 8) {
        const uint8_t* chunk = bytes + at;
        uint32_t size = ReadU32(chunk + 4);
        at += 8;
        // Compared in 64 bits, so a huge size cannot wrap past the check.
        if (size > length - at) return 0;
        const uint8_t* body = bytes + at;
        if (memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at byte 16.
            if (size < 16) return 0;
            format.tag = ReadU16(body);
            format.channels = ReadU16(body + 2);
            format.sampleRate = ReadU32(body + 4);
            format.bitsPerSample = ReadU16(body + 14);
            if (format.tag != 1) return 0;
            haveFormat = true;
        } else if (memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return 0;
            return BufferOverData(format, body, size);
        }
        // Chunks are padded to even length: a size of 5 advances 6. A missing last pad byte leaves
        // length - at at -1, which ends the loop.
        at += size + (size & 1);
    }
    return 0;
}
