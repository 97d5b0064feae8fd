#pragma once
// The thresholds every gesture recogniser compares against. Scripts change
// them through the gesture built-ins; they live for the whole process.
#include <cstdint>

struct GestureSettings {
    int64_t dragTime = 160000;  // microseconds
    float dragDistance = 0.1f;  // inches
    float flickSpeed = 2.0f;    // inches per second
    int64_t doubleTapTime = 100000;
    float doubleTapDistance = 0.1f;
    float pinchDistance = 0.1f;
    float pinchAngleTowards = 45.0f;  // degrees
    float pinchAngleAway = 45.0f;
    float pinchOppositionAngle = 45.0f;  // no built-in sets it
    int64_t rotateTime = 160000;
    float rotateAngle = 5.0f;
    bool tapCount = true;
};

extern GestureSettings g_GestureSettings;
