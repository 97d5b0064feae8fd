// Texture groups and the load manager: dynamic groups load on first draw
// (one group request, the fallback texture meanwhile), by request with or
// without upload, not at all in explicit mode, and unload with their queued
// requests cancelled; missing or undecodable page files end their loads.
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"
#include "tests/support/CaptureConsole.h"
#include "tests/unit/gl/GLTestContext.h"
#include "tests/unit/sprite/GameImageBuilder.h"

using gltest::GLTest;

namespace {

// Builds small PNG files and a game-file chunk by hand, then drives the load manager against them
// in a temporary directory. A test first writes its page files and creates the pages that name
// them, then Groups links the page ids to groups. Loads are started by drawing or by request, and
// Pump runs the manager until its queues are empty. The load manager, sprites, groups and texture
// table are global, so the fixture makes a new manager for each test and clears the rest
// afterwards.
void Put32BE(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
}

// The length field counts the data alone, while the checksum covers the four type characters and
// the data, so the two are joined before crc32 runs. An empty IEND still gets a length of 0 and a
// checksum of its type.
void PngChunk(std::string& out, const char* type, const std::string& data) {
    Put32BE(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    Put32BE(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// An 8 x 8 PNG of one RGBA colour.
std::string SolidPng(uint8_t r, uint8_t g, uint8_t b) {
    // Each row starts with a filter byte of 0, meaning unfiltered, followed by 8 pixels of 4
    // bytes. That makes 8 x (1 + 32) = 264 bytes before compression.
    std::string raw;
    for (int y = 0; y < 8; ++y) {
        raw += '\0';
        for (int x = 0; x < 8; ++x) raw += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b), '\xFF'};
    }
    // compressBound gives the largest size the result can need. compress then replaces size with
    // the length really written, and the string is cut to it so that IDAT carries no trailing
    // bytes.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(size);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    Put32BE(header, 8), Put32BE(header, 8);
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace methods of 0. The
    // braces append an initializer list, which keeps the zero bytes that a C string would end at.
    header += {8, 6, 0, 0, 0};
    PngChunk(png, "IHDR", header);
    PngChunk(png, "IDAT", packed);
    PngChunk(png, "IEND", "");
    return png;
}

// Each test runs in its own directory tree, with work as the current directory and the bundle
// files under work/assets. Textures, groups and sprites live in globals, so TearDown must undo
// whatever a test installed.
class TextureGroupTest : public GLTest {
protected:
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDirectory = cwd;
        // mkdtemp writes the generated name over the X characters, so the pattern has to be a
        // writable array and root is copied from it afterwards.
        char pattern[] = "/tmp/qx_texture_groups.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_TRUE(File_CreateDirectory((root + "/work/assets").c_str()));
        ASSERT_EQ(chdir((root + "/work").c_str()), 0);
        // Paths found for the old directory may still be cached, so they are dropped after chdir
        // and before the assets directory is set. TearDown forgets them again before it goes back.
        LoadSave_ForgetCachedPaths();
        SetDefaultAssetsDir();
        // A new manager brings default settings, so a fallbackSprite or automaticLoading value set
        // by one test does not reach the next.
        delete g_TextureLoadManager;
        g_TextureLoadManager = new TextureLoadManager();
        g_TextureLoadManager->Init();
    }
    void TearDown() override {
        // Batched quads can still refer to textures, so they are drawn before anything is
        // released. The image is uninstalled while the fixture's image member still exists, since
        // members are destroyed after TearDown.
        Graphics::Flush();
        delete g_TextureLoadManager;
        g_TextureLoadManager = nullptr;
        Sprite_Free();
        TextureGroups_Free();
        GR_Texture_FreeAll();
        UninstallImage();
        LoadSave_ForgetCachedPaths();
        // The process leaves the temporary tree before the tree is deleted. A failed assertion
        // here returns at once and skips the two steps below it.
        ASSERT_EQ(chdir(oldDirectory.c_str()), 0);
        File_RemoveDirectory(root.c_str());
        GLTest::TearDown();
    }
    void WriteBundle(const std::string& name, const std::string& bytes) {
        std::ofstream(root + "/work/assets/" + name, std::ios::binary) << bytes;
    }
    // An external page of the game file: no texture until its file is read.
    int ExternalPage(int txtrIndex, int pageInGroup) {
        const int id = GR_Texture_CreateFromChunk(nullptr, 0, 0, false);
        Texture_SetChunkRecord(id, txtrIndex, pageInGroup, 0, 8, 8);
        return id;
    }
    // The TGIN chunk of groups {name, load type, page ids}, linked to the pages.
    void Groups(const std::vector<std::tuple<const char*, int, std::vector<uint32_t>>>& groups) {
        // Pages must be created before this call because their ids go into the records. In these
        // tests load type 1 makes a dynamic group, and type 0 is reported as Default.
        std::vector<uint32_t> records;
        for (const auto& [name, loadType, pages] : groups) {
            const uint32_t text = image.Text(name), empty = image.Text("");
            const uint32_t extension = image.Text(".png");
            // The page list is a count followed directly by the ids, so nothing may be added to
            // the image between these two calls. The same holds for the chunk's count and its
            // record offsets below.
            const uint32_t list = image.Word(static_cast<uint32_t>(pages.size()));
            image.Words(pages);
            records.push_back(image.Words({text, empty, extension, static_cast<uint32_t>(loadType), list, 0, 0, 0}));
        }
        const uint32_t chunk = image.Words({1, static_cast<uint32_t>(records.size())});
        image.Words(records);
        // All words are in place before the image is installed and a pointer into its bytes is
        // handed on, because appending later could move the buffer. The assertion below returns
        // from this helper alone, so the calling test would carry on.
        image.Install();
        ASSERT_TRUE(TextureGroups_Load(image.bytes.data() + chunk, static_cast<uint32_t>(image.bytes.size() - chunk)));
        TextureGroups_RemapTextures();
        TextureGroups_LinkTextures();
    }
    // Runs the manager's frames until its queues are empty (bounded).
    void Pump() {
        // At most 500 frames with a millisecond of sleep in each, so a request that never ends
        // fails the test after about half a second plus the time spent in Update. With empty
        // queues it returns without running a frame.
        for (int frame = 0; frame < 500; ++frame) {
            if (g_TextureLoadManager->QueuedTextureRequests() == 0 && g_TextureLoadManager->QueuedGroupRequests() == 0)
                return;
            g_TextureLoadManager->Update();
            usleep(1000);
        }
        ADD_FAILURE() << "the load manager did not finish its requests";
    }
    // A texture pointer alone proves nothing, since a page waiting for its file points at the
    // fallback's texture. The placeholder flag tells the two apart.
    bool OwnTexture(int id) {
        const TexturePage* e = GR_Texture_GetEntry(id);
        return e != nullptr && e->texture != nullptr && !e->usesPlaceholder;
    }

    std::string root, oldDirectory;
    Image image;
};

TEST_F(TextureGroupTest, DrawingADynamicGroupLoadsItOnceWithTheFallbackMeanwhile) {
    WriteBundle("grp_0.png", SolidPng(255, 0, 0));
    WriteBundle("grp_1.png", SolidPng(0, 255, 0));
    const int a = ExternalPage(0, 0), b = ExternalPage(1, 1);
    // The fallback sprite's first frame lies on a resident page.
    std::vector<uint32_t> white(4, 0xFFFFFFFFu);
    // 16 bytes is exactly 2 x 2 x 4, so the data is taken as raw pixels and the page has a texture
    // at once. The fallback needs that, as it stands in while nothing else is loaded.
    const int resident = GR_Texture_CreateFromData(2, 2, white.data(), 16, 6, 0);
    TPE frame = {0, 0, 2, 2, 0, 0, 2, 2, 2, 2, static_cast<int16_t>(resident)};
    auto* fallback = new CSprite();
    fallback->frameCount = 1;
    fallback->pageEntries = static_cast<TPE**>(MemoryManager::Alloc(sizeof(TPE*), __FILE__, __LINE__, false));
    fallback->pageEntries[0] = &frame;
    Sprite_Resize(1);
    Sprite_SetSlot(0, fallback, "spr_fallback");
    // This is the sprite slot filled just above. It has to be set before the first draw, which is
    // when the placeholder is chosen.
    g_TextureLoadManager->fallbackSprite = 0;
    Groups({{"grp", 1, {static_cast<uint32_t>(a), static_cast<uint32_t>(b)}}});

    TexturePage* page = GR_Texture_Get(a, false, false, false, true);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->usesPlaceholder);
    EXPECT_EQ(page->texture, GR_Texture_GetHandle(resident));
    // Drawing the second page of the same group adds no second group request: the queues hold one
    // group and its two pages.
    GR_Texture_Get(b, false, false, false, true);
    EXPECT_EQ(g_TextureLoadManager->QueuedGroupRequests(), 1);
    EXPECT_EQ(g_TextureLoadManager->QueuedTextureRequests(), 2);
    EXPECT_EQ(TextureGroup_GetStatus(0), TEXGROUP_LOADING);

