// Sprite streaming on a sprite that does not exist reports failure, not
// success, after its console line; the array forms pass over a missing
// sprite and finish. texturegroup_load called bare reads no argument.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Files/Code/ErrorState.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Variable/Variable_Global.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/ValueMakers.h"

namespace {

// The runner's environment is added once for this test program (ShortCallTableTest).
class SpriteStreaming : public LoadedGameTest {
protected:
    SpriteStreaming() : LoadedGameTest({.showErrors = true}) {}

    // The number the built-in answers; the arguments are the call's own.
    double Call(const char* name, std::vector<RValue> args) {
        auto* global = reinterpret_cast<CInstance*>(GlobalObject);
        RValue result = CallBuiltinNamed(name, std::move(args), {.self = global, .other = global, .freeArgs = true});
        const double number = RValue_Kind(&result) == KIND_NUMBER ? result.real : -99;
        RValue_Free(&result);
        Error_SetOccurred(false);
        return number;
    }


    static RValue Array(std::vector<double> items) {
        RValue v;
        RValue_NewArray(&v);
        Array_Resize(v.arr, static_cast<int32_t>(items.size()));
        for (size_t i = 0; i < items.size(); ++i) RValue_InitReal(&v.arr->items[i], items[i]);
        return v;
    }
};

constexpr const char* kGame = R"(
[texture]
external = 8 8
[sprite spr_a]
size = 8 8
frame = 0 0 0 8 8
)";

TEST_F(SpriteStreaming, AMissingSpriteIsAFailureAfterItsLine) {
    ASSERT_TRUE(Load(kGame));
    struct Case {
        const char* builtin;
        std::vector<double> sprites;  // one number, or the array's items
        bool array;
        double result;
        const char* line;
    };
    const Case cases[] = {
        {"sprite_prefetch", {7}, false, -1, "sprite_prefetch: Sprite id 7 not found\n"},
        {"sprite_flush", {7}, false, -1, "sprite_flush: Sprite id 7 not found\n"},
        {"sprite_prefetch", {0}, false, 0, nullptr},
        {"sprite_flush", {0}, false, 0, nullptr},
        // The walk goes on past a missing sprite and completes.
        {"sprite_prefetch_multi", {7, 0}, true, 0, "sprite_prefetch_multi: Sprite id 7 not found\n"},
        {"sprite_flush_multi", {0, 7}, true, 0, "sprite_flush_multi: Sprite id 7 not found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.builtin) + (c.line ? " of a missing sprite" : " of a sprite"));
        output.clear();
        RValue argument = c.array ? Array(c.sprites) : Real(c.sprites[0]);
        EXPECT_EQ(c.result, Call(c.builtin, {argument}));
        if (c.line != nullptr) EXPECT_NE(std::string::npos, output.find(c.line)) << output;
        else EXPECT_EQ(std::string::npos, output.find("not found")) << output;
    }
}

TEST_F(SpriteStreaming, ABareGroupLoadReadsNoArgument) {
    ASSERT_TRUE(Load(kGame));
    output.clear();
    EXPECT_EQ(-1, Call("texturegroup_load", {}));
    EXPECT_EQ("", output);
}

}  // namespace
