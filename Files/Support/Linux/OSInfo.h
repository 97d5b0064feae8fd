#pragma once
// What the runner tells scripts about the machine it runs on.

#include <cstddef>
#include <cstdint>

// The release number of the distribution ("lsb_release -r", run once: a
// fixed command line no script text reaches); -1 when it cannot be run or
// prints nothing.
double OS_GetVersion();
// A new text that identifies this machine to this runner, or
// "NOT YET SUPPORTED" when the system has no machine id.
void OS_GetDeviceId(char** out);
// The id one game is given for this machine: the HMAC-SHA-1 of the machine
// id under the game's key, its first 32 hexadecimal digits (the machine
// id's own form), so that games cannot match their ids with each other or
// learn the machine id. False, and out empty, when no machine id is readable.
bool OS_GetAppDeviceId(const void* key, size_t keyLength, char (&out)[33]);
// The machine-id files, the second read when the first cannot be
// (/etc/machine-id, then /var/lib/dbus/machine-id); tests point them at
// files of their own. Null puts a default back.
void OS_SetMachineIdFiles(const char* first, const char* second);
// The first two letters of the time locale's name, asked at each call; the
// letters of the last call (at first "en") when the locale has no name.
const char* OS_GetLanguage();
const char* OS_GetRegion();
// A new copy of the variable's value, or null when it is not set.
char* OS_GetEnvironmentVariable(const char* name);
bool OS_IsNetworkConnected();
int OS_GetDeviceKind();
