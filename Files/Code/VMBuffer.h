#pragma once
// A block of bytecode and its prepared form: one handler per instruction and
// a map from code word to instruction number. Buffers whose words are the
// same block (several functions compiled into one script) share one prepared
// form.
#include <cstdint>
#include <cstring>

struct VMExecFrame;
struct RValue;

// A per-instruction cache: the member cell an instruction reached, valid
// while the key it was filled under holds.
struct VMInstructionCache {
    uint64_t key;
    RValue* cell;
    int64_t id;
};

struct VMOp;

// Every instruction handler: (its prepared instruction, stack top, running
// frame) -> new stack top. The VM stack grows downward. A handler that runs
// the next instruction itself hands it the op after its own (or after its
// sequence's), so that neither it nor the loop looks anything up by number.
using VMHandler = uint8_t* (*)(VMOp* op, uint8_t* sp, VMExecFrame* frame);

// One prepared instruction: its handler, its word, where its extra data
// starts in the code, its branch target and its cache, so that a handler
// finds everything of its instruction through the op it is given.
struct VMOp {
    VMHandler handler;
    const uint32_t* extra;
    uint32_t word;
    // For b, bt and bf: the instruction the branch lands on (instructionCount
    // for the end of the code), -1 for a target that is no instruction of
    // the code. For a call of a script: the instruction its common way
    // enters the code unit the cache remembers at, -1 while it may not. For
    // a push.v of a whole argument: the argument's number, as an unsigned
    // compare with the argument count takes it (VMBuffer_NumberArguments).
    // -1 for other instructions.
    int32_t target;
    // For a b that lands on an instruction, and a bt or bf that lands on one
    // or on the end of the code: its key is that op. For a push of a short
    // constant: its key holds the constant as a real number
    // (VMOp_KeepShortConstant).
    VMInstructionCache cache;
};

// A push of a short constant (push.i.e, or a push of a 16-bit one) keeps
// the constant as a real number in its cache's key, where the fused
// handlers that take it as an operand read it with no conversion; nothing
// else uses such a push's cache.
[[gnu::always_inline]] inline void VMOp_KeepShortConstant(VMOp* op, int32_t value) {
    const double real = value;
    std::memcpy(&op->cache.key, &real, sizeof real);
}
[[gnu::always_inline]] inline double VMOp_ShortConstant(const VMOp* op) {
    double real;
    std::memcpy(&real, &op->cache.key, sizeof real);
    return real;
}

// What a running frame reads of a buffer. The frame keeps its own copies of
// `ops` and `end` for the dispatch loop and jumps, and reads the rest
// through the buffer, so that a call or a return between code units copies
// two fields.
struct VMBufferView {
    uint32_t* words = nullptr;
    VMOp* ops = nullptr;            // one per instruction, then the end-of-code handler
    VMOp* end = nullptr;            // that last entry (ops + instructionCount)
    int32_t* offsetMap = nullptr;   // instruction number per code word, -1 inside extra data
    int32_t* positions = nullptr;   // byte position of each instruction, then of the end
    int32_t size = 0;               // bytes of code
    int32_t instructionCount = 0;
};

class VMBuffer : public VMBufferView {
public:
    // `words` holds `size` bytes of code (rounded up to whole words); the
    // buffer frees them at destruction only when it owns them.
    VMBuffer(uint32_t* words, int32_t size, int32_t localCount, int32_t argField, bool ownsWords);
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    // Builds the handler array and the offset map once (shared through the
    // prepared-code map); a prepared buffer is left alone.
    void Prepare();
    // Lets go of the prepared form; the last buffer using it frees it.
    void ReleasePrepared();

    int32_t localCount;
    int32_t argField;       // argument count (low 13 bits) and code flags (top 3)
    VMHandler* unfused = nullptr;   // per instruction, its handler outside any fused sequence
    // Byte position of the instruction that takes an item off the stack as
    // a type it was not pushed as; -1 for code that runs. Refused code runs
    // no instruction: every start maps to the end, which reports the fault.
    int32_t refusedAt = -1;
    // Per code word: 1 where the instruction starting there takes off a
    // scope the code computed; null when no instruction does.
    uint8_t* computedScopes = nullptr;

private:
    bool m_ownsWords;
    void* m_prepared = nullptr;  // the shared prepared form this buffer uses
};

// Extra data bytes of a type code (indexed by type AND 15).
int32_t VM_ExtraArgSize(int32_t type);

// Works out again the argument numbers of every prepared push of an
// argument, for the count of instance built-ins as it now stands: their ids
// follow those built-ins, and the count changes only when the built-ins are
// registered or freed, which a game does before it prepares any code (code
// is prepared at its first run) but a test may do around running code.
void VMBuffer_NumberArguments();

// Frees the prepared-code map's storage (process exit).
void VMBuffer_FreePreparedMap();
