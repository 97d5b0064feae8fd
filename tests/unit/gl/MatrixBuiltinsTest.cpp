// The matrix, light and flush built-ins through the registry: builders,
// vertex transforms, the script matrix stack and its limits, the renderer's
// matrices, and lights read back as scripts see them.
#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/RValueArray.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Lights.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/ScriptMatrixStack.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/unit/gl/GLTestContext.h"
#include "tests/unit/values/ValuesTestSupport.h"

namespace matrix_builtins_test {

// Checks the built-ins by calling them by name through the registry, the route a script's call
// takes, and comparing what comes back. Number lists become script arrays on the way in and plain
// vectors on the way out, so each expectation reads as a list of numbers. The matrix stack, the
// renderer's matrices, the script lights and the built-in table are global, so the fixture sets up
// what a test needs and puts these back afterwards. Error texts gather in a capture object that is
// emptied by taking them, which lets one test check several refusals in turn.
RValue Numbers(const std::vector<double>& numbers) {
    RValue v = Undefined();
    // The array is created here and belongs to the caller, who has to pass the value to
    // RValue_Free.
    CreateRealArray(&v, static_cast<int>(numbers.size()), numbers.data());
    return v;
}

std::vector<double> Items(const RValue& v) {
    std::vector<double> items;
    // Anything other than an array gives an empty list, so an expected {} below means that no
    // array came back, whether through a refusal or because the built-in returns a number.
    if (RValue_IsArray(&v))
        for (int i = 0; i < v.arr->Length(); ++i) items.push_back(v.arr->items[i].real);
    return items;
}

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, const char* what) {
    // A size mismatch leaves this helper before the loop can index past the shorter list.
    // ASSERT_EQ returns from the helper alone, so the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5) << what << " item " << i;
}

// Calls with number arguments and returns the result's items.
std::vector<double> Call(const char* name, const std::vector<double>& numbers) {
    std::vector<RValue> args;
    for (double d : numbers) args.push_back(Real(d));
    RValue result = CallBuiltinNamed(name, static_cast<int>(args.size()), args.data());
    // The numbers are copied out first, because freeing the result may release the array they sit
    // in.
    std::vector<double> items = Items(result);
    RValue_Free(&result);
    return items;
}

// Sixteen items, row after row, with the translation in items 12 to 14, as the moved and scaled
// matrices below show.
const std::vector<double> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class MatrixBuiltinsTest : public gltest::GLTest {
protected:
    void SetUp() override {
        // The table is emptied before registering, so lookups find what Matrix_RegisterBuiltins
        // adds and no leftovers from another test.
        Builtin_FreeTable();
        Matrix_RegisterBuiltins();
        MatrixStack_Clear();
        // Kept in the order view, projection, world. TearDown hands them back as world, view,
        // projection, which is why its indices run 2, 0, 1.
        saved[0] = Graphics::GetMatrix(MATRIX_VIEW);
        saved[1] = Graphics::GetMatrix(MATRIX_PROJECTION);
        saved[2] = Graphics::GetMatrix(MATRIX_WORLD);
    }
    void TearDown() override {
        Graphics::SetMatrices(&saved[2], &saved[0], &saved[1]);
        MatrixStack_Clear();
        // The lights are global and would otherwise stay defined or enabled for the next test.
        for (int i = 0; i < SCRIPT_LIGHT_COUNT; ++i) g_ScriptLights[i] = ScriptLight{};
        Builtin_FreeTable();
        errors.Reset();
        gltest::GLTest::TearDown();
        gltest::ShowWholeWindow();
    }
    // Calls with one argument, an array of the numbers, then the other numbers.
    std::vector<double> CallWithMatrix(const char* name, const std::vector<double>& matrix,
                                       const std::vector<double>& numbers) {
        // The matrix is the one argument here that owns memory, so freeing args[0] after the call
        // is enough; the rest are plain numbers.
        std::vector<RValue> args = {Numbers(matrix)};
        for (double d : numbers) args.push_back(Real(d));
        RValue result = CallBuiltinNamed(name, static_cast<int>(args.size()), args.data());
        std::vector<double> items = Items(result);
        RValue_Free(&result);
        RValue_Free(&args[0]);
        return items;
    }
    Matrix44 saved[3];
    ErrorCapture errors;
};

