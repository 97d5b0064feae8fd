// The rollback game state in a loaded game: the byte layout of captured
// instances and their values, and the restore that makes the room's managed
// instances equal to a saved set again. Expected layouts follow the state
// format's tables (offsets counted by hand from them).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StructInit.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Object_Class.h"
#include "Files/Option/Options.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sequence/AnimCurve.h"
#include "Platform/MemoryFigures.h"
#include "Platform/MemoryManager.h"
#include "multiplayer/RollbackGameInput.h"
#include "multiplayer/RollbackGameState.h"
#include "multiplayer/RollbackGameStateBytes.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/RunnerTestEnv.h"
#include "tests/unit/rollbackgame/RollbackRoomTest.h"

namespace {

const auto* const g_environment = AddRunnerTestEnvironment();

const char* const kStateGame = R"(
[object obj_m]
managed = on
[object obj_u]
[room rm_one]
layer = Things instances depth 0
)";

// Bytes of one instance record before its members: flags, object, sprite,
// 3 sequence floats, 6 image floats, blend, mask, 14 floats, 4 box floats,
// persistent, 12 alarms, path present (no path), mouse-over, last image
// number, member count.
constexpr size_t kRecordHead = 4 + 4 + 4 + 12 + 24 + 4 + 4 + 56 + 16 + 4 + 48 + 4 + 2 + 4;
// The state's head: frame, room, instance count.
constexpr size_t kStateHead = 8 + 4 + 4;

class RollbackStateTest : public RollbackRoomTest {
protected:
    RollbackStateTest() : RollbackRoomTest(kStateGame) {}
    void SetUp() override {
        RollbackRoomTest::SetUp();
        if (HasFatalFailure()) return;
        managed = Object_FindByName("obj_m");
        unmanaged = Object_FindByName("obj_u");
        RollbackInput_SetDefault();
        RollbackInput_Resize(1);
        g_Rollback.currentFrame = 5;
        output.clear();
    }
    std::vector<uint8_t> Save(std::vector<int32_t>* ids = nullptr) {
        StateBytesWriter writer;
        std::vector<int32_t> list;
        Rollback_WriteState(writer, list, nullptr, nullptr);
        if (ids != nullptr) *ids = list;
        return std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size());
    }
    void Restore(const std::vector<uint8_t>& state, const std::vector<int32_t>& ids) {
        Rollback_ReadState(state.data(), static_cast<int32_t>(state.size()), ids.data() + 1, ids[0]);
    }
    CInstance* Add(int32_t object, float x = 0) { return room->AddInstance(object, x, 0); }
    static int32_t S32(const std::vector<uint8_t>& b, size_t at) {
        int32_t v;
        memcpy(&v, b.data() + at, 4);
        return v;
    }
    static size_t Find(const std::vector<uint8_t>& b, const std::string& text, size_t from = 0) {
        auto it = std::search(b.begin() + static_cast<ptrdiff_t>(from), b.end(), text.begin(), text.end());
        return it == b.end() ? std::string::npos : static_cast<size_t>(it - b.begin());
    }

    int32_t managed = -1, unmanaged = -1;
};

TEST_F(RollbackStateTest, ARoomWithoutManagedInstancesIsTheHeadTheInputsAndTheGenerator) {
    Add(unmanaged);
    std::vector<int32_t> ids;
    std::vector<uint8_t> state = Save(&ids);
    ASSERT_EQ(state.size(), kStateHead + RollbackInput_PreviousAll().size() + 72);
    uint64_t frame;
    memcpy(&frame, state.data(), 8);
    EXPECT_EQ(frame, 5u);
    EXPECT_EQ(S32(state, 8), 0);   // room
    EXPECT_EQ(S32(state, 12), 0);  // instances
    EXPECT_EQ(ids, std::vector<int32_t>{0});
}

