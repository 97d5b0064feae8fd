#pragma once
// What the runner tells scripts about the machine it runs on.

// The release number of the distribution ("lsb_release -r"); -1 when unknown.
double OS_GetVersion();
// A new text that identifies this machine to this runner, or
// "NOT YET SUPPORTED" when the system has no machine id.
void OS_GetDeviceId(char** out);
// The first two letters of the time locale's name ("en" when none).
const char* OS_GetLanguage();
const char* OS_GetRegion();
// A new copy of the variable's value, or null when it is not set.
char* OS_GetEnvironmentVariable(const char* name);
bool OS_IsNetworkConnected();
int OS_GetDeviceKind();
