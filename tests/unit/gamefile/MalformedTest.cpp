// Damaged game files: each fails the load with its message, and nothing is
// read outside the file (the sanitizer build runs these too).
#include "GameFileTestEnv.h"

#include "Files/Language/Language_Manager.h"
#include "Files/Runner/GameFile.h"

#include <functional>
#include <limits>

namespace {

// A header without string references, so that STRG may be written by hand.
const std::string kPlain = "[header]\nconfig = none\nproject_name = none\ndisplay_name = none\n";

// Builds a valid file and overwrites one 32-bit word, so the rest of the file stays sound and the
// load fails for that word alone. The position counts from the chunk's tag: 4 is the chunk's size
// and 8 its first data word.
std::vector<uint8_t> Patched(const std::string& source, const char* tag, size_t at, uint32_t value) {
    std::vector<uint8_t> file = BuildGame(source);
    SetFileU32(file, ChunkAt(file, tag) + at, value);
    return file;
}

// The header's data starts 8 bytes after its chunk.
std::vector<uint8_t> HeaderPatched(const std::string& source, size_t field, uint32_t value) {
    // A field is given by its offset in the header data. The room count at 0x80, for example, is
    // written 8 + 0x80 = 136 bytes after the GEN8 tag.
    return Patched(source, "GEN8", 8 + field, value);
}

// One row of the table below. The file is a function, so it is built when its test runs and not
// while the table is initialised.
struct MalformedCase {
    const char* name;
    std::function<std::vector<uint8_t>()> file;
    // Receives the finished file because some messages contain its size or the offset of a chunk,
    // which are known only after building.
    std::function<std::string(const std::vector<uint8_t>&)> message;
};

// For messages that don't depend on the file's layout. The lambda holds its own copy of the text,
// since the argument is a temporary that ends before the test runs.
std::function<std::string(const std::vector<uint8_t>&)> Text(const std::string& text) {
    return [text](const std::vector<uint8_t>&) { return text; };
}

// Gives the message for a file whose length disagrees with its container. A file cut by 10 bytes
// from length N reports size N - 10 and szFORM N - 8, because the size word still describes the
// full file.
std::string SizeMismatch(const std::vector<uint8_t>& file) {
    // Below 8 bytes there is no complete container header, so 0 is expected as the declared size.
    // The 3-byte file gives "size 3 szFORM 0", and the empty file gives 0 for both.
    const uint32_t declared = file.size() >= 8 ? FileU32(file, 4) : 0;
    return "Error attempting to load wad file with unexpected size " + std::to_string(file.size()) + " szFORM " +
           std::to_string(declared);
}

// Returns the bit pattern of a float so that it can be patched in as an integer; 1.0 gives
// 0x3F800000. Copying the bytes avoids reading a float through a pointer of another type, which is
// undefined.
uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Rows follow the order of checks closely: a file must pass what comes before the damage to reach
// its message. Large values also test the arithmetic. A PATH count of 0x40000000 times 4 bytes per
// offset is 2 to the power 32, which is 0 in 32 bits, so a size computed in 32 bits would seem to
// fit. Negative counts, such as -1 path points, must be refused as well. Offsets are tried on both
// sides of a chunk: 0x10000 lies behind PATH and 8 before it.
const MalformedCase kCases[] = {
    {"truncated file", [] { auto f = BuildGame(""); f.resize(f.size() - 10); return f; }, SizeMismatch},
    {"shorter than the container", [] { return std::vector<uint8_t>{'F', 'O', 'R'}; }, SizeMismatch},
    {"empty file", [] { return std::vector<uint8_t>{}; }, SizeMismatch},
    {"chunk size past the end", [] { return Patched("[chunk SOND]\nu32 1\n", "SOND", 4, 1000); },
     [](const std::vector<uint8_t>& f) {
         // The offset in the message is that of the chunk's tag, which is also what ChunkAt
         // returns.
         return "chunk SOND at offset " + std::to_string(ChunkAt(f, "SOND")) + " has size 1000, past the end";
     }},
    {"chunk header cut off",
     [] {
         auto f = BuildGame("");
         // Only the four bytes of a tag are appended. A chunk header takes eight, so its size word
         // is missing.
         f.insert(f.end(), {'T', 'A', 'I', 'L'});
         // The container's size counts what follows its own 8 bytes. It must be brought up to
         // date, or the load would stop at the size mismatch and not get as far as the cut header.
         SetFileU32(f, 4, static_cast<uint32_t>(f.size() - 8));
         return f;
     },
     [](const std::vector<uint8_t>& f) {
         // The stray tag occupies the last four bytes, so the header starts at the file size minus
         // 4.
         return "chunk header at offset " + std::to_string(f.size() - 4) + " is cut off by the end of the file";
     }},
    {"header too short", [] { return BuildGame("[header]\ntag = none\n[chunk GEN8]\nu32 0 0 0 0\n"); },
     Text("header chunk of 16 bytes is too short")},
    {"room order past the header", [] { return HeaderPatched("", 0x80, 1000000); },
     Text("header room order of 1000000 rooms runs past the header")},
    {"header without its game speed",
     [] {
         // A header of version 13 is built without a game speed field, which starts with version
         // 14.
         auto f = BuildGame("[header]\nbytecode_version = 13\n");
         // The version is the second byte of the header data, 8 + 1 = 9 bytes after the tag.
         // Raising it to 14 makes the loader expect a field that the builder left out.
         f[ChunkAt(f, "GEN8") + 9] = 14;
         return f;
     },
     Text("ends before its game speed")},
    {"configuration name outside the file", [] { return HeaderPatched("", 0x08, 0xFFFFFF00u); },
     Text("header configuration name reference 4294967040 does not name a text inside the file")},
    {"display name without a terminator",
     [] {
         // The chunk is placed last and kept at its exact length, so the file ends right after
         // "abc" and no zero byte follows.
         auto f = BuildGame("[chunk STAT last exact]\ntext \"abc\"\n");
         // Points the display name, at 0x64 in the header, to the data of STAT. The reference lies
         // inside the file, so the missing terminator is what has to be noticed.
         SetFileU32(f, ChunkAt(f, "GEN8") + 8 + 0x64, static_cast<uint32_t>(ChunkAt(f, "STAT") + 8));
         return f;
     },
     Text("header display name reference")},
    {"project name climbing out", [] { return BuildGame("[header]\nproject_name = \"../evil\"\n"); },
     Text("header project name \"../evil\" cannot name a directory")},
    {"project name with a separator", [] { return BuildGame("[header]\nproject_name = \"a/b\"\n"); },
     Text("header project name \"a/b\" cannot name a directory")},
    {"window width 0", [] { return BuildGame("[header]\nwindow_width = 0\n"); },
     Text("header window size 0x480 out of range")},
    {"window height too large", [] { return BuildGame("[header]\nwindow_height = 20000\n"); },
     Text("header window size 800x20000 out of range")},
    {"game speed 0", [] { return BuildGame("[header]\ngame_speed = 0\n"); }, Text("header game speed 0 out of range")},
    {"game speed negative", [] { return BuildGame("[header]\ngame_speed = -30\n"); },
     Text("header game speed -30 out of range")},
    {"game speed not a number",
     // Without rooms the game speed lies at 0xAC.
     [] { return HeaderPatched("", 0xAC, FloatBits(std::numeric_limits<float>::quiet_NaN())); },
     Text("header game speed nan out of range")},
    {"debugger port too large", [] { return BuildGame("[header]\ndebugger_port = 70000\n"); },
     Text("header debugger port 70000 out of range")},
    {"string table longer than its chunk", [] { return BuildGame(kPlain + "[chunk STRG]\nu32 1000\n"); },
     Text("STRG chunk of 4 bytes cannot hold its list")},
    {"string entry outside the file", [] { return BuildGame(kPlain + "[chunk STRG]\nu32 1\nu32 999999\n"); },
     Text("string 0: entry at offset 999999 does not hold a text inside the file")},
    {"code record outside the file", [] { return BuildGame("[chunk CODE]\nu32 1\nu32 999999\n"); },
     Text("code record 0: offset 999999 lies outside the file")},
    {"options too short", [] { return BuildGame("[chunk OPTN exact]\nbytes 00\n"); }, Text("OPTN chunk of 1 bytes is too short")},
    {"options with too many constants", [] { return Patched("[options]\n", "OPTN", 8 + 60, 0x40000000); },
     Text("OPTN chunk of 64 bytes cannot hold its options and 1073741824 constants")},
    {"option constant outside the file",
     [] { return Patched("[options]\nconstant \"a\" \"b\"\n", "OPTN", 8 + 64, 0x7FFFFFFF); },
     Text("OPTN constant 0: text reference outside the file")},
    {"old options cut short", [] { return BuildGame("[chunk OPTN]\nu32 0 0 0\n"); },
     Text("OPTN chunk of 12 bytes cannot hold its options")},
    {"language counts beyond the chunk",
     [] { return BuildGame("[chunk LANG]\nu32 0\ni32 0x7fffffff\ni32 0x7fffffff\n"); },
     Text("LANG chunk of 12 bytes cannot hold 2147483647 languages of 2147483647 entries")},
    {"language text outside the file",
     [] { return Patched("[language]\nentries = \"a\"\nlanguage \"en\" \"GB\" = \"x\"\n", "LANG", 8 + 20, 0x7FFFFFFF); },
     Text("LANG string reference 2147483647 lies outside the file")},
    {"language chunk too short", [] { return BuildGame("[chunk LANG]\nu32 0\n"); }, Text("LANG chunk of 4 bytes is too short")},
    {"feature name outside the file", [] { return BuildGame("[chunk FEAT]\nu32 1\nu32 0x7fffffff\n"); },
     Text("feature 0: name reference 2147483647 lies outside the file")},
    {"global-script list longer than its chunk", [] { return BuildGame("[chunk GLOB]\nu32 3\ni32 0\n"); },
     Text("GLOB chunk of 8 bytes cannot hold its list")},
    {"game-end list without a count", [] { return BuildGame("[chunk QXEN exact]\nbytes 01\n"); },
     Text("QXEN chunk of 1 bytes cannot hold its list")},
    {"texture page outside the file", [] { return BuildGame("[chunk TPAG]\nu32 1\nu32 0xfffffff0\n"); },
     Text("texture page 0: offset 4294967280 lies outside the file")},
    {"texture record outside the file", [] { return BuildGame("[chunk TXTR]\nu32 1\nu32 0x10000\n"); },
     Text("texture 0: record outside the file")},
    {"texture data outside the file",
     [] { return BuildGame("[chunk TXTR]\nu32 1\noffset t\nlabel t\nu32 0 0 0x100000 1 1 0\noffset t\n"); },
     Text("texture 0: data of 1048576 bytes outside the file")},
    {"texture list longer than its chunk", [] { return BuildGame("[chunk TXTR]\nu32 5\n"); },
     Text("TXTR chunk of 4 bytes cannot hold its list")},
    {"path list longer than its chunk", [] { return BuildGame("[chunk PATH]\nu32 0x40000000\nu32 0\n"); },
     Text("PATH chunk of 8 bytes cannot hold its list")},
    {"path record outside the chunk", [] { return BuildGame("[chunk PATH]\nu32 1\nu32 0x10000\n"); },
     Text("path 0: record at offset 65536 lies outside the PATH chunk")},
    {"path record before the chunk", [] { return BuildGame("[chunk PATH]\nu32 1\nu32 8\n"); },
     Text("path 0: record at offset 8 lies outside the PATH chunk")},
    {"path points past the chunk",
     [] { return BuildGame("[chunk PATH]\nu32 1\noffset p\nlabel p\nu32 0 0 0 4\ni32 0x10000000\nf32 1 2 3\n"); },
     Text("path 0: 268435456 points do not fit in the PATH chunk")},
    {"path with a negative point count",
     [] { return BuildGame("[chunk PATH]\nu32 1\noffset p\nlabel p\nu32 0 0 0 4\ni32 -1\n"); },
     Text("path 0: -1 points do not fit in the PATH chunk")},
    {"path name outside the file",
     [] { return BuildGame("[chunk PATH]\nu32 1\noffset p\nlabel p\nu32 0x7fffffff 0 0 4\ni32 0\n"); },
     Text("path 0: name reference 2147483647 lies outside the file")},
    {"unknown chunk", [] { return BuildGame("[chunk ABCD]\nu32 1\n"); }, Text("unknown Chunk ABCD:1145258561\n")},
};

// Takes its rows from kCases. The fixture supplies Load and the captured output for a game held in
// memory.
class Malformed : public GameFileTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(Malformed, FailsTheLoadWithItsMessage) {
    const std::vector<uint8_t> file = GetParam().file();
    // The message is worked out from the very bytes that are loaded, so its offsets and sizes
    // agree with them.
    const std::string message = GetParam().message(file);
    EXPECT_FALSE(Load(file));
    // A substring is searched, so rows may give just the distinctive part of a line. On failure
    // both the expected text and the whole output are shown.
    EXPECT_NE(std::string::npos, output.find(message)) << "expected: " << message << "\noutput:\n" << output;
}

INSTANTIATE_TEST_SUITE_P(GameFile, Malformed, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MalformedCase>& info) {
                             // GoogleTest accepts letters, digits and underscores in a parameter
                             // name, so the rest is replaced: "window width 0" becomes
                             // window_width_0. Names must also be unique, so two rows must not
                             // differ in punctuation alone.
                             std::string name;
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can have.
                             for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

using Damage = GameFileTest;

// A damaged file is not read further: the language after the damage is not loaded.
TEST_F(Damage, StopsTheWalkAtTheDamagedChunk) {
    auto file = BuildGame("[chunk GLOB first]\nu32 1\ni32 0\n[language]\nentries = \"a\"\nlanguage \"en\" \"GB\" = \"x\"\n");
    // The count is the first data word, 8 bytes after the tag. It now claims 50 scripts in a chunk
    // that holds one. GLOB was placed first, so the sound language chunk comes after the damage.
    SetFileU32(file, ChunkAt(file, "GLOB") + 8, 50);
    EXPECT_FALSE(Load(file));
    EXPECT_EQ(0, Language_Count);
}

// A file whose container size is wrong reads no chunk in either pass.
TEST_F(Damage, ContainerSizeMismatchReadsNothing) {
    auto file = BuildGame("[header]\ngame_id = 77\n");
    // Declares 4 bytes more than the file has. The chunks themselves are untouched, so a game id
    // of 77 would show that the header had been read in spite of the mismatch.
    SetFileU32(file, 4, FileU32(file, 4) + 4);
    EXPECT_FALSE(Load(file));
    EXPECT_EQ(0u, GameId);
    EXPECT_EQ(nullptr, GameHeader);
}

} // namespace
