// HMAC-SHA-1 against Python's hmac module: keys shorter than a block,
// exactly one block and longer (hashed first), empty and long messages.
#include <string>

#include "Files/Support/Support_HMAC.h"
#include "PlatformWorld.h"

namespace {

TEST(Hmac, MatchesPythonsHmac) {
    struct Case {
        std::string key, message;
    };
    const Case cases[] = {
        {"", ""},
        {"key", "The quick brown fox jumps over the lazy dog"},
        {std::string(64, 'k'), "one block of key"},
        {std::string(100, 'K'), "a key longer than a block"},
        {"\x01\x02\x03\x00\xff", std::string(10000, 'm')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.size());
        // The digest is raw bytes, while Python prints hex digits, so each byte is spelled with
        // two lowercase digits before comparing.
        uint8_t digest[HMAC_SHA1_LENGTH];
        HMAC_SHA1(c.key.data(), c.key.size(), c.message.data(), c.message.size(), digest);
        std::string hex;
        // Two digits and the terminating zero that snprintf writes.
        char byte[3];
        for (uint8_t b : digest) {
            std::snprintf(byte, sizeof byte, "%02x", b);
            hex += byte;
        }
        // Spells the bytes as numbers, so that no quote or control byte reaches the shell's
        // single-quoted command: "key" becomes bytes([107,101,121,]), and Python accepts the last
        // comma. The loop variable is unsigned because a plain char may be negative from 0x80 up,
        // and Python's bytes() refuses negative numbers.
        auto bytesLiteral = [](const std::string& s) {
            std::string out = "bytes([";
            for (unsigned char ch : s) out += std::to_string(ch) + ",";
            return out + "])";
        };
        EXPECT_EQ(hex, ShellOutput("python3 -c 'import hmac, hashlib; print(hmac.new(" + bytesLiteral(c.key) + ", " +
                                   bytesLiteral(c.message) + ", hashlib.sha1).hexdigest())'"));
    }
}

}  // namespace
