// Code the debugger compiled: blobs laid out as the debugger sends them,
// their fix-ups, watches (command 10) and breakpoint conditions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Debug/DebugEvaluate.h"
#include "Files/Debug/DebugServer.h"
#include "Files/Debug/DebugWire.h"
#include "tests/unit/objmodel/DebugBlobWriter.h"
#include "tests/unit/objmodel/VMAsm.h"

namespace debug_evaluate_test {

using debug_blob::Blob;
using debug_blob::BlobBytes;
using debug_blob::WriteBlob;
using debug_blob::Writer;

void F_Seven(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitReal(&result, 7.0); }
void F_Placeholder(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitReal(&result, -1.0); }
// Keeps a copy of its argument past the watch that passed it.
RValue g_kept{};
void F_Keep(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_Free(&g_kept);
    if (argc > 0) RValue_CopyInto(&g_kept, &args[0]);
    RValue_InitReal(&result, 1.0);
}

// A value as the reply writes it: its kind word, then a number or a text.
struct Value {
    uint32_t kind = 0;
    double number = 0;
    std::string text;
    bool operator==(const Value&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Value& v) {
    return out << "kind " << v.kind << " number " << v.number << " text '" << v.text << "'";
}

Value Number(double n) { return Value{KIND_NUMBER, n, ""}; }
Value Text(const char* text) { return Value{KIND_STRING, 0, text}; }

class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    uint32_t U32() {
        uint32_t v = 0;
        if (m_at + 4 <= m_bytes.size()) std::memcpy(&v, m_bytes.data() + m_at, 4);
        m_at += 4;
        return v;
    }
    Value ReadValue() {
        Value v;
        v.kind = U32();
        if ((v.kind & 0x0FFFFFFFu) == KIND_NUMBER) {
            if (m_at + 8 <= m_bytes.size()) std::memcpy(&v.number, m_bytes.data() + m_at, 8);
            m_at += 8;
        } else if ((v.kind & 0x0FFFFFFFu) == KIND_STRING) {
            const uint32_t n = U32();
            if (n > 0 && m_at + n <= m_bytes.size()) v.text.assign(reinterpret_cast<const char*>(m_bytes.data() + m_at), n - 1);
            m_at += n;
        }
        return v;
    }
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_at = 0;
};

const char* const kUnable = "Unable to evaluate";

Blob Constant(const char* number) { return Blob{std::string("push.d ") + number + "\nconv.d.v\nret.v", {}, {}, {}, {}, {}}; }

class DebugEvaluate : public ::testing::Test {
protected:
    void SetUp() override {
        objmodel_test::BuiltinId("eval_test_seven", F_Seven);
        objmodel_test::BuiltinId("eval_test_placeholder", F_Placeholder);
        objmodel_test::BuiltinId("eval_test_keep", F_Keep);
        g_DebugServer = &server;
    }
    void TearDown() override { g_DebugServer = nullptr; }
    DebugServer server;
};

TEST_F(DebugEvaluate, WatchesAreJudgedOneByOne) {
    // The call's function word (4 bytes in) is bound by name.
    Blob called{"call.i eval_test_placeholder 0\nret.v", {}, {{"eval_test_seven", {4}}}, {}, {}, {}};
    Blob unknown = Constant("1.5");
    unknown.variables = {{"no_such_variable_anywhere", {{3, 0}}}};
    Blob outside{"push.d 1\nconv.d.v\nb *+40\nret.v", {}, {}, {}, {}, {}};
    Blob failing{"push.i 1\npush.i 0\ndiv.i.i\nconv.i.v\nret.v", {}, {}, {}, {}, {}};
    Blob cut = Constant("2");
    cut.extraBytes = {0, 0};
    const std::vector<std::pair<uint32_t, Blob>> watches = {
        {11, Constant("2.5")}, {12, unknown}, {13, called}, {14, outside}, {15, failing}, {16, cut}, {17, Constant("0.25")},
    };
    const std::vector<std::pair<uint32_t, Value>> expected = {
        {11, Number(2.5)}, {12, Text(kUnable)}, {13, Number(7)}, {14, Text(kUnable)},
        {15, Text(kUnable)}, {16, Text(kUnable)}, {17, Number(0.25)},
    };
    Writer w;
    w.U32(static_cast<uint32_t>(watches.size()));
    for (const auto& [id, blob] : watches) {
        w.U32(id);
        WriteBlob(w, blob);
    }
    DebugRequest request(w.bytes.data(), static_cast<int64_t>(w.bytes.size()));
    std::vector<uint8_t> bytes;
    DebugReply reply(bytes);
    Debug_WriteWatches(reply, request);
    EXPECT_FALSE(request.IsShort());
    Reader r(bytes);
    ASSERT_EQ(r.U32(), expected.size());
    for (const auto& [id, value] : expected) {
        SCOPED_TRACE(id);
        EXPECT_EQ(r.U32(), id);
        EXPECT_EQ(r.ReadValue(), value);
    }
    EXPECT_TRUE(r.AtEnd());
}

// The debugger's strings are full strings: converted, joined, handed to a
// built-in that keeps one after the watch (and the string table) are gone.
TEST_F(DebugEvaluate, WatchesUseTheDebuggersStringsAsStrings) {
    // Each `push.i N` becomes a push of the debugger's string N (the string
    // pushes name the words after them).
    const struct {
        const char* what;
        Blob blob;
        Value value;
    } cases[] = {
        {"the second string", Blob{"push.i 1\nconv.s.v\nret.v", {}, {}, {"one", "two"}, {4}, {}}, Text("two")},
        {"a string joined to itself", Blob{"push.i 0\npush.i 0\nadd.s.s\nconv.s.v\nret.v", {}, {}, {"ab"}, {4, 12}, {}},
         Text("abab")},
        {"a string kept by a built-in",
         Blob{"push.i 0\nconv.s.v\ncall.i eval_test_keep 1\nret.v", {}, {}, {"kept text"}, {4}, {}}, Number(1)},
        // A string value without a text goes on the wire as "<null>".
        {"an index outside the table", Blob{"push.i 3\nconv.s.v\nret.v", {}, {}, {"one"}, {4}, {}}, Text("<null>")},
    };
    Writer w;
    w.U32(static_cast<uint32_t>(std::size(cases)));
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        w.U32(i);
        WriteBlob(w, cases[i].blob);
    }
    DebugRequest request(w.bytes.data(), static_cast<int64_t>(w.bytes.size()));
    std::vector<uint8_t> bytes;
    DebugReply reply(bytes);
    Debug_WriteWatches(reply, request);
    Reader r(bytes);
    ASSERT_EQ(r.U32(), std::size(cases));
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(r.U32(), i);
        EXPECT_EQ(r.ReadValue(), cases[i].value);
    }
    EXPECT_TRUE(r.AtEnd());
    // The kept copy holds the only reference left: the push took one of its
    // own, and every other was let go with the watch and the table.
    ASSERT_EQ(RValue_Kind(&g_kept), KIND_STRING);
    EXPECT_STREQ(SharedString_Text(g_kept.str), "kept text");
    EXPECT_EQ(SharedString_RefCount(g_kept.str), 1);
    RValue_Free(&g_kept);
}