    Pump();
    EXPECT_EQ(TextureGroup_GetStatus(0), TEXGROUP_FETCHED);
    ASSERT_TRUE(OwnTexture(a));
    ASSERT_TRUE(OwnTexture(b));
    EXPECT_EQ(GR_Texture_GetEntry(a)->imageWidth, 8);
    // The entry now points at its own texture and no longer shares the handle of the fallback's
    // page.
    EXPECT_NE(GR_Texture_GetEntry(a)->texture, GR_Texture_GetHandle(resident));
}

TEST_F(TextureGroupTest, ExplicitModeLoadsOnlyInternalGroupsAndForcedPages) {
    WriteBundle("grp_0.png", SolidPng(255, 0, 0));
    // Bundle names are looked up in lower case.
    WriteBundle("__zz__own_0.png", SolidPng(0, 0, 255));
    const int a = ExternalPage(0, 0), own = ExternalPage(1, 0);
    Groups({{"grp", 1, {static_cast<uint32_t>(a)}}, {"__ZZ__own", 1, {static_cast<uint32_t>(own)}}});
    // With automatic loading off, drawing page a returns null and queues nothing. The page of
    // "__ZZ__own" still loads without the third argument of GR_Texture_EnsureLoaded, while page a
    // needs that argument to be true.
    g_TextureLoadManager->automaticLoading = false;
    EXPECT_EQ(GR_Texture_Get(a, false, false, false, true), nullptr);
    EXPECT_EQ(g_TextureLoadManager->QueuedGroupRequests(), 0);
    EXPECT_TRUE(GR_Texture_EnsureLoaded(own, false, false, true, true));
    EXPECT_TRUE(GR_Texture_EnsureLoaded(a, false, true, true, true));
    EXPECT_TRUE(OwnTexture(a));
}