TEST_F(MatrixBuiltinsTest, BuildersGiveTheMatricesOfTheirArguments) {
    ExpectNear(Call("matrix_build", {0, 0, 0, 0, 0, 0, 1, 1, 1}), kIdentity, "no rotation, unit scale");
    // The arguments are position, rotation in degrees, then scale. A quarter turn about z puts -1
    // in item 1 and 1 in item 4; the other sign pair would mean turning the opposite way.
    const std::vector<double> z90 = Call("matrix_build", {0, 0, 0, 0, 0, 90, 1, 1, 1});
    ASSERT_EQ(z90.size(), 16u);
    EXPECT_NEAR(z90[1], -1, 1e-6);
    EXPECT_NEAR(z90[4], 1, 1e-6);
    // The translation comes back as 5, 6, 7 and not multiplied by the scale 2, 3, 4, so scaling is
    // applied before moving.
    ExpectNear(Call("matrix_build", {5, 6, 7, 0, 0, 0, 2, 3, 4}),
               {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1}, "translated and scaled");
    ExpectNear(Call("matrix_build_identity", {}), kIdentity, "identity");
    // Width 2 and height 4 give 2 / 2 = 1 and 2 / 4 = 0.5; the depth range 0 to 1 gives 1 / (1 -
    // 0) = 1 with no offset.
    ExpectNear(Call("matrix_build_projection_ortho", {2, 4, 0, 1}),
               {1, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "ortho");
    // Half of 90 degrees has tangent 1, so y scales by 1 and x by 1 / 2 for the aspect of 2. Depth
    // uses 11 / (11 - 1) = 1.1 and -1 x 1.1 = -1.1.
    ExpectNear(Call("matrix_build_projection_perspective_fov", {90, 2, 1, 11}),
               {0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1, 1, 0, 0, -1.1, 0}, "perspective fov in degrees");
    EXPECT_FALSE(errors.Reported());
}

TEST_F(MatrixBuiltinsTest, VerticesTransformWithOrWithoutW) {
    const std::vector<double> moved = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    ExpectNear(CallWithMatrix("matrix_transform_vertex", kIdentity, {1, 2, 3}), {1, 2, 3}, "identity");
    // Three numbers are treated as a point with w 1, so the translation is added: 1 + 10, 2 + 20,
    // 3 + 30. Three numbers come back; passing w returns four.
    ExpectNear(CallWithMatrix("matrix_transform_vertex", moved, {1, 2, 3}), {11, 22, 33}, "translated");
    ExpectNear(CallWithMatrix("matrix_transform_vertex", moved, {1, 2, 3, 0}), {1, 2, 3, 0}, "w 0 ignores translation");
    // The refused call returns no array, hence the empty expectation, and its message has to be
    // taken before the test ends.
    ExpectNear(CallWithMatrix("matrix_multiply", moved, {}), {}, "one argument");
    EXPECT_EQ(errors.Take(), "Illegal argument count expected 2 got 1");
}

TEST_F(MatrixBuiltinsTest, BadMatricesAreReportedWithoutAResult) {
    struct Case {
        const char* name;
        std::vector<double> before;  // numbers before the array
        int items;                   // items of the array argument
        std::vector<double> after;
        const char* message;
    } cases[] = {
        {"matrix_transform_vertex", {}, 4, {1, 2, 3}, "Illegal matrix expected array with 16 elements"},
        {"matrix_multiply", {}, 15, {}, "Illegal argument type expected array"},  // second argument missing its array
        {"matrix_set", {0}, 9, {}, "Illegal matrix"},
        {"matrix_set", {3}, 16, {}, "Illegal matrix type"},
        {"matrix_stack_set", {}, 4, {}, "matrix_stack_set() - Illegal matrix"},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double d : c.before) args.push_back(Real(d));
        args.push_back(Numbers(std::vector<double>(static_cast<size_t>(c.items), 1.0)));
        for (double d : c.after) args.push_back(Real(d));
        // A number as the second argument gets the call past the argument count check, so the type
        // check answers. The first array's 15 items do not change the message.
        if (std::string(c.name) == "matrix_multiply") args.push_back(Real(1));
        RValue result = CallBuiltinNamed(c.name, static_cast<int>(args.size()), args.data());
        EXPECT_EQ(errors.Take(), c.message) << c.name;
        // A refusal must not hand back a half-filled matrix, so the result may be anything but an
        // array.
        EXPECT_FALSE(RValue_IsArray(&result)) << c.name;
        RValue_Free(&result);
        for (RValue& a : args) RValue_Free(&a);
    }
    RValue third = Real(3);
    RValue result = CallBuiltinNamed("matrix_get", 1, &third);
    EXPECT_EQ(errors.Take(), "Illegal matrix type");
    RValue_Free(&result);
    RValue text = Str("abc");
    CallBuiltinNamed("matrix_transform_vertex", 1, &text);
    EXPECT_EQ(errors.Take(), "Illegal argument type");
    RValue_Free(&text);
}

