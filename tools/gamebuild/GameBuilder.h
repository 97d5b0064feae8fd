#pragma once
// In-memory model of a game data file being built: a "FORM" container of
// tagged chunks, a string table (the STRG chunk), labels that name positions
// inside chunks, and fix-ups that turn labels into file offsets once the
// layout is known. Section handlers (SectionRegistry.h) fill it from a source
// file; tests may also use it directly.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace gamebuild {

// Every builder failure; the text is ready to show ("file:line: message"
// when it comes from a source).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A position inside a chunk, resolved to an offset from the file start when
// the file is laid out. Create with Game::NewLabel, bind with Chunk::Bind.
using LabelId = int32_t;
inline constexpr LabelId kNoLabel = -1;

class Game;

class Chunk {
public:
    const std::string& Tag() const { return m_tag; }
    uint32_t Pos() const { return static_cast<uint32_t>(m_data.size()); }
    const std::vector<uint8_t>& Data() const { return m_data; }

    void U8(uint8_t v);
    void U16(uint16_t v);
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v);
    void F32(float v);
    void F64(double v);
    void Bytes(const void* data, size_t length);
    void Zero(size_t count);
    void Align(size_t alignment);
    // The text followed by a NUL byte.
    void CString(std::string_view text);

    // u32: offset from the file start of the label (0 for kNoLabel).
    void OffsetOf(LabelId target);
    // i32: offset of target minus offset of base (both labels).
    void Distance(LabelId target, LabelId base);
    // u32: reference to a text of the string table (added when new).
    void StringRef(std::string_view text);

    void PatchU32(uint32_t at, uint32_t value);
    void PatchOffsetOf(uint32_t at, LabelId target);

    // A new label bound to the current position.
    LabelId Here();
    // Binds an existing label to the current position.
    void Bind(LabelId label);

    // Chunk data is padded with NUL bytes to a multiple of 4 when the file is
    // laid out, so that every chunk starts aligned; this keeps the size as
    // written instead.
    void KeepExactSize() { m_exactSize = true; }

    // Placement in the file (see Game::DefaultRank for the default order).
    void PlaceFirst() { m_rank = -1; }
    void PlaceLast() { m_rank = 1 << 20; }
    void PlaceNextTo(const std::string& tag, bool after);

private:
    friend class Game;
    enum class FixupKind { Offset, Distance };
    struct Fixup {
        uint32_t at;
        FixupKind kind;
        LabelId target;
        LabelId base;
    };

    Chunk(Game& game, int container, int index, std::string tag, int rank);

    Game& m_game;
    int m_container;
    int m_index;
    std::string m_tag;
    int m_rank;
    std::string m_nextTo;
    bool m_after = false;
    bool m_exactSize = false;
    std::vector<uint8_t> m_data;
    std::vector<Fixup> m_fixups;
};

// The texts of the STRG chunk, in index order; equal texts share one entry.
class StringTable {
public:
    explicit StringTable(Game& game) : m_game(game) {}
    // Index of the text in the table (the index bytecode uses).
    uint32_t Add(std::string_view text);
    // Label of the first character of entry `index` (a string reference).
    LabelId TextLabel(uint32_t index) const { return m_entries.at(index).label; }
    const std::string& Text(uint32_t index) const { return m_entries.at(index).text; }
    uint32_t Count() const { return static_cast<uint32_t>(m_entries.size()); }

private:
    struct Entry {
        std::string text;
        LabelId label;
    };
    Game& m_game;
    std::vector<Entry> m_entries;
    std::map<std::string, uint32_t, std::less<>> m_index;
};

class Game {
public:
    Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    StringTable& Strings() { return m_strings; }

    // The chunk with this tag, created when absent.
    Chunk& ChunkFor(const std::string& tag);
    // Always a new chunk, even when one with the tag exists.
    Chunk& NewChunk(const std::string& tag);
    Chunk* FindChunk(const std::string& tag);
    // Chunks of the debug-information file (written beside the game file
    // with the extension ".zzdebug"); their labels count from that file.
    Chunk& NewDebugChunk(const std::string& tag);
    Chunk* FindDebugChunk(const std::string& tag);
    bool HasDebugFile() const { return !m_containers[1].empty(); }
    // Whole files written beside the game file under their own name (audio
    // group files); a second file of one name replaces the first.
    void SetSideFile(const std::string& name, std::vector<uint8_t> bytes) { m_sideFiles[name] = std::move(bytes); }
    const std::map<std::string, std::vector<uint8_t>>& SideFiles() const { return m_sideFiles; }

    // Warnings: what the source probably gets wrong without making a file
    // the runner refuses ("file:line: warning: message"); the tool prints them.
    void Warn(std::string text) { m_warnings.push_back(std::move(text)); }
    const std::vector<std::string>& Warnings() const { return m_warnings; }

    LabelId NewLabel();
    // A label known by name across the whole game (created on first use).
    LabelId NamedLabel(const std::string& name);

    // The four container bytes ("FORM" unless changed).
    void SetContainerTag(const std::string& tag) { m_formTag = tag; }

    // Per-game state of a section kind, created on first use.
    template <class T>
    T& State() {
        auto& slot = m_states[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }
    // Work to run once all sections are read, before the layout, in order of
    // `order` (then of registration). A key registers its step only once.
    void AtFinish(const std::string& key, int order, std::function<void(Game&)> step);

    // Runs the finish steps, writes STRG, lays out both files and resolves
    // every label. Call once.
    void Finish();
    const std::vector<uint8_t>& GameFileBytes() const { return m_output[0]; }
    const std::vector<uint8_t>& DebugFileBytes() const { return m_output[1]; }

    // Default rank of a tag in the file (known tags in the order the runner's
    // readers rely on; others after them in creation order).
    static int DefaultRank(const std::string& tag);

private:
    friend class Chunk;
    struct LabelInfo {
        int container = -1;
        int chunk = -1;
        uint32_t pos = 0;
        std::string name;
    };
    struct FinishStep {
        std::string key;
        int order;
        std::function<void(Game&)> step;
    };

    Chunk& AddChunk(int container, const std::string& tag);
    void WriteStringTable();
    std::vector<Chunk*> Ordered(int container);
    void Layout(int container);
    uint32_t Resolve(LabelId label, int container) const;

    StringTable m_strings;
    std::vector<std::unique_ptr<Chunk>> m_containers[2];
    std::vector<LabelInfo> m_labels;
    std::map<std::string, LabelId> m_named;
    std::string m_formTag = "FORM";
    std::map<std::type_index, std::shared_ptr<void>> m_states;
    std::vector<FinishStep> m_finish;
    std::vector<uint32_t> m_chunkStart[2];
    std::vector<uint8_t> m_output[2];
    std::map<std::string, std::vector<uint8_t>> m_sideFiles;
    std::vector<std::string> m_warnings;
    bool m_finished = false;
};

// Writes the bytes to a file; throws Error on failure.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
// The debug-information file name of a game file name: everything from the
// last '.' replaced by ".zzdebug" (empty when the name has no '.').
std::string DebugFileName(const std::string& gamePath);
// A side file's path: the name in the game file's directory.
std::string SideFilePath(const std::string& gamePath, const std::string& name);

} // namespace gamebuild
