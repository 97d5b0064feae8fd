// Single-item access to one- and two-dimensional arrays for scripts and
// compiled code, over the runtime's element access, with each built-in's own
// argument checks and messages. The first argument may be a reference (a ptr
// to the variable), which is how compiled code passes a variable.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_Array.h"
#include "Files/Function/Function_ArraySupport.h"

namespace {
RValue* Followed(RValue* arg) {
    if (RValue_IsPtr(arg) && arg->ptr) return static_cast<RValue*>(arg->ptr);
    return arg;
}

// Reports the failed access just made with the built-in's message; true when
// there was one.
bool ReportIndexError(const char* format) {
    if (!ArrayIndexError.set) return false;
    ArrayIndexErrorRecord failed = ArrayIndexError;
    ArrayIndexError.set = false;
    RuntimeError_Report(format, failed.index, failed.length);
    return true;
}

bool HoldsRecord(const RValue* v) { return RValue_IsArray(v) && v->arr != nullptr; }

// The element access with an index a script gave, which always names an
// element (the most negative index too, see Array_ElementIndex).
bool AccessElement(RValue* out, RValue* target, CInstance* self, int32_t index, bool forWrite, bool grow) {
    bool got = Array_AccessElement(out, target, self, Array_ElementIndex(index), forWrite, grow);
    ArrayIndexError_NameGiven(index);
    return got;
}

void WriteItem(RValue* target, const RValue* value, CInstance* self, int32_t index, const char* indexMessage) {
    ArrayIndexError.set = false;
    Array_WriteSlot(target, value, self, index);
    ReportIndexError(indexMessage);
}

struct SetMessages {
    const char* count;
    const char* notArray;
    const char* index;
};

// array_set and array_set_pre: true when the call may write. array_set
// chooses its message by the argument as passed, array_set_pre by the value
// it refers to.
bool SetArgumentsAccepted(int argc, RValue* args, const SetMessages& messages, bool judgeByArgument) {
    RValue* target = Followed(&args[0]);
    if (argc == 3 && HoldsRecord(target)) return true;
    bool isArray = RValue_IsArray(judgeByArgument ? &args[0] : target);
    RuntimeError_Report("%s", isArray ? messages.count : messages.notArray);
    return false;
}

struct Messages2D {
    const char* count;
    const char* notArray;
    const char* rowNotArray;
    const char* index;
};

// The checks of the two-dimensional forms; the target when the call may go on.
RValue* Target2D(int argc, RValue* args, int wantedCount, const Messages2D& messages, bool countWhateverTheTarget) {
    RValue* target = argc > 0 ? Followed(&args[0]) : nullptr;
    if (argc != wantedCount) {
        bool isArray = target && RValue_IsArray(target);
        RuntimeError_Report("%s", (countWhateverTheTarget || isArray) ? messages.count : messages.notArray);
        return nullptr;
    }
    if (!RValue_IsArray(target)) {
        RuntimeError_Report("%s", messages.notArray);
        return nullptr;
    }
    if (!target->arr) {
        if (!countWhateverTheTarget) RuntimeError_Report("%s", messages.count);
        return nullptr;
    }
    return target;
}

// The row of a setter by reference: the outer array grows and a row that is
// not an array becomes a new empty one, with copy on write for the outer
// array's owner. Null (reported) when that fails.
RValue* RowForWrite(RValue* target, CInstance* self, int32_t row, const Messages2D& messages) {
    RValue slot;
    RValue_InitUndefined(&slot);
    bool got;
    {
        ArrayOwnerScope owner(target->arr->owner);
        ArrayIndexError.set = false;
        got = AccessElement(&slot, target, self, row, true, true);
    }
    if (!got) {
        ReportIndexError(messages.index);
        return nullptr;
    }
    RValue* rowValue = RValue_IsPtr(&slot) ? static_cast<RValue*>(slot.ptr) : nullptr;
    if (!rowValue || !HoldsRecord(rowValue)) {
        RuntimeError_Report("%s", messages.rowNotArray);
        return nullptr;
    }
    return rowValue;
}

enum class SetResult { None, Value, Old };

void Set2D(RValue& result, CInstance* self, int argc, RValue* args, const Messages2D& messages, SetResult kind) {
    RValue* target = Target2D(argc, args, 4, messages, kind == SetResult::None);
    if (!target) return;
    int32_t row = Arg_GetInt32(args, 1);
    int32_t column = Arg_GetInt32(args, 2);
    RValue* rowValue = RowForWrite(target, self, row, messages);
    if (!rowValue) return;
    bool oldMissing = false;
    if (kind == SetResult::Old) {
        ArrayIndexError.set = false;
        AccessElement(&result, rowValue, self, column, false, false);
        oldMissing = ArrayIndexError.set;
        ArrayIndexError.set = false;
        if (oldMissing) {
            // Remember the failed read; the write goes first.
            ArrayIndexErrorRecord failed{true, column, rowValue->arr->length};
            Array_WriteSlot(rowValue, &args[3], self, column);
            ArrayIndexError = failed;
            ReportIndexError(messages.index);
            return;
        }
    }
    if (kind == SetResult::Value) RValue_CopyInto(&result, &args[3]);
    WriteItem(rowValue, &args[3], self, column, messages.index);
}

constexpr Messages2D SET_2D = {"array_set_2d :: takes 4 arguments", "array_set_2d :: argument 0 is not an array",
                               "array_set_2D :: first referenced entry is not an array",
                               "array_set_2d :: variable Index [%d] out of range [%d]"};
constexpr Messages2D SET_2D_PRE = {"array_set_2d_pre :: takes 4 arguments",
                                   "array_set_2d_pre :: argument 0 is not an array",
                                   "array_set_2D_pre :: first referenced entry is not an array",
                                   "array_set_2d_pre :: variable Index [%d] out of range [%d]"};
constexpr Messages2D SET_2D_POST = {"array_set_2d_post :: takes 4 arguments",
                                    "array_set_2d_post :: argument 0 is not an array",
                                    "array_set_2D_post :: first referenced entry is not an array",
                                    "array_set_2d_post :: variable Index [%d] out of range [%d]"};
constexpr Messages2D GET_2D = {"array_get_2D :: takes 3 arguments", "array_get_2D :: argument 0 is not an array",
                               "array_get_2D :: first referenced entry is not an array",
                               "array_get_2d :: variable Index [%d] out of range [%d]"};
}  // namespace

