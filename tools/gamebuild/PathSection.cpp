// [path NAME]: the game's paths (PATH), each a kind, a closed flag, a
// precision and its control points.
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/SectionRegistry.h"

#include <optional>

namespace gamebuild {

namespace {

// Collects the path sections into a PathModel held in the game's state and writes them as one PATH
// chunk in a finish step. The handler appends one entry per section, with an empty one for "none",
// so a path's position in the list is its index. The chunk is a count, a table of offsets, and
// then a record for each path that is not empty.
struct PathDefinition {
    std::string name;
    int32_t kind = 0;
    bool closed = false;
    int32_t precision = 4;
    std::vector<float> points;  // x, y, speed per point
};

struct PathModel {
    std::vector<std::optional<PathDefinition>> paths;  // none: an empty slot
};

void WritePaths(Game& g) {
    PathModel& m = g.State<PathModel>();
    Chunk& chunk = g.ChunkFor("PATH");
    chunk.U32(static_cast<uint32_t>(m.paths.size()));
    std::vector<LabelId> records;
    for (const std::optional<PathDefinition>& path : m.paths) {
        // An empty slot still takes a table entry, so the paths after it keep their indices.
        records.push_back(path ? g.NewLabel() : kNoLabel);
        chunk.OffsetOf(records.back());
    }
    for (size_t i = 0; i < m.paths.size(); ++i) {
        if (!m.paths[i]) continue;
        const PathDefinition& p = *m.paths[i];
        chunk.Bind(records[i]);
        chunk.StringRef(p.name);
        chunk.U32(static_cast<uint32_t>(p.kind));
        chunk.U32(p.closed ? 1 : 0);
        chunk.U32(static_cast<uint32_t>(p.precision));
        // The points are stored flat, three floats each, so two points are six floats and a count
        // of 2.
        chunk.I32(static_cast<int32_t>(p.points.size() / 3));
        for (float v : p.points) chunk.F32(v);
    }
}

void ReadPathLine(const Line& line, PathDefinition& p) {
    const std::string key = line.Key();
    if (key == "kind") {
        const Token value = SingleValue(line);
        if (value.IsWord("straight")) {
            p.kind = 0;
        } else if (value.IsWord("smooth")) {
            p.kind = 1;
        } else {
            // A number is stored as given, so kinds other than 0 and 1 pass through.
            p.kind = static_cast<int32_t>(ToInt(value, line, INT32_MIN, INT32_MAX));
        }
    } else if (key == "closed") {
        p.closed = ToBool(SingleValue(line), line);
    } else if (key == "precision") {
        p.precision = static_cast<int32_t>(ToInt(SingleValue(line), line, INT32_MIN, INT32_MAX));
    } else if (key == "point") {
        const std::vector<Token>& values = line.Values();
        if (values.size() != 2 && values.size() != 3) line.Fail("expected point = x, y[, speed]");
        p.points.push_back(static_cast<float>(ToDouble(values[0], line)));
        p.points.push_back(static_cast<float>(ToDouble(values[1], line)));
        // The speed is filled in with 100 when left out, because the count and the reader's stride
        // both depend on three floats per point.
        p.points.push_back(values.size() == 3 ? static_cast<float>(ToDouble(values[2], line)) : 100.0f);
    } else {
        line.Fail("unknown path line \"" + key + "\" (kind closed precision point)");
    }
}

void PathSectionHandler(const Section& section, Game& game) {
    PathModel& model = game.State<PathModel>();
    // Registered before the arguments are looked at, so a game whose only path section is an empty
    // slot still gets its chunk.
    game.AtFinish("paths", 1, WritePaths);
    if (section.args.size() == 1 && section.args[0].IsWord("none")) {
        if (!section.lines.empty()) section.Fail("an empty path slot has no lines");
        model.paths.emplace_back();
        return;
    }
    if (section.args.size() != 1 || section.args[0].kind != Token::Kind::Word) section.Fail("expected [path NAME]");
    PathDefinition path;
    path.name = section.args[0].text;
    for (const Line& line : section.lines) ReadPathLine(line, path);
    model.paths.push_back(std::move(path));
}

// Constructing this object registers the handler; no other code names it.
SectionRegistration s_path("path", PathSectionHandler);

}  // namespace

}  // namespace gamebuild
