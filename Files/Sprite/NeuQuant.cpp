// NeuQuant learning, index and search. The network learns from every
// step-th pixel (a prime that does not divide the image, so the samples
// spread over it) with a learning rate and a neighbourhood radius that both
// decay over the samples.
#include "Files/Sprite/NeuQuant.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr int kCycles = 100;
constexpr int kSpecials = NeuQuantNetwork::kSpecials;
constexpr int kMaxPosition = NeuQuant::kNetSize - 1;
constexpr int kRadiusBiasShift = 6;
constexpr int kInitialRadius = 32 << kRadiusBiasShift;
constexpr int kRadiusDecrease = 30;
constexpr int kInitialAlpha = 1 << 10;
constexpr int kSampleFactor = 30;
constexpr int kAlphaDecrement = 30 + (kSampleFactor - 1) / 3;

int Radius(int biased) {
    const int rad = biased >> kRadiusBiasShift;
    return rad <= 1 ? 0 : rad;
}

int SampleStep(int count) {
    for (int prime : {499, 491, 487})
        if (count % prime != 0) return prime;
    return 503;
}

int RoundChannel(double v) {
    const int n = static_cast<int>(v + 0.5);
    return n < 0 ? 0 : (n > 255 ? 255 : n);
}

}  // namespace

void NeuQuant::MoveToward(int neuron, double blue, double green, double red, double by) {
    m_net.blue[neuron] -= by * (m_net.blue[neuron] - blue);
    m_net.green[neuron] -= by * (m_net.green[neuron] - green);
    m_net.red[neuron] -= by * (m_net.red[neuron] - red);
}

void NeuQuant::Learn(const uint32_t* pixels, int count, NeuQuantContest contest, NeuQuantNeighbours neighbours) {
    for (double* channel : {m_net.blue, m_net.green, m_net.red}) {
        channel[0] = 0, channel[1] = 255, channel[2] = 0;
        for (int i = kSpecials; i < kNetSize; ++i) channel[i] = (i - kSpecials) * 255.0 / (kNetSize - kSpecials);
    }
    for (int i = 0; i < kNetSize; ++i) m_net.frequency[i] = 1.0 / kNetSize, m_net.bias[i] = 0;
    if (count <= 0) return;

    const int samples = count / kSampleFactor;
    // Under 3,000 pixels the decay would come every 0 samples: every sample.
    const int delta = samples / kCycles > 0 ? samples / kCycles : 1;
    const int step = SampleStep(count);
    int alpha = kInitialAlpha;
    int radius = kInitialRadius;
    int rad = Radius(radius);
    // The neighbours' factors change only with alpha and rad.
    double factors[kInitialRadius >> kRadiusBiasShift];
    double a = static_cast<double>(alpha) / kInitialAlpha;
    NeuQuant_NeighbourFactors(rad, a, factors);
    int p = 0;
    for (int i = 0; i < samples;) {
        const uint32_t pixel = pixels[p];
        const double blue = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, red = pixel & 0xFF;
        if (i == 0) m_net.blue[2] = blue, m_net.green[2] = green, m_net.red[2] = red;
        bool special = false;
        for (int s = 0; s < kSpecials; ++s)
            special = special || (m_net.blue[s] == blue && m_net.green[s] == green && m_net.red[s] == red);
        if (!special) {
            const int winner = contest(m_net, blue, green, red);
            MoveToward(winner, blue, green, red, a);
            if (rad > 0) neighbours(m_net, rad, winner, blue, green, red, factors);
        }
        // The step is less than the image when there is a sample at all:
        // the division is needed only past the end.
        const int64_t next = static_cast<int64_t>(p) + step;
        p = static_cast<int>(next < count ? next : next % count);
        if (++i % delta == 0) {
            alpha -= alpha / kAlphaDecrement;
            radius -= radius / kRadiusDecrease;
            rad = Radius(radius);
            a = static_cast<double>(alpha) / kInitialAlpha;
            NeuQuant_NeighbourFactors(rad, a, factors);
        }
    }
}

