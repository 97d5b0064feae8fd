// Whole-sound decoding into one core buffer, against oggdec's decode of the
// same files, and refused or shortened decodes of broken files.
#include "tests/unit/audio/AudioTestEngine.h"
#include "tests/unit/audio/EngineLogRecorder.h"
#include "tests/unit/audio/OggFixtures.h"
#include "ZZAL/src/OggAudio.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ogg_decompress_test {

struct Decoded {
    uint32_t name = 0;
    const ZZALBuffer* buffer = nullptr;
};

Decoded Decompress(const std::vector<uint8_t>& image) {
    OggSound asset;
    asset.name = "fixture";
    asset.oggImage = image.data();
    asset.oggImageLength = static_cast<int32_t>(image.size());
    Decoded out;
    out.name = DecompressOgg(&asset);
    if (out.name) out.buffer = zzalFindBuffer(zzalcGetCurrentContext(), out.name);
    return out;
}

// Tremor decodes in integers, oggdec in floats: the same frame count and a
// difference far below the signal.
TEST(DecompressOgg, MatchesOggdec) {
    struct Case {
        const char* name;
        const char* format;
        const char* effects;
        int channels;
        int rate;
    };
    const Case cases[] = {
        {"stereo", "-r 44100 -c 2", "synth 1 sine 440 sine 660 gain -3", 2, 44100},
        {"mono", "-r 22050 -c 1", "synth 0.5 sine 440 gain -3", 1, 22050},
    };
    OggFixtures files;
    AudioTestEngine engine;
    EngineLogRecorder log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = files.Encode(c.name, c.format, c.effects);
        std::vector<int16_t> reference = files.Reference(path);
        Decoded decoded = Decompress(OggFixtures::Read(path));
        ASSERT_NE(decoded.buffer, nullptr);
        // Mono is 2 bytes a frame, stereo 4.
        EXPECT_EQ(decoded.buffer->frameSize, 2 * c.channels);
        EXPECT_EQ(decoded.buffer->frequency, c.rate);
        ASSERT_EQ(static_cast<size_t>(decoded.buffer->size), reference.size() * 2);
        EXPECT_LE(DifferenceDb(reinterpret_cast<const int16_t*>(decoded.buffer->data), reference.data(), reference.size()), -70.0);
        zzalBufferOwnData(decoded.name);
    }
}

TEST(DecompressOgg, BrokenFilesGiveNoBufferOrTheirDecodablePart) {
    OggFixtures files;
    std::string path = files.Encode("stereo", "-r 44100 -c 2", "synth 1 sine 440 sine 660 gain -3");
    std::vector<int16_t> reference = files.Reference(path);
    const int size = static_cast<int>(OggFixtures::Read(path).size());
    AudioTestEngine engine;
    EngineLogRecorder log;

    // Cut inside the headers, three channels and no frames at all: no buffer.
    const std::pair<std::string, std::string> refused[] = {
        {files.Truncated(path, 200), "opening ogg stream for fixture\n"},
        {files.Encode("three", "-r 44100 -c 3", "synth 0.2 sine 440 sine 660 sine 880"), "3 channels"},
        {files.EncodeEmpty("empty"), ""},
        {"/dev/null", ""},
    };
    for (const auto& [file, message] : refused) {
        SCOPED_TRACE(file);
        log.Clear();
        EXPECT_EQ(Decompress(OggFixtures::Read(file)).name, 0u);
        if (!message.empty()) {
            EXPECT_NE(log.Text().find(message), std::string::npos) << log.Text();
        }
    }

    // Cut halfway: the decoder either refuses the file, which is reported
    // with its code, or what comes before the cut decodes as oggdec decodes it.
    std::vector<uint8_t> cut = OggFixtures::Read(files.Truncated(path, size / 2));
    const int code = TremorOpenCode(cut);
    log.Clear();
    Decoded half = Decompress(cut);
    if (code != 0) {
        EXPECT_EQ(half.name, 0u);
        EXPECT_NE(log.Text().find("Error " + std::to_string(code) + " opening ogg stream for fixture\n"), std::string::npos);
        return;
    }
    ASSERT_NE(half.buffer, nullptr) << log.Text();
    EXPECT_GT(half.buffer->size, 0);
    EXPECT_LT(static_cast<size_t>(half.buffer->size), reference.size() * 2);
    EXPECT_EQ(half.buffer->size % 4, 0);
    EXPECT_LE(DifferenceDb(reinterpret_cast<const int16_t*>(half.buffer->data), reference.data(), half.buffer->size / 2), -70.0);
    zzalBufferOwnData(half.name);
}

}  // namespace ogg_decompress_test
