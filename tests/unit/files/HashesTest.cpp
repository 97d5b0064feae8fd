// Published known-answer vectors for the hashes and checksums.
#include "Files/Support/Support_BitOps.h"
#include "Files/Support/Support_CRC32.h"
#include "Files/Support/Support_MD5.h"
#include "Files/Support/Support_Murmur.h"
#include "Files/Support/Support_SHA1.h"
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string Md5Hex(const std::string& text, size_t pieces = 1) {
    MD5Context context;
    MD5_Init(&context);
    // Fed in several pieces to exercise the running state.
    const size_t step = text.size() / pieces + 1;
    for (size_t at = 0; at < text.size(); at += step) {
        MD5_Update(&context, text.data() + at, static_cast<uint32_t>(std::min(step, text.size() - at)));
    }
    MD5_Final(&context);
    char hex[33];
    // Each call writes two digits and a terminator, which the next call overwrites; the last
    // terminator takes the 33rd byte.
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", context.digest[i]);
    return hex;
}

std::string Sha1Hex(SHA1Context& context) {
    char hex[41];
    // Prints the five words by value, highest digit first, so the text does not depend on the
    // machine's byte order. The words are the digest only after SHA1_Result has run.
    for (int i = 0; i < 5; ++i) std::snprintf(hex + 8 * i, 9, "%08X", context.Intermediate_Hash[i]);
    return hex;
}

std::string Sha1Hex(const std::string& text, int repeat = 1) {
    SHA1Context context;
    SHA1_Reset(&context);
    // Feeding the same text again and again builds long messages without holding them: a million
    // single bytes for one of the cases below.
    for (int i = 0; i < repeat; ++i) SHA1_Input(&context, text.data(), static_cast<uint32_t>(text.size()));
    EXPECT_TRUE(SHA1_Result(&context));
    return Sha1Hex(context);
}

}  // namespace

TEST(Hashes, MD5MatchesRfc1321) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5Hex(c.text), c.digest) << c.text;
        // The sixth 12-byte piece of the 80-byte text runs from byte 60 to 72 and so crosses MD5's
        // 64-byte block. Texts shorter than 7 bytes go in one byte at a time.
        EXPECT_EQ(Md5Hex(c.text, 7), c.digest) << c.text;
    }
}

