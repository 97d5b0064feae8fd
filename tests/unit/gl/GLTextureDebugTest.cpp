// texture_debug_messages: at level 1 uploads and releases of a texture that
// a texture group lists are logged with the group's name, others are not;
// from level 2 every texture is logged, "Group: None" when no group has it;
// at level 0 nothing is.
#include <string>
#include <vector>

#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "tests/support/CaptureConsole.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::GLTest;

namespace {

// Two 6 by 4 textures are made for each test, and a table with one group that lists only the first
// of them is swapped in for the global group table. The test walks a list of cases; for each, a
// helper sets the level, uploads and releases one texture under a console capture, and hands back
// the printed text for an exact comparison. Level and group table are globals, so tear-down resets
// both before it frees the textures.
class TextureDebugTest : public GLTest {
protected:
    void SetUp() override {
        const std::vector<uint32_t> pixels(6 * 4, 0xFF0000FFu);
        grouped = GR_Texture_CreateFromData(6, 4, pixels.data(), 6 * 4 * 4, 6, 0);
        loose = GR_Texture_CreateFromData(6, 4, pixels.data(), 6 * 4 * 4, 6, 0);
        ASSERT_GE(grouped, 0);
        ASSERT_GE(loose, 0);
        group.name = "grp_level";
        group.textureCount = 1;
        // Points at the fixture's own member, so the group must be out of the global table before
        // the fixture goes.
        group.textures = &grouped;
        savedGroups = g_TextureGroups;
        savedCount = g_TextureGroupCount;
        g_TextureGroups = &group;
        g_TextureGroupCount = 1;
    }
    void TearDown() override {
        TextureDebugLevel = 0;
        g_TextureGroups = savedGroups;
        g_TextureGroupCount = savedCount;
        GR_Texture_Free(grouped);
        GR_Texture_Free(loose);
        // Runs last, so a GL error raised by the two frees still fails this test.
        GLTest::TearDown();
    }

    // What uploading and then releasing the texture prints at the level.
    static std::string UploadAndRelease(int id, int level) {
        GraphicsTexture* texture = GR_Texture_GetEntry(id)->texture;
        // Done before the capture starts, so this release stays out of the text and the upload
        // below starts from a released texture.
        Graphics::ReleaseTextureGL(texture);
        TextureDebugLevel = level;
        RunnerConsoleCapture log;
        Graphics::EnsureTextureUploaded(texture);
        Graphics::ReleaseTextureGL(texture);
        TextureDebugLevel = 0;
        return log.text;
    }

    int grouped = -1;
    int loose = -1;
    TextureGroup group{};
    TextureGroup* savedGroups = nullptr;
    int32_t savedCount = 0;
};

TEST_F(TextureDebugTest, EachLevelLogsTheTexturesItCovers) {
    const std::string id = std::to_string(grouped);
    const std::string looseId = std::to_string(loose);
    const std::string groupedLines = "Texture unpacked - Group: \"grp_level\", Texture ID: " + id +
                                     ", Width: 6, Height 4\nTexture flushed - Group: \"grp_level\", Texture ID: " + id +
                                     ", Width: 6, Height 4\n";
    const std::string looseLines = "Texture unpacked - Group: None, Texture ID: " + looseId +
                                   ", Width: 6, Height 4\nTexture flushed - Group: None, Texture ID: " + looseId +
                                   ", Width: 6, Height 4\n";
    struct Case {
        int id;
        int level;
        std::string lines;
    };
    // Only the loose texture tells levels 1 and 2 apart: nothing at 1, two lines at 2.
    const Case cases[] = {
        {grouped, 0, ""},           {loose, 0, ""},
        {grouped, 1, groupedLines}, {loose, 1, ""},
        {grouped, 2, groupedLines}, {loose, 2, looseLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("texture " + std::to_string(c.id) + " at level " + std::to_string(c.level));
        EXPECT_EQ(c.lines, UploadAndRelease(c.id, c.level));
    }
}

}  // namespace
