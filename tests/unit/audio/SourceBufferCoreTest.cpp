// The source and buffer core: value checks, reuse of deleted sources,
// queues, loop points and the WAV reader.
#include "tests/unit/audio/AudioTestEngine.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(SourceBufferCore, BufferDataChecksSizeAndFormat) {
    AudioTestEngine engine;
    uint8_t bytes[8] = {};
    uint32_t buffer = 0;
    zzalGenBuffers(1, &buffer);

    // A 16-bit stereo frame takes 4 bytes, so 6 bytes are one and a half frames and are refused,
    // while the 8 bytes further down make 2.
    zzalBufferData(buffer, ZZAL_FORMAT_STEREO16, bytes, 6, 44100);
    EXPECT_EQ(zzalGetError(), ZZAL_INVALID_VALUE);
    int32_t size = -1;
    zzalGetBufferi(buffer, ZZAL_SIZE, &size);
    EXPECT_EQ(size, 0);  // unchanged

    zzalBufferData(buffer, ZZAL_FORMAT_STEREO16, bytes, 8, 44100);
    EXPECT_EQ(zzalGetError(), ZZAL_NO_ERROR);
    ZZALBuffer* record = zzalFindBuffer(&engine.Context(), buffer);
    EXPECT_EQ(record->frames, 2);
    // Fresh data sets the loop end to the frame count, so the loop covers the whole buffer by
    // default.
    EXPECT_EQ(record->loopEnd, 2);

    struct Case {
        uint32_t name;
        int32_t format;
        const void* data;
        int32_t size;
        int32_t error;
    };
    // The one accepted row has to stay last, since the reads after the loop expect its format: 64
    // bits, 1 channel. The two double rows differ only in frame size: 8 bytes are half a stereo
    // frame but one whole mono frame.
    const Case kCases[] = {
        {0, ZZAL_FORMAT_MONO8, bytes, 8, ZZAL_INVALID_VALUE},
        {999, ZZAL_FORMAT_MONO8, bytes, 8, ZZAL_INVALID_VALUE},
        {buffer, 0x1205, bytes, 8, ZZAL_INVALID_ENUM},  // quad is for devices only
        {buffer, ZZAL_FORMAT_MONO8, bytes, 0, ZZAL_INVALID_VALUE},
        {buffer, ZZAL_FORMAT_MONO8, nullptr, 8, ZZAL_INVALID_VALUE},
        {buffer, ZZAL_FORMAT_STEREO_DOUBLE, bytes, 8, ZZAL_INVALID_VALUE},
        {buffer, ZZAL_FORMAT_MONO_DOUBLE, bytes, 8, ZZAL_NO_ERROR},
    };
    for (const Case& c : kCases) {
        zzalBufferData(c.name, c.format, c.data, c.size, 22050);
        EXPECT_EQ(zzalGetError(), c.error) << std::hex << c.format << " size " << c.size;
    }

    int32_t value = 0;
    zzalGetBufferi(buffer, ZZAL_BITS, &value);
    EXPECT_EQ(value, 64);
    zzalGetBufferi(buffer, ZZAL_CHANNELS, &value);
    EXPECT_EQ(value, 1);
    // An unknown name is an invalid name here, whereas zzalBufferData reports the same mistake as
    // an invalid value.
    zzalGetBufferi(4242, ZZAL_BITS, &value);
    EXPECT_EQ(zzalGetError(), ZZAL_INVALID_NAME);
    zzalGetBufferi(buffer, ZZAL_BITS, nullptr);
    EXPECT_EQ(zzalGetError(), ZZAL_INVALID_VALUE);
}