TEST_F(RollbackStateTest, MembersGoInSlotOrderAndReferencesByRecordPosition) {
    CInstance* first = Add(managed, 1);
    CInstance* second = Add(managed, 2);
    CInstance* outsider = Add(unmanaged);
    int32_t idB = Variable_FindOrAddSlotId("zz_b");
    int32_t idA = Variable_FindOrAddSlotId("zz_a");
    ASSERT_LT(idB, idA);
    // Made in the other order than their slot ids.
    first->AddReal("zz_a", 1);
    first->AddReal("zz_b", 2);
    RValue ref;
    RValue_InitRef(&ref, REFKIND_INSTANCE, second->i_id);
    first->AddValue("zz_peer", &ref);
    RValue_InitRef(&ref, REFKIND_INSTANCE, outsider->i_id);
    first->AddValue("zz_gone", &ref);
    RValue_InitRef(&ref, REFKIND_DS_MAP, 3);
    first->AddValue("zz_asset", &ref);
    first->m_Instflags |= INSTFLAG_BBOX_DIRTY;
    first->i_bbox[0] = 999;
    std::vector<uint8_t> state = Save();
    size_t b = Find(state, std::string("zz_b\0", 5)), a = Find(state, std::string("zz_a\0", 5));
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(a, std::string::npos);
    EXPECT_LT(b, a);
    // The peer is the record at position 1: kind 15, the instance ref kind, 1.
    size_t peer = Find(state, std::string("zz_peer\0", 8)) + 8;
    EXPECT_EQ(S32(state, peer), 15);
    EXPECT_EQ(static_cast<uint32_t>(S32(state, peer + 4)), static_cast<uint32_t>(REFKIND_INSTANCE));
    EXPECT_EQ(S32(state, peer + 8), 1);
    // An instance that is not captured leaves the kind word 5 alone.
    size_t gone = Find(state, std::string("zz_gone\0", 8)) + 8;
    EXPECT_EQ(S32(state, gone), 5);
    EXPECT_EQ(state[gone + 4], 'z');  // the next member's name follows at once
    // Any other reference keeps its kind and index.
    size_t asset = Find(state, std::string("zz_asset\0", 9)) + 9;
    EXPECT_EQ(S32(state, asset), 15);
    EXPECT_EQ(static_cast<uint32_t>(S32(state, asset + 4)), static_cast<uint32_t>(REFKIND_DS_MAP));
    EXPECT_EQ(S32(state, asset + 8), 3);
    // The dirty box was recomputed before it was written (left is 4 floats
    // after x: y, xstart, ystart, ... at offset 4+4+4+12+24+4+4+4*14).
    float left;
    memcpy(&left, state.data() + kStateHead + 4 + 4 + 4 + 12 + 24 + 4 + 4 + 56, 4);
    EXPECT_NE(left, 999.0f);
    EXPECT_EQ(first->m_Instflags & INSTFLAG_BBOX_DIRTY, 0u);
}

TEST_F(RollbackStateTest, AnArraySharedByTwoInstancesIsWrittenOnceAndSharedAgainAfterARestore) {
    CInstance* first = Add(managed);
    CInstance* second = Add(managed);
    RValue array;
    RValue_NewSizedArray(&array, 3);
    first->AddValue("zz_list", &array);
    second->AddValue("zz_list", &array);
    RValue_Free(&array);
    std::vector<int32_t> ids;
    std::vector<uint8_t> state = Save(&ids);
    size_t one = Find(state, std::string("zz_list\0", 8)) + 8;
    size_t two = Find(state, std::string("zz_list\0", 8), one) + 8;
    EXPECT_EQ(S32(state, one), 2);
    EXPECT_EQ(state[one + 4], kNodeFirst);
    EXPECT_EQ(S32(state, one + 5), 0);  // node 0
    EXPECT_EQ(S32(state, one + 9), 3);  // 3 elements
    EXPECT_EQ(S32(state, two), 2);
    EXPECT_EQ(state[two + 4], kNodeSeen);
    EXPECT_EQ(S32(state, two + 5), 0);
    Restore(state, ids);
    RValue* a = first->FindMember("zz_list");
    RValue* b = second->FindMember("zz_list");
    ASSERT_TRUE(a && b && RValue_IsArray(a) && RValue_IsArray(b));
    EXPECT_EQ(a->arr, b->arr);
    EXPECT_EQ(a->arr->length, 3);
}

// Arrays of numbers, and what a member holds as a list of numbers (empty
// when it holds no array).
RValue NumberArray(std::vector<double> items) {
    RValue array;
    RValue_NewSizedArray(&array, static_cast<int32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) RValue_InitReal(&array.arr->items[i], items[i]);
    return array;
}
std::vector<double> Numbers(const RValue* cell) {
    std::vector<double> out;
    if (cell == nullptr || !RValue_IsArray(cell) || cell->arr == nullptr) return out;
    for (int32_t i = 0; i < cell->arr->length; ++i) out.push_back(cell->arr->items[i].real);
    return out;
}

