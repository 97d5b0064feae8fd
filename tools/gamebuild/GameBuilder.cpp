/*
 * Collects chunk data in memory and turns it into the bytes of a game file and, when debug chunks
 * exist, a debug file. Chunks append little-endian values and, where an offset belongs, a zero
 * placeholder with a fix-up naming a label. Finish runs the registered steps, writes the string
 * table, then orders the chunks and assigns their starts. Only then are labels resolved and the
 * placeholders overwritten, so every label in use must be bound by that point. Labels and strings
 * belong to the Game, and both files draw from the same label list.
 */
#include "tools/gamebuild/GameBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace gamebuild {

namespace {

// The order in which the compiler's chunks are written. The runner relies on
// the header coming first, SCPT before FUNC and TPAG before TXTR.
const char* const kTagOrder[] = {
    "GEN8", "GEN7", "GENL", "OPTN", "LANG", "EXTN", "SOND", "AGRP", "SPRT", "BGND",
    "PATH", "SCPT", "GLOB", "QXEN", "SHDR", "FONT", "TMLN", "OBJT", "FEDS", "ACRV",
    "SEQN", "TAGS", "ROOM", "DAFL", "EMBI", "PSEM", "PSYS", "TPAG", "TGIN", "CODE",
    "VARI", "FUNC", "FEAT", "NINE", "HELP", "RASP", "PSPS", "STAT", "STRG", "TXTR",
    "AUDO",
};
// Known tags get their index times this step, at most 4000 for AUDO. Unknown tags share 100000,
// which leaves them between the known ones and PlaceLast's 1 << 20; PlaceFirst uses -1.
constexpr int kRankStep = 100;
constexpr int kUnknownRank = 1000 * kRankStep;

void CheckTag(const std::string& tag) {
    if (tag.size() != 4) throw Error("chunk tag \"" + tag + "\" is not four characters");
}

// Overwrites four existing bytes, lowest first: 0x01020304 becomes 04 03 02 01. The caller must
// make sure that they lie inside the buffer.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

Chunk::Chunk(Game& game, int container, int index, std::string tag, int rank)
    : m_game(game), m_container(container), m_index(index), m_tag(std::move(tag)), m_rank(rank) {}

void Chunk::U8(uint8_t v) { m_data.push_back(v); }

void Chunk::U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}

void Chunk::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
}

void Chunk::U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
}

void Chunk::F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void Chunk::F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U64(bits);
}

void Chunk::Bytes(const void* data, size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    m_data.insert(m_data.end(), p, p + length);
}

void Chunk::Zero(size_t count) { m_data.insert(m_data.end(), count, 0); }

// Counts from the start of the chunk's data, not of the file. The two agree for 4 bytes only while
// the chunk itself starts on a multiple of 4.
void Chunk::Align(size_t alignment) {
    if (alignment == 0) return;
    while (m_data.size() % alignment != 0) m_data.push_back(0);
}

void Chunk::CString(std::string_view text) {
    Bytes(text.data(), text.size());
    U8(0);
}

// The fix-up must record the position before the placeholder moves it on. The label may still be
// unbound here.
void Chunk::OffsetOf(LabelId target) {
    m_fixups.push_back({Pos(), FixupKind::Offset, target, kNoLabel});
    U32(0);
}

void Chunk::Distance(LabelId target, LabelId base) {
    m_fixups.push_back({Pos(), FixupKind::Distance, target, base});
    U32(0);
}

// Points at the text itself, not at the length in front of it. The label is bound only when STRG
// is written.
void Chunk::StringRef(std::string_view text) {
    StringTable& strings = m_game.Strings();
    OffsetOf(strings.TextLabel(strings.Add(text)));
}

void Chunk::PatchU32(uint32_t at, uint32_t value) {
    if (uint64_t(at) + 4 > m_data.size()) throw Error("patch outside chunk " + m_tag);
    PutU32(m_data, at, value);
}

// Fix-ups are applied in the order they were added, so this one wins over an earlier one at the
// same place.
void Chunk::PatchOffsetOf(uint32_t at, LabelId target) {
    if (uint64_t(at) + 4 > m_data.size()) throw Error("patch outside chunk " + m_tag);
    m_fixups.push_back({at, FixupKind::Offset, target, kNoLabel});
}

LabelId Chunk::Here() {
    LabelId label = m_game.NewLabel();
    Bind(label);
    return label;
}

// A label gets one position for good; a chunk index of 0 or more marks it as bound.
void Chunk::Bind(LabelId label) {
    auto& info = m_game.m_labels.at(label);
    if (info.chunk >= 0) {
        throw Error("label " + (info.name.empty() ? std::to_string(label) : info.name) +
                    " is defined twice");
    }
    info.container = m_container;
    info.chunk = m_index;
    info.pos = Pos();
}

