#!/usr/bin/env python3
# Drives game_description.game: the game's description (command 2) checked
# against the builder's own disassembly of the same source, the
# debug-information file (command 21) against the builder's file byte for
# byte, then a breakpoint at the script's entry address from the
# description: the game stops there and runs on once the client removes it
# and resumes.
import os
import re
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import qxdebug  # noqa: E402

PORT = 6660
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "game_description.game")
CREATE, STEP = 0, 3

# The builder's view: code units in index order and the debug file.
gamebuild = os.environ["QX_GAMEBUILD"]
with tempfile.TemporaryDirectory() as work:
    game = os.path.join(work, "game.unx")
    subprocess.run([gamebuild, SOURCE, "-o", game], check=True)
    listing = subprocess.run([gamebuild, "--disasm", game], check=True, capture_output=True, text=True).stdout
    with open(os.path.join(work, "game.zzdebug"), "rb") as f:
        debug_file = f.read()
units = re.findall(r"^\[code (\S+)\]$", listing, re.M)
index_of = {name: i for i, name in enumerate(units)}
assert len(units) == 6, units

print("READY", flush=True)
dbg = qxdebug.Debugger("127.0.0.1", PORT)

d = dbg.game_data()
assert (d["version"], d["os"]) == (18, 6), (d["version"], d["os"])
# Every unit the runner made, under the index and name the builder gave it.
assert set(d["code"]) == set(enumerate(units)), d["code"]

# The address of each unit, the same wherever it is named.
address = {}


def note(index, addr):
    assert addr != 0, index
    assert address.setdefault(index, addr) == addr, (index, hex(addr))


objects = {o["name"]: o for o in d["objects"]}
a, b = objects["obj_a"], objects["obj_b"]
assert b["events"] == [[]] * 15, b["events"]
assert b["flags"] & 3 == 3, "obj_b is solid and visible: %#x" % b["flags"]
assert (a["sprite"], a["mask"], a["depth"], a["parent"]) == (-1, -1, 0, -1), a
for kind in range(15):
    expected = {CREATE: "qxn_Object_obj_a_create", STEP: "qxn_Object_obj_a_step"}.get(kind)
    if expected is None:
        assert a["events"][kind] == [], (kind, a["events"][kind])
        continue
    [(subtype, index, addr, name)] = a["events"][kind]
    assert (subtype, index, name) == (0, index_of[expected], expected), a["events"][kind]
    note(index, addr)

[(index, addr, entry, name)] = d["scripts"]
assert (index, name) == (index_of["qxn_Script_scr_add"], "scr_add"), d["scripts"]
assert entry == addr, "the script is the whole of its unit"
note(index, addr)

assert "show_debug_message" in d["builtins"] and "game_end" in d["builtins"]
assert all(vid >= 100000 for vid, _ in d["variables"]), d["variables"]
assert "frame" in [name for _, name in d["variables"]], d["variables"]

[(room, creation, instances), empty] = d["rooms"]
assert room == "rm_main" and creation[0] == index_of["rm_code"], d["rooms"]
note(*creation)
[(index, addr, name, instance_id)] = instances
# The builder writes no instance list into the debug file.
assert (index, name, instance_id) == (index_of["inst_code"], "<null>", 100050), instances
note(index, addr)
assert empty == ("rm_empty", None, []), empty

[(timeline, moments), none] = d["timelines"]
assert timeline == "tl_one", d["timelines"]
[(step, index, addr)] = moments
assert (step, index) == (10, index_of["qxn_Timeline_tl_one_10"]), moments
note(index, addr)
assert none == ("<undefined>", []), none

assert dbg.debug_file() == struct.pack("<II", qxdebug.MAGIC, 8 + len(debug_file)) + debug_file

# A breakpoint at the script's entry: the game stops in it (nothing else
# pauses it here), and goes on once it is removed and resumed.
script_entry = d["scripts"][0][2]
dbg.set_breakpoints([(script_entry, 1, b"")])
deadline = time.monotonic() + 30
for _ in range(200):
    if dbg.status()["paused"] == 1:
        break
    assert time.monotonic() < deadline, "the breakpoint was never reached"
    time.sleep(0.05)
else:
    sys.exit("the breakpoint was never reached")
assert dbg.status()["paused"] == 1, "the game stays at the breakpoint"
dbg.set_breakpoints([(script_entry, 0, b"")])
dbg.send(qxdebug.RESUME)
for _ in range(200):
    if dbg.status()["paused"] == 0:
        break
    time.sleep(0.05)
else:
    sys.exit("the game did not resume")
print("stopped at the script and resumed")
# The game ends itself; the client stays until the runner closes the
# connection, so no disconnect is seen while the game runs.
try:
    while dbg.conn.recv(4096):
        pass
except OSError:
    pass
dbg.close()
