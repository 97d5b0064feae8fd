// What the rest of the runner asks of the package table: function ids and
// argument counts by name and id, packages by name, versions and the values
// of options.
#include <cstdlib>
#include <cstring>

#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StructInit.h"
#include "Files/Extension/Extension.h"
#include "Files/Extension/ExtensionPackages.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Support/Support_Base64.h"
#include "Platform/MemoryManager.h"

namespace {

// This is the answer when no function carries the id. It differs from -1, because a negative count
// stored in the table can also be returned.
constexpr int32_t ARGCOUNT_UNKNOWN_ID = -100;
constexpr int32_t OPTION_KIND_BOOL = 0, OPTION_KIND_REAL = 1, OPTION_KIND_STRING = 2;

// A null name matches nothing, not even another null, so unnamed entries are never found. The
// comparison is case-sensitive.
bool SameText(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// Calls visit(function) for every function in table order until it answers true.
template <typename Visit>
void ForEachFunction(Visit visit) {
    for (int32_t p = 0; p < ExtensionPackages_Count(); ++p) {
        CExtensionPackage* package = ExtensionPackages_Get(p);
        if (package == nullptr) continue;
        for (CExtensionFile* file : package->files)
            for (CExtensionFunction* function : file->functions)
                if (visit(*function)) return;
    }
}

// The first option of that name wins when a package holds duplicates.
const CExtensionOption* FindOption(const CExtensionPackage& package, const char* name) {
    for (const CExtensionOption* option : package.options)
        if (SameText(option->name, name)) return option;
    return nullptr;
}

// The option's base64 text decoded into a block with a zero after it.
void DecodeOption(const CExtensionOption& option, RValue* result) {
    const char* text = option.value ? option.value : "";
    const size_t length = std::strlen(text);
    // Four base64 characters carry three bytes, and the 4 extra leave room for the ending zero: 8
    // characters decode to at most 6 bytes and get a block of 10.
    const size_t size = 3 * length / 4 + 4;
    char* decoded = static_cast<char*>(MemoryManager::Alloc(size, __FILE__, __LINE__, true));
    // The result keeps what the caller put in it, which is undefined for both callers here. An
    // unknown kind below ends the same way.
    if (decoded == nullptr) return;
    Base64_Decode(text, static_cast<int>(size), decoded, true);
    switch (option.kind) {
    case OPTION_KIND_STRING: RValue_InitString(result, decoded); break;
    // The text goes through a float, so "0.1" comes out as the nearest float widened to a double.
    // Text that starts with no number gives 0.
    case OPTION_KIND_REAL: RValue_InitReal(result, static_cast<double>(std::strtof(decoded, nullptr))); break;
    // Only the exact spelling "True" counts as true; "true" and "1" give false.
    case OPTION_KIND_BOOL: RValue_InitBool(result, std::strcmp(decoded, "True") == 0); break;
    default: break;
    }
    MemoryManager::Free(decoded);
}

}  // namespace

// A function with a negative id is passed over and the search goes on, so with ids -1 and 7 under
// one name the answer is 7. Without a usable match it is -1.
int32_t Extension_FindFunctionId(const char* name) {
    int32_t id = -1;
    ForEachFunction([&](const CExtensionFunction& function) {
        if (!SameText(function.name, name) || function.id < 0) return false;
        id = function.id;
        return true;
    });
    return id;
}

// Several functions may share an id. The search stops at the first count that is not negative, so
// counts -1 and then 3 give 3, while -1 alone gives -1.
int32_t Extension_GetFunctionArgCount(int32_t id) {
    int32_t count = ARGCOUNT_UNKNOWN_ID;
    ForEachFunction([&](const CExtensionFunction& function) {
        if (function.id != id) return false;
        count = function.argCount;
        return function.argCount >= 0;
    });
    return count;
}

// The answer is the slot number the other queries take. Null slots are skipped but still counted,
// and the first package of that name wins.
int32_t Extension_FindPackage(const char* name) {
    for (int32_t p = 0; p < ExtensionPackages_Count(); ++p) {
        CExtensionPackage* package = ExtensionPackages_Get(p);
        if (package != nullptr && SameText(package->name, name)) return p;
    }
    return -1;
}

void Extension_GetVersion(int32_t index, RValue* result) {
    if (CExtensionPackage* package = ExtensionPackages_Get(index)) RValue_AssignString(result, package->version);
}

void Extension_GetOptionCount(int32_t index, RValue* result) {
    CExtensionPackage* package = ExtensionPackages_Get(index);
    if (package == nullptr) return;
    RValue_Free(result);
    RValue_InitReal(result, static_cast<double>(package->options.size()));
}

// The array is built completely in a local before the old result is released, and the final
// assignment hands it over, which is why names is not freed here. Slot i belongs to option i of
// the package.
void Extension_GetOptionNames(int32_t index, RValue* result) {
    CExtensionPackage* package = ExtensionPackages_Get(index);
    if (package == nullptr) return;
    RValue names;
    RValue_NewArray(&names);
    for (size_t i = 0; i < package->options.size(); ++i) {
        RValue name;
        RValue_InitString(&name, package->options[i]->name);
        Array_WriteSlot(&names, &name, nullptr, static_cast<int32_t>(i));
        RValue_Free(&name);
    }
    RValue_Free(result);
    *result = names;
}

// An unknown package or option leaves the result untouched, so a default the caller stored there
// survives.
void Extension_GetOptionValue(int32_t index, const char* name, RValue* result) {
    CExtensionPackage* package = ExtensionPackages_Get(index);
    if (package == nullptr) return;
    const CExtensionOption* option = FindOption(*package, name);
    if (option == nullptr) return;
    RValue value;
    RValue_InitUndefined(&value);
    DecodeOption(*option, &value);
    RValue_Free(result);
    *result = value;
}

void Extension_GetOptions(int32_t index, RValue* result) {
    CExtensionPackage* package = ExtensionPackages_Get(index);
    if (package == nullptr) return;
    RValue options;
    Struct_NewPlain(&options);
    // Until the end only this local refers to the new struct, so the root holds it while the loop
    // creates strings and members.
    GCTempRoot root(options.obj);
    for (const CExtensionOption* option : package->options) {
        // An option without a name has no key to be stored under, so the struct can have fewer
        // members than Extension_GetOptionCount reports.
        if (option->name == nullptr) continue;
        RValue value;
        RValue_InitUndefined(&value);
        DecodeOption(*option, &value);
        options.obj->AddValue(option->name, &value);
        RValue_Free(&value);
    }
    RValue_Free(result);
    *result = options;
}
