// Digests, base64 and compression of buffer regions, checked against what
// coreutils and Python compute for the same bytes outside the runner.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <unistd.h>

#include "BufferTestSupport.h"
#include "Platform/MemoryManager.h"

namespace {

// Standard output of a shell command, without the final line feed.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // A shell that cannot be started gives an empty text, which then fails the comparison with a
    // digest instead of stopping the run.
    if (pipe == nullptr) return out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// Puts the bytes into a new file with a unique name and returns its path. The caller has to remove
// the file.
std::string WriteTemp(const std::string& bytes) {
    char path[] = "/tmp/qx_buffer_digest.XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    close(fd);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a command gets to read the path.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The bytes a region of the buffer covers, laid end to end as the digests see them.
std::string Region(const IBuffer& b, int offset, int length) {
    std::string bytes;
    // The modulo lets a region run round the end as often as its length asks. With length 0 the
    // loop body never runs, so a buffer of size 0 causes no division by zero.
    for (int i = 0; i < length; ++i) bytes += static_cast<char>(b.m_pData[(offset + i) % b.m_Size]);
    return bytes;
}

// The expected answers for one run of bytes, kept as text so that they compare directly with what
// the tools print.
struct External {
    std::string md5, sha1, crc32Complement, base64;
};

// Runs the tools over one temporary copy of the bytes, which is removed once the last of them has
// read it.
External Outside(const std::string& bytes) {
    const std::string path = WriteTemp(bytes);
    External e;
    e.md5 = Shell("md5sum " + path + " | cut -d' ' -f1");
    e.sha1 = Shell("sha1sum " + path + " | cut -d' ' -f1");
    // The runner answers the CRC register without its final inversion.
    e.crc32Complement = Shell("python3 -c 'import sys,zlib; print(zlib.crc32(open(sys.argv[1],\"rb\").read()) ^ 0xFFFFFFFF)' " + path);
    e.base64 = Shell("base64 -w0 " + path);
    std::remove(path.c_str());
    return e;
}

// The checksum arrives as a real. A double holds each 32-bit value exactly, and going through an
// integer prints it without decimals, as Python does.
std::string CrcText(const RValue& v) { return std::to_string(static_cast<uint64_t>(v.real)); }

}  // namespace

TEST(BufferDigestTest, DigestsOfRegionsAgreeWithCoreutilsAndPython) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::unique_ptr<Buffer_Standard> data(new Buffer_Standard(100000, BUFFER_WRAP, 1));
    for (int i = 0; i < data->m_Size; ++i) data->m_pData[i] = static_cast<uint8_t>(random());
    data->m_UsedSize = data->m_Size;
    struct Case {
        const char* what;
        int offset;
        int length;
        int regionStart;
        int regionLength;
    };
    // The last two numbers state the region that offset and length should resolve to. Offset -10
    // in 100000 bytes is 99990, so 20 bytes from there are the last ten followed by the first ten;
    // length -1 reaches to the end.
    const Case cases[] = {
        {"everything", 0, -1, 0, 100000},
        {"a middle piece", 1234, 5000, 1234, 5000},
        {"round the end", 99990, 30, 99990, 30},
        {"two and a half laps", 50000, 250000, 50000, 250000},
        {"negative offset counts back", -10, 20, 99990, 20},
        {"no bytes", 7, 0, 7, 0},
    };
    for (const Case& c : cases) {
        const External e = Outside(Region(*data, c.regionStart, c.regionLength));
        RValue md5 = Undefined(), sha1 = Undefined(), crc = Undefined();
        data->MD5(&md5, c.offset, c.length);
        data->SHA1(&sha1, c.offset, c.length);
        data->CRC32(&crc, c.offset, c.length);
        EXPECT_EQ(Text(md5), e.md5) << c.what;
        EXPECT_EQ(Text(sha1), e.sha1) << c.what;
        EXPECT_EQ(CrcText(crc), e.crc32Complement) << c.what;
        // The two digests are strings and have to be released in each round; the checksum is a
        // plain number.
        RValue_Free(&md5);
        RValue_Free(&sha1);
    }
    RValue crc = Undefined();
    data->CRC32(&crc, 0, 0);
    // The checksum of no bytes is 0 in zlib, and without the final inversion that reads as
    // 0xFFFFFFFF, which is 4294967295.
    EXPECT_EQ(crc.real, 4294967295.0);

