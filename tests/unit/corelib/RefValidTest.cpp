// Which handles name something that exists: the ds tables as ds_exists sees
// them, instance ids up to the last one given out, the buffer table's slots,
// the kinds that are always valid, and the JSON reader's use of the test.
#include "CoreLibBSupport.h"
#include "Files/Code/RefKind.h"
#include "Files/Room/Room.h"
#include "Files/Support/Support_DSTables.h"

using namespace coreb_test;

namespace {

class RefValid : public CoreLibTest {
protected:
    void SetUp() override {
        CoreLibTest::SetUp();
        DS_FreeAll();
        const int32_t list = g_DsLists.AllocIndex();  // 0
        g_DsLists.items[list] = new CDS_List();
        g_DsLists.AllocIndex();  // slot 1 reserved, left empty
        const int32_t grid = g_DsGrids.AllocIndex();  // 0
        g_DsGrids.items[grid] = new CDS_Grid(1, 1);
    }
    void TearDown() override {
        DS_FreeAll();
        CoreLibTest::TearDown();
    }
};

}  // namespace

TEST_F(RefValid, HandlesNameWhatExists) {
    const int32_t last = Room_GetLastInstanceId();
    struct Case {
        uint32_t kind;
        int32_t index;
        bool valid;
    } cases[] = {
        {REFKIND_DS_LIST, 0, true},
        {REFKIND_DS_LIST, 1, false},  // reserved, never filled
        {REFKIND_DS_LIST, -1, false},
        {REFKIND_DS_GRID, 0, true},
        {REFKIND_DS_MAP, 0, false},
        {REFKIND_DS_QUEUE, 0, false},
        {REFKIND_INSTANCE, 0, true},
        {REFKIND_INSTANCE, last, true},
        {REFKIND_INSTANCE, last + 1, false},
        {REFKIND_INSTANCE, -1, false},
        {REFKIND_BUFFER, 1000000, false},
        {REFKIND_BUFFER, -1, false},
        {REFKIND_LAYER, -5, true},
        {REFKIND_FLEXPANEL, 7, true},
        {REFKIND_PARTICLE_EMITTER, 0, true},
        {REFKIND_TILEMAP, 0, false},
        {REFKIND_SCRIPT, 123456, false},
        {REFKIND_SPRITE, 99999, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ref_IsValid(c.kind, c.index), c.valid) << RefKind_GetName(c.kind) << " " << c.index;
}

TEST_F(RefValid, JsonRefTextsDecodeOnlyWhileTheirHandleExists) {
    auto parse = [](const char* text) {
        Value argument;
        argument.v = Str(text);
        RValue result;
        RValue_InitUndefined(&result);
        Call("json_parse", &result, 1, &argument.v);
        return result;
    };
    RValue list = parse("\"@ref ds_list(0)\"");
    ASSERT_EQ(list.kind, KIND_REF);
    EXPECT_EQ(RValue_RefKindOf(&list), REFKIND_DS_LIST);
    EXPECT_EQ(RValue_RefIndexOf(&list), 0);
    DS_DestroyListAt(0);
    EXPECT_EQ(parse("\"@ref ds_list(0)\"").kind, KIND_UNDEFINED);
    EXPECT_EQ(parse("\"@ref ds_grid(0)\"").kind, KIND_REF);
    EXPECT_EQ(parse("\"@ref layer(4)\"").kind, KIND_REF);
    EXPECT_EQ(TakeError(), "");
}
