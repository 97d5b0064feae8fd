// The highscore table and "hiscore.dat": where new scores go, the file's
// bytes (0xF0 padding, ten entries), and reading damaged files, which stops
// at the first entry that does not fit and never goes past the bytes read.
#include <filesystem>
#include "FilesTestEnv.h"
#include "Files/Run/Highscore.h"
#include <string>
#include <vector>

namespace {

std::string Int32(int32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
    return out;
}

// An entry as the file holds it, padding given by hand.
std::string EntryBytes(const std::string& name, const std::string& padding, int32_t score) {
    return Int32(static_cast<int32_t>(name.size())) + name + padding + Int32(score);
}

// A whole file: magic, the length (the real one unless given), entries.
std::string FileBytes(const std::string& entries, int32_t statedLength = -1) {
    const int32_t length = statedLength >= 0 ? statedLength : static_cast<int32_t>(8 + entries.size());
    return "HISC" + Int32(length) + entries;
}

std::string NobodyEntry() { return EntryBytes("<nobody>", "", 0); }

struct Row {
    std::string name;
    int32_t score;
    bool operator==(const Row&) const = default;
};

std::vector<Row> Table() {
    std::vector<Row> rows;
    for (int p = 1; p <= HIGHSCORE_COUNT; ++p) {
        const char* name = Highscore_Name(p);
        rows.push_back({name != nullptr ? name : "(none)", Highscore_Value(p)});
    }
    return rows;
}

std::vector<Row> Fresh() { return std::vector<Row>(HIGHSCORE_COUNT, Row{"<nobody>", 0}); }

bool Decode(const std::string& bytes) {
    return Highscore_Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

class HighscoreTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        Highscore_Reset();
        Highscore_Load();  // nothing on disk: clears the changed flag
    }
};

TEST_F(HighscoreTest, AddingPlacesAboveTheFirstLowerScore) {
    Highscore_Add("zero", 0);
    EXPECT_EQ(Table(), Fresh()) << "0 is not above 0";
    EXPECT_FALSE(Highscore_Changed());

    Highscore_Add("ann", 100);
    std::vector<Row> expected = Fresh();
    expected[0] = {"ann", 100};
    EXPECT_EQ(Table(), expected);
    EXPECT_TRUE(Highscore_Changed());

    Highscore_Add("bob", 100);  // an equal score goes below
    Highscore_Add("cy", 150);
    Highscore_Add("di", 120);
    expected = Fresh();
    expected[0] = {"cy", 150};
    expected[1] = {"di", 120};
    expected[2] = {"ann", 100};
    expected[3] = {"bob", 100};
    EXPECT_EQ(Table(), expected);

    for (int i = 0; i < 7; ++i) Highscore_Add("late", 200 + i);
    EXPECT_EQ(Highscore_Name(10), std::string("ann")) << "the last entries drop off the end";
    EXPECT_EQ(Highscore_Value(1), 206);
    for (int outside : {0, 11, -1}) {
        EXPECT_EQ(Highscore_Value(outside), 0) << outside;
        EXPECT_EQ(Highscore_Name(outside), nullptr) << outside;
    }
}

TEST_F(HighscoreTest, TheFilePadsNamesWithF0AndWritesTenEntries) {
    Highscore_Add("fives", 7);  // 5 bytes: three bytes of padding
    Highscore_Add("four", 3);   // a multiple of 4: no padding
    std::string entries = EntryBytes("fives", "\xF0\xF0\xF0", 7) + EntryBytes("four", "", 3);
    for (int i = 2; i < HIGHSCORE_COUNT; ++i) entries += NobodyEntry();
    EXPECT_EQ(Highscore_Encode(), FileBytes(entries));

    Highscore_Save();
    EXPECT_EQ(ReadRootFile("home/.config/TestGame/hiscore.dat"), FileBytes(entries));
    EXPECT_FALSE(Highscore_Changed());

    Highscore_Reset();
    Highscore_Load();
    EXPECT_EQ(Highscore_Name(1), std::string("fives"));
    EXPECT_EQ(Highscore_Value(2), 3);
}

// A table that could not be written stays to be written: the next save,
// once the file can be made, writes it.
TEST_F(HighscoreTest, ATableThatCannotBeWrittenIsSavedByTheNextSave) {
    const std::string path = home + "/.config/TestGame/hiscore.dat";
    std::filesystem::create_directories(path + "/blocking");
    Highscore_Add("late", 9);
    Highscore_Save();
    EXPECT_TRUE(Highscore_Changed());
    std::filesystem::remove_all(path);
    Highscore_Save();
    EXPECT_FALSE(Highscore_Changed());
    Highscore_Reset();
    Highscore_Load();
    EXPECT_EQ(Highscore_Name(1), std::string("late"));
}

