/*
 * Turns the declared signature of a native function into a compiled caller that unpacks script
 * values, makes the call with the matching C++ types and stores the answer. Two tables of callers
 * are built at compile time, one for short parameter lists of mixed types and one for longer lists
 * of doubles. NativeShape_Caller picks from them by index arithmetic. The chosen caller never
 * checks how many values it is given, so the argument array must hold at least the declared count.
 */
#include "Files/Extension/NativeCallShapes.h"

#include <array>
#include <type_traits>
#include <utility>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"

namespace {

constexpr int DIGIT_REAL = 1, DIGIT_TEXT = 2;

// Digit k of a shape code (0 = the result, 1 = the first parameter, ...).
constexpr int Digit(int code, int k) {
    // For code 121, k = 1 drops the units digit and gives 2: the first parameter is a text.
    for (int i = 0; i < k; ++i) code /= 10;
    return code % 10;
}
constexpr int DigitCount(int code) {
    // The result takes a digit too, so the count is one more than the number of parameters: 121
    // gives 3 for two parameters.
    int n = 1;
    while (code >= 10) code /= 10, ++n;
    return n;
}

template <int D>
using Param = std::conditional_t<D == DIGIT_TEXT, const char*, double>;

// A real parameter: the commonest case, a number, inline.
[[gnu::always_inline]] inline double RealOf(RValue* args, int i) {
    const uint32_t kind = RValue_Kind(&args[i]);
    // Plain numbers skip the getter; the kind test below keeps values that are not number-like
    // from reaching it.
    if (kind == KIND_NUMBER) return args[i].real;
    const bool numeric = kind == KIND_INT32 || kind == KIND_INT64 || kind == KIND_BOOL || kind == KIND_REF;
    return numeric ? Arg_GetReal(args, i) : 0.0;
}

[[gnu::always_inline]] inline const char* TextOf(const RValue& arg) {
    const uint32_t kind = RValue_Kind(&arg);
    // The text is not copied. It belongs to the script value, so the native function gets a
    // pointer into the argument itself.
    if (kind == KIND_STRING) return arg.str != nullptr ? arg.str->text : nullptr;
    return kind == KIND_PTR ? static_cast<const char*>(arg.ptr) : nullptr;
}

template <int D>
[[gnu::always_inline]] inline Param<D> Pick(RValue* args, int i) {
    if constexpr (D == DIGIT_TEXT) return TextOf(args[i]);
    else return RealOf(args, i);
}

// The result should hold nothing that still needs freeing; CallEntry releases it and sets it to
// 0.0 before a caller runs.
inline void Store(RValue* result, double value) { RValue_InitReal(result, value); }
inline void Store(RValue* result, const char* text) { RValue_AssignString(result, text != nullptr ? text : ""); }

template <int Code, size_t... I>
void CallSmall(void* entry, [[maybe_unused]] RValue* args, RValue* result, std::index_sequence<I...>) {
    using Function = Param<Digit(Code, 0)> (*)(Param<Digit(Code, I + 1)>...);
    Store(result, reinterpret_cast<Function>(entry)(Pick<Digit(Code, I + 1)>(args, I)...));
}

template <int Code>
void CallCode(void* entry, RValue* args, RValue* result) {
    CallSmall<Code>(entry, args, result, std::make_index_sequence<DigitCount(Code) - 1>{});
}

// The index is ignored; expanding Real over a pack of Count indices simply yields that many
// doubles.
template <size_t>
using Real = double;

template <int ResultDigit, size_t... I>
void CallRealsOf(void* entry, RValue* args, RValue* result, std::index_sequence<I...>) {
    using Function = Param<ResultDigit> (*)(Real<I>...);
    Store(result, reinterpret_cast<Function>(entry)(RealOf(args, I)...));
}

template <int Count, int ResultDigit>
void CallReals(void* entry, RValue* args, RValue* result) {
    CallRealsOf<ResultDigit>(entry, args, result, std::make_index_sequence<Count>{});
}

// Small shapes by a dense index: parameter list p = 2^n - 1 + mask (bit k
// of mask set: parameter k is a text), then the result.
constexpr int SMALL_LISTS = 31;
// The 31 lists are 1 + 2 + 4 + 8 + 16 for 0 to 4 parameters. Two results each make 62 shapes, and
// the 12 longer counts add 24, for 86 in all.
constexpr int SMALL_SHAPES = 2 * SMALL_LISTS;
constexpr int LARGE_SHAPES = 2 * (NATIVE_MAX_ARGS - NATIVE_MAX_MIXED_ARGS);
static_assert(SMALL_SHAPES + LARGE_SHAPES == NATIVE_SHAPE_COUNT);

// Two parameters with only the first a text and a double result give (4 - 1 + 1) * 2 = 8.
constexpr int SmallIndex(int count, int mask, bool text) { return ((1 << count) - 1 + mask) * 2 + (text ? 1 : 0); }

constexpr std::array<int, SMALL_SHAPES> SmallCodes() {
    std::array<int, SMALL_SHAPES> codes{};
    for (int count = 0; count <= NATIVE_MAX_MIXED_ARGS; ++count)
        for (int mask = 0; mask < (1 << count); ++mask)
            for (int text = 0; text < 2; ++text) {
                int code = text ? DIGIT_TEXT : DIGIT_REAL, place = 10;
                // For index 8 the code starts at 1, then adds 20 for the text and 100 for the
                // double, giving 121.
                for (int k = 0; k < count; ++k, place *= 10) code += place * ((mask >> k & 1) ? DIGIT_TEXT : DIGIT_REAL);
                codes[SmallIndex(count, mask, text)] = code;
            }
    return codes;
}
constexpr std::array<int, SMALL_SHAPES> SMALL_CODES = SmallCodes();

template <size_t... I>
constexpr std::array<NativeCaller, SMALL_SHAPES> MakeSmall(std::index_sequence<I...>) {
    return {&CallCode<SMALL_CODES[I]>...};
}
constexpr std::array<NativeCaller, SMALL_SHAPES> SMALL_CALLERS = MakeSmall(std::make_index_sequence<SMALL_SHAPES>{});

// Large shapes: (count - 5) * 2 + text result.
template <size_t... I>
constexpr std::array<NativeCaller, LARGE_SHAPES> MakeLarge(std::index_sequence<I...>) {
    // I = 5 means 4 + 1 + 2 = 7 doubles and a text result, the same slot NativeShape_Caller
    // computes as (7 - 4 - 1) * 2 + 1.
    return {&CallReals<NATIVE_MAX_MIXED_ARGS + 1 + static_cast<int>(I / 2), I % 2 ? DIGIT_TEXT : DIGIT_REAL>...};
}
constexpr std::array<NativeCaller, LARGE_SHAPES> LARGE_CALLERS = MakeLarge(std::make_index_sequence<LARGE_SHAPES>{});

}  // namespace

NativeCaller NativeShape_Caller(int32_t count, const int32_t* argIsString, bool returnsString) {
    if (count < 0 || count > NATIVE_MAX_ARGS) return nullptr;
    int mask = 0;
    // Null flags mean that all parameters are doubles. The count is at most 16 here, so the shifts
    // stay well inside an int.
    for (int32_t i = 0; i < count; ++i)
        if (argIsString != nullptr && argIsString[i] != 0) mask |= 1 << i;
    if (count <= NATIVE_MAX_MIXED_ARGS) return SMALL_CALLERS[SmallIndex(count, mask, returnsString)];
    if (mask != 0) return nullptr;
    return LARGE_CALLERS[(count - NATIVE_MAX_MIXED_ARGS - 1) * 2 + (returnsString ? 1 : 0)];
}
