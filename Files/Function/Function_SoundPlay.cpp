// The four play built-ins: each fills a play request and starts it. The
// positional forms take up to four optional arguments after their fixed
// ones (gain, offset, pitch, listener mask); a call with more arguments
// than that reads none of them.
#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Sound/Audio_Interface.h"

namespace {

// With the 3 fixed arguments of audio_play_sound, calls of 4 to 7 arguments have their optional
// ones read; an eighth makes ReadOptional return at once.
constexpr int OPTIONAL_ARGUMENTS = 4;

// The sound argument: a sound reference, or a plain index. With audio off
// there is nothing to check it against.
int32_t ReadSound(RValue* args, int index, bool checkExists) {
    // The existence check is skipped when the caller asks for that or audio is off.
    // F_AudioPlaySoundOn passes false, while F_AudioPlaySound and F_AudioPlaySoundAt pass true.
    const bool skipCheck = !checkExists || Audio_IsDisabled();
    return Arg_GetRefValidated(args, index, REFKIND_SOUND, Audio_Exists, skipCheck, false);
}

// Below 0, and NaN, become 0.
double NonNegative(float value) { return value >= 0.0f ? value : 0.0; }

void ReadOptional(AudioPlayRequest& request, int argc, RValue* args, int first) {
    if (argc <= first || argc > first + OPTIONAL_ARGUMENTS) return;
    // An undefined value counts as not given, so a script can pass undefined for gain and offset
    // and still set the pitch. A slot not given keeps what the request already held.
    auto given = [&](int i) { return first + i < argc && !RValue_IsUndefined(&args[first + i]); };
    if (given(0)) request.gain = NonNegative(Arg_GetFloat(args, first));
    if (given(1)) request.offset = NonNegative(Arg_GetFloat(args, first + 1));
    if (given(2)) request.pitch = NonNegative(Arg_GetFloat(args, first + 2));
    // Overwrites any mask set earlier, which is why F_AudioPlaySoundOn stores the emitter's mask
    // before it calls ReadOptional.
    if (given(3)) request.listenerMask = Arg_GetUint32(args, first + 3);
}

// A member the struct has, or null.
RValue* Member(ZZObjectBase* object, const char* name) {
    RValue* member = object->FindMember(name);
    // A missing member and one that is present but unset both give null, so callers need a single
    // test.
    return member != nullptr && !RValue_IsUnset(member) ? member : nullptr;
}

void ReadPosition(AudioPlayRequest& request, ZZObjectBase* position) {
    struct Field {
        const char* name;
        // Pointing at a request member lets one loop fill all the fields. A further row works only
        // for a float member, since the loop casts to float.
        float AudioPlayRequest::*field;
    };
    static constexpr Field FIELDS[] = {
        {"x", &AudioPlayRequest::x},
        {"y", &AudioPlayRequest::y},
        {"z", &AudioPlayRequest::z},
        {"falloff_ref", &AudioPlayRequest::falloffRef},
        {"falloff_max", &AudioPlayRequest::falloffMax},
        {"falloff_fac", &AudioPlayRequest::falloffFactor},
    };
    // Set before any member is looked up, so even an empty struct makes the request positional,
    // with the coordinates and falloff it already had.
    request.kind = 1;
    for (const Field& f : FIELDS)
        if (RValue* v = Member(position, f.name)) request.*f.field = static_cast<float>(RValue_ToReal(v));
}

}  // namespace

void F_AudioPlaySound(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 3, -1, "audio_play_sound requires at least 3 arguments")) return;
    AudioPlayRequest request;
    // Has to run before the fields are filled: ReadOptional skips slots that are not given and
    // relies on the defaults being there.
    AudioPlayRequest_Init(request);
    request.kind = 0;
    request.sound = ReadSound(args, 0, true);
    request.priority = Arg_GetReal(args, 1);
    request.loop = Arg_GetBool(args, 2);
    ReadOptional(request, argc, args, 3);
    RValue_InitReal(&result, Audio_PlaySound(request));
}

