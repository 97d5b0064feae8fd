// [texture_group NAME]: a texture group (TGIN) with the TXTR positions of
// its pages and the assets drawn from them. Groups are written in the order
// of their sections.
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/SectionRegistry.h"

namespace gamebuild {

namespace {

// The index into lists is the only tie between a key and its place in the record: kListKeys in the
// handler and the write loop in WriteGroups both count 0 to 3 in this order, so reordering one
// alone would put sprites where fonts belong.
struct TextureGroupDefinition {
    std::string name, directory, extension;
    int32_t loadType = 0;
    std::vector<int32_t> lists[4];  // pages, sprites, fonts, tilesets
};

// One model is shared by the handler and the writer through the game's state; version belongs to
// the whole chunk, not to a group.
struct TextureGroupModel {
    uint32_t version = 1;
    std::vector<TextureGroupDefinition> groups;
};

// Offsets precede the records they point to, so each group first gets a label in the table and the
// second loop binds it where the record begins.
void WriteGroups(Game& g) {
    TextureGroupModel& m = g.State<TextureGroupModel>();
    Chunk& chunk = g.ChunkFor("TGIN");
    chunk.U32(m.version);
    chunk.U32(static_cast<uint32_t>(m.groups.size()));
    std::vector<LabelId> records;
    for (size_t i = 0; i < m.groups.size(); ++i) {
        records.push_back(g.NewLabel());
        chunk.OffsetOf(records.back());
    }
    for (size_t i = 0; i < m.groups.size(); ++i) {
        const TextureGroupDefinition& group = m.groups[i];
        chunk.Bind(records[i]);
        chunk.StringRef(group.name);
        chunk.StringRef(group.directory);
        chunk.StringRef(group.extension);
        chunk.I32(group.loadType);
        // The record holds four list offsets in a row before any list's contents, hence labels
        // made in one loop and bound in the next. An empty list still gets its offset and a count
        // of 0.
        LabelId lists[4];
        for (LabelId& list : lists) {
            list = g.NewLabel();
            chunk.OffsetOf(list);
        }
        for (int k = 0; k < 4; ++k) {
            chunk.Bind(lists[k]);
            chunk.U32(static_cast<uint32_t>(group.lists[k].size()));
            for (int32_t value : group.lists[k]) chunk.I32(value);
        }
    }
}

void TextureGroupSectionHandler(const Section& section, Game& game) {
    if (section.args.size() != 1) section.Fail("expected [texture_group NAME]");
    TextureGroupModel& model = game.State<TextureGroupModel>();
    TextureGroupDefinition group;
    group.name = section.args[0].text;
    static const char* const kListKeys[4] = {"pages", "sprites", "fonts", "tilesets"};
    for (const Line& line : section.lines) {
        const std::string key = line.Key();
        bool isList = false;
        for (int k = 0; k < 4; ++k) {
            if (key != kListKeys[k]) continue;
            // Values are appended, so a key repeated within a section extends its list instead of
            // replacing it.
            for (const Token& t : line.Values()) group.lists[k].push_back(static_cast<int32_t>(ToInt(t, line, INT32_MIN, INT32_MAX)));
            isList = true;
        }
        if (isList) continue;
        if (key == "directory" || key == "extension") {
            const Token value = SingleValue(line);
            if (value.kind != Token::Kind::Text) line.Fail("expected a quoted text");
            (key == "directory" ? group.directory : group.extension) = value.text;
        } else if (key == "load") {
            const Token value = SingleValue(line);
            if (value.IsWord("default")) group.loadType = 0;
            else if (value.IsWord("dynamic")) group.loadType = 1;
            else group.loadType = static_cast<int32_t>(ToInt(value, line, INT32_MIN, INT32_MAX));
        } else if (key == "version") {
            // The last version line read in any section wins for the whole chunk.
            model.version = static_cast<uint32_t>(ToInt(SingleValue(line), line, 0, UINT32_MAX));
        } else {
            line.Fail("unknown texture group line \"" + key +
                      "\" (directory extension load pages sprites fonts tilesets version)");
        }
    }
    model.groups.push_back(std::move(group));
    game.AtFinish("texture_groups", 0, WriteGroups);
}

SectionRegistration s_textureGroup("texture_group", TextureGroupSectionHandler);

} // namespace

} // namespace gamebuild
