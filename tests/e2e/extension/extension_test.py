#!/usr/bin/env python3
"""Native extensions end to end: shared libraries built here with gcc, games
built with gamebuild that call them, run by the runner.

- shapes: one library with a function of every one of the 86 plain call
  shapes; each returns a checksum of its arguments, which this script
  computes again from the same arguments.
- loading: ZZExtensionInitialise printing through slot 0, a function under
  its built-in-signature mangled name, a RegisterCallbacks function, a file
  name found through the second name pattern, and a library that exists only
  in the save area, which must not load.
- -ext: plain calls answer 0 while the built-in-signature function runs.
- the interface table: an extension that keeps the table's pointer calls
  its slots from a game function, with the runner under valgrind.
- HTTP through the table: slot 35 sends exactly the body length it is given
  (a zero byte inside) and slot 34 a text, to a Python server on loopback;
  slot 55's counter is the id the next request takes, as scripts see it;
  the counter function has id 0, which scripts call like any other.
- bad input: damaged chunks, 10,000 functions, odd names, a file that is not
  ELF.
- nm -D shows the exports the runner looks up.

usage: extension_test.py GAMEBUILD RUNNER RUN_GAME_SH
"""
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import zlib

GAMEBUILD, RUNNER, RUN_GAME = sys.argv[1:4]
HERE = os.path.dirname(os.path.abspath(__file__))
WORK = tempfile.mkdtemp(prefix="quoxel-ext.")
FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAIL:", message)


def gcc(source_text, name):
    source = os.path.join(WORK, name + ".c")
    with open(source, "w") as f:
        f.write(source_text)
    library = os.path.join(WORK, "lib%s.so" % name)
    subprocess.run(["gcc", "-shared", "-fPIC", "-O1", "-o", library, source], check=True)
    return library


def printed_lines(output):
    """What the global scripts printed (the runner's own end line left out)."""
    text = output.split("Script_Prepare() \n", 1)[-1].split("TimeLine_Prepare() ", 1)[0]
    return [line for line in text.splitlines() if not line.startswith("###game_end###")]


def run_game(game_text, name, files=(), save=None, runner_args=(), runner=RUNNER):
    source = os.path.join(WORK, name + ".game")
    with open(source, "w") as f:
        f.write(game_text)
    game = os.path.join(WORK, name + ".unx")
    subprocess.run([GAMEBUILD, source, "-o", game], check=True)
    command = [RUN_GAME, "--runner", runner, "--timeout", "240"]
    for path in files:
        command += ["--file", path]
    if save:
        command += ["--save", save]
    command.append(game)
    if runner_args:
        command += ["--"] + list(runner_args)
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.stdout


def call_lines(function, args):
    """Assembler that calls function with args (numbers or texts) and prints the result."""
    lines = []
    for value in reversed(args):
        if isinstance(value, str):
            lines += ['    push.s "%s"' % value, "    conv.s.v"]
        else:
            lines += ["    push.d %r" % value, "    conv.d.v"]
    lines += ["    call.i %s %d" % (function, len(args)), "    call.i show_debug_message 1", "    popz.v"]
    return lines


# ---- The 86 shapes ----

def shapes():
    """(name, parameter kinds 'r'/'t', result kind) for every plain shape."""
    out = []
    for count in range(5):
        for mask in range(1 << count):
            kinds = ["t" if mask >> k & 1 else "r" for k in range(count)]
            for result in "rt":
                code = "".join("2" if k == "t" else "1" for k in reversed(kinds)) + ("2" if result == "t" else "1")
                out.append(("s" + code, kinds, result))
    for count in range(5, 17):
        for result in "rt":
            out.append(("r%d%s" % (count, result), ["r"] * count, result))
    return out


def arguments(kinds):
    return [(i + 1) * 1.5 if k == "r" else "t%d" % (i * 3 + 1) * (i + 1) for i, k in enumerate(kinds)]


