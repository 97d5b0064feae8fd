#pragma once
// A tiny assembler for hand-made VM code in the object-model tests:
// instructions appended in order, labels resolved when the code is built.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Opcodes.h"
#include "Platform/MemoryManager.h"

namespace objmodel_test {

// The id of a built-in by name; a test routine is registered on first use.
inline int32_t BuiltinId(const char* name, BuiltinRoutine routine = nullptr) {
    for (int32_t i = 0; i < Builtin_Count(); ++i) {
        BuiltinFunctionEntry* e = Builtin_Entry(i);
        if (e && std::strcmp(e->name, name) == 0) return i;
    }
    if (routine == nullptr) ADD_FAILURE() << "no built-in " << name;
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
        words.push_back(uint32_t(BuiltinId(name)));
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
    // A with-block over a scope code: pushenv jumps to the matching popenv
    // when nothing is iterated, popenv back to the body for the next one.
    void PushEnv(int32_t scope, const std::string& popLabel) {
        words.push_back((uint32_t(vm::OP_PUSH) << 24) | (uint32_t(vm::TYPE_INT32) << 16));
        words.push_back(uint32_t(scope));
        branches.push_back({words.size(), popLabel});
        words.push_back(uint32_t(vm::OP_PUSHENV) << 24);
    }
    void PopEnv(const std::string& bodyLabel) {
        branches.push_back({words.size(), bodyLabel});
        words.push_back(uint32_t(vm::OP_POPENV) << 24);
    }
    // The break-out form: its type byte overlaps the offset field, so it has none.
    void PopEnvBreakOut() { words.push_back((uint32_t(vm::OP_POPENV) << 24) | 0xF00000u); }
    // A line-table entry: the statement starting here begins at this
    // code-point position of the source text.
    void Statement(int32_t sourcePos) {
        lines.push_back(int32_t(words.size() * 4));
        lines.push_back(sourcePos);
    }
    void Label(const std::string& name) { labels.push_back({name, words.size()}); }
    void Exit() { words.push_back((uint32_t(vm::OP_EXIT) << 24) | (uint32_t(vm::TYPE_INT16) << 16)); }

    // A code unit owning a copy of the finished words (and of the line
    // table, with the source text, when statements were marked).
    CCode* Build(const char* source = nullptr) {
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
        if (source != nullptr) {
            auto* table = static_cast<uint32_t*>(MemoryManager::Alloc(lines.size() * 4 + 4, __FILE__, __LINE__, false));
            std::memcpy(table, lines.data(), lines.size() * 4);
            code->lineBuffer = new VMBuffer(table, int32_t(lines.size() * 4), 0, 0, true);
            code->source = source;
        }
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
    std::vector<int32_t> lines;
    std::vector<std::pair<size_t, std::string>> fixups, branches;
    std::vector<std::pair<std::string, size_t>> labels;
};

}  // namespace objmodel_test