// What the members hold after a restore is what they held at the save,
// whatever they came to hold since: their own arrays changed or replaced,
// arrays also held elsewhere, numbers where arrays were and the reverse,
// arrays shared at the save and apart since.
TEST_F(RollbackStateTest, ARestoredArrayHoldsTheSavedItemsAndAnArrayHeldElsewhereIsLeftAlone) {
    CInstance* first = Add(managed);
    CInstance* second = Add(managed);
    RValue saved = NumberArray({1, 2, 3});
    first->AddValue("zz_own", &saved);
    RValue_Free(&saved);
    saved = NumberArray({4, 5});
    first->AddValue("zz_lent", &saved);
    RValue_Free(&saved);
    saved = NumberArray({6});
    first->AddValue("zz_was_array", &saved);
    RValue_Free(&saved);
    first->AddReal("zz_was_number", 7);
    saved = NumberArray({8, 9});
    first->AddValue("zz_shared", &saved);
    second->AddValue("zz_shared", &saved);
    RValue_Free(&saved);
    std::vector<int32_t> ids;
    std::vector<uint8_t> state = Save(&ids);

    // Since the save: the own array grew and holds a string, the lent one
    // was replaced by an array also held outside, the kinds swapped, and the
    // shared array came apart into two of the instances' own.
    RValue* own = first->FindMember("zz_own");
    Array_Resize(own->arr, 5);
    RValue_InitString(&own->arr->items[4], "late");
    RValue elsewhere = NumberArray({70, 71, 72});
    first->AddValue("zz_lent", &elsewhere);
    first->AddReal("zz_was_array", 60);
    RValue grown = NumberArray({80});
    first->AddValue("zz_was_number", &grown);
    RValue_Free(&grown);
    RValue apart = NumberArray({90});
    first->AddValue("zz_shared", &apart);
    RValue_Free(&apart);
    apart = NumberArray({91, 92, 93});
    second->AddValue("zz_shared", &apart);
    RValue_Free(&apart);

    Restore(state, ids);
    struct Case {
        CInstance* instance;
        const char* member;
        std::vector<double> items;
    };
    for (const Case& c : std::vector<Case>{{first, "zz_own", {1, 2, 3}},
                                           {first, "zz_lent", {4, 5}},
                                           {first, "zz_was_array", {6}},
                                           {first, "zz_shared", {8, 9}},
                                           {second, "zz_shared", {8, 9}}})
        EXPECT_EQ(Numbers(c.instance->FindMember(c.member)), c.items) << c.member;
    RValue* wasNumber = first->FindMember("zz_was_number");
    ASSERT_NE(wasNumber, nullptr);
    EXPECT_EQ(wasNumber->kind, static_cast<uint32_t>(KIND_NUMBER));
    EXPECT_EQ(wasNumber->real, 7);
    EXPECT_EQ(first->FindMember("zz_shared")->arr, second->FindMember("zz_shared")->arr);
    // The array held outside kept its items and is no longer the member's.
    EXPECT_EQ(Numbers(&elsewhere), (std::vector<double>{70, 71, 72}));
    EXPECT_NE(first->FindMember("zz_lent")->arr, elsewhere.arr);
    // A restored array is as a new one: held once, by no owner yet.
    RValueArray* restored = first->FindMember("zz_own")->arr;
    EXPECT_EQ(restored->refCount, 1);
    EXPECT_EQ(restored->owner, 0);
    EXPECT_EQ(restored->flags, 0u);
    RValue_Free(&elsewhere);
    EXPECT_EQ(output, "");
}

// A restore into instances destroyed or made since the save: the remade
// instance gets the saved arrays, not those of the newcomer it replaces,
// and the newcomer's array, held elsewhere too, keeps its items.
TEST_F(RollbackStateTest, AnInstanceRemadeByARestoreGetsItsSavedArrayNotANewcomers) {
    CInstance* lost = Add(managed, 30);
    int32_t lostId = lost->i_id;
    RValue saved = NumberArray({1, 2});
    lost->AddValue("zz_items", &saved);
    RValue_Free(&saved);
    std::vector<int32_t> ids;
    std::vector<uint8_t> state = Save(&ids);
    Instance_Destroy(lost, false, true);
    room->RemoveMarkedInstances(false);
    CInstance* newcomer = Add(managed, 40);
    RValue newcomers = NumberArray({5, 6, 7});
    newcomer->AddValue("zz_items", &newcomers);
    Restore(state, ids);
    CInstance* remade = nullptr;
    for (CInstance* i = room->m_Active.m_pFirst; i != nullptr; i = i->i_next)
        if ((i->m_Instflags & INSTFLAG_MARKED) == 0 && i->i_objectindex == managed) remade = i;
    ASSERT_NE(remade, nullptr);
    EXPECT_NE(remade->i_id, lostId);
    EXPECT_EQ(remade->i_x, 30);
    EXPECT_EQ(Numbers(remade->FindMember("zz_items")), (std::vector<double>{1, 2}));
    EXPECT_NE(remade->FindMember("zz_items")->arr, newcomers.arr);
    EXPECT_EQ(Numbers(&newcomers), (std::vector<double>{5, 6, 7}));
    RValue_Free(&newcomers);
}

// A new plain struct with the given number and string members.
RValue StructOf(std::vector<std::pair<const char*, double>> numbers,
                std::vector<std::pair<const char*, const char*>> texts = {}) {
    RValue value;
    ZZObjectBase* object = Struct_NewPlain(&value);
    for (const auto& [name, number] : numbers) object->AddReal(name, number);
    for (const auto& [name, text] : texts) object->AddString(name, text);
    return value;
}