TEST_F(TextureGroupTest, LoadingByRequestWithAndWithoutUpload) {
    WriteBundle("grp_0.png", SolidPng(255, 0, 0));
    const int a = ExternalPage(0, 0);
    // The temporary vector lives until the end of this statement, so its pixels can be read during
    // the call and not later.
    const int packed = GR_Texture_CreateFromData(2, 2, std::vector<uint32_t>(4).data(), 16, 6, 0);
    Groups({{"grp", 1, {static_cast<uint32_t>(a)}}, {"main", 0, {static_cast<uint32_t>(packed)}}});
    {
        RunnerConsoleCapture log;
        // Asking for a group that is not dynamic logs a message but still returns true, whereas an
        // unknown name returns false. "MAIN" finds "main", so the lookup ignores case.
        EXPECT_TRUE(g_TextureLoadManager->LoadGroup("MAIN", true, false));
        EXPECT_FALSE(g_TextureLoadManager->UnloadGroup(1));
        EXPECT_FALSE(g_TextureLoadManager->LoadGroup("nothing", true, false));
        EXPECT_EQ(log.text,
                  "TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded with texturegroup_load() - "
                  "\"main\" is of type Default\n"
                  "TextureLoadManager::UnloadGroup(): Texture group main is in WAD and can't be unloaded\n"
                  "TextureLoadManager::LoadGroup(): Texture group nothing not found\n");
    }
    // The game image has groups 0 and 1, so 7 lies outside the table.
    EXPECT_EQ(TextureGroup_GetStatus(7), TEXGROUP_INVALID);

    // Without upload the group is loaded but not on the GPU until first bound.
    EXPECT_TRUE(g_TextureLoadManager->LoadGroup(0, false, false));
    EXPECT_EQ(TextureGroup_GetStatus(0), TEXGROUP_LOADED);
    GR_Texture_Bind(a);
    EXPECT_EQ(TextureGroup_GetStatus(0), TEXGROUP_FETCHED);

    EXPECT_TRUE(g_TextureLoadManager->UnloadGroup("grp"));
    EXPECT_FALSE(OwnTexture(a));
    // Unloading drops the texture but keeps the table entry, so the page id stays valid and the
    // page can be loaded again.
    EXPECT_NE(GR_Texture_GetEntry(a), nullptr);
    EXPECT_EQ(TextureGroup_GetStatus(0), TEXGROUP_UNLOADED);
}

