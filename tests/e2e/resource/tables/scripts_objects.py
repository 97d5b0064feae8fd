from table_game import *

cases = []
def c(name, want, got): cases.append((case_json if want[:1] in "[{" else case)(name, want, got))

SCR = 5; OBJ = 0; SPR = 1
# script_exists
c("script_exists of a script reference", "number 1", call("script_exists", ["pushref fn:scr_count"]))
c("script_exists of a script index", "number 1", call("script_exists", num(0)))
c("script_exists of a function id", "number 1", call("script_exists", fn("scr_count")))
c("script_exists(-1), silently", "number 0", call("script_exists", num(-1)))
c("script_exists of a sprite reference, silently", "number 0", call("script_exists", ref(SPR, 0)))
c("script_exists of an index past the scripts", "number 0", call("script_exists", num(50)))
# script_get_name
c("script_get_name of a script reference", "string scr_count", call("script_get_name", ["pushref fn:scr_count"]))
c("script_get_name of a function id", "string scr_pair", call("script_get_name", fn("scr_pair")))
c("script_get_name of a built-in's id", "string string_length", call("script_get_name", fn("string_length")))
c("script_get_name(-1)", "string <undefined>", call("script_get_name", num(-1)))
c("script_get_name between the built-ins and the scripts", "string <unknown>", call("script_get_name", num(50000)))
c("script_get_name of a script id past the scripts", "string <undefined>", call("script_get_name", num(100099)))
c("script_get_name of a method", "string scr_pair",
  call("script_get_name", call("method", undef(), fn("scr_pair"))))
c("script_get_name of an object reference", "error: script_get_name argument 1 incorrect type (object) expecting a script",
  attempt(fn("script_get_name"), ref(OBJ, 1)))
# script_execute
c("script_execute of a script without arguments", "number 0", call("script_execute", fn("scr_count")))
c("script_execute passes the arguments after the function", "number 3",
  call("script_execute", fn("scr_count"), num(1), num(2), num(3)))
c("script_execute of a script reference", "number 7", call("script_execute", ["pushref fn:scr_pair"], num(3), num(4)))
c("script_execute of a method", "number 1", call("script_execute", call("method", undef(), fn("scr_count")), num(9)))
c("argument_count is the caller's after script_execute", "number 2", call("scr_outer", num(1), num(2)))
c("script_execute of a built-in returns its result", "[1,2]",
  call("script_execute", fn("@@NewQXNArray@@"), num(1), num(2)))
c("script_execute of string_length", "number 4", call("script_execute", fn("string_length"), s("abcd")))
c("script_execute(50000)", "error: Trying to execute non-existing script.", attempt(fn("script_execute"), num(50000)))
c("script_execute(-1)", "error: Trying to execute non-existing script.", attempt(fn("script_execute"), num(-1)))
c("script_execute with no argument", "error: Trying to execute non-existing script.", attempt(fn("script_execute")))
# script_execute_ext
A = lambda: arr(num(1), num(2), num(3))
F = lambda: fn("@@NewQXNArray@@")
c("script_execute_ext(f, [1, 2, 3], 1)", "[2,3]", call("script_execute_ext", F(), A(), num(1)))
c("script_execute_ext(f, [1, 2, 3], 1, 1)", "[2]", call("script_execute_ext", F(), A(), num(1), num(1)))
c("script_execute_ext(f, [1, 2, 3], 3)", "[]", call("script_execute_ext", F(), A(), num(3)))
c("script_execute_ext(f, [1, 2, 3])", "[1,2,3]", call("script_execute_ext", F(), A()))
c("script_execute_ext(f)", "[]", call("script_execute_ext", F()))
c("script_execute_ext of a script with an offset", "number 2",
  call("script_execute_ext", fn("scr_count"), A(), num(1)))
c("script_execute_ext of a script alone", "number 0", call("script_execute_ext", fn("scr_count")))
c("script_execute_ext with a count past the items", "[2,3]", call("script_execute_ext", F(), A(), num(1), num(10)))
c("script_execute_ext with a negative count passes nothing", "[]",
  call("script_execute_ext", F(), A(), num(0), num(-5)))
c("script_execute_ext with a negative count: argument_count 0", "number 0",
  call("script_execute_ext", fn("scr_count"), A(), num(0), num(-5)))
c("argument_count is the caller's after script_execute_ext", "number 3", call("scr_outer_ext", num(1), num(2), num(3)))
c("script_execute_ext(f, [1, 2, 3], 4)", "error: array base offset 4 is out of range 0..3",
  attempt(fn("script_execute_ext"), F(), A(), num(4)))
c("script_execute_ext(f, [1, 2, 3], -1)", "error: array base offset -1 is out of range 0..3",
  attempt(fn("script_execute_ext"), F(), A(), num(-1)))
c("script_execute_ext(f, 7)", "error: script_execute_ext : argument 2 is not an array",
  attempt(fn("script_execute_ext"), F(), num(7)))
c("script_execute_ext(f, 7, 2)", "error: array base offset 2 is out of range 0..0",
  attempt(fn("script_execute_ext"), F(), num(7), num(2)))
c("script_execute_ext(50000, [1])", "error: Trying to execute non-existing script.",
  attempt(fn("script_execute_ext"), num(50000), arr(num(1))))
