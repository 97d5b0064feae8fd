// The texture built-ins: whether a texture or a texture group is resident,
// prefetching and flushing them, the lists a group holds, loading and
// unloading dynamic groups, the loading mode and the texture log level.
// A string names a group (in any case); anything else is a texture id.
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Debug/Debug.h"
#include "Files/Function/ResourceBuiltins.h"
#include "Files/Function/TextureStreaming.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

// Each handler turns its first argument into a group index, through FindNamedGroup, or into a
// texture id, and passes it to the streaming code, the load manager or the group table. Apart from
// the list functions and the log-level setter, a handler writes its default answer first, so an
// early return still leaves a valid result. Work on a whole group is a loop over its textures
// array. The load manager pointer can be null, so it is tested before each use. The table at the
// end ties the script names to the handlers.
constexpr int OVERLAY_TEXTURE_GROUPS = 0x80;
constexpr int OVERLAY_OPEN = 0x40000000;

// Only the bits KIND_MASK keeps are compared, so a string whose kind carries other bits still
// counts as a name.
bool IsGroupName(const RValue& v) { return (v.kind & KIND_MASK) == KIND_STRING; }

// The group a string argument names, -1 (after the line) when none.
int FindNamedGroup(RValue* args, const char* notFoundLine) {
    const char* name = Arg_GetString(args, 0);
    const int group = TextureGroup_FindByName(name);
    // The line is used as the format itself, so the text each caller passes must hold one %s,
    // which receives the name.
    if (group < 0) g_RunnerConsole->Output(notFoundLine, name);
    return group;
}

void F_TextureIsReady(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Zero stands both for an unknown group and for a group with a texture that is not resident;
    // it is replaced only once the loop has passed every texture.
    RValue_InitReal(&result, 0);
    if (!IsGroupName(args[0])) {
        RValue_InitReal(&result, TextureStreaming_IsResident(Arg_GetInt32(args, 0)) ? 1 : 0);
        return;
    }
    // The index is not tested here: this relies on TextureGroup_Get answering null for the -1 of
    // an unknown name.
    const TextureGroup* group = TextureGroup_Get(FindNamedGroup(args, "texture_is_ready(): Texture group %s not found\n"));
    if (group == nullptr) return;
    // One texture that is not resident settles the answer. A group with a textureCount of 0 skips
    // the loop and counts as ready.
    for (int32_t k = 0; k < group->textureCount; ++k)
        if (!TextureStreaming_IsResident(group->textures[k])) return;
    RValue_InitReal(&result, 1);
}

void F_TexturePrefetch(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!IsGroupName(args[0])) {
        // The value the prefetch returns is used as the index of the group whose status to
        // refresh, the same parameter that receives index in the group branch.
        TextureGroup_UpdateStatus(TextureStreaming_Prefetch(Arg_GetInt32(args, 0)));
        return;
    }
    const int index = FindNamedGroup(args, "texture_prefetch(): Texture group %s not found\n");
    const TextureGroup* group = TextureGroup_Get(index);
    if (group == nullptr) return;
    // All textures are requested first and the status is refreshed once afterwards, so it is
    // worked out with the whole group's requests made.
    for (int32_t k = 0; k < group->textureCount; ++k) TextureStreaming_Prefetch(group->textures[k]);
    TextureGroup_UpdateStatus(index);
}

void F_TextureFlush(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!IsGroupName(args[0])) {
        const int id = Arg_GetInt32(args, 0);
        // The pending load is cancelled before the release; in the other order a load still
        // waiting could bring the texture back.
        if (g_TextureLoadManager != nullptr) g_TextureLoadManager->CancelTexture(id, true);
        TextureStreaming_Release(id);
        return;
    }
    const int index = FindNamedGroup(args, "texture_flush(): Texture group %s not found\n");
    const TextureGroup* group = TextureGroup_Get(index);
    if (group == nullptr) return;
    // The same order as for one texture: a single cancel by group index, then a release for each
    // texture.
    if (g_TextureLoadManager != nullptr) g_TextureLoadManager->CancelGroup(index, true);
    for (int32_t k = 0; k < group->textureCount; ++k) TextureStreaming_Release(group->textures[k]);
}

// One of the four lists of a group, as plain numbers.
template <int32_t TextureGroup::*Count, typename List, List TextureGroup::*Items>
void F_GroupList(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Count and Items are pointers to members, so one body serves four lists. They must name a
    // matching pair, since Count is the only bound on reading Items.
    if (argc != 1) {
        RuntimeError_Report("%s() - needs the name of the texture group", Builtin_GetName(CurrentBuiltin));
        RValue_InitReal(&result, -1);
        return;
    }
    // The array is made before the group is looked up, so an unknown name yields the array as
    // newly made, with no console line.
    RValue_NewArray(&result);
    RValueArray* array = result.arr;
    const TextureGroup* group = TextureGroup_Get(TextureGroup_FindByName(Arg_GetString(args, 0)));
    if (array == nullptr || group == nullptr) return;
    array->owner = CurrentArrayOwner;
    Array_Resize(array, group->*Count);
    // The bound is the length the array has after the resize, so no slot beyond it is written.
    for (int32_t i = 0; i < array->length; ++i) RValue_InitReal(&array->items[i], (group->*Items)[i]);
}

