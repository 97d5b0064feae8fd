// [curve NAME]: the game's animation curves (ACRV), numbered in the order of
// their sections ([curve none] is an empty slot). `channel = "name" TYPE
// ITERATIONS` starts a channel (TYPE linear, smooth, bezier or a number);
// each `point = POSX VALUE [INX INY OUTX OUTY]` adds a point to it.
#include "tools/gamebuild/CurveSection.h"
#include "tools/gamebuild/SectionRegistry.h"

namespace gamebuild {

namespace {

int32_t ChannelType(const Token& token, const Line& line) {
    if (token.IsWord("linear")) return 0;
    if (token.IsWord("smooth")) return 1;
    if (token.IsWord("bezier")) return 2;
    return static_cast<int32_t>(ToInt(token, line, INT32_MIN, INT32_MAX));
}

void WriteCurves(Game& game) {
    CurveModel& model = game.State<CurveModel>();
    Chunk& chunk = game.ChunkFor("ACRV");
    chunk.U32(0);
    chunk.U32(static_cast<uint32_t>(model.curves.size()));
    std::vector<LabelId> records;
    for (const std::optional<CurveDefinition>& curve : model.curves) {
        records.push_back(curve ? game.NewLabel() : kNoLabel);
        chunk.OffsetOf(records.back());
    }
    for (size_t i = 0; i < model.curves.size(); ++i) {
        if (!model.curves[i]) continue;
        chunk.Bind(records[i]);
        chunk.StringRef(model.curves[i]->name);
        WriteCurveBody(chunk, *model.curves[i]);
    }
}

void ReadCurve(const Section& section, Game& game) {
    CurveModel& model = game.State<CurveModel>();
    game.AtFinish("curves", 60, WriteCurves);
    if (section.args.size() != 1) section.Fail("expected [curve NAME] or [curve none]");
    if (section.args[0].IsWord("none")) {
        if (!section.lines.empty()) section.Fail("an empty curve slot has no lines");
        model.curves.emplace_back();
        return;
    }
    if (FindCurve(game, section.args[0].text)) section.Fail("curve '" + section.args[0].text + "' is defined twice");
    CurveDefinition curve;
    curve.name = section.args[0].text;
    for (const Line& line : section.lines) {
        const std::string key = line.Key();
        const std::vector<Token> values = line.Values();
        if (key == "channel") {
            if (values.size() != 3) line.Fail("expected channel = \"name\" TYPE ITERATIONS");
            CurveChannelDefinition channel;
            channel.name = values[0].text;
            channel.type = ChannelType(values[1], line);
            channel.iterations = static_cast<int32_t>(ToInt(values[2], line, INT32_MIN, INT32_MAX));
            curve.channels.push_back(channel);
        } else if (key == "point") {
            if (curve.channels.empty()) line.Fail("a point comes after its channel");
            if (values.size() != 2 && values.size() != 6) line.Fail("expected point = POSX VALUE [INX INY OUTX OUTY]");
            CurvePointDefinition point;
            for (size_t i = 0; i < values.size(); ++i) point.values[i] = static_cast<float>(ToDouble(values[i], line));
            curve.channels.back().points.push_back(point);
        } else {
            line.Fail("expected channel or point");
        }
    }
    model.curves.push_back(std::move(curve));
}

SectionRegistration s_curve("curve", ReadCurve);

}  // namespace

const CurveDefinition* FindCurve(Game& game, const std::string& name) {
    for (const std::optional<CurveDefinition>& curve : game.State<CurveModel>().curves)
        if (curve && curve->name == name) return &*curve;
    return nullptr;
}

void WriteCurveBody(Chunk& chunk, const CurveDefinition& curve) {
    chunk.U32(0);
    chunk.U32(static_cast<uint32_t>(curve.channels.size()));
    for (const CurveChannelDefinition& channel : curve.channels) {
        chunk.StringRef(channel.name);
        chunk.I32(channel.type);
        chunk.I32(channel.iterations);
        chunk.U32(static_cast<uint32_t>(channel.points.size()));
        for (const CurvePointDefinition& point : channel.points)
            for (float v : point.values) chunk.F32(v);
    }
}

} // namespace gamebuild
