// The video built-ins: one movie at a time, its picture fetched once per
// frame as a luma and a chroma surface (Files/Video/Video.h).
#include "Files/Function/Function_Video.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValueArray.h"
#include "Files/Video/Video.h"

namespace {

void F_VideoOpen(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Video_Open(Arg_GetString(args, 0)));
}

void F_VideoClose(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitReal(&result, Video_Close()); }

void F_VideoDraw(RValue& result, CInstance*, CInstance*, int, RValue*) {
    const VideoDrawResult drawn = Video_Draw();
    RValue_NewSizedArray(&result, 3);
    RValueArray* array = result.arr;
    RValue_InitReal(array->ElementAt(0), drawn.status);
    RValue_InitRef(array->ElementAt(1), REFKIND_SURFACE, drawn.luma);
    RValue_InitRef(array->ElementAt(2), REFKIND_SURFACE, drawn.chroma);
}

void F_VideoSetVolume(RValue&, CInstance*, CInstance*, int, RValue* args) { Video_SetVolume(Arg_GetReal(args, 0)); }
void F_VideoPause(RValue&, CInstance*, CInstance*, int, RValue*) { Video_Pause(); }
void F_VideoResume(RValue&, CInstance*, CInstance*, int, RValue*) { Video_Resume(); }
void F_VideoEnableLoop(RValue&, CInstance*, CInstance*, int, RValue* args) { Video_EnableLoop(Arg_GetBool(args, 0)); }
void F_VideoSeekTo(RValue&, CInstance*, CInstance*, int, RValue* args) { Video_SeekTo(Arg_GetInt64(args, 0)); }

void F_VideoGetDuration(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Video_GetDuration());
}
void F_VideoGetPosition(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Video_GetPosition());
}
void F_VideoGetStatus(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Video_GetStatus());
}
// The only format: two planes, luma and interleaved chroma.
void F_VideoGetFormat(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitReal(&result, 1); }
void F_VideoIsLooping(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitBool(&result, Video_IsLooping());
}
void F_VideoGetVolume(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Video_GetVolume());
}

constexpr BuiltinTableEntry VIDEO_BUILTINS[] = {
    {"video_open", F_VideoOpen, 1},
    {"video_close", F_VideoClose, 0},
    {"video_draw", F_VideoDraw, 0},
    {"video_set_volume", F_VideoSetVolume, 1},
    {"video_pause", F_VideoPause, 0},
    {"video_resume", F_VideoResume, 0},
    {"video_enable_loop", F_VideoEnableLoop, 1},
    {"video_seek_to", F_VideoSeekTo, 1},
    {"video_get_duration", F_VideoGetDuration, 0},
    {"video_get_position", F_VideoGetPosition, 0},
    {"video_get_status", F_VideoGetStatus, 0},
    {"video_get_format", F_VideoGetFormat, 0},
    {"video_is_looping", F_VideoIsLooping, 0},
    {"video_get_volume", F_VideoGetVolume, 0},
};

}  // namespace

void Video_RegisterBuiltins() { Builtin_RegisterTable(VIDEO_BUILTINS); }
