// The type tests: what kind a value is, its type name (typeof), the class
// name of a struct (instanceof), and whether a value was made by a
// constructor or one of its descendants (is_instanceof). Their table also
// registers the method built-ins, which sit among them in the id order.
#include "Files/Function/CoreLibrary.h"

#include <cmath>
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StringParse.h"
#include "Files/Function/Function_Method.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Object_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"

namespace {
// Sorts script values by kind and by class. The kind tests look at the first argument and store a
// bool, with the NaN and infinity tests falling back on a numeric read that reports nothing. The
// class tests work on the object behind the value: its object kind selects a fixed word, or its
// prototypes supply class names. For is_instanceof, the constructor argument is first turned into
// a name, from a method object or a function id, and the match is then made on text.
constexpr const char* SCRIPT_PREFIX = "qxn_Script_";
// Must equal the number of characters in the prefix, because it serves both to compare and to
// skip: qxn_Script_Enemy becomes Enemy.
constexpr size_t SCRIPT_PREFIX_LENGTH = 11;

bool IsObjectWithObject(const RValue* v) { return RValue_IsObject(v) && v->obj != nullptr; }

// The name a function id stands for: a built-in's registered name, or the
// script's name (by script index from 100000, else by code index).
const char* NameOfFunctionId(int32_t id) {
    if (id == -1) return nullptr;
    // The low 24 bits carry the index and the bits above them are tags. Id 100007, when not below
    // the built-in count, means script index 7, while a smaller one is looked up as a code index.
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
    // An object that is not a method cannot be a constructor, so the name is null and
    // is_instanceof answers false.
    if (RValue_IsObject(&args[1])) {
        if (!IsMethodObject(args[1].obj)) return nullptr;
        CScriptRef* method = AsMethod(args[1].obj);
        CScript* script = method->script;
        // A method may carry only its compiled routine; the script is then searched for by that
        // routine's address.
        if (script == nullptr && method->routine != nullptr) {
            script = Script_FindByRoutine(reinterpret_cast<void*>(method->routine));
        }
        return script != nullptr ? script->name : nullptr;
    }
    return NameOfFunctionId(Arg_GetInt32(args, 1));
}

// ---- Kind tests: a bool from the argument's kind word alone ----

const RValue* Arg0(int argc, RValue* args) { return Arg_Optional(argc, args, 0); }

void SetBool(RValue& result, bool value) {
    // Initialising only overwrites the value, so anything the result still refers to is released
    // first.
    RValue_Free(&result);
    RValue_InitBool(&result, value);
}

template <uint32_t KindWord>
void F_IsKindWord(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The kind is read without a null test, which relies on Arg_Optional giving a value to look at
    // even when the argument is missing.
    SetBool(result, Arg0(argc, args)->kind == KindWord);
}

void F_IsNumeric(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Bools and handles count as numeric here, though is_real accepts neither. Pointers fall to
    // the default and do not.
    switch (RValue_Kind(Arg0(argc, args))) {
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_BOOL:
    case KIND_REF: SetBool(result, true); break;
    default: SetBool(result, false); break;
    }
}

// Method objects and weak references count as structs; instances do not.
void F_IsStruct(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue* v = Arg0(argc, args);
    SetBool(result, v->kind == KIND_OBJECT && v->obj != nullptr && v->obj->objectKind != OBJKIND_INSTANCE);
}

void F_IsMethod(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue* v = Arg0(argc, args);
    SetBool(result, v->kind == KIND_OBJECT && IsMethodObject(v->obj));
}

void F_IsCallable(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetBool(result, RValue_IsCallable(Arg0(argc, args)));
}

void F_IsHandle(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetBool(result, RValue_IsRef(Arg0(argc, args)));
}

// The argument read as a number without reporting: an unreadable value is
// neither NaN nor infinite. The shown-error mark is left as it was.
double ProbeReal(int argc, RValue* args) {
    // With no argument the 0.0 makes is_infinity answer false.
    if (argc < 1) return 0.0;
    bool occurred = Error_Occurred();
    double value;
    {
        ErrorProbe probe;
        value = Arg_GetReal(args, 0);
    }
    // The inner block ends the probe before the mark is put back, so neither the failed read nor
    // the end of the probe can change what was noted earlier.
    Error_SetOccurred(occurred);
    return value;
}

void F_IsNan(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue* v = Arg0(argc, args);
    switch (RValue_Kind(v)) {
    case KIND_STRING: {
        double number = 0.0;
        // The order matters: the null test guards the text access, and number means something only
        // after a successful parse. "12.5" gives false; "abc" does not parse and gives true.
        SetBool(result, v->str == nullptr || !String_ToNumber(SharedString_Text(v->str), &number) ||
                            std::isnan(number));
        return;
    }
    case KIND_ARRAY:
    case KIND_UNDEFINED:
    case KIND_OBJECT: SetBool(result, true); return;
    // The remaining kinds go through the quiet read. Arrays, undefined and objects were answered
    // above as not being numbers, without a read.
    default: SetBool(result, std::isnan(ProbeReal(argc, args))); return;
    }
}

void F_IsInfinity(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetBool(result, std::isinf(ProbeReal(argc, args)));
}

void F_TypeOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue* v = Arg0(argc, args);
    if (RValue_IsUnset(v)) {
        RuntimeError_Report("typeof : argument is unset");
        return;
    }
    RValue_AssignString(&result, RValue_KindName(v));
}

