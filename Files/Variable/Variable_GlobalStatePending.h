#pragma once
// Least of the runtime state that the global built-in variables read and
// write while its owners (instances and events, rooms and views, input,
// drawing, timing) have not landed: plain values with their start values.
#include <cstdint>

struct SharedString;

struct GlobalRuntimeState {
    int32_t score = 0;
    int32_t lives = 0;
    double health = 100;
    bool showScore = false, showLives = false, showHealth = false;
    bool showScoreSet = false;
    SharedString* captionScore = nullptr;
    SharedString* captionLives = nullptr;
    SharedString* captionHealth = nullptr;
    int32_t cursorSprite = -1;
    int32_t transitionKind = 0;
    int32_t fontTexturePageSize = 1024;
    int32_t eventAction = 0;
    int32_t fps = 0;
    float fpsReal = 0;
    double roomSpeed = 60;
    int32_t viewCurrent = 0;
    int32_t applicationSurface = -1;
    int32_t mouseButton = 0, mouseLastButton = 0;
    int32_t keyboardKey = 0, keyboardLastKey = 0;
    char keyboardLastChar = 0;
    char keyboardString[4 * 1024 + 1] = {};
};
extern GlobalRuntimeState g_GlobalRuntime;
