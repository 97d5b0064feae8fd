// The gesture settings' built-ins: times are given and answered in seconds
// and kept in microseconds; distances in inches, angles in degrees. The
// setters take any value as it is.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/IO/GestureSettings.h"
#include "Files/IO/IO.h"

namespace {

constexpr double kMicrosPerSecond = 1000000.0;

int64_t SecondsToMicros(double seconds) { return static_cast<int64_t>(seconds * kMicrosPerSecond); }
double MicrosToSeconds(int64_t micros) { return static_cast<double>(micros) / kMicrosPerSecond; }

GestureSettings& Settings() { return g_GestureSettings; }

void F_GestureDragTime(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Settings().dragTime = SecondsToMicros(Arg_GetReal(args, 0));
}
void F_GestureDragDistance(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Settings().dragDistance = Arg_GetFloat(args, 0);
}
void F_GestureFlickSpeed(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Settings().flickSpeed = Arg_GetFloat(args, 0);
}
void F_GestureDoubleTapTime(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Settings().doubleTapTime = SecondsToMicros(Arg_GetReal(args, 0));
}
void F_GestureDoubleTapDistance(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Settings().doubleTapDistance = Arg_GetFloat(args, 0);
}
void F_GesturePinchDistance(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Settings().pinchDistance = Arg_GetFloat(args, 0);
}
void F_GesturePinchAngleTowards(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Settings().pinchAngleTowards = Arg_GetFloat(args, 0);
}
void F_GesturePinchAngleAway(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Settings().pinchAngleAway = Arg_GetFloat(args, 0);
}
void F_GestureRotateTime(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Settings().rotateTime = SecondsToMicros(Arg_GetReal(args, 0));
}
void F_GestureRotateAngle(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Settings().rotateAngle = Arg_GetFloat(args, 0);
}
void F_GestureTapCount(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Settings().tapCount = Arg_GetBool(args, 0);
}

void F_GestureGetDragTime(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, MicrosToSeconds(Settings().dragTime));
}
void F_GestureGetDragDistance(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Settings().dragDistance);
}
void F_GestureGetFlickSpeed(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Settings().flickSpeed);
}
void F_GestureGetDoubleTapTime(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, MicrosToSeconds(Settings().doubleTapTime));
}
void F_GestureGetDoubleTapDistance(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Settings().doubleTapDistance);
}
void F_GestureGetPinchDistance(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Settings().pinchDistance);
}
void F_GestureGetPinchAngleTowards(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Settings().pinchAngleTowards);
}
void F_GestureGetPinchAngleAway(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Settings().pinchAngleAway);
}
void F_GestureGetRotateTime(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, MicrosToSeconds(Settings().rotateTime));
}
void F_GestureGetRotateAngle(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Settings().rotateAngle);
}
void F_GestureGetTapCount(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Settings().tapCount ? 1.0 : 0.0);
}

constexpr BuiltinTableEntry GESTURE_BUILTINS[] = {
    {"gesture_drag_time", F_GestureDragTime, 1},
    {"gesture_drag_distance", F_GestureDragDistance, 1},
    {"gesture_flick_speed", F_GestureFlickSpeed, 1},
    {"gesture_double_tap_time", F_GestureDoubleTapTime, 1},
    {"gesture_double_tap_distance", F_GestureDoubleTapDistance, 1},
    {"gesture_pinch_distance", F_GesturePinchDistance, 1},
    {"gesture_pinch_angle_towards", F_GesturePinchAngleTowards, 1},
    {"gesture_pinch_angle_away", F_GesturePinchAngleAway, 1},
    {"gesture_rotate_time", F_GestureRotateTime, 1},
    {"gesture_rotate_angle", F_GestureRotateAngle, 1},
    {"gesture_tap_count", F_GestureTapCount, 1},
    {"gesture_get_drag_time", F_GestureGetDragTime, 0},
    {"gesture_get_drag_distance", F_GestureGetDragDistance, 0},
    {"gesture_get_flick_speed", F_GestureGetFlickSpeed, 0},
    {"gesture_get_double_tap_time", F_GestureGetDoubleTapTime, 0},
    {"gesture_get_double_tap_distance", F_GestureGetDoubleTapDistance, 0},
    {"gesture_get_pinch_distance", F_GestureGetPinchDistance, 0},
    {"gesture_get_pinch_angle_towards", F_GestureGetPinchAngleTowards, 0},
    {"gesture_get_pinch_angle_away", F_GestureGetPinchAngleAway, 0},
    {"gesture_get_rotate_time", F_GestureGetRotateTime, 0},
    {"gesture_get_rotate_angle", F_GestureGetRotateAngle, 0},
    {"gesture_get_tap_count", F_GestureGetTapCount, 0},
};

}  // namespace

void Gesture_RegisterBuiltins() { Builtin_RegisterTable(GESTURE_BUILTINS); }
