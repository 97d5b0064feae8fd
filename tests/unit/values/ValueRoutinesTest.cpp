// The routines the value layer calls above itself: a program linked with the
// runtime has them before its first test, and a table that leaves routines
// out gets defaults under which value code fails safely instead of calling
// through a null pointer.
#include <gtest/gtest.h>

#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RValueRoutines.h"
#include "Files/Code/RValueText.h"
#include "Files/Code/RefKind.h"
#include "Files/Instance/CWeakRef.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/MemoryManager.h"
#include "ValuesTestSupport.h"

namespace {
// Installs a table for the scope of a test and puts the one in force back.
class InstalledRoutines {
public:
    explicit InstalledRoutines(const ValueRoutines& routines) : m_saved(g_ValueRoutines) {
        ValueRoutines_Install(routines);
    }
    ~InstalledRoutines() { ValueRoutines_Install(m_saved); }
    InstalledRoutines(const InstalledRoutines&) = delete;
    InstalledRoutines& operator=(const InstalledRoutines&) = delete;

private:
    ValueRoutines m_saved;
};

ZZObjectBase* NewBareStruct() { return ZZObjectBase::Alloc(0, KIND_UNSET, OBJKIND_STRUCT, false); }
}  // namespace

TEST(ValueRoutines, MembersByNameWorkWithoutAnySetUpOfTheProgram) {
    // No start-up ran: the names go through the variable table the runtime
    // installed while the process started.
    ZZObjectBase* object = NewBareStruct();
    object->AddInt("valueRoutinesFirst", 3);
    object->AddReal("valueRoutinesSecond", 4.5);
    ASSERT_NE(object->FindMember("valueRoutinesFirst"), nullptr);
    EXPECT_EQ(RValue_ToReal(object->FindMember("valueRoutinesFirst")), 3.0);
    ASSERT_NE(object->FindMember("valueRoutinesSecond"), nullptr);
    EXPECT_EQ(RValue_ToReal(object->FindMember("valueRoutinesSecond")), 4.5);
    EXPECT_EQ(object->FindMember("valueRoutinesNeverAdded"), nullptr);
}

TEST(ValueRoutines, WithEveryRoutineLeftOutValueCodeFailsSafely) {
    ErrorCapture errors;
    InstalledRoutines none(ValueRoutines{});

    // No slot ids: members by name are neither added nor found.
    ZZObjectBase* object = NewBareStruct();
    object->AddInt("valueRoutinesLeftOut", 1);
    EXPECT_EQ(object->FindMember("valueRoutinesLeftOut"), nullptr);
    EXPECT_EQ(object->GetOrAddMember("valueRoutinesLeftOut"), nullptr);
    EXPECT_FALSE(object->HasMember("valueRoutinesLeftOut"));
    ZZObjectBase::AddNativeProperty(object, "valueRoutinesProperty", false, nullptr, nullptr, 0);
    EXPECT_EQ(object->FindMember("valueRoutinesProperty"), nullptr);

    // No object model: a struct converts to nothing and has no toString.
    RValue value = OfKind(KIND_OBJECT);
    value.obj = object;
    EXPECT_EQ(RValue_ToReal(&value), 0.0);
    char* text = RValue_ToText(&value);
    EXPECT_NE(text, nullptr);
    MemoryManager::Free(text);
    RValue made;
    RValue_NewStruct(&made);
    ASSERT_EQ(RValue_Kind(&made), KIND_OBJECT);
    EXPECT_EQ(made.obj->FindMember("valueRoutinesLeftOut"), nullptr);
    CWeakRef* weak = CWeakRef_Create(object);
    ASSERT_NE(weak, nullptr);
    EXPECT_EQ(weak->getOwnProperty, nullptr);

    // No game and no asset tables.
    EXPECT_FALSE(GC_GameRunning());
    RValue ref;
    EXPECT_FALSE(Asset_RefFromName("spr_valueRoutines", &ref));
    EXPECT_EQ(RValue_Kind(&ref), KIND_NUMBER);

    EXPECT_FALSE(errors.Reported());
}
