#!/usr/bin/env python3
# Drives inspect.game: stops at the entry of scr_probe, steps over two
# lines (the local is set then), and checks what commands 7, 8, 11 and 12
# report against what the game's source sets; then resumes and checks the
# running layout of command 11.
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import qxdebug  # noqa: E402

PORT = 6670
INSTANCE = 100050
INT32, NUMBER, STRING, ARRAY, OBJECT = 7, 0, 1, 2, 6
print("READY", flush=True)
dbg = qxdebug.Debugger("127.0.0.1", PORT)

d = dbg.game_data()
names = dict(d["variables"])
ids = {name: vid for vid, name in d["variables"]}
for name in ("k", "hp", "frame", "box", "list"):
    assert name in ids, (name, d["variables"])
[(_, probe_address, probe_entry, probe_name)] = d["scripts"]
assert probe_name == "scr_probe"
step_address = [e for e in d["objects"][0]["events"][3]][0][2]

# The description's threshold: every variable it named goes by id.
dbg.set_breakpoints([(probe_entry, 1, b"")])
dbg.wait_paused()
# Two lines on, the local has its value.
for _ in range(2):
    dbg.send(qxdebug.STEP, struct.pack("<i", 1))
    dbg.wait_paused()

# Flags 0 while paused: the frame alone, every optional part in its empty form.
g = dbg.globals(0)
assert g["paused"] == 1 and g["address"] == probe_address, g
assert g["offset"] > 0 and g["offset"] % 4 == 0, g["offset"]
assert g["self"] == ("id", INSTANCE) and g["other"] == ("id", INSTANCE), g
assert (g["locals"], g["self_record"], g["call_stack"], g["globals"]) == ([], None, None, []), g
assert (g["console"], g["instances"], g["render_states"], g["textures"], g["surfaces"], g["error"]) == \
    ("", [], [], [], [], ""), g
assert g["used"] > 0 and g["free"] >= 0
# The runner's own start-up may have made a container; the game made none.
sizes = g["ds_sizes"]
assert len(sizes) == 6 and sum(sizes) <= 1, sizes

everything = 1 | 8 | 16 | 32 | 64
g = dbg.globals(everything)
assert g["locals"] == [(0, (INT32, 9))] or [v for _, v in g["locals"]] == [(INT32, 9)] or \
    [v[1] for _, v in g["locals"]] == [9], g["locals"]
rec = g["self_record"]
assert (rec["id"], rec["object_index"], rec["x"], rec["y"]) == (INSTANCE, 0, 16.0, 32.0), rec
assert (rec["xstart"], rec["ystart"], rec["visible"], rec["solid"], rec["persistent"]) == (16.0, 32.0, 1, 0, 0), rec
assert (rec["image_xscale"], rec["image_yscale"], rec["image_alpha"]) == (1.0, 1.0, 1.0), rec
assert [rec["alarm%d" % i] for i in range(12)] == [0xFFFFFFFF] * 12, rec
# No path or timeline was ever set: their defaults.
assert (rec["path_index"], rec["path_position"], rec["path_scale"]) == (0xFFFFFFFF, 0.0, 1.0), rec
assert (rec["timeline_index"], rec["timeline_speed"], rec["timeline_position"]) == (0xFFFFFFFF, -1.0, -1.0), rec
assert rec["phy_mass"] == 0.0 and rec["phy_active"] == 0, rec
assert [(n, v[1]) for n, v in rec["variables"]] == [(ids["hp"], 50)], rec["variables"]

args, callers = g["call_stack"]
assert [v[1] for v in args] == [5], args
assert callers and callers[0]["address"] == step_address, callers
assert callers[0]["self"] == ("id", INSTANCE) and callers[0]["offset"] > 0, callers[0]

# Globals by id (all were named in the description).
globals_ = {names[100000 + vid]: value for vid, value in g["globals"]}
assert globals_["frame"][0] & 0x0FFFFFFF in (NUMBER, INT32) and globals_["frame"][1] == 3, globals_
box_kind, (box, box_object_kind) = globals_["box"]
list_kind, array = globals_["list"]
assert (box_kind & 0x0FFFFFFF, box_object_kind, list_kind & 0x0FFFFFFF) == (OBJECT, 0, ARRAY), globals_
assert g["instances"] == [(INSTANCE, 0)], g["instances"]

# Structs and arrays by address; others, and 0, are unknown.
[(a1, members), (a2, none1), (a3, none2)] = dbg.objects([box, 0x1234, 0])
assert (a1, a2, a3, none1, none2) == (box, 0x1234, 0, None, None)
# Own members first, then the prototype's (structs share one holding toString).
assert sorted((n, v[1]) for n, v in members[:2]) == [("n", 7), ("text", "hi")], members
assert [n for n, _ in members[2:]] == ["toString"], members
[(b1, items), (b2, nothing)] = dbg.arrays([array, box])
assert (b1, b2, nothing) == (array, box, []), (b1, b2, nothing)
assert [v[1] for v in items] == [1, "two", 3], items
assert [v[0] & 0x0FFFFFFF for v in items] == [NUMBER, STRING, NUMBER], items

# Instances by id: a known one, an unknown one, and none at all.
[(i1, r1), (i2, r2)] = dbg.instances([INSTANCE, 99])
assert (i1, r1["id"], r1["x"], i2, r2) == (INSTANCE, INSTANCE, 16.0, 99, None)
dbg.send(qxdebug.INSTANCES, struct.pack("<I", 0))
assert dbg.raw_reply() == struct.pack("<IIII", qxdebug.MAGIC, 16, 7, 0)

# Counts beyond what the request holds, and a cut address: no reply; the
# next reply read is the keep-alive's.
dbg.send(qxdebug.INSTANCES, struct.pack("<II", 100000, INSTANCE))
dbg.send(qxdebug.OBJECTS, struct.pack("<IQ", 0xFFFFFFFF, box))
dbg.send(qxdebug.ARRAYS, struct.pack("<IQ", 1, array))
dbg.send(qxdebug.GLOBALS, b"\x01")
dbg.send(qxdebug.KEEP_ALIVE)
assert dbg.raw_reply() == struct.pack("<IIII", qxdebug.MAGIC, 16, 15, 0xFFFFFFFF)

dbg.set_breakpoints([(probe_entry, 0, b"")])
dbg.send(qxdebug.RESUME)
dbg.wait_paused(0)
g = dbg.globals(0)
assert g == {"paused": 0, "globals": [], "ds_sizes": sizes, "instances": []}, g
print("inspected")
dbg.wait_closed()
dbg.close()