void F_TextureGroupGetNames(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // Without groups the result is left untouched, so the script sees what the caller had put
    // there.
    if (g_TextureGroupCount <= 0) return;
    RValue_NewArray(&result);
    RValueArray* array = result.arr;
    if (array == nullptr) return;
    array->owner = CurrentArrayOwner;
    Array_Resize(array, g_TextureGroupCount);
    for (int32_t i = 0; i < array->length; ++i) {
        const char* name = g_TextureGroups[i].name;
        // A group without a name still takes a slot, so position i in the array is group i of
        // g_TextureGroups.
        RValue_InitString(&array->items[i], name != nullptr ? name : "");
    }
}

// The group loads read their argument only when there is one: registered
// for any count, a bare call has nothing to name.
void F_TextureGroupLoad(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    // These cases end with -1 and no console line; an unknown name is the one that is logged.
    if (argc < 1 || !IsGroupName(args[0]) || g_TextureLoadManager == nullptr) return;
    const int index = FindNamedGroup(args, "texturegroup_load(): Texture group \"%s\" not found\n");
    if (index < 0) return;
    // With the name alone, upload is true, so leaving the second argument out equals passing true.
    const bool upload = argc >= 2 ? Arg_GetBool(args, 1) : true;
    // A refusal by LoadGroup leaves -1, the same answer as for an unknown group.
    if (g_TextureLoadManager->LoadGroup(index, upload, g_TextureLoadManager->queuedLoading))
        RValue_InitReal(&result, 0);
}

// The unload and status lines name texturegroup_load, as scripts have
// always seen them.
void F_TextureGroupUnload(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!IsGroupName(args[0]) || g_TextureLoadManager == nullptr) return;
    const int index = FindNamedGroup(args, "texturegroup_load(): Texture group %s not found\n");
    // The index is tested first, so UnloadGroup is not called with -1.
    if (index >= 0 && g_TextureLoadManager->UnloadGroup(index)) RValue_InitReal(&result, 0);
}

void F_TextureGroupGetStatus(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!IsGroupName(args[0])) return;
    const int index = FindNamedGroup(args, "texturegroup_load(): Texture group %s not found\n");
    if (index < 0) return;
    const int status = TextureGroup_GetStatus(index);
    if (status == TEXGROUP_INVALID) {
        g_RunnerConsole->Output("texturegroup_load(): Texture group %s status can't be determined\n",
                                Arg_GetString(args, 0));
        return;
    }
    RValue_InitReal(&result, status);
}

void F_TextureGroupSetMode(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (g_TextureLoadManager == nullptr) return;
    // The script's flag is stored inverted: true turns automaticLoading off. Arguments left out
    // keep their settings unchanged.
    if (argc >= 1) g_TextureLoadManager->automaticLoading = !Arg_GetBool(args, 0);
    if (argc >= 2) {
        const bool debug = Arg_GetBool(args, 1);
        g_TextureLoadManager->debugSwitch = debug;
        // Switching on also opens the overlay, while switching off clears the group bit alone.
        // From 0, on gives 0x40000080 and off then leaves 0x40000000, so the overlay stays open.
        if (debug) DebugFlags |= OVERLAY_TEXTURE_GROUPS | OVERLAY_OPEN;
        else DebugFlags &= ~OVERLAY_TEXTURE_GROUPS;
    }
    if (argc >= 3) {
        int32_t sprite = Arg_GetInt32(args, 2);
        if (!Sprite_Exists(sprite)) {
            g_RunnerConsole->Output(
                "texturegroup_mode: Specified sprite %d does not exist, switching back to default\n", sprite);
            // Storing -1 keeps an index that failed the test out of fallbackSprite.
            sprite = -1;
        }
        g_TextureLoadManager->fallbackSprite = sprite;
    }
}

void F_TextureDebugMessages(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    TextureDebugLevel = Arg_GetInt32(args, 0);
    RValue_InitReal(&result, -1);
}

// The number is the argument count. With -1 any count gets through, so those handlers test argc
// before reading args; handlers with a fixed count can read that many arguments untested.
constexpr BuiltinTableEntry TEXTURE_GROUP_BUILTINS[] = {
    {"texture_is_ready", F_TextureIsReady, 1},
    {"texture_prefetch", F_TexturePrefetch, 1},
    {"texture_flush", F_TextureFlush, 1},
    {"texturegroup_get_textures",
     F_GroupList<&TextureGroup::textureCount, int32_t*, &TextureGroup::textures>, 1},
    {"texturegroup_get_sprites",
     F_GroupList<&TextureGroup::spriteCount, const int32_t*, &TextureGroup::sprites>, 1},
    {"texturegroup_get_fonts", F_GroupList<&TextureGroup::fontCount, const int32_t*, &TextureGroup::fonts>, 1},
    {"texturegroup_get_tilesets",
     F_GroupList<&TextureGroup::tilesetCount, const int32_t*, &TextureGroup::tilesets>, 1},
    {"texturegroup_get_names", F_TextureGroupGetNames, 0},
    {"texturegroup_load", F_TextureGroupLoad, -1},
    {"texturegroup_unload", F_TextureGroupUnload, 1},
    {"texturegroup_get_status", F_TextureGroupGetStatus, 1},
    {"texturegroup_set_mode", F_TextureGroupSetMode, -1},
    {"texture_debug_messages", F_TextureDebugMessages, 1},
};

}  // namespace

void TextureGroup_RegisterBuiltins() { Builtin_RegisterTable(TEXTURE_GROUP_BUILTINS); }
