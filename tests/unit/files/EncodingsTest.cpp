// UTF-8 stepping and comparison, base64 and URL encoding.
#include "Files/Code/RuntimeError.h"
#include "Files/Support/Support_Base64.h"
#include "Files/Support/Support_UTF8.h"
#include "Platform/MemoryManager.h"
#include <cstring>
#include <gtest/gtest.h>
#include <string>

// Malformed input still gives a value, worked out from the lead byte's bits. The truncated E2 82
// becomes 2 << 12 | 2 << 6 = 0x2080 and the step ends on the terminator, not past it. "\x80" "A"
// is split in two because a hex escape would otherwise take the A as another digit.
TEST(UTF8, DecodesByLeadByteWithoutValidating) {
    const struct {
        const char* bytes;
        int codePoint;
        int advance;
    } cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\x80" "A", 0x01, 2},          // a stray continuation byte starts a 2-byte sequence
        {"\xA0\x80\x80", 0x0000, 3},    // bit 5 set: a 3-byte sequence
        {"\xE2\x82", 0x2080, 2},        // truncated: stops at the terminator
        {"\xF0", 0, 1},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        const char* p = c.bytes;
        // Peek and Decode must agree on the value; only Decode moves the pointer, which is why it
        // takes the address of p.
        EXPECT_EQ(UTF8_Peek(p), c.codePoint) << c.bytes;
        EXPECT_EQ(UTF8_Decode(&p), c.codePoint) << c.bytes;
        EXPECT_EQ(p - c.bytes, c.advance) << c.bytes;
    }
    // The length comes from the lead byte alone. 0xF8 has bit 5 set and counts as 3, like 0xA0
    // above; 0x9F has it clear and counts as 2, like 0x80.
    EXPECT_EQ(UTF8_SequenceLength("\xF5"), 4);
    EXPECT_EQ(UTF8_SequenceLength("\xF8"), 3);
    EXPECT_EQ(UTF8_SequenceLength("\x9F"), 2);
}

TEST(UTF8, EncodesAndMeasures) {
    char buffer[8] = {};
    EXPECT_EQ(UTF8_EncodeToBuffer(buffer, 0x1F600), 4);
    EXPECT_EQ(std::string(buffer, 4), "\xF0\x9F\x98\x80");
    // Each pair sits on an edge where the length changes, so an off-by-one in a bound shows up
    // here.
    const int lengths[][2] = {{0x7F, 1}, {0x80, 2}, {0x7FF, 2}, {0x800, 3}, {0xFFFF, 3}, {0x10000, 4}};
    for (const auto& c : lengths) {
        EXPECT_EQ(UTF8_EncodedLength(c[0]), c[1]);
        char out[8];
        EXPECT_EQ(UTF8_EncodeToBuffer(out, c[0]), c[1]);
        // Peek reads a terminated string, so the test adds the terminator itself and does not
        // count on the encoder for it.
        out[c[1]] = '\0';
        EXPECT_EQ(UTF8_Peek(out), c[0]);
    }
    EXPECT_EQ(UTF8_Length("h\xC3\xA9llo"), 5);
    EXPECT_EQ(UTF8_Length(""), 0);
}

TEST(UTF8, ComparesAndSearches) {
    EXPECT_EQ(UTF8_Compare("abc", "abc"), 0);
    EXPECT_EQ(UTF8_Compare("abd", "abc"), 1);
    // The shorter string's terminator takes part as 0, so the result is 0 - 'c'.
    EXPECT_EQ(UTF8_Compare("ab", "abc"), -'c');
    EXPECT_EQ(UTF8_CompareNoCase("ABC", "abc"), 0);
    EXPECT_EQ(UTF8_CompareNoCase("ABD", "abc"), 'D' - 'c');
    // Two characters match and the limit hides the rest; a limit of 3 reaches 'c' against 'X', 99
    // - 88 = 11.
    EXPECT_EQ(UTF8_CompareN("abcd", "abXY", 2), 0);
    EXPECT_EQ(UTF8_CompareN("abcd", "abXY", 3), 'c' - 'X');

    const char* text = "h\xC3\xA9llo world";
    // The accented letter takes two bytes, so "llo" starts at byte 3 although it is the third
    // character.
    EXPECT_EQ(UTF8_Find(text, "llo"), text + 3);
    EXPECT_EQ(UTF8_Find(text, "xyz"), nullptr);

    const char* path = "a/b\\c";
    // Either separator counts and the later one wins. Passing the same character twice, as below,
    // searches for that one alone.
    EXPECT_EQ(UTF8_FindLast(path, '/', '\\'), path + 3);
    EXPECT_EQ(UTF8_FindLast("plain", '/', '\\'), nullptr);
    const char* accented = "\xC3\xA9/x\xC3\xA9";
    EXPECT_EQ(UTF8_FindLast(accented, '/', '/'), accented + 2);

    EXPECT_TRUE(UTF8_IsSpace("\xE3\x80\x80"));   // U+3000
    EXPECT_FALSE(UTF8_IsSpace("\xE2\x80\x8E"));  // U+200E
    EXPECT_TRUE(UTF8_IsSpace("\xE2\x80\x8D"));   // U+200D
    EXPECT_TRUE(UTF8_IsSpace("\t"));
    EXPECT_FALSE(UTF8_IsSpace("x"));
}