// ---- Classes ----

void F_InstanceOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1, 1, "too many arguments to instanceof")) return;
    // For anything but a live object the result is left unwritten.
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
        // A struct with a prototype takes its class name from there; its own name is used only
        // when it has none.
        const char* name = object->prototype != nullptr ? object->prototype->className : object->className;
        if (name == nullptr) {
            word = object == GlobalObject ? "global" : "<unknown>";
        } else {
            // The prefix has to go first, since the test for an anonymous struct looks at the
            // start of the name. qxn_Script____struct___12 is cut to ___struct___12, whose first
            // 12 characters match, and gives "struct".
            if (std::strncmp(name, SCRIPT_PREFIX, SCRIPT_PREFIX_LENGTH) == 0) name += SCRIPT_PREFIX_LENGTH;
            word = std::strncmp(name, "___struct___", 12) == 0 ? "struct" : name;
        }
    }
    RValue_AssignString(&result, word);
}

void F_IsInstanceOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_Free(&result);
    // False is stored up front, so each early return below already has its answer.
    RValue_InitBool(&result, false);
    if (argc < 2) return;
    const char* name = ConstructorName(args);
    if (name == nullptr || !IsObjectWithObject(&args[0])) return;
    ZZObjectBase* object = args[0].obj;
    const char* word = nullptr;
    switch (object->objectKind) {
    case OBJKIND_STRUCT:
        // The walk starts at the prototype, so the struct's own className is not considered. A
        // struct built by a constructor that inherits from another matches both names, the nearer
        // one first.
        for (ZZObjectBase* p = object->prototype; p != nullptr; p = p->prototype) {
            // Links without a name are passed over. Full names are compared, with no prefix cut
            // off as instanceof does, so both sides must be in the same form.
            if (p->className != nullptr && std::strcmp(p->className, name) == 0) {
                // The result is already a bool, so changing its number is enough to make it true.
                result.real = 1.0;
                return;
            }
        }
        return;
    case OBJKIND_INSTANCE: {
        CObject* definition = reinterpret_cast<CInstance*>(object)->i_object;
        // Only the name of the instance's own object is compared; no parent objects are walked
        // here.
        word = definition != nullptr ? definition->m_pName : nullptr;
        break;
    }
    case OBJKIND_ACCESSOR: word = "accessor"; break;
    case OBJKIND_METHOD: word = "function"; break;
    case OBJKIND_WEAKREF: word = "weakref"; break;
    default: return;
    }
    // For accessors, methods and weak references this holds only if the constructor's name is
    // exactly that word.
    if (word != nullptr && std::strcmp(word, name) == 0) result.real = 1.0;
}

// The F_IsKindWord rows differ only in the constant they are instantiated with, so another plain
// kind test needs a row here and no new function.
constexpr BuiltinTableEntry TYPE_TEST_BUILTINS[] = {
    {"is_bool", F_IsKindWord<KIND_BOOL>, 1},
    {"is_real", F_IsKindWord<KIND_NUMBER>, 1},
    {"is_numeric", F_IsNumeric, 1},
    {"is_string", F_IsKindWord<KIND_STRING>, 1},
    {"is_array", F_IsKindWord<KIND_ARRAY>, 1},
    {"is_undefined", F_IsKindWord<KIND_UNDEFINED>, 1},
    {"is_int32", F_IsKindWord<KIND_INT32>, 1},
    {"is_int64", F_IsKindWord<KIND_INT64>, 1},
    {"is_ptr", F_IsKindWord<KIND_PTR>, 1},
    {"is_struct", F_IsStruct, 1},
    {"is_callable", F_IsCallable, 1},
    {"is_handle", F_IsHandle, 1},
    {"method", F_Method, 2},
    {"method_get_index", F_MethodGetIndex, 1},
    {"method_get_self", F_MethodGetSelf, 1},
    {"method_call", F_MethodCall, -1},
    {"is_method", F_IsMethod, 1},
    {"is_nan", F_IsNan, 1},
    {"is_infinity", F_IsInfinity, 1},
    {"typeof", F_TypeOf, 1},
    {"instanceof", F_InstanceOf, 1},
    {"is_instanceof", F_IsInstanceOf, 2},
};
}  // namespace

void TypeTests_RegisterBuiltins() { Builtin_RegisterTable(TYPE_TEST_BUILTINS); }