TEST_F(HighscoreTest, ClearingAloneLeavesTheFileAsItWas) {
    Highscore_Add("kept", 50);
    Highscore_Save();
    const std::string before = ReadRootFile("home/.config/TestGame/hiscore.dat");
    Highscore_Clear();
    EXPECT_EQ(Table(), Fresh());
    Highscore_Save();
    EXPECT_EQ(ReadRootFile("home/.config/TestGame/hiscore.dat"), before);
}

// The reader ends at a name longer than 256 bytes, so the writer never writes
// one: a longer name is cut to 256 bytes when added (never inside a UTF-8
// sequence), and the table comes back whole after a restart.
TEST_F(HighscoreTest, ALongNameIsCutSoTheWholeTableReadsBackAfterARestart) {
    const std::string longName = std::string(266, 'n') + "\xC3\xA9";  // 268 bytes
    const std::string cutAtSequence = std::string(255, 'm') + "\xC3\xA9";  // the sequence spans bytes 256 and 257
    Highscore_Add("first", 100);
    Highscore_Add(longName.c_str(), 50);
    Highscore_Add("third", 10);
    Highscore_Add(cutAtSequence.c_str(), 5);
    Highscore_Save();

    Highscore_Reset();  // as after a restart
    Highscore_Load();
    std::vector<Row> expected = Fresh();
    expected[0] = {"first", 100};
    expected[1] = {std::string(256, 'n'), 50};
    expected[2] = {"third", 10};
    expected[3] = {std::string(255, 'm'), 5};
    EXPECT_EQ(Table(), expected);
}

TEST_F(HighscoreTest, ReadingStopsAtTheFirstEntryThatDoesNotFit) {
    const std::string ann = EntryBytes("ann", "\xF0", 30);
    const std::string long257 = EntryBytes(std::string(257, 'x'), "\xF0\xF0\xF0", 99);
    const std::string long256 = EntryBytes(std::string(256, 'y'), "", 20);
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Row> expected;  // applied over a table holding "old" 5 everywhere
    };
    const std::vector<Row> old(HIGHSCORE_COUNT, Row{"old", 5});
    auto with = [&](std::vector<std::pair<int, Row>> changes) {
        std::vector<Row> rows = old;
        for (auto& [index, row] : changes) rows[static_cast<size_t>(index)] = row;
        return rows;
    };
    const Case cases[] = {
        {"a name of 257 bytes ends the reading", FileBytes(ann + long257 + ann), with({{0, {"ann", 30}}})},
        {"256 bytes are still a name", FileBytes(long256 + ann), with({{0, {std::string(256, 'y'), 20}}, {1, {"ann", 30}}})},
        {"no name", FileBytes(EntryBytes("", "", 0) + ann), with({{0, {"(none)", 0}}, {1, {"ann", 30}}})},
        {"a file cut inside the second entry", FileBytes(ann + ann).substr(0, 8 + ann.size() + 6),
         old},  // the stated length is more than was read: not used at all
        {"a stated length cut inside the second entry", FileBytes(ann + ann, static_cast<int32_t>(8 + ann.size() + 6)),
         with({{0, {"ann", 30}}})},
        {"a negative name length reads as no name", FileBytes(Int32(-5) + Int32(12)), with({{0, {"(none)", 12}}})},
        {"a name length near the int32 limit", FileBytes(Int32(0x7FFFFFFF) + Int32(1)), old},
        {"a stated length shorter than the header", FileBytes(ann, 4), old},
        {"another magic", "HISX" + FileBytes(ann).substr(4), old},
        {"shorter than the header", std::string("HISC\x01", 5), old},
    };
    for (const Case& c : cases) {
        for (int p = 0; p < HIGHSCORE_COUNT; ++p) Highscore_Add("old", 5);
        ASSERT_EQ(Table(), old) << c.what;
        Decode(c.bytes);
        EXPECT_EQ(Table(), c.expected) << c.what;
        Highscore_Reset();
    }
}

TEST_F(HighscoreTest, LoadingAMissingOrForeignFileKeepsTheDefaults) {
    Highscore_Load();
    EXPECT_EQ(Table(), Fresh());
    WriteRootFile("home/.config/TestGame/hiscore.dat", "not a highscore file");
    Highscore_Load();
    EXPECT_EQ(Table(), Fresh());
    EXPECT_FALSE(Highscore_Changed());
}

}  // namespace