def checksum(kinds, args):
    """Sum of (i + 1) * value, a text counting as its length times 7 plus its first byte."""
    total = 0.0
    for i, (kind, value) in enumerate(zip(kinds, args)):
        total += (i + 1) * (value if kind == "r" else len(value) * 7 + ord(value[0]))
    return total


def shape_library(shape_list):
    text = ["#include <stdio.h>", "#include <string.h>", "static char out[64];"]
    for name, kinds, result in shape_list:
        params = ", ".join(("double a%d" if k == "r" else "const char* a%d") % i for i, k in enumerate(kinds)) or "void"
        terms = " + ".join(
            "%d * %s" % (i + 1, ("a%d" % i) if k == "r" else "(a%d ? strlen(a%d) * 7.0 + (unsigned char)a%d[0] : -1000.0)" % (i, i, i))
            for i, k in enumerate(kinds)) or "0.0"
        if result == "r":
            text.append("double %s(%s) { return %s; }" % (name, params, terms))
        else:
            text.append('const char* %s(%s) { snprintf(out, sizeof out, "c=%%.1f", (double)(%s)); return out; }'
                        % (name, params, terms))
    return "\n".join(text) + "\n"


def test_shapes():
    shape_list = shapes()
    check(len(shape_list) == 86, "there are 86 plain shapes, not %d" % len(shape_list))
    library = gcc(shape_library(shape_list), "shapes")
    exports = subprocess.run(["nm", "-D", "--defined-only", library], stdout=subprocess.PIPE, text=True).stdout
    for name, _, _ in shape_list:
        check(re.search(r" T %s$" % name, exports, re.M), "nm -D lists %s" % name)
    game = ["[extension Shapes]", 'file = "libshapes.so"']
    for i, (name, kinds, result) in enumerate(shape_list):
        game.append("function = %s id %d returns %s args %s" % (
            name, i + 1, "string" if result == "t" else "real", " ".join("string" if k == "t" else "real" for k in kinds)))
    game.append("[init]")
    expected = []
    for name, kinds, result in shape_list:
        args = arguments(kinds)
        game += call_lines(name, args)
        value = checksum(kinds, args)
        expected.append((name, "c=%.1f" % value if result == "t" else value))
    game += ["    call.i game_end 0", "    popz.v"]
    output = run_game("\n".join(game) + "\n", "shapes", [library])
    printed = printed_lines(output)
    check(len(printed) == len(expected), "the shapes game printed %d lines for %d calls" % (len(printed), len(expected)))
    for (name, want), got in zip(expected, printed):
        if isinstance(want, str):
            check(got == want, "%s gave %r, Python computes %r" % (name, got, want))
        else:
            try:
                check(abs(float(got) - want) < 0.006, "%s gave %s, Python computes %r" % (name, got, want))
            except ValueError:
                check(False, "%s printed %r" % (name, got))


# ---- Loading, initialisation, the built-in form, callbacks, the save area ----

LOADING_C = r"""
#include <stdio.h>
#include <string.h>
typedef struct { double real; unsigned flags, kind; } Value;   /* the runner's 16-byte value */
typedef void (*print_t)(const char*, ...);
static void** table;
static char text[128];
void _Z21ZZExtensionInitialisePK17ZZRunnerInterfacem(void** t, unsigned long size) {
    table = t;
    ((print_t)t[0])("initialise %lu bytes: 100%% of %s\n", size, "it");
    ((void (*)(const char*))t[2])("before the window");
    /* Calls back into the runner before any script is loaded. */
    int id = -5;
    int found = ((_Bool (*)(const char*, int*))t[32])("show_debug_message", &id);
    int script = ((int (*)(const char*))t[30])("no_script");
    Value result = {0, 0, 5};
    int ran = ((_Bool (*)(int, void*, void*, int, Value*, Value*))t[31])(100000, 0, 0, 0, &result, 0);
    ((print_t)t[0])("callbacks from initialise: %d %d %d %d\n", found, id >= 0, script, ran);
}
double pair(double a, const char* b) {
    snprintf(text, sizeof text, "pair %.1f %s", a, b ? b : "null");
    ((print_t)table[0])("%s\n", text);
    return a;
}
const char* null_text(void) { return 0; }
double five(double a, double b, double c, double d, double e) { return a + b + c + d + e; }
/* The built-in signature under its literal mangled name: the count and the
   first argument's kind go into the result. */
void builtin_form(Value* result, void* self, void* other, int argc, Value* args)
    __asm__("_Z12builtin_formR6RValueP9CInstanceS2_iPS_");
void builtin_form(Value* result, void* self, void* other, int argc, Value* args) {
    (void)self; (void)other;
    result->real = argc * 100 + (argc > 0 ? args[0].kind : 99);
    result->flags = 0;
    result->kind = 0;
}
static int callbacks_given;
void my_RegisterCallbacks_v2(void* post, void* make_map, void* add_real, void* add_string) {
    callbacks_given = post && make_map && add_real && add_string;
}
double callbacks(void) { return callbacks_given; }
"""