// The struct a member (or a struct's member) holds, or null.
ZZObjectBase* StructIn(const RValue* cell) {
    return cell != nullptr && RValue_IsObject(cell) && cell->obj != nullptr ? cell->obj : nullptr;
}

// What a restore gives for members holding structs is what they held at the
// save, whatever those structs or the members came to hold since: members
// added, removed, changed or made of other kinds, arrays in them resized,
// the struct replaced by a number or an array, a number by a struct, texts
// changed to others of the same length or to the same text again. A
// struct also held elsewhere keeps what it came to hold there. Saving again
// right after the restore gives the very bytes of the first save.
TEST_F(RollbackStateTest, ARestoreOverChangedNestedStructsGivesTheSavedState) {
    CInstance* first = Add(managed);
    RValue nest = StructOf({{"zz_a", 1}}, {{"zz_b", "kept"}, {"zz_t", "was"}});
    RValue items = NumberArray({1, 2});
    nest.obj->AddValue("zz_c", &items);
    RValue_Free(&items);
    RValue inner = StructOf({}, {{"zz_e", "inner"}});
    nest.obj->AddValue("zz_d", &inner);
    RValue_Free(&inner);
    first->AddValue("zz_nest", &nest);
    RValue toNumber = StructOf({{"zz_x", 3}});
    first->AddValue("zz_to_number", &toNumber);
    RValue_Free(&toNumber);
    RValue toArray = StructOf({{"zz_y", 4}}, {{"zz_z", "gone"}});
    first->AddValue("zz_to_array", &toArray);
    RValue_Free(&toArray);
    first->AddReal("zz_to_struct", 5);
    RValue lent = StructOf({{"zz_x", 6}});
    first->AddValue("zz_lent", &lent);
    first->AddString("zz_text", "same");
    first->AddString("zz_word", "four");
    std::vector<int32_t> ids;
    std::vector<uint8_t> state = Save(&ids);

    // Since the save: the nested struct changed in place, a member was
    // removed from it and one added, its array grew and holds a string, its
    // inner struct became an array; the other members changed kinds; the
    // struct held elsewhere too changed there.
    ZZObjectBase* before = nest.obj;
    RValue removeArgs[2];
    removeArgs[0] = nest;
    RValue_InitString(&removeArgs[1], "zz_a");
    RValue removed = CallBuiltinNamed("variable_struct_remove", 2, removeArgs);
    RValue_Free(&removed);
    RValue_Free(&removeArgs[1]);
    ASSERT_EQ(before->FindMember("zz_a"), nullptr);
    before->AddReal("zz_late", 9);
    before->AddString("zz_b", "kelp");
    before->AddReal("zz_t", 10);
    RValue* grown = before->FindMember("zz_c");
    Array_Resize(grown->arr, 5);
    RValue_InitString(&grown->arr->items[4], "late");
    RValue inArray = NumberArray({11, 12, 13});
    before->AddValue("zz_d", &inArray);
    RValue_Free(&inArray);
    first->AddReal("zz_to_number", 14);
    RValue nowArray = NumberArray({15});
    first->AddValue("zz_to_array", &nowArray);
    RValue_Free(&nowArray);
    RValue nowStruct = StructOf({{"zz_w", 16}});
    first->AddValue("zz_to_struct", &nowStruct);
    RValue_Free(&nowStruct);
    lent.obj->AddReal("zz_x", 17);
    lent.obj->AddReal("zz_late", 18);
    first->AddString("zz_text", "other");
    first->AddString("zz_text", "same");
    first->AddString("zz_word", "fore");

    Restore(state, ids);
    ZZObjectBase* restored = StructIn(first->FindMember("zz_nest"));
    ASSERT_NE(restored, nullptr);
    struct Member {
        ZZObjectBase* object;
        const char* name;
        uint32_t kind;    // KIND_UNSET: no such member
        double number;    // for numbers
        const char* text; // for strings
    };
    ZZObjectBase* restoredInner = StructIn(restored->FindMember("zz_d"));
    ASSERT_NE(restoredInner, nullptr);
    ZZObjectBase* wasToNumber = StructIn(first->FindMember("zz_to_number"));
    ZZObjectBase* wasToArray = StructIn(first->FindMember("zz_to_array"));
    ZZObjectBase* restoredLent = StructIn(first->FindMember("zz_lent"));
    ASSERT_TRUE(wasToNumber && wasToArray && restoredLent);
    for (const Member& m : std::vector<Member>{
             {restored, "zz_a", KIND_NUMBER, 1, nullptr},
             {restored, "zz_b", KIND_STRING, 0, "kept"},
             {restored, "zz_t", KIND_STRING, 0, "was"},
             {restored, "zz_late", KIND_UNSET, 0, nullptr},
             {restoredInner, "zz_e", KIND_STRING, 0, "inner"},
             {wasToNumber, "zz_x", KIND_NUMBER, 3, nullptr},
             {wasToArray, "zz_y", KIND_NUMBER, 4, nullptr},
             {wasToArray, "zz_z", KIND_STRING, 0, "gone"},
             {restoredLent, "zz_x", KIND_NUMBER, 6, nullptr},
             {restoredLent, "zz_late", KIND_UNSET, 0, nullptr},
             {first, "zz_to_struct", KIND_NUMBER, 5, nullptr},
             {first, "zz_text", KIND_STRING, 0, "same"},
             {first, "zz_word", KIND_STRING, 0, "four"},
             // The struct held elsewhere keeps what it came to hold.
             {lent.obj, "zz_x", KIND_NUMBER, 17, nullptr},
             {lent.obj, "zz_late", KIND_NUMBER, 18, nullptr},
         }) {
        RValue* cell = m.object->FindMember(m.name);
        if (m.kind == KIND_UNSET) {
            EXPECT_EQ(cell, nullptr) << m.name;
            continue;
        }
        ASSERT_NE(cell, nullptr) << m.name;
        EXPECT_EQ(cell->kind, m.kind) << m.name;
        if (m.kind == KIND_NUMBER) {
            EXPECT_EQ(cell->real, m.number) << m.name;
        } else {
            EXPECT_STREQ(SharedString_Text(cell->str), m.text) << m.name;
        }
    }
    EXPECT_EQ(Numbers(restored->FindMember("zz_c")), (std::vector<double>{1, 2}));
    EXPECT_NE(restoredLent, lent.obj);
    EXPECT_EQ(Save(), state);
    RValue_Free(&lent);
    RValue_Free(&nest);
    EXPECT_EQ(output, "");
}

