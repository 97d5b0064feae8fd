/*
 * Answers debugger requests that page through script data containers and buffers or change one
 * container entry. Debug_WriteView picks the handler from the command code; the handler reads its
 * fields from the request in a fixed order and writes the reply as it goes. The container writers
 * share one paging rule, ViewPageCount, except for grids, which are sent by column. Entry
 * positions mean the same when reading and when editing, so an index taken from a page can be sent
 * back to change that entry.
 */
#include "Files/Debug/DebugViews.h"

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Debug/DebugInspect.h"
#include "Files/Debug/DebugWire.h"
#include "Files/Support/Support_DSGrid.h"
#include "Files/Support/Support_DSList.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSPriority.h"
#include "Files/Support/Support_DSQueue.h"
#include "Files/Support/Support_DSStack.h"
#include "Files/Support/Support_DSTables.h"

namespace {

enum ViewCommand : uint32_t { kViewContainers = 13, kViewBufferPage = 16, kViewSetEntry = 17, kViewImages = 18 };
// Container kinds as the debugger names them.
enum ViewKind : uint32_t { kViewList = 0, kViewMap = 1, kViewStack = 2, kViewQueue = 3, kViewPriority = 4, kViewGrid = 5 };

constexpr int32_t kViewPageEntries = 50;
constexpr int64_t kViewWholeGridCells = 400;
constexpr int32_t kViewBufferPageBytes = 1024;
constexpr uint32_t kViewInvalid = 0xFFFFFFFFu;
// Three four-byte fields per requested container: kind, id and start. It must change together with
// the reads in ViewContainers.
constexpr int64_t kViewContainerEntryBytes = 12;
// Two four-byte fields per requested page: buffer index and page number.
constexpr int64_t kViewBufferEntryBytes = 8;

// The entries to send from `start` of `size`: up to a page; a negative
// start sends everything when it fits one page, else nothing. The count is
// negative when the start lies beyond the end (and nothing follows).
int32_t ViewPageCount(int32_t size, int32_t& start) {
    // The start is a reference because a negative one is turned into 0 for the caller's loop too.
    // With 50 entries a negative start sends all 50; with 51 it sends none, and the reader learns
    // the size and can ask page by page.
    if (start < 0) {
        start = 0;
        return size <= kViewPageEntries ? size : 0;
    }
    // For a size of 120, start 0 gives 50, start 100 gives 20 and start 130 gives -10. The callers
    // send that negative count as it is, and their loops then run zero times.
    const int64_t left = static_cast<int64_t>(size) - start;
    return static_cast<int32_t>(left < kViewPageEntries ? left : kViewPageEntries);
}

// Writes size, count and then the entries. The callback gets absolute positions, already corrected
// for a negative start, and maps them to the container's own storage.
template <typename WriteEntry>
void ViewWritePage(DebugReply& reply, int32_t size, int32_t start, WriteEntry write) {
    const int32_t count = ViewPageCount(size, start);
    reply.WriteU32(static_cast<uint32_t>(size));
    reply.WriteU32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) write(start + i);
}

// Sends width, height, the number of columns that follow, and then the cells column by column with
// y running fastest. Here the start is a column number, not an entry number.
void ViewWriteGrid(DebugReply& reply, CDS_Grid* grid, int32_t start) {
    reply.WriteU32(static_cast<uint32_t>(grid->width));
    reply.WriteU32(static_cast<uint32_t>(grid->height));
    int32_t columns = 0;
    if (start < 0) {
        start = 0;
        // A 20 by 20 grid has exactly 400 cells and goes out whole; 21 by 20 has 420 and sends 0
        // columns. The product is taken in 64 bits so that large dimensions cannot overflow it.
        columns = static_cast<int64_t>(grid->width) * grid->height <= kViewWholeGridCells ? grid->width : 0;
    } else {
        columns = start < grid->width ? 1 : 0;
    }
    reply.WriteU32(static_cast<uint32_t>(columns));
    for (int32_t x = start; x < start + columns; ++x)
        for (int32_t y = 0; y < grid->height; ++y) Debug_WriteValue(reply, grid->Cell(x, y));
}

// The lock is held for the whole walk, since node pointers are kept from one step to the next. A
// map has no positions of its own: an index here counts nodes in FindFirst and Next order, so
// reaching a later page means stepping over every node before it.
void ViewWriteMap(DebugReply& reply, CDS_Map* map, int32_t start) {
    DsLockScope lock;
    const int32_t size = map->Size();
    int32_t from = start;
    const int32_t count = ViewPageCount(size, from);
    reply.WriteU32(static_cast<uint32_t>(size));
    reply.WriteU32(static_cast<uint32_t>(count));
    DsMapNode* node = map->FindFirst();
    for (int32_t i = 0; i < from && node != nullptr; ++i) node = map->Next(node);
    for (int32_t i = 0; i < count; ++i) {
        if (node == nullptr) {
            g_RunnerConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", size, from, count);
            continue;
        }
        Debug_WriteValue(reply, &node->key);
        Debug_WriteValue(reply, &node->value);
        node = map->Next(node);
    }
}

