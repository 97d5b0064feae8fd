# Writes the resource table games: each case pushes what it expects, the
# value a built-in gives (or, through tryN, the message it raises) and its
# name, and calls check or check_json; the game prints the failing cases and
# the totals. Run scripts_objects.py, rooms.py and queries.py to write
# ../cases/*.game and their expected output again after changing a table.
import os

CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cases")

def q(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'

def num(n):
    if isinstance(n, bool):
        return ["push.b %s" % ("true" if n else "false"), "conv.b.v"]
    if isinstance(n, int) and -32768 <= n <= 32767:
        return ["push.i.e %d" % n, "conv.i.v"]
    if isinstance(n, int) and -2**31 <= n < 2**31:
        return ["push.i %d" % n, "conv.i.v"]
    return ["push.d %r" % float(n), "conv.d.v"]

def s(text):
    return ["push.s %s" % q(text), "conv.s.v"]

def fn(name):
    return ["push.i fn:%s" % name, "conv.i.v"]

def ref(kind, index):
    return ["pushref %d %d" % (kind, index)]

def undef():
    return ["push.v builtin.undefined"]

def call(name, *args):
    out = []
    for a in reversed(args):
        out += a
    out.append("call.i %s %d" % (name, len(args)))
    return out

def arr(*items):
    return call("@@NewQXNArray@@", *items)

def attempt(f, *args):
    # tryN(f, args...): the value shown, or "error: " + the message caught
    return call("try%d" % len(args), f, *args)

def stmt(expr):
    return expr + ["popz.v"]

def case(name, want, got):
    if want.startswith("error: "):
        want = "string " + want
    lines = ["    ; " + name]
    body = s(want) + got + s(name) + ["call.i check 3", "popz.v"]
    return lines + ["    " + l for l in body]

def case_json(name, want_json, got):
    # The struct or array compared member by member with the JSON text parsed.
    lines = ["    ; " + name]
    body = s(want_json) + got + s(name) + ["call.i check_json 3", "popz.v"]
    return lines + ["    " + l for l in body]

def I64(value):
    # A handle as the JSON marker json_parse reads back as an int64.
    return "@i64@%x$i64$" % (value & 0xFFFFFFFFFFFFFFFF)

HARNESS = r'''
# show(v): a struct or array as JSON, anything else as its type and text.
[script show args=1]
    push.v arg.argument0
    call.i is_struct 1
    conv.v.b
    bt as_json
    push.v arg.argument0
    call.i is_array 1
    conv.v.b
    bt as_json
    push.v arg.argument0
    call.i typeof 1
    push.s " "
    add.s.v
    push.v arg.argument0
    call.i string 1
    add.v.v
    ret.v
as_json:
    push.v arg.argument0
    call.i json_stringify 1
    ret.v

# check(name, got, want): counts the case, prints it when it fails.
[script check args=3 locals=1]
    push.v arg.argument1
    call.i show 1
    pop.v.v local.text
    push.l.v local.text
    push.v arg.argument2
    set.v.v eq
    bf failed
    push.v global.passed
    push.i.e 1
    add.i.v
    pop.v.v global.passed
    exit.i
failed:
    push.v global.failed
    push.i.e 1
    add.i.v
    pop.v.v global.failed
    push.v arg.argument2
    push.l.v local.text
    push.v arg.argument0
    push.s "FAIL {0}: got {1}, want {2}"
    conv.s.v
    call.i show_debug_message 4
    popz.v

# same(a, b): 1 when a and b hold the same: structs with the same member
# names and the same members, arrays of the same items, else values of the
# same type that compare equal.
[script same args=2 locals=3]
    push.v arg.argument0
    call.i is_struct 1
    conv.v.b
    bt structs
    push.v arg.argument0
    call.i is_array 1
    conv.v.b
    bt arrays
    push.v arg.argument0
    call.i typeof 1
    push.v arg.argument1
    call.i typeof 1
    set.v.v eq
    bf no
    push.v arg.argument0
    push.v arg.argument1
    set.v.v eq
    bf no
    b yes
structs:
    push.v arg.argument1
    call.i is_struct 1
    conv.v.b
    bf no
    push.v arg.argument0
    call.i variable_struct_get_names 1
    pop.v.v local.names
    push.l.v local.names
    call.i array_length 1
    push.v arg.argument1
    call.i variable_struct_names_count 1
    set.v.v eq
    bf no
    push.i.e 0
    conv.i.v
    pop.v.v local.i
next_member:
    push.l.v local.i
    push.l.v local.names
    call.i array_length 1
    set.v.v lt
    bf yes
    push.l.v local.i
    push.l.v local.names
    call.i array_get 2
    pop.v.v local.key
    push.l.v local.key
    push.v arg.argument1
    call.i variable_struct_exists 2
    conv.v.b
    bf no
    push.l.v local.key
    push.v arg.argument1
    call.i variable_struct_get 2
    push.l.v local.key
    push.v arg.argument0
    call.i variable_struct_get 2
    call.i same 2
    conv.v.b
    bf no
    push.l.v local.i
    push.i.e 1
    add.i.v
    pop.v.v local.i
    b next_member
arrays:
    push.v arg.argument1
    call.i is_array 1
    conv.v.b
    bf no
    push.v arg.argument0
    call.i array_length 1
    push.v arg.argument1
    call.i array_length 1
    set.v.v eq
    bf no
    push.i.e 0
    conv.i.v
    pop.v.v local.i
next_item:
    push.l.v local.i
    push.v arg.argument0
    call.i array_length 1
    set.v.v lt
    bf yes
    push.l.v local.i
    push.v arg.argument1
    call.i array_get 2
    push.l.v local.i
    push.v arg.argument0
    call.i array_get 2
    call.i same 2
    conv.v.b
    bf no
    push.l.v local.i
    push.i.e 1
    add.i.v
    pop.v.v local.i
    b next_item
yes:
    push.i.e 1
    conv.i.v
    ret.v
no:
    push.i.e 0
    conv.i.v
    ret.v

# check_json(name, got, want): got compared with the JSON text want parsed.
[script check_json args=3]
    push.v arg.argument2
    call.i json_parse 1
    push.v arg.argument1
    call.i same 2
    conv.v.b
    bf failed
    push.v global.passed
    push.i.e 1
    add.i.v
    pop.v.v global.passed
    exit.i
failed:
    push.v global.failed
    push.i.e 1
    add.i.v
    pop.v.v global.failed
    push.v arg.argument2
    push.v arg.argument1
    call.i json_stringify 1
    push.v arg.argument0
    push.s "FAIL {0}: got {1}, want {2}"
    conv.s.v
    call.i show_debug_message 4
    popz.v

# report(): the totals.
[script report]
    push.v global.failed
    push.v global.passed
    push.s "{0} passed, {1} failed"
    conv.s.v
    call.i show_debug_message 3
    popz.v
'''

def try_script(n):
    names = ["argument%d" % (i + 1) for i in range(n)]
    lines = ["# try%d(f, a...): f called with %d argument(s) through script_execute,"  % (n, n),
             "# so that a built-in's messages carry its name, and its value shown; or",
             "# \"error: \" and the message of what it raised.",
             "[script try%d args=%d locals=1]" % (n, n + 1),
             "    b main",
             "    push.v stacktop.message",
             "    pop.v.v local.r",
             "    push.s \"error: \"",
             "    push.l.v local.r",
             "    add.v.s",
             "    pop.v.v local.r",
             "    call.i @@finish_catch@@ 0",
             "    popz.v",
             "    call.i @@try_unhook@@ 0",
             "    popz.v",
             "    push.l.v local.r",
             "    ret.v",
             "main:",
             "    push.i.e -1",
             "    conv.i.v",
             "    push.i.e 4",
             "    conv.i.v",
             "    call.i @@try_hook@@ 2",
             "    popz.v"]
    for a in reversed(names):
        lines.append("    push.v arg.%s" % a)
    lines += ["    push.v arg.argument0", "    call.i script_execute %d" % (n + 1),
              "    call.i show 1", "    pop.v.v local.r",
              "    call.i @@try_unhook@@ 0", "    popz.v", "    push.l.v local.r", "    ret.v", ""]
    return "\n".join(lines)

def harness(max_args=4):
    return HARNESS + "\n" + "\n".join(try_script(n) for n in range(max_args + 1))

def init_counters():
    return ["    push.i.e 0", "    conv.i.v", "    pop.v.v global.passed",
            "    push.i.e 0", "    conv.i.v", "    pop.v.v global.failed"]
