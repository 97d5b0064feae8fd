#pragma once
// A unit of executable code (an object event, a script, creation code, a
// timeline moment) wrapping the bytecode of one code record, the global list
// of all units, the code-unit table of creation code, and running a unit.
#include <cstdint>

struct RValue;
class CInstance;
class VMBuffer;
class ZZObjectBase;
struct LocalsHome;

// Code flags of a unit (the top 3 bits of the record's argument field, and bit 31).
inline constexpr uint32_t CODEFLAG_KEEPS_LOCALS = 0x2u;
inline constexpr uint32_t CODEFLAG_NO_LOCALS = 0x4u;
inline constexpr uint32_t CODEFLAG_STATICS = 0x80000000u;

class CCode {
public:
    // A unit for a code index (bit 31 is a flag kept in the code flags);
    // loaders pass the kind argument 0.
    CCode(int32_t index, int32_t kindArgument);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    const char* GetSource() const { return source; }
    // The "[[Method]]" statics object, made on first use.
    ZZObjectBase* GetStatics();

    CCode* next = nullptr;
    int32_t kind = 0;
    const char* source = "";
    VMBuffer* codeBuffer = nullptr;
    VMBuffer* lineBuffer = nullptr;
    const char* sourceCopy = "";
    const char* name = nullptr;
    int32_t index = 0;
    void* nativeEntry = nullptr;
    bool notListed = false;
    int32_t start = 0;      // start offset within a shared block
    int32_t locals = 0;
    int32_t arguments = 0;
    uint32_t codeFlags = 0;
    ZZObjectBase* statics = nullptr;
    LocalsHome* localsHome = nullptr;  // the locals object its activations share
    // The number of the instruction at `start` in the prepared `startBuffer`
    // (calls look it up once, not per call); -1 until known.
    int32_t startNumber = -1;
    const VMBuffer* startBuffer = nullptr;
};

// The global list of every constructed unit (the debugger walks it).
CCode* Code_ListHead();
int32_t Code_ListCount();

// Code-unit table of room and instance creation code: appends a unit (a null
// entry for index -1 or without code) and returns its position; 0 when the
// table could not grow.
int32_t CodeTable_Add(int32_t index, int32_t kindArgument);
CCode* CodeTable_Get(int32_t position);
void CodeTable_Free();

// Runs a unit with self and other; the result receives the code's result.
bool Code_Run(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t flags);
bool Code_RunAndSucceed(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t flags);
// Code_RunRepeated, the run an event pass makes for each instance, is in
// Code_RunSteps.h.
// "-oldexec": the VM is switched off and no code runs.
extern bool g_VMSwitchedOff;

// A new "[[Method]]" statics object.
ZZObjectBase* Code_CreateStaticsObject();
// "@@CopyStatic@@": the running code's statics object (made when missing and
// recorded with its script) takes the statics of the script with that index
// as its prototype.
void Code_LinkStatics(int32_t scriptIndex);
// The statics object of a code unit, made (named after the unit and recorded
// with its script) when missing.
ZZObjectBase* Code_StaticsOf(CCode* code);
// A "Locals" object with that many slots, null below 1.
ZZObjectBase* Locals_Create(int32_t slotCount);
// Frees a locals object the running code owned.
void Locals_Free(ZZObjectBase* locals);

// Whether `argument_relative` reads true; every event handler runs with it
// false (read and set around each one, so kept in line).
extern bool g_CodeArgumentRelative;
inline bool Code_GetArgumentRelative() { return g_CodeArgumentRelative; }
inline void Code_SetArgumentRelative(int32_t value) { g_CodeArgumentRelative = value == 1; }

void Code_Shutdown();
