// JSON round trip of about 1 MB of text in several shapes: json_parse then
// json_stringify through the built-ins, against Lua 5.4 with lua-cjson
// decoding and encoding the same text. Most shapes are one large document;
// "messages" is the same megabyte as thousands of small ones, parsed and
// written one at a time as a game does with network messages or settings,
// so what each call costs apart from its text shows. Prints, per shape, the seconds of the
// best of several runs and the ratio (runner / Lua; the target is 1.5 or
// less). Both sides measure processor time (Lua's os.clock is clock()), so
// time spent descheduled on a busy machine counts for neither.
//
// Lua collects its garbage as it goes, inside its timings. The runner's
// collector runs between frames: here a full collection after each run gives
// the structs, arrays and strings back to their pools as a game's frames
// would. It is timed on its own and shown beside the round trip (and in a
// second ratio), since a game pays it too, spread over frames.
//
// usage: bench_corelib_json [SHAPE...]   (default: every shape)
#include <lua5.4/lua.hpp>

#include <json-c/json.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSBuiltins.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "bench/support/BenchBuiltin.h"

namespace {

constexpr int RUNS = 7;
constexpr size_t DOCUMENT_BYTES = 1000000;

double Seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

using Documents = std::vector<std::string>;

struct Shape {
    const char* name;
    Documents (*make)();
};

// Appends records made by the generator until the text holds about 1 MB,
// as one array.
std::string ArrayOf(std::string (*record)(int)) {
    std::string text = "[";
    for (int i = 0; text.size() < DOCUMENT_BYTES; ++i) {
        if (i > 0) text += ",";
        text += record(i);
    }
    return text + "]";
}

// Records of a few members each: numbers, strings, an array and a nested object.
std::string Record(int i) {
    char record[256];
    std::snprintf(record, sizeof record,
                  "{\"id\":%d,\"name\":\"item number %d\",\"score\":%.3f,\"tags\":[\"red\",\"green\",\"blue\"],"
                  "\"pos\":{\"x\":%d.5,\"y\":-%d.25},\"active\":%s}",
                  i, i, i * 0.125, i % 1000, i % 777, i % 2 ? "true" : "false");
    return record;
}

// Wide structs: 24 members with longer names, as saved game state has.
std::string WideRecord(int i) {
    std::string text = "{";
    for (int m = 0; m < 24; ++m) {
        char member[96];
        std::snprintf(member, sizeof member, "%s\"property_%02d_of_entity\":%d", m ? "," : "", m, i * 31 + m);
        text += member;
    }
    return text + "}";
}

// Plain numbers with fractions: the number reading and writing alone.
std::string NumberRecord(int i) {
    char number[32];
    std::snprintf(number, sizeof number, "%.6f", i * 0.37 - 5000.0);
    return number;
}

// Small documents of one record each, about 1 MB in all.
Documents Messages() {
    Documents documents;
    size_t bytes = 0;
    for (int i = 0; bytes < DOCUMENT_BYTES; ++i) {
        documents.push_back(Record(i));
        bytes += documents.back().size();
    }
    return documents;
}

// Text with escapes and non-ASCII characters.
std::string StringRecord(int i) {
    char text[128];
    std::snprintf(text, sizeof text, "\"line %d:\\tsay \\\"hi\\\" \\u00e9t\\u00e9 caf\\u00e9 \\/path\\/%d\\n\"", i, i % 97);
    return text;
}

// A tree: each node an object with a value and up to four children.
std::string TreeNode(int depth, int* counter) {
    std::string text = "{\"v\":" + std::to_string((*counter)++) + ",\"k\":[";
    if (depth > 0) {
        for (int c = 0; c < 4; ++c) text += (c ? "," : "") + TreeNode(depth - 1, counter);
    }
    return text + "]}";
}

const Shape SHAPES[] = {
    {"records", [] { return Documents{ArrayOf(Record)}; }},
    {"wide", [] { return Documents{ArrayOf(WideRecord)}; }},
    {"numbers", [] { return Documents{ArrayOf(NumberRecord)}; }},
    {"strings", [] { return Documents{ArrayOf(StringRecord)}; }},
    {"tree",
     [] {
         int counter = 0;
         return Documents{TreeNode(8, &counter)};
     }},
    {"messages", Messages},
};

struct RoundTrip {
    double total = 1e9;
    double parse = 1e9;
    double write = 1e9;
    double collect = 1e9;
    size_t written = 0;
};

// Each run parses every document, then writes every value back; the values
// and texts live until the run ends, as one large document's do.
RoundTrip RunnerRoundTrip(const Documents& documents) {
    const size_t count = documents.size();
    std::vector<RValue> texts(count), values(count), written(count);
    for (size_t i = 0; i < count; ++i) {
        texts[i].flags = 0;
        RValue_InitString(&texts[i], documents[i].c_str());
    }
    const BenchBuiltin parse("json_parse");
    const BenchBuiltin stringify("json_stringify");
    RoundTrip best;
    for (int run = 0; run < RUNS; ++run) {
        double start = Seconds();
        for (size_t i = 0; i < count; ++i) values[i] = parse.Call(1, &texts[i]);
        double parsed = Seconds();
        for (size_t i = 0; i < count; ++i) written[i] = stringify.Call(1, &values[i]);
        double end = Seconds();
        best.written = 0;
        for (size_t i = 0; i < count; ++i) {
            best.written += SharedString_Length(written[i].str);
            RValue_Free(&written[i]);
            RValue_Free(&values[i]);
        }
        GC_Collect();
        double collected = Seconds();
        best.total = std::min(best.total, end - start);
        best.parse = std::min(best.parse, parsed - start);
        best.write = std::min(best.write, end - parsed);
        best.collect = std::min(best.collect, collected - end);
    }
    for (RValue& text : texts) RValue_Free(&text);
    return best;
}

double LuaRoundTrip(const Documents& documents) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_createtable(L, static_cast<int>(documents.size()), 0);
    for (size_t i = 0; i < documents.size(); ++i) {
        lua_pushlstring(L, documents[i].data(), documents[i].size());
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    lua_setglobal(L, "documents");
    lua_pushinteger(L, RUNS);
    lua_setglobal(L, "runs");
    const char* script = R"(
        local cjson = require "cjson"
        local best = math.huge
        local count = #documents
        for _ = 1, runs do
            local start = os.clock()
            local values, texts = {}, {}
            for i = 1, count do values[i] = cjson.decode(documents[i]) end
            for i = 1, count do texts[i] = cjson.encode(values[i]) end
            best = math.min(best, os.clock() - start)
        end
        return best)";
    double best = -1;
    if (luaL_dostring(L, script) == LUA_OK) best = lua_tonumber(L, -1);
    else std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
    lua_close(L);
    return best;
}

