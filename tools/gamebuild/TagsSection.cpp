// [tags]: the asset tags (TAGS). Each asset line names a kind and an index
// and lists the asset's tags; every tag text goes into the chunk's name list
// once, and records refer to the same string offsets, which is how the
// runner matches tags. Several [tags] sections add up.
#include <unordered_set>

#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/SectionRegistry.h"

namespace gamebuild {

namespace {

struct TaggedAsset {
    // The asset's kind in the top byte and its index in the lower 24 bits, unless a `key` line
    // gave the whole number.
    int32_t key;
    std::vector<std::string> tags;
};

struct TagsModel {
    uint32_t version = 1;
    // The list keeps the order of first appearance for the chunk, while the set beside it answers
    // whether a name is already there. Add through AddName to keep the two in step.
    std::vector<std::string> names;
    std::unordered_set<std::string> named;
    std::vector<TaggedAsset> assets;

    void AddName(const std::string& name) {
        // insert reports true only for a new name, so "boss", "enemy", "boss" leaves two names in
        // the list.
        if (named.insert(name).second) names.push_back(name);
    }
};

// The asset kinds by the words scripts know them by.
constexpr const char* kKindWords[] = {
    "object", "sprite",   "sound",     "room",            "path",    "script", "font",
    "timeline", "shader", "sequence",  "animcurve",       "particle_system", "tilemap", "tileset",
};

// The position in the table is the kind number that goes into the key, so the order of the words
// must not change: "object" gives 0 and "tileset" 13. An unknown word gives -1.
int32_t KindOf(const std::string& word) {
    for (size_t k = 0; k < std::size(kKindWords); ++k)
        if (word == kKindWords[k]) return static_cast<int32_t>(k);
    return -1;
}

void WriteTags(Game& g) {
    TagsModel& m = g.State<TagsModel>();
    Chunk& chunk = g.ChunkFor("TAGS");
    chunk.U32(m.version);
    chunk.U32(static_cast<uint32_t>(m.names.size()));
    for (const std::string& name : m.names) chunk.StringRef(name);
    chunk.U32(static_cast<uint32_t>(m.assets.size()));
    // The offsets come before the records, so each record gets a label here that is bound in the
    // second loop.
    std::vector<LabelId> records;
    for (size_t i = 0; i < m.assets.size(); ++i) {
        records.push_back(g.NewLabel());
        chunk.OffsetOf(records.back());
    }
    for (size_t i = 0; i < m.assets.size(); ++i) {
        chunk.Bind(records[i]);
        chunk.I32(m.assets[i].key);
        chunk.U32(static_cast<uint32_t>(m.assets[i].tags.size()));
        for (const std::string& tag : m.assets[i].tags) chunk.StringRef(tag);
    }
}

// Collects quoted texts from position `from` on: 0 for a names line, 1 for an asset line, whose
// first value is the index. It returns an empty list when nothing is left, so an asset without
// tags is accepted.
std::vector<std::string> Texts(const std::vector<Token>& values, size_t from, const Line& line) {
    std::vector<std::string> texts;
    for (size_t i = from; i < values.size(); ++i) {
        if (values[i].kind != Token::Kind::Text) line.Fail("expected quoted tag texts");
        texts.push_back(values[i].text);
    }
    return texts;
}

void TagsSectionHandler(const Section& section, Game& game) {
    if (!section.args.empty()) section.Fail("takes no arguments");
    // The model is shared by all [tags] sections, so names and assets accumulate, while for the
    // version the last line read wins.
    TagsModel& model = game.State<TagsModel>();
    for (const Line& line : section.lines) {
        const std::string key = line.Key();
        std::vector<Token> values = line.Values();
        // "sprite 0 = ..." : the = after the index is only for reading.
        if (values.size() > 1 && values[1].IsWord("=")) values.erase(values.begin() + 1);
        if (key == "version") {
            model.version = static_cast<uint32_t>(ToInt(SingleValue(line), line, 0, UINT32_MAX));
        } else if (key == "names") {
            for (const std::string& name : Texts(values, 0, line)) model.AddName(name);
        } else {
            TaggedAsset asset;
            if (values.empty()) line.Fail("expected an index and tag texts");
            if (key == "key") {
                // The range covers both ways to write a 32-bit key: 4294967295 and -1 are stored
                // as the same bits.
                asset.key = static_cast<int32_t>(ToInt(values[0], line, INT32_MIN, UINT32_MAX));
            } else {
                const int32_t kind = KindOf(key);
                if (kind < 0) line.Fail("unknown tags line \"" + key + "\" (version names key, or an asset kind)");
                // The limit of 24 bits keeps the index out of the kind's byte. `sprite 5` becomes
                // 1 << 24 | 5 = 16777221.
                const int64_t index = ToInt(values[0], line, 0, 0xFFFFFF);
                asset.key = static_cast<int32_t>((static_cast<uint32_t>(kind) << 24) | static_cast<uint32_t>(index));
            }
            asset.tags = Texts(values, 1, line);
            for (const std::string& tag : asset.tags) model.AddName(tag);
            // Two lines for the same asset give two records; their tags are not merged.
            model.assets.push_back(std::move(asset));
        }
    }
    game.AtFinish("tags", 0, WriteTags);
}

SectionRegistration s_tags("tags", TagsSectionHandler);

} // namespace

} // namespace gamebuild
