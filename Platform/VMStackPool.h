#pragma once
// The pool of the VM's stack blocks: 32768-byte cells in 1 MiB pages. It lives
// here because the memory report counts its free cells with the manager's own.
#include "Platform/CBucket.h"

typedef CBucket<32768u, 1048576u, false> VMStackPool;
extern VMStackPool g_VMStackPool;