TEST_F(MatrixBuiltinsTest, TheStackHoldsFiftyPushesAndRefusalsLeaveItAsItWas) {
    const std::vector<double> doubled = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1};
    RValue m = Numbers(doubled);
    // The first push lands on the identity and makes m the top. The second multiplies m with that
    // top instead of just storing it.
    CallBuiltinNamed("matrix_stack_push", 1, &m);
    CallBuiltinNamed("matrix_stack_push", 1, &m);
    // m x m: scale 4, translation 1 x 2 + 1.
    ExpectNear(Call("matrix_stack_top", {}), {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 3, 0, 0, 1}, "m x m");
    RValue shortMatrix = Numbers({1, 2, 3});
    CallBuiltinNamed("matrix_stack_push", 1, &shortMatrix);
    EXPECT_EQ(errors.Take(), "matrix_stack_push() - matrix not valid");
    RValue text = Str("m");
    CallBuiltinNamed("matrix_stack_push", 1, &text);
    EXPECT_EQ(errors.Take(), "matrix_stack_push() - argument must be matrix");
    // Neither refused push may count as a level or touch the top, so the depth stays 2 and the
    // product above is still there.
    EXPECT_EQ(MatrixStack_Depth(), 2);
    ExpectNear(Call("matrix_stack_top", {}), {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 3, 0, 0, 1}, "after refusals");

    CallBuiltinNamed("matrix_stack_clear", {});
    // A push without arguments takes up a level too, so fifty of them reach the limit and the next
    // is refused.
    for (int i = 0; i < 50; ++i) CallBuiltinNamed("matrix_stack_push", {});
    EXPECT_FALSE(errors.Reported());
    CallBuiltinNamed("matrix_stack_push", {});
    EXPECT_EQ(errors.Take(), "matrix_stack_push() - stack is full");
    EXPECT_EQ(MatrixStack_Depth(), 50);
    EXPECT_EQ(Call("matrix_stack_is_empty", {}).size(), 0u);  // a number, not an array

    CallBuiltinNamed("matrix_stack_clear", {});
    // Setting on the cleared stack replaces the top without adding a level, so both pops below run
    // at the bottom. They raise no error and leave the identity, not m.
    CallBuiltinNamed("matrix_stack_set", 1, &m);
    CallBuiltinNamed("matrix_stack_pop", {});
    CallBuiltinNamed("matrix_stack_pop", {});
    EXPECT_FALSE(errors.Reported());
    ExpectNear(Call("matrix_stack_top", {}), kIdentity, "popped below the bottom");
    RValue empty = CallBuiltinNamed("matrix_stack_is_empty", {});
    EXPECT_EQ(empty.real, 1);
    for (RValue* v : {&m, &shortMatrix, &text}) RValue_Free(v);
}

