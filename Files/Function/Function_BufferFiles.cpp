// Buffer built-ins that save and load files, at once or asynchronously.
#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Function/Function_Buffer.h"

namespace {

// The saves answer as they always have (0, or nothing), so a file that could
// not be written, a refused name among them, is told on the console.
void SaveOrReport(IBuffer* buffer, const char* name, int offset, int size, const char* builtin) {
    // A null name becomes an empty string only for the message; Save gets the pointer as it came.
    if (!buffer->Save(name, offset, size))
        g_RunnerConsole->Output("ERROR!!! :: Failed to save file: %s for %s()\n", name != nullptr ? name : "", builtin);
}

}  // namespace

void F_BufferSave(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Set before any check, so a wrong argument count, a bad buffer and a failed write all answer
    // 0, the same as a successful save.
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 2)) return;
    if (IBuffer* buffer = BufferArg(args, 0)) SaveOrReport(buffer, Arg_GetString(args, 1), 0, -1, "buffer_save");
}

// The result is not written here, even on failure. Offset and size go to Save as the script gave
// them, where buffer_save passes 0 and -1.
void F_BufferSaveExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 4)) return;
    if (IBuffer* buffer = BufferArg(args, 0))
        SaveOrReport(buffer, Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), "buffer_save_ext");
}

void F_BufferLoad(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1)) return;
    const char* name = Arg_GetString(args, 0);
    // It starts with no bytes and the growing type, because the length of the file is not known
    // yet. Until Buffer_Adopt takes it, this function owns it.
    auto* buffer = new Buffer_Standard(0, BUFFER_GROW, 1);
    if (!buffer->Load(name, 0, -1, 0)) {
        // Not adopted yet, so no handle refers to the buffer and it has to be deleted here. The
        // result stays -1.
        delete buffer;
        g_RunnerConsole->Output("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name != nullptr ? name : "");
        return;
    }
    // From the adoption on, the buffer is reached through its handle and must not be deleted here.
    Buffer_SetHandleResult(result, Buffer_Adopt(buffer));
}

// What Load returns is dropped, so unlike buffer_load this form prints no message of its own when
// the file can't be read.
void F_BufferLoadExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 3)) return;
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->Load(Arg_GetString(args, 1), 0, -1, Arg_GetInt32(args, 2));
}

// Arguments 2 and 3 take the places that the other two loads fill with 0 and -1.
void F_BufferLoadPartial(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 5)) return;
    if (IBuffer* buffer = BufferArg(args, 0))
        buffer->Load(Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
}

void F_BufferSaveAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 4)) return;
    const int32_t slot = BufferSlotArg(args, 0);
    // The queue is given the slot number, not a buffer pointer. Its return value replaces the -1
    // that marks a wrong argument count.
    RValue_InitReal(&result, AsyncSave_Queue(slot, Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                                             nullptr, nullptr, nullptr, true, nullptr));
}

void F_BufferLoadAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 4)) return;
    const int32_t slot = BufferSlotArg(args, 0);
    RValue_InitReal(&result, AsyncLoad_Queue(slot, Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                                             nullptr, nullptr, nullptr, true, nullptr));
}

void F_BufferAsyncGroupBegin(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    AsyncGroup_Begin(Arg_GetString(args, 0));
}

void F_BufferAsyncGroupEnd(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 0)) return;
    RValue_InitReal(&result, AsyncGroup_End());
}

void F_BufferAsyncGroupOption(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 2)) return;
    // The value goes on by address and unconverted, so it keeps the type the script gave it.
    RValue_InitReal(&result, AsyncGroup_SetOption(Arg_GetString(args, 0), &args[1]));
}
