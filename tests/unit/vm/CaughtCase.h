#pragma once
// Cases that raise a runtime error inside a try block: the script `case`
// runs a body of assembler lines, its catch keeps the error's message in
// global.caught ("nothing caught" when the body ran through), and then it
// copies what a tail of lines pushes into global.after.
#include <string>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_Global.h"
#include "TryHook.h"

inline std::string CaseScript(const std::string& body, const std::string& after) {
    return "[script case locals=4]\n"
           "    b main\n"
           "    push.v stacktop.message\n"
           "    pop.v.v global.caught\n"
           "    call.i @@finish_catch@@ 0\n"
           "    popz.v\n"
           "    call.i @@try_unhook@@ 0\n"
           "    popz.v\n"
           "    b done\n"
           "main:\n"
           "    push.s \"nothing caught\"\n    conv.s.v\n    pop.v.v global.caught\n" +
           std::string(kTryCatchAtFour) +
           body +
           "    call.i @@try_unhook@@ 0\n"
           "    popz.v\n"
           "done:\n" +
           after + "    pop.v.v global.after\n    exit.i\n";
}

// The text a global variable holds, "(none)" or "(no text)" when it holds none.
inline std::string GlobalText(const char* name) {
    RValue* cell = ZZObjectBase::FindOwnSlot(GlobalObject, Variable_FindSlotId(name));
    if (cell == nullptr) return "(none)";
    return RValue_Kind(cell) == KIND_STRING ? SharedString_Text(cell->str) : "(no text)";
}
