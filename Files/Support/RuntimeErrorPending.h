#pragma once
// Stand-in for the runtime error report until the script runtime's lands.
void RuntimeError_Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
