// handle_parse: the text form of a handle, "ref <kind name> <index>", back
// into the handle. Text it cannot read, unknown kinds and handles that name
// nothing give undefined; it never reports.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RefKind.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Function/Function_String.h"

void F_HandleParse(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    if (std::strncmp(text, "ref ", 4) != 0) return;
    const char* name = text + 4;
    const char* space = std::strchr(name, ' ');
    if (!space) return;
    int64_t kind = RefKind_FromName(std::string(name, static_cast<size_t>(space - name)).c_str());
    if (kind < 0) return;
    int32_t index = std::atoi(space + 1);
    if (!Ref_IsValid(static_cast<uint32_t>(kind), index)) return;
    RValue_InitRef(&result, static_cast<uint32_t>(kind), index);
}
