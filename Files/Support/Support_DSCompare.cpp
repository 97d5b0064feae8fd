// Value comparison. The common pairs (two reals, two strings) are tested
// first; the rest go through one switch on the pair of kinds. Nothing here
// allocates, and a converter runs only when a string meets a number.
#include "Files/Support/Support_DSCompare.h"

#include <cmath>
#include <cstring>

#include "Files/Code/DoubleTrunc.h"
#include "Files/Code/RValue.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StringParse.h"

double g_DsPrecision = 1e-08;

double DS_SetPrecision(double x) {
    g_DsPrecision = std::fabs(x);
    return g_DsPrecision;
}

namespace {
inline int SignOf(double d) { return d < 0 ? -1 : 1; }
template <typename T>
inline int Order(T a, T b) { return a == b ? 0 : (a < b ? -1 : 1); }

inline bool IsDoubleKind(uint32_t k) { return k == KIND_NUMBER || k == KIND_BOOL; }
inline bool IsWordKind(uint32_t k) { return k == KIND_INT32 || k == KIND_REF; }
inline int32_t WordOf(const RValue* v) { return static_cast<int32_t>(static_cast<uint32_t>(v->v64)); }

// Kinds that, met by an unset value, make the comparison an error.
inline bool UnsetComparable(uint32_t k) {
    switch (k) {
    case KIND_NUMBER: case KIND_ARRAY: case KIND_OBJECT: case KIND_INT32:
    case KIND_INT64: case KIND_BOOL: case KIND_REF: case KIND_UNSET: return true;
    default: return false;
    }
}
// The partners of arrays (rule "illegal array use") and of undefined (-2).
inline bool ScalarOrObject(uint32_t k) {
    switch (k) {
    case KIND_NUMBER: case KIND_OBJECT: case KIND_INT32: case KIND_INT64: case KIND_BOOL: case KIND_REF: return true;
    default: return false;
    }
}
inline bool NumberLike(uint32_t k) { return IsDoubleKind(k) || IsWordKind(k) || k == KIND_INT64; }

int CompareDoubles(double a, double b, double e) {
    double d = a - b;
    if (std::isnan(d)) d = (std::isinf(a) && std::isinf(b)) ? 0.0 : 2 * e;
    return std::fabs(d) <= e ? 0 : SignOf(d);
}

// A difference in which NaN means "different".
int CompareDifference(double d, double e) {
    if (std::isnan(d)) return 1;
    return std::fabs(d) <= e ? 0 : SignOf(d);
}

int CompareStrings(const RValue* a, const RValue* b) {
    const char* ta = a->str ? a->str->text : nullptr;
    const char* tb = b->str ? b->str->text : nullptr;
    if (ta == tb) return 0;
    if (ta && tb) {
        const int c = std::strcmp(ta, tb);
        return c == 0 ? 0 : (c < 0 ? -1 : 1);
    }
    const char* present = ta ? ta : tb;
    return present[0] == '\0' ? 0 : 1;
}

// Neither strtod nor the "ref " form reads anything from a text that starts
// with a letter other than those of "inf", "nan" and "ref": such a text is a
// failed conversion without calling the converter (searches over lists of
// words meet this on every entry).
inline bool StartsWithNonNumericLetter(const char* text) {
    const char c = static_cast<char>(text[0] | 0x20);
    return c >= 'a' && c <= 'z' && c != 'i' && c != 'n' && c != 'r';
}

// A string against a number, the string staying on its side.
int CompareStringNumber(const RValue* s, const RValue* n, bool stringFirst, bool report, double e) {
    const char* text = SharedString_Text(s->str);
    const uint32_t kind = RValue_Kind(n);
    bool failed = false;
    if (kind == KIND_NUMBER) {
        if (!report && StartsWithNonNumericLetter(text)) return 1;
        const double f = String_ToFloat(text, report, &failed);
        if (failed) return 1;
        const double a = stringFirst ? f : n->real;
        const double b = stringFirst ? n->real : f;
        const double d = a - b;
        if (std::isnan(d) && std::isinf(a) && std::isinf(b)) return 0;
        return CompareDifference(d, e);
    }
    if (kind == KIND_BOOL) {
        const bool flag = String_ToBool(text, report, &failed);
        if (failed) return 1;
        const int32_t sv = flag ? 1 : 0;
        const int32_t nv = Double_TruncToInt32(n->real);
        return stringFirst ? Order(sv, nv) : Order(nv, sv);
    }
    const int64_t parsed = String_ToInt64(text, report, &failed);
    if (failed) return 1;
    if (kind == KIND_INT64) return stringFirst ? Order(parsed, n->v64) : Order(n->v64, parsed);
    const int32_t sv = static_cast<int32_t>(static_cast<uint64_t>(parsed));
    return stringFirst ? Order(sv, WordOf(n)) : Order(WordOf(n), sv);
}

// Two number-like values of which at least one is not a double kind.
int CompareMixedNumbers(const RValue* a, const RValue* b, uint32_t ka, uint32_t kb, double e) {
    if (ka == KIND_NUMBER && IsWordKind(kb))
        return CompareDifference(static_cast<float>(a->real) - static_cast<float>(WordOf(b)), e);
    if (kb == KIND_NUMBER && IsWordKind(ka))
        return CompareDifference(static_cast<float>(WordOf(a)) - static_cast<float>(b->real), e);
    if (ka == KIND_NUMBER && kb == KIND_INT64) return CompareDifference(a->real - static_cast<double>(b->v64), e);
    if (kb == KIND_NUMBER && ka == KIND_INT64) return CompareDifference(static_cast<double>(a->v64) - b->real, e);
    if (ka == KIND_BOOL && IsWordKind(kb)) return Order(Double_TruncToInt32(a->real), WordOf(b));
    if (kb == KIND_BOOL && IsWordKind(ka)) return Order(WordOf(a), Double_TruncToInt32(b->real));
    if (ka == KIND_BOOL) return Order(Double_TruncToInt64(a->real), b->v64);
    if (kb == KIND_BOOL) return Order(a->v64, Double_TruncToInt64(b->real));
    if (ka == KIND_REF && kb == KIND_REF) return Order(a->v64, b->v64);
    if (IsWordKind(ka) && IsWordKind(kb)) return Order(WordOf(a), WordOf(b));
    const int64_t la = ka == KIND_INT64 ? a->v64 : int64_t{WordOf(a)};
    const int64_t lb = kb == KIND_INT64 ? b->v64 : int64_t{WordOf(b)};
    return Order(la, lb);
}

template <typename P>
int CompareAddresses(P pa, P pb) {
    const auto ua = reinterpret_cast<uintptr_t>(pa);
    const auto ub = reinterpret_cast<uintptr_t>(pb);
    return ua == ub ? 0 : (ua < ub ? 1 : -1);
}

int CompareGeneral(const RValue* a, const RValue* b, bool report, double e) {
    const uint32_t ka = RValue_Kind(a);
    const uint32_t kb = RValue_Kind(b);
    if ((ka == KIND_UNSET && UnsetComparable(kb)) || (kb == KIND_UNSET && UnsetComparable(ka))) {
        ErrorHook_Report("Cannot compare unset variables");
        return 0;
    }
    if (IsDoubleKind(ka) && IsDoubleKind(kb)) return CompareDoubles(a->real, b->real, e);
    if (NumberLike(ka) && NumberLike(kb)) return CompareMixedNumbers(a, b, ka, kb, e);
    if (ka == KIND_STRING && NumberLike(kb)) return CompareStringNumber(a, b, true, report, e);
    if (kb == KIND_STRING && NumberLike(ka)) return CompareStringNumber(b, a, false, report, e);
    if (ka == KIND_STRING && kb == KIND_STRING) return CompareStrings(a, b);
    if (ka == KIND_PTR && kb == KIND_PTR) return CompareAddresses(a->ptr, b->ptr);
    if (ka == KIND_OBJECT && kb == KIND_OBJECT) return CompareAddresses(a->obj, b->obj);
    if (ka == KIND_ARRAY && kb == KIND_ARRAY) return (a->arr && a->arr == b->arr) ? 0 : 1;
    if ((ka == KIND_ARRAY && ScalarOrObject(kb)) || (kb == KIND_ARRAY && ScalarOrObject(ka))) {
        if (report) ErrorHook_Report("Illegal array use");
        return 1;
    }
    if ((ka == KIND_UNDEFINED && ScalarOrObject(kb)) || (kb == KIND_UNDEFINED && ScalarOrObject(ka))) return -2;
    if (ka == KIND_UNDEFINED && kb == KIND_UNDEFINED) return 0;
    if (ka == KIND_UNDEFINED && kb == KIND_ARRAY) return b->arr ? 1 : 0;
    if (ka == KIND_ARRAY && kb == KIND_UNDEFINED) return a->arr ? 1 : 0;
    return ka == KIND_NUMBER ? -1 : 1;
}
}  // namespace

int RValue_Compare(const RValue* a, const RValue* b, bool report, double epsilon) {
    const uint32_t ka = RValue_Kind(a);
    const uint32_t kb = RValue_Kind(b);
    if (ka == KIND_NUMBER && kb == KIND_NUMBER) return CompareDoubles(a->real, b->real, epsilon);
    if (ka == KIND_STRING && kb == KIND_STRING) return CompareStrings(a, b);
    // Searches for a number through lists of words: settled without the
    // converter or the general dispatch.
    if (!report && ((ka == KIND_STRING && kb == KIND_NUMBER && StartsWithNonNumericLetter(SharedString_Text(a->str))) ||
                    (kb == KIND_STRING && ka == KIND_NUMBER && StartsWithNonNumericLetter(SharedString_Text(b->str)))))
        return 1;
    return CompareGeneral(a, b, report, epsilon);
}