    // A fixed buffer clips the region at its end and reaches past the used size.
    std::unique_ptr<Buffer_Standard> fixed(Counting(16, BUFFER_FIXED));
    fixed->m_UsedSize = 2;
    RValue md5 = Undefined();
    // Starts at 12, beyond the 2 used bytes, and asks for 100: only the 4 bytes from 12 to 15
    // exist and are digested.
    fixed->MD5(&md5, 12, 100);
    EXPECT_EQ(Text(md5), Outside(Region(*fixed, 12, 4)).md5);
    RValue_Free(&md5);

    Buffer_Standard empty(0, BUFFER_FIXED, 1);
    RValue none = Undefined();
    // A buffer of size 0 leaves the result undefined, whereas an empty region of a buffer that has
    // bytes still gets a digest.
    empty.MD5(&none, 0, -1);
    EXPECT_TRUE(RValue_IsUndefined(&none));
}

TEST(BufferDigestTest, Base64OfTheUsedRegionAgreesWithCoreutils) {
    // The lengths leave 0, 1 and 2 bytes over after groups of three, which covers each form of
    // base64 padding.
    for (int length : {0, 1, 2, 3, 4, 5, 1000}) {
        Buffer_Standard b(1000, BUFFER_FIXED, 1);
        for (int i = 0; i < length; ++i) b.m_pData[i] = static_cast<uint8_t>(i * 37 + 11);
        b.m_UsedSize = length;
        RValue text = Undefined();
        // Length -1 means up to the used size here: the buffer has 1000 bytes in each round, but
        // only the first ones are encoded.
        b.Base64Encode(&text, 0, -1);
        EXPECT_EQ(Text(text), Outside(Region(b, 0, length)).base64) << length;

        // Decoding gives the bytes back.
        Buffer_Standard back(0, BUFFER_GROW, 1);
        // Decoding reports success only if it produced bytes, so the round with length 0 expects
        // false and a buffer still of size 0.
        EXPECT_EQ(back.Base64Decode(SharedString_Text(text.str), 0, -1), length > 0);
        EXPECT_EQ(back.m_Size, length);
        EXPECT_EQ(Region(back, 0, length), Region(b, 0, length));
        RValue_Free(&text);
    }
}

TEST(BufferDigestTest, Base64DecodingIntoEveryKindOfBuffer) {
    const char* abc = "AQID";  // the bytes 1, 2, 3
    Buffer_Standard fixed(2, BUFFER_FIXED, 1);
    // Losing the third byte at the end of a fixed buffer still counts as success.
    EXPECT_TRUE(fixed.Base64Decode(abc, 0, -1));
    EXPECT_EQ(Bytes(fixed), (std::vector<int>{1, 2}));
    Buffer_Standard wrap(2, BUFFER_WRAP, 1);
    EXPECT_TRUE(wrap.Base64Decode(abc, 0, -1));
    EXPECT_EQ(Bytes(wrap), (std::vector<int>{3, 2}));  // the third byte wrapped onto the first
    Buffer_Standard grow(0, BUFFER_GROW, 1);
    // These three refusals share the buffer with the decode after them, whose result also shows
    // that they left no bytes behind.
    EXPECT_FALSE(grow.Base64Decode("", 0, -1));
    EXPECT_FALSE(grow.Base64Decode("!!!!", 0, -1));
    EXPECT_FALSE(grow.Base64Decode(nullptr, 0, -1));
    // The last argument limits the decoded bytes to 2, and they go to offset 2, so the buffer
    // grows to 4 with zeros in front.
    EXPECT_TRUE(grow.Base64Decode("YWJj", 2, 2));
    EXPECT_EQ(Bytes(grow), (std::vector<int>{0, 0, 'a', 'b'}));
}

