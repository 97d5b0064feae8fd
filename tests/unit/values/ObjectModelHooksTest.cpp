// The object base meeting the object model: "dispose" on release, and
// structs whose "toString" gives their text form.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/JSObject.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueText.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/MemoryManager.h"
#include "ValuesTestSupport.h"

namespace {
// Installs native functions as struct members and checks that the object base calls them at the
// right moment. Dispose leaves its call count and self in globals, while the two "toString"
// routines answer through their result, which TextOf turns into a std::string.
int g_disposeCalls = 0;
ZZObjectBase* g_disposeSelf = nullptr;
void Dispose(RValue&, CInstance* self, CInstance*, int, RValue*) {
    ++g_disposeCalls;
    g_disposeSelf = ObjectOf(self);
}

// The quotes inside the text would show up escaped if the caller quoted the result as a string.
void NamedThing(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_AssignString(&result, "thing \"x\""); }

// A "toString" that writes the text form of its own struct.
void SelfText(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    RValue me = OfKind(KIND_OBJECT);
    me.obj = ObjectOf(self);
    // Converting the struct calls its "toString" again, which is this function, so only the guard
    // in the conversion ends the recursion.
    char* text = RValue_ToText(&me);
    RValue_AssignString(&result, text);
    MemoryManager::Free(text);
}

std::string TextOf(const RValue& v) {
    char* text = RValue_ToText(&v);
    std::string s = text ? text : "";
    // The conversion returns a buffer that the caller must free, so the text is copied first.
    MemoryManager::Free(text);
    return s;
}

RValue NewObjectWith(const char* member, BuiltinRoutine routine) {
    RValue v = Undefined();
    JS_NewObject(&v);
    v.obj->AddObject(member, JS_CreateNativeFunction(routine, 0, false));
    return v;
}
}  // namespace

TEST(ObjectModelHooks, ReleasingAStructCallsItsDisposeOnce) {
    RValue s = NewObjectWith("dispose", Dispose);
    g_disposeCalls = 0;
    ZZObjectBase::Release(s.obj);
    EXPECT_EQ(g_disposeCalls, 1);
    // The released struct's pointer is only compared here, not followed.
    EXPECT_EQ(g_disposeSelf, s.obj);
    ZZObjectBase::PurgeFreeLists();
}

TEST(ObjectModelHooks, ToStringGivesTheStructsTextUnquoted) {
    RValue s = NewObjectWith("toString", NamedThing);
    EXPECT_EQ(TextOf(s), "thing \"x\"");
    RValue a = Undefined();
    Array_SetElement(&a, &s, nullptr, 0);
    EXPECT_EQ(TextOf(a), "[ thing \"x\" ]");
    ZZObjectBase::Release(a.arr->thing);
}

TEST(ObjectModelHooks, AToStringThatPrintsItsOwnStructMeetsTheGuard) {
    RValue s = NewObjectWith("toString", SelfText);
    EXPECT_EQ(TextOf(s), "\"Warning: recursive struct found\"");
    EXPECT_EQ(std::string("\"Warning: recursive struct found\"").size(), 33u);
}
