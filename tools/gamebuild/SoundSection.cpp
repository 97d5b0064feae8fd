// [sound NAME] and [audio_group NAME]: the game's sounds (SOND), its audio
// groups (AGRP) and their data. The default group's data blocks go into the
// game file's AUDO chunk; every other group's into its own file
// "audiogroupN.dat" beside the game file.
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/SectionRegistry.h"

#include <optional>

namespace gamebuild {

namespace {

// These values are stored as they are in the SOND record; ogg_decoded is written as
// KIND_COMPRESSED + 1, which is 103.
constexpr int32_t KIND_STREAMED = 100;
constexpr int32_t KIND_UNCOMPRESSED = 101;
constexpr int32_t KIND_COMPRESSED = 102;

struct SoundDefinition {
    std::string name;
    int32_t kind = -1;  // -1: from the file's extension
    std::string file;   // a data file, or the stored file name of a streamed sound
    std::string directory;
    float gain = 1.0f;
    // A word token, so that GroupId can read it as the number 0 when no group has that name.
    Token group{Token::Kind::Word, "0"};
    // Kept for error messages: the group is resolved in WriteSounds, long after the line was read.
    Line groupLine;
    float length = 0.0f;
};

struct GroupDefinition {
    std::string name;
    std::string tag = "AUDO";  // of the group file's chunk
};

// Shared by both section handlers and WriteSounds. The position in each vector is the sound's or
// group's id, so empty slots must stay in place.
struct SoundModel {
    std::vector<std::optional<SoundDefinition>> sounds;  // none: an offset-0 record
    std::vector<std::optional<GroupDefinition>> groups;  // none: an offset-0 record
};

// Compares case as well: "a.ogg" matches ".ogg", "a.OGG" does not. The size test comes first so
// that the start position cannot wrap below zero.
bool EndsWith(const std::string& text, const char* tail) {
    const std::string t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// An explicit kind wins over the extension. With no kind set, "hit.ogg" gives 102 and any other
// name 101.
int32_t KindOf(const SoundDefinition& s) {
    if (s.kind >= 0) return s.kind;
    return EndsWith(s.file, ".ogg") ? KIND_COMPRESSED : KIND_UNCOMPRESSED;
}

// The group a sound names: by name, or as a number.
int32_t GroupId(const SoundModel& m, const SoundDefinition& s) {
    // Names are tried before numbers, so a group called "2" is found by its name even if it stands
    // at index 0, and the first of two equal names wins. A word that is neither a name nor a
    // number fails in ToInt on the group's line.
    for (size_t i = 0; i < m.groups.size(); ++i)
        if (m.groups[i] && s.group.kind == Token::Kind::Word && m.groups[i]->name == s.group.text)
            return static_cast<int32_t>(i);
    return static_cast<int32_t>(ToInt(s.group, s.groupLine, 0, INT32_MAX));
}

// A streamed sound's file is just a stored name, and a sound with an explicit kind may have no
// file; neither adds a block, and both keep data index -1.
bool HasData(const SoundDefinition& s) { return KindOf(s) != KIND_STREAMED && !s.file.empty(); }

// A group file: a container whose one chunk holds the AUDO list, offsets
// counted from the file's start.
std::vector<uint8_t> GroupFile(const std::string& tag, const std::vector<std::vector<uint8_t>>& blocks) {
    // Layout: FORM at 0, its size at 4, the tag at 8, the chunk size at 12, the block count at 16
    // and the offset list from 20. Sizes and offsets start as zeros and are patched once known.
    // One block of 5 bytes starts at 24 with its length and ends the file at 33, so the sizes
    // become 25 and 17.
    std::vector<uint8_t> file;
    // Least significant byte first: 0x01020304 is stored as 04 03 02 01.
    auto u32 = [&file](uint32_t v) {
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto patch = [&file](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file.insert(file.end(), {'F', 'O', 'R', 'M'});
    u32(0);
    // Relies on a tag of exactly four characters, which AudioGroupSectionHandler enforces; another
    // length would shift the fields patched at fixed positions below.
    file.insert(file.end(), tag.begin(), tag.end());
    u32(0);
    u32(static_cast<uint32_t>(blocks.size()));
    const size_t list = file.size();
    for (size_t i = 0; i < blocks.size(); ++i) u32(0);
    for (size_t i = 0; i < blocks.size(); ++i) {
        while (file.size() % 4 != 0) file.push_back(0);
        // Taken after the padding, so the offset points at the block's length field. With blocks
        // of 5 and 8 bytes the first starts at 28 and ends at 37, and the second starts at 40.
        patch(list + 4 * i, static_cast<uint32_t>(file.size()));
        u32(static_cast<uint32_t>(blocks[i].size()));
        file.insert(file.end(), blocks[i].begin(), blocks[i].end());
    }
    // Both sizes leave out their own tag and size field: the outer one counts from byte 8, the
    // inner one from byte 16.
    patch(4, static_cast<uint32_t>(file.size() - 8));
    patch(12, static_cast<uint32_t>(file.size() - 16));
    return file;
}

// Runs at the finish, so a sound may name a group declared after it. Groups are resolved and data
// files read before SOND is written, because its records hold the group id and data index found
// there.
void WriteSounds(Game& g) {
    SoundModel& m = g.State<SoundModel>();
    // Sounds without a declared group belong to a default group 0.
    if (m.groups.empty()) m.groups.push_back(GroupDefinition{"audiogroup_default"});

    // One list of blocks per group. There is at least one group by now, so blocks[0] exists for
    // the AUDO chunk below.
    std::vector<std::vector<std::vector<uint8_t>>> blocks(m.groups.size());
    std::vector<int32_t> dataIndex(m.sounds.size(), -1);
    std::vector<int32_t> groupOf(m.sounds.size(), 0);
    for (size_t i = 0; i < m.sounds.size(); ++i) {
        if (!m.sounds[i]) continue;
        const SoundDefinition& s = *m.sounds[i];
        groupOf[i] = GroupId(m, s);
        if (!HasData(s)) continue;
        // Must come before the id is used as an index into blocks. A sound without data is not
        // checked here and keeps its number as given.
        if (static_cast<size_t>(groupOf[i]) >= m.groups.size()) s.groupLine.Fail("no audio group " + s.group.text);
        auto& list = blocks[static_cast<size_t>(groupOf[i])];
        // The index counts within the sound's own group. Sounds in groups 0, 1 and 0 get 0, 0 and
        // 1.
        dataIndex[i] = static_cast<int32_t>(list.size());
        list.push_back(ReadBinaryFile(JoinPath(s.directory, s.file)));
    }

    Chunk& sond = g.ChunkFor("SOND");
    sond.U32(static_cast<uint32_t>(m.sounds.size()));
    std::vector<LabelId> records;
    for (const auto& s : m.sounds) {
        records.push_back(s ? g.NewLabel() : kNoLabel);
        sond.OffsetOf(records.back());
    }
    for (size_t i = 0; i < m.sounds.size(); ++i) {
        if (!m.sounds[i]) continue;
        const SoundDefinition& s = *m.sounds[i];
        sond.Bind(records[i]);
        sond.StringRef(s.name);
        sond.U32(static_cast<uint32_t>(KindOf(s)));
        sond.U32(0);
        // The stored file name is written for streamed sounds alone; for other kinds the field is
        // zero and the data is found through group and index.
        if (KindOf(s) == KIND_STREAMED) sond.StringRef(s.file);
        else sond.U32(0);
        sond.U32(0);
        sond.F32(s.gain);
        sond.U32(0);
        sond.I32(groupOf[i]);
        sond.I32(dataIndex[i]);
        sond.F32(s.length);
    }

    Chunk& agrp = g.ChunkFor("AGRP");
    agrp.U32(static_cast<uint32_t>(m.groups.size()));
    std::vector<LabelId> groupRecords;
    for (const auto& group : m.groups) {
        groupRecords.push_back(group ? g.NewLabel() : kNoLabel);
        agrp.OffsetOf(groupRecords.back());
    }
    for (size_t i = 0; i < m.groups.size(); ++i) {
        if (!m.groups[i]) continue;
        agrp.Bind(groupRecords[i]);
        agrp.StringRef(m.groups[i]->name);
    }

    Chunk& audo = g.ChunkFor("AUDO");
    audo.U32(static_cast<uint32_t>(blocks[0].size()));
    std::vector<LabelId> blockLabels;
    for (size_t i = 0; i < blocks[0].size(); ++i) {
        blockLabels.push_back(g.NewLabel());
        audo.OffsetOf(blockLabels.back());
    }
    for (size_t i = 0; i < blocks[0].size(); ++i) {
        // Aligned before the label is bound, so that the offset leads to the length field and not
        // to the padding before it.
        audo.Align(4);
        audo.Bind(blockLabels[i]);
        audo.U32(static_cast<uint32_t>(blocks[0][i].size()));
        audo.Bytes(blocks[0][i].data(), blocks[0][i].size());
    }

    // Starts at 1 because group 0 went into AUDO above. An empty slot gets no file but keeps its
    // number, so group 3 still goes to "audiogroup3.dat"; a declared group without sounds gets a
    // file with a block count of 0.
    for (size_t id = 1; id < m.groups.size(); ++id) {
        if (!m.groups[id]) continue;
        g.SetSideFile("audiogroup" + std::to_string(id) + ".dat", GroupFile(m.groups[id]->tag, blocks[id]));
    }
}

// A repeated key replaces the earlier value. Kinds may be given as one of the four words or as a
// plain number from 0 up.
void ReadSoundLine(const Line& line, SoundDefinition& s) {
    const std::string key = line.Key();
    if (key == "kind") {
        const Token value = SingleValue(line);
        if (value.IsWord("streamed")) s.kind = KIND_STREAMED;
        else if (value.IsWord("wav")) s.kind = KIND_UNCOMPRESSED;
        else if (value.IsWord("ogg")) s.kind = KIND_COMPRESSED;
        else if (value.IsWord("ogg_decoded")) s.kind = KIND_COMPRESSED + 1;
        else s.kind = static_cast<int32_t>(ToInt(value, line, 0, INT32_MAX));
    } else if (key == "file") {
        const Token value = SingleValue(line);
        if (value.kind != Token::Kind::Text) line.Fail("expected file = \"NAME\"");
        s.file = value.text;
    } else if (key == "gain") {
        s.gain = static_cast<float>(ToDouble(SingleValue(line), line));
    } else if (key == "group") {
        s.group = SingleValue(line);
        // Errors found when the group is resolved should point at this line, not at the section
        // header.
        s.groupLine = line;
    } else if (key == "length") {
        s.length = static_cast<float>(ToDouble(SingleValue(line), line));
    } else {
        line.Fail("unknown sound line \"" + key + "\" (kind file gain group length)");
    }
}

void SoundSectionHandler(const Section& section, Game& game) {
    SoundModel& model = game.State<SoundModel>();
    game.AtFinish("sounds", 1, WriteSounds);
    if (section.args.size() == 1 && section.args[0].IsWord("none")) {
        if (!section.lines.empty()) section.Fail("an empty sound slot has no lines");
        model.sounds.emplace_back();
        return;
    }
    if (section.args.size() != 1 || section.args[0].kind != Token::Kind::Word) section.Fail("expected [sound NAME]");
    SoundDefinition sound;
    sound.name = section.args[0].text;
    sound.directory = section.directory;
    // Until a group line replaces it, groupLine stands for the section header, so that a failure
    // with the default group still names a place in the source.
    sound.groupLine.file = section.file;
    sound.groupLine.number = section.number;
    for (const Line& line : section.lines) ReadSoundLine(line, sound);
    // Without a file there is no extension for KindOf to judge by. With kind = wav and no file the
    // sound is accepted and gets data index -1.
    if (sound.kind != KIND_STREAMED && sound.file.empty() && sound.kind < 0)
        section.Fail("a sound needs file = \"...\" or a kind");
    model.sounds.push_back(std::move(sound));
}

// Registers the same finish step as the sounds do, since WriteSounds writes the groups too; a
// source with groups and no sounds still gets its AGRP chunk.
void AudioGroupSectionHandler(const Section& section, Game& game) {
    SoundModel& model = game.State<SoundModel>();
    game.AtFinish("sounds", 1, WriteSounds);
    if (section.args.size() == 1 && section.args[0].IsWord("none")) {
        if (!section.lines.empty()) section.Fail("an empty audio group slot has no lines");
        model.groups.emplace_back();
        return;
    }
    if (section.args.size() != 1 || section.args[0].kind != Token::Kind::Word)
        section.Fail("expected [audio_group NAME]");
    // Sets the name and leaves tag at its default "AUDO" unless a line below changes it.
    GroupDefinition group{section.args[0].text};
    for (const Line& line : section.lines) {
        if (line.Key() != "tag") line.Fail("unknown audio group line \"" + line.Key() + "\" (tag)");
        const Token value = SingleValue(line);
        if (value.kind != Token::Kind::Text || value.text.size() != 4) line.Fail("expected tag = \"XXXX\"");
        group.tag = value.text;
    }
    model.groups.push_back(std::move(group));
}

SectionRegistration s_sound("sound", SoundSectionHandler);
SectionRegistration s_audioGroup("audio_group", AudioGroupSectionHandler);

}  // namespace

}  // namespace gamebuild