TEST_F(DebugEvaluate, ShortWatchRequestsAreShort) {
    const std::vector<uint8_t> whole = [] {
        Writer w;
        w.U32(1);
        w.U32(5);
        WriteBlob(w, Constant("1"));
        return w.bytes;
    }();
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut inside the code", std::vector<uint8_t>(whole.begin(), whole.begin() + 30)},
        {"cut before the last list", std::vector<uint8_t>(whole.begin(), whole.end() - 4)},
        {"a count of 100000", [] {
             Writer w;
             w.U32(100000);
             w.U32(5);
             WriteBlob(w, Constant("1"));
             return w.bytes;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DebugRequest request(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        std::vector<uint8_t> bytes;
        DebugReply reply(bytes);
        Debug_WriteWatches(reply, request);
        EXPECT_TRUE(request.IsShort());
    }
}

TEST_F(DebugEvaluate, FixUpsBindNamesAndStringPushes) {
    // push.i 0 twice: the second one's extra word (12 bytes in) becomes a
    // debugger string push. The call's function word is 20 bytes in: a
    // watch names it, a condition the call 4 bytes before it.
    Blob blob{"push.i 0\npush.i 0\ncall.i eval_test_placeholder 0\nret.v", {}, {}, {"first", "second"}, {12}, {}};
    const struct {
        DebugCodeUse use;
        uint32_t offset;
    } cases[] = {{DebugCodeUse::Watch, 20}, {DebugCodeUse::Condition, 16}};
    for (const auto& c : cases) {
        blob.functions = {{"eval_test_seven", {c.offset}}};
        const std::vector<uint8_t> bytes = BlobBytes(blob);
        DebugRequest request(bytes.data(), static_cast<int64_t>(bytes.size()));
        DebugCompiledCode code;
        ASSERT_TRUE(Debug_ReadCompiledCode(request, c.use, &code));
        EXPECT_TRUE(code.sound);
        ASSERT_EQ(code.words.size(), 7u);
        EXPECT_EQ(code.words[2], 0xC0070000u);
        EXPECT_EQ(code.words[5], static_cast<uint32_t>(objmodel_test::BuiltinId("eval_test_seven")));
        EXPECT_EQ(code.strings, (std::vector<std::string>{"first", "second"}));
    }
    // Offsets outside the code leave it unsound.
    for (uint32_t offset : {28u, 2u, 0xFFFFFFF0u}) {
        Blob bad = Constant("1");
        bad.pushes = {offset};
        const std::vector<uint8_t> bytes = BlobBytes(bad);
        DebugRequest request(bytes.data(), static_cast<int64_t>(bytes.size()));
        DebugCompiledCode code;
        ASSERT_TRUE(Debug_ReadCompiledCode(request, DebugCodeUse::Watch, &code));
        EXPECT_FALSE(code.sound) << offset;
    }
}

TEST_F(DebugEvaluate, AConditionStopsAboveOneHalfAndOnAnError) {
    const struct {
        const char* what;
        Blob blob;
        bool stops;
    } cases[] = {
        {"0.4", Constant("0.4"), false},
        {"0.5", Constant("0.5"), false},
        {"0.6", Constant("0.6"), true},
        {"a function bound by name", Blob{"call.i eval_test_placeholder 0\nret.v", {}, {{"eval_test_seven", {0}}}, {}, {}, {}}, true},
        {"an error", Blob{"push.i 1\npush.i 0\ndiv.i.i\nconv.i.v\nret.v", {}, {}, {}, {}, {}}, true},
        {"a branch out of the code", Blob{"push.d 0\nconv.d.v\nb *+40\nret.v", {}, {}, {}, {}, {}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = BlobBytes(c.blob);
        EXPECT_EQ(Debug_ConditionHolds(bytes.data(), static_cast<uint32_t>(bytes.size())), c.stops);
    }
    // A condition cut short stops too.
    const std::vector<uint8_t> bytes = BlobBytes(Constant("0.1"));
    EXPECT_TRUE(Debug_ConditionHolds(bytes.data(), 20));
}

}  // namespace debug_evaluate_test
