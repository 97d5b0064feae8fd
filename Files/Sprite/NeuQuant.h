#pragma once
// The NeuQuant neural-network colour quantiser (floating-point variant) with
// the parameters GIF frames are made with: 256 neurons, of which the first
// three are fixed (black, white, the first sampled colour), learn from a
// sampling of the image; the rounded network, sorted by green, is the
// palette, and every pixel maps to its nearest entry.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Sprite/NeuQuantContest.h"
#include "Files/Sprite/NeuQuantNeighbours.h"

class NeuQuant {
public:
    static constexpr int kNetSize = NeuQuantNetwork::kSize;

    // Pixels are words with red in bits 0..7, green 8..15, blue 16..23.
    // Every form of the contest and of the neighbours' move learns the same
    // network.
    void Learn(const uint32_t* pixels, int count, NeuQuantContest contest = NeuQuant_BestContest(),
               NeuQuantNeighbours neighbours = NeuQuant_BestNeighbours());
    // Rounds the network into the colour map and sorts it by green.
    void BuildIndex();
    // The position in the sorted colour map nearest to the colour.
    int Search(int blue, int green, int red) const;
    // Search for every pixel; a colour met again is answered from a cache
    // that lives as long as the quantiser, so one quantiser kept for many
    // frames allocates and clears it once.
    void Map(const uint32_t* pixels, size_t count, uint8_t* positions);
    // Entry `position` of the sorted colour map.
    int Red(int position) const { return m_colourMap[position][2]; }
    int Green(int position) const { return m_colourMap[position][1]; }
    int Blue(int position) const { return m_colourMap[position][0]; }

private:
    void MoveToward(int neuron, double blue, double green, double red, double by);

    NeuQuantNetwork m_net = {};
    int m_colourMap[kNetSize][4] = {};  // blue, green, red, neuron number
    int m_greenIndex[256] = {};
    // Direct-mapped by a hash of the colour: an entry holds the colour with
    // the palette's generation in bits 24..31, and its position. Each
    // BuildIndex starts a new generation, which leaves every entry stale.
    std::vector<uint32_t> m_cacheKeys;
    std::vector<uint8_t> m_cachePositions;
    uint32_t m_generation = 1;
};
