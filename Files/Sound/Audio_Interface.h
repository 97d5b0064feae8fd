#pragma once
// The runner's side of the audio engine, shared by every audio wrapper: with
// -noaudio a wrapper returns its default without calling the engine, and
// every engine result it gets goes through Audio_ReportResult.
#include <cstdint>

// True when the runner was started with -noaudio.
bool Audio_IsDisabled();
// True when the runner runs as a live wallpaper (-wallpaper).
bool Audio_IsWallpaper();

// Logs an engine result: nothing for success (0) or an empty queue (8),
// "Warning: " with the engine's last-error text for 1 to 7, and the
// unknown-error line for anything else. Returns the code unchanged.
uint32_t Audio_ReportResult(uint32_t code);

// Streams whose file has been found; a stream is in the set from its creation.
void Audio_MarkStreamFound(int32_t index);
void Audio_ForgetStreamFound(int32_t index);