TEST(SourceBufferCore, SourcePropertyChecks) {
    AudioTestEngine engine;
    uint32_t source = engine.Source();
    struct Case {
        int32_t param;
        float value;
        int32_t error;
        // What the property reads after the call; for a refused value, that is what it held
        // before.
        float stored;
    };
    // The rows share one source, so order matters. Pitch 0 is accepted but raised to 0.001, and
    // the two refused pitches after it must still read 0.001. The refused cone angle and maximum
    // gain show the defaults, 360 and 1.
    const Case kCases[] = {
        {ZZAL_PITCH, 0.0f, ZZAL_NO_ERROR, 0.001f},
        {ZZAL_PITCH, -1.0f, ZZAL_INVALID_VALUE, 0.001f},
        {ZZAL_PITCH, NAN, ZZAL_INVALID_VALUE, 0.001f},
        {ZZAL_CONE_OUTER_ANGLE, 361.0f, ZZAL_INVALID_VALUE, 360.0f},
        {ZZAL_MIN_GAIN, 0.5f, ZZAL_NO_ERROR, 0.5f},
        {ZZAL_MAX_GAIN, 1.5f, ZZAL_INVALID_VALUE, 1.0f},
        {ZZAL_DOPPLER_FACTOR, NAN, ZZAL_INVALID_VALUE, 1.0f},
        {ZZAL_REFERENCE_DISTANCE, 3.0f, ZZAL_NO_ERROR, 3.0f},
    };
    for (const Case& c : kCases) {
        zzalSourcef(source, c.param, c.value);
        EXPECT_EQ(zzalGetError(), c.error) << std::hex << c.param;
        // No row expects -1, so a getter that writes nothing fails the comparison.
        float stored = -1;
        zzalGetSourcef(source, c.param, &stored);
        EXPECT_FLOAT_EQ(stored, c.stored) << std::hex << c.param;
    }
    zzalSourcef(source, 0x1234, 1.0f);
    EXPECT_EQ(zzalGetError(), ZZAL_INVALID_ENUM);
    zzalSourcei(source, ZZAL_LOOPING, 2);
    EXPECT_EQ(zzalGetError(), ZZAL_INVALID_VALUE);
    int32_t out = 0;
    zzalGetSourcei(777, ZZAL_SOURCE_STATE, &out);
    EXPECT_EQ(zzalGetError(), ZZAL_INVALID_NAME);
    // Converting so large a float to int directly is undefined in C++, so the getter has to clamp
    // it.
    zzalGetSourcei(source, ZZAL_MAX_DISTANCE, &out);  // the largest float reads as the largest int
    EXPECT_EQ(out, INT32_MAX);
}

TEST(SourceBufferCore, ADeletedSourceComesBackWithItsNameAndValues) {
    AudioTestEngine engine;
    uint32_t first = engine.Source();
    uint32_t second = engine.Source();
    zzalSourcef(first, ZZAL_GAIN, 0.25f);
    zzalDeleteSources(1, &first);
    EXPECT_EQ(zzalIsSource(first), 0);
    uint32_t again = 0;
    zzalGenSources(1, &again);
    EXPECT_EQ(again, first);
    // The gain set before the deletion survives, so code that generates a source can't assume
    // default values and must set each property it relies on.
    EXPECT_FLOAT_EQ(zzalFindSource(&engine.Context(), again)->gain, 0.25f);
    uint32_t fresh = 0;
    // With no deleted source left to reuse, names go on counting from the highest one given out.
    zzalGenSources(1, &fresh);
    EXPECT_EQ(fresh, second + 1);
}

TEST(SourceBufferCore, QueuesAndTheBufferOfAPlayingSource) {
    AudioTestEngine engine;
    // 100 samples of 2 bytes give the 200 bytes passed for each buffer.
    std::vector<int16_t> pcm(100, 0);
    uint32_t a = engine.Buffer(ZZAL_FORMAT_MONO16, pcm.data(), 200, 48000);
    uint32_t b = engine.Buffer(ZZAL_FORMAT_MONO16, pcm.data(), 200, 48000);
    uint32_t source = engine.Source();
    uint32_t both[] = {a, b};
    zzalSourceQueueBuffers(source, 2, both);
    int32_t queued = 0;
    zzalGetSourcei(source, ZZAL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 2);

    uint32_t out[2] = {};
    zzalSourceUnqueueBuffers(source, 1, out);  // nothing processed yet
    EXPECT_EQ(zzalGetError(), ZZAL_INVALID_VALUE);
    zzalGetSourcei(source, ZZAL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 2);

    uint32_t other = engine.Source();
    zzalSourceQueueBuffers(other, 1, &a);  // a buffer sits in one queue only
    EXPECT_EQ(zzalGetError(), ZZAL_INVALID_OPERATION);

    zzalDeleteBuffers(1, &a);  // in use: kept without an error
    EXPECT_EQ(zzalIsBuffer(a), 1);
    EXPECT_EQ(zzalGetError(), ZZAL_NO_ERROR);

    engine.Play(source);
    // A playing source refuses a new buffer, and its queue stays as it was: both entries are still
    // there after the stop.
    zzalSourcei(source, ZZAL_BUFFER, b);
    EXPECT_EQ(zzalGetError(), ZZAL_INVALID_VALUE);
    // Stopping marks the whole queue as processed even though no audio was mixed, which is what
    // allows both buffers to be unqueued, oldest first.
    zzalSourceStop(source);
    int32_t processed = 0;
    zzalGetSourcei(source, ZZAL_BUFFERS_PROCESSED, &processed);
    EXPECT_EQ(processed, 2);
    zzalSourceUnqueueBuffers(source, 2, out);
    EXPECT_EQ(out[0], a);
    EXPECT_EQ(out[1], b);
    // The same call had no effect while the buffer was queued; out of the queue, it is really
    // deleted.
    zzalDeleteBuffers(1, &a);
    EXPECT_EQ(zzalIsBuffer(a), 0);
}

