#include "Files/Code/Code_CallStack.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/ArrayGrow.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/ErrorContext.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/TextBuffer.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMDebugInfo.h"
#include "Platform/MemoryManager.h"

namespace {

// One frame of the call stack: a running context's own code, or a caller
// recorded in a marker.
struct StackFrame {
    bool isContext;
    const char* codeName;
    VMBuffer* lineTable;
    const char* source;
    int32_t position;
};

// The line-table entry of the frame's position, or null without one. The
// table holds (code position, source character position) pairs.
const DebugLineEntry* EntryOf(const StackFrame& frame) {
    if (frame.lineTable == nullptr || frame.lineTable->words == nullptr) return nullptr;
    const auto* table = reinterpret_cast<const DebugLineEntry*>(frame.lineTable->words);
    return DebugInfo_FindEntry(table, frame.lineTable->size / static_cast<int32_t>(sizeof(DebugLineEntry)),
                               frame.position);
}

// The source line of the frame's position, -1 when it has none.
int32_t LineOf(const StackFrame& frame) {
    const DebugLineEntry* entry = EntryOf(frame);
    return entry != nullptr ? DebugInfo_GetLine(entry, frame.source, nullptr) : -1;
}

// Visits every frame, innermost first; stops when the visitor answers false.
template <class Visit>
void ForEachFrame(Visit visit) {
    for (VMExecFrame* context = g_VMCurrentFrame; context != nullptr; context = context->caller) {
        const CCode* code = context->code;
        if (code == nullptr) return;
        if (!visit(StackFrame{true, code->name, code->lineBuffer, code->source, VM_ExecPos(context)})) return;
        const VMFrameMarker* marker = context->marker;
        for (int32_t depth = 0; depth < context->callDepth && marker != nullptr; ++depth) {
            const CCode* caller = marker->caller.code;
            if (caller == nullptr) break;
            const VMBuffer* buffer = caller->codeBuffer;
            // A caller whose call a built-in entered stands where a native
            // entry's caller would, as a running entry. Either way its line
            // is that of its call, the instruction before the one it resumes at.
            bool byBuiltin = marker->byBuiltin != 0;
            int32_t position = 0;
            if (buffer != nullptr && buffer->positions != nullptr) {
                auto next = static_cast<int32_t>(marker->caller.pc - buffer->ops);
                if (next > 0) position = buffer->positions[next - 1];
            }
            if (!visit(StackFrame{byBuiltin, caller->name, caller->lineBuffer, caller->source, position})) return;
            marker = marker->caller.marker;
        }
    }
}

} // namespace

int VM_CollectErrorFrames(ErrorFrameInfo* out, int max) {
    int count = 0;
    ForEachFrame([&](const StackFrame& frame) {
        if (count < max) {
            int32_t line = LineOf(frame);
            ErrorFrameInfo& info = out[count];
            info.isContext = frame.isContext;
            info.hasDebugInfo = frame.lineTable != nullptr;
            info.scriptName = nullptr;
            info.codeName = frame.codeName;
            info.line = line < 0 ? 0 : line;
            info.sourceLine[0] = '\0';
            if (info.hasDebugInfo) {
                std::snprintf(info.sourceLine, sizeof info.sourceLine, "%s",
                              DebugInfo_GetSourceLine(EntryOf(frame), frame.source));
            }
        }
        ++count;
        return true;
    });
    return count;
}

char* VM_GetCallstackText() {
    TextBuffer text;
    if (g_VMCurrentFrame == nullptr) {
        text.Append("allocated_outside_vm:-1");
    } else {
        ForEachFrame([&](const StackFrame& frame) {
            text.Append(frame.codeName != nullptr ? frame.codeName : "");
            text.Append(":");
            text.AppendInt(LineOf(frame));
            text.Append("\n");
            return true;
        });
    }
    size_t length = std::strlen(text.Text());
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    if (copy != nullptr) std::memcpy(copy, text.Text(), length + 1);
    return copy;
}

void F_DebugGetCallstack(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t limit = argc >= 1 ? Arg_GetInt32(args, 0) : 100;
    int32_t total = 0;
    ForEachFrame([&](const StackFrame&) {
        ++total;
        return true;
    });
    int32_t shown = limit < 1 ? 0 : (total < limit ? total : limit);
    RValueArray* array = Array_Create();
    RValue_Free(&result);
    RValue_InitArray(&result, array);
    if (array == nullptr || !Array_GrowTo(array, shown + 1)) return;
    int32_t i = 0;
    ForEachFrame([&](const StackFrame& frame) {
        if (i >= shown) return false;
        char text[1024];
        int32_t line = LineOf(frame);
        const char* name = frame.codeName != nullptr ? frame.codeName : "";
        if (frame.lineTable != nullptr) std::snprintf(text, sizeof text, "%s:%d", name, line);
        else std::snprintf(text, sizeof text, "%s", name);
        RValue_InitString(&array->items[i], text);
        ++i;
        return true;
    });
}