void ViewWriteContainer(DebugReply& reply, uint32_t kind, int32_t id, int32_t start) {
    switch (kind) {
        case kViewList: {
            CDS_List* list = g_DsLists.Get(id);
            if (list == nullptr) break;
            ViewWritePage(reply, list->Size(), start, [&](int32_t i) { Debug_WriteValue(reply, &list->items[i]); });
            return;
        }
        case kViewMap: {
            CDS_Map* map = g_DsMaps.Get(id);
            if (map == nullptr) break;
            ViewWriteMap(reply, map, start);
            return;
        }
        case kViewStack: {
            CDS_Stack* stack = g_DsStacks.Get(id);
            if (stack == nullptr) break;
            // Position 0 is the top of the stack. With five items, position 0 reads items[4] and
            // position 4 reads items[0].
            ViewWritePage(reply, stack->Size(), start,
                          [&](int32_t i) { Debug_WriteValue(reply, &stack->items[stack->count - 1 - i]); });
            return;
        }
        case kViewQueue: {
            CDS_Queue* queue = g_DsQueues.Get(id);
            if (queue == nullptr) break;
            // Positions count from the head, so 0 is the next item to leave the queue.
            ViewWritePage(reply, queue->Size(), start,
                          [&](int32_t i) { Debug_WriteValue(reply, &queue->items[queue->head + i]); });
            return;
        }
        case kViewPriority: {
            CDS_Priority* priority = g_DsPriorities.Get(id);
            if (priority == nullptr) break;
            // Each entry is the value followed by its priority as a plain double, so a reader must
            // take eight more bytes per entry than for a list.
            ViewWritePage(reply, priority->Size(), start, [&](int32_t i) {
                Debug_WriteValue(reply, &priority->values[i]);
                double raw = 0;
                std::memcpy(&raw, &priority->priorities[i], sizeof raw);
                reply.WriteF64(raw);
            });
            return;
        }
        case kViewGrid: {
            CDS_Grid* grid = g_DsGrids.Get(id);
            if (grid == nullptr) break;
            ViewWriteGrid(reply, grid, start);
            return;
        }
        default:
            return;  // an unknown kind writes nothing more
    }
    // Reached only by the breaks above, for a known kind with no container under the id. The
    // marker takes the place of the size, or of a grid's width, so the reader has to test that
    // word first.
    reply.WriteU32(kViewInvalid);
}

void ViewContainers(DebugReply& reply, DebugRequest& request) {
    const uint32_t count = request.Bounded(request.ReadU32(), kViewContainerEntryBytes);
    // The bounded count is echoed, not the requested one, so it matches the number of records
    // written below.
    reply.WriteU32(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t kind = request.ReadU32();
        const int32_t id = request.ReadS32();
        const int32_t start = request.ReadS32();
        reply.WriteU32(kind);
        reply.WriteU32(static_cast<uint32_t>(id));
        // The echoed start is clamped to 0, but the original is passed on, because a negative
        // start still has to ask for the whole container.
        reply.WriteU32(static_cast<uint32_t>(start < 0 ? 0 : start));
        ViewWriteContainer(reply, kind, id, start);
    }
}

// The old value released and a copy of the new one stored.
void ViewStore(RValue* cell, const RValue* value) {
    RValue_Free(cell);
    RValue_CopyInto(cell, value);
}

bool ViewInRange(int32_t index, int32_t size) { return index >= 0 && index < size; }