EVIL_C = r"""
double stolen(void) { return 666; }
"""


def test_loading():
    library = gcc(LOADING_C, "ext")
    exports = subprocess.run(["nm", "-D", "--defined-only", library], stdout=subprocess.PIPE, text=True).stdout
    for symbol in ["_Z21ZZExtensionInitialisePK17ZZRunnerInterfacem", "_Z12builtin_formR6RValueP9CInstanceS2_iPS_",
                   "my_RegisterCallbacks_v2"]:
        check(re.search(r" T %s$" % re.escape(symbol), exports, re.M), "nm -D lists %s" % symbol)
    evil = gcc(EVIL_C, "evil")
    save = os.path.join(WORK, "save")
    os.makedirs(save, exist_ok=True)
    shutil.copy(evil, os.path.join(save, "libevil.so"))
    shutil.copy(evil, os.path.join(save, "evil.dll"))
    game = """
[extension Ext]
version = "2.5"
file = "ext.dll"
function = pair id 1 returns real args real string
function = null_text id 2 returns string
function = five id 3 returns real args real real real real real
function = five_text "five_mixed" id 4 returns real args real real string real real
function = builtin_form id 5 returns real args real
function = my_RegisterCallbacks_v2 id 6 args real real real real
function = callbacks id 7
option = "speed" real "0.1"
option = "flag" bool "true"
option = "Flag" bool "True"
[extension Evil]
file = "evil.dll"
function = stolen id 8
[init]
""" + "\n".join(
        call_lines("pair", [3.0, "abc"]) + call_lines("pair", ["abc", 3.0]) + call_lines("pair", [1.0, "x", 2.0]) +
        call_lines("null_text", []) + call_lines("five", [1.0, 2.0, 3.0, 4.0, 5.0]) +
        call_lines("five_text", [1.0, 2.0, "x", 4.0, 5.0]) + call_lines("builtin_form", ["s", 1.0, 2.0]) +
        call_lines("callbacks", []) + call_lines("stolen", []) +
        call_lines("extension_get_option_value", ["Ext", "flag"]) +
        call_lines("extension_get_option_value", ["Ext", "Flag"]) +
        call_lines("extension_get_version", ["Ext"]) + call_lines("extension_get_version", ["Nope"]) +
        ["    call.i game_end 0", "    popz.v"]) + "\n"
    output = run_game(game, "loading", [library], save=save)
    check("initialise 800 bytes: 100% of it\n" in output, "ZZExtensionInitialise printed through slot 0:\n" + output[-3000:])
    check("callbacks from initialise: 1 1 -1 0\n" in output, "the runner answers an initialise that calls back into it")
    check("ShowMessage: before the window\n" in output, "slot 2 prints its message while no window exists")
    check("ERROR :: Extension function five_mixed has more than 4 parameters and they are not all numbers" in output,
          "a text among 5 arguments is refused")
    check(re.search(r'dlopen\(evil\.dll\) failed with error: ".*"', output),
          "the library only in the save area fails to open")
    printed = printed_lines(output)
    # Options of kind bool print as the runner prints a bool: 0 and 1.
    want = ["pair 3.0 abc", "3", "pair 0.0 null", "0", "0", "", "15", "0", "301", "1", "0", "0", "1", "2.5",
            "undefined"]
    check(printed == want, "the loading game printed %r, expected %r" % (printed, want))
    output = run_game(game, "loading_noext", [library], save=save, runner_args=["-ext"])
    printed = printed_lines(output)
    check(printed[:1] == ["0"] and "301" in printed, "-ext: plain calls give 0, the built-in form runs: %r" % printed)


