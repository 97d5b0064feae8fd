/*
 * Maps code positions to source lines and keeps the table of breakpoints set in the code.
 * DebugInfo_FindEntry turns a code byte position into a line-table entry, whose source position is
 * then looked up in a line index that is built on first use and cached until
 * DebugInfo_FreeLineIndexes. Setting a breakpoint only records the address and its word;
 * VMDebug_PatchBreakpoints later writes the breakpoint words into the code. VMDebugPatch_Sync runs
 * whenever slots are emptied or armed, so the prepared instructions' handlers follow the table.
 * The state is global to the process and takes no lock.
 */
#include "Files/Code/VMDebugInfo.h"

#include <cstdint>

#include <cstdlib>
#include <cstring>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VMDebugPatch.h"
#include "Files/Code/VM_Opcodes.h"
#include "Platform/MemoryManager.h"

// Starts zeroed, so its addresses are null rather than FREE_SLOT. VMDebug_SetBreakpoint takes only
// FREE_SLOT entries, so VMDebug_ResetBreakpoints has to run before the first breakpoint can be
// set.
BreakpointTable g_BreakpointTable;

namespace {
struct LineIndexEntry {
    int32_t start;  // code-point index in the text
    int32_t line;
    char* name;     // owned, may be null
};

struct LineIndex {
    const char* text;
    LineIndexEntry* entries;
    int32_t count;
};

LineIndex* g_indexes = nullptr;
int32_t g_indexCount = 0;

// Bytes of the UTF-8 sequence starting with this byte (a terminator or a
// stray continuation byte counts as one).
int32_t SequenceLength(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// Steps over one code point without passing the terminator.
const char* NextCodePoint(const char* p) {
    int32_t n = SequenceLength(static_cast<unsigned char>(*p));
    for (int32_t i = 0; i < n && *p; ++i) ++p;
    return p;
}

// On success the caller owns the name, which is null if its allocation failed; on false neither
// output is written.
bool ReadDirective(const char* p, char** name, int32_t* number) {
    if (std::strncmp(p, "#line ", 6) != 0) return false;
    p += 6;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') ++p;
    size_t length = static_cast<size_t>(p - start);
    while (*p == ' ' || *p == '\t') ++p;
    *number = std::atoi(p);
    *name = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    if (*name) {
        std::memcpy(*name, start, length);
        (*name)[length] = 0;
    }
    return true;
}

LineIndex* BuildIndex(const char* text) {
    int32_t newlines = 0;
    for (const char* p = text; *p; ++p)
        if (*p == '\n') ++newlines;
    // One entry for each newline, plus the first line and the end mark.
    auto* entries = static_cast<LineIndexEntry*>(
        MemoryManager::Alloc(sizeof(LineIndexEntry) * (newlines + 2), __FILE__, __LINE__, true));
    if (!entries) return nullptr;
    entries[0] = LineIndexEntry{0, 1, nullptr};
    int32_t count = 1;
    int32_t line = 1;
    char* current = nullptr;
    int32_t index = 0;
    for (const char* p = text; *p; p = NextCodePoint(p), ++index) {
        if (*p != '\n') continue;
        const char* after = p[1] ? p + 2 : p + 1;
        char* name = nullptr;
        int32_t number;
        if (p[1] && ReadDirective(after, &name, &number)) {
            // The entry below takes line + 1, so with the number 10 the directive's own line is 10
            // and the next one 11.
            line = number - 1;
            current = name;
        }
        // Each entry owns its own copy of the section name, so freeing can go entry by entry
        // without releasing a name twice. After a directive, current moves on to the copy because
        // name is freed.
        char* copy = MemoryManager_StrDup(current);
        entries[count++] = LineIndexEntry{index, line + 1, copy};
        ++line;
        if (name) {
            MemoryManager::Free(name);
            current = copy;
        }
    }
    entries[count++] = LineIndexEntry{index, line, nullptr};
    auto* grown = static_cast<LineIndex*>(
        MemoryManager::ReAlloc(g_indexes, sizeof(LineIndex) * (g_indexCount + 1), __FILE__, __LINE__));
    // The old array is still in place and keeps serving the indexes built before; only the new
    // entries are released.
    if (!grown) {
        for (int32_t i = 0; i < count; ++i) MemoryManager::Free(entries[i].name);
        MemoryManager::Free(entries);
        return nullptr;
    }
    g_indexes = grown;
    g_indexes[g_indexCount] = LineIndex{text, entries, count};
    return &g_indexes[g_indexCount++];
}

// The key is the text's address, not its contents, so the indexes must be dropped before a text is
// freed or changed. The result points into an array that the next build may move.
LineIndex* IndexOf(const char* text) {
    for (int32_t i = 0; i < g_indexCount; ++i)
        if (g_indexes[i].text == text) return &g_indexes[i];
    return BuildIndex(text);
}
}  // namespace

const DebugLineEntry* DebugInfo_FindEntry(const DebugLineEntry* table, int32_t entryCount, int32_t codePos) {
    if (!table || entryCount < 1 || table[0].codePos > codePos) return nullptr;
    int32_t low = 0, high = entryCount - 1;
    while (low < high) {
        // Rounding up keeps the search moving when high is low + 1. With code positions 0, 8, 20
        // and a query of 12, mid is 1 (8 fits), then 2 (20 does not), which leaves entry 1. The
        // table must be sorted by codePos.
        int32_t mid = (low + high + 1) / 2;
        if (table[mid].codePos <= codePos)
            low = mid;
        else
            high = mid - 1;
    }
    return &table[low];
}

int32_t DebugInfo_GetLine(const DebugLineEntry* entry, const char* source, char** name) {
    if (name) *name = nullptr;
    if (!entry || !source) return -1;
    LineIndex* index = IndexOf(source);
    if (!index) return -1;
    int32_t position = entry->sourcePos;
    // The end mark is left out of the search; it only bounds it, so a position equal to the text's
    // length gives -1.
    int32_t low = 0, high = index->count - 2;
    if (high < 0 || position < index->entries[0].start || position >= index->entries[index->count - 1].start) return -1;
    while (low < high) {
        int32_t mid = (low + high + 1) / 2;
        if (index->entries[mid].start <= position)
            low = mid;
        else
            high = mid - 1;
    }
    const LineIndexEntry& found = index->entries[low];
    // The copy is the caller's to free, and outlives the index.
    if (name && found.name) *name = MemoryManager_StrDup(found.name);
    return found.line;
}

const char* DebugInfo_GetSourceLine(const DebugLineEntry* entry, const char* source) {
    static char buffer[256];
    if (!entry || !source) return "<unknown source line>";
    int32_t length = 0;
    for (const char* p = source; *p; p = NextCodePoint(p)) ++length;
    // A position past the end is clamped to the last code point. For an empty text this gives -1,
    // so the loop does not run and the result is an empty string.
    int32_t steps = entry->sourcePos < length - 1 ? entry->sourcePos : length - 1;
    const char* lineStart = source;
    const char* p = source;
    for (int32_t i = 0; i < steps && *p; ++i) {
        if (*p == '\n') lineStart = p + 1;
        p = NextCodePoint(p);
    }
    size_t used = 0;
    for (const char* q = lineStart; *q && *q != '\n';) {
        const char* next = NextCodePoint(q);
        size_t n = static_cast<size_t>(next - q);
        // Stops at a whole code point, leaving the last byte for the terminator.
        if (used + n > 255) break;
        std::memcpy(buffer + used, q, n);
        used += n;
        q = next;
    }
    buffer[used] = 0;
    return buffer;
}

void DebugInfo_FreeLineIndexes() {
    for (int32_t i = 0; i < g_indexCount; ++i) {
        for (int32_t j = 0; j < g_indexes[i].count; ++j) MemoryManager::Free(g_indexes[i].entries[j].name);
        MemoryManager::Free(g_indexes[i].entries);
    }
    MemoryManager::Free(g_indexes);
    g_indexes = nullptr;
    g_indexCount = 0;
}

namespace {
uint32_t* const FREE_SLOT = reinterpret_cast<uint32_t*>(~uintptr_t{0});
}  // namespace

namespace {
// Whether the last arming wrote any breakpoint word.
bool s_breakpointsArmed = false;
// Whether breakpoint words stand in the code now (armed and not taken out
// since).
bool s_breakpointWordsIn = false;
}  // namespace

// Does not write the saved words back: words still standing in live code have to be taken out with
// VMDebug_UnpatchBreakpoints first.
void VMDebug_ResetBreakpoints() {
    for (BreakpointSlot& slot : g_BreakpointTable.slots) {
        if (slot.address != FREE_SLOT) MemoryManager::Free(slot.debuggerData);
        slot = BreakpointSlot{0, FREE_SLOT, nullptr};
    }
    g_BreakpointTable.suspended = false;
    s_breakpointsArmed = false;
    s_breakpointWordsIn = false;
    VMDebugPatch_Sync();
}

void VMDebug_PatchBreakpoints() {
    // Comes before the suspension test, so that suspending also takes the breakpoint handlers out.
    VMDebugPatch_Sync();
    if (g_BreakpointTable.suspended) {
        s_breakpointsArmed = false;
        return;
    }
    bool armed = false;
    for (BreakpointSlot& slot : g_BreakpointTable.slots) {
        if (slot.address && slot.address != FREE_SLOT) {
            *slot.address = VMDEBUG_BREAKPOINT_WORD;
            armed = true;
        }
    }
    s_breakpointsArmed = armed;
    s_breakpointWordsIn = armed;
}

bool VMDebug_BreakpointsArmed() { return s_breakpointsArmed; }

// The handlers and the armed flag stay as they are; the checking loop reads the code afresh and
// then finds the original words.
void VMDebug_UnpatchBreakpoints() {
    for (BreakpointSlot& slot : g_BreakpointTable.slots)
        if (slot.address && slot.address != FREE_SLOT) *slot.address = slot.savedWord;
    s_breakpointWordsIn = false;
}

// Unpatching clears the flag, so a nested object finds no words in and leaves putting them back to
// the outermost one.
VMDebugWordsOut::VMDebugWordsOut() : m_wereIn(s_breakpointWordsIn) {
    if (m_wereIn) VMDebug_UnpatchBreakpoints();
}

VMDebugWordsOut::~VMDebugWordsOut() {
    if (m_wereIn) VMDebug_PatchBreakpoints();
}

bool VMDebug_IsInstructionAddress(const uint32_t* address) {
    // An address between two words names no instruction (and the distance
    // to the code's start would be rounded to one that does).
    if (reinterpret_cast<uintptr_t>(address) % alignof(uint32_t) != 0) return false;
    for (CCode* code = Code_ListHead(); code != nullptr; code = code->next) {
        const VMBuffer* buffer = code->codeBuffer;
        if (buffer == nullptr || buffer->words == nullptr) continue;
        if (address < buffer->words || address >= buffer->words + (buffer->size + 3) / 4) continue;
        // Walked from the start by the words' lengths, so inline data is
        // never mistaken for an instruction.
        const int32_t target = static_cast<int32_t>(address - buffer->words) * 4;
        for (int32_t pos = 0; pos < buffer->size;) {
            if (pos == target) return true;
            // The target lies inside the previous instruction: with 8 bytes at 0, target 4 is
            // passed when pos becomes 8.
            if (pos > target) break;
            pos += static_cast<int32_t>(vm::InstructionLength(buffer->words[pos >> 2]));
        }
    }
    return false;
}

void VMDebug_SetBreakpoint(uint32_t* address) {
    BreakpointSlot* free = nullptr;
    for (int32_t i = 0; i < VMDEBUG_SETTABLE_SLOTS; ++i) {
        BreakpointSlot& slot = g_BreakpointTable.slots[i];
        // The scan goes on past a free slot, because the address may be held further along.
        if (slot.address == address) return;
        if (free == nullptr && slot.address == FREE_SLOT) free = &slot;
    }
    if (free == nullptr) return;
    free->address = address;
    // Must still be the code's own word here, since this is what unpatching restores.
    free->savedWord = *address;
    free->debuggerData = nullptr;
}

void VMDebug_RemoveBreakpoint(const uint32_t* address) {
    for (int32_t i = 0; i < VMDEBUG_SETTABLE_SLOTS; ++i) {
        BreakpointSlot& slot = g_BreakpointTable.slots[i];
        if (slot.address != address) continue;
        // Has to precede emptying the slot, which holds the only copy of the word.
        if (*slot.address == VMDEBUG_BREAKPOINT_WORD) *slot.address = slot.savedWord;
        MemoryManager::Free(slot.debuggerData);
        slot = BreakpointSlot{0, FREE_SLOT, nullptr};
        VMDebugPatch_Sync();
        return;
    }
}

BreakpointSlot* VMDebug_FindBreakpoint(const uint32_t* address) {
    for (int32_t i = 0; i < VMDEBUG_SETTABLE_SLOTS; ++i)
        if (g_BreakpointTable.slots[i].address == address) return &g_BreakpointTable.slots[i];
    return nullptr;
}

namespace {
SharedString* const* s_debuggerStrings = nullptr;
uint32_t s_debuggerStringCount = 0;
}  // namespace

void VMDebug_SetDebuggerStrings(SharedString* const* strings, uint32_t count) {
    s_debuggerStrings = strings;
    // With the count forced to 0 for a null table, the index test in VMDebug_DebuggerString is
    // enough to keep it from being read.
    s_debuggerStringCount = strings != nullptr ? count : 0;
}

SharedString* VMDebug_DebuggerString(uint32_t index) {
    return index < s_debuggerStringCount ? s_debuggerStrings[index] : nullptr;
}
