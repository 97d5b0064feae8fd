// Stand-ins until data structures, buffers and files land: none exist. Delete
// each line here as its service becomes real.
#include "Files/Buffer/Buffer.h"

void InitFileFunctions() {}
void InitDataStructureFunctions() {}
void InitBufferFunctions() {}
void DS_SetGridBoundsChecking(unsigned char) {}
void Buffer_FreeAll() {}
void DS_FreeAll() {}
void FileText_CloseAll() {}

// A stand-in comparison until the data-structure engine's lands: the rules
// the array built-ins meet (numbers, bools, int32, int64, refs, strings,
// undefined, identities); the mixed string-number conversions compare as
// unordered unless the text converts.
#include <cmath>
#include <cstring>

#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StringParse.h"

namespace {
// Gives 1 for zero too; callers answer differences within the tolerance before they come here.
int SignOf(double d) { return d < 0 ? -1 : 1; }
bool IsDoubleKind(uint32_t k) { return k == KIND_NUMBER || k == KIND_BOOL; }
bool IsWordKind(uint32_t k) { return k == KIND_INT32 || k == KIND_REF; }
bool IsNumberLike(uint32_t k) { return IsDoubleKind(k) || IsWordKind(k) || k == KIND_INT64; }
// A double loses its fraction here. In RValue_Compare only bools arrive as doubles, since pairs
// with a KIND_NUMBER are answered earlier.
int64_t WideOf(const RValue* v) {
    uint32_t k = RValue_Kind(v);
    if (k == KIND_INT64) return v->v64;
    if (IsWordKind(k)) return v->v32;
    return static_cast<int64_t>(v->real);
}
int Exact(int64_t a, int64_t b) { return a == b ? 0 : (a < b ? -1 : 1); }
int WithTolerance(double d, double e) {
    // NaN fails every ordered comparison, so it is caught here and answered as 1, which reads as
    // unequal.
    if (std::isnan(d)) return 1;
    return std::fabs(d) <= e ? 0 : SignOf(d);
}
}  // namespace

// Zero means equal, a negative result less and a positive one greater, though for kinds without an
// order a nonzero result only says unequal. The tests run from particular pairs to general ones,
// so moving one can change which rule a pair meets.
int RValue_Compare(const RValue* a, const RValue* b, bool, double epsilon) {
    uint32_t ka = RValue_Kind(a), kb = RValue_Kind(b);
    if (ka == KIND_UNSET || kb == KIND_UNSET) {
        RuntimeError_Report("Cannot compare unset variables");
        return 0;
    }
    if (IsDoubleKind(ka) && IsDoubleKind(kb)) {
        double d = a->real - b->real;
        // Infinities of the same sign subtract to NaN but count as equal. Any other NaN becomes
        // twice the tolerance, so with a positive epsilon it compares as 1, even against another
        // NaN.
        if (std::isnan(d)) d = (std::isinf(a->real) && std::isinf(b->real)) ? 0.0 : 2 * epsilon;
        return std::fabs(d) <= epsilon ? 0 : SignOf(d);
    }
    if ((ka == KIND_NUMBER && IsWordKind(kb)) || (IsWordKind(ka) && kb == KIND_NUMBER)) {
        // Both sides are narrowed to float, which holds whole numbers exactly only up to 2^24: the
        // number 16777217 equals the int32 16777216.
        float fa = ka == KIND_NUMBER ? static_cast<float>(a->real) : static_cast<float>(a->v32);
        float fb = kb == KIND_NUMBER ? static_cast<float>(b->real) : static_cast<float>(b->v32);
        return WithTolerance(static_cast<double>(fa - fb), epsilon);
    }
    if ((ka == KIND_NUMBER && kb == KIND_INT64) || (ka == KIND_INT64 && kb == KIND_NUMBER)) {
        double da = ka == KIND_NUMBER ? a->real : static_cast<double>(a->v64);
        double db = kb == KIND_NUMBER ? b->real : static_cast<double>(b->v64);
        return WithTolerance(da - db, epsilon);
    }
    // Must come before the general number test, because WideOf reads only v32 of a ref and two
    // refs that differ elsewhere in v64 would look equal.
    if (ka == KIND_REF && kb == KIND_REF) return Exact(a->v64, b->v64);
    if (IsNumberLike(ka) && IsNumberLike(kb)) return Exact(WideOf(a), WideOf(b));
    if ((ka == KIND_STRING && IsNumberLike(kb)) || (IsNumberLike(ka) && kb == KIND_STRING)) {
        const RValue* s = ka == KIND_STRING ? a : b;
        bool failed = false;
        double converted = String_ToFloat(SharedString_Text(s->str), false, &failed);
        // Text that does not convert answers 1 whichever side it is on, so swapping the operands
        // does not flip the sign.
        if (failed) return 1;
        // The converted text stays on the side the string came from, so the sign of the difference
        // follows the operand order.
        double da = ka == KIND_STRING ? converted : (kb == KIND_STRING && ka == KIND_INT64 ? double(a->v64) : (IsWordKind(ka) ? a->v32 : a->real));
        double db = kb == KIND_STRING ? converted : (kb == KIND_INT64 ? double(b->v64) : (IsWordKind(kb) ? b->v32 : b->real));
        return WithTolerance(da - db, epsilon);
    }
    if (ka == KIND_STRING && kb == KIND_STRING) {
        const char* ta = a->str ? a->str->text : nullptr;
        const char* tb = b->str ? b->str->text : nullptr;
        if (ta == tb) return 0;
        // A null text equals an empty one; against any other text the answer is 1 from either
        // side.
        if (!ta || !tb) return (ta ? ta : tb)[0] == 0 ? 0 : 1;
        int c = std::strcmp(ta, tb);
        return c == 0 ? 0 : (c < 0 ? -1 : 1);
    }
    if ((ka == KIND_PTR && kb == KIND_PTR) || (ka == KIND_OBJECT && kb == KIND_OBJECT)) {
        auto pa = reinterpret_cast<uintptr_t>(a->ptr), pb = reinterpret_cast<uintptr_t>(b->ptr);
        return pa == pb ? 0 : (pa < pb ? 1 : -1);
    }
    // Arrays are equal only when both values share the same array; the items are not compared, and
    // two values without an array are unequal.
    if (ka == KIND_ARRAY && kb == KIND_ARRAY) return (a->arr && a->arr == b->arr) ? 0 : 1;
    bool aIdentityOrNumber = IsNumberLike(ka) || ka == KIND_OBJECT;
    bool bIdentityOrNumber = IsNumberLike(kb) || kb == KIND_OBJECT;
    if ((ka == KIND_ARRAY && bIdentityOrNumber) || (aIdentityOrNumber && kb == KIND_ARRAY)) return 1;
    if ((ka == KIND_UNDEFINED && bIdentityOrNumber) || (aIdentityOrNumber && kb == KIND_UNDEFINED)) return -2;
    if (ka == KIND_UNDEFINED && kb == KIND_UNDEFINED) return 0;
    // An undefined value equals an array value that holds no array.
    if (ka == KIND_UNDEFINED && kb == KIND_ARRAY) return b->arr ? 1 : 0;
    if (ka == KIND_ARRAY && kb == KIND_UNDEFINED) return a->arr ? 1 : 0;
    // Pairs no rule above covers: a number on the left gives -1, anything else 1, so a string
    // against undefined is 1.
    return ka == KIND_NUMBER ? -1 : 1;
}
