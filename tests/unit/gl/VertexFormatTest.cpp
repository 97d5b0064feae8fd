// Vertex formats built through their built-ins: strides, offsets, usage
// indexes, ids that are never reused, the builder's messages, and the batch
// drawing through a format.
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValueArray.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Instance/ZZObjectBase.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/unit/gl/GLTestContext.h"
#include "tests/unit/values/ValuesTestSupport.h"

namespace {

// Puts the name first and lets the arguments default to none, which suits the many built-ins here
// that take no arguments. The count alone says how many values are passed on.
RValue Call(const char* name, RValue* args = nullptr, int argc = 0) { return CallBuiltinNamed(name, argc, args); }

// A missing member fails the test but gives -1 instead of following a null pointer, so the
// remaining checks still run. The value passed in must hold an object.
int32_t Member(RValue* object, const char* name) {
    RValue* v = object->obj->FindMember(name);
    EXPECT_NE(v, nullptr) << name;
    return v != nullptr ? Arg_GetInt32(v, 0) : -1;
}

// The list of formats, the one being built and the built-in table are global, so both are cleared
// before and after a test, even one that stopped halfway through building.
class VertexFormatTest : public gltest::GLTest {
protected:
    void SetUp() override {
        Builtin_FreeTable();
        VertexFormat_RegisterBuiltins();
        VertexFormat_Reset();
    }
    void TearDown() override {
        VertexFormat_Reset();
        Builtin_FreeTable();
        gltest::GLTest::TearDown();
    }
    // Builds a format from the named add built-ins; returns its ref.
    RValue Build(std::initializer_list<const char*> adds) {
        // No other format may be under construction, as vertex_format_begin refuses a second one.
        // The add built-ins are called without arguments, so vertex_format_add_custom, which takes
        // a type and a usage, cannot go through here.
        Call("vertex_format_begin");
        for (const char* add : adds) Call(add);
        return Call("vertex_format_end");
    }
    ErrorCapture errors;
};

TEST_F(VertexFormatTest, ElementsLayOutOneAfterTheOther) {
    RValue format = Build({"vertex_format_add_position", "vertex_format_add_colour", "vertex_format_add_texcoord"});
    ASSERT_TRUE(RValue_IsRef(&format));
    EXPECT_EQ(RValue_RefKindOf(&format), REFKIND_VERTEX_FORMAT);
    // Format ids carry a marker bit; masking with it and comparing shows that it is set in this
    // one.
    EXPECT_EQ(RValue_RefIndexOf(&format) & VERTEX_FORMAT_ID_BIT, VERTEX_FORMAT_ID_BIT);
    const CVertexFormat* f = VertexFormat_Find(RValue_RefIndexOf(&format));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->stride, 20);
    // Position takes 8 bytes, colour 4 and texture coordinate 8, so the elements start at 0, 8 and
    // 12 and the stride is 20. No usage appears twice, so all usage indexes stay 0.
    const int offsets[3] = {0, 8, 12};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f->elements[i].offset, offsets[i]);
        EXPECT_EQ(f->attributes[i].usageIndex, 0);
    }
    // The same layout as seen by a script: a struct with the stride, the element count and an
    // array holding one struct per element.
    RValue info = Call("vertex_format_get_info", &format, 1);
    ASSERT_TRUE(RValue_IsObject(&info));
    EXPECT_EQ(Member(&info, "stride"), 20);
    EXPECT_EQ(Member(&info, "num_elements"), 3);
    RValue* elements = info.obj->FindMember("elements");
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(elements->arr->Length(), 3);
    RValue* colour = elements->arr->ElementAt(1);
    EXPECT_EQ(Member(colour, "usage"), 2);
    EXPECT_EQ(Member(colour, "type"), 5);
    EXPECT_EQ(Member(colour, "size"), 4);
    EXPECT_EQ(Member(colour, "offset"), 8);
    // The elements array and the colour entry belong to this struct, so it is freed after the last
    // look at them.
    RValue_Free(&info);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(VertexFormatTest, RepeatedUsagesCountUpAndCustomUsagesFoldIn) {
    Call("vertex_format_begin");
    // This spelling is a built-in as well and adds the same element as the next line.
    Call("vertex_format_add_textcoord");
    Call("vertex_format_add_texcoord");
    RValue custom[2] = {Real(6), Real(5)};  // ubyte4 with usage 5, stored as a texture coordinate
    Call("vertex_format_add_custom", custom, 2);
    RValue format = Call("vertex_format_end");
    const CVertexFormat* f = VertexFormat_Find(RValue_RefIndexOf(&format));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->elementCount, 3);
    EXPECT_EQ(f->elements[2].usage, 4);
    // The custom element was given usage 5 but is stored as 4, a texture coordinate, so it
    // continues their numbering as index 2. The stride is 8 + 8 + 4 = 20.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f->attributes[i].usageIndex, i);
    EXPECT_EQ(f->stride, 20);
}

