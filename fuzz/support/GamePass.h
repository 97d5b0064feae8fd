#pragma once
// One pass of a game file through a fuzz target, as the runner's restart loop
// makes it: a private copy of the input as the image, the pass's state set
// up, and everything it loaded released again, in the runner's shutdown order.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Option/Options.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Support/Support_DSTables.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "QuoxelCommandLine.h"

namespace fuzz_detail {

inline DummyConsole s_silent;

// As the runner reads files: a NUL after the last byte.
inline uint8_t* CopyImage(const uint8_t* data, size_t size) {
    auto* image = static_cast<uint8_t*>(MemoryManager::Alloc(size + 1, __FILE__, __LINE__, true));
    if (image && size) std::memcpy(image, data, size);
    return image;
}

// Quiet consoles, no dialogs, no fatal ends, no room change pending.
inline void BeginPass() {
    g_RunnerConsole = &s_silent;
    g_TraceConsole = &s_silent;
    g_Headless = true;
    FatalAbort = false;
    PendingRoom = -1;
    Variable_BuiltIn_Init();
}

// What the restart loop releases at the end of a pass, as far as a load made it.
inline void ReleasePass() {
    // The sequence and curve tables hold their assets past the collector's
    // release of every object: kept, a later input's look-up by name (any
    // asset_get_* built-in) would walk an earlier input's freed sequences.
    Sequence_FreeAll();
    Builtin_FreeTable();
    Code_Shutdown();
    Variable_Shutdown();
    Script_FreeAll();
    Variable_BuiltIn_Free();
    // Rooms and their layers point into the image (names, tile data): they
    // go first, as at the runner's shutdown. Their records go back to the
    // layer pools, which are then freed as at the runner's shutdown: kept,
    // a record an earlier input's room still pointed at would be handed to
    // the next input and read as a live one, never as freed memory.
    Room_Free();
    Layer_FreePools();
    FreeGameData();
    GC_ReleaseAll();
    // Data structures outlive the code that made them: a later pass's
    // code could otherwise reach a list whose values are gone.
    DS_FreeAll();
    // The full collection does nothing under -headless, which the targets
    // otherwise run in (no error dialogs); without it every pass would keep
    // the objects made while its chunks were read.
    g_Headless = false;
    GC_Collect();
    g_Headless = true;
    GC_DisposeAndReset();
    // No frame ever ends in a pass here, and the frame's end is where the
    // scratch texts and values built-ins hand out are given back: without
    // this every input's scratch blocks stayed, each larger than the last.
    Nursery_Free();
    Option_SetDefaults();
}

}  // namespace fuzz_detail

using fuzz_detail::BeginPass;
using fuzz_detail::CopyImage;
using fuzz_detail::ReleasePass;
