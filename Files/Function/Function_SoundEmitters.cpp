// The audio built-ins of emitters, but for their bus (which belongs with
// the buses).
#include "Files/Code/ArgGetters.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Sound/Audio_Interface.h"

namespace {

// One component of an emitter's position or velocity; 0 when the engine cannot tell.
void StoreComponent(RValue& result, RValue* args, void (*get)(int32_t, float*), int component) {
    float vector[3];
    get(Arg_GetInt32(args, 0), vector);
    RValue_InitReal(&result, vector[component]);
}

}  // namespace

void F_AudioEmitterCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitInt32(&result, Audio_EmitterCreate());
}

void F_AudioEmitterFree(RValue&, CInstance*, CInstance*, int, RValue* args) { Audio_EmitterFree(Arg_GetInt32(args, 0)); }

void F_AudioEmitterExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitBool(&result, Audio_EmitterExists(Arg_GetInt32(args, 0)));
}

void F_AudioEmitterPosition(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_EmitterSetPosition(Arg_GetInt32(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3));
}

void F_AudioEmitterGetX(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    StoreComponent(result, args, Audio_EmitterGetPosition, 0);
}
void F_AudioEmitterGetY(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    StoreComponent(result, args, Audio_EmitterGetPosition, 1);
}
void F_AudioEmitterGetZ(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    StoreComponent(result, args, Audio_EmitterGetPosition, 2);
}

void F_AudioEmitterVelocity(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_EmitterSetVelocity(Arg_GetInt32(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3));
}

void F_AudioEmitterGetVx(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    StoreComponent(result, args, Audio_EmitterGetVelocity, 0);
}
void F_AudioEmitterGetVy(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    StoreComponent(result, args, Audio_EmitterGetVelocity, 1);
}
void F_AudioEmitterGetVz(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    StoreComponent(result, args, Audio_EmitterGetVelocity, 2);
}

void F_AudioEmitterFalloff(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_EmitterSetFalloff(Arg_GetInt32(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3));
}

void F_AudioEmitterGain(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_EmitterSetGain(Arg_GetInt32(args, 0), Arg_GetReal(args, 1));
}

void F_AudioEmitterGetGain(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_EmitterGetGain(Arg_GetInt32(args, 0)));
}

void F_AudioEmitterPitch(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_EmitterSetPitch(Arg_GetInt32(args, 0), Arg_GetReal(args, 1));
}

void F_AudioEmitterGetPitch(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_EmitterGetPitch(Arg_GetInt32(args, 0)));
}

void F_AudioEmitterSetListenerMask(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_EmitterSetListenerMask(Arg_GetInt32(args, 0), static_cast<int32_t>(Arg_GetUint32(args, 1)));
}

void F_AudioEmitterGetListenerMask(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitInt32(&result, Audio_EmitterGetListenerMask(Arg_GetInt32(args, 0)));
}