TEST_F(VertexFormatTest, TheBuilderReportsMisuseAndKeepsItsState) {
    // The begin flag says whether a format is opened before the call, and argc how many of the two
    // values are passed. The color spelling reports itself under the colour name.
    struct Case {
        const char* name;
        double args[2];
        int argc;
        bool begin;
        const char* message;
    } cases[] = {
        {"vertex_format_add_position", {}, 0, false, "vertex_format_add_position(): haven't started a new format."},
        {"vertex_format_add_color", {}, 0, false, "vertex_format_add_colour(): haven't started a new format."},
        {"vertex_format_end", {}, 0, false, "vertex_format_end(): Can't end format, you haven't started one yet."},
        {"vertex_format_add_custom", {7, 1}, 2, true, "vertex_format_add_custom(): illegal types"},
        {"vertex_format_add_custom", {1, 15}, 2, true, "vertex_format_add_custom(): illegal usage"},
        {"vertex_format_add_custom", {1, 1}, 2, false, "vertex_format_add_custom(): haven't started a new format."},
        {"vertex_format_begin", {}, 0, true,
         "vertex_format_begin(): Can't start a new format, still creating another one."},
        {"vertex_format_begin", {1}, 1, false, "vertex_format_begin(): Illegal argument count"},
    };
    for (const Case& c : cases) {
        if (c.begin) Call("vertex_format_begin");
        errors.Reset();
        RValue args[2] = {Real(c.args[0]), Real(c.args[1])};
        Call(c.name, args, c.argc);
        EXPECT_EQ(errors.Take(), c.message) << c.name;
        // The refused call must leave the open format in place and still empty. Ending it here
        // closes it, so the next row starts with none being built.
        if (c.begin) {
            EXPECT_NE(VertexFormat_Building, nullptr);
            EXPECT_EQ(VertexFormat_Building->elementCount, 0);
            Call("vertex_format_end");
        }
        EXPECT_EQ(VertexFormat_Building, nullptr) << c.name;
    }
}

TEST_F(VertexFormatTest, The33rdElementIsTooMany) {
    Call("vertex_format_begin");
    // Exactly 32 elements are accepted. The next one is refused without harming the format, which
    // can still be ended and has a stride of 32 * 8 = 256.
    for (int i = 0; i < 32; ++i) Call("vertex_format_add_position");
    EXPECT_FALSE(errors.Reported());
    Call("vertex_format_add_position");
    EXPECT_EQ(errors.Take(), "vertex_format_add_position(): Too many elements");
    EXPECT_EQ(VertexFormat_Building->elementCount, 32);
    RValue format = Call("vertex_format_end");
    EXPECT_EQ(VertexFormat_Find(RValue_RefIndexOf(&format))->stride, 32 * 8);
}

TEST_F(VertexFormatTest, IdsAreNeverReusedAndDeletedFormatsAreGone) {
    RValue first = Build({"vertex_format_add_position"});
    const int32_t id = RValue_RefIndexOf(&first);
    Call("vertex_format_delete", &first, 1);
    EXPECT_EQ(VertexFormat_Find(id), nullptr);
    RValue second = Build({"vertex_format_add_position"});
    // The old reference must not come to mean the new format, so deleting through it again leaves
    // the second one in place and the count at 1.
    EXPECT_NE(RValue_RefIndexOf(&second), id);
    Call("vertex_format_delete", &first, 1);  // no longer a format: nothing happens
    EXPECT_FALSE(errors.Reported());
    EXPECT_EQ(VertexFormat_Count(), 1);
}

TEST_F(VertexFormatTest, ByteSwappingReversesEveryUnit) {
    RValue format = Build({"vertex_format_add_position_3d"});
    const CVertexFormat* f = VertexFormat_Find(RValue_RefIndexOf(&format));
    uint8_t buffer[48];
    for (int i = 0; i < 48; ++i) buffer[i] = static_cast<uint8_t>(i);
    // Four vertices of three floats fill the 48 bytes, which makes 12 units of 4 bytes. Unit 1,
    // for example, goes from 4 5 6 7 to 7 6 5 4.
    VertexFormat_SwapByteOrder(f, buffer, 4, 0, 48, false);
    for (int unit = 0; unit < 12; ++unit)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(buffer[unit * 4 + k], unit * 4 + 3 - k);
    // Wrapping: a start near the end continues at the front.
    uint8_t ring[24];
    for (int i = 0; i < 24; ++i) ring[i] = static_cast<uint8_t>(i);
    // Two vertices of 12 bytes starting at byte 20 of 24: the first unit is bytes 20 to 23, and
    // the next continues at byte 0. So byte 20 receives 23 and byte 0 receives 3.
    VertexFormat_SwapByteOrder(f, ring, 2, 20, 24, true);
    EXPECT_EQ(ring[20], 23);
    EXPECT_EQ(ring[0], 3);  // the second unit of the first vertex wrapped round
}

TEST_F(VertexFormatTest, TheBatchDrawsThroughAFormat) {
    RValue format = Build({"vertex_format_add_position", "vertex_format_add_colour"});
    const int32_t id = RValue_RefIndexOf(&format);
    // Has to match the format built above byte for byte: two floats and then the colour word, 12
    // bytes in all.
    struct Vertex {
        float x, y;
        uint32_t colour;
    };
    GR_Draw_Clear(0xFF000000u);
    // Gives room in the batch for four vertices in this format and without a texture. They are
    // filled in place, and nothing is drawn until the flush.
    auto* v = static_cast<Vertex*>(Graphics::AllocVerts(PRIM_TRIANGLE_STRIP, nullptr, id, 4));
    ASSERT_NE(v, nullptr);
    // Four corners as a strip make two triangles, which cover the square from (0, 0) to (10, 10)
    // and with it the pixel checked at (4, 4).
    v[0] = {0, 0, 0xFF0000FFu};
    v[1] = {10, 0, 0xFF0000FFu};
    v[2] = {0, 10, 0xFF0000FFu};
    v[3] = {10, 10, 0xFF0000FFu};
    Graphics::Flush();
    EXPECT_EQ(gltest::BackBufferPixel(4, 4), 0xFF0000FFu);
}

}  // namespace
