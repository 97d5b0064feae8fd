#pragma once
// The compiled-in mapping lines, loaded before any file or variable.
extern const char* const GAMEPAD_BUILTIN_MAPPINGS;
