// The gesture settings' built-ins: times are given and answered in seconds
// and kept in microseconds; distances in inches, angles in degrees. The
// setters take any value as it is.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/DoubleTrunc.h"
#include "Files/IO/GestureSettings.h"
#include "Files/IO/IO.h"

namespace {

// Gives scripts a setter and a getter for each gesture setting, all working on the one shared
// g_GestureSettings. Times pass through a pair of conversion helpers on the way in and out, while
// distances, speeds and angles are stored as floats without conversion. Setters write nothing to
// result, and a change is visible to the matching getter at once. A table binds the script names
// to the handlers, and the last function registers it.
constexpr double kGestureMicrosPerSecond = 1000000.0;

// The multiplication comes before the truncation, so fractions of a second survive: 0.25 becomes
// 250000. What is left below a microsecond is dropped, so 0.0000019 becomes 1.
int64_t GestureSecondsToMicros(double seconds) { return Double_TruncToInt64(seconds * kGestureMicrosPerSecond); }
// Divides in floating point, so 250000 gives 0.25 and not 0. A time set with a finer fraction than
// a microsecond reads back without it.
double GestureMicrosToSeconds(int64_t micros) { return static_cast<double>(micros) / kGestureMicrosPerSecond; }

void F_GestureDragTime(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // Read as a double on purpose of precision: as a float, 0.7 is slightly below 0.7 and would be
    // truncated to 699999 microseconds instead of 700000.
    g_GestureSettings.dragTime = GestureSecondsToMicros(Arg_GetReal(args, 0));
}
void F_GestureDragDistance(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // Read as a float, so 0.1 is answered later as about 0.1000000015; a script should not compare
    // it for equality with what it set.
    g_GestureSettings.dragDistance = Arg_GetFloat(args, 0);
}
void F_GestureFlickSpeed(RValue&, CInstance*, CInstance*, int, RValue* args) {
    g_GestureSettings.flickSpeed = Arg_GetFloat(args, 0);
}
void F_GestureDoubleTapTime(RValue&, CInstance*, CInstance*, int, RValue* args) {
    g_GestureSettings.doubleTapTime = GestureSecondsToMicros(Arg_GetReal(args, 0));
}
void F_GestureDoubleTapDistance(RValue&, CInstance*, CInstance*, int, RValue* args) {
    g_GestureSettings.doubleTapDistance = Arg_GetFloat(args, 0);
}
void F_GesturePinchDistance(RValue&, CInstance*, CInstance*, int, RValue* args) {
    g_GestureSettings.pinchDistance = Arg_GetFloat(args, 0);
}
void F_GesturePinchAngleTowards(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // The towards and away angles are separate settings; changing one leaves the other as it was.
    g_GestureSettings.pinchAngleTowards = Arg_GetFloat(args, 0);
}
void F_GesturePinchAngleAway(RValue&, CInstance*, CInstance*, int, RValue* args) {
    g_GestureSettings.pinchAngleAway = Arg_GetFloat(args, 0);
}
void F_GestureRotateTime(RValue&, CInstance*, CInstance*, int, RValue* args) {
    g_GestureSettings.rotateTime = GestureSecondsToMicros(Arg_GetReal(args, 0));
}
void F_GestureRotateAngle(RValue&, CInstance*, CInstance*, int, RValue* args) {
    g_GestureSettings.rotateAngle = Arg_GetFloat(args, 0);
}
void F_GestureTapCount(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // Despite its name this is a switch and not a number: the argument is reduced to true or
    // false, so a count such as 3 cannot be read back.
    g_GestureSettings.tapCount = Arg_GetBool(args, 0);
}

void F_GestureGetDragTime(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // Must use the inverse of the helper in the setter; answering the stored number directly would
    // be a million times too large.
    RValue_InitReal(&result, GestureMicrosToSeconds(g_GestureSettings.dragTime));
}
void F_GestureGetDragDistance(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, g_GestureSettings.dragDistance);
}
void F_GestureGetFlickSpeed(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, g_GestureSettings.flickSpeed);
}
void F_GestureGetDoubleTapTime(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, GestureMicrosToSeconds(g_GestureSettings.doubleTapTime));
}
void F_GestureGetDoubleTapDistance(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, g_GestureSettings.doubleTapDistance);
}
void F_GestureGetPinchDistance(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, g_GestureSettings.pinchDistance);
}
void F_GestureGetPinchAngleTowards(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, g_GestureSettings.pinchAngleTowards);
}
void F_GestureGetPinchAngleAway(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, g_GestureSettings.pinchAngleAway);
}
void F_GestureGetRotateTime(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, GestureMicrosToSeconds(g_GestureSettings.rotateTime));
}
void F_GestureGetRotateAngle(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, g_GestureSettings.rotateAngle);
}
void F_GestureGetTapCount(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // The flag is answered as the real 1.0 or 0.0, not as a script bool.
    RValue_InitReal(&result, g_GestureSettings.tapCount ? 1.0 : 0.0);
}

// Setters take one argument and getters none, which matches the handlers: the getters do not even
// name their args parameter. A new time setting needs the conversion in both of its handlers.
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

// Registers names only and sets no gesture value, so whatever g_GestureSettings already holds
// stays in force until a script calls a setter.
void Gesture_RegisterBuiltins() { Builtin_RegisterTable(GESTURE_BUILTINS); }
