// The other platforms' built-ins and the texture scale, through the
// registry: each row a call and what it gives, prints and reports.
#include <string>
#include <vector>

#include "Files/Graphics/Graphics.h"
#include "PlatformWorld.h"
#include "tests/support/CaptureConsole.h"

namespace {

class PlaceholdersTest : public PlatformWorld {};

TEST_F(PlaceholdersTest, FixedValuesAndTheirLines) {
    const std::string iap =
        "IAP routine has been deprecated. Please see Helpdesk for more details. "
        "https://quoxel.invalid/help/in-app-purchases \n";
    struct Row {
        const char* builtin;
        std::vector<Val> args;
        const char* text;  // the result's text, "<preset>" for the value the call started with
        std::string printed;
    };
    const Row rows[] = {
        {"switch_get_operation_mode", {}, "-1", ""},
        {"psn_account_id_for_pad", {R(0)}, "-1", ""},
        {"xboxone_get_user", {R(0), R(1), R(2), R(3), R(4), R(5)}, "-1", ""},
        {"achievement_login", {}, "0", ""},
        {"push_local_notification", {R(1), R(2), S("t"), S("m"), S("d")}, "0", ""},
        {"extension_stubfunc_real", {}, "0", ""},
        {"extension_stubfunc_string", {R(1)}, "", ""},
        {"win8_share_text", {S("a"), S("b")}, "0", "Windows8 functionality not supported\n"},
        {"win8_livetile_notification_end", {}, "0", "Windows8 functionality not supported\n"},
        {"uwp_appbar_enable", {B(true)}, "0", "Windows UWP functionality not supported\n"},
        {"iap_status", {}, "<preset>", iap},
        {"iap_purchase_details", {R(1)}, "<preset>", iap},
    };
    RunnerConsoleCapture console;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.builtin);
        for (int call = 0; call < 2; ++call) {  // the lines come at every call
            // The call takes a plain array of RValues, so the row's values are lined up in one.
            // Without arguments it gets null and a count of 0.
            std::vector<RValue> raw;
            for (const Val& a : r.args) raw.push_back(a.v);
            // No row expects 42, so a built-in that leaves its result alone can be told from one
            // that writes 0 or -1.
            Val result = R(42);
            CallBuiltinNamedInto(result.v, r.builtin, static_cast<int>(raw.size()), raw.empty() ? nullptr : raw.data());
            // A result still at 42 reads as "<preset>" in the rows that expect it. Anything else
            // is compared by its own text, so a failure shows what was written.
            EXPECT_EQ(r.text == std::string("<preset>") ? (result.Number() == 42 ? "<preset>" : result.Text()) : result.Text(),
                      r.text);
            // An empty text alone would not prove the type, so the kind is checked as well.
            if (r.text[0] == '\0') {
                EXPECT_EQ(result.Kind(), KIND_STRING);
            }
            // Take has to empty the capture too: the second call is compared with a single copy of
            // the line, not with two.
            EXPECT_EQ(console.Take(), r.printed);
        }
    }
    EXPECT_FALSE(reports.Reported());
}

TEST_F(PlaceholdersTest, TextureScaleTakesPowersOfTwoOnly) {
    const std::string refused = "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)";
    struct Row {
        double scale;
        bool taken;
    };
    // A refused scale must leave the last accepted one in place: after 2 is taken, 3, 0 and -2
    // leave 2, and 6 and 1e10 leave 1 << 30, the largest power of two that fits an int32_t.
    const Row rows[] = {{2, true}, {3, false}, {0, false}, {-2, false}, {1, true},
                        {1 << 30, true}, {6, false}, {1e10, false}, {8, true}};
    // Begins at the value found, so the check does not depend on what ran before, and moves only
    // on the rows that are taken.
    int32_t expected = TextureGlobalScale;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.scale);
        CallBuiltin("texture_global_scale", {R(r.scale)});
        if (r.taken) expected = static_cast<int32_t>(r.scale);
        EXPECT_EQ(TextureGlobalScale, expected);
        // Taking the report at every row keeps a refusal from being counted against the next one.
        EXPECT_EQ(reports.Take(), r.taken ? "" : refused);
    }
    // The scale is a global that outlives the fixture, so it is put back to 1 for the tests that
    // follow.
    TextureGlobalScale = 1;
}

// A texture id, -1, null or a number naming nothing in the game data
// covers the whole texture.
TEST_F(PlaceholdersTest, UVsOfWhatIsNoPageEntry) {
    // Its address is a valid pointer that cannot lie in the game data, which tests the lookup with
    // a plausible but foreign address.
    int onTheStack = 0;
    const std::vector<Val> handles = {R(0), R(3), R(-1), R(1e12), Val::Int64(reinterpret_cast<intptr_t>(&onTheStack))};
    for (const Val& handle : handles) {
        SCOPED_TRACE(handle.Text());
        EXPECT_EQ(CallBuiltin("texture_get_uvs", {handle}).Text(), "[ 0,0,1,1,0,0,1,1 ]");
    }
    // The same address once more, now as a pointer value instead of a 64-bit integer.
    Val pointer;
    RValue_InitPtr(&pointer.v, &onTheStack);
    EXPECT_EQ(CallBuiltin("texture_get_uvs", {pointer}).Text(), "[ 0,0,1,1,0,0,1,1 ]");
}

}  // namespace
