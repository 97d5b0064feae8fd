#include "Files/Code/Code_LocalsHome.h"
#include "Files/Code/Code_Unit.h"

#include "Files/Code/Code_Chunks.h"
#include "Files/Code/Code_RunSteps.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM.h"
#include "Files/Code/VM_Call.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Script/Script_Main.h"
#include "Files/Runner/DebugInfo.h"
#include "Files/Runner/GameFile.h"
#include "Platform/MemoryManager.h"

bool g_VMSwitchedOff = false;

namespace {

CCode* s_listHead = nullptr;
int32_t s_listCount = 0;

CCode** s_table = nullptr;
int32_t s_tableCount = 0;
int32_t s_tableCapacity = 0;

} // namespace

bool g_CodeArgumentRelative = false;

CCode::CCode(int32_t codeIndex, int32_t kindArgument) {
    index = codeIndex & 0x7FFFFFFF;
    if (codeIndex < 0) codeFlags |= CODEFLAG_STATICS;
    CodeRecord record;
    if (Code_GetRecord(index, &record)) {
        name = record.name;
        source = DebugInfo_GetSource(index);
        codeBuffer = new VMBuffer(record.words, record.length, record.locals, record.argField, false);
        if (NewBytecodeFormat) {
            locals = record.locals;
            arguments = record.argField & 0x1FFF;
            codeFlags |= static_cast<uint32_t>(record.argField >> 13) & 7u;
            start = record.start;
        }
        if (const uint32_t* lines = DebugInfo_GetForCode(index)) {
            lineBuffer = new VMBuffer(const_cast<uint32_t*>(lines + 1), static_cast<int32_t>(lines[0] * 4), 0, 0, false);
        }
    }
    sourceCopy = source;
    kind = kindArgument + 1;
    next = s_listHead;
    s_listHead = this;
    ++s_listCount;
}

CCode::~CCode() {
    ++g_VMCodeUnitsFreed;
    if (!notListed) {
        for (CCode** link = &s_listHead; *link != nullptr; link = &(*link)->next) {
            if (*link == this) {
                *link = next;
                --s_listCount;
                break;
            }
        }
    }
    Locals_FreeHome(this);
    delete codeBuffer;
    delete lineBuffer;
}

ZZObjectBase* CCode::GetStatics() { return Code_StaticsOf(this); }

CCode* Code_ListHead() { return s_listHead; }
int32_t Code_ListCount() { return s_listCount; }

int32_t CodeTable_Add(int32_t codeIndex, int32_t kindArgument) {
    if (s_tableCount == s_tableCapacity) {
        int32_t capacity = s_tableCapacity == 0 ? static_cast<int32_t>(CodeCount) : (3 * s_tableCapacity + 1) / 2;
        if (capacity <= s_tableCount) capacity = s_tableCount + 1;
        auto* grown = static_cast<CCode**>(MemoryManager::ReAlloc(s_table, sizeof(CCode*) * capacity, __FILE__, __LINE__));
        if (grown == nullptr) return 0;
        s_table = grown;
        s_tableCapacity = capacity;
    }
    CCode* code = nullptr;
    if (codeIndex != -1 && CodePresent) code = new CCode(codeIndex, kindArgument);
    s_table[s_tableCount] = code;
    return s_tableCount++;
}

CCode* CodeTable_Get(int32_t position) {
    if (position < 0 || position >= s_tableCount) return nullptr;
    return s_table[position];
}

void CodeTable_Free() {
    for (int32_t i = 0; i < s_tableCount; ++i) delete s_table[i];
    MemoryManager::Free(s_table);
    s_table = nullptr;
    s_tableCount = 0;
    s_tableCapacity = 0;
}

bool Code_Run(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t) {
    Code_RunSteps(code, [&] { VM_ExecuteCode(code, self, other, result, nullptr, VM_CurrentArgCount(), VM_CurrentArgs()); });
    return true;
}

bool Code_RunAndSucceed(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t flags) {
    Code_Run(self, other, code, result, flags);
    return true;
}

ZZObjectBase* Code_CreateStaticsObject() {
    RValue value;
    RValue_NewStruct(&value);
    ZZObjectBase* statics = value.obj;
    statics->prototype = JS_GetObjectPrototype();
    statics->className = "[[Method]]";
    statics->getOwnProperty = JS_Object_GetOwnProperty;
    GCRootContainer_Add(statics);
    return statics;
}

ZZObjectBase* Code_StaticsOf(CCode* code) {
    if (code == nullptr) return nullptr;
    if (code->statics == nullptr) {
        ZZObjectBase* statics = Code_CreateStaticsObject();
        statics->className = code->name;
        code->statics = statics;
        if (CScript* script = Script_FindByCodeIndex(code->index)) script->statics = statics;
    }
    return code->statics;
}

void Code_LinkStatics(int32_t scriptIndex) {
    CScript* script = Script_Get(scriptIndex);
    VMExecFrame* frame = g_VMCurrentFrame;
    if (script == nullptr || frame == nullptr) return;
    ZZObjectBase* statics = Code_StaticsOf(frame->code);
    ZZObjectBase* source = script->code != nullptr ? script->code->statics : nullptr;
    if (statics == nullptr || source == nullptr) return;
    statics->prototype = source;
    GC_WriteBarrier(statics, source);
}

ZZObjectBase* Locals_Create(int32_t slotCount) {
    if (slotCount < 1) return nullptr;
    ZZObjectBase* locals = ZZObjectBase::Alloc(static_cast<uint32_t>(slotCount), KIND_UNSET, OBJKIND_STRUCT, false);
    locals->className = "Locals";
    // Sized for the code's locals, so that the first activation does not
    // grow the map: up to three held in the map itself, more in a table. The
    // count comes from the game file, so a larger claim only sizes the start
    // (a recursion makes one object a call: a claim of thousands would cost
    // kilobytes each); the map grows on use beyond it.
    constexpr int32_t kPresizedLocals = 64;
    const auto presized = static_cast<uint32_t>(slotCount < kPresizedLocals ? slotCount : kPresizedLocals);
    if (locals->members == nullptr) {
        locals->members = presized <= ObjectMemberMap::kSmallCount ? new ObjectMemberMap()
                                                                   : new ObjectMemberMap(ObjectMemberMap::CapacityFor(presized));
    }
    return locals;
}

void Locals_Free(ZZObjectBase* locals) {
    if (locals == nullptr) return;
    // Only an object the write barrier ever remembered can be in a
    // remembered set (the flag stays until the object is released).
    if ((locals->flags & OBJFLAG_REMEMBERED) != 0) GC_ForgetObject(locals);
    ZZObjectBase::Release(locals);
}

// The code units of the code table (the creation code of room instances)
// point into the game image: they go with it, at shutdown and before a
// restart loads the game again.
void Code_Shutdown() { CodeTable_Free(); }
