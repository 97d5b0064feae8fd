// The factor textures are reduced by when they load, and where a texture-page
// entry lies on its texture.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_TextureQuery.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Runner/GameImage.h"
#include "Files/Sprite/TexturePageEntry.h"

namespace {

using Args = RValue*;

void F_TextureGlobalScale(RValue&, CInstance*, CInstance*, int, Args a) {
    const int32_t scale = Arg_GetInt32(a, 0);
    if (scale <= 0 || (scale & (scale - 1)) != 0) {
        RuntimeError_Report("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        return;
    }
    TextureGlobalScale = scale;
}

// A texture id (or -1, or null) covers its whole texture. A page entry is
// followed only inside the game data, since a script can pass any number.
void F_TextureGetUVs(RValue& result, CInstance*, CInstance*, int, Args a) {
    const int64_t handle = Arg_GetPtrOrInt(a, 0);
    const TPE* entry = nullptr;
    if (handle != 0 && handle != -1 && handle > g_TextureCount) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(static_cast<intptr_t>(handle));
        if (GameData_ContainsPointer(bytes) && bytes + sizeof(TPE) <= GameImageEnd) entry = reinterpret_cast<const TPE*>(bytes);
    }
    TextureQuery_UVArray(&result, entry);
}

constexpr BuiltinTableEntry TEXTURE_SCALE_BUILTINS[] = {
    {"texture_global_scale", F_TextureGlobalScale, 1},
    {"texture_get_uvs", F_TextureGetUVs, 1},
};

}  // namespace

void TextureScale_RegisterBuiltins() { Builtin_RegisterTable(TEXTURE_SCALE_BUILTINS); }
