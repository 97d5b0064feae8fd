// The with-block instructions: the instances of an object, all instances,
// an instance id, self, other or a struct, iterated with the state kept on
// the VM stack (ended, pair and array forms).
#include "Files/Code/VM_With.h"

#include <cstddef>
#include <cstring>

#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM_StackItems.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Platform/MemoryManager.h"

int32_t g_VMWithRunningArrays = 0;

namespace {

// Pushes the ended with-state: a 0 word over the saved other and self.
uint8_t* PushEnded(uint8_t* sp, CInstance* savedSelf, CInstance* savedOther) {
    uint8_t* top = sp - VMWITH_ENDED_BYTES;
    VM_Store<uint64_t>(top, 0);
    VM_Store<CInstance*>(top + 8, savedOther);
    VM_Store<CInstance*>(top + 16, savedSelf);
    return top;
}

uint8_t* Branch(uint32_t word, uint8_t* sp, VMExecFrame* frame, const char* name) {
    VM_JumpTo(frame, static_cast<int64_t>(VM_NextPos(frame)) + 4ll * vm::BranchOffsetOf(word) - 4, name);
    return sp;
}

// One iteration with `self` (the old self becoming other).
uint8_t* Single(uint8_t* sp, VMExecFrame* frame, CInstance* self) {
    uint8_t* top = PushEnded(sp, frame->self, frame->other);
    frame->other = frame->self;
    frame->self = self;
    return top;
}

uint8_t* Nothing(uint32_t word, uint8_t* sp, VMExecFrame* frame) {
    return Branch(word, PushEnded(sp, frame->self, frame->other), frame, "DoPushEnv");
}

// The process-wide collection list: an instance met again moves to the end.
WithListNode g_collection = {&g_collection, &g_collection, nullptr};
int32_t g_collected = 0;
// Distance of the list node inside an instance, to get back from node to instance.
ptrdiff_t g_nodeOffset = 0;

void Collect(CInstance* instance) {
    if (instance == nullptr || !Instance_FlagsActive(instance->m_Instflags)) return;
    WithListNode* node = &instance->withNode;
    g_nodeOffset = reinterpret_cast<uint8_t*>(node) - reinterpret_cast<uint8_t*>(instance);
    if (node->list == &g_collection) {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        --g_collected;
    }
    node->prev = g_collection.prev;
    node->next = &g_collection;
    g_collection.prev->next = node;
    g_collection.prev = node;
    node->list = &g_collection;
    ++g_collected;
}

CInstance* OwnerOf(WithListNode* node) {
    return reinterpret_cast<CInstance*>(reinterpret_cast<uint8_t*>(node) - g_nodeOffset);
}

// The arrays of with-blocks still running, with the frame and the stack
// distance (from the block top) of their with-state, so that a throw that
// skips a block's end, or a frame that ends, still frees them.
struct RunningArray {
    VMExecFrame* frame;
    int32_t distance;
    CInstance** array;
};
RunningArray* g_running = nullptr;
int32_t g_runningCapacity = 0;

bool Track(VMExecFrame* frame, uint8_t* state, CInstance** array) {
    if (g_VMWithRunningArrays == g_runningCapacity) {
        int32_t grown = g_runningCapacity ? g_runningCapacity * 2 : 8;
        auto* block = static_cast<RunningArray*>(
            MemoryManager::ReAlloc(g_running, sizeof(RunningArray) * grown, __FILE__, __LINE__));
        if (block == nullptr) return false;
        g_running = block;
        g_runningCapacity = grown;
    }
    int32_t distance = static_cast<int32_t>(frame->block + frame->blockSize - state);
    g_running[g_VMWithRunningArrays++] = RunningArray{frame, distance, array};
    return true;
}

// False when the array is none that a with-block made (a damaged with-state).
bool Untrack(CInstance** array) {
    for (int32_t i = g_VMWithRunningArrays - 1; i >= 0; --i) {
        if (g_running[i].array != array) continue;
        g_running[i] = g_running[--g_VMWithRunningArrays];
        return true;
    }
    return false;
}

// Runs the body over the collected instances: one and two in collection
// order, three and more from the last collected back to the first. The
// collection list is empty afterwards.
uint8_t* IterateCollected(uint32_t word, uint8_t* sp, VMExecFrame* frame) {
    int32_t n = g_collected;
    auto** array = n >= 3 ? static_cast<CInstance**>(MemoryManager::Alloc(sizeof(CInstance*) * n,
                                                                          "Files/Code/VM_Exec.cpp", 3720, true))
                          : nullptr;
    CInstance* order[2] = {nullptr, nullptr};
    int32_t i = 0;
    for (WithListNode* node = g_collection.next; node != &g_collection;) {
        WithListNode* next = node->next;
        CInstance* instance = OwnerOf(node);
        if (i < 2) order[i] = instance;
        if (array != nullptr) array[i == n - 1 ? 0 : i + 1] = instance;
        node->next = node->prev = nullptr;
        node->list = nullptr;
        node = next;
        ++i;
    }
    g_collection.next = g_collection.prev = &g_collection;
    g_collected = 0;
    if (n == 0 || (n >= 3 && array == nullptr)) return Nothing(word, sp, frame);
    if (n == 1) return Single(sp, frame, order[0]);
    if (n == 2) {
        uint8_t* top = PushEnded(sp, frame->self, frame->other) - 8;
        VM_Store<CInstance*>(top, order[1]);
        frame->other = frame->self;
        frame->self = order[0];
        return top;
    }
    // The array's first entry is null; the last collected runs first.
    CInstance* first = array[0];
    array[0] = nullptr;
    uint8_t* top = sp - VMWITH_ARRAY_BYTES;
    if (!Track(frame, top, array)) {
        MemoryManager::Free(array);
        return Nothing(word, sp, frame);
    }
    VM_Store<int64_t>(top, -1);
    VM_Store<CInstance**>(top + 8, array + n);
    VM_Store<CInstance**>(top + 16, array);
    VM_Store<CInstance*>(top + 24, frame->other);
    VM_Store<CInstance*>(top + 32, frame->self);
    frame->other = frame->self;
    frame->self = first;
    return top;
}

// All instances of the room (-3), or of an object and its descendants with
// this frame's pending object changes and reactivations.
uint8_t* IteratedInstances(uint32_t word, uint8_t* sp, VMExecFrame* frame, int32_t target) {
    CInstanceIterator it;
    it.Init(target, ObjectOf(frame->self), ObjectOf(frame->other), false);
    while (ZZObjectBase* object = it.Current()) {
        it.Next();
        Collect(AsCInstance(object));
    }
    return IterateCollected(word, sp, frame);
}

uint8_t* InstanceById(uint32_t word, uint8_t* sp, VMExecFrame* frame, int32_t id) {
    CInstance* instance = InstanceIdMap_Find(id);
    if (instance == nullptr || !Instance_FlagsActive(instance->m_Instflags)) return Nothing(word, sp, frame);
    return Single(sp, frame, instance);
}

// A struct or instance value: an instance that is no longer active runs nothing.
uint8_t* ObjectValue(uint32_t word, uint8_t* sp, VMExecFrame* frame, ZZObjectBase* object) {
    if (object == nullptr) return Nothing(word, sp, frame);
    if (IsInstanceObject(object) && !Instance_FlagsActive(AsCInstance(object)->m_Instflags))
        return Nothing(word, sp, frame);
    return Single(sp, frame, reinterpret_cast<CInstance*>(object));
}

bool NumberLike(uint32_t kind) {
    return kind == KIND_NUMBER || kind == KIND_STRING || kind == KIND_INT32 || kind == KIND_INT64 ||
           kind == KIND_BOOL || kind == KIND_REF;
}

} // namespace

