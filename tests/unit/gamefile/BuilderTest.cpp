// The builder on its own: layout, labels, string references and source
// errors. What the runner makes of its output is tested by the round trips.
#include "tools/gamebuild/SectionRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using gamebuild::Game;

// The bounds check is at(at + 3), which throws std::out_of_range when the four bytes would run
// past the end; operator[] and memcpy below check nothing themselves. memcpy also allows an offset
// that is not aligned. The bytes are taken in the host's own order.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v;
    (void)bytes.at(at + 3);
    std::memcpy(&v, &bytes[at], 4);
    return v;
}

// The name "test.game" is what error messages print in front of the line number. Finish comes
// after the compile and before the bytes are taken. A gamebuild::Error from either step passes
// through to the caller, which MistakesNameTheLine relies on.
std::vector<uint8_t> Build(const std::string& source) {
    Game game;
    gamebuild::CompileSource(source, "test.game", game);
    game.Finish();
    return game.GameFileBytes();
}

// Offset of the first chunk with this tag, or 0.
size_t FindChunk(const std::vector<uint8_t>& file, const char* tag) {
    // The walk starts behind the 8 bytes of "FORM" and its size word. A chunk is a four-byte tag,
    // a size word and that many bytes, so a chunk at 8 with 20 bytes of content puts the next one
    // at 36. No chunk can start below 8, which leaves 0 free to mean "not found".
    for (size_t at = 8; at + 8 <= file.size(); at += 8 + U32At(file, at + 4)) {
        if (std::memcmp(&file[at], tag, 4) == 0) return at;
    }
    return 0;
}

// at() rejects an offset outside the file. The text then runs up to its NUL, so the offset has to
// point at a terminated string.
std::string TextAt(const std::vector<uint8_t>& file, uint32_t offset) {
    return std::string(reinterpret_cast<const char*>(&file.at(offset)));
}

// Even an empty source gives a header chunk and a string chunk. The outer size word leaves out the
// 8 bytes up to its own end, and the first chunk follows: tag at 8, size at 12, content from 16,
// so byte 16 is the first one of the header's content.
TEST(GameBuilder, ContainerSizeAndDefaultHeaderComeFirst) {
    std::vector<uint8_t> file = Build("");
    ASSERT_GE(file.size(), 16u);
    EXPECT_EQ(0, std::memcmp(file.data(), "FORM", 4));
    EXPECT_EQ(file.size() - 8, U32At(file, 4));
    EXPECT_EQ(0, std::memcmp(&file[8], "GEN8", 4));
    EXPECT_EQ(1, file[16]) << "debugging is disabled by default";
    EXPECT_NE(0u, FindChunk(file, "STRG"));
}

TEST(GameBuilder, StringReferencesPointAtTheTextAfterTheLengthWord) {
    // Each string line takes one word, so the references sit at abcd + 8, + 12 and + 16 in source
    // order: "one", "two", "zero". "two" is missing from [strings] and still gets a text, because
    // a reference is enough to add one.
    std::vector<uint8_t> file = Build(
        "[strings]\n\"zero\" \"one\"\n"
        "[chunk ABCD]\nstring \"one\"\nstring \"two\"\nstring \"zero\"\n");
    size_t abcd = FindChunk(file, "ABCD");
    size_t strg = FindChunk(file, "STRG");
    ASSERT_NE(0u, abcd);
    ASSERT_NE(0u, strg);
    EXPECT_EQ("one", TextAt(file, U32At(file, abcd + 8)));
    EXPECT_EQ("two", TextAt(file, U32At(file, abcd + 12)));
    EXPECT_EQ("zero", TextAt(file, U32At(file, abcd + 16)));
    // [strings] fixes the first indices; equal texts share one entry.
    uint32_t entry0 = U32At(file, strg + 12);
    // An entry is a length word followed by the text, and the length 4 of "zero" leaves out the
    // terminating NUL. The entry offsets begin at the second word of STRG's content, hence strg +
    // 12 for the first.
    EXPECT_EQ(4u, U32At(file, entry0));
    EXPECT_EQ("zero", TextAt(file, entry0 + 4));
    // The reference in ABCD leads to the very text of the [strings] entry, so using "zero" again
    // stored no second copy for it.
    EXPECT_EQ(U32At(file, abcd + 16), entry0 + 4);
}

