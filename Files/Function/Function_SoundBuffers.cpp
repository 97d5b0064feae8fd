// The audio built-ins of buffer sounds, play queues, recording and streams.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RefKind.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Sound/Audio_BufferSounds.h"

void F_AudioCreateBufferSound(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t buffer = Arg_GetInt32(args, 0);
    const int32_t format = Arg_GetInt32(args, 1);
    const int32_t rate = Arg_GetInt32(args, 2);
    const int32_t offset = Arg_GetInt32(args, 3);
    const int32_t length = Arg_GetInt32(args, 4);
    const int32_t channels = Arg_GetInt32(args, 5);
    RValue_InitRef(&result, REFKIND_SOUND, Audio_CreateBufferSound(buffer, format, rate, offset, length, channels));
}

void F_AudioFreeBufferSound(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitBool(&result, Audio_FreeBufferSound(Arg_GetInt32(args, 0)));
}

void F_AudioCreatePlayQueue(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t format = Arg_GetInt32(args, 0);
    const int32_t rate = Arg_GetInt32(args, 1);
    const int32_t channels = Arg_GetInt32(args, 2);
    RValue_InitInt32(&result, Audio_CreatePlayQueue(format, rate, channels, true));
}

void F_AudioQueueSound(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t queue = Arg_GetInt32(args, 0);
    const int32_t buffer = Arg_GetInt32(args, 1);
    const int32_t offset = Arg_GetInt32(args, 2);
    const int32_t length = Arg_GetInt32(args, 3);
    RValue_InitInt32(&result, Audio_QueueSound(queue, buffer, offset, length));
}

// Registered with no arguments but reads one: a call without it reads undefined.
void F_AudioFreePlayQueue(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitBool(&result, Audio_FreePlayQueue(Arg_GetInt32(Arg_Optional(argc, args, 0), 0)));
}

void F_AudioStartRecording(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitInt32(&result, Audio_StartRecording(Arg_GetInt32(args, 0)));
}

void F_AudioStopRecording(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitInt32(&result, Audio_StopRecording(Arg_GetInt32(args, 0)));
}

void F_AudioGetRecorderCount(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitInt32(&result, Audio_GetRecorderCount());
}

void F_AudioGetRecorderInfo(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitRef(&result, REFKIND_DS_MAP, Audio_GetRecorderInfo(Arg_GetInt32(args, 0)));
}

void F_AudioCreateStream(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitRef(&result, REFKIND_SOUND, Audio_CreateStream(Arg_GetString(args, 0)));
}

void F_AudioDestroyStream(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_DestroyStream(Arg_GetInt32(args, 0)));
}