TEST(SourceBufferCore, LoopPointsStayInsideTheBuffer) {
    AudioTestEngine engine;
    // 128 is the midpoint of unsigned 8-bit samples, which is silence.
    std::vector<uint8_t> pcm(1000, 128);
    // 1024 frames a second: every request below is a whole number of frames.
    uint32_t buffer = engine.Buffer(ZZAL_FORMAT_MONO8, pcm.data(), 1000, 1024);
    uint32_t source = engine.Source();
    // Loop points are set through the source but kept in the buffer's record, so the buffer must
    // be attached first.
    zzalSourcei(source, ZZAL_BUFFER, static_cast<int32_t>(buffer));
    ZZALBuffer* record = zzalFindBuffer(&engine.Context(), buffer);

    struct Case {
        int32_t param;
        float frames;
        int32_t loopStart, loopEnd;
    };
    // Each row starts from the loop the previous one left, so the order can't change. The start
    // stays below the end and the end within the 1000 frames: with the end at 80, a start of 500
    // becomes 79, the last frame before it. A NaN end acts like 0 and gives 1000.
    const Case kCases[] = {
        {ZZAL_LOOP_END, 0, 0, 1000},      // 0 means the end
        {ZZAL_LOOP_START, 999, 999, 1000},
        {ZZAL_LOOP_END, 500, 999, 1000},  // never before the start
        {ZZAL_LOOP_START, 5120, 999, 1000},  // never past the end
        {ZZAL_LOOP_START, 20, 20, 1000},
        {ZZAL_LOOP_END, 80, 20, 80},
        {ZZAL_LOOP_START, 500, 79, 80},
        {ZZAL_LOOP_START, -3072, 0, 80},  // before the buffer: its first frame
        {ZZAL_LOOP_END, NAN, 0, 1000},
    };
    for (const Case& c : kCases) {
        // The call takes seconds: 500 frames become 0.48828125 s, exact in a float because 1024 is
        // a power of two.
        zzalSourceLoopPointf(source, c.param, c.frames / 1024);
        EXPECT_EQ(record->loopStart, c.loopStart) << std::hex << c.param << " " << c.frames;
        EXPECT_EQ(record->loopEnd, c.loopEnd) << std::hex << c.param << " " << c.frames;
    }
}

// A RIFF/WAVE image of the given chunks.
std::string Wav(std::initializer_list<std::string> chunks) {
    std::string body = "WAVE";
    for (const std::string& c : chunks) body += c;
    std::string image = "RIFF";
    // The RIFF size counts "WAVE" and the chunks but not the 8 bytes of tag and size before them.
    // It is copied as raw memory, as in Chunk and Fmt, so the images are right on a little-endian
    // host.
    uint32_t size = static_cast<uint32_t>(body.size());
    image.append(reinterpret_cast<const char*>(&size), 4);
    return image + body;
}

std::string Chunk(const char* tag, const std::string& body, int32_t declared = -1) {
    // A declared size of 0 or more replaces the true one, which lets a test build a chunk that
    // claims more data than it has.
    uint32_t size = declared >= 0 ? static_cast<uint32_t>(declared) : static_cast<uint32_t>(body.size());
    std::string chunk(tag, 4);
    chunk.append(reinterpret_cast<const char*>(&size), 4);
    chunk += body;
    // RIFF chunks start at even offsets, and the size field leaves the pad byte out: "abc"
    // declares 3 bytes but takes up 4, and a reader that ignores this loses the next chunk.
    if (body.size() % 2 == 1 && declared < 0) chunk += '\0';
    return chunk;
}

