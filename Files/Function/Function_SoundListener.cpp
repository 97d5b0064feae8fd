// The audio built-ins of listeners and the master gain. Listener 0 is the
// only listener the engine has; the forms without a listener argument
// address it.
#include "Files/Code/ArgGetters.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Support/Support_DSTables.h"

// Passes listener placement, listener masks and master gain between scripts and the audio engine.
// The short forms fix the listener index at 0, and the longer forms read it from argument 0, then
// make the same engine calls. The two queries that describe a listener store a failure value
// first, ask the engine, and on success replace it with the id of a newly built map.
void F_AudioListenerPosition(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_ListenerSetPosition(0, Arg_GetReal(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2));
}

void F_AudioListenerVelocity(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_ListenerSetVelocity(0, Arg_GetReal(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2));
}

void F_AudioListenerOrientation(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_ListenerSetOrientation(0, Arg_GetReal(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2),
                                 Arg_GetReal(args, 3), Arg_GetReal(args, 4), Arg_GetReal(args, 5));
}

void F_AudioListenerSetPosition(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // The listener index takes argument 0, so the coordinates sit one place later than in
    // F_AudioListenerPosition: x is argument 1 here, not 0.
    Audio_ListenerSetPosition(Arg_GetInt32(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3));
}

void F_AudioListenerSetVelocity(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_ListenerSetVelocity(Arg_GetInt32(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3));
}

void F_AudioListenerSetOrientation(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_ListenerSetOrientation(Arg_GetInt32(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2),
                                 Arg_GetReal(args, 3), Arg_GetReal(args, 4), Arg_GetReal(args, 5),
                                 Arg_GetReal(args, 6));
}

// A new ds map the script owns, or -1 when the engine cannot tell.
void F_AudioListenerGetData(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Stored before the engine is asked, so the early return below already has its answer in
    // place.
    RValue_InitInt32(&result, -1);
    float data[12] = {};
    if (!Audio_ListenerGetData(Arg_GetInt32(args, 0), data)) return;
    // Each pair is three arguments: a key, a number and a string pointer that is null for numeric
    // values. The count 12 must match the number of triples. Keys follow the data array: 0 to 2
    // position, 3 to 5 velocity, 6 to 8 look-at, 9 to 11 up.
    const int32_t map = DS_CreateMapWithPairs(
        12, "x", double{data[0]}, nullptr, "y", double{data[1]}, nullptr, "z", double{data[2]}, nullptr, "vx",
        double{data[3]}, nullptr, "vy", double{data[4]}, nullptr, "vz", double{data[5]}, nullptr, "lookat_x",
        double{data[6]}, nullptr, "lookat_y", double{data[7]}, nullptr, "lookat_z", double{data[8]}, nullptr, "up_x",
        double{data[9]}, nullptr, "up_y", double{data[10]}, nullptr, "up_z", double{data[11]}, nullptr);
    RValue_InitInt32(&result, map);
}

void F_AudioGetListenerMask(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitInt32(&result, Audio_ListenerGetMask());
}

void F_AudioSetListenerMask(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // The unsigned read keeps bit 31 usable; the cast only changes the type, so 0xFFFFFFFF goes in
    // as -1.
    Audio_ListenerSetMask(static_cast<int32_t>(Arg_GetUint32(args, 0)));
}

// Registered without arguments but reads one: a call without it reads undefined.
void F_AudioGetListenerInfo(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1.0);
    // Arg_Optional is given argc so that a call with no arguments does not read past the end of
    // args. It returns the argument itself, hence the index 0 that follows.
    const int32_t listener = Arg_GetInt32(Arg_Optional(argc, args, 0), 0);
    std::string name;
    int64_t mask = 0;
    if (!Audio_ListenerGetInfo(listener, name, mask)) return;
    // The name pair is the only one with a string, so its number is a filler 0.0. The pointer
    // comes from the local name, which stays alive until this function returns.
    const int32_t map = DS_CreateMapWithPairs(3, "name", 0.0, name.c_str(), "mask", static_cast<double>(mask), nullptr,
                                              "index", static_cast<double>(listener), nullptr);
    RValue_InitReal(&result, map);
}

void F_AudioGetListenerCount(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Audio_ListenerGetCount());
}

void F_AudioMasterGain(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // Listener 0 is fixed here; F_AudioSetMasterGain takes the listener first and so reads the
    // gain from argument 1.
    Audio_SetMasterGain(0, static_cast<float>(Arg_GetReal(args, 0)));
}

void F_AudioSetMasterGain(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_SetMasterGain(Arg_GetInt32(args, 0), static_cast<float>(Arg_GetReal(args, 1)));
}

void F_AudioGetMasterGain(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_GetMasterGain(Arg_GetInt32(args, 0)));
}
