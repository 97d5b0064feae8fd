// Try blocks run by the VM: hand-assembled code calling the try built-ins,
// with a recording built-in that shows the order in which the code ran.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Code/ZZQXNException.h"
#include "Platform/MemoryManager.h"
#include "tests/unit/objmodel/ObjModelTestSupport.h"

namespace {

std::vector<double> g_record;
CCode* g_inner = nullptr;  // the code "test_run_inner" runs

void F_Record(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc > 0) g_record.push_back(RValue_ToReal(&args[0]));
}

// Runs g_inner as a nested VM entry, then records 100 (its own later work).
void F_RunInner(RValue&, CInstance* self, CInstance* other, int, RValue*) {
    VM_ExecuteCode(g_inner, self, other, nullptr, nullptr, 0, nullptr);
    g_record.push_back(100);
}

// A native routine that raises the script exception 77.
void F_NativeThrow(RValue&, CInstance*, CInstance*, int, RValue*) {
    RValue value;
    RValue_InitReal(&value, 77);
    throw ZZQXNException(&value);
}

int32_t Id(const char* name) {
    for (int32_t i = 0; i < Builtin_Count(); ++i) {
        BuiltinFunctionEntry* e = Builtin_Entry(i);
        if (e && std::strcmp(e->name, name) == 0) return i;
    }
    BuiltinRoutine routine = F_NativeThrow;
    if (std::strcmp(name, "test_record") == 0) routine = F_Record;
    if (std::strcmp(name, "test_run_inner") == 0) routine = F_RunInner;
    Builtin_Register(name, routine, -1);
    return Builtin_Count() - 1;
}

// A tiny assembler: instructions, labels resolved at the end.
class Asm {
public:
    void PushInt(int32_t v) {
        words.push_back((uint32_t(vm::OP_PUSH) << 24) | (uint32_t(vm::TYPE_INT32) << 16));
        words.push_back(uint32_t(v));
        words.push_back((uint32_t(vm::OP_CONV) << 24) | (uint32_t(vm::TYPE_VARIABLE) << 20) |
                        (uint32_t(vm::TYPE_INT32) << 16));
    }
    // Pushes a label's byte position (resolved later) as a value.
    void PushLabel(const std::string& label) {
        words.push_back((uint32_t(vm::OP_PUSH) << 24) | (uint32_t(vm::TYPE_INT32) << 16));
        fixups.push_back({words.size(), label});
        words.push_back(0);
        words.push_back((uint32_t(vm::OP_CONV) << 24) | (uint32_t(vm::TYPE_VARIABLE) << 20) |
                        (uint32_t(vm::TYPE_INT32) << 16));
    }
    void Call(const char* name, int argc) {
        words.push_back((uint32_t(vm::OP_CALL) << 24) | (uint32_t(vm::TYPE_INT32) << 16) | uint32_t(argc));
        words.push_back(uint32_t(Id(name)));
    }
    void Popz() { words.push_back((uint32_t(vm::OP_POPZ) << 24) | (uint32_t(vm::TYPE_VARIABLE) << 16)); }
    void CallDrop(const char* name, int argc) {
        Call(name, argc);
        Popz();
    }
    void Record(int32_t v) {
        PushInt(v);
        CallDrop("test_record", 1);
    }
    void Hook(const std::string& catchLabel, const std::string& finallyLabel) {
        if (finallyLabel.empty()) PushInt(-1);
        else PushLabel(finallyLabel);
        if (catchLabel.empty()) PushInt(-1);
        else PushLabel(catchLabel);
        CallDrop("@@try_hook@@", 2);
    }
    void Throw(int32_t v) {
        PushInt(v);
        CallDrop("@@throw@@", 1);
    }
    void Branch(const std::string& label) {
        branches.push_back({words.size(), label});
        words.push_back(uint32_t(vm::OP_B) << 24);
    }
    void Label(const std::string& name) { labels.push_back({name, words.size()}); }
    void Exit() { words.push_back((uint32_t(vm::OP_EXIT) << 24) | (uint32_t(vm::TYPE_INT16) << 16)); }

    // A code unit owning a copy of the finished words.
    CCode* Build() {
        Exit();
        for (auto& f : fixups) words[f.first] = uint32_t(At(f.second) * 4);
        for (auto& b : branches)
            words[b.first] |= uint32_t(int32_t(At(b.second)) - int32_t(b.first)) & vm::BRANCH_OFFSET_MASK;
        auto* copy = static_cast<uint32_t*>(MemoryManager::Alloc(words.size() * 4, __FILE__, __LINE__, false));
        std::memcpy(copy, words.data(), words.size() * 4);
        auto* code = new CCode(0x7FFFFFF, 0);
        code->codeBuffer = new VMBuffer(copy, int32_t(words.size() * 4), 1, 0, true);
        code->name = "test_code";
        code->locals = 1;
        return code;
    }

private:
    size_t At(const std::string& name) {
        for (auto& l : labels)
            if (l.first == name) return l.second;
        ADD_FAILURE() << "no label " << name;
        return 0;
    }
    std::vector<uint32_t> words;
    std::vector<std::pair<size_t, std::string>> fixups, branches;
    std::vector<std::pair<std::string, size_t>> labels;
};

std::vector<double> RunCode(CCode* code) {
    g_record.clear();
    VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    delete code;
    JS_ResetThrowState();
    return g_record;
}

using Trace = std::vector<double>;