TEST(Base64, EncodesRfc4648Vectors) {
    const char* cases[][2] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        const int length = static_cast<int>(std::strlen(c[0]));
        char out[16];
        // The returned length leaves out the NUL: "foob" gives 8 for "Zm9vYg==".
        EXPECT_EQ(Base64_Encode(c[0], length, out, sizeof out), static_cast<int>(std::strlen(c[1])));
        EXPECT_STREQ(out, c[1]);
        EXPECT_EQ(Base64_DecodedLength(c[1]), length) << c[1];
        char back[16];
        // Filling with 'Z' first means the string comparison passes only if the decoder wrote the
        // terminator itself.
        std::memset(back, 'Z', sizeof back);
        EXPECT_EQ(Base64_Decode(c[1], sizeof back, back, true), length);
        EXPECT_STREQ(back, c[0]);
    }
}

TEST(Base64, EncoderRefusesAShortBuffer) {
    char out[9];
    EXPECT_EQ(Base64_Encode("foobar", 6, out, 9), 8);  // 8 characters and the NUL
    std::memset(out, 'Z', sizeof out);
    // Both flags are global. ErrorRaised is cleared so that the check sees this call alone, and
    // SuppressErrors is put back for the tests that follow.
    SuppressErrors = true;
    ErrorRaised = false;
    EXPECT_EQ(Base64_Encode("foobar", 6, out, 8), -1);
    EXPECT_TRUE(ErrorRaised) << "the short buffer is reported";
    SuppressErrors = false;
    EXPECT_STREQ(out, "");
    EXPECT_EQ(out[1], 'Z') << "nothing is written past the refused output";
}

// Decoding ends at the first character outside the alphabet and keeps the whole bytes gathered so
// far. In "YW I=" the space leaves 12 bits, which make one byte, "a"; a lone "Y" has 6 bits and
// makes none.
TEST(Base64, DecoderStopsSilentlyAndStaysInItsBuffer) {
    struct Case {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"YWI=", "ab"}, {"YW I=", "a"}, {"YQ", "a"}, {"Y", ""}, {"YWJj-_", "abc"}, {"", ""}, {"=YWJj", ""},
    };
    for (const Case& c : cases) {
        char out[16];
        std::memset(out, 'Z', sizeof out);
        const int n = Base64_Decode(c.text, sizeof out, out, true);
        EXPECT_EQ(std::string(out, n), c.bytes) << c.text;
        EXPECT_EQ(out[n], '\0') << c.text;
    }
    char small[3] = {'Z', 'Z', 'Z'};
    // Without termination the limit counts data bytes only and the third 'Z' survives. With it the
    // NUL has to fit too, so a limit of 3 still yields 2 bytes.
    EXPECT_EQ(Base64_Decode("YWJjZGVm", 2, small, false), 2);
    EXPECT_EQ(std::string(small, 3), "abZ");
    EXPECT_EQ(Base64_Decode("YWJjZGVm", 3, small, true), 2);
    EXPECT_EQ(std::string(small, 3), std::string("ab\0", 3));
    EXPECT_EQ(Base64_DecodedLength("QUJDRA"), 4);
}

TEST(Encodings, URLEncodeAndStripQuotes) {
    const char* cases[][2] = {{"a b/\xC3\xA9", "a%20b%2F%C3%A9"}, {"AZaz09-._~", "AZaz09-._~"}, {"%", "%25"}};
    for (const auto& c : cases) {
        // The caller owns the encoded text and returns it to MemoryManager. Empty and null input
        // give null, not an empty string.
        char* encoded = URL_Encode(c[0]);
        EXPECT_STREQ(encoded, c[1]);
        MemoryManager::Free(encoded);
    }
    EXPECT_EQ(URL_Encode(""), nullptr);
    EXPECT_EQ(URL_Encode(nullptr), nullptr);
    // An array and not a literal, because the text is changed in place: each quote becomes a space
    // and the length stays the same.
    char text[] = "say \"hi\"";
    EXPECT_STREQ(StripQuotes(text), "say  hi ");
}
