#pragma once
// Temporary stand-ins for the VM, collector and exception services the
// start-up uses; the script runtime replaces them.

#include "Files/Code/ZZQXNException.h"

void Code_Shutdown();
void GC_ReleaseAll();
void GC_Collect();
void GC_DisposeAndReset();