// A value holding an object.
RValue ObjectValue(ZZObjectBase* object) {
    RValue value;
    value.obj = object;
    value.flags = 0;
    value.kind = KIND_OBJECT;
    return value;
}

CCurvePoint* NewPoint(std::vector<float> six) {
    CCurvePoint* point = new CCurvePoint();
    float* fields[] = {&point->posx,      &point->value,      &point->inHandleX,
                       &point->inHandleY, &point->outHandleX, &point->outHandleY};
    for (size_t i = 0; i < 6; ++i) *fields[i] = six[i];
    return point;
}

CAnimCurveChannel* NewChannel(const char* name, int32_t type, int32_t iterations, std::vector<CCurvePoint*> points) {
    CAnimCurveChannel* channel = new CAnimCurveChannel();
    channel->SetName(name);
    channel->type = type;
    channel->iterations = iterations;
    auto** array = static_cast<CCurvePoint**>(
        MemoryManager::Alloc(points.size() * sizeof(CCurvePoint*) + 1, __FILE__, __LINE__, true));
    for (size_t i = 0; i < points.size(); ++i) array[i] = points[i];
    channel->SetPoints(array, static_cast<int32_t>(points.size()));
    return channel;
}

std::vector<float> PointFields(const CCurvePoint* p) {
    return {p->posx, p->value, p->inHandleX, p->inHandleY, p->outHandleX, p->outHandleY};
}

