// Releasing a struct calls its "dispose" member when the property readers
// find a method there: an own member, one inherited from a prototype, or one
// that a prototype's own hook answers with; never a member the readers
// cannot see, and never a value that is no method.
#include <gtest/gtest.h>

#include <cstring>

#include "Files/Code/JSObject.h"
#include "Files/Instance/ZZObjectBase.h"
#include "ValuesTestSupport.h"

namespace {

int g_calls = 0;
ZZObjectBase* g_self = nullptr;

void Dispose(RValue&, CInstance* self, CInstance*, int, RValue*) {
    ++g_calls;
    g_self = ObjectOf(self);
}

ZZObjectBase* DisposeMethod() { return JS_CreateNativeFunction(Dispose, 0, false); }

ZZObjectBase* NewStruct() {
    RValue v = Undefined();
    JS_NewObject(&v);
    return v.obj;
}

// A hook of another kind than the plain member reader, answering only "dispose".
void AnswerDispose(ZZObjectBase*, RValue* out, const char* name) {
    RValue_InitUnset(out);
    if (std::strcmp(name, "dispose") != 0) return;
    out->kind = KIND_OBJECT;
    out->flags = 0;
    out->obj = DisposeMethod();
}

struct Case {
    const char* what;
    ZZObjectBase* (*make)();  // the struct, with the prototype it was given
    bool ownPrototype;        // the case made that prototype (release it after)
    bool called;
};

const Case kCases[] = {
    {"own method",
     [] {
         ZZObjectBase* s = NewStruct();
         s->AddObject("dispose", DisposeMethod());
         return s;
     },
     false, true},
    {"method inherited from the prototype",
     [] {
         ZZObjectBase* s = NewStruct();
         ZZObjectBase* parent = NewStruct();
         parent->AddObject("dispose", DisposeMethod());
         s->AddReal("other", 1.0);
         s->prototype = parent;
         return s;
     },
     true, true},
    {"method a prototype's own hook answers with",
     [] {
         ZZObjectBase* s = NewStruct();
         ZZObjectBase* parent = NewStruct();
         parent->getOwnProperty = AnswerDispose;
         s->prototype = parent;
         return s;
     },
     true, true},
    {"own number in front of an inherited method",
     [] {
         ZZObjectBase* s = NewStruct();
         ZZObjectBase* parent = NewStruct();
         parent->AddObject("dispose", DisposeMethod());
         s->AddReal("dispose", 1.0);
         s->prototype = parent;
         return s;
     },
     true, false},
    {"struct without members", [] { return NewStruct(); }, false, false},
    {"member of an object the readers cannot see (no hook)",
     [] {
         ZZObjectBase* s = ZZObjectBase::Alloc(0, KIND_UNSET, OBJKIND_STRUCT, false);
         s->getOwnProperty = nullptr;
         s->AddObject("dispose", DisposeMethod());
         return s;
     },
     false, false},
};

} // namespace

TEST(DisposeMember, ReleaseCallsWhatThePropertyReadersFind) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ZZObjectBase* s = c.make();
        ZZObjectBase* parent = c.ownPrototype ? s->prototype : nullptr;
        g_calls = 0;
        g_self = nullptr;
        ZZObjectBase::Release(s);
        EXPECT_EQ(g_calls, c.called ? 1 : 0);
        if (c.called) {
            EXPECT_EQ(g_self, s);
        }
        if (parent != nullptr) ZZObjectBase::Release(parent);
    }
    ZZObjectBase::PurgeFreeLists();
}
