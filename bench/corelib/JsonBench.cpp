// JSON round trip of a 1 MB document: json_parse then json_stringify through
// the built-ins, against Lua 5.4 with lua-cjson decoding and encoding the
// same text. Prints the seconds of the best of several runs and the ratio
// (runner / Lua; the target is 1.5 or less). Both sides measure processor
// time (Lua's os.clock is clock()), so time spent descheduled on a busy
// machine counts for neither. The runner's structs and arrays are left to a
// collector that never runs here, so each run works in fresh memory, while
// Lua collects as it goes.
#include <lua5.4/lua.hpp>

#include <json-c/json.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <string>

#include "Files/Code/Builtin.h"
#include "Files/Code/JSBuiltins.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/CoreLibrary.h"
#include "Quoxel.h"

namespace {

constexpr int RUNS = 7;

double Seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// About 1 MB of records: numbers, strings, an array and a nested object each.
std::string MakeDocument() {
    std::string text = "[";
    char record[256];
    for (int i = 0; text.size() < 1000000; ++i) {
        std::snprintf(record, sizeof record,
                      "%s{\"id\":%d,\"name\":\"item number %d\",\"score\":%.3f,\"tags\":[\"red\",\"green\",\"blue\"],"
                      "\"pos\":{\"x\":%d.5,\"y\":-%d.25},\"active\":%s}",
                      i == 0 ? "" : ",", i, i, i * 0.125, i % 1000, i % 777, i % 2 ? "true" : "false");
        text += record;
    }
    return text + "]";
}

RValue Call(const char* name, int argc, RValue* args) {
    BuiltinFunctionEntry* entry = Builtin_Entry(Builtin_FindId(name));
    RValue result;
    RValue_InitUndefined(&result);
    CurrentBuiltinScope scope(entry);
    entry->routine(result, nullptr, nullptr, argc, args);
    return result;
}

// The library alone: parse to a tree and write the tree, no script values.
double LibraryRoundTrip(const std::string& document) {
    double best = 1e9;
    for (int run = 0; run < RUNS; ++run) {
        double start = Seconds();
        json_object* tree = json_tokener_parse(document.c_str());
        std::string text = json_object_to_json_string_ext(tree, JSON_C_TO_STRING_PLAIN);
        json_object_put(tree);
        best = std::min(best, Seconds() - start);
    }
    return best;
}

struct RoundTrip {
    double total = 1e9;
    double parse = 1e9;
    double write = 1e9;
};

RoundTrip RunnerRoundTrip(const std::string& document, size_t* outLength) {
    RValue text;
    text.flags = 0;
    RValue_InitString(&text, document.c_str());
    RoundTrip best;
    for (int run = 0; run < RUNS; ++run) {
        double start = Seconds();
        RValue value = Call("json_parse", 1, &text);
        double parsed = Seconds();
        RValue written = Call("json_stringify", 1, &value);
        double end = Seconds();
        best.total = std::min(best.total, end - start);
        best.parse = std::min(best.parse, parsed - start);
        best.write = std::min(best.write, end - parsed);
        *outLength = std::string(SharedString_Text(written.str)).size();
        RValue_Free(&written);
        RValue_Free(&value);
    }
    RValue_Free(&text);
    return best;
}

double LuaRoundTrip(const std::string& document) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_pushlstring(L, document.data(), document.size());
    lua_setglobal(L, "document");
    lua_pushinteger(L, RUNS);
    lua_setglobal(L, "runs");
    const char* script = R"(
        local cjson = require "cjson"
        local best = math.huge
        for _ = 1, runs do
            local start = os.clock()
            local value = cjson.decode(document)
            local text = cjson.encode(value)
            best = math.min(best, os.clock() - start)
        end
        return best)";
    double best = -1;
    if (luaL_dostring(L, script) == LUA_OK) best = lua_tonumber(L, -1);
    else std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
    lua_close(L);
    return best;
}

}  // namespace

int main() {
    MarkMainThread();
    JSRuntime_RegisterBuiltins();
    Json_RegisterBuiltins();
    std::string document = MakeDocument();
    size_t written = 0;
    RoundTrip runner = RunnerRoundTrip(document, &written);
    double lua = LuaRoundTrip(document);
    double library = LibraryRoundTrip(document);
    std::printf("json round trip (%zu bytes in, %zu out): runner %.4f s, lua+cjson %.4f s, ratio %.2f (target <= 1.5)\n",
                document.size(), written, runner.total, lua, lua > 0 ? runner.total / lua : 0.0);
    std::printf("  runner json_parse %.4f s, json_stringify %.4f s\n", runner.parse, runner.write);
    std::printf("  json-c alone (tree only, no script values): %.4f s, ratio to lua+cjson %.2f\n", library,
                lua > 0 ? library / lua : 0.0);
    return 0;
}
