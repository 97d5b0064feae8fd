// The audio built-ins of audio groups: loading from the group's file,
// unloading, state, progress, name, gain and the group's sounds.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValueArray.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Function/Function_String.h"
#include "Files/Sound/Audio_Interface.h"

// Turns script calls about audio groups into calls on the audio engine. The group index comes from
// argument 0, and where the engine gives an answer it goes into the result slot; stopping a group
// and setting its gain leave that slot alone. No group state is held here, so the functions share
// nothing and can be called in any order as far as this code is concerned.
void F_AudioGroupLoad(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitBool(&result, Audio_GroupLoad(Arg_GetInt32(args, 0)));
}

void F_AudioGroupUnload(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitBool(&result, Audio_GroupUnload(Arg_GetInt32(args, 0)));
}

void F_AudioGroupIsLoaded(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitBool(&result, Audio_GroupIsLoaded(Arg_GetInt32(args, 0)));
}

void F_AudioGroupLoadProgress(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_GroupLoadProgress(Arg_GetInt32(args, 0)));
}

void F_AudioGroupName(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    String_SetResult(result, Audio_GroupName(Arg_GetInt32(args, 0)));
}

void F_AudioGroupStopAll(RValue&, CInstance*, CInstance*, int, RValue* args) { Audio_GroupStopAll(Arg_GetInt32(args, 0)); }

void F_AudioGroupSetGain(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_GroupSetGain(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1), Arg_GetInt32(args, 2));
}

void F_AudioGroupGetGain(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_GroupGetGain(Arg_GetInt32(args, 0)));
}

// An array of int32 sound indices; empty with audio off.
void F_AudioGroupGetAssets(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const std::vector<int32_t> assets = Audio_GroupGetAssets(Arg_GetInt32(args, 0));
    RValue_NewArray(&result);
    RValueArray* array = result.arr;
    // The new array is reached through result.arr, so this test has to come before the owner and
    // length are written.
    if (array == nullptr) return;
    array->owner = CurrentArrayOwner;
    Array_Resize(array, static_cast<int32_t>(assets.size()));
    // Bounded by the array's own length, which the resize took from the vector; with no sounds
    // both are 0 and the loop does not run.
    for (int32_t i = 0; i < array->length; ++i) RValue_InitInt32(&array->items[i], assets[static_cast<size_t>(i)]);
}
