#pragma once
// Source lines of code positions (for error reports, call stacks and the
// debugger) and the breakpoint table: arming writes its words into the code
// and gives its instructions the breakpoint handler (VMDebugPatch.h).
#include <cstdint>

struct SharedString;

// One line-table entry: the code byte position where a statement begins and
// its source position in code points.
struct DebugLineEntry {
    int32_t codePos;
    int32_t sourcePos;
};

// The entry of the last statement starting at or before the position; null
// when the table is absent, empty, or starts after the position.
const DebugLineEntry* DebugInfo_FindEntry(const DebugLineEntry* table, int32_t entryCount, int32_t codePos);
// The line number of the entry's position in the source text, or -1; name
// (when given) receives a memory-manager copy of the "#line" section name, or null.
int32_t DebugInfo_GetLine(const DebugLineEntry* entry, const char* source, char** name);
// The text of the source line holding the entry's position (a buffer of the
// process, valid until the next call); "<unknown source line>" without an entry.
const char* DebugInfo_GetSourceLine(const DebugLineEntry* entry, const char* source);
// Forgets the line indexes built so far (source texts are going away).
void DebugInfo_FreeLineIndexes();

constexpr uint32_t VMDEBUG_BREAKPOINT_WORD = 0xFFFF0000u;
constexpr uint32_t VMDEBUG_STOP_WORD = 0xFF0F0000u;
constexpr int32_t VMDEBUG_BREAKPOINT_SLOTS = 256;

struct BreakpointSlot {
    uint32_t savedWord;
    uint32_t* address;  // all ones when the slot is free
    // The debugger's condition (a u32 size, then the blob), a memory-manager
    // block the slot owns and frees when it is emptied; null without one.
    void* debuggerData;
};

struct BreakpointTable {
    BreakpointSlot slots[VMDEBUG_BREAKPOINT_SLOTS];
    bool suspended;
};
extern BreakpointTable g_BreakpointTable;

// Frees every slot.
void VMDebug_ResetBreakpoints();
// Unless suspended, writes the breakpoint word over every used slot's code word.
void VMDebug_PatchBreakpoints();
// Whether the last VMDebug_PatchBreakpoints armed any breakpoint (it stays
// so while they are disarmed for a stop or a request).
bool VMDebug_BreakpointsArmed();
// Writes every used slot's saved word back.
void VMDebug_UnpatchBreakpoints();
// Takes the breakpoint words out of the code for its lifetime when they are
// in, and puts them back after: code prepared meanwhile is prepared from the
// words they replaced (a breakpoint word is not as long as most).
class VMDebugWordsOut {
public:
    VMDebugWordsOut();
    ~VMDebugWordsOut();
    VMDebugWordsOut(const VMDebugWordsOut&) = delete;
    VMDebugWordsOut& operator=(const VMDebugWordsOut&) = delete;

private:
    bool m_wereIn;
};
// Slots the debugger fills: the last one stays free for good.
constexpr int32_t VMDEBUG_SETTABLE_SLOTS = VMDEBUG_BREAKPOINT_SLOTS - 1;
// True when the address is where an instruction of a loaded code unit
// begins; only such addresses are ever given a breakpoint.
bool VMDebug_IsInstructionAddress(const uint32_t* address);
// Takes the first free slot for the address, saving the word there; an
// address already held keeps its slot, and a full table ignores it.
void VMDebug_SetBreakpoint(uint32_t* address);
// Frees the address's slot, writing its word back when the break word is
// still in place; an address in no slot is ignored.
void VMDebug_RemoveBreakpoint(const uint32_t* address);
// The slot (of those the debugger fills) holding the address, or null.
BreakpointSlot* VMDebug_FindBreakpoint(const uint32_t* address);

// The string table of code a debugger compiled, while it runs: push type 7
// pushes entry `index` of it. The table stays the caller's; null (count 0)
// when no such code runs.
void VMDebug_SetDebuggerStrings(SharedString* const* strings, uint32_t count);
// Entry `index` of that table, null (the empty string) for an index outside
// it; the record stays the table's (a push takes a reference of its own).
SharedString* VMDebug_DebuggerString(uint32_t index);