# objects: obj_base 0, obj_mid 1 (parent obj_base), obj_leaf 2 (parent obj_mid), obj_other 3
c("object_exists of an object reference", "bool 1", call("object_exists", ref(OBJ, 0)))
c("object_exists of an index", "bool 1", call("object_exists", num(3)))
c("object_exists past the objects", "bool 0", call("object_exists", num(99)))
c("object_exists(-1), silently", "bool 0", call("object_exists", num(-1)))
c("object_exists of a sprite reference, silently", "bool 0", call("object_exists", ref(SPR, 0)))
c("object_get_name", "string obj_leaf", call("object_get_name", ref(OBJ, 2)))
c("object_get_name past the objects", "string <undefined>", call("object_get_name", num(99)))
c("object_get_sprite", "number 3", call("object_get_sprite", num(0)))
c("object_get_mask", "number 4", call("object_get_mask", num(0)))
c("object_get_sprite of an object without one", "number -1", call("object_get_sprite", num(3)))
c("object_get_solid", "number 1", call("object_get_solid", num(0)))
c("object_get_visible", "number 0", call("object_get_visible", num(0)))
c("object_get_persistent", "number 1", call("object_get_persistent", num(0)))
c("object_get_solid of a plain object", "number 0", call("object_get_solid", num(3)))
c("object_get_visible of a plain object", "number 1", call("object_get_visible", num(3)))
c("object_get_physics", "number 0", call("object_get_physics", num(0)))
c("object_get_parent", "ref ref object 1", call("object_get_parent", num(2)))
c("object_get_parent without a parent", "ref ref object -1", call("object_get_parent", num(3)))
c("object_is_ancestor: the parent", "number 1", call("object_is_ancestor", num(2), num(1)))
c("object_is_ancestor: the grandparent", "number 1", call("object_is_ancestor", num(2), ref(OBJ, 0)))
c("object_is_ancestor: the object itself", "number 0", call("object_is_ancestor", num(2), num(2)))
c("object_is_ancestor: an unrelated object", "number 0", call("object_is_ancestor", num(2), num(3)))
c("object_is_ancestor: a child", "number 0", call("object_is_ancestor", num(1), num(2)))
c("object_is_ancestor: the ancestor -1 is out of range", "error: object_is_ancestor argument 2 invalid reference to (object) - requested -1 max is 5",
  attempt(fn("object_is_ancestor"), num(0), num(-1)))
setters = []
setters += stmt(call("object_set_solid", num(3), num(True)))
setters += stmt(call("object_set_sprite", num(3), num(99999)))
setters += stmt(call("object_set_mask", num(3), num(7)))
setters += stmt(call("object_set_visible", num(3), num(False)))
setters += stmt(call("object_set_persistent", num(3), num(True)))
cases.append(["    ; the setters on obj_other"] + ["    " + l for l in setters])
c("object_get_solid after object_set_solid", "number 1", call("object_get_solid", num(3)))
c("object_set_sprite stores any index", "number 99999", call("object_get_sprite", num(3)))
c("object_get_mask after object_set_mask", "number 7", call("object_get_mask", num(3)))
c("object_get_visible after object_set_visible", "number 0", call("object_get_visible", num(3)))
c("object_get_persistent after object_set_persistent", "number 1", call("object_get_persistent", num(3)))
c("object_get_sprite past the objects",
  "error: object_get_sprite argument 1 invalid reference to (object) - requested 99 max is 5",
  attempt(fn("object_get_sprite"), num(99)))
c("object_get_sprite of a sprite reference: the type, then the range of -1 (the last report is caught)",
  "error: object_get_sprite argument 1 invalid reference to (object) - requested -1 max is 5",
  attempt(fn("object_get_sprite"), ref(SPR, 0)))
c("object_get_name of undefined", "error: object_get_name argument 1 incorrect type (undefined) expecting a object",
  attempt(fn("object_get_name"), undef()))

head = r'''# Written by tables/scripts_objects.py from its table of cases; edit the table there.
# The script and object built-ins as a table: every case prints nothing
# unless its result differs from what it should be; the totals come last.
# Generated cases call each built-in directly, or through tryN when the
# built-in reports an error, so that the message is caught and compared.

# scr_count(...): argument_count. Script slot 0.
[script scr_count]
    push.v builtin.argument_count
    ret.v

# scr_pair(a, b): a + b. Script slot 1.
[script scr_pair args=2]
    push.v arg.argument0
    push.v arg.argument1
    add.v.v
    ret.v

# scr_outer(...): script_execute(scr_count), then argument_count.
[script scr_outer args=2]
    push.i fn:scr_count
    conv.i.v
    call.i script_execute 1
    popz.v
    push.v builtin.argument_count
    ret.v

# scr_outer_ext(...): script_execute_ext(scr_count, [9]), then argument_count.
[script scr_outer_ext args=3]
    push.i.e 9
    conv.i.v
    call.i @@NewQXNArray@@ 1
    push.i fn:scr_count
    conv.i.v
    call.i script_execute_ext 2
    popz.v
    push.v builtin.argument_count
    ret.v

[sprite spr_one]
size = 4 4

[object obj_base]
sprite = 3
mask = 4
solid = on
visible = off
persistent = on

[object obj_mid]
parent = obj_base

[object obj_leaf]
parent = obj_mid

[object obj_other]
'''
out = head + harness(4) + "\n[init]\n" + "\n".join(init_counters()) + "\n"
for cs in cases: out += "\n".join(cs) + "\n"
out += "    call.i report 0\n    popz.v\n    call.i game_end 0\n    popz.v\n"
open(CASES + "/scripts_objects.game", "w").write(out)
n = sum(1 for cs in cases if "call.i check" in "\n".join(cs))
open(CASES + "/scripts_objects.expected", "w").write(
    "%d passed, 0 failed\n###game_end###0\nexit status 0\n" % n)
print(n)
