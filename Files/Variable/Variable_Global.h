#pragma once
// Global variables: the members of the GlobalObject, keyed by slot id, and
// the defined flags that the push and pop instructions consult.
#include <cstdint>

struct RValue;
class ZZObjectBase;
class IBuffer;
class tagIConsole;

// The script object whose members are the global variables.
extern ZZObjectBase* GlobalObject;

// Creates the global object for a load (slot count: the larger of the
// variable chunk's first two counts).
void GlobalObject_Create();
// The defined flags: 10000 bytes of 0 once per game load.
void Variable_Global_Init();
bool Variable_Global_IsDefined(int32_t id);
void Variable_Global_MarkDefined(int32_t id);
void Variable_Global_FreeDefinedFlags();
int32_t Variable_Global_DefinedSize();
// Replaces the defined flags with `size` bytes, each 1 or 0 (a loaded game).
void Variable_Global_SetDefinedFlags(const uint8_t* flags, int32_t size);

void Variable_Global_Set(int32_t id, int32_t arrayIndex, RValue* value);
bool Variable_Global_Get(int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow);
void Variable_Global_SetInScope(int32_t id, int32_t arrayIndex, RValue* value);
bool Variable_Global_DeleteInScope(int32_t id, int32_t arrayIndex);

// The text form of a value, printed through a console.
void RValue_DebugPrint(tagIConsole* console, const RValue* value);