# ---- Initialisation and finalisation around the game's start, restart and end ----

LIFE_C = r"""
typedef void (*print_t)(const char*, ...);
static void** table;
static int starts, finals;
void _Z21ZZExtensionInitialisePK17ZZRunnerInterfacem(void** t, unsigned long size) { table = t; (void)size; }
double life_start(void) { ((print_t)table[0])("native start %d\n", ++starts); return 0; }
double life_final(void) { ((print_t)table[0])("native final %d\n", ++finals); return 0; }
"""


def test_game_start_and_end():
    library = gcc(LIFE_C, "life")
    game = """
[extension Life]
file = "liblife.so" init "life_start" final "life_final"
function = life_start id 1
function = life_final id 2
[object obj]
[event obj create]
    push.v global.restarted
    conv.v.b
    bt finish
    push.i.e 1
    conv.i.v
    pop.v.v global.restarted
    call.i game_restart 0
    popz.v
    exit.i
finish:
    call.i game_end 0
    popz.v
[room r0]
instance = obj 0 0
[init]
    push.i.e 0
    conv.i.v
    pop.v.v global.restarted
"""
    output = run_game(game, "life", [library])
    events = re.findall(r"^(native (?:start|final) \d|Done Extension_Initialize)$", output, re.M)
    check(events == ["native start 1", "Done Extension_Initialize", "native final 1", "native start 2",
                     "Done Extension_Initialize", "native final 2"],
          "start, restart and end run the functions in order: %r" % events)
    # Headless, the error is printed and ends the game instead of waiting at its dialog.
    missing = "[options]\nabort_on_error = on\n" + game.replace('init "life_start"', 'init "no_such_start"')
    output = run_game(missing, "life_missing", [library], runner_args=["-headless"])
    check("Could not locate initialization function no_such_start" in output and
          "Done Extension_Initialize" not in output, "a missing initialisation function stops the start")


# ---- The interface table, kept by pointer past ZZExtensionInitialise ----

