// The NeuQuant quantiser's guarantees: black, white and the first sampled
// colour are always in the palette as they are; the palette is sorted by
// green; every colour maps to an entry no farther (in the sum of channel
// differences) than any other; and images too small to learn from still
// give a palette, without a division by a zero decay interval. The vector
// forms of the contest and of the neighbours' move learn exactly the network
// the plain forms learn, and the mapping's cache answers as Search does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Sprite/NeuQuant.h"

namespace {

uint32_t Colour(int r, int g, int b) { return static_cast<uint32_t>(r | g << 8 | b << 16); }

int DistanceTo(const NeuQuant& q, int position, int r, int g, int b) {
    return std::abs(q.Red(position) - r) + std::abs(q.Green(position) - g) + std::abs(q.Blue(position) - b);
}

bool HasEntry(const NeuQuant& q, int r, int g, int b) {
    for (int i = 0; i < NeuQuant::kNetSize; ++i)
        if (DistanceTo(q, i, r, g, b) == 0) return true;
    return false;
}

// A gradient with stripes of flat colour, starting with a colour of its own.
std::vector<uint32_t> TestImage(int count) {
    std::vector<uint32_t> pixels(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int stripe = (i / 37) % 5;
        pixels[i] = stripe == 0 ? Colour(200, 30, 90) : Colour(i % 256, (i * 7) % 256, stripe * 60);
    }
    pixels[0] = Colour(12, 140, 250);
    return pixels;
}

TEST(NeuQuant, FixedEntriesSortedPaletteAndNearestSearch) {
    for (int count : {640 * 480, 3000, 2999, 1600, 503, 502, 30, 29, 1}) {
        SCOPED_TRACE(count);
        const std::vector<uint32_t> pixels = TestImage(count);
        NeuQuant q;
        q.Learn(pixels.data(), count);
        q.BuildIndex();
        EXPECT_TRUE(HasEntry(q, 0, 0, 0));
        EXPECT_TRUE(HasEntry(q, 255, 255, 255));
        // Learning starts from a sample every 30 pixels: fewer give none.
        if (count >= 30) {
            EXPECT_TRUE(HasEntry(q, 12, 140, 250));
        }
        for (int i = 1; i < NeuQuant::kNetSize; ++i) ASSERT_LE(q.Green(i - 1), q.Green(i)) << "entry " << i;
        for (int r = 0; r < 256; r += 51) {
            for (int g = 0; g < 256; g += 17) {
                for (int b = 0; b < 256; b += 85) {
                    const int found = q.Search(b, g, r);
                    ASSERT_GE(found, 0);
                    ASSERT_LT(found, NeuQuant::kNetSize);
                    int best = 1000;
                    for (int i = 0; i < NeuQuant::kNetSize; ++i) best = std::min(best, DistanceTo(q, i, r, g, b));
                    ASSERT_EQ(DistanceTo(q, found, r, g, b), best) << r << "," << g << "," << b;
                }
            }
        }
    }
}

TEST(NeuQuant, FlatColoursOfALargeImageAreLearnt) {
    // Four colours in large flat areas: each ends up in the palette closely.
    const uint32_t colours[] = {Colour(200, 30, 90), Colour(20, 180, 60), Colour(90, 90, 220), Colour(250, 200, 10)};
    std::vector<uint32_t> pixels(320 * 240);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = colours[(i / 320) * 4 / 240];
    NeuQuant q;
    q.Learn(pixels.data(), static_cast<int>(pixels.size()));
    q.BuildIndex();
    for (uint32_t c : colours) {
        const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        EXPECT_LE(DistanceTo(q, q.Search(b, g, r), r, g, b), 6) << r << "," << g << "," << b;
    }
}

// Images that make the contest's searches meet ties, fixed colours and
// every lane: noise, two flat colours, a banded gradient, black and white.
std::vector<uint32_t> ContestImage(int kind, int count) {
    std::vector<uint32_t> pixels(static_cast<size_t>(count));
    uint32_t seed = 2463534242u;
    for (int i = 0; i < count; ++i) {
        seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
        switch (kind) {
            case 0: pixels[i] = seed & 0xFFFFFF; break;
            case 1: pixels[i] = (i / 97) % 2 ? Colour(200, 30, 90) : Colour(10, 250, 3); break;
            case 2: pixels[i] = Colour(i % 256, (i / 640) % 256, ((i / 30) * 16) % 256); break;
            default: pixels[i] = seed % 3 ? Colour(0, 0, 0) : Colour(255, 255, 255); break;
        }
    }
    return pixels;
}

TEST(NeuQuant, VectorFormsLearnThePlainNetwork) {
    const struct {
        const char* name;
        NeuQuantContest contest;
        NeuQuantNeighbours neighbours;
    } forms[] = {{"AVX2", NeuQuant_ContestAvx2(), NeuQuant_NeighboursAvx2()},
                 {"AVX-512", NeuQuant_ContestAvx512(), NeuQuant_NeighboursAvx2()}};
    for (int kind = 0; kind < 4; ++kind) {
        for (int count : {640 * 480, 3000, 2999, 502, 31}) {
            const std::vector<uint32_t> pixels = ContestImage(kind, count);
            NeuQuant plain;
            plain.Learn(pixels.data(), count, &NeuQuant_ContestPortable, &NeuQuant_NeighboursPortable);
            plain.BuildIndex();
            std::vector<uint8_t> plainMap(pixels.size());
            plain.Map(pixels.data(), pixels.size(), plainMap.data());
            for (const auto& form : forms) {
                if (form.contest == nullptr || form.neighbours == nullptr) continue;  // the processor lacks it
                SCOPED_TRACE(testing::Message() << form.name << ", image " << kind << ", " << count << " pixels");
                NeuQuant vector;
                vector.Learn(pixels.data(), count, form.contest, form.neighbours);
                vector.BuildIndex();
                for (int i = 0; i < NeuQuant::kNetSize; ++i) {
                    ASSERT_EQ(vector.Red(i), plain.Red(i)) << "entry " << i;
                    ASSERT_EQ(vector.Green(i), plain.Green(i)) << "entry " << i;
                    ASSERT_EQ(vector.Blue(i), plain.Blue(i)) << "entry " << i;
                }
                std::vector<uint8_t> map(pixels.size());
                vector.Map(pixels.data(), pixels.size(), map.data());
                EXPECT_EQ(map, plainMap);
            }
        }
    }
}

TEST(NeuQuant, EveryPixelMapsAsItsSearchAnswersOverManyPalettesOfOneQuantiser) {
    // One quantiser learns frame after frame, as a GIF's frames are made:
    // the same colours come back under each new palette, in runs and
    // scattered, for more palettes than the colour cache tells apart, so an
    // answer kept from an earlier palette shows as a pixel mapped elsewhere
    // than Search puts it.
    std::vector<uint32_t> pixels(1200);
    NeuQuant q;
    for (int frame = 0; frame < 300; ++frame) {
        uint32_t seed = 88172645u;
        for (size_t i = 0; i < pixels.size(); ++i) {
            seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
            pixels[i] = i % 5 < 2 ? pixels[i - i % 5] : seed % 61 * 0x020305u;
        }
        pixels[0] = Colour(frame % 256, (frame * 37) % 256, 255 - frame % 256);
        for (size_t i = 600; i < 640; ++i) pixels[i] = Colour((frame * 11) % 256, 128, (frame * 5) % 256);
        q.Learn(pixels.data(), static_cast<int>(pixels.size()));
        q.BuildIndex();
        std::vector<uint8_t> map(pixels.size());
        q.Map(pixels.data(), pixels.size(), map.data());
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint32_t c = pixels[i];
            ASSERT_EQ(map[i], q.Search((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF)) << "frame " << frame << ", pixel " << i;
        }
    }
}

}  // namespace
