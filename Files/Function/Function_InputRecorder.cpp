// Input-recorder built-ins: start recording, save the recording to a file,
// and load a file and play it back.
#include "Files/Function/Function_Input.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/IO/InputRecorder.h"

namespace {

void F_RecordInputPlayback(RValue&, CInstance*, CInstance*, int, RValue* args) {
    IO_RecordStart(Arg_GetInt32(args, 0));
}

void F_SaveInputPlayback(RValue&, CInstance*, CInstance*, int, RValue* args) {
    IO_RecordSave(Arg_GetString(args, 0));
}

void F_InputPlayback(RValue&, CInstance*, CInstance*, int, RValue* args) {
    IO_PlaybackLoad(Arg_GetString(args, 0));
    IO_PlaybackStart();
}

constexpr BuiltinTableEntry INPUT_RECORDER_BUILTINS[] = {
    {"vtc_record_input_playback", F_RecordInputPlayback, 1},
    {"vtc_save_input_playback", F_SaveInputPlayback, 1},
    {"vtc_input_playback", F_InputPlayback, 1},
};

}  // namespace

void InputRecorder_RegisterBuiltins() { Builtin_RegisterTable(INPUT_RECORDER_BUILTINS); }