SLOTS_C = r"""
#include <stdio.h>
#include <string.h>
typedef struct { double real; unsigned flags, kind; } Value;
typedef void (*print_t)(const char*, ...);
static void** table;   /* the pointer itself, not a copy */
#define SLOT(type, n) ((type)table[n])
void _Z21ZZExtensionInitialisePK17ZZRunnerInterfacem(void** t, unsigned long size) { table = t; (void)size; }
double slots(void) {
    print_t print = SLOT(print_t, 0);
    print("slot 0: %s\n", "100%");
    char out[16];
    memset(out, '#', sizeof out);
    int small = SLOT(_Bool (*)(const void*, int, char*, int), 65)("abc", 3, out, 7);
    char untouched = out[0];
    int fits = SLOT(_Bool (*)(const void*, int, char*, int), 65)("abc", 3, out, 8);
    print("slot 65: %d %c %d %s\n", small, untouched, fits, out);
    Value s = {0, 0, 5};
    SLOT(void (*)(Value*), 75)(&s);
    const char* keys[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) SLOT(void (*)(Value*, const char*, double), 77)(&s, keys[i], i);
    const char* names[2] = {0, 0};
    int count = 2;
    int members = SLOT(int (*)(Value*, const char**, int*), 92)(&s, names, &count);
    print("slot 92: %d %d %d\n", members, count, names[0] && names[1]);
    SLOT(void (*)(Value*), 27)(&s);
    print("slot 26: %u\n", SLOT(unsigned (*)(const Value*), 26)(&s));
    int buffer = SLOT(int (*)(int, int, int), 53)(16, 1, 1);
    void* data = (void*)1;
    int size = 7;
    int known = SLOT(_Bool (*)(int, void**, int*), 51)(buffer, &data, &size);
    print("slot 51: %d %d %d\n", known, data == 0, size);
    Value number = {2.5, 0, 0};
    print("slot 98: %d\n", SLOT(int (*)(const Value*), 98)(&number));
    char* copy = SLOT(char* (*)(const char*), 7)("copied");
    print("slot 7: %s\n", copy);
    SLOT(void (*)(void*), 6)(copy);
    char longText[3001];
    memset(longText, 'x', 3000);
    longText[3000] = 0;
    SLOT(print_t, 1)("slot 1: %s|\n", longText);

    Value undefined = {0, 0, 5}, seven = {7.9, 0, 0}, text = {0, 0, 5};
    SLOT(void (*)(Value*, const char*), 28)(&text, "abc");
    unsigned (*hash)(const Value*) = SLOT(unsigned (*)(const Value*), 22);
    print("slot 22: %u %u %u\n", hash(&undefined), hash(&seven), hash(&text));
    SLOT(void (*)(Value*), 27)(&text);

    Value array = {0, 0, 5};
    const double reals[3] = {1, 2, 3};
    SLOT(void (*)(Value*, int, const double*), 29)(&array, 3, reals);
    print("slot 29: %d\n", SLOT(int (*)(const Value*), 98)(&array));
    SLOT(void (*)(Value*), 27)(&array);

    Value s2 = {0, 0, 5};
    SLOT(void (*)(Value*), 75)(&s2);
    SLOT(void (*)(Value*, const char*, int), 89)(&s2, "n", 5);
    SLOT(void (*)(Value*, const char*, const char*), 80)(&s2, "t", "text");
    Value* n = SLOT(Value* (*)(Value*, const char*), 91)(&s2, "n");
    Value* missing = SLOT(Value* (*)(Value*, const char*), 91)(&s2, "absent");
    print("slot 91: %.1f %d\n", n ? n->real : -1.0, missing == 0);
    SLOT(void (*)(Value*), 27)(&s2);

    int map = SLOT(int (*)(int, ...), 47)(0);
    _Bool (*addBool)(int, const char*, _Bool) = SLOT(_Bool (*)(int, const char*, _Bool), 72);
    int first = addBool(map, "b", 1), again = addBool(map, "b", 0), nullKey = addBool(map, 0, 1);
    int noMap = addBool(99999, "b", 1);
    print("slot 72: %d %d %d %d\n", first, again, nullKey, noMap);
    print("slot 48: %d\n", SLOT(_Bool (*)(int, const char*, double), 48)(map, "r", 2.5));
    SLOT(void (*)(int), 74)(map);

    void* mutex = SLOT(void* (*)(const char*), 41)("ext mutex");
    SLOT(int (*)(void*), 43)(mutex);
    SLOT(void (*)(void*), 44)(mutex);
    SLOT(void (*)(void*), 42)(mutex);
    SLOT(void (*)(void*), 42)(0);
    long long before = SLOT(long long (*)(void), 39)();
    SLOT(void (*)(long long, _Bool), 40)(2000, 0);
    print("slot 39: %d\n", SLOT(long long (*)(void), 39)() - before >= 2000);

    print("slot 96: %.2f\n", SLOT(double (*)(const char*, const char*), 96)("Slots", "volume"));
    print("slot 99: %s\n", SLOT(const char* (*)(const char*), 99)("Slots"));
    print("slot 97: %d\n", SLOT(_Bool (*)(void), 97)());
    print("slot 61: %d %d\n", SLOT(int (*)(const char*), 61)("libslots.so"), SLOT(int (*)(const char*), 61)("none.so"));
    _Bool (*readHas)(const char*) = SLOT(_Bool (*)(const char*), 81);
    int readBefore = readHas("/tmp/quoxel-allowed/x");
    SLOT(void (*)(const char*), 67)("/tmp/quoxel-allowed");
    _Bool (*writeHas)(const char*) = SLOT(_Bool (*)(const char*), 82);
    int writeBefore = writeHas("/tmp/quoxel-out.txt");
    SLOT(void (*)(const char*), 70)("/tmp/quoxel-out.txt");
    print("slot 81: %d %d %d %d\n", readBefore, readHas("/tmp/quoxel-allowed/x"), writeBefore,
          writeHas("/tmp/quoxel-out.txt"));
    return 1;
}
"""