TEST_F(TextureGroupTest, UnloadingCancelsQueuedRequests) {
    WriteBundle("grp_0.png", SolidPng(255, 0, 0));
    const int a = ExternalPage(0, 0);
    Groups({{"grp", 1, {static_cast<uint32_t>(a)}}});
    EXPECT_TRUE(g_TextureLoadManager->LoadGroup(0, true, true));
    EXPECT_EQ(g_TextureLoadManager->QueuedGroupRequests(), 1);
    // No frame runs between the request and the unload, so the request is still waiting when it is
    // cancelled. Pump then shows that nothing left in the queues brings the texture back.
    EXPECT_TRUE(g_TextureLoadManager->UnloadGroup(0));
    Pump();
    EXPECT_FALSE(OwnTexture(a));
    EXPECT_EQ(TextureGroup_GetStatus(0), TEXGROUP_UNLOADED);
}

TEST_F(TextureGroupTest, MissingAndUndecodablePageFilesEndTheirLoads) {
    // Page 1's file is missing; page 0's is a DDS header the back end takes as is.
    const std::string dds = {'D', 'D', 'S', ' ', 124, 0, 0, 0, 7, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0};
    // The bytes, not the .png ending, decide the image kind. A DDS header stores height before
    // width, so 16 then 32 gives an image 32 wide and 16 high, replacing the 8 x 8 of the page
    // record.
    WriteBundle("grp_0.png", dds);
    const int a = ExternalPage(0, 0), b = ExternalPage(1, 1);
    Groups({{"grp", 1, {static_cast<uint32_t>(a), static_cast<uint32_t>(b)}}});
    EXPECT_TRUE(g_TextureLoadManager->LoadGroup(0, true, true));
    Pump();
    ASSERT_TRUE(OwnTexture(a));
    EXPECT_EQ(GR_Texture_GetEntry(a)->imageWidth, 32);
    EXPECT_EQ(GR_Texture_GetEntry(a)->imageHeight, 16);
    EXPECT_FALSE(OwnTexture(b));
    EXPECT_EQ(GR_Texture_GetEntry(b)->loadFailed, -1);
    // One missing page marks the whole group as failed and leaves its status unloaded, even though
    // page a has its texture. Pump returning without a failure shows that the missing file did not
    // keep a request queued.
    EXPECT_TRUE(g_TextureGroups[0].hasFailed);
    EXPECT_EQ(TextureGroup_GetStatus(0), TEXGROUP_UNLOADED);
}

}  // namespace
