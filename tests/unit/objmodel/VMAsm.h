#pragma once
// Code for the object-model tests, run without a game: assembler text laid
// out by the game-file builder, with calls going to built-ins by name.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/VMBuffer.h"
#include "Platform/MemoryManager.h"
#include "tests/support/AssembleCode.h"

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

// A line-table entry: the statement starting at `label` begins at this
// code-point position of the source text.
struct Statement {
    const char* label;
    int32_t sourcePos;
};

// Assembles `text` with an `exit.e` after it. An operand `at:LABEL` stands
// for the byte position of LABEL (where a try block's catch or finally code
// starts, pushed as a value): the code is laid out once to find the labels,
// then again with their positions.
inline AssembledCode AssembleWithPositions(const std::string& text) {
    static const std::regex kPosition(R"(\bat:(\w+))");
    auto assemble = [](const std::string& code) {
        return AssembleCode(code + "\n    exit.e\n",
                            [](const std::string& name) { return static_cast<uint32_t>(BuiltinId(name.c_str())); });
    };
    AssembledCode first = assemble(std::regex_replace(text, kPosition, "0"));
    std::string placed;
    auto from = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), kPosition), end; it != end; ++it) {
        placed.append(from, (*it)[0].first);
        auto label = first.labels.find((*it)[1].str());
        if (label == first.labels.end()) ADD_FAILURE() << "no label " << (*it)[1].str();
        placed += label == first.labels.end() ? "0" : std::to_string(label->second);
        from = (*it)[0].second;
    }
    placed.append(from, text.cend());
    return assemble(placed);
}

// A code unit owning the assembled words (and a line table, with the
// source text, when statements are given).
inline CCode* BuildCode(const std::string& text, const char* source = nullptr,
                        const std::vector<Statement>& statements = {}) {
    AssembledCode assembled = AssembleWithPositions(text);
    const std::vector<uint32_t>& words = assembled.words;
    auto* copy = static_cast<uint32_t*>(MemoryManager::Alloc(words.size() * 4, __FILE__, __LINE__, false));
    std::memcpy(copy, words.data(), words.size() * 4);
    auto* code = new CCode(0x7FFFFFF, 0);
    code->codeBuffer = new VMBuffer(copy, int32_t(words.size() * 4), 1, 0, true);
    code->name = "test_code";
    code->locals = 1;
    if (source != nullptr) {
        std::vector<uint32_t> lines;
        for (const Statement& statement : statements) {
            lines.push_back(assembled.labels.at(statement.label));
            lines.push_back(uint32_t(statement.sourcePos));
        }
        auto* table = static_cast<uint32_t*>(MemoryManager::Alloc(lines.size() * 4 + 4, __FILE__, __LINE__, false));
        std::memcpy(table, lines.data(), lines.size() * 4);
        code->lineBuffer = new VMBuffer(table, int32_t(lines.size() * 4), 0, 0, true);
        code->source = source;
    }
    return code;
}

}  // namespace objmodel_test