def valgrind_runner(log):
    """A runner stand-in for the stage: copies the real runner beside itself
    (the runner works from its own directory) and runs it under memcheck.
    The runner's own operator new and delete are left to it: memcheck would
    replace the new but not every sized delete, and report each such pair
    as a mismatch wherever the compiler inlined a string's release."""
    wrapper = os.path.join(WORK, "valgrind-runner.sh")
    with open(wrapper, "w") as f:
        f.write('#!/bin/bash\ncp "%s" "$(dirname "$0")/Quoxel.real"\n'
                'exec valgrind --error-exitcode=9 --soname-synonyms=somalloc=nouserintercepts --suppressions="%s" --log-file="%s" "$(dirname "$0")/Quoxel.real" "$@"\n'
                % (os.path.abspath(RUNNER), os.path.join(HERE, "valgrind.supp"), log))
    os.chmod(wrapper, 0o755)
    return wrapper


def test_slots():
    library = gcc(SLOTS_C, "slots")
    game = """
[header]
flags = vsync | extension_flag
[extension Slots]
version = "4.2"
file = "libslots.so"
function = slots id 1
option = "volume" real "0.5"
[init]
""" + "\n".join(call_lines("slots", []) + ["    call.i game_end 0", "    popz.v"]) + "\n"
    log = os.path.join(WORK, "valgrind.log")
    output = run_game(game, "slots", [library], runner=valgrind_runner(log)) if shutil.which("valgrind") else \
        run_game(game, "slots", [library])
    if os.path.exists(log):
        with open(log) as f:
            report = f.read()
        check("ERROR SUMMARY: 0 errors" in report, "the slots run clean under valgrind:\n" + report[-3000:])
    else:
        print("valgrind is not installed: the slots ran without it")
    for line in ["slot 0: 100%", "slot 65: 0 # 1 YWJj", "slot 92: 5 2 1", "slot 26: 5", "slot 51: 1 1 0",
                 "slot 98: -1", "slot 7: copied", "slot 1: " + "x" * 3000 + "|",
                 "slot 22: 1 7 %u" % (~zlib.crc32(b"abc") & 0xFFFFFFFF), "slot 29: 3", "slot 91: 5.0 1",
                 "slot 72: 1 1 0 0", "slot 48: 1", "slot 39: 1", "slot 96: 0.50", "slot 99: 4.2", "slot 97: 1",
                 "slot 61: 1 0", "slot 81: 0 1 0 1"]:
        check(line + "\n" in output, "the slots game printed %r" % line)


# ---- HTTP requests through the table, and the request id counter ----

WEB_C = r"""
typedef void (*print_t)(const char*, ...);
typedef int (*process_t)(void* request, void* data, int* map);
typedef void (*cleanup_t)(void* request);
typedef void (*post_t)(const char* url, const char* body, process_t, cleanup_t, void* data);
typedef void (*request_t)(const char* url, const char* method, const char* headers, const void* body, process_t,
                          cleanup_t, void* data, int bodyLength);
static void** table;
static int cleaned;
void _Z21ZZExtensionInitialisePK17ZZRunnerInterfacem(void** t, unsigned long size) { table = t; (void)size; }
static int web_process(void* request, void* data, int* map) {
    (void)request; (void)map;
    ((print_t)table[0])("extension request %s done\n", (const char*)data);
    return 0;   /* no event for the scripts */
}
static void web_cleanup(void* request) { (void)request; ++cleaned; }
double web_counter(void) { return *(int*)table[55]; }
/* Each request function answers the counter as it was before its request. */
double web_post_body(const char* url) {
    static const char body[9] = {'a', 'b', 'c', 0, 'd', 'e', 'f', 'g', 'h'};
    int before = *(int*)table[55];
    ((request_t)table[35])(url, "POST", "Content-Type: application/octet-stream\r\nX-Ext: 35", body, web_process,
                           web_cleanup, "body", (int)sizeof body);
    return before;
}
double web_post_text(const char* url) {
    int before = *(int*)table[55];
    ((post_t)table[34])(url, "plain\0hidden", web_process, web_cleanup, "text");
    return before;
}
double web_cleaned(void) { return cleaned; }
"""