TEST(GameBuilder, LabelsResolveAcrossChunksAndForwards) {
    // AAAA holds three words: the address of there at a + 8, the distance at a + 12 and a plain 0
    // at a + 16, which is where here points. BBBB holds 7 at b + 8 and 9 at b + 12, and there
    // names the 9. Both labels are used before the line that defines them.
    std::vector<uint8_t> file = Build(
        "[chunk AAAA]\noffset there\ndistance there here\nlabel here\noffset 0\n"
        "[chunk BBBB]\nu32 7\nlabel there\nu32 9\n");
    size_t a = FindChunk(file, "AAAA");
    size_t b = FindChunk(file, "BBBB");
    EXPECT_EQ(b + 8 + 4, U32At(file, a + 8));
    // Following the stored word lands on the 9, which shows that it counts from the start of the
    // file and not from the start of a chunk.
    EXPECT_EQ(9u, U32At(file, U32At(file, a + 8)));
    // distance takes the target first and the base second: the result is there minus here.
    EXPECT_EQ(uint32_t((b + 12) - (a + 16)), U32At(file, a + 12));
    // A number in place of a label is written as it is, with nothing added.
    EXPECT_EQ(0u, U32At(file, a + 16));
}

TEST(GameBuilder, PlacementKeepsTheRunnersOrder) {
    // Source order does not decide the layout. SCPT, TPAG, FUNC and TXTR are sorted into a fixed
    // order, YYYY goes right behind the chunk it names, and ZZZZ, which has no place given, ends
    // up last. GEN8 and STRG appear although the source asks for neither.
    std::vector<uint8_t> file = Build(
        "[chunk ZZZZ]\n[chunk TXTR]\n[chunk FUNC]\n[chunk TPAG]\n[chunk SCPT]\n[chunk YYYY after GEN8]\n");
    std::vector<std::string> order;
    for (size_t at = 8; at < file.size(); at += 8 + U32At(file, at + 4)) {
        order.emplace_back(reinterpret_cast<const char*>(&file[at]), 4);
    }
    std::vector<std::string> expected = {"GEN8", "YYYY", "SCPT", "TPAG", "FUNC", "STRG", "TXTR", "ZZZZ"};
    EXPECT_EQ(expected, order);
}

