// libFuzzer target: the code of a game file prepared and run. Each loaded
// code unit is prepared (where code that takes items off the stack as other
// types is refused) and, when it cannot run forever or reach outside the
// process, run with errors stopping the code instead of the process. The
// seeds are the games of the end-to-end tests, so mutations land on code
// the compiler's shapes are made of.
#include "Files/Base/Console.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Option/Options.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "QuoxelCommandLine.h"
#include "fuzz/support/FunctionNameGuard.h"
#include "fuzz/support/GamePass.h"
#include "fuzz/support/NoDriverGL.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Built-ins a run may call: they only compute or print (to the silent console).
const char* const kSafeBuiltins[] = {"show_debug_message", "string", "real", "is_string", "is_real", "typeof",
                                     "array_length", "string_length", "@@NewGMLArray@@", "@@NewGMLObject@@"};

bool IsSafeBuiltin(int32_t id) {
    for (const char* name : kSafeBuiltins) {
        if (Builtin_FindId(name) == id) return true;
    }
    return false;
}

// Code that runs to its end: no branch goes back (no loop), no with-block
// (it may repeat), and calls only of the built-ins above (no script can
// recurse, no try block can catch its way back).
bool RunsToItsEnd(const VMBuffer& buffer) {
    for (int32_t number = 0; number < buffer.instructionCount; ++number) {
        uint32_t word = buffer.ops[number].word;
        switch (vm::SlotOf(word)) {
        case vm::SLOT_B:
        case vm::SLOT_BT:
        case vm::SLOT_BF:
            if (vm::BranchOffsetOf(word) <= 0) return false;
            break;
        case vm::SLOT_PUSHENV:
        case vm::SLOT_POPENV: return false;
        case vm::SLOT_CALL: {
            if (vm::Type1Of(word) != vm::TYPE_INT32 || (word & vm::WORD_EXTRA_FLAG) == 0) return false;
            int32_t at = buffer.positions[number] / 4 + 1;
            if (at >= (buffer.size + 3) / 4 || !IsSafeBuiltin(static_cast<int32_t>(buffer.words[at]))) return false;
            break;
        }
        default: break;
        }
    }
    return true;
}

void RunCode() {
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    for (CCode* code = Code_ListHead(); code != nullptr; code = code->next) {
        if (code->codeBuffer == nullptr) continue;
        code->codeBuffer->Prepare();
        if (code->codeBuffer->ops == nullptr || !RunsToItsEnd(*code->codeBuffer)) continue;
        RValue result;
        RValue_InitUndefined(&result);
        try {
            VM_ExecuteCode(code, global, global, &result, nullptr, 0, nullptr);
        } catch (const ZZQXNException&) {
            // A thrown value no code caught: the runner would end the game.
        }
        RValue_Free(&result);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MarkMainThread();
    FuzzGuardFunctionNames();
    // Global scripts run at load whatever they call, drawing built-ins too.
    fuzz_detail::InstallNoDriverGL();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFF0u) return 0;
    BeginPass();
    uint8_t* image = CopyImage(data, size);
    GameFile_Prepass(image, static_cast<uint32_t>(size));
    if (GameFile_ProcessChunks(image, static_cast<uint32_t>(size))) {
        Variable_Global_Init();
        SuppressErrors = true;
        if (Script_Prepare()) RunCode();
        SuppressErrors = false;
    }
    Script_Free();
    ReleasePass();
    return 0;
}