std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int extra = 0) {
    // For 16-bit stereo at 22050 Hz the frame is 4 bytes and the byte rate 88200.
    uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    uint32_t byteRate = rate * align;
    std::string body;
    body.append(reinterpret_cast<const char*>(&tag), 2);
    body.append(reinterpret_cast<const char*>(&channels), 2);
    body.append(reinterpret_cast<const char*>(&rate), 4);
    body.append(reinterpret_cast<const char*>(&byteRate), 4);
    body.append(reinterpret_cast<const char*>(&align), 2);
    body.append(reinterpret_cast<const char*>(&bits), 2);
    // Lengthens the chunk beyond its 16 basic bytes; with extra at 2 the reader has to step over
    // 18.
    body.append(static_cast<size_t>(extra), '\0');
    return Chunk("fmt ", body);
}

TEST(SourceBufferCore, WavImages) {
    AudioTestEngine engine;
    // Eight bytes are 4 whole frames both as 8-bit stereo and as 16-bit mono, so the two accepted
    // rows share them.
    const std::string samples(8, '\x40');
    struct Case {
        const char* what;
        std::string image;
        int32_t format;  // 0: refused
    };
    const Case kCases[] = {
        {"8-bit stereo", Wav({Fmt(1, 2, 22050, 8), Chunk("data", samples)}), ZZAL_FORMAT_STEREO8},
        {"16-bit mono after a list and an odd chunk",
         Wav({Chunk("LIST", "abc"), Fmt(1, 1, 44100, 16, 2), Chunk("data", samples)}), ZZAL_FORMAT_MONO16},
        {"data before fmt", Wav({Chunk("data", samples), Fmt(1, 1, 44100, 16)}), 0},
        {"extensible tag", Wav({Fmt(0xFFFE, 2, 44100, 16), Chunk("data", samples)}), 0},
        {"0 channels", Wav({Fmt(1, 0, 44100, 16), Chunk("data", samples)}), 0},
        {"24-bit", Wav({Fmt(1, 1, 44100, 24), Chunk("data", std::string(6, '\0'))}), 0},
        {"sample rate 0", Wav({Fmt(1, 1, 0, 16), Chunk("data", samples)}), 0},
        {"short fmt", Wav({Chunk("fmt ", std::string(14, '\0')), Chunk("data", samples)}), 0},
        {"data size past the end", Wav({Fmt(1, 1, 44100, 16), Chunk("data", samples, 1 << 30)}), 0},
        {"no data", Wav({Fmt(1, 1, 44100, 16)}), 0},
        {"not WAVE", "RIFF\x04\0\0\0AVI ", 0},
        {"four bytes", "RIFF", 0},
    };
    for (const Case& c : kCases) {
        uint32_t name = zzalCreateBufferFromWav(c.image.data(), static_cast<int64_t>(c.image.size()));
        if (c.format == 0) {
            EXPECT_EQ(name, 0u) << c.what;
            continue;
        }
        // Must end the test on failure, because the record looked up next is dereferenced.
        ASSERT_NE(name, 0u) << c.what;
        ZZALBuffer* buffer = zzalFindBuffer(&engine.Context(), name);
        EXPECT_EQ(buffer->format, c.format) << c.what;
        // Only the data chunk's payload counts, not the headers around it.
        EXPECT_EQ(buffer->size, 8) << c.what;
        EXPECT_EQ(std::memcmp(buffer->data, samples.data(), 8), 0) << c.what;
    }
    // Every truncation of a good image is refused, never read past.
    std::string good = Wav({Fmt(1, 2, 22050, 16), Chunk("data", samples)});
    // The good image has 52 bytes: 12 of RIFF header, 24 of fmt, 8 of data header and 8 of
    // samples. Its size fields still describe the full image after a cut, so the reader must go by
    // the length passed in. From 44 to 51 bytes, only samples are missing.
    for (size_t length = 0; length < good.size(); ++length) {
        // The copy is exactly as long as the cut, so a memory checker can catch a read beyond it.
        std::vector<char> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(zzalCreateBufferFromWav(cut.data(), static_cast<int64_t>(length)), 0u) << length;
    }
}

}  // namespace