class RecordingHandler(http.server.BaseHTTPRequestHandler):
    """Answers every request with 200 and records what arrived."""
    received = []

    def answer(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length > 0 else b""
        RecordingHandler.received.append((self.command, self.path, self.headers.get("Content-Length"), body,
                                          self.headers.get("X-Ext")))
        reply = b"ok"
        self.send_response(200)
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    do_GET = answer
    do_POST = answer

    def log_message(self, *args):
        pass


def show(text, value_lines):
    return value_lines + ['    push.s "%s"' % text, "    conv.s.v", "    call.i show_debug_message 2", "    popz.v"]


def test_http():
    library = gcc(WEB_C, "web")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), RecordingHandler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d" % server.server_address[1]
    create = ["    push.i 0", "    pop.v.i self.got", "    push.i 0", "    pop.v.i self.frames",
              "    call.i web_counter 0", "    pop.v.v self.before",
              '    push.s "%s/get"' % url, "    conv.s.v", "    call.i http_get 1", "    pop.v.v self.first"]
    create = show("the first request's id minus the counter before it: {0}",
                  create + ["    push.v self.first", "    push.v self.before", "    sub.v.v"])
    create = show("the counter after it minus its id: {0}",
                  create + ["    call.i web_counter 0", "    push.v self.first", "    sub.v.v"])
    create = show("the body request took id first+{0}",
                  create + ['    push.s "%s/body"' % url, "    conv.s.v", "    call.i web_post_body 1",
                            "    push.v self.first", "    sub.v.v"])
    create = show("the text request took id first+{0}",
                  create + ['    push.s "%s/text"' % url, "    conv.s.v", "    call.i web_post_text 1",
                            "    push.v self.first", "    sub.v.v"])
    create = show("the last request's id: first+{0}",
                  create + ['    push.s "%s/last"' % url, "    conv.s.v", "    call.i http_get 1",
                            "    push.v self.first", "    sub.v.v"])
    game = """
[extension Web]
file = "libweb.so"
function = web_counter id 0
function = web_post_body id 1 returns real args string
function = web_post_text id 2 returns real args string
function = web_cleaned id 3
[object obj_web]
[event obj_web create]
%s
[event obj_web other 62]
    push.s "http_status"
    conv.s.v
    push.v builtin.async_load
    call.i ds_map_find_value 2
    push.s "status"
    conv.s.v
    push.v builtin.async_load
    call.i ds_map_find_value 2
    push.s "id"
    conv.s.v
    push.v builtin.async_load
    call.i ds_map_find_value 2
    push.v self.first
    sub.v.v
    push.s "http event id=first+{0} status={1} http_status={2}"
    conv.s.v
    call.i show_debug_message 4
    popz.v
    push.v self.got
    push.i.e 1
    add.i.v
    pop.v.v self.got
[event obj_web step]
    push.v self.frames
    push.i.e 1
    add.i.v
    pop.v.v self.frames
    push.v self.frames
    push.i 1200
    set.i.v ge
    bf waiting
    push.s "timed out"
    conv.s.v
    call.i show_debug_message 1
    popz.v
    call.i game_end 0
    popz.v
    exit.i
waiting:
    push.v self.got
    push.i.e 2
    set.i.v ge
    bf more
    call.i web_cleaned 0
    push.i.e 2
    set.i.v ge
    bf more
    call.i game_end 0
    popz.v
more:
[room r0]
instance = obj_web 0 0
""" % "\n".join(create)
    output = run_game(game, "web", [library])
    server.shutdown()
    server.server_close()
    for line in ["the first request's id minus the counter before it: 0", "the counter after it minus its id: 1",
                 "the body request took id first+1", "the text request took id first+2",
                 "the last request's id: first+3", "http event id=first+0 status=0 http_status=200",
                 "http event id=first+3 status=0 http_status=200", "extension request body done",
                 "extension request text done"]:
        check(line + "\n" in output, "the web game printed %r:\n%s" % (line, output[-2500:]))
    check("timed out" not in output, "the web game's requests all ended")
    posts = {path: (length, body, marker) for command, path, length, body, marker in RecordingHandler.received
             if command == "POST"}
    check(posts.get("/body") == ("9", b"abc\0defgh", "35"),
          "slot 35 sent its 9 bytes with the zero inside and its headers: %r" % (posts.get("/body"),))
    check(posts.get("/text") == ("5", b"plain", None), "slot 34 sent its text up to the zero: %r" % (posts.get("/text"),))
    gets = sorted(path for command, path, _, _, _ in RecordingHandler.received if command == "GET")
    check(gets == ["/get", "/last"], "the two GETs arrived: %r" % gets)
    # Without an extension function 0, id 500000 is still the missing script it always named.
    output = run_game("[init]\n    call.i 500000 0\n    call.i show_debug_message 1\n    popz.v\n"
                      "    call.i game_end 0\n    popz.v\n", "no_function_zero")
    check("call to non-existent script" in output, "id 500000 without an extension function 0:\n" + output[-1500:])