// The library alone: parse to a tree and write the tree, no script values.
// Its ratio to Lua is a floor for the runner's, which has the library
// parse one tree and then build and write a second one.
double LibraryRoundTrip(const Documents& documents) {
    double best = 1e9;
    for (int run = 0; run < RUNS; ++run) {
        double start = Seconds();
        for (const std::string& document : documents) {
            json_object* tree = json_tokener_parse(document.c_str());
            std::string text = json_object_to_json_string_ext(tree, JSON_C_TO_STRING_PLAIN);
            json_object_put(tree);
        }
        best = std::min(best, Seconds() - start);
    }
    return best;
}

bool Wanted(const char* name, int argc, char** argv) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    MarkMainThread();
    MemoryManager::Init();
    // The collector's roots as the loader sets them up: the global object
    // holds the root container, which keeps the struct prototype alive.
    GC_SetCurrentGeneration(GC_LOAD_GENERATION);
    RValue global;
    RValue_NewStruct(&global);
    GlobalObject = global.obj;
    GC_SetupRoots(GlobalObject);
    GC_SetCurrentGeneration(0);
    JSRuntime_RegisterBuiltins();
    Json_RegisterBuiltins();
    std::printf("json round trip (best of %d, seconds)  runner (parse  stringify  collect)  lua+cjson  ratio  "
                "ratio+collect  json-c alone (ratio)\n",
                RUNS);
    for (const Shape& shape : SHAPES) {
        if (!Wanted(shape.name, argc, argv)) continue;
        const Documents documents = shape.make();
        size_t bytes = 0;
        for (const std::string& document : documents) bytes += document.size();
        RoundTrip runner = RunnerRoundTrip(documents);
        double lua = LuaRoundTrip(documents);
        double library = LibraryRoundTrip(documents);
        std::printf("%-8s %7zu in %7zu out  %.4f (%.4f %.4f  %.4f)    %.4f  %5.2f  %5.2f          %.4f (%4.2f)\n",
                    shape.name, bytes, runner.written, runner.total, runner.parse, runner.write, runner.collect,
                    lua, lua > 0 ? runner.total / lua : 0.0, lua > 0 ? (runner.total + runner.collect) / lua : 0.0,
                    library, lua > 0 ? library / lua : 0.0);
        std::fflush(stdout);
    }
    std::printf("(target: ratio <= 1.5)\n");
    return 0;
}
