// libFuzzer target: one input read as the text form of every container kind
// (with and without the legacy flag), each result written back and read
// again, then everything freed. Readers must never crash, leak, read outside
// the text or allocate what a damaged count claims.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"

namespace {
DummyConsole s_silent;

template <typename Container>
void RoundTrip(Container& container, const char* text, bool legacy) {
    container.ReadFromString(text, legacy);
    char* written = container.WriteToString();
    container.ReadFromString(written, false);
    MemoryManager::Free(written);
}

void MapRoundTrip(const char* text) {
    CDS_Map map;
    map.ReadFromString(text);
    char* written = map.WriteToString();
    map.ReadFromString(written);
    MemoryManager::Free(written);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MarkMainThread();
    g_RunnerConsole = &s_silent;
    SuppressErrors = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* t = text.c_str();
    for (bool legacy : {false, true}) {
        CDS_Stack stack;
        RoundTrip(stack, t, legacy);
        CDS_Queue queue;
        RoundTrip(queue, t, legacy);
        CDS_List list;
        RoundTrip(list, t, legacy);
        CDS_Priority priority;
        RoundTrip(priority, t, legacy);
        CDS_Grid grid(0, 0);
        RoundTrip(grid, t, legacy);
    }
    MapRoundTrip(t);
    DS_FreeAll();
    return 0;
}
