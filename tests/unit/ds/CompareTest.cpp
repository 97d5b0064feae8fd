// The value comparison over pairs of kinds: tolerance, single-precision
// mixing, string conversions, identity kinds and undefined.
#include <cmath>
#include <limits>

#include "DsTestSupport.h"
#include "Files/Code/Nursery.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/ZZObjectBase.h"

namespace {
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ComparePair {
    const char* name;
    RValue a;
    RValue b;
    double epsilon;
    int expected;
};

class CompareTest : public DsTest {};

TEST_F(CompareTest, PairsOfScalarKinds) {
    const ComparePair cases[] = {
        {"real 1 vs int32 1", Real(1), Int32(1), 1e-8, 0},
        {"sum within precision", Real(0.1 + 0.2), Real(0.3), 1e-8, 0},
        {"sum with exact equality", Real(0.1 + 0.2), Real(0.3), 0, 1},
        {"ordered reals", Real(1), Real(2), 1e-8, -1},
        {"NaN vs real", Real(kNaN), Real(1), 1e-8, 1},
        {"real vs NaN", Real(1), Real(kNaN), 1e-8, 1},
        {"NaN exact", Real(kNaN), Real(1), 0, 0},
        {"+inf vs +inf", Real(kInf), Real(kInf), 1e-8, 0},
        {"+inf vs -inf", Real(kInf), Real(-kInf), 1e-8, 1},
        {"-inf vs +inf", Real(-kInf), Real(kInf), 1e-8, -1},
        {"bool vs real", Boolean(true), Real(1), 1e-8, 0},
        {"single precision", Real(16777217.0), Int32(16777216), 0, 0},
        {"real vs int32 ordered", Real(2.5), Int32(3), 1e-8, -1},
        {"real vs int64", Real(5), Int64(5), 0, 0},
        {"real vs int64 ordered", Real(6), Int64(5), 0, 1},
        {"bool truncated vs int32", Boolean(true), Int32(1), 0, 0},
        {"bool vs int64", Boolean(false), Int64(3), 0, -1},
        {"int32 ordered", Int32(-4), Int32(3), 0, -1},
        {"int32 vs int64 sign-extended", Int32(-1), Int64(-1), 0, 0},
        {"int64 ordered", Int64(1LL << 40), Int64(1), 0, 1},
        {"ref vs real", Ref(REFKIND_DS_LIST, 3), Real(3), 1e-8, 0},
        {"ref vs int32", Ref(REFKIND_DS_LIST, 3), Int32(3), 0, 0},
        {"refs of two kinds", Ref(REFKIND_DS_LIST, 3), Ref(REFKIND_DS_MAP, 3), 0, -1},
        {"undefined vs undefined", Undefined(), Undefined(), 0, 0},
        {"undefined vs real", Undefined(), Real(5), 0, -2},
        {"real vs undefined", Real(5), Undefined(), 0, -2},
        {"real vs vec3", Real(1), OfKind(KIND_VEC3), 0, -1},
        {"int32 vs null", Int32(1), Null(), 0, 1},
        {"ptr vs real", Ptr(nullptr), Real(0), 0, 1},
    };
    for (const ComparePair& c : cases)
        EXPECT_EQ(RValue_Compare(&c.a, &c.b, false, c.epsilon), c.expected) << c.name;
}

TEST_F(CompareTest, StringsAgainstNumbersAndStrings) {
    struct Row {
        const char* name;
        const char* text;
        RValue other;
        bool stringFirst;
        int expected;
    };
    const Row rows[] = {
        {"\"1\" vs 1.0", "1", Real(1), true, 0},
        {"1.0 vs \"1\"", "1", Real(1), false, 0},
        {"\"abc\" vs 0", "abc", Real(0), true, 1},
        {"0 vs \"abc\"", "abc", Real(0), false, 1},
        {"\"2\" vs 3 ordered", "2", Real(3), true, -1},
        {"3 vs \"2\" ordered", "2", Real(3), false, 1},
        {"\"7\" vs int32 7", "7", Int32(7), true, 0},
        {"\"8\" vs int64 9", "8", Int64(9), true, -1},
        {"\"true\" vs bool", "true", Boolean(true), true, 0},
        {"\"x\" vs undefined", "x", Undefined(), true, 1},
        {"undefined vs \"x\"", "x", Undefined(), false, 1},
    };
    for (const Row& r : rows) {
        ScopedValue s(Str(r.text));
        const RValue* a = r.stringFirst ? s.p() : &r.other;
        const RValue* b = r.stringFirst ? &r.other : s.p();
        EXPECT_EQ(RValue_Compare(a, b, false, 1e-8), r.expected) << r.name;
    }
    ScopedValue a(Str("apple")), b(Str("banana")), a2(Str("apple")), empty(Str("")), none(Str(nullptr));
    EXPECT_EQ(RValue_Compare(a.p(), b.p(), false, 0), -1);
    EXPECT_EQ(RValue_Compare(b.p(), a.p(), false, 0), 1);
    EXPECT_EQ(RValue_Compare(a.p(), a2.p(), false, 0), 0);
    EXPECT_EQ(RValue_Compare(none.p(), empty.p(), false, 0), 0);
    EXPECT_EQ(RValue_Compare(a.p(), none.p(), false, 0), 1);
    EXPECT_EQ(RValue_Compare(none.p(), a.p(), false, 0), 1);
}

TEST_F(CompareTest, ArraysAndObjectsCompareByIdentity) {
    RValue one, two, missing;
    RValue_NewArray(&one);
    RValue_NewArray(&two);
    missing.arr = nullptr;
    missing.flags = 0;
    missing.kind = KIND_ARRAY;
    const RValue undefined = Undefined();
    EXPECT_EQ(RValue_Compare(&one, &one, false, 0), 0);
    EXPECT_EQ(RValue_Compare(&one, &two, false, 0), 1);
    EXPECT_EQ(RValue_Compare(&undefined, &one, false, 0), 1);
    EXPECT_EQ(RValue_Compare(&missing, &undefined, false, 0), 0);
    const RValue five = Real(5);
    EXPECT_EQ(RValue_Compare(&one, &five, false, 0), 1);
    EXPECT_EQ(RValue_Compare(&five, &one, false, 0), 1);
    EXPECT_FALSE(errors.Reported());
    RValue_Compare(&one, &five, true, 0);
    EXPECT_EQ(errors.Take(), "Illegal array use");

    RValue low, high;
    ZZObjectBase* x = ZZObjectBase::Alloc(0, KIND_UNSET, OBJKIND_STRUCT, false);
    ZZObjectBase* y = ZZObjectBase::Alloc(0, KIND_UNSET, OBJKIND_STRUCT, false);
    low.obj = x < y ? x : y;
    high.obj = x < y ? y : x;
    low.kind = high.kind = KIND_OBJECT;
    low.flags = high.flags = 0;
    EXPECT_EQ(RValue_Compare(&low, &high, false, 0), 1);
    EXPECT_EQ(RValue_Compare(&high, &low, false, 0), -1);
    EXPECT_EQ(RValue_Compare(&low, &low, false, 0), 0);
    EXPECT_EQ(RValue_Compare(&undefined, &low, false, 0), -2);
    ZZObjectBase::Release(x);
    ZZObjectBase::Release(y);
    ZZObjectBase::Release(one.arr->thing);
    ZZObjectBase::Release(two.arr->thing);
    Nursery_Reset();
}

TEST_F(CompareTest, UnsetIsAnErrorAgainstNumbersButNotStrings) {
    const RValue unset = Unset(), one = Real(1);
    EXPECT_EQ(RValue_Compare(&unset, &one, false, 0), 0);
    EXPECT_EQ(errors.Take(), "Cannot compare unset variables");
    ScopedValue s(Str("x"));
    EXPECT_EQ(RValue_Compare(&unset, s.p(), false, 0), 1);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(CompareTest, MarksAboveTheKindBitsAreIgnored) {
    RValue marked = Real(4);
    marked.kind |= DS_MARK_MAP;
    const RValue plain = Real(4);
    EXPECT_EQ(RValue_Compare(&marked, &plain, false, 0), 0);
}

TEST_F(CompareTest, PrecisionIsStoredAsItsMagnitude) {
    EXPECT_EQ(DS_SetPrecision(-0.5), 0.5);
    EXPECT_EQ(g_DsPrecision, 0.5);
}
}  // namespace
