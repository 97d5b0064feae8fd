// The ini file built-ins.
#include "Files/Buffer/File_Ini.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValueText.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_File.h"
#include "Platform/MemoryManager.h"
#include <cstdlib>

namespace {

// Lets scripts read and change an ini file. No call carries a handle, so they all act on the one
// ini that the Ini_ functions hold open, and a script has to open it first and close it last.
// Lookups have three outcomes: a found value is returned, an absent one gives the default or 0,
// and with no ini open the result is left untouched.
void F_IniOpen(RValue&, CInstance*, CInstance*, int, RValue* args) { Ini_Open(Arg_GetString(args, 0)); }

void F_IniOpenFromString(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Ini_OpenFromString(Arg_GetString(args, 0));
}

// Ini_Close hands over a text buffer that must be freed here, after the result has been assigned
// from it. A null gives the script an empty string.
void F_IniClose(RValue& result, CInstance*, CInstance*, int, RValue*) {
    char* text = Ini_Close();
    RValue_AssignString(&result, text != nullptr ? text : "");
    MemoryManager::Free(text);
}

void F_IniReadString(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* value = nullptr;
    const IniLookup lookup = Ini_ReadValue(Arg_GetString(args, 0), Arg_GetString(args, 1), &value);
    if (lookup == INI_FOUND) {
        RValue_AssignString(&result, value);
    } else if (lookup == INI_ABSENT) {
        // The default may be of another kind than string, so it is converted, and only when
        // needed. The converted text is owned here and freed after use.
        char* text = RValue_ToText(&args[2]);
        RValue_AssignString(&result, text != nullptr ? text : "");
        MemoryManager::Free(text);
    }
}

void F_IniReadReal(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* value = nullptr;
    const IniLookup lookup = Ini_ReadValue(Arg_GetString(args, 0), Arg_GetString(args, 1), &value);
    if (lookup == INI_FOUND) {
        // atof reads the leading number and ignores the rest: "12abc" gives 12, and text without a
        // number gives 0, not the default.
        RValue_InitReal(&result, std::atof(value));
    } else if (lookup == INI_ABSENT) {
        RValue_InitReal(&result, Arg_GetReal(args, 2));
    }
}

void F_IniWriteString(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Ini_WriteString(Arg_GetString(args, 0), Arg_GetString(args, 1), Arg_GetString(args, 2));
}

void F_IniWriteReal(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Ini_WriteReal(Arg_GetString(args, 0), Arg_GetString(args, 1), Arg_GetReal(args, 2));
}

// Found gives 1 and absent gives 0; with no ini open nothing is written.
void ReturnFound(RValue& result, IniLookup lookup) {
    if (lookup != INI_NOT_OPEN) RValue_InitReal(&result, lookup == INI_FOUND ? 1 : 0);
}

void F_IniKeyExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ReturnFound(result, Ini_FindKey(Arg_GetString(args, 0), Arg_GetString(args, 1)));
}

void F_IniSectionExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ReturnFound(result, Ini_FindSection(Arg_GetString(args, 0)));
}

void F_IniKeyDelete(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Ini_DeleteKey(Arg_GetString(args, 0), Arg_GetString(args, 1));
}

void F_IniSectionDelete(RValue&, CInstance*, CInstance*, int, RValue* args) { Ini_DeleteSection(Arg_GetString(args, 0)); }

// Both read functions count 3 arguments because the default is required.
constexpr BuiltinTableEntry kIniBuiltins[] = {
    {"ini_open", F_IniOpen, 1},
    {"ini_open_from_string", F_IniOpenFromString, 1},
    {"ini_close", F_IniClose, 0},
    {"ini_read_string", F_IniReadString, 3},
    {"ini_read_real", F_IniReadReal, 3},
    {"ini_write_string", F_IniWriteString, 3},
    {"ini_write_real", F_IniWriteReal, 3},
    {"ini_key_exists", F_IniKeyExists, 2},
    {"ini_section_exists", F_IniSectionExists, 1},
    {"ini_key_delete", F_IniKeyDelete, 2},
    {"ini_section_delete", F_IniSectionDelete, 1},
};

}  // namespace

void File_RegisterIniBuiltins() { Builtin_RegisterTable(kIniBuiltins); }
