#pragma once
// Temporary stand-ins for the VM and exception services the start-up uses;
// the script runtime replaces them.
#include "Files/Code/GCCollector.h"

#include "Files/Code/ZZQXNException.h"

void Code_Shutdown();
