// The resource group of the built-in registration, in the order that fixes
// the ids. Of its built-ins only the font, script, path, timeline, object and
// room ones exist so far.
#include "Files/Font/FontTable.h"
#include "Files/Function/Function_ResourceAssets.h"
#include "Files/Path/Path_Main.h"
#include "Files/Sprite/Sprite.h"
#include "Files/TimeLine/TimeLine.h"

void Resource_RegisterBuiltins() {
    Font_RegisterBuiltins();
    ScriptAsset_RegisterBuiltins();
    Path_RegisterBuiltins();
    TimeLine_RegisterBuiltins();
    ObjectAsset_RegisterBuiltins();
    RoomAsset_RegisterBuiltins();
}
