// The chunk table: registered readers, empty chunks, tags the main pass does
// not take, and the start-up trace of both passes.
#include "GameFileTestEnv.h"

#include "Files/Language/Language_Manager.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameFileReaders.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// One call of the spy reader. The chunk's bytes are copied, so they can be checked after the load;
// image is kept as a bare pointer, for comparing addresses.
struct SpyCall {
    std::vector<uint8_t> data;
    uint32_t size;
    uint8_t* image;
};
// Shared by the tests of this file and filled by Spy, a plain function that has no fixture to
// store into; SetUp empties it.
std::vector<SpyCall> s_calls;

bool Spy(uint8_t* data, uint32_t size, uint8_t* image) {
    s_calls.push_back({std::vector<uint8_t>(data, data + size), size, image});
    return false;
}

class ChunkDispatch : public GameFileTest {
protected:
    // The readers the tests replace are given back whatever they were (a
    // subsystem's own, or the placeholder of one not built).
    void SetUp() override {
        // The reader table is global and outlives a test, so the current readers are saved before
        // a test body can replace them.
        GameFileTest::SetUp();
        s_calls.clear();
        m_timelines = GameFile_GetChunkReader("TMLN", ChunkPass::Main);
        m_variables = GameFile_GetChunkReader("VARI", ChunkPass::Prepass);
    }
    void TearDown() override {
        // Without this, Spy would stay registered for later tests in the same process. A null
        // reader is refused by the setter, so what is put back has to be a real function.
        GameFile_SetChunkReader("TMLN", ChunkPass::Main, m_timelines);
        GameFile_SetChunkReader("VARI", ChunkPass::Prepass, m_variables);
        GameFileTest::TearDown();
    }
    ChunkReader m_timelines = nullptr;
    ChunkReader m_variables = nullptr;
};

TEST_F(ChunkDispatch, RegisteredReaderGetsItsChunkAndEmptyChunksAreSkipped) {
    ASSERT_TRUE(GameFile_SetChunkReader("TMLN", ChunkPass::Main, Spy));
    EXPECT_FALSE(GameFile_IsPlaceholderReader("TMLN", ChunkPass::Main));
    // Readers' results are not looked at: the spy answers false.
    ASSERT_TRUE(Load("[chunk TMLN]\n[chunk TMLN]\nu32 7 8\n"));
    // The source has two TMLN chunks, the first without content. The one call is therefore the
    // second chunk's: two words, 8 bytes, starting with 7 and without the tag and size in front.
    ASSERT_EQ(1u, s_calls.size()) << "the empty chunk's reader is not called";
    EXPECT_EQ(8u, s_calls[0].size);
    EXPECT_EQ(7u, ReadU32LE(s_calls[0].data.data()));
    EXPECT_EQ(GameImage, s_calls[0].image);
}

TEST_F(ChunkDispatch, PrepassReadersRunInThePrepassOnly) {
    ASSERT_TRUE(GameFile_SetChunkReader("VARI", ChunkPass::Prepass, Spy));
    TraceToo();
    ASSERT_TRUE(Load("[chunk VARI]\nu32 1 2 3\n"));
    // Load runs both passes over the file, so a count of one shows that the main pass did not call
    // the reader again. Spy prints nothing, so the VARI_Load() line comes from the loader itself.
    EXPECT_EQ(1u, s_calls.size());
    EXPECT_NE(std::string::npos, output.find("VARI_Load()\n"));
}

TEST_F(ChunkDispatch, OnlyTagsOfTheTableTakeReaders) {
    EXPECT_FALSE(GameFile_SetChunkReader("ABCD", ChunkPass::Main, Spy));
    EXPECT_FALSE(GameFile_SetChunkReader(nullptr, ChunkPass::Main, Spy));
    EXPECT_FALSE(GameFile_SetChunkReader("SOND", ChunkPass::Main, nullptr));
    // Unknown and Skipped differ in their effect: an unknown chunk with content makes the load
    // fail, while STRG is in every built file and loads pass with it.
    EXPECT_EQ(ChunkDisposition::Unknown, GameFile_MainPassDisposition("ABCD"));
    EXPECT_EQ(ChunkDisposition::Unknown, GameFile_MainPassDisposition("GEN7"));
    EXPECT_EQ(ChunkDisposition::Skipped, GameFile_MainPassDisposition("STRG"));
    EXPECT_EQ(ChunkDisposition::Skipped, GameFile_MainPassDisposition("DAFL"));
    EXPECT_EQ(ChunkDisposition::Read, GameFile_MainPassDisposition("ROOM"));
}

// The walk goes on after an unknown tag, but the load fails.
TEST_F(ChunkDispatch, UnknownChunkFailsTheLoadButTheOtherChunksAreRead) {
    EXPECT_FALSE(Load("[chunk ABCD after GEN8]\nu32 1\n[chunk ZZZZ after GEN8]\n"
                      "[language]\nentries = \"a\"\nlanguage \"en\" \"GB\" = \"x\"\n"));
    // The number is the tag read as a little-endian word: "ABCD" is 0x44434241, or 1145258561.
    EXPECT_NE(std::string::npos, output.find("unknown Chunk ABCD:1145258561\n"));
    EXPECT_EQ(std::string::npos, output.find("unknown Chunk ZZZZ")) << "an empty chunk is skipped before its tag is looked at";
    // Both odd chunks were placed right after GEN8, ahead of the language chunk, so one language
    // read means the walk went past them.
    EXPECT_EQ(1, Language_Count);
}

TEST_F(ChunkDispatch, OldHeaderTagsPassThePrepassButNotTheMainPass) {
    for (const char* tag : {"GEN7", "GENL"}) {
        // The tag line writes the header chunk under another tag. The prepass still takes the
        // project name and width from it, and the main pass then reports the tag as unknown, which
        // makes Load answer false.
        EXPECT_FALSE(Load(std::string("[header]\ntag = ") + tag + "\nproject_name = \"Old\"\nwindow_width = 321\n"));
        EXPECT_STREQ("Old", GameProjectName);
        EXPECT_EQ(321, GameHeaderWindowWidth);
        EXPECT_NE(std::string::npos, output.find(std::string("unknown Chunk ") + tag + ":")) << output;
    }
}

TEST_F(ChunkDispatch, TraceOfBothPasses) {
    TraceToo();
    ASSERT_TRUE(Load("[chunk CODE]\nu32 0\n"));
    // The CODE chunk holds one word, hence the size 4, which rounds to 0.00MB. Each line is
    // searched for on its own, so their order is not checked.
    for (const char* line : {"Get Header Information\n", "InitQXNFunctions\n", "Code_Load()\n", "ID_STRG\n",
                             "initialise everything! ", "Process Chunk: GEN8   ", "Process Chunk: CODE   4  (0.00MB)\n"}) {
        EXPECT_NE(std::string::npos, output.find(line)) << line;
    }
}

TEST_F(ChunkDispatch, LoadGameDataPassesTheHeldImage) {
    ASSERT_TRUE(Load("[header]\ngame_id = 3\n"));
    // Load leaves its image held after it returns, and LoadGameData takes no arguments, so it has
    // to work from that image. A null image is answered with false.
    EXPECT_TRUE(LoadGameData());
    EXPECT_FALSE(GameFile_ProcessChunks(nullptr, 0));
}

} // namespace