TEST_F(MatrixBuiltinsTest, TheRenderersMatricesAreSetAndRead) {
    const std::vector<double> world = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    RValue args[2] = {Real(MATRIX_WORLD), Numbers(world)};
    CallBuiltinNamed("matrix_set", 2, args);
    ExpectNear(Call("matrix_get", {MATRIX_WORLD}), world, "world");
    // World-view follows the new world matrix.
    Matrix44 expected, view = Graphics::GetMatrix(MATRIX_VIEW), w = Graphics::GetMatrix(MATRIX_WORLD);
    // World comes first and view second; swapping them would give another matrix as soon as the
    // view has a rotation or scale.
    Matrix_Multiply(&expected, &w, &view);
    const Matrix44 worldView = Graphics::GetMatrix(MATRIX_WORLD_VIEW);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(worldView.m[i], expected.m[i]);
    RValue_Free(&args[1]);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(MatrixBuiltinsTest, LightsReadBackAsDefined) {
    ExpectNear(Call("draw_light_define_direction", {0, 0, 0, 2, 16777215}), {}, "define");
    // The direction (0, 0, 2) comes back at unit length and negated as (0, 0, -1). The colour
    // 16777215 is 0xFFFFFF and returns with full alpha as 0xFFFFFFFF, or 4294967295. The light was
    // never enabled, so its flag reads 0.
    ExpectNear(Call("draw_light_get", {0}), {0, 0, 0, 0, -1, 1, 4294967295.0}, "directional");
    Call("draw_light_define_point", {3, 1, 2, 3, 50, 255});
    Call("draw_light_enable", {3, 1});
    // Position 1, 2, 3 and range 50 come back unchanged, and colour 255 gains alpha: 0xFF0000FF is
    // 4278190335.
    ExpectNear(Call("draw_light_get", {3}), {1, 1, 1, 2, 3, 50, 4278190335.0}, "point");
    struct Case {
        const char* name;
        std::vector<double> numbers;
        const char* message;
    } cases[] = {
        {"draw_light_enable", {8, 1}, "Light index out of range - must be between 0 and 7 (inclusive)"},
        {"draw_light_define_point", {-1, 0, 0, 0, 1, 0}, "Light index out of range - must be between 0 and 7 (inclusive)"},
        {"draw_light_get", {8}, "draw_light_get() - light index out of range"},
        {"draw_light_get", {1, 2}, "draw_light_get() - wrong number of arguments - should take light index"},
    };
    for (const Case& c : cases) {
        Call(c.name, c.numbers);
        EXPECT_EQ(errors.Take(), c.message) << c.name;
    }
    Call("draw_light_define_ambient", {0x102030});
    RValue ambient = CallBuiltinNamed("draw_light_get_ambient", {});
    // Unlike a light's colour, the ambient colour returns exactly as given, with no alpha added.
    EXPECT_EQ(ambient.real, 0x102030);
    Call("draw_set_lighting", {1});
    EXPECT_EQ(CallBuiltinNamed("draw_get_lighting", {}).real, 1);
    // TearDown does not touch the lighting switch, so it is turned off here.
    Call("draw_set_lighting", {0});
    Call("draw_light_enable", {3, 0});
}

TEST_F(MatrixBuiltinsTest, DrawFlushDrawsWhatIsBatched) {
    gltest::ShowWholeWindow();
    // Counting starts before the quad is submitted, so a total of 1 after the flush covers both
    // steps: the quad was batched and then drawn once.
    gltest::DrawCounter draws;
    Graphics::DrawTexturedQuad(nullptr, 0xFFFFFFFFu, 0, 0, 4, 4, 0, 0, 1, 1);
    RValue result = CallBuiltinNamed("draw_flush", {});
    EXPECT_EQ(draws.draws(), 1);
    EXPECT_EQ(result.real, 0);
}

}  // namespace matrix_builtins_test