void F_AudioPlaySoundOn(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 4, -1, "audio_play_sound_on requires at least 4 arguments")) return;
    AudioPlayRequest request;
    AudioPlayRequest_Init(request);
    request.kind = 2;
    request.emitter = Arg_GetInt32(args, 0);
    request.sound = ReadSound(args, 1, false);
    // Loop comes before priority here, the reverse of audio_play_sound, where priority is argument
    // 1 and loop is argument 2.
    request.loop = Arg_GetBool(args, 2);
    request.priority = Arg_GetReal(args, 3);
    // The emitter's mask serves as the default for this sound. For an emitter that does not exist,
    // the mask from the initialised request stays.
    if (Audio_EmitterExists(request.emitter))
        request.listenerMask = static_cast<uint32_t>(Audio_EmitterGetListenerMask(request.emitter));
    ReadOptional(request, argc, args, 4);
    RValue_InitReal(&result, Audio_PlaySound(request));
}

void F_AudioPlaySoundAt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 9, -1, "audio_play_sound_at requires at least 9 arguments")) return;
    AudioPlayRequest request;
    AudioPlayRequest_Init(request);
    request.kind = 1;
    request.sound = ReadSound(args, 0, true);
    request.x = static_cast<float>(Arg_GetReal(args, 1));
    request.y = static_cast<float>(Arg_GetReal(args, 2));
    request.z = static_cast<float>(Arg_GetReal(args, 3));
    request.falloffRef = static_cast<float>(Arg_GetReal(args, 4));
    request.falloffMax = static_cast<float>(Arg_GetReal(args, 5));
    request.falloffFactor = static_cast<float>(Arg_GetReal(args, 6));
    request.loop = Arg_GetBool(args, 7);
    request.priority = Arg_GetReal(args, 8);
    // Nine fixed arguments, 0 to 8, put gain at 9, offset at 10, pitch at 11 and the listener mask
    // at 12.
    ReadOptional(request, argc, args, 9);
    RValue_InitReal(&result, Audio_PlaySound(request));
}

// Members the struct lacks keep their defaults; the values are not clamped.
void F_AudioPlaySoundExt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (!RValue_IsObject(&args[0]) || args[0].obj == nullptr) {
        RuntimeError_Report("Error: audio_play_sound_ext -> argument must be a struct");
        return;
    }
    ZZObjectBase* options = args[0].obj;
    AudioPlayRequest request;
    AudioPlayRequest_Init(request);
    // A plain integer conversion: the reference and existence checks that ReadSound makes for the
    // other forms do not happen here.
    if (RValue* v = Member(options, "sound")) request.sound = RValue_ToInt32(v);
    if (RValue* v = Member(options, "priority")) request.priority = RValue_ToReal(v);
    if (RValue* v = Member(options, "loop")) request.loop = RValue_ToBool(v);
    if (RValue* v = Member(options, "gain")) request.gain = RValue_ToReal(v);
    if (RValue* v = Member(options, "offset")) request.offset = RValue_ToReal(v);
    if (RValue* v = Member(options, "pitch")) request.pitch = RValue_ToReal(v);
    // An emitter takes precedence over a position: when the struct has both, the position is never
    // looked up. With neither, kind keeps its initial value.
    if (RValue* v = Member(options, "emitter")) {
        request.kind = 2;
        request.emitter = RValue_ToInt32(v);
        if (Audio_EmitterExists(request.emitter))
            request.listenerMask = static_cast<uint32_t>(Audio_EmitterGetListenerMask(request.emitter));
    } else if (RValue* v = Member(options, "position")) {
        // A position that is not a struct is ignored.
        if (RValue_IsObject(v) && v->obj != nullptr) ReadPosition(request, v->obj);
    }
    // Comes after the emitter branch so that an explicit mask wins over the emitter's. The value
    // goes through a signed integer, so -1 becomes 0xFFFFFFFF.
    if (RValue* v = Member(options, "listener_mask")) request.listenerMask = static_cast<uint32_t>(RValue_ToInt32(v));
    RValue_InitReal(&result, Audio_PlaySound(request));
}