void NeuQuant::BuildIndex() {
    // Generations 1..255 fit the cache's key; after the last one every
    // entry is cleared, as none can be told stale any more.
    if (++m_generation > 0xFF) {
        m_generation = 1;
        std::fill(m_cacheKeys.begin(), m_cacheKeys.end(), 0);
    }
    for (int i = 0; i < kNetSize; ++i) {
        m_colourMap[i][0] = RoundChannel(m_net.blue[i]);
        m_colourMap[i][1] = RoundChannel(m_net.green[i]);
        m_colourMap[i][2] = RoundChannel(m_net.red[i]);
        m_colourMap[i][3] = i;
    }
    int previous = 0, start = 0;
    for (int i = 0; i < kNetSize; ++i) {
        int smallest = i;
        for (int j = i + 1; j < kNetSize; ++j)
            if (m_colourMap[j][1] < m_colourMap[smallest][1]) smallest = j;
        if (smallest != i)
            for (int c = 0; c < 4; ++c) std::swap(m_colourMap[i][c], m_colourMap[smallest][c]);
        const int green = m_colourMap[i][1];
        if (green != previous) {
            m_greenIndex[previous] = (start + i) >> 1;
            for (int g = previous + 1; g < green; ++g) m_greenIndex[g] = i;
            previous = green;
            start = i;
        }
    }
    m_greenIndex[previous] = (start + kMaxPosition) >> 1;
    for (int g = previous + 1; g < 256; ++g) m_greenIndex[g] = kMaxPosition;
}

int NeuQuant::Search(int blue, int green, int red) const {
    int bestDistance = 1000, best = -1;
    // Entries are sorted by green: walk both ways from the green's place
    // until the green difference alone is no better than the best.
    auto consider = [&](int position, int greenDifference) {
        const int* entry = m_colourMap[position];
        int distance = greenDifference + std::abs(entry[0] - blue);
        if (distance >= bestDistance) return;
        distance += std::abs(entry[2] - red);
        if (distance < bestDistance) bestDistance = distance, best = position;
    };
    int up = m_greenIndex[green & 0xFF], down = up - 1;
    while (up < kNetSize || down >= 0) {
        if (up < kNetSize) {
            const int difference = m_colourMap[up][1] - green;
            if (difference >= bestDistance) {
                up = kNetSize;
            } else {
                consider(up++, std::abs(difference));
            }
        }
        if (down >= 0) {
            const int difference = green - m_colourMap[down][1];
            if (difference >= bestDistance) {
                down = -1;
            } else {
                consider(down--, std::abs(difference));
            }
        }
    }
    return best;
}

void NeuQuant::Map(const uint32_t* pixels, size_t count, uint8_t* positions) {
    constexpr int kCacheBits = 16;
    if (m_cacheKeys.empty()) {
        m_cacheKeys.assign(size_t{1} << kCacheBits, 0);
        m_cachePositions.assign(size_t{1} << kCacheBits, 0);
    }
    const uint32_t stamp = m_generation << 24;
    // Runs of one colour are common (flat areas, gradients wider than
    // their steps): a pixel like the one before takes its position as it is.
    uint32_t previous = 0xFFFFFFFFu;
    uint8_t position = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t colour = pixels[i] & 0xFFFFFFu;
        if (colour != previous) {
            previous = colour;
            const uint32_t slot = (colour * 2654435761u) >> (32 - kCacheBits);
            if (m_cacheKeys[slot] != (colour | stamp)) {
                const int found = Search((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
                m_cacheKeys[slot] = colour | stamp;
                m_cachePositions[slot] = static_cast<uint8_t>(found < 0 ? 0 : found);
            }
            position = m_cachePositions[slot];
        }
        positions[i] = position;
    }
}
