#!/usr/bin/env python3
# Drives watches.game: stopped in scr_hold, asks watches that use the
# debugger's own strings, then many of them in a row with the memory in use
# staying level, then the members of the struct whose accessor shows its
# getter's value (a breakpoint armed in the getter is passed over while the
# debugger reads it); once resumed, the game's own read of the accessor
# holds at that breakpoint. Expected values are the game source's.
import os
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import qxdebug  # noqa: E402

PORT = 6740
WATCHES = 10
NUMBER, STRING = 0, 1
UNABLE = "Unable to evaluate"

# Instruction words (opcode in bits 24-31, type 1 in 16-19, type 2 in
# 20-23, the low half an immediate or a scope code).
PUSH_S = 0xC0060000      # push.s: its index word follows (a string push makes it the debugger's)
CONV_S_V = 0x07560000
CONV_S_D = 0x07060000
CONV_D_V = 0x07500000
PUSH_V_GLOBAL = 0xC005FFFB  # push.v with the global scope (-5) in the word
VAR_REF = 0xA0000000        # no index, scope in the word; the id is bound by name
ADD_V_V = 0x0C550000
CALL_I = 0xD9020000         # call.i: argument count in the low half, function id follows
RET_V = 0x9C050000


def text(s):
    data = s.encode() + b"\x00"
    return struct.pack("<I", len(data)) + data


def blob(words, variables=(), functions=(), strings=(), pushes=()):
    """A watch as the debugger compiles it: text, code, variable references
    (name, [(kind, offset)]), function references (name, [offset]), the
    string table and the string pushes (offsets of their index words)."""
    out = text("watch") + struct.pack("<I", 4 * len(words)) + struct.pack("<%dI" % len(words), *words)
    out += struct.pack("<I", len(variables))
    for name, uses in variables:
        out += text(name) + struct.pack("<I", len(uses)) + b"".join(struct.pack("<II", k, o) for k, o in uses)
    out += struct.pack("<I", len(functions))
    for name, offsets in functions:
        out += text(name) + struct.pack("<I", len(offsets)) + b"".join(struct.pack("<I", o) for o in offsets)
    out += struct.pack("<I", len(strings)) + b"".join(text(s) for s in strings)
    out += struct.pack("<I", len(pushes)) + b"".join(struct.pack("<I", o) for o in pushes)
    return out


def watch(dbg, entries):
    """Command 10 for (id, blob) entries; (id, (kind, payload)) per watch."""
    body = struct.pack("<I", len(entries)) + b"".join(struct.pack("<I", i) + b for i, b in entries)
    dbg.send(10, body)
    r = dbg.reply()
    assert r.command == 10, r.command
    out = []
    for _ in range(r.take("I")):
        wid = r.take("I")
        word, payload = r.value()
        out.append((wid, (word & 0x0FFFFFFF, payload)))
    assert r.done(), (len(r.body), r.at)
    return out


# "quoxel": a debugger string made a value.
QUOXEL = blob([PUSH_S, 0, CONV_S_V, RET_V], strings=["quoxel"], pushes=[4])
# greeting + "!"
GREETING = blob([PUSH_V_GLOBAL, VAR_REF, PUSH_S, 0, CONV_S_V, ADD_V_V, RET_V],
                variables=[("greeting", [(0, 0)])], strings=["!"], pushes=[12])
# string_upper("abc")
UPPER = blob([PUSH_S, 0, CONV_S_V, CALL_I | 1, 0, RET_V], functions=[("string_upper", [16])],
             strings=["abc"], pushes=[4])
# real("12.5"), by the VM's own conversion of a string to a number
REAL = blob([PUSH_S, 0, CONV_S_D, CONV_D_V, RET_V], strings=["12.5"], pushes=[4])
# a name the game does not have, beside them
UNKNOWN = blob([PUSH_V_GLOBAL, VAR_REF, RET_V], variables=[("no_such_name_here", [(0, 0)])])

print("READY", flush=True)
dbg = qxdebug.Debugger("127.0.0.1", PORT)
d = dbg.game_data()
entries = {name: entry for _, _, entry, name in d["scripts"]}
code_address = {name: address for _, address, _, name in d["scripts"]}
names = dict(d["variables"])
dbg.set_breakpoints([(entries["scr_hold"], 1, b""), (entries["get_v"], 1, b"")])
dbg.wait_paused()

answers = watch(dbg, [(1, QUOXEL), (2, GREETING), (3, UNKNOWN), (4, UPPER), (5, REAL)])
assert answers == [(1, (STRING, "quoxel")), (2, (STRING, "hello!")), (3, (STRING, UNABLE)),
                   (4, (STRING, "ABC")), (5, (NUMBER, 12.5))], answers

# Many watches in a row leave the memory in use where it was: each one's
# strings, code and result are let go of.
LONG_TEXT = "x" * 2000
LONG = blob([PUSH_S, 0, CONV_S_V, RET_V], strings=[LONG_TEXT], pushes=[4])
batch = [(i, [LONG, GREETING, UPPER][i % 3]) for i in range(WATCHES)]
for _ in range(20):
    watch(dbg, batch)
before = dbg.status()["used"]
for _ in range(150):
    assert [v for _, v in watch(dbg, batch)][:3] == [(STRING, LONG_TEXT), (STRING, "hello!"), (STRING, "ABC")]
after = dbg.status()["used"]
# 600 of the long texts among 1,500 watches: one kept by each would be
# more than a megabyte.
assert after - before < 256 * 1024, (before, after)

# The struct's members: the accessor shows what its getter gives (store x
# 10), though a breakpoint is armed in the getter; the game is not held
# anew meanwhile.
g = dbg.globals(8)
globals_ = {names[100000 + vid]: value for vid, value in g["globals"] if 100000 + vid in names}
gauge, _ = globals_["gauge"][1]
[(_, members)] = dbg.objects([gauge])
shown = {name: value[1] for name, value in members}
assert shown["store"] == 4 and shown["v"] == 40, members
assert dbg.globals(0)["address"] == code_address["scr_hold"]

# The game's own read of the accessor holds in the getter.
dbg.send(qxdebug.RESUME)
for _ in range(200):
    g = dbg.globals(0)
    if g["paused"] and g["address"] == code_address["get_v"]:
        break
    time.sleep(0.05)
else:
    raise AssertionError("the game's read of the accessor did not hold in its getter")
dbg.set_breakpoints([(entries["scr_hold"], 0, b""), (entries["get_v"], 0, b"")])
dbg.send(qxdebug.RESUME)
print("watched")
dbg.wait_closed()
dbg.close()
