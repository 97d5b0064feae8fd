/*
 * Creates, marks and releases callable objects for the garbage collector. Construction takes a
 * collector slot and joins the current generation, the two mark passes follow the references added
 * to the base object, and destruction frees the two values but leaves the prototype alone.
 */
#include "Files/Code/CScriptRef.h"

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Script/Script_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Instance/GCWriteBarrier.h"

CScriptRef::CScriptRef(uint32_t slotCount, int32_t defaultSlotKind) : ZZObjectBase(slotCount, defaultSlotKind) {
    objectKind = OBJKIND_METHOD;
    // Mark and the destructor read both values, so they must hold a valid kind from the start.
    RValue_InitUnset(&captured);
    RValue_InitUnset(&boundSelf);
    prototype = Method_GetPrototype();
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    // The slot must be taken first, since the generation's range is extended to it.
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
}

CScriptRef::~CScriptRef() {
    RValue_Free(&captured);
    RValue_Free(&boundSelf);
}

// The bound self, the captured value and the construction prototype are
// references the method keeps alive like its members.
bool CScriptRef::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    GC_MarkValue(&captured, this);
    GC_MarkValue(&boundSelf, this);
    if (constructPrototype) QueueMark(constructPrototype, this, false);
    return true;
}

void CScriptRef::MarkChildrenVisited(uint32_t* bits, int32_t bitCount) {
    ZZObjectBase::MarkChildrenVisited(bits, bitCount);
    // These must stay the same three references that Mark follows.
    GC_MarkValueVisited(&captured, bits, bitCount);
    GC_MarkValueVisited(&boundSelf, bits, bitCount);
    if (constructPrototype) constructPrototype->MarkVisited(bits, bitCount);
}

void RValue_NewMethodObject(RValue* value) {
    value->obj = new CScriptRef(Variable_InstanceSlotCount(), KIND_UNSET);
    value->kind = KIND_OBJECT;
}
