/*
 * Computes the benchmark's input from the shape and the source index alone, so repeated calls give
 * identical sine tones and positions.
 */
#include "bench/audio_mix/MixShape.h"
#include <cmath>

std::vector<int16_t> MixShapeSamples(const MixShape& shape, int source) {
    std::vector<int16_t> samples(static_cast<size_t>(shape.rate) * shape.channels);
    // Source 3 gets 311 Hz; the factor c + 1 below doubles that to 622 Hz in the second channel.
    double hz = 200.0 + 37.0 * source;
    for (int f = 0; f < shape.rate; ++f)
        for (int c = 0; c < shape.channels; ++c)
            samples[static_cast<size_t>(f) * shape.channels + c] =
                static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * (c + 1) * f / shape.rate));
    return samples;
}

void MixShapePosition(const MixShape& shape, int source, float position[3]) {
    double angle = 2 * M_PI * source / shape.sources;
    position[0] = static_cast<float>(5 * std::sin(angle));
    position[1] = 0.0f;
    position[2] = static_cast<float>(-5 * std::cos(angle));
}
