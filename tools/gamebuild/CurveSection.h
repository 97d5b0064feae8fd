#pragma once
// Animation curves as the [curve] sections define them: the ACRV chunk's
// curves, and the bodies that sequence data embeds by naming a curve.
#include <optional>
#include <string>
#include <vector>

#include "tools/gamebuild/GameBuilder.h"

namespace gamebuild {

struct CurvePointDefinition {
    float values[6] = {};  // posx, value, in handle x y, out handle x y
};

struct CurveChannelDefinition {
    std::string name;
    int32_t type = 0;
    int32_t iterations = 16;
    std::vector<CurvePointDefinition> points;
};

struct CurveDefinition {
    std::string name;
    std::vector<CurveChannelDefinition> channels;
};

struct CurveModel {
    std::vector<std::optional<CurveDefinition>> curves;  // none: an empty slot
};

// The curve a [curve NAME] section defined; null when none.
const CurveDefinition* FindCurve(Game& game, const std::string& name);
// The embedded form: skipped word, channel count, channels.
void WriteCurveBody(Chunk& chunk, const CurveDefinition& curve);

} // namespace gamebuild
