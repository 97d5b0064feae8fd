// The random generator's sequence and the colour helpers.
#include "Files/Support/Support_Colour.h"
#include "Files/Support/Support_Random.h"
#include <climits>
#include <gtest/gtest.h>

TEST(Random, SeedingAndFirstValues) {
    EXPECT_EQ(Random_SetSeed(0), 0u);
    RandomState state;
    Random_SaveState(&state);
    const uint32_t words[] = {38, 162, 567, 1890, 6210, 20317};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(state.state[i], words[i]);
    EXPECT_EQ(state.index, 0u);
    const uint32_t first[] = {0xCF0C5FECu, 0xE6E40FCEu, 0x4D8D590Eu, 0xEE447205u, 0x8CA676E8u, 0x53EA9F82u};
    for (uint32_t expected : first) EXPECT_EQ(Random_Next(), expected);

    Random_SetSeed(12345);
    EXPECT_EQ(Random_GetSeed(), 12345u);
    const uint32_t other[] = {0x9F2E1BC8u, 0xEA6D9B00u, 0x3610B680u, 0x57740F7Fu};
    for (uint32_t expected : other) EXPECT_EQ(Random_Next(), expected);
}

TEST(Random, SavedStateContinuesTheSequence) {
    Random_SetSeed(99);
    for (int i = 0; i < 21; ++i) Random_Next();
    RandomState saved;
    Random_SaveState(&saved);
    uint32_t expected[40];
    for (uint32_t& v : expected) v = Random_Next();
    Random_SetSeed(1);
    Random_RestoreState(&saved);
    for (uint32_t v : expected) EXPECT_EQ(Random_Next(), v);
    EXPECT_EQ(Random_GetSeed(), 99u);
}

TEST(Random, RangesOfRealAndInt) {
    Random_SetSeed(7);
    for (int i = 0; i < 2000; ++i) {
        const double r = Random_Real(1.0);
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
        EXPECT_LT(Random_Real(10.0), 10.0);
        EXPECT_LT(Random_Int(6), 6u);
        EXPECT_LT(Random_Int(-6), 6u);
    }
    EXPECT_EQ(Random_Int(0), 0u);
    (void)Random_Int(INT_MIN);
    Random_SetSeed(3);
    const uint32_t a = Random_Int(1000);
    Random_SetSeed(3);
    EXPECT_EQ(Random_Int(-1000), a);
}

TEST(Colour, HsvConversions) {
    const struct {
        uint32_t colour;
        float hue, saturation, value;
    } toHsv[] = {
        {0x0000FF, 0, 255, 255}, {0xFF0000, 170, 255, 255}, {0x808080, 0, 0, 128}, {0x00FF00, 85, 255, 255}, {0x000000, 0, 0, 0},
    };
    for (const auto& c : toHsv) {
        const HSV hsv = Colour_ToHSV(c.colour);
        EXPECT_NEAR(hsv.hue, c.hue, 1e-3) << std::hex << c.colour;
        EXPECT_NEAR(hsv.saturation, c.saturation, 1e-3);
        EXPECT_NEAR(hsv.value, c.value, 1e-3);
    }
    EXPECT_EQ(Colour_FromHSV({0, 0, 128}), 0x808080u);
    EXPECT_EQ(Colour_FromHSV({255, 255, 255}), 0x0000FFu);
    EXPECT_EQ(Colour_FromHSV({85, 255, 255}), 0x00FF00u);
    EXPECT_EQ(Colour_FromHSV({170, 255, 255}), 0xFF0000u);
    EXPECT_EQ(Colour_FromHSV({1e30f, 255, 255}) >> 24, 0u);  // out of range, still no fault
    const HSV clamped = Colour_ClampHSV(-5, 300, 100);
    EXPECT_EQ(clamped.hue, 0);
    EXPECT_EQ(clamped.saturation, 255);
    EXPECT_EQ(clamped.value, 100);
}

TEST(Colour, PackingMergingAndMultiplying) {
    EXPECT_EQ(Colour_PackRGB(0x12, 0x34, 0x56), 0x123456u);
    const uint8_t bytes[3] = {0x12, 0x34, 0x56};
    EXPECT_EQ(Colour_FromBytes(bytes), 0x123456u);
    EXPECT_EQ(Colour_SwapRedBlue(0xAA123456u), 0xAA563412u);
    EXPECT_EQ(Colour_Merge(0x000000, 0xFFFFFF, 0.5f), 0x808080u);
    EXPECT_EQ(Colour_Merge(0xFF123456u, 0xEE654321u, 0.0f), 0x123456u);
    EXPECT_EQ(Colour_Merge(0xFF123456u, 0xEE654321u, 1.0f), 0x654321u);
    EXPECT_EQ(Colour_Multiply(0xFFFFFF, 0xAA123456u), 0x123456u);
    EXPECT_EQ(Colour_Multiply(0x808080, 0x808080), 0x404040u);
}