TEST(Hashes, SHA1MatchesRfc3174) {
    EXPECT_EQ(Sha1Hex("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // These 56 bytes leave too little room in a 64-byte block for the padding bit and the 8-byte
    // length, so a second block is needed.
    EXPECT_EQ(Sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), "84983E441C3BD26EBAAE4AA1F95129E5E54670F1");
    EXPECT_EQ(Sha1Hex("a", 1000000), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F");
    // Ten times 64 bytes fills whole blocks exactly, and the padding gets a block of its own.
    EXPECT_EQ(Sha1Hex("0123456701234567012345670123456701234567012345670123456701234567", 10), "DEA356A2CDDD90C7A7ECEDC5EBB563934F460452");
    EXPECT_EQ(Sha1Hex(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

TEST(Hashes, SHA1InputAfterResultCorruptsTheContext) {
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Input(&context, "abc", 3);
    ASSERT_TRUE(SHA1_Result(&context));
    EXPECT_TRUE(SHA1_Result(&context)) << "asking twice gives the same digest";
    EXPECT_EQ(Sha1Hex(context), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // A finished context takes no more data. The attempt marks it as corrupted, and from then on
    // no result is given until a reset.
    SHA1_Input(&context, "d", 1);
    EXPECT_TRUE(context.Corrupted);
    EXPECT_FALSE(SHA1_Result(&context));
    SHA1_Reset(&context);
    // An input of no bytes is accepted and leaves the context usable.
    SHA1_Input(&context, "abc", 0);
    EXPECT_FALSE(context.Corrupted);
}

TEST(Hashes, CRC32IsTheUninvertedRegister) {
    CRC32_BuildTable();
    EXPECT_TRUE(CRC32_CheckTable());
    // The register starts with all bits set and is returned without the usual final inversion. The
    // well-known check value 0xCBF43926 therefore appears here as its complement, 0x340BC6D9.
    EXPECT_EQ(CRC32_Buffer("123456789", 9), 0x340BC6D9u);
    EXPECT_EQ(CRC32_Buffer("a", 1), ~0xE8B7BE43u);
    EXPECT_EQ(CRC32_String("The quick brown fox jumps over the lazy dog"), ~0x414FA339u);
    // No data, a negative length, an empty text and a null pointer all give back the starting
    // value.
    EXPECT_EQ(CRC32_Buffer("x", 0), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Buffer("x", -5), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_String(""), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_StringOrNull(nullptr), 0xFFFFFFFFu);
    // Since nothing is inverted at the end, one result can be passed in as the start of the next:
    // "12345" followed by "6789" equals the whole text in one go.
    EXPECT_EQ(CRC32_BufferUpdate("6789", 4, CRC32_Buffer("12345", 5)), 0x340BC6D9u);
    EXPECT_EQ(CRC32_StringUpdate("6789", CRC32_String("12345")), 0x340BC6D9u);
    EXPECT_EQ(CRC32_BufferUpdate("x", 0, 1234u), 1234u);
    // Integers are hashed as their bytes from lowest to highest.
    const uint8_t le32[4] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(CRC32_U32(0x12345678u), CRC32_Buffer(le32, 4));
    const uint8_t le64[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(CRC32_U64(0x0102030405060708ull), CRC32_Buffer(le64, 8));
}

TEST(Hashes, MurmurHash3MatchesPublishedVectors) {
    // The length is given apart from the text because the zero bytes in one case would end a C
    // string. Lengths 1 to 3 have only a tail, 4 is one whole block, and 13 and 43 combine blocks
    // with tails of 1 and 3 bytes.
    const struct {
        const char* data;
        int length;
        uint32_t seed;
        uint32_t hash;
    } cases[] = {
        {"", 0, 0, 0},
        {"", 0, 1, 0x514E28B7u},
        {"", 0, 0xFFFFFFFFu, 0x81F16F39u},
        {"\xFF\xFF\xFF\xFF", 4, 0, 0x76293B50u},
        {"\x21\x43\x65\x87", 4, 0, 0xF55B516Bu},
        {"\x21\x43\x65\x87", 4, 0x5082EDEEu, 0x2362F9DEu},
        {"\x21\x43\x65", 3, 0, 0x7E4A8634u},
        {"\x21\x43", 2, 0, 0xA0F7B07Au},
        {"\x21", 1, 0, 0x72661CF4u},
        {"\0\0\0\0", 4, 0, 0x2362F9DEu},
        {"aaaa", 4, 0x9747B28Cu, 0x5A97808Au},
        {"Hello, world!", 13, 0x9747B28Cu, 0x24884CBAu},
        {"The quick brown fox jumps over the lazy dog", 43, 0x9747B28Cu, 0x2FA826CDu},
    };
    for (const auto& c : cases) EXPECT_EQ(MurmurHash3_x86_32(c.data, c.length, c.seed), c.hash) << c.data;
}

TEST(BitOps, PowersOfTwoAndLogarithms) {
    // A power of two maps to itself and other values go up, so 5 becomes 8. Above 0x80000000 the
    // next power does not fit in 32 bits and the result is 0, the same as for 0 itself.
    const uint32_t next[][2] = {{0, 0}, {1, 1}, {2, 2}, {5, 8}, {8, 8}, {9, 16}, {0x80000000u, 0x80000000u}, {0x80000001u, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& c : next) EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
    // The logarithm is rounded down, so 15 gives 3. Zero has none and gives 0, which the result
    // alone cannot tell from that of 1.
    const uint32_t log[][2] = {{0, 0}, {1, 0}, {2, 1}, {8, 3}, {15, 3}, {16, 4}, {0x80000000u, 31}, {0xFFFFFFFFu, 31}};
    for (const auto& c : log) EXPECT_EQ(Log2Floor(c[0]), c[1]) << c[0];
}
