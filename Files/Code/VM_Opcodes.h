#pragma once
// The bytecode encoding shared by the loader, the VM and the game-file tools:
// opcodes, type codes, break sub-codes, scope codes and the fields of the
// instruction word and of the variable reference word. Plain constants only,
// so that tools can include it without the runtime.
#include <cstdint>

namespace vm {

// Opcodes (the whole top byte of the instruction word).
enum Opcode : uint8_t {
    OP_POPV = 0x05,
    OP_CONV = 0x07,
    OP_MUL = 0x08,
    OP_DIV = 0x09,
    OP_REM = 0x0A,
    OP_MOD = 0x0B,
    OP_ADD = 0x0C,
    OP_SUB = 0x0D,
    OP_AND = 0x0E,
    OP_OR = 0x0F,
    OP_XOR = 0x10,
    OP_NEG = 0x11,
    OP_NOT = 0x12,
    OP_SHL = 0x13,
    OP_SHR = 0x14,
    OP_SET = 0x15,
    OP_POP = 0x45,
    OP_PUSHV = 0x80,
    OP_PUSHI = 0x84,
    OP_DUP = 0x86,
    OP_CALLV = 0x99,
    OP_RET = 0x9C,
    OP_EXIT = 0x9D,
    OP_POPZ = 0x9E,
    OP_B = 0xB6,
    OP_BT = 0xB7,
    OP_BF = 0xB8,
    OP_PUSHENV = 0xBA,
    OP_POPENV = 0xBB,
    OP_PUSH = 0xC0,
    OP_PUSHLOC = 0xC1,
    OP_PUSHGLB = 0xC2,
    OP_PUSHBLTN = 0xC3,
    OP_CALL = 0xD9,
    OP_BREAK = 0xFF,
};

// Handler slots (opcode AND 0x1F).
enum Slot : uint8_t {
    SLOT_PUSH = 0,
    SLOT_PUSHLOC = 1,
    SLOT_PUSHGLB = 2,
    SLOT_PUSHBLTN = 3,
    SLOT_PUSHI = 4,
    SLOT_POP = 5,
    SLOT_DUP = 6,
    SLOT_CONV = 7,
    SLOT_MUL = 8,
    SLOT_DIV = 9,
    SLOT_REM = 10,
    SLOT_MOD = 11,
    SLOT_ADD = 12,
    SLOT_SUB = 13,
    SLOT_AND = 14,
    SLOT_OR = 15,
    SLOT_XOR = 16,
    SLOT_NEG = 17,
    SLOT_NOT = 18,
    SLOT_SHL = 19,
    SLOT_SHR = 20,
    SLOT_SET = 21,
    SLOT_B = 22,
    SLOT_BT = 23,
    SLOT_BF = 24,
    SLOT_CALL = 25,
    SLOT_PUSHENV = 26,
    SLOT_POPENV = 27,
    SLOT_RET = 28,
    SLOT_EXIT = 29,
    SLOT_POPZ = 30,
    SLOT_BREAK = 31,
    SLOT_COUNT = 32,
};

// Type codes of type 1 (bits 16-19) and type 2 (bits 20-23).
enum Type : uint8_t {
    TYPE_DOUBLE = 0,
    TYPE_FLOAT = 1,
    TYPE_INT32 = 2,
    TYPE_INT64 = 3,
    TYPE_BOOL = 4,
    TYPE_VARIABLE = 5,
    TYPE_STRING = 6,
    TYPE_DEBUGSTRING = 7,
    TYPE_DELETE = 8,
    TYPE_UNSET = 9,
    TYPE_INT16 = 15,
};

// Extra data bytes announced by type 1 when the extra-data flag is set.
inline constexpr uint8_t kExtraArgSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
// Bytes one stack item of a type occupies (0: the type has no stack form).
inline constexpr uint8_t kStackItemSize[16] = {8, 4, 4, 8, 4, 16, 8, 8, 0, 0, 0, 0, 0, 0, 0, 4};
// Bytes of an operand of a declared type (double to string: the types an
// instruction takes off or leaves as a value); 0 for every other code, also
// for codes read from a whole byte.
inline constexpr int32_t OperandItemSize(uint32_t type) { return type <= TYPE_STRING ? kStackItemSize[type] : 0; }

// Items whose type the instruction itself fixes: the condition bt and bf take
// off, the result of set, the value a call leaves (and ret hands back), and
// the index and scope items of a variable access.
inline constexpr uint8_t CONDITION_TYPE = TYPE_INT32;
inline constexpr uint8_t COMPARE_RESULT_TYPE = TYPE_BOOL;
inline constexpr uint8_t CALL_RESULT_TYPE = TYPE_VARIABLE;
inline constexpr uint8_t INDEX_TYPE = TYPE_INT32;
inline constexpr int32_t CONDITION_SIZE = kStackItemSize[CONDITION_TYPE];
inline constexpr int32_t COMPARE_RESULT_SIZE = kStackItemSize[COMPARE_RESULT_TYPE];
inline constexpr int32_t VALUE_SIZE = kStackItemSize[TYPE_VARIABLE];

// Instruction word fields.
inline constexpr uint32_t WORD_EXTRA_FLAG = 0x40000000u;  // bit 30
inline constexpr uint32_t WORD_BRANCH_FORM = 0x20000000u; // bit 29
inline constexpr uint32_t WORD_DIRECT_ENV = 0x00800000u;  // bit 23, pushenv only
inline constexpr uint32_t BRANCH_OFFSET_MASK = 0x007FFFFFu;

inline constexpr uint8_t OpcodeOf(uint32_t word) { return static_cast<uint8_t>(word >> 24); }
inline constexpr uint8_t SlotOf(uint32_t word) { return static_cast<uint8_t>((word >> 24) & 0x1Fu); }
inline constexpr uint8_t Type1Of(uint32_t word) { return static_cast<uint8_t>((word >> 16) & 0xFu); }
inline constexpr uint8_t Type2Of(uint32_t word) { return static_cast<uint8_t>((word >> 20) & 0xFu); }
// Bits 16-23 as one code: dup, ret and popenv read their type this way.
inline constexpr uint8_t TypeByteOf(uint32_t word) { return static_cast<uint8_t>((word >> 16) & 0xFFu); }
inline constexpr uint8_t CompareKindOf(uint32_t word) { return static_cast<uint8_t>((word >> 8) & 0xFu); }
inline constexpr int32_t Low16Of(uint32_t word) { return static_cast<int16_t>(word & 0xFFFFu); }
// Signed 23-bit branch offset in words.
inline constexpr int32_t BranchOffsetOf(uint32_t word) {
    return static_cast<int32_t>((word & BRANCH_OFFSET_MASK) << 9) >> 9;
}
// Bytes of an instruction: the word plus the extra data of type 1.
inline constexpr uint32_t InstructionLength(uint32_t word) {
    return (word & WORD_EXTRA_FLAG) ? 4u + kExtraArgSize[Type1Of(word)] : 4u;
}

// A "pop" into a variable (type 1 a variable reference or int32 with its
// extra data): the bytes of the value it stores, 0 for the delete and unset
// forms (variable first only), or one of these when the word is no such pop.
inline constexpr int32_t POP_MALFORMED = -1;  // type 1 or the extra data wrong
inline constexpr int32_t POP_BAD_TYPE = -2;   // type 2 no value a pop stores
inline constexpr int32_t PopValueSize(uint32_t word) {
    const uint8_t type1 = Type1Of(word), type2 = Type2Of(word);
    if ((type1 != TYPE_INT32 && type1 != TYPE_VARIABLE) || (word & WORD_EXTRA_FLAG) == 0) return POP_MALFORMED;
    switch (type2) {
    case TYPE_DOUBLE:
    case TYPE_INT32:
    case TYPE_INT64:
    case TYPE_BOOL:
    case TYPE_VARIABLE:
    case TYPE_STRING: return kStackItemSize[type2];
    case TYPE_DELETE:
    case TYPE_UNSET: return type1 == TYPE_VARIABLE ? 0 : POP_BAD_TYPE;
    default: return POP_BAD_TYPE;
    }
}

// Arguments a call takes off (under them a call.v has the callee and self).
inline constexpr int32_t CallArgCountOf(uint32_t word) { return static_cast<int32_t>(word & 0xFFFFu); }

// dup: copies of (count + 1) items of its type, or with the exchange bit the
// exchange of the top block of items with the block beneath it.
inline constexpr uint32_t DUP_EXCHANGE = 0x8000u;
inline constexpr int32_t DupCopyCountOf(uint32_t word) { return static_cast<int32_t>(word & 0x7FFFu) + 1; }
inline constexpr int32_t DupTopBlockOf(uint32_t word) { return static_cast<int32_t>(word & 0x7FFu); }
inline constexpr int32_t DupBelowBlockOf(uint32_t word) { return static_cast<int32_t>((word >> 11) & 0xFu); }

// The exchange form of pop (type 1 int16): two items of type 2 trade places
// when the distance is their size, then the top moves by `move` bytes (a
// negative move pushes zero bytes).
inline constexpr int32_t PopSwapDistanceOf(uint32_t word) { return 4 * static_cast<int8_t>(word & 0xFFu); }
inline constexpr int32_t PopSwapMoveOf(uint32_t word) { return 4 * static_cast<int8_t>((word >> 8) & 0xFFu); }

// The type code of a popenv that leaves a with-block early.
inline constexpr uint8_t POPENV_BREAK_OUT = 0xF0;

// Comparison kinds of `set`.
enum CompareKind : uint8_t { CMP_LT = 1, CMP_LE = 2, CMP_EQ = 3, CMP_NE = 4, CMP_GE = 5, CMP_GT = 6 };

// Break sub-codes (low 16 bits of a break word).
enum BreakCode : uint16_t {
    BREAK_PUSHREF = 0xFFF5,
    BREAK_ISNULLISH = 0xFFF6,
    BREAK_RESTOREAREF = 0xFFF7,
    BREAK_SAVEAREF = 0xFFF8,
    BREAK_SETSTATIC = 0xFFF9,
    BREAK_ISSTATICOK = 0xFFFA,
    BREAK_SETOWNER = 0xFFFB,
    BREAK_PUSHAC = 0xFFFC,
    BREAK_POPAF = 0xFFFD,
    BREAK_PUSHAF = 0xFFFE,
    BREAK_CHKINDEX = 0xFFFF,
};
inline constexpr uint32_t BREAKPOINT_WORD = 0xFFFF0000u;
inline constexpr uint32_t STEP_STOP_WORD = 0xFF0F0000u;

// Instance scope codes.
enum Scope : int32_t {
    SCOPE_SELF = -1,
    SCOPE_OTHER = -2,
    SCOPE_ALL = -3,
    SCOPE_NOONE = -4,
    SCOPE_GLOBAL = -5,
    SCOPE_BUILTIN = -6,
    SCOPE_LOCAL = -7,
    SCOPE_LOCAL_OR_SELF = -8,
    SCOPE_STACKTOP = -9,
    SCOPE_MEMBER = -10,
    SCOPE_CAPTURED = -13,
    SCOPE_NOTSET = -14,
    SCOPE_ARGUMENT = -15,
    SCOPE_STATIC = -16,
};

// The low 24 bits of the word of pop.v.v into a local with the scope in the
// word, the store that gets a handler of its own.
inline constexpr uint32_t WORD_OPERAND_BITS = 0x00FFFFFFu;
inline constexpr uint32_t POP_LOCAL_FORM =
    (uint32_t{TYPE_VARIABLE} << 20) | (uint32_t{TYPE_VARIABLE} << 16) | static_cast<uint16_t>(SCOPE_LOCAL);
inline constexpr bool IsPopLocalWord(uint32_t word) { return (word & WORD_OPERAND_BITS) == POP_LOCAL_FORM; }
// conv of an int32 to a value (bits 8-11 clear), which has a handler of its own.
inline constexpr bool IsConvInt32ToValueWord(uint32_t word) {
    return (word & 0x00FF0F00u) == ((uint32_t{TYPE_VARIABLE} << 20) | (uint32_t{TYPE_INT32} << 16));
}

// Variable reference word (the extra word of a push or pop of a variable).
inline constexpr uint32_t VARREF_ID_MASK = 0x07FFFFFFu;    // bits 0-26
inline constexpr uint32_t VARREF_KEPT = 0x08000000u;       // bit 27
inline constexpr uint32_t VARREF_ACCESS = 0x10000000u;     // bit 28
inline constexpr uint32_t VARREF_SCOPE_IN_WORD = 0x20000000u; // bit 29
inline constexpr uint32_t VARREF_SCOPE_PLUS = 0x40000000u; // bit 30: scope + FIRST_INSTANCE_ID
inline constexpr uint32_t VARREF_NO_INDEX = 0x80000000u;   // bit 31

// Instance ids start here: a scope or target this large names an instance by
// its id, anything from 0 below it an object index.
inline constexpr int32_t FIRST_INSTANCE_ID = 100000;
// Variable slot ids of names other than the built-in variables start here.
inline constexpr int32_t VARIABLE_ID_BASE = 100000;
// The member by which a statics object records that it has been initialised.
inline constexpr int32_t STATIC_INIT_SLOT = 99999;

// Bytecode versions above this use the new chunk layouts.
inline constexpr int LAST_OLD_FORMAT_VERSION = 14;

// Old opcode low five bits -> new handler slot.
inline constexpr uint8_t kLegacySlotMap[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                               20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};

// The new word of an old-format instruction word.
inline constexpr uint32_t RemapLegacyWord(uint32_t word) {
    uint32_t opcode = word >> 24;
    uint32_t slot = kLegacySlotMap[opcode & 0x1Fu];
    uint32_t result = (word & ~0x1F000000u) | (slot << 24);
    if (slot == SLOT_SET) result = (result & ~0x0000FF00u) | (((opcode - 16u) & 0xFFu) << 8);
    return result;
}

} // namespace vm