TEST(BufferDigestTest, CompressedOutputInflatesWithPythonAndBack) {
    std::mt19937 random(3);
    for (int length : {1, 2, 100, 70000}) {
        Buffer_Standard b(length + 10, BUFFER_GROW, 1);
        // Mostly one letter with a random byte at each seventh place, so the data shrinks but is
        // not trivial. The longest round also exceeds the 32 KB window of deflate.
        for (int i = 0; i < length; ++i) b.m_pData[i] = static_cast<uint8_t>(i % 7 == 0 ? random() : 'q');
        b.m_UsedSize = length;
        int packed = 0;
        uint8_t* block = b.Compress(0, -1, &packed);
        ASSERT_NE(block, nullptr) << length;
        const std::string path = WriteTemp(std::string(reinterpret_cast<char*>(block), static_cast<size_t>(packed)));
        const std::string original = WriteTemp(Region(b, 0, length));
        EXPECT_EQ(Shell("python3 -c 'import sys,zlib; print(zlib.decompress(open(sys.argv[1],\"rb\").read()) == open(sys.argv[2],\"rb\").read())' " +
                      path + " " + original),
                  "True")
            << length;
        std::remove(path.c_str());
        std::remove(original.c_str());

        // The buffer is built directly on the compressed block, and the test does not free that
        // block itself, unlike the decompressed one below.
        Buffer_Standard packedBuffer(block, packed, BUFFER_FIXED, 1, true);
        // Bytes that did not arrive through a write call do not move the used size, so it is set
        // by hand.
        packedBuffer.m_UsedSize = packed;
        int unpacked = 0;
        uint8_t* back = packedBuffer.Decompress(&unpacked);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(unpacked, length);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back), static_cast<size_t>(unpacked)), Region(b, 0, length));
        MemoryManager::Free(back);
    }
}

TEST(BufferDigestTest, CorruptOrTruncatedStreamsAreRefused) {
    Buffer_Standard source(0, BUFFER_GROW, 1);
    // Writes pieces of 1 to 8 bytes in turn: 625 rounds of 36 bytes, 22500 in all.
    for (int i = 0; i < 5000; ++i) source.WriteBlock(BUFFER_U8, "abcdefgh", i % 8 + 1);
    int packed = 0;
    uint8_t* block = source.Compress(0, -1, &packed);
    ASSERT_NE(block, nullptr);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string whole(reinterpret_cast<char*>(block), static_cast<size_t>(packed));
    MemoryManager::Free(block);
    std::string flipped = whole;
    // XOR with a value other than 0 is certain to change the byte, whatever the compressor put
    // there.
    flipped[packed / 2] = static_cast<char>(flipped[packed / 2] ^ 0x55);
    const Case cases[] = {
        {"not a zlib stream", "plain text, not compressed"},
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"damaged in the middle", flipped},
        {"header only", whole.substr(0, 2)},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(static_cast<int>(c.bytes.size()), BUFFER_FIXED, 1);
        std::copy(c.bytes.begin(), c.bytes.end(), b.m_pData);
        b.m_UsedSize = b.m_Size;
        // Starting from -1 shows that a refused stream sets the length to 0 and does not just
        // leave it untouched.
        int length = -1;
        EXPECT_EQ(b.Decompress(&length), nullptr) << c.what;
        EXPECT_EQ(length, 0) << c.what;
    }
    Buffer_Standard empty(4, BUFFER_FIXED, 1);
    int length = -1;
    // The buffer has 4 bytes but none of them used, so there is nothing to compress or to
    // decompress.
    EXPECT_EQ(empty.Compress(0, -1, &length), nullptr);
    EXPECT_EQ(empty.Decompress(&length), nullptr);
}