void F_ArrayGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValue* target = Followed(&args[0]);
    if (!RValue_IsArray(target)) {
        RuntimeError_Report("array_get :: argument 0 is not an array %d(%08x)", target->kind, target->kind);
        return;
    }
    if (!target->arr) {
        RuntimeError_Report("array_get :: takes 2 arguments");
        return;
    }
    int32_t index = Arg_GetInt32(args, 1);
    bool asReference = argc >= 3 && Arg_GetBool(args, 2);
    ArrayIndexError.set = false;
    AccessElement(&result, target, self, index, asReference, false);
    ReportIndexError("array_get :: Index [%d] out of range [%d]");
}

void F_ArraySet(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    static constexpr SetMessages messages{"array_set :: takes 3 arguments", "array_set :: argument 0 is not an array",
                                          "array_set :: variable Index [%d] out of range [%d]"};
    if (!SetArgumentsAccepted(argc, args, messages, true)) return;
    WriteItem(Followed(&args[0]), &args[2], self, Arg_GetInt32(args, 1), messages.index);
}

void F_ArraySetPre(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    static constexpr SetMessages messages{"array_set_pre :: takes 3 arguments",
                                          "array_set_pre :: argument 0 is not an array",
                                          "array_set_pre :: variable Index [%d] out of range [%d]"};
    if (!SetArgumentsAccepted(argc, args, messages, false)) return;
    int32_t index = Arg_GetInt32(args, 1);
    RValue_CopyInto(&result, &args[2]);
    WriteItem(Followed(&args[0]), &args[2], self, index, messages.index);
}

// The old item must exist: a read past the end reports and writes nothing.
void F_ArraySetPost(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue* target = Followed(&args[0]);
    int32_t index = Arg_GetInt32(args, 1);
    ArrayIndexError.set = false;
    AccessElement(&result, target, self, index, false, false);
    if (ReportIndexError("array_set_post :: variable Index [%d] out of range [%d]")) return;
    if (!HoldsRecord(target)) return;
    WriteItem(target, &args[2], self, index, "array_set_post :: variable Index [%d] out of range [%d]");
}

void F_ArraySetOwner(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CurrentArrayOwner = Arg_GetInt64(args, 0);
}

void F_ArrayGet2D(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValue* target = Target2D(argc, args, 3, GET_2D, false);
    if (!target) return;
    int32_t row = Arg_GetInt32(args, 1);
    int32_t column = Arg_GetInt32(args, 2);
    RValue rowValue;
    RValue_InitUndefined(&rowValue);
    {
        ArrayOwnerScope owner(target->arr->owner);
        ArrayIndexError.set = false;
        AccessElement(&rowValue, target, self, row, false, false);
    }
    if (ReportIndexError(GET_2D.index)) {
        RValue_Free(&rowValue);
        return;
    }
    if (!HoldsRecord(&rowValue)) {
        RValue_Free(&rowValue);
        RuntimeError_Report("%s", GET_2D.rowNotArray);
        return;
    }
    ArrayIndexError.set = false;
    AccessElement(&result, &rowValue, self, column, false, false);
    RValue_Free(&rowValue);
    ReportIndexError(GET_2D.index);
}

void F_ArraySet2D(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Set2D(result, self, argc, args, SET_2D, SetResult::None);
}
void F_ArraySet2DPre(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Set2D(result, self, argc, args, SET_2D_PRE, SetResult::Value);
}
void F_ArraySet2DPost(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Set2D(result, self, argc, args, SET_2D_POST, SetResult::Old);
}
