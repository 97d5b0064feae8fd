#include "CoreLibCallbacks.h"

#include <cmath>

#include "Files/Code/Code_Method.h"
#include "Files/Code/SharedString.h"

std::vector<std::string> g_calls;

namespace {
std::string Record(int argc, RValue* args) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += ",";
        char* text = RValue_ToText(&args[i]);
        line += text ? text : "";
        MemoryManager::Free(text);
    }
    g_calls.push_back(line);
    return line;
}

// (item, index): true for even numbers.
void IsEven(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Record(argc, args);
    RValue_InitBool(&result, argc > 0 && std::fmod(args[0].real, 2.0) == 0.0);
}
// (item, index): item * 10.
void TimesTen(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Record(argc, args);
    RValue_InitReal(&result, argc > 0 ? args[0].real * 10 : 0);
}
// (accumulator, item, index): accumulator + item.
void Sum(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Record(argc, args);
    RValue_InitReal(&result, argc > 1 ? args[0].real + args[1].real : 0);
}
// (a, b): b - a, a descending order.
void Descending(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, argc > 1 ? args[1].real - args[0].real : 0);
}
// (a, b): 0.9 whatever the items, truncated to 0: all equal.
void AlwaysNearlyOne(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitReal(&result, 0.9); }
// (index): index * index.
void Square(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Record(argc, args);
    RValue_InitReal(&result, argc > 0 ? args[0].real * args[0].real : 0);
}
// (item, index): the item's text with "!" added, a new string each call.
void Exclaimed(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    std::string text = Record(argc > 0 ? 1 : 0, args) + "!";
    RValue_InitString(&result, text.c_str());
}
// (item, index): records and answers a word, which no truth reads.
void Visited(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Record(argc > 0 ? 1 : 0, args);
    RValue_InitString(&result, "visited");
}
// (item, index): records and answers false.
void Never(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Record(argc, args);
    RValue_InitBool(&result, false);
}
}  // namespace

void TestCallbacks_Register() {
    Builtin_Register("test_is_even", IsEven, 2);
    Builtin_Register("test_times_ten", TimesTen, 2);
    Builtin_Register("test_sum", Sum, 3);
    Builtin_Register("test_descending", Descending, 2);
    Builtin_Register("test_always_nearly_one", AlwaysNearlyOne, 2);
    Builtin_Register("test_square", Square, 1);
    Builtin_Register("test_never", Never, 2);
    Builtin_Register("test_exclaimed", Exclaimed, 2);
    Builtin_Register("test_visited", Visited, 2);
    g_calls.clear();
}

Val Callback(const char* name) {
    Val v;
    EXPECT_TRUE(Method_FromFunctionId(&v.v, Builtin_FindId(name))) << name;
    return v;
}