void Chunk::PlaceNextTo(const std::string& tag, bool after) {
    CheckTag(tag);
    m_nextTo = tag;
    m_after = after;
}

// The entry gets its label at once, so references can be made before the text has a place. Indices
// follow first use and don't change.
uint32_t StringTable::Add(std::string_view text) {
    auto it = m_index.find(text);
    if (it != m_index.end()) return it->second;
    uint32_t index = Count();
    m_entries.push_back({std::string(text), m_game.NewLabel()});
    m_index.emplace(std::string(text), index);
    return index;
}

Game::Game() : m_strings(*this) {}

int Game::DefaultRank(const std::string& tag) {
    for (size_t i = 0; i < std::size(kTagOrder); ++i) {
        if (tag == kTagOrder[i]) return static_cast<int>(i) * kRankStep;
    }
    return kUnknownRank;
}

Chunk& Game::AddChunk(int container, const std::string& tag) {
    if (m_finished) throw Error("the game file is already finished");
    CheckTag(tag);
    auto& chunks = m_containers[container];
    // The index is the creation position and stays the key into m_chunkStart, whatever order the
    // chunks are written in. Each chunk is a separate allocation, so references handed out survive
    // growth of the vector.
    int index = static_cast<int>(chunks.size());
    chunks.push_back(std::unique_ptr<Chunk>(new Chunk(*this, container, index, tag, DefaultRank(tag))));
    return *chunks.back();
}

Chunk& Game::ChunkFor(const std::string& tag) {
    if (Chunk* chunk = FindChunk(tag)) return *chunk;
    return AddChunk(0, tag);
}

Chunk& Game::NewChunk(const std::string& tag) { return AddChunk(0, tag); }

Chunk& Game::NewDebugChunk(const std::string& tag) { return AddChunk(1, tag); }

Chunk* Game::FindChunk(const std::string& tag) {
    for (auto& chunk : m_containers[0]) {
        if (chunk->Tag() == tag) return chunk.get();
    }
    return nullptr;
}

Chunk* Game::FindDebugChunk(const std::string& tag) {
    for (auto& chunk : m_containers[1]) {
        if (chunk->Tag() == tag) return chunk.get();
    }
    return nullptr;
}

LabelId Game::NewLabel() {
    m_labels.emplace_back();
    return static_cast<LabelId>(m_labels.size() - 1);
}

LabelId Game::NamedLabel(const std::string& name) {
    auto it = m_named.find(name);
    if (it != m_named.end()) return it->second;
    LabelId label = NewLabel();
    m_labels[label].name = name;
    m_named.emplace(name, label);
    return label;
}

// The first registration of a key stands; a later one is dropped along with its order and step.
void Game::AtFinish(const std::string& key, int order, std::function<void(Game&)> step) {
    for (const auto& existing : m_finish) {
        if (existing.key == key) return;
    }
    m_finish.push_back({key, order, std::move(step)});
}

// STRG: u32 count, count offsets of entries, then each entry as a u32 length,
// the text and a NUL, every entry starting on a 4-byte boundary.
void Game::WriteStringTable() {
    Chunk& strg = ChunkFor("STRG");
    // A size other than zero means a section has already filled the chunk by hand.
    if (strg.Pos() != 0) {
        // A hand-written STRG chunk stands as long as nothing needs the table.
        if (m_strings.Count() == 0) return;
        throw Error("a hand-written STRG chunk cannot be combined with string references");
    }
    std::vector<LabelId> entries;
    for (uint32_t i = 0; i < m_strings.Count(); ++i) entries.push_back(NewLabel());
    strg.U32(m_strings.Count());
    for (LabelId entry : entries) strg.OffsetOf(entry);
    for (uint32_t i = 0; i < m_strings.Count(); ++i) {
        strg.Align(4);
        strg.Bind(entries[i]);
        strg.U32(static_cast<uint32_t>(m_strings.Text(i).size()));
        // Two labels per entry: the offset list uses the one at the length, string references the
        // one 4 bytes further on. For "abc" the entry takes 4 + 3 + 1 = 8 bytes.
        strg.Bind(m_strings.TextLabel(i));
        strg.CString(m_strings.Text(i));
    }
    strg.Align(4);
}