// Animation curves, their channels and points held by an instance are
// written with their content (name, channel count, asset flag; channel
// name, type, iterations and points; a point's six numbers) and come back
// from a restore as curves of that content, whatever changed since; a
// channel evaluates as before (a linear channel from 0 at 0 to 10 at 1 gives
// 2.5 at 0.25).
TEST_F(RollbackStateTest, AnimationCurvesComeBackWithTheirChannelsAndPoints) {
    CInstance* first = Add(managed);
    CAnimCurve* curve = new CAnimCurve();
    curve->SetName("zz_curve");
    curve->fromFile = true;
    auto** channels = static_cast<CAnimCurveChannel**>(
        MemoryManager::Alloc(2 * sizeof(CAnimCurveChannel*), __FILE__, __LINE__, true));
    channels[0] = NewChannel("ramp", ANIMCURVE_LINEAR, 16, {NewPoint({0, 0, 0, 0, 0, 0}), NewPoint({1, 10, 0, 0, 0, 0})});
    channels[1] = NewChannel("eased", ANIMCURVE_BEZIER, 4, {NewPoint({0, 1, -0.1f, 0, 0.2f, 0.5f})});
    curve->SetChannels(channels, 2);
    RValue value = ObjectValue(curve);
    first->AddValue("zz_curve", &value);
    CAnimCurveChannel* loose = NewChannel("loose", ANIMCURVE_CATMULLROM, 8, {});
    value = ObjectValue(loose);
    first->AddValue("zz_channel", &value);
    CCurvePoint* point = NewPoint({0.5f, 2, 3, 4, 5, 6});
    value = ObjectValue(point);
    first->AddValue("zz_point", &value);
    std::vector<int32_t> ids;
    std::vector<uint8_t> state = Save(&ids);

    // The point: kind word 6, not null, object kind 13, tag 0 and node id,
    // then its six numbers and no members.
    size_t at = Find(state, std::string("zz_point\0", 9)) + 9;
    ASSERT_NE(at, std::string::npos + 9);
    EXPECT_EQ(S32(state, at), KIND_OBJECT);
    EXPECT_EQ(S32(state, at + 4), 0);
    EXPECT_EQ(S32(state, at + 8), OBJKIND_CURVEPOINT);
    EXPECT_EQ(state[at + 12], kNodeFirst);
    std::vector<float> six(6);
    memcpy(six.data(), state.data() + at + 17, 24);
    EXPECT_EQ(six, (std::vector<float>{0.5f, 2, 3, 4, 5, 6}));
    EXPECT_EQ(S32(state, at + 41), 0);
    // The curve: its name, 2 channels, the asset flag, then the first
    // channel's name, type 0, 16 iterations and 2 points.
    at = Find(state, std::string("zz_curve\0", 9), Find(state, std::string("zz_curve\0", 9)) + 1);
    ASSERT_NE(at, std::string::npos);
    at += 9;
    EXPECT_EQ(S32(state, at), 2);
    EXPECT_EQ(S32(state, at + 4), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(state.data() + at + 8)), "ramp");
    EXPECT_EQ(S32(state, at + 13), ANIMCURVE_LINEAR);
    EXPECT_EQ(S32(state, at + 17), 16);
    EXPECT_EQ(S32(state, at + 21), 2);

    // Since the save: a point moved, a channel renamed, the point member
    // replaced by a number.
    channels[0]->points[1]->value = 20;
    loose->SetName("renamed");
    first->AddReal("zz_point", 1);
    Restore(state, ids);
    auto* restoredCurve = static_cast<CAnimCurve*>(StructIn(first->FindMember("zz_curve")));
    auto* restoredLoose = static_cast<CAnimCurveChannel*>(StructIn(first->FindMember("zz_channel")));
    auto* restoredPoint = static_cast<CCurvePoint*>(StructIn(first->FindMember("zz_point")));
    ASSERT_TRUE(restoredCurve && restoredLoose && restoredPoint);
    ASSERT_EQ(restoredCurve->objectKind, OBJKIND_ANIMCURVE);
    ASSERT_EQ(restoredLoose->objectKind, OBJKIND_ANIMCURVECHANNEL);
    ASSERT_EQ(restoredPoint->objectKind, OBJKIND_CURVEPOINT);
    EXPECT_STREQ(restoredCurve->name, "zz_curve");
    EXPECT_TRUE(restoredCurve->fromFile);
    ASSERT_EQ(restoredCurve->channelCount, 2);
    CAnimCurveChannel* ramp = restoredCurve->channels[0];
    CAnimCurveChannel* eased = restoredCurve->channels[1];
    EXPECT_STREQ(ramp->name, "ramp");
    EXPECT_EQ(ramp->type, ANIMCURVE_LINEAR);
    EXPECT_EQ(ramp->iterations, 16);
    ASSERT_EQ(ramp->pointCount, 2);
    EXPECT_EQ(PointFields(ramp->points[1]), (std::vector<float>{1, 10, 0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(ramp->Evaluate(0.25f), 2.5f);
    EXPECT_STREQ(eased->name, "eased");
    EXPECT_EQ(eased->type, ANIMCURVE_BEZIER);
    EXPECT_EQ(eased->iterations, 4);
    ASSERT_EQ(eased->pointCount, 1);
    EXPECT_EQ(PointFields(eased->points[0]), (std::vector<float>{0, 1, -0.1f, 0, 0.2f, 0.5f}));
    EXPECT_STREQ(restoredLoose->name, "loose");
    EXPECT_EQ(restoredLoose->type, ANIMCURVE_CATMULLROM);
    EXPECT_EQ(restoredLoose->pointCount, 0);
    EXPECT_EQ(PointFields(restoredPoint), (std::vector<float>{0.5f, 2, 3, 4, 5, 6}));
    // The curve held since the save is not the one restored, and keeps its change.
    EXPECT_NE(restoredCurve, curve);
    EXPECT_EQ(channels[0]->points[1]->value, 20);
    EXPECT_EQ(Save(), state);
    EXPECT_EQ(output, "");
    // Cut anywhere inside the curves, and with counts made huge, the state
    // still loads without a crash or a read past its end.
    size_t curveAt = at;
    for (size_t cut = curveAt - 12; cut < state.size() && cut < curveAt + 120; cut += 3) {
        std::vector<uint8_t> part(state.begin(), state.begin() + static_cast<ptrdiff_t>(cut));
        Restore(part, ids);
    }
    std::vector<uint8_t> huge = state;
    int32_t many = 1 << 30;
    for (size_t countAt : {curveAt, curveAt + 21}) memcpy(huge.data() + countAt, &many, 4);
    Restore(huge, ids);
}

// Ten thousand rounds of a save, changes to what the instances hold (a
// struct replaced, another changed in place, an array resized, strings
// replaced, an instance made and one destroyed) and a restore leave nothing
// behind: once collected, the objects alive and the bytes in use are those
// after the first rounds.
TEST_F(RollbackStateTest, TenThousandSavesAndRestoresLeaveNothingBehind) {
    // The collector runs as in a game with a window.
    struct Windowed {
        bool headless = g_Headless;
        Windowed() {
            g_Headless = false;
            GC_Enable(true);
        }
        ~Windowed() { g_Headless = headless; }
    } windowed;
    CInstance* first = Add(managed);
    CInstance* second = Add(managed);
    RValue nest = StructOf({{"zz_n", 1}}, {{"zz_s", "text"}});
    RValue items = NumberArray({1, 2, 3});
    nest.obj->AddValue("zz_items", &items);
    RValue_Free(&items);
    first->AddValue("zz_nest", &nest);
    RValue_Free(&nest);
    RValue list = NumberArray({4, 5});
    first->AddValue("zz_list", &list);
    second->AddValue("zz_list", &list);
    RValue_Free(&list);
    second->AddString("zz_name", "second");
    auto round = [&](int n) {
        std::vector<int32_t> ids;
        std::vector<uint8_t> state = Save(&ids);
        // Every other round the texts are the saved ones again.
        RValue other = StructOf({{"zz_n", double(n)}}, {{"zz_s", n % 2 ? "odd" : "text"}});
        first->AddValue("zz_nest", &other);
        other.obj->AddReal("zz_more", n);
        RValue_Free(&other);
        Array_Resize(second->FindMember("zz_list")->arr, 3 + n % 5);
        second->AddString("zz_name", n % 2 ? "one" : "second");
        Add(managed, float(n));
        Restore(state, ids);
    };
    auto settle = [] {
        GC_Collect();
        GC_FinishCollection();
        GC_Collect();
        GC_FinishCollection();
    };
    auto used = [] {
        int64_t inUse = 0, free = 0, peak = 0;
        Debug_GetMemoryFigures(&inUse, &free, &peak);
        return inUse;
    };
    // Collected every 100 rounds, as a game collects as it goes: what the
    // object pools keep between collections is then the same each time.
    for (int n = 0; n < 300; ++n) {
        round(n);
        if (n % 100 == 99) {
            room->RemoveMarkedInstances(false);
            settle();
        }
    }
    int32_t liveBefore = GC_LiveObjectCount();
    int64_t usedBefore = used();
    for (int n = 0; n < 10000; ++n) {
        round(n);
        if (n % 100 == 99) {
            room->RemoveMarkedInstances(false);
            settle();
        }
    }
    EXPECT_EQ(GC_LiveObjectCount(), liveBefore);
    // Leaking a 16-byte cell a round would come to 160,000 bytes; what the
    // pools and tables settle at moves by some kilobytes.
    EXPECT_LT(used() - usedBefore, 65536);
    ZZObjectBase* restored = StructIn(first->FindMember("zz_nest"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->FindMember("zz_more"), nullptr);
    EXPECT_EQ(Numbers(second->FindMember("zz_list")), (std::vector<double>{4, 5}));
    EXPECT_EQ(output, "");
}

TEST_F(RollbackStateTest, ARestoreDestroysNewcomersRevivesThePendingAndRemakesTheMissing) {
    CInstance* stays = Add(managed, 10);
    CInstance* revived = Add(managed, 20);
    CInstance* lost = Add(managed, 30);
    int32_t lostId = lost->i_id;
    std::vector<int32_t> ids;
    std::vector<uint8_t> state = Save(&ids);
    stays->SetPosition(99, 0);
    Run_SetRollbackActive(true);
    Run_SetCurrentFrame(6);
    Instance_Destroy(revived, true, false);
    ASSERT_NE(revived->m_Instflags & INSTFLAG_DESTROY_PENDING, 0u);
    Instance_Destroy(lost, false, true);
    Run_SetConfirmedFrame(-1);
    room->RemoveMarkedInstances(false);
    CInstance* newcomer = Add(managed, 40);
    Restore(state, ids);
    Run_SetRollbackActive(false);
    EXPECT_EQ(stays->i_x, 10);
    EXPECT_EQ(revived->m_Instflags & INSTFLAG_DESTROY_PENDING, 0u);
    EXPECT_NE(newcomer->m_Instflags & INSTFLAG_MARKED, 0u);
    EXPECT_EQ(InstanceIdMap_Find(lostId), nullptr);
    int32_t remade = 0;
    for (CInstance* i = room->m_Active.m_pFirst; i != nullptr; i = i->i_next)
        if (i->i_x == 30 && (i->m_Instflags & INSTFLAG_MARKED) == 0 && i->i_objectindex == managed) ++remade;
    EXPECT_EQ(remade, 1);
    EXPECT_EQ(g_Rollback.currentFrame, 5);
}

TEST_F(RollbackStateTest, AMethodKeepsItsFunctionAndItsBoundSelf) {
    ASSERT_GT(Builtin_Count(), 1);
    CInstance* first = Add(managed);
    RValue method;
    RValue_NewMethodObject(&method, 1);
    RValue_Free(&AsMethod(method.obj)->boundSelf);
    RValue_InitUnset(&AsMethod(method.obj)->boundSelf);
    first->AddValue("zz_free", &method);
    RValue_Free(&method);
    RValue_NewMethodObject(&method, 0);
    RValue_Free(&AsMethod(method.obj)->boundSelf);
    AsMethod(method.obj)->boundSelf.kind = KIND_OBJECT;
    AsMethod(method.obj)->boundSelf.obj = first;
    first->AddValue("zz_bound", &method);
    RValue_Free(&method);
    std::vector<int32_t> ids;
    std::vector<uint8_t> state = Save(&ids);
    // Kind 6, not null, kind 3, tag 0 and node id, function 1, bound 0.
    size_t at = Find(state, std::string("zz_free\0", 8)) + 8;
    EXPECT_EQ(S32(state, at), 6);
    EXPECT_EQ(S32(state, at + 4), 0);
    EXPECT_EQ(S32(state, at + 8), OBJKIND_METHOD);
    EXPECT_EQ(state[at + 12], kNodeFirst);
    EXPECT_EQ(S32(state, at + 17), 1);
    EXPECT_EQ(S32(state, at + 21), 0);
    first->AddReal("zz_free", 0);
    first->AddReal("zz_bound", 0);
    Restore(state, ids);
    RValue* free = first->FindMember("zz_free");
    RValue* bound = first->FindMember("zz_bound");
    ASSERT_TRUE(RValue_IsMethod(free) && RValue_IsMethod(bound));
    EXPECT_EQ(Method_GetIndex(AsMethod(free->obj)), 1);
    EXPECT_EQ(AsMethod(free->obj)->boundSelf.kind, static_cast<uint32_t>(KIND_UNSET));
    EXPECT_EQ(Method_GetIndex(AsMethod(bound->obj)), 0);
    EXPECT_EQ(AsMethod(bound->obj)->boundSelf.obj, first);  // the root instance, by id -1
}

TEST_F(RollbackStateTest, AReferenceOutsideTheMappingIsReportedAndKept) {
    CInstance* first = Add(managed);
    RValue ref;
    RValue_InitRef(&ref, REFKIND_INSTANCE, first->i_id);
    first->AddValue("zz_self", &ref);
    std::vector<int32_t> ids;
    std::vector<uint8_t> state = Save(&ids);
    size_t at = Find(state, std::string("zz_self\0", 8)) + 8;
    int32_t position = 7;
    memcpy(state.data() + at + 8, &position, 4);
    Restore(state, ids);
    EXPECT_NE(output.find("Instance mapping is enabled but we tried to deserialise an out of range index. 7 is not "
                          "in [0, 1]."),
              std::string::npos)
        << output;
    EXPECT_EQ(RValue_RefIndexOf(first->FindMember("zz_self")), 7);
}

TEST_F(RollbackStateTest, TruncatedAndForeignStatesLoadWithoutACrash) {
    CInstance* first = Add(managed);
    first->AddReal("zz_a", 1);
    RValue array;
    RValue_NewSizedArray(&array, 4);
    first->AddValue("zz_list", &array);
    RValue_Free(&array);
    std::vector<int32_t> ids;
    std::vector<uint8_t> state = Save(&ids);
    for (size_t cut : {size_t(0), size_t(3), size_t(14), kStateHead + 40, state.size() - 80, state.size() - 1}) {
        std::vector<uint8_t> part(state.begin(), state.begin() + static_cast<ptrdiff_t>(cut));
        Restore(part, ids);
    }
    std::vector<uint8_t> noise(600);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 131 + 7);
    Restore(noise, ids);
    // Counts far beyond the bytes: an instance count of 2^30 and no id list.
    std::vector<uint8_t> huge(kStateHead, 0);
    int32_t count = 1 << 30;
    memcpy(huge.data() + 12, &count, 4);
    Rollback_ReadState(huge.data(), static_cast<int32_t>(huge.size()), nullptr, 0);
    SUCCEED();
}

}  // namespace
