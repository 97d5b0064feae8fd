#pragma once
// The bundle path of a streamed sound's file name. The name is outside
// input, so it must stay a relative path inside the bundle: a name that is
// empty, absolute, longer than 1023 bytes, or has an empty or ".." part is
// refused (false, empty out).
#include <cstddef>

constexpr size_t AUDIO_PATH_BYTES = 1024;

bool Audio_StreamBundlePath(const char* name, char (&out)[AUDIO_PATH_BYTES]);
