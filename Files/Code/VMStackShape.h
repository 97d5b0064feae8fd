#pragma once
// The shape of the VM stack at each instruction of a function: the types of
// the items lying on it before the instruction runs, oldest first. It
// follows from the bytecode alone (each instruction pops and pushes items of
// the types its opcode and type bits name; calls pop their arguments and
// push one value; paths that meet carry equal shapes). It is worked out only
// when a thrown value is caught and items left behind must be released, and
// kept per block of code.
#include <cstdint>

// Item types: the type codes of the instruction word (an int16 immediate is
// an int32 item), plus the state of a running with-block and a number of a
// size only its consumer names.
inline constexpr uint8_t VMITEM_WITH = 10;
inline constexpr uint8_t VMITEM_SCALAR = 11;

// A list of item types, oldest first (MemoryManager storage).
class VMShape {
public:
    VMShape() = default;
    ~VMShape();
    VMShape(const VMShape&) = delete;
    VMShape& operator=(const VMShape&) = delete;

    bool Push(uint8_t type);
    void Clear() { count = 0; }
    // The first `n` items of another shape.
    bool AssignPrefix(const VMShape& other, int32_t n);

    uint8_t* types = nullptr;
    int32_t count = 0;

private:
    int32_t m_capacity = 0;
};

// One instruction as the analysis sees it: the shape before it, the number of
// items it takes off when it completes, and the shape after it completes.
struct VMShapeStep {
    VMShape before;
    VMShape after;
    int32_t pops = 0;
};

// The step of the instruction at byte position `pos` of the function that
// starts at `start` in `words` (`size` bytes). False when the shape there is
// not known (the code is not reached from the start or from a try block's
// catch or finally, or paths that meet there disagree).
bool VMStackShape_At(const uint32_t* words, int32_t size, int32_t start, int32_t pos, VMShapeStep* out);

// Bytes an item of a type occupies; 0 when it has no fixed size (with-block
// states and numbers of unknown size).
int32_t VMStackShape_ItemSize(uint8_t type);

// The byte position of the first instruction of the code that takes an item
// off the stack as a type of another size or ownership than the item pushed
// (a string released that is an integer, a value read from 4 bytes), on any
// path through the code, or where paths meet that leave items of another
// number, size or ownership (what follows would read one path's items as
// the other's); -1 when there is none. Items alike in size and ownership
// may differ in type where paths meet (an integer and a boolean).
// When `computedScopes` is given (a byte per code word, zeroed), the word of
// each instruction that takes a scope off the stack that the code computed
// (not a constant it wrote) is set to 1: such a scope may name an instance
// but never the containers on the stack, which the check did not see taken.
int32_t VMStackShape_FindMismatch(const uint32_t* words, int32_t size, uint8_t* computedScopes = nullptr);

// Marks the start of handling another throw: code may have been freed and
// replaced since the last one, so kept analyses are checked against their
// code's words again (once per throw).
void VMStackShape_NextThrow();
