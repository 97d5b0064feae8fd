#include <set>
#include <string>

#include "Files/Code/VM_Opcodes.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/asm/BuiltinTable.h"
#include "tools/gamebuild/asm/CodeChecks.h"

namespace gamebuild::asm_ {

namespace {

std::string Arguments(int32_t count) { return std::to_string(count) + (count == 1 ? " argument" : " arguments"); }

} // namespace

void CheckCalls(Game& game, const CodeModel& model) {
    // The runner's loader finds a name among the scripts first, then the
    // extension functions, then the built-ins (a script hides a built-in).
    std::set<std::string> scripts;
    for (const ScriptEntry& entry : model.scripts)
        if (entry.name) scripts.insert(*entry.name);
    const bool extensions = game.FindChunk("EXTN") != nullptr;
    // A code unit's name is refused with its own message when the code is laid out.
    std::set<std::string> units;
    for (const CodeUnit& unit : model.units) {
        units.insert(unit.name);
        for (const Entry& entry : unit.entries) units.insert(entry.name);
    }
    for (const CodeUnit& unit : model.units) {
        for (const Instruction& in : unit.code) {
            // Raw reference words (.funcref) are written for tests of damaged code.
            if (in.ref != RefKind::Function || in.raw || scripts.count(in.name) != 0 || units.count(in.name) != 0) continue;
            std::optional<int32_t> registered = BuiltinArgCount(in.name);
            if (!registered) {
                if (extensions) continue;
                in.line.Fail("no built-in function or script is named '" + in.name + "'");
            }
            // The registered count is the number of arguments the runner
            // hands the routine, undefined for those a call leaves out; many
            // routines take fewer or read further ones (layer_create,
            // room_get_info), so another count is only probably a mistake.
            // Compiled code's own functions take what its constructs need.
            if (vm::OpcodeOf(in.word) != vm::OP_CALL || *registered == -1 || in.name.rfind("@@", 0) == 0) continue;
            const int32_t passed = vm::CallArgCountOf(in.word);
            if (passed != *registered) {
                game.Warn(in.line.file + ":" + std::to_string(in.line.number) + ": warning: built-in '" + in.name +
                          "' is registered with " + Arguments(*registered) + ", the call passes " +
                          std::to_string(passed));
            }
        }
    }
}

} // namespace gamebuild::asm_
