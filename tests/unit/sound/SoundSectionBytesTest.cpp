// What the builder writes for [sound] and [audio_group], byte by byte: the
// SOND record, and a group's own file with its list counted from the file's
// start. Builder mistakes name the line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/GameFileBytes.h"
#include "tools/gamebuild/SectionRegistry.h"

namespace {

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, &bytes[at], 4);
    return v;
}

std::string DataFile(const std::string& bytes) {
    char pattern[] = "/tmp/qx_sound_data_XXXXXX";
    const int fd = mkstemp(pattern);
    FILE* file = fdopen(fd, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return pattern;
}

TEST(SoundSectionBytes, AGroupsDataGoesIntoItsOwnFile) {
    const std::string data = DataFile("abcde");
    gamebuild::Game game;
    gamebuild::CompileSource("[audio_group audiogroup_default]\n[audio_group sfx]\ntag = \"AUDX\"\n"
                             "[sound snd]\nkind = wav\nfile = \"" + data + "\"\ngroup = sfx\ngain = 0.5\nlength = 2\n",
                             "test.game", game);
    game.Finish();
    std::remove(data.c_str());
    ASSERT_EQ(game.SideFiles().size(), 1u);
    ASSERT_EQ(game.SideFiles().begin()->first, "audiogroup1.dat");
    const std::vector<uint8_t>& file = game.SideFiles().begin()->second;
    const std::vector<uint8_t> expected = {
        'F', 'O', 'R', 'M', 25, 0, 0, 0, 'A', 'U', 'D', 'X', 17, 0, 0, 0,  // container, chunk
        1,   0,   0,   0,   24, 0, 0, 0,                                    // one block, at 24
        5,   0,   0,   0,   'a', 'b', 'c', 'd', 'e'};                       // its length and bytes
    EXPECT_EQ(file, expected);

    const std::vector<uint8_t>& game_file = game.GameFileBytes();
    const size_t sond = ChunkData(game_file, "SOND");
    ASSERT_EQ(WordAt(game_file, sond), 1u);
    const uint32_t record = WordAt(game_file, sond + 4);
    EXPECT_EQ(WordAt(game_file, record + 4), 101u);   // kind
    EXPECT_EQ(WordAt(game_file, record + 12), 0u);    // no file name but for a streamed sound
    float gain = 0, length = 0;
    std::memcpy(&gain, &game_file[record + 20], 4);
    std::memcpy(&length, &game_file[record + 36], 4);
    EXPECT_EQ(gain, 0.5f);
    EXPECT_EQ(WordAt(game_file, record + 28), 1u);    // group
    EXPECT_EQ(WordAt(game_file, record + 32), 0u);    // data index within the group
    EXPECT_EQ(length, 2.0f);
    EXPECT_EQ(WordAt(game_file, ChunkData(game_file, "AUDO")), 0u);  // the default group has no data
}

TEST(SoundSectionBytes, MistakesNameTheirLine) {
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"[sound]\n", "expected [sound NAME]"},
        {"[sound s]\nvolume = 1\n", "unknown sound line \"volume\""},
        {"[sound s]\nkind = wav\ngroup = 3\nfile = \"/dev/null\"\n", "no audio group 3"},
        {"[audio_group g]\ntag = \"AUD\"\n", "expected tag = \"XXXX\""},
        {"[sound none]\nkind = wav\n", "an empty sound slot has no lines"},
    };
    for (const auto& c : cases) {
        gamebuild::Game game;
        try {
            gamebuild::CompileSource(c.source, "test.game", game);
            game.Finish();
            ADD_FAILURE() << "no error for " << c.source;
        } catch (const gamebuild::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
