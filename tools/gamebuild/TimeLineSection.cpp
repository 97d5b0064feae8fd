// [timeline NAME] and [moment TIMELINE STEP]: the game's timelines (TMLN).
// Timelines are numbered in the order of their sections ([timeline none] is
// an empty slot); each moment is a step and an event whose code is the
// section's assembler lines (a code unit of its own), written in the order
// of the sections.
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/SectionRegistry.h"
#include "tools/gamebuild/asm/CodeLayout.h"
#include "tools/gamebuild/asm/CodeModel.h"

#include <optional>

namespace gamebuild {

namespace {

struct MomentDefinition {
    int32_t step = 0;
    int32_t codeIndex = -1;  // -1: an event without code
};

struct TimeLineDefinition {
    std::string name;
    bool nameless = false;
    std::vector<MomentDefinition> moments;
};

struct TimeLineModel {
    std::vector<std::optional<TimeLineDefinition>> timelines;  // none: an empty slot
};

TimeLineDefinition* FindTimeLine(TimeLineModel& model, const std::string& name) {
    for (std::optional<TimeLineDefinition>& timeline : model.timelines)
        if (timeline && timeline->name == name) return &*timeline;
    return nullptr;
}

// Count, one offset per slot; a record is the name, the moment count and
// (step, event offset) pairs; an event is its action count and the action's
// offset, and the action holds the code index at byte 32.
void WriteTimeLines(Game& game) {
    TimeLineModel& model = game.State<TimeLineModel>();
    Chunk& chunk = game.ChunkFor("TMLN");
    chunk.U32(static_cast<uint32_t>(model.timelines.size()));
    std::vector<LabelId> records;
    for (const std::optional<TimeLineDefinition>& timeline : model.timelines) {
        records.push_back(timeline ? game.NewLabel() : kNoLabel);
        chunk.OffsetOf(records.back());
    }
    for (size_t i = 0; i < model.timelines.size(); ++i) {
        if (!model.timelines[i]) continue;
        const TimeLineDefinition& timeline = *model.timelines[i];
        chunk.Bind(records[i]);
        if (timeline.nameless) chunk.U32(0);
        else chunk.StringRef(timeline.name);
        chunk.U32(static_cast<uint32_t>(timeline.moments.size()));
        std::vector<LabelId> events;
        for (const MomentDefinition& moment : timeline.moments) {
            events.push_back(game.NewLabel());
            chunk.I32(moment.step);
            chunk.OffsetOf(events.back());
        }
        for (size_t m = 0; m < timeline.moments.size(); ++m) {
            chunk.Bind(events[m]);
            chunk.U32(1);  // one action
            LabelId action = game.NewLabel();
            chunk.OffsetOf(action);
            chunk.Bind(action);
            chunk.Zero(32);
            chunk.I32(timeline.moments[m].codeIndex);
        }
    }
}

void ReadTimeLine(const Section& section, Game& game) {
    TimeLineModel& model = game.State<TimeLineModel>();
    game.AtFinish("timelines", 60, WriteTimeLines);
    if (section.args.size() == 1 && section.args[0].IsWord("none")) {
        if (!section.lines.empty()) section.Fail("an empty timeline slot has no lines");
        model.timelines.emplace_back();
        return;
    }
    if (section.args.size() != 1 || section.args[0].kind != Token::Kind::Word) section.Fail("expected [timeline NAME]");
    if (FindTimeLine(model, section.args[0].text) != nullptr)
        section.Fail("timeline '" + section.args[0].text + "' is defined twice");
    TimeLineDefinition timeline;
    timeline.name = section.args[0].text;
    for (const Line& line : section.lines) {
        if (line.Key() != "name" || !SingleValue(line).IsWord("none")) line.Fail("expected name = none");
        timeline.nameless = true;
    }
    model.timelines.push_back(std::move(timeline));
}

// [moment TIMELINE STEP attributes...]; `code = none` writes an event
// without code, other attributes are the code unit's.
void ReadMoment(const Section& section, Game& game) {
    const std::vector<Token>& args = section.args;
    if (args.size() < 2 || (args.size() - 2) % 3 != 0) section.Fail("expected [moment TIMELINE STEP attributes...]");
    TimeLineDefinition* timeline = FindTimeLine(game.State<TimeLineModel>(), args[0].text);
    if (timeline == nullptr) section.Fail("timeline '" + args[0].text + "' is not defined before its moments");
    const Line header{section.file, section.number, ""};
    MomentDefinition moment;
    moment.step = static_cast<int32_t>(ToInt(args[1], header, INT32_MIN, INT32_MAX));
    moment.codeIndex =
        asm_::AddHandlerCode(game, section, 2, "qxn_Timeline_" + timeline->name + "_" + args[1].text, "moment");
    timeline->moments.push_back(moment);
}

SectionRegistration s_timeline("timeline", ReadTimeLine);
SectionRegistration s_moment("moment", ReadMoment);

}  // namespace

}  // namespace gamebuild