// Sorts by rank, then inserts the chunks that have a neighbour, in creation order. Such a chunk
// can itself be an anchor only for those created after it. Of two placed after the same tag, the
// later one ends up nearer to it.
std::vector<Chunk*> Game::Ordered(int container) {
    std::vector<Chunk*> placed;
    std::vector<Chunk*> anchored;
    for (auto& chunk : m_containers[container]) (chunk->m_nextTo.empty() ? placed : anchored).push_back(chunk.get());
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Chunk* a, const Chunk* b) { return a->m_rank < b->m_rank; });
    for (Chunk* chunk : anchored) {
        auto it = std::find_if(placed.begin(), placed.end(),
                               [&](const Chunk* c) { return c->Tag() == chunk->m_nextTo; });
        if (it == placed.end()) {
            throw Error("chunk " + chunk->Tag() + " is placed next to " + chunk->m_nextTo +
                        ", which the file does not have");
        }
        // When several chunks in a row carry the tag, "after" means after the last of them;
        // "before" means before the first.
        if (chunk->m_after) {
            while (it + 1 != placed.end() && (*(it + 1))->Tag() == chunk->m_nextTo) ++it;
            ++it;
        }
        placed.insert(it, chunk);
    }
    return placed;
}

uint32_t Game::Resolve(LabelId label, int container) const {
    if (label == kNoLabel) return 0;
    const LabelInfo& info = m_labels.at(label);
    std::string name = info.name.empty() ? "#" + std::to_string(label) : "\"" + info.name + "\"";
    if (info.chunk < 0) throw Error("label " + name + " is never defined");
    if (info.container != container) {
        throw Error("label " + name + " lies in the other file (game file / debug file)");
    }
    // The 8 skips the chunk's own header of tag and size, since positions count from its data.
    return m_chunkStart[container].at(info.chunk) + 8 + info.pos;
}

void Game::Layout(int container) {
    std::vector<Chunk*> chunks = Ordered(container);
    for (Chunk* chunk : chunks) {
        // Padding must come before the starts are computed, as it changes the sizes they add up.
        if (!chunk->m_exactSize) chunk->Align(4);
    }
    m_chunkStart[container].assign(m_containers[container].size(), 0);
    // The first 8 bytes are the container's tag and size. A first chunk with 6 data bytes is
    // padded to 8, starts at 8, has its data at 16, and the next chunk starts at 24.
    uint64_t offset = 8;
    for (Chunk* chunk : chunks) {
        m_chunkStart[container][chunk->m_index] = static_cast<uint32_t>(offset);
        offset += 8 + chunk->m_data.size();
    }
    if (offset > 0xFFFFFFFFull) throw Error("the file would exceed 4 GiB");
    std::vector<uint8_t>& out = m_output[container];
    out.assign(offset, 0);
    std::memcpy(out.data(), m_formTag.data(), std::min<size_t>(4, m_formTag.size()));
    PutU32(out, 4, static_cast<uint32_t>(offset - 8));
    for (Chunk* chunk : chunks) {
        uint32_t start = m_chunkStart[container][chunk->m_index];
        std::memcpy(&out[start], chunk->m_tag.data(), 4);
        PutU32(out, start + 4, static_cast<uint32_t>(chunk->m_data.size()));
        if (!chunk->m_data.empty()) std::memcpy(&out[start + 8], chunk->m_data.data(), chunk->m_data.size());
        for (const auto& fixup : chunk->m_fixups) {
            uint32_t value = Resolve(fixup.target, container);
            // Unsigned subtraction wraps, so a target before its base yields the bit pattern of
            // the negative i32.
            if (fixup.kind == Chunk::FixupKind::Distance) value -= Resolve(fixup.base, container);
            PutU32(out, start + 8 + fixup.at, value);
        }
    }
}

void Game::Finish() {
    if (m_finished) throw Error("the game file is already finished");
    std::stable_sort(m_finish.begin(), m_finish.end(),
                     [](const FinishStep& a, const FinishStep& b) { return a.order < b.order; });
    for (size_t i = 0; i < m_finish.size(); ++i) m_finish[i].step(*this);
    // Has to follow the steps, which may still add strings, and precede m_finished, since it may
    // have to create the STRG chunk.
    WriteStringTable();
    m_finished = true;
    Layout(0);
    if (HasDebugFile()) Layout(1);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw Error("cannot write " + path);
    size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    bool ok = written == bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result counts because buffered bytes may fail only then.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) throw Error("cannot write " + path);
}

// "out/game.bin" with the name "a.dat" gives "out/a.dat"; without a slash the name is returned as
// it is.
std::string SideFilePath(const std::string& gamePath, const std::string& name) {
    const size_t slash = gamePath.rfind('/');
    return slash == std::string::npos ? name : gamePath.substr(0, slash + 1) + name;
}

std::string DebugFileName(const std::string& gamePath) {
    size_t dot = gamePath.rfind('.');
    if (dot == std::string::npos) return {};
    return gamePath.substr(0, dot) + ".zzdebug";
}

} // namespace gamebuild
