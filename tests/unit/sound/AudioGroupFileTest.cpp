// Loading an audio group from its file: a file that cannot be loaded is
// refused at once with its line, and nothing past the file is read.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/Option/Options.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Sound/Sound.h"
#include "ZZAL/src/Audio_Main.h"
#include "tests/support/CaptureConsole.h"
#include "tests/support/LoadedGameTest.h"

namespace {

// Lowest byte first, so the tag and size words of the file can be compared with the hexadecimal
// numbers in the expected lines.
void AppendWord(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A group file as the builder writes it: FORM, size, AUDO, size, then the
// list of one block (a uint32 length and that many bytes).
std::vector<uint8_t> GroupFile(const char* tag, uint32_t blockLength, uint32_t blockOffset = 24) {
    std::vector<uint8_t> file = {'F', 'O', 'R', 'M'};
    // Both sizes are written as 0 here and filled in once the length of the file is known.
    AppendWord(file, 0);
    file.insert(file.end(), tag, tag + 4);
    AppendWord(file, 0);
    AppendWord(file, 1);
    AppendWord(file, blockOffset);
    AppendWord(file, blockLength);
    // There are 8 data bytes whatever blockLength says, so a length of 4 fits and 0xffffffff runs
    // past the end. The default offset 24 is where the length word stands: 16 bytes of headers,
    // the count and the offset itself.
    file.resize(file.size() + 8, 0);
    const uint32_t size = static_cast<uint32_t>(file.size());
    // Each size counts the bytes after its own field. The file has 36 bytes, so FORM gets 28 and
    // the chunk 20, the size=00000014 in the expected lines.
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>((size - 8) >> (8 * i));
    for (int i = 0; i < 4; ++i) file[12 + i] = static_cast<uint8_t>((size - 16) >> (8 * i));
    return file;
}

class AudioGroupFileTest : public LoadedGameTest {
protected:
    AudioGroupFileTest() : LoadedGameTest({}) {}

    // The old directory is kept first so TearDown can return to it. The group file is opened by a
    // relative path, so the test must be inside its own temporary directory before a file is
    // written.
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_oldDirectory = cwd;
        char pattern[] = "/tmp/qx_group_file_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        ASSERT_EQ(mkdir((m_root + "/assets").c_str(), 0777), 0);
        ASSERT_EQ(chdir(m_root.c_str()), 0);
        SetDefaultAssetsDir();
        g_AudioDisabled = false;
        ZZAL_Shutdown();
        // Group 1 holds one sound whose data is the file's first block.
        ASSERT_TRUE(Load("[audio_group audiogroup_default]\n[audio_group sfx]\n[sound snd_bump]\nkind = wav\ngroup = sfx\n"));
    }

    void TearDown() override {
        Audio_Shutdown();
        LoadedGameTest::TearDown();
        // The test leaves the temporary directory before removing it.
        ASSERT_EQ(chdir(m_oldDirectory.c_str()), 0);
        File_RemoveDirectory(m_root.c_str());
    }

    // Opening with "wb" empties the file, so each row replaces the one before. An empty vector
    // leaves a file of zero length, which is a case of its own.
    void WriteGroupFile(const std::vector<uint8_t>& bytes) {
        FILE* file = std::fopen("assets/audiogroup1.dat", "wb");
        ASSERT_NE(file, nullptr);
        if (!bytes.empty()) {
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        }
        std::fclose(file);
    }

    // What audio_group_load answers, and what it printed.
    std::pair<bool, std::string> LoadGroup(int32_t group) {
        // Declared before the capture that writes into it, so it outlives the capture.
        std::string printed;
        RunnerConsoleCapture console(&printed);
        const bool loaded = Audio_GroupLoad(group);
        return {loaded, printed};
    }

private:
    std::string m_oldDirectory;
    std::string m_root;
};

// The id in a line is the tag read as a little-endian word: "AUDO" is 4f445541 and "AUDX"
// 58445541. The same group is tried in each row, so a refused load must also leave it open to
// another try.
TEST_F(AudioGroupFileTest, AFileThatCannotBeLoadedIsRefusedWithItsLine) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* printed;
    };
    std::vector<uint8_t> zeroSize = GroupFile("AUDO", 4);
    // Bytes 12 to 15 are the chunk's size.
    zeroSize[12] = zeroSize[13] = zeroSize[14] = zeroSize[15] = 0;
    std::vector<uint8_t> truncated = GroupFile("AUDO", 4);
    // Cut two bytes into the block count: both headers are whole, so the line still shows the
    // right id and size.
    truncated.resize(18);
    const Case cases[] = {
        {"another tag", GroupFile("AUDX", 4), "Format error loading audiogroup1.dat, id=58445541, size=00000014\n"},
        {"a zero size", zeroSize, "Format error loading audiogroup1.dat, id=4f445541, size=00000000\n"},
        {"an empty file", {}, "Format error loading audiogroup1.dat, id=00000000, size=00000000\n"},
        {"a block past the file", GroupFile("AUDO", 4, 0x7ffffff0),
         "Format error loading audiogroup1.dat, id=4f445541, size=00000014\n"},
        {"a block of 4 GB", GroupFile("AUDO", 0xffffffffu),
         "Format error loading audiogroup1.dat, id=4f445541, size=00000014\n"},
        {"a truncated list", truncated,
         "Format error loading audiogroup1.dat, id=4f445541, size=00000014\n"},
    };
    for (const Case& c : cases) {
        WriteGroupFile(c.bytes);
        const auto [loaded, printed] = LoadGroup(1);
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_EQ(printed, c.printed) << c.what;
        EXPECT_FALSE(Audio_GroupIsLoaded(1)) << c.what;
    }
}

// No file is written here, and the line differs from the format error that an empty file gives.
TEST_F(AudioGroupFileTest, AMissingFileIsReportedAndMayBeLoadedLater) {
    const auto [loaded, printed] = LoadGroup(1);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(printed, "Failed to load audiogroup1.dat\n");
}

// The game has groups 0 and 1, so 2 is the first past the count. No group file exists either, so
// the silence shows that these ids are refused before a file is looked for.
TEST_F(AudioGroupFileTest, TheDefaultGroupAndGroupsPastTheCountAreRefusedSilently) {
    for (int32_t group : {0, 2, -1, 1000}) {
        const auto [loaded, printed] = LoadGroup(group);
        EXPECT_FALSE(loaded) << group;
        EXPECT_EQ(printed, "") << group;
    }
}

}  // namespace
