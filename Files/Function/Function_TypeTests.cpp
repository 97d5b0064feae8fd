// The class tests: the class name of a struct (instanceof), and whether a
// value was made by a constructor or one of its descendants (is_instanceof).
#include "Files/Function/CoreLibrary.h"

#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Object_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"

namespace {
constexpr const char* SCRIPT_PREFIX = "qxn_Script_";
constexpr size_t SCRIPT_PREFIX_LENGTH = 11;

bool IsObjectWithObject(const RValue* v) { return RValue_IsObject(v) && v->obj != nullptr; }

// The name a function id stands for: a built-in's registered name, or the
// script's name (by script index from 100000, else by code index).
const char* NameOfFunctionId(int32_t id) {
    if (id == -1) return nullptr;
    int32_t low = id & 0xFFFFFF;
    if (low < Builtin_Count()) {
        BuiltinFunctionEntry* entry = Builtin_Entry(low);
        return entry != nullptr ? entry->name : nullptr;
    }
    if ((id & REFKIND_ASSET_BASE) != 0) return nullptr;
    CScript* script = low >= FUNCTION_ID_SCRIPT_BASE ? Script_Get(low - FUNCTION_ID_SCRIPT_BASE)
                                                     : Script_FindByCodeIndex(low);
    return script != nullptr ? script->name : nullptr;
}

// The name of the constructor argument; null when it names no script or
// built-in (a method wrapping a built-in has none).
const char* ConstructorName(RValue* args) {
    if (RValue_IsObject(&args[1])) {
        if (!IsMethodObject(args[1].obj)) return nullptr;
        CScript* script = AsMethod(args[1].obj)->script;
        return script != nullptr ? script->name : nullptr;
    }
    return NameOfFunctionId(Arg_GetInt32(args, 1));
}

void F_InstanceOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1, 1, "too many arguments to instanceof")) return;
    if (!IsObjectWithObject(&args[0])) return;
    ZZObjectBase* object = args[0].obj;
    const char* word = nullptr;
    switch (object->objectKind) {
    case OBJKIND_STRUCT: break;
    case OBJKIND_INSTANCE: word = "instance"; break;
    case OBJKIND_ACCESSOR: word = "accessor"; break;
    case OBJKIND_METHOD: word = "function"; break;
    case OBJKIND_WEAKREF: word = "weakref"; break;
    default: return;
    }
    if (word == nullptr) {
        const char* name = object->prototype != nullptr ? object->prototype->className : object->className;
        if (name == nullptr) {
            word = object == GlobalObject ? "global" : "<unknown>";
        } else {
            if (std::strncmp(name, SCRIPT_PREFIX, SCRIPT_PREFIX_LENGTH) == 0) name += SCRIPT_PREFIX_LENGTH;
            word = std::strncmp(name, "___struct___", 12) == 0 ? "struct" : name;
        }
    }
    RValue_AssignString(&result, word);
}

void F_IsInstanceOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_Free(&result);
    RValue_InitBool(&result, false);
    if (argc < 2) return;
    const char* name = ConstructorName(args);
    if (name == nullptr || !IsObjectWithObject(&args[0])) return;
    ZZObjectBase* object = args[0].obj;
    const char* word = nullptr;
    switch (object->objectKind) {
    case OBJKIND_STRUCT:
        for (ZZObjectBase* p = object->prototype; p != nullptr; p = p->prototype) {
            if (p->className != nullptr && std::strcmp(p->className, name) == 0) {
                result.real = 1.0;
                return;
            }
        }
        return;
    case OBJKIND_INSTANCE: {
        CObject* definition = reinterpret_cast<CInstance*>(object)->i_object;
        word = definition != nullptr ? definition->m_pName : nullptr;
        break;
    }
    case OBJKIND_ACCESSOR: word = "accessor"; break;
    case OBJKIND_METHOD: word = "function"; break;
    case OBJKIND_WEAKREF: word = "weakref"; break;
    default: return;
    }
    if (word != nullptr && std::strcmp(word, name) == 0) result.real = 1.0;
}

constexpr BuiltinTableEntry TYPE_TEST_BUILTINS[] = {
    {"instanceof", F_InstanceOf, 1},
    {"is_instanceof", F_IsInstanceOf, 2},
};
}  // namespace

void TypeTests_RegisterBuiltins() { Builtin_RegisterTable(TYPE_TEST_BUILTINS); }
