// The highscore table and its file "hiscore.dat": the magic "HISC", the
// file's length, then ten entries (a name length, the name padded with 0xF0
// to a multiple of 4, the score), all integers little-endian.
#include "Files/Run/Highscore.h"
#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/MemoryManager.h"
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr char DEFAULT_NAME[] = "<nobody>";
constexpr char FILE_NAME[] = "hiscore.dat";
constexpr char MAGIC[] = "HISC";
constexpr size_t HEADER_SIZE = 8;
// The longest name the table keeps, in bytes: a longer name length in a
// file ends the reading there, so names are cut to it when added and what
// is written always reads back.
constexpr size_t LONGEST_NAME = 256;
constexpr uint8_t NAME_PADDING = 0xF0;

struct Entry {
    std::optional<std::string> name;
    int32_t score = 0;
};

Entry s_table[HIGHSCORE_COUNT];
bool s_changed = false;

void PutInt32(std::string& out, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

// Reads within [position, end); false when the bytes run out.
class Reader {
public:
    Reader(const uint8_t* data, size_t end) : m_data(data), m_end(end) {}
    bool Int32(int32_t& value) {
        if (Left() < 4) return false;
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(m_data[m_position + i]) << (8 * i);
        value = static_cast<int32_t>(bits);
        m_position += 4;
        return true;
    }
    bool Bytes(size_t count, const char*& bytes) {
        if (Left() < count) return false;
        bytes = reinterpret_cast<const char*>(m_data + m_position);
        m_position += count;
        return true;
    }
    void Seek(size_t position) { m_position = position; }

private:
    size_t Left() const { return m_position < m_end ? m_end - m_position : 0; }

    const uint8_t* m_data;
    size_t m_end;
    size_t m_position = 0;
};

size_t Padded(size_t length) { return (length + 3) & ~static_cast<size_t>(3); }

// The name cut to the longest the table keeps, never inside a UTF-8 sequence.
std::string Bounded(std::string name) {
    if (name.size() <= LONGEST_NAME) return name;
    size_t end = LONGEST_NAME;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    name.resize(end);
    return name;
}

// Reads one entry; false (the entry untouched) when the file ends inside it
// or its name is longer than the table keeps.
bool ReadEntry(Reader& reader, Entry& entry) {
    int32_t length = 0;
    if (!reader.Int32(length) || length > static_cast<int32_t>(LONGEST_NAME)) return false;
    std::optional<std::string> name;
    if (length > 0) {
        const char* bytes = nullptr;
        if (!reader.Bytes(Padded(static_cast<size_t>(length)), bytes)) return false;
        name.emplace(bytes, static_cast<size_t>(length));
    }
    int32_t score = 0;
    if (!reader.Int32(score)) return false;
    entry.name = std::move(name);
    entry.score = score;
    return true;
}

}  // namespace

void Highscore_Reset() {
    for (Entry& entry : s_table) {
        entry.name = DEFAULT_NAME;
        entry.score = 0;
    }
}

void Highscore_Clear() { Highscore_Reset(); }

void Highscore_Add(const char* name, int32_t score) {
    int position = 0;
    while (position < HIGHSCORE_COUNT && s_table[position].score >= score) ++position;
    if (position == HIGHSCORE_COUNT) return;
    for (int i = HIGHSCORE_COUNT - 1; i > position; --i) s_table[i] = std::move(s_table[i - 1]);
    std::string kept = Bounded(name != nullptr ? name : "");
    if (name != nullptr && kept.size() < std::strlen(name))
        g_RunnerConsole->Output("highscore_add: a name of %zu bytes is longer than %zu; only its first %zu are kept\n",
                                std::strlen(name), LONGEST_NAME, kept.size());
    s_table[position].name.emplace(std::move(kept));
    s_table[position].score = score;
    s_changed = true;
}

int32_t Highscore_Value(int position) {
    return position >= 1 && position <= HIGHSCORE_COUNT ? s_table[position - 1].score : 0;
}

const char* Highscore_Name(int position) {
    if (position < 1 || position > HIGHSCORE_COUNT) return nullptr;
    const Entry& entry = s_table[position - 1];
    return entry.name ? entry.name->c_str() : nullptr;
}

bool Highscore_Changed() { return s_changed; }

std::string Highscore_Encode() {
    std::string out(MAGIC, 4);
    PutInt32(out, 0);
    for (const Entry& entry : s_table) {
        if (!entry.name) {
            PutInt32(out, 0);
            PutInt32(out, 0);
            continue;
        }
        const std::string& name = *entry.name;
        PutInt32(out, static_cast<int32_t>(name.size()));
        out += name;
        out.append(Padded(name.size()) - name.size(), static_cast<char>(NAME_PADDING));
        PutInt32(out, entry.score);
    }
    std::string length;
    PutInt32(length, static_cast<int32_t>(out.size()));
    out.replace(4, 4, length);
    return out;
}

// The entries are read within the length the file states; an entry that
// runs past it ends the reading like a name that is too long.
bool Highscore_Decode(const uint8_t* data, size_t size) {
    if (data == nullptr || size < HEADER_SIZE || std::memcmp(data, MAGIC, 4) != 0) return false;
    Reader header(data, size);
    header.Seek(4);
    int32_t stored = 0;
    header.Int32(stored);
    if (stored < 0 || static_cast<size_t>(stored) > size) return false;
    Reader reader(data, static_cast<size_t>(stored));
    reader.Seek(HEADER_SIZE);
    for (Entry& entry : s_table)
        if (!ReadEntry(reader, entry)) break;
    return true;
}

// Read at start-up without creating the save area: the area is made (and
// announced on the console) when the game first uses it.
void Highscore_Load() {
    s_changed = false;
    char* area = LoadSave_SaveAreaPath();
    if (area == nullptr) return;
    const std::string path = std::string(area) + FILE_NAME;
    MemoryManager::Free(area);
    uint32_t size = 0;
    uint8_t* data = LoadSave_ReadFile(path.c_str(), &size);
    Highscore_Decode(data, size);
    MemoryManager::Free(data);
}

void Highscore_Save() {
    if (!s_changed) return;
    s_changed = false;
    const std::string bytes = Highscore_Encode();
    if (LoadSave_WriteFile(FILE_NAME, bytes.data(), bytes.size())) return;
    // Still to be written: the next save tries again.
    s_changed = true;
    g_RunnerConsole->Output("Unable to save the highscores to %s\n", FILE_NAME);
}