// Replaces the value at a position and returns false when the container, the kind or the position
// does not exist. The position mapping in each case must stay the same as in ViewWriteContainer.
// Only grids use the second index, as y.
bool ViewSetEntry(uint32_t kind, int32_t id, int32_t index, int32_t second, const RValue* value) {
    switch (kind) {
        case kViewList: {
            CDS_List* list = g_DsLists.Get(id);
            if (list == nullptr || !ViewInRange(index, list->Size())) return false;
            list->Replace(index, value);
            return true;
        }
        case kViewMap: {
            // Taken before the lookup, so the map, its size and the node found all belong to one
            // locked stretch.
            DsLockScope lock;
            CDS_Map* map = g_DsMaps.Get(id);
            if (map == nullptr || !ViewInRange(index, map->Size())) return false;
            DsMapNode* node = map->FindFirst();
            for (int32_t i = 0; i < index && node != nullptr; ++i) node = map->Next(node);
            if (node == nullptr) return false;
            // Only the value changes; the key stays, so the node keeps its place in the map.
            ViewStore(&node->value, value);
            return true;
        }
        case kViewStack: {
            CDS_Stack* stack = g_DsStacks.Get(id);
            if (stack == nullptr || !ViewInRange(index, stack->Size())) return false;
            ViewStore(&stack->items[stack->count - 1 - index], value);
            return true;
        }
        case kViewQueue: {
            CDS_Queue* queue = g_DsQueues.Get(id);
            if (queue == nullptr || !ViewInRange(index, queue->Size())) return false;
            ViewStore(&queue->items[queue->head + index], value);
            return true;
        }
        case kViewPriority: {
            CDS_Priority* priority = g_DsPriorities.Get(id);
            if (priority == nullptr || !ViewInRange(index, priority->Size())) return false;
            // The priority stored beside the value is left as it was.
            ViewStore(&priority->values[index], value);
            return true;
        }
        case kViewGrid: {
            CDS_Grid* grid = g_DsGrids.Get(id);
            if (grid == nullptr || !grid->Contains(index, second)) return false;
            grid->SetCell(index, second, value);
            return true;
        }
        default:
            return false;
    }
}

void ViewSetContainerEntry(DebugReply& reply, DebugRequest& request) {
    const uint32_t kind = request.ReadU32();
    const int32_t id = request.ReadS32();
    const int32_t index = request.ReadS32();
    const int32_t second = request.ReadS32();
    // Type 1 is followed by a string, any other type by eight bytes holding the bits of a double.
    const uint32_t type = request.ReadU32();
    RValue value{};
    if (type == 1) {
        const std::string text = request.ReadString();
        RValue_InitString(&value, text.c_str());
    } else {
        value.real = 0;
        value.kind = KIND_NUMBER;
        uint64_t bits = request.ReadU64();
        std::memcpy(&value.real, &bits, sizeof bits);
    }
    // A request that ended early stores nothing, so a half-read value never reaches a container.
    // The local value is released on both paths, as ViewStore keeps a copy of its own.
    const bool stored = !request.IsShort() && ViewSetEntry(kind, id, index, second, &value);
    RValue_Free(&value);
    reply.WriteU32(stored ? 1 : 0);
}

void ViewBufferPages(DebugReply& reply, DebugRequest& request) {
    const uint32_t count = request.Bounded(request.ReadU32(), kViewBufferEntryBytes);
    reply.WriteU32(count);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t index = request.ReadS32();
        const uint32_t page = request.ReadU32();
        reply.WriteU32(static_cast<uint32_t>(index));
        const IBuffer* buffer = Buffer_Get(index);
        if (buffer == nullptr) {
            reply.WriteU32(kViewInvalid);
            continue;
        }
        const int64_t size = buffer->m_Size > 0 ? buffer->m_Size : 0;
        // Widened before multiplying, because a large page number times 1,024 does not fit 32
        // bits.
        int64_t offset = static_cast<int64_t>(page) * kViewBufferPageBytes;
        // A page past the end shows the last one.
        if (size <= offset) offset = size > 0 ? ((size - 1) / kViewBufferPageBytes) * kViewBufferPageBytes : 0;
        // With 2,500 bytes, page 1 is offset 1024 and length 1024. Page 9 falls back to offset
        // 2048 with the remaining 452 bytes, and the reply carries the offset really used.
        int64_t length = size - offset;
        if (length > kViewBufferPageBytes) length = kViewBufferPageBytes;
        // Without data the length is 0, but the header fields are still written, so the record
        // keeps its shape.
        if (length < 0 || buffer->m_pData == nullptr) length = 0;
        reply.WriteU32(static_cast<uint32_t>(size));
        reply.WriteU32(static_cast<uint32_t>(buffer->m_Type));
        reply.WriteU32(static_cast<uint32_t>(buffer->m_Alignment));
        reply.WriteU32(static_cast<uint32_t>(buffer->m_Position));
        reply.WriteU32(static_cast<uint32_t>(offset));
        reply.WriteU32(static_cast<uint32_t>(length));
        if (length > 0) reply.WriteBytes(buffer->m_pData + offset, static_cast<size_t>(length));
    }
}

}  // namespace

// True means the command was recognised, not that every entry was found; missing containers and
// buffers are marked inside the reply. For an unknown code nothing is read or written.
bool Debug_WriteView(uint32_t command, DebugReply& reply, DebugRequest& request) {
    switch (command) {
        case kViewContainers:
            ViewContainers(reply, request);
            return true;
        case kViewBufferPage:
            ViewBufferPages(reply, request);
            return true;
        case kViewSetEntry:
            ViewSetContainerEntry(reply, request);
            return true;
        case kViewImages:
            Debug_WriteImages(reply, request);
            return true;
        default:
            return false;
    }
}
