// The input record, its readable form and the difference coding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "multiplayer/lib/GameInput.h"

namespace {

// Bits are numbered across the whole input, eight to a byte, so 9 in a two-byte input falls in the
// second byte.
GameInput Input(int size, std::initializer_list<int> setBits = {}) {
    GameInput in;
    in.Init(nullptr, size);
    for (int b : setBits) in.Set(b);
    return in;
}

int EncodedBits(const GameInput& now, const GameInput& ref) {
    uint8_t buffer[64] = {};
    // The writer takes its capacity in bits, here 512, well above the 243 of the longest case.
    BitVectorWriter writer(buffer, sizeof buffer * 8);
    EncodeInput(now, ref, writer);
    return writer.Offset();
}

// Each changed input costs 1 bit for the change flag and 2 for the form. Bit 9 of two bytes then
// takes an entry of 1 + 4 + 1 bits, 4 being enough to number 16 bits, and 1 end bit: 10 in total.
// Thirty changed bytes go raw, 3 + 240 = 243, with no end bit.
TEST(GameInputCoding, BitCountsOfTheThreeForms) {
    GameInput all30 = Input(30);
    for (int k = 0; k < 30; ++k) all30.bits[k] = 0xA5;
    struct Case {
        const char* name;
        GameInput now, ref;
        int bits;
    } cases[] = {
        {"unchanged", Input(2, {3}), Input(2, {3}), 1},
        {"one bit of two bytes", Input(2, {9}), Input(2), 1 + 2 + (1 + 4 + 1) + 1},
        {"thirty bytes all changed", all30, Input(30), 1 + 2 + 240},
        // Two bits in one byte of 16: a bit list costs 2 x 9, a byte entry 1 x 12.
        {"one byte of sixteen, two bits", Input(16, {0, 1}), Input(16), 1 + 2 + (1 + 4 + 8) + 1},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodedBits(c.now, c.ref), c.bits) << c.name;
}

TEST(GameInputCoding, DecodeRestoresAndASkipConsumesTheSameBits) {
    GameInput shapes[] = {Input(2, {9}), Input(16, {0, 1, 127}), Input(30), Input(1)};
    // Wrapping at 256 still leaves thirty different non-zero bytes, for example 7 * 37 + 1 = 260,
    // stored as 4.
    for (int k = 0; k < 30; ++k) shapes[2].bits[k] = static_cast<uint8_t>(k * 37 + 1);
    for (const GameInput& now : shapes) {
        // Bit 2 is set in the reference and in none of the first, second and last shapes, so the
        // coding must also carry a bit that goes back to 0.
        GameInput ref = Input(now.size, {2});
        uint8_t buffer[64] = {};
        BitVectorWriter writer(buffer, sizeof buffer * 8);
        EncodeInput(now, ref, writer);

        GameInput skipped = ref;
        BitVectorReader skip(buffer, writer.Offset());
        // With false the input stays as it was, yet the reader must move by the full length, or
        // whatever follows in the stream would be read from the wrong place.
        DecodeInput(skipped, skip, false);
        EXPECT_EQ(skip.Offset(), writer.Offset());
        EXPECT_EQ(memcmp(skipped.bits, ref.bits, sizeof ref.bits), 0);

        GameInput applied = ref;
        BitVectorReader read(buffer, writer.Offset());
        DecodeInput(applied, read, true);
        EXPECT_EQ(read.Offset(), writer.Offset());
        EXPECT_EQ(memcmp(applied.bits, now.bits, sizeof now.bits), 0);
    }
}

TEST(GameInputCoding, AnEntryPastTheInputIsReadButNotApplied) {
    // Bit-list entry naming bit 15 of a 1-byte input: changed, mode 0,
    // entry (1, 15 in 4 bits, value 1), end.
    uint8_t buffer[4] = {};
    BitVectorWriter writer(buffer, 32);
    writer.Write(1, 1);
    writer.Write(0, 2);
    writer.Write(1, 1);
    writer.Write(15, 4);
    writer.Write(1, 1);
    writer.Write(0, 1);
    GameInput ref = Input(1);
    BitVectorReader reader(buffer, writer.Offset());
    DecodeInput(ref, reader, true);
    // All 10 written bits are consumed: 1 + 2 + 1 + 4 + 1 + 1.
    EXPECT_EQ(reader.Offset(), writer.Offset());
    for (uint8_t b : ref.bits) EXPECT_EQ(b, 0);
}

TEST(GameInputText, DescribeWithAndWithoutHeader) {
    uint8_t one = 0x01;
    GameInput in;
    in.Init(&one, 1);
    char text[128] = "";
    in.Describe(text, sizeof text, true);
    // Each byte prints its lowest bit first, so 0x01 reads 10000000 and, below, 0x03 reads
    // 11000000. An input nobody has numbered shows -1 for both generation and frame.
    EXPECT_STREQ(text, "(gen: -1, frame: -1, size: 1, bits: 10000000)");
    uint8_t two[2] = {0x80, 0x03};
    in.Init(two, 2);
    char plain[128] = "";
    in.Describe(plain, sizeof plain, false);
    EXPECT_STREQ(plain, "(size:2, bits: 00000001 11000000)");
}

TEST(GameInputChecks, AnOversizedInputEndsTheProcessWithAFailure) {
    // 31 is one byte over the limit. The failing call runs in a child process, so the test goes on
    // to the next check.
    EXPECT_EXIT(Input(31), testing::ExitedWithCode(70),
                "Assertion: new_size <= GAMEINPUT_MAX_BYTES \\* GAMEINPUT_MAX_PLAYERS @ multiplayer/lib/GameInput.cpp");
    EXPECT_EXIT(Input(0), testing::ExitedWithCode(70), "Assertion: new_size @");
}

}  // namespace
