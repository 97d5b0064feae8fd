#pragma once
// Built-ins registered by the tests to serve as script callbacks: method
// values that call them run on the calling built-in's self.
#include <string>
#include <vector>

#include "CoreLibCalls.h"

// Every call of a recording callback, as "arg0,arg1,..." texts.
extern std::vector<std::string> g_calls;

// Registers the test callbacks (the core table must be registered already).
void TestCallbacks_Register();
// A method value calling the named test callback.
Val Callback(const char* name);