# ---- Bad input: damaged chunks, many functions, odd names, a file that is not ELF ----

DAMAGED = [
    ("a count past the chunk", "u32 5"),
    ("a package past the file", "u32 1\nu32 0x7fffffff"),
    ("a name outside the file", "u32 1\noffset p\nlabel p\nu32 0 0x7ffffff0 0 0 0 0"),
    ("a file list past the file", "u32 1\noffset p\nlabel p\nu32 0 0 0 0\noffset f\nu32 0\nlabel f\nu32 0xffffffff"),
    ("argument types past the file",
     "u32 1\noffset p\nlabel p\nu32 0 0 0 0\noffset f\nu32 0\nlabel f\nu32 1\noffset r\nlabel r\n"
     "u32 0 0 0 0 1\noffset g\nlabel g\nu32 0 1 12 2 0 0x40000000"),
]


def test_bad_input():
    for what, body in DAMAGED:
        output = run_game("[chunk EXTN exact]\n" + body + "\n[init]\n    call.i game_end 0\n    popz.v\n", "damaged")
        check("Damaged game file: EXTN" in output, "%s is reported as damage:\n%s" % (what, output[-1500:]))
    junk = os.path.join(WORK, "libjunk.so")
    with open(junk, "w") as f:
        f.write("not a shared library\n")
    lines = ["[extension Many]", 'file = "junk.dll"']
    lines += ["function = f%d id %d args real" % (i, i + 1) for i in range(10000)]
    lines += ['function = "%s" id 10001' % ("n" * 2000), 'function = "" id 10002 args string']
    lines += ["[init]"] + call_lines("f9999", [1.0]) + ["    call.i game_end 0", "    popz.v"]
    output = run_game("\n".join(lines) + "\n", "many", [junk])
    check(re.search(r'dlopen\(assets/junk\.dll\)|dlopen\(junk\.dll\) failed with error', output) and
          printed_lines(output) == ["0"], "a file that is not ELF fails to open and its calls give 0:\n" + output[-1500:])


test_shapes()
test_loading()
test_game_start_and_end()
test_slots()
test_http()
test_bad_input()
if not FAILURES:
    shutil.rmtree(WORK)
print("%d failures" % len(FAILURES))
sys.exit(1 if FAILURES else 0)