// try { record 1; throw 42; record 2 } catch (e) { record e } record 7
TEST(TryBlocks, CatchInTheSameFunction) {
    Asm a;
    a.Hook("catch", "");
    a.Record(1);
    a.Throw(42);
    a.Record(2);
    a.CallDrop("@@try_unhook@@", 0);
    a.Branch("end");
    a.Label("catch");
    a.CallDrop("test_record", 1);  // the thrown value lies on the stack
    a.CallDrop("@@finish_catch@@", 0);
    a.CallDrop("@@try_unhook@@", 0);
    a.Label("end");
    a.Record(7);
    EXPECT_EQ(RunCode(a.Build()), (Trace{1, 42, 7}));
    EXPECT_FALSE(g_JSThrow.inFlight);
}

// try { try { record 1; throw 5 } finally { record 9 } } catch (e) { record e }
TEST(TryBlocks, FinallyPassesTheThrowOutward) {
    Asm a;
    a.Hook("outerCatch", "");
    a.Hook("", "finally");
    a.Record(1);
    a.Throw(5);
    a.Label("finally");
    a.Popz();  // the thrown value pushed at the resume
    a.CallDrop("@@try_unhook@@", 0);
    a.Record(9);
    a.CallDrop("@@finish_finally@@", 0);
    a.Record(3);  // not reached: the throw goes on
    a.CallDrop("@@try_unhook@@", 0);
    a.Branch("end");
    a.Label("outerCatch");
    a.CallDrop("test_record", 1);
    a.CallDrop("@@finish_catch@@", 0);
    a.CallDrop("@@try_unhook@@", 0);
    a.Label("end");
    a.Record(8);
    EXPECT_EQ(RunCode(a.Build()), (Trace{1, 9, 5, 8}));
}

// A throw inside a finally block replaces the value in flight.
TEST(TryBlocks, ThrowDuringFinallyReplacesTheValue) {
    Asm a;
    a.Hook("outerCatch", "");
    a.Hook("", "finally");
    a.Throw(5);
    a.Label("finally");
    a.Popz();
    a.CallDrop("@@try_unhook@@", 0);
    a.Throw(6);
    a.CallDrop("@@finish_finally@@", 0);
    a.Label("outerCatch");
    a.CallDrop("test_record", 1);
    a.CallDrop("@@finish_catch@@", 0);
    a.CallDrop("@@try_unhook@@", 0);
    EXPECT_EQ(RunCode(a.Build()), (Trace{6}));
    EXPECT_FALSE(g_JSThrow.inFlight);
}

// A finally without a throw in flight falls through.
TEST(TryBlocks, FinallyWithoutThrowFallsThrough) {
    Asm a;
    a.Hook("", "finally");
    a.Record(1);
    a.CallDrop("@@try_unhook@@", 0);
    a.Label("finally");
    a.CallDrop("@@finish_finally@@", 0);
    a.Record(2);
    EXPECT_EQ(RunCode(a.Build()), (Trace{1, 2}));
}

// The throw happens in code that a built-in runs (a nested VM entry): the
// built-in finishes its own work before the catch block runs.
TEST(TryBlocks, ThrowCrossesABuiltinCall) {
    Asm inner;
    inner.Record(1);
    inner.Throw(33);
    inner.Record(2);
    g_inner = inner.Build();
    Asm a;
    a.Hook("catch", "");
    a.CallDrop("test_run_inner", 0);
    a.Record(3);
    a.CallDrop("@@try_unhook@@", 0);
    a.Branch("end");
    a.Label("catch");
    a.CallDrop("test_record", 1);
    a.CallDrop("@@finish_catch@@", 0);
    a.CallDrop("@@try_unhook@@", 0);
    a.Label("end");
    a.Record(4);
    EXPECT_EQ(RunCode(a.Build()), (Trace{1, 100, 33, 4}));
    delete g_inner;
}

// A native exception raised by a built-in is caught by the VM loop.
TEST(TryBlocks, NativeExceptionIsCaught) {
    Asm a;
    a.Hook("catch", "");
    a.CallDrop("test_native_throw", 0);
    a.Record(2);
    a.Label("catch");
    a.CallDrop("test_record", 1);
    a.CallDrop("@@finish_catch@@", 0);
    a.CallDrop("@@try_unhook@@", 0);
    EXPECT_EQ(RunCode(a.Build()), (Trace{77}));
}

// Without a try block the native exception leaves the VM with its value,
// and the try records of the code are freed on the way (ASan sees leaks).
TEST(TryBlocks, UncaughtNativeExceptionLeavesTheVM) {
    Asm a;
    a.Hook("", "");  // a record with neither catch nor finally takes nothing
    a.CallDrop("test_native_throw", 0);
    CCode* code = a.Build();
    g_record.clear();
    try {
        VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ZZQXNException& e) {
        EXPECT_EQ(RValue_ToReal(&e.value), 77);
    }
    delete code;
    JS_ResetThrowState();
}

// A try block left open when its code ends is freed with the frame; the
// hook outside any VM code does nothing.
TEST(TryBlocks, OpenRecordsAndHookOutsideCode) {
    Asm a;
    a.Hook("catch", "");
    a.Record(1);
    a.Label("catch");
    EXPECT_EQ(RunCode(a.Build()), (Trace{1}));
    objmodel_test::Value r, args[2];
    RValue_InitReal(&args[0].v, 0);
    RValue_InitReal(&args[1].v, -1);
    objmodel_test::Call("@@try_hook@@", &r, 2, &args[0].v);
    objmodel_test::Call("@@try_unhook@@", &r, 0, nullptr);
}

}  // namespace