uint8_t* DoPushEnv(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    if ((word & vm::WORD_DIRECT_ENV) != 0) {
        if (!VM_HasItems(frame, sp, 16)) {
            VM_StackUnderflow(frame, "DoPushEnv");
            return sp;
        }
        const RValue value = VM_LoadValue(sp);
        if (!RValue_IsObject(&value) || value.obj == nullptr) {
            VM_Error(frame, "FOo");
            return sp;
        }
        auto* target = reinterpret_cast<CInstance*>(value.obj);
        return Single(sp + 16, frame, target);
    }
    if (!VM_HasItems(frame, sp, 4)) {
        VM_StackUnderflow(frame, "DoPushEnv");
        return sp;
    }
    int32_t scope = VM_Load<int32_t>(sp);
    sp += 4;
    if (scope == vm::SCOPE_STACKTOP) {
        if (VM_ScopeComputed(frame)) {
            VM_Error(frame, "DoPushEnv :: Execution Error - a computed scope (%d) cannot name a container", scope);
            return sp;
        }
        if (!VM_HasItems(frame, sp, 16)) {
            VM_StackUnderflow(frame, "DoPushEnv");
            return sp;
        }
        RValue value;
        std::memcpy(&value, sp, sizeof value);
        sp += 16;
        uint32_t kind = RValue_Kind(&value);
        if (kind == KIND_OBJECT) {
            uint8_t* top = ObjectValue(word, sp, frame, value.obj);
            RValue_Free(&value);
            return top;
        }
        if (kind == KIND_UNDEFINED) return Nothing(word, sp, frame);
        if (NumberLike(kind)) scope = RValue_ToInt32(&value);
        RValue_Free(&value);
        if (!NumberLike(kind) || scope == vm::SCOPE_STACKTOP) {
            // Nothing names an instance: the block runs zero times.
            RuntimeError_Report("invalid with reference");
            return Nothing(word, sp, frame);
        }
    }
    switch (scope) {
    case vm::SCOPE_SELF:
    case vm::SCOPE_BUILTIN: return Single(sp, frame, frame->self);
    case vm::SCOPE_OTHER: return Single(sp, frame, frame->other);
    case vm::SCOPE_GLOBAL: VM_Error(frame, "Cannot use global in with statement"); return sp;
    case vm::SCOPE_LOCAL: VM_Error(frame, "Cannot use local in with statement"); return sp;
    case vm::SCOPE_ALL: return IteratedInstances(word, sp, frame, TARGET_ALL);
    default:
        if (scope >= vm::FIRST_INSTANCE_ID) return InstanceById(word, sp, frame, scope);
        if (scope >= 0) return IteratedInstances(word, sp, frame, scope);
        return Nothing(word, sp, frame);
    }
}

