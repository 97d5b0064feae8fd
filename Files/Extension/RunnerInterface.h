#pragma once
// The table of runner entry points handed to every native extension library
// through its ZZExtensionInitialise entry: 100 pointer slots (800 bytes), 98
// functions and, in slots 54 and 55, the addresses of two 32-bit integers.
// Compiled extensions index it by slot, so the order never changes.
//
// The table the libraries receive lives in static storage for the life of
// the process: an extension that keeps the pointer reads valid slots, and
// one that copies the 800 bytes sees the same. It is filled afresh from the
// installed table before each library is handed it.
#include <cstddef>
#include <cstdint>

constexpr int32_t RUNNER_INTERFACE_SLOTS = 100;

struct ZZRunnerInterface {
    void* slots[RUNNER_INTERFACE_SLOTS];
};
static_assert(sizeof(ZZRunnerInterface) == 800, "extensions receive exactly 800 bytes");

// The slots the runner's bindings fill in (installed while the process
// starts); null until then.
void Extension_InstallRunnerInterface(const ZZRunnerInterface* table);
// The table handed to a library, refreshed from the installed one (all
// null when none is installed).
ZZRunnerInterface* Extension_PrepareRunnerInterface();

// Slot 54: an integer the runner keeps for extensions and never reads.
extern int32_t g_ExtensionSpareWord;
