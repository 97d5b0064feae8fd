// The driver's description for os_get_info: a new ds_map of exactly three
// keys holding the texts the driver gives for its vendor, renderer and
// version.
#include <string>

#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Graphics/GLInfo.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::GLTest;

namespace {

std::string DriverText(GLenum name) {
    const GLubyte* text = g_GL.GetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

std::string MapText(CDS_Map* map, const char* key) {
    RValue k;
    RValue_InitString(&k, key);
    const DsMapNode* node = map->Find(&k);
    RValue_Free(&k);
    if (node == nullptr || !RValue_IsString(&node->value)) return "<missing>";
    return SharedString_Text(node->value.str);
}

TEST_F(GLTest, TheGLInfoMapHoldsTheDriversThreeTexts) {
    const int32_t first = OS_GetGLInfoMap();
    const int32_t second = OS_GetGLInfoMap();
    EXPECT_NE(first, second);  // a new map each time
    CDS_Map* map = DS_GetMap(first);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Size(), 3);
    const struct {
        const char* key;
        GLenum name;
    } keys[] = {{"gl_vendor_string", GL_VENDOR}, {"gl_renderer_string", GL_RENDERER}, {"gl_version_string", GL_VERSION}};
    for (const auto& k : keys) {
        EXPECT_FALSE(DriverText(k.name).empty()) << k.key;
        EXPECT_EQ(MapText(map, k.key), DriverText(k.name)) << k.key;
    }
    DS_MapDestroy(first);
    DS_MapDestroy(second);
}

}  // namespace
