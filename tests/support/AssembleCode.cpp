/*
 * Compiles the lines as the only code section of a small game, then flattens the resulting unit
 * into one list of words. References are patched with the caller's ids on the way, and the byte
 * position noted for each instruction afterwards turns labels, which count instructions, into byte
 * offsets.
 */
#include "tests/support/AssembleCode.h"

#include <gtest/gtest.h>

#include "Files/Code/VM_Opcodes.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/SectionRegistry.h"
#include "tools/gamebuild/asm/CodeChecks.h"
#include "tools/gamebuild/asm/CodeModel.h"

AssembledCode AssembleCode(const std::string& lines, const ReferenceIds& idOf) {
    gamebuild::Game game;
    // Code assembled for the VM's tests names their own built-ins and is
    // often wrong on purpose: the builder's checks are not theirs.
    game.State<gamebuild::asm_::CheckSettings>().enabled = false;
    gamebuild::CompileSource("[code test_code]\n" + lines + "\n", "test.game", game);
    // Laying out the game fills in the branch offsets of the unit.
    game.Finish();
    const gamebuild::asm_::CodeUnit& unit = game.State<gamebuild::asm_::CodeModel>().units.at(0);

    AssembledCode out;
    std::vector<uint32_t> positions;
    for (const gamebuild::asm_::Instruction& in : unit.code) {
        positions.push_back(static_cast<uint32_t>(4 * out.words.size()));
        out.words.push_back(in.word);
        if (in.raw) continue;
        size_t extraAt = out.words.size();
        out.words.insert(out.words.end(), in.extra.begin(), in.extra.end());
        if (in.ref == gamebuild::asm_::RefKind::None) continue;
        if (!idOf) {
            ADD_FAILURE() << "no id for '" << in.name << "'";
            continue;
        }
        uint32_t id = idOf(in.name);
        // The first extra word holds the reference. A variable's id replaces only the bits under
        // VARREF_ID_MASK, while a function's id fills the word.
        out.words[extraAt] = in.ref == gamebuild::asm_::RefKind::Variable
                                 ? (in.refFlags & ~vm::VARREF_ID_MASK & ~vm::VARREF_KEPT) | (id & vm::VARREF_ID_MASK)
                                 : id;
    }
    for (const auto& [label, instruction] : unit.labels) {
        // A label after the last instruction gets the end of the code: for instructions of one and
        // two words, positions are 0 and 4, and the end is 12.
        out.labels[label] = instruction < positions.size() ? positions[instruction]
                                                           : static_cast<uint32_t>(4 * out.words.size());
    }
    return out;
}