TEST(GameBuilder, MistakesNameTheLine) {
    // Lines count from 1 and the section header is one of them, so a mistake right under a lone
    // header is reported at test.game:2. The [script f] case shows that its code becomes the unit
    // qxn_Script_f, while calls have to use the script's own name: calling the unit's name is
    // refused.
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"[header]\nwindow_width = -1\n", "test.game:2: number -1 is out of range"},
        {"[header]\ncolour = 3\n", "test.game:2: unknown header field \"colour\""},
        {"[nosuch]\n", "test.game:1: [nosuch] unknown section"},
        {"[chunk AB]\n", "needs a four-character tag"},
        {"[chunk ABCD]\noffset nowhere\n", "label \"nowhere\" is never defined"},
        {"[chunk ABCD]\nlabel x\nlabel x\n", "test.game:3: label x is defined twice"},
        {"[chunk ABCD]\ncstring \"open\n", "test.game:2: unterminated text"},
        {"[language]\nentries = \"a\"\nlanguage \"en\" \"GB\" = \"x\" \"y\"\n", "has 2 texts for 1 entries"},
        {"stray line\n", "test.game:1: expected a section header"},
        {"[shader s]\nextra = \"x\"\n", "extra sources need version = N with N above 0"},
        {"[shader s]\nvertex = 3\n", "test.game:2: expected a quoted text"},
        {"[shader none]\ntype = 2\n", "an empty shader slot has no lines"},
        {"[effect]\n", "expected [effect NAME]"},
        {"[effect e]\njson = 3\n", "test.game:2: expected a quoted text"},
        {"[effect e]\ntype = \"filter\"\n", "test.game:2: unknown effect line \"type\" (json json_file)"},
        {"[path p]\npoint = 1\n", "test.game:2: expected point = x, y[, speed]"},
        {"[path p]\npoint = 1, 2, 3, 4\n", "test.game:2: expected point = x, y[, speed]"},
        {"[path p]\nspeed = 3\n", "test.game:2: unknown path line \"speed\""},
        {"[curve c]\npoint = 0 1\n", "test.game:2: a point comes after its channel"},
        {"[curve c]\nchannel = \"x\" wavy 16\n", "test.game:2: \"wavy\" is not a number"},
        {"[sequence s]\nkey = t 0 1\n", "test.game:2: track 't' is not defined before it is used"},
        {"[sequence s]\ntrack = t GraphicTrack \"g\" colour = 2\n", "test.game:2: unknown track option 'colour'"},
        {"[sequence s]\ntrack = t GraphicTrack \"g\"\ndata = 0 1\n", "test.game:3: data comes after its key"},
        {"[sequence s]\ntrack = t GraphicTrack \"g\"\ncurve = t nowhere\n",
         "test.game:3: curve 'nowhere' is not defined before it is used"},
        {"[sequence s]\ntrack = t RealTrack \"r\"\nkey = t 0 1\ndata = 0 1 embed = nowhere\n", "no curve 'nowhere'"},
        {"[sprite p]\nlayout = 1\nsequence = s\n", "only layout 2 and later records carry a sequence"},
        {"[path]\n", "expected [path NAME]"},
        {"[tags x]\n", "[tags] takes no arguments"},
        {"[tags]\nbogus 1 \"a\"\n", "test.game:2: unknown tags line \"bogus\""},
        {"[tags]\nsprite 1 2\n", "test.game:2: expected quoted tag texts"},
        {"[tags]\nsprite\n", "test.game:2: expected an index and tag texts"},
        {"[tags]\nsprite 0x1000000 \"a\"\n", "test.game:2: number 0x1000000 is out of range"},
        {"[path none]\nclosed = on\n", "an empty path slot has no lines"},
        {"[particle_emitter e]\nregion = 1 2 3\n", "test.game:2: expected 4 values after region"},
        {"[particle_emitter e]\nwind = 3\n", "test.game:2: unknown particle_emitter line \"wind\""},
        {"[particle_emitter none]\nnumber = 3\n", "an empty particle_emitter slot has no lines"},
        {"[particle_system]\n", "expected [particle_system NAME]"},
        {"[particle_system s]\nemitters = missing\n", "test.game:2: \"missing\" is not a number"},
        {"[moment tl 5]\n", "timeline 'tl' is not defined before its moments"},
        {"[timeline t]\n[timeline t]\n", "timeline 't' is defined twice"},
        {"[timeline none]\nname = none\n", "an empty timeline slot has no lines"},
        {"[timeline t]\ncolour = 3\n", "test.game:2: expected name = none"},
        {"[timeline t]\n[moment t 5 code = none]\n    popz.v\n", "a moment without code has no lines"},
        {"[timeline t]\n[moment t]\n", "expected [moment TIMELINE STEP attributes...]"},
        {"[code qxn_Script_f]\n    exit.i\n[init]\n    push.i fn:qxn_Script_f\n    popz.v\n",
         "test.game:4: function 'qxn_Script_f' is code unit 'qxn_Script_f', which no [scripts] entry makes a script"},
        {"[script f]\n    exit.i\n[init]\n    call.i qxn_Script_f 0\n    popz.v\n",
         "test.game:4: function 'qxn_Script_f' is code unit 'qxn_Script_f', which no [scripts] entry makes a script"},
        {"[code g]\n    exit.i\n[functions]\ng\n", "function 'g' is code unit 'g', which no [scripts] entry makes a script"},
        {"[extension]\n", "expected [extension NAME] or [extension none]"},
        {"[extension none]\nversion = \"1\"\n", "an empty extension slot has no lines"},
        {"[extension e]\nfunction = f id 1\n", "test.game:2: a function belongs to the file = line before it"},
        {"[extension e]\nfile = libe.so\n", "test.game:2: expected file = \"NAME\" ..."},
        {"[extension e]\nfile = \"libe.so\" init\n", "test.game:2: 'init' needs a value"},
        {"[extension e]\nfile = \"libe.so\" speed 3\n", "test.game:2: unknown file attribute 'speed'"},
        {"[extension e]\nfile = \"libe.so\"\nfunction = f id\n", "test.game:3: 'id' needs a value"},
        {"[extension e]\nfile = \"libe.so\"\nfunction = f colour 2\n", "test.game:3: unknown function attribute 'colour'"},
        {"[extension e]\noption = \"a\" bool\n", "test.game:2: expected option = \"NAME\" KIND \"VALUE\""},
        {"[extension e]\nlicence = \"x\"\n", "test.game:2: unknown extension line 'licence'"},
    };
    for (const Case& c : cases) {
        try {
            Build(c.source);
            // Reached when Build returns normally. ADD_FAILURE does not end the test, so the
            // remaining cases still run and one run lists each source that was wrongly accepted.
            ADD_FAILURE() << "no error for: " << c.source;
        } catch (const gamebuild::Error& e) {
            // The expected message may be just a part of the error text, which lets a case leave
            // out the position. Another type of exception is not caught here and fails the whole
            // test.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << "source: " << c.source << "\nerror: " << e.what();
        }
    }
}

} // namespace