uint8_t* DoPopEnv(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    bool breakOut = vm::TypeByteOf(word) == vm::POPENV_BREAK_OUT;
    if (!VM_HasItems(frame, sp, 8)) {
        VM_StackUnderflow(frame, "DoPopEnv");
        return sp;
    }
    int64_t top = VM_Load<int64_t>(sp);
    int32_t bytes = VMWith_StateBytes(top);
    if (!VM_HasItems(frame, sp, bytes)) {
        VM_StackUnderflow(frame, "DoPopEnv");
        return sp;
    }
    uint8_t* base = sp + bytes - VMWITH_ENDED_BYTES;  // the 0 word (pair) or cursor (array) lies above it
    if (top == -1) {
        auto* cursor = VM_Load<CInstance**>(sp + 8);
        auto* start = VM_Load<CInstance**>(sp + 16);
        if (!breakOut && cursor > start) {
            --cursor;
            if (*cursor != nullptr) {
                VM_Store<CInstance**>(sp + 8, cursor);
                frame->self = *cursor;
                return Branch(word, sp, frame, "DoPopEnv");
            }
        }
        if (Untrack(start)) MemoryManager::Free(start);
        base = sp + 24;
        frame->other = VM_Load<CInstance*>(base);
        frame->self = VM_Load<CInstance*>(base + 8);
        return base + 16;
    }
    if (top != 0 && !breakOut) {
        frame->self = reinterpret_cast<CInstance*>(top);
        return Branch(word, sp + 8, frame, "DoPopEnv");
    }
    frame->other = VM_Load<CInstance*>(base + 8);
    frame->self = VM_Load<CInstance*>(base + 16);
    return base + 24;
}

void VMWith_ReleaseDeeperThan(VMExecFrame* frame, int32_t distance) {
    // Every frame that ends asks; most never ran a with-block over three or more.
    if (g_running == nullptr) return;
    for (int32_t i = g_VMWithRunningArrays - 1; i >= 0; --i) {
        if (g_running[i].frame != frame || g_running[i].distance <= distance) continue;
        MemoryManager::Free(g_running[i].array);
        g_running[i] = g_running[--g_VMWithRunningArrays];
    }
    if (g_VMWithRunningArrays == 0) {
        MemoryManager::Free(g_running);
        g_running = nullptr;
        g_runningCapacity = 0;
    }
}
