#!/usr/bin/env python3
# Drives recursion_locals.game: stops at the entry of scr_leaf, four levels
# into scr_rec, and checks that the call stack shows each level's own
# arguments and locals (k = n * 10, j = n + 100, from the game's source),
# innermost first; then resumes and lets the game end.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import qxdebug  # noqa: E402

PORT = 6700
print("READY", flush=True)
dbg = qxdebug.Debugger("127.0.0.1", PORT)

d = dbg.game_data()
ids = {name: vid for vid, name in d["variables"]}
assert "k" in ids and "j" in ids, d["variables"]
scripts = {name: (address, entry) for _, address, entry, name in d["scripts"]}
leaf_address, leaf_entry = scripts["scr_leaf"]
rec_address, _ = scripts["scr_rec"]

dbg.set_breakpoints([(leaf_entry, 1, b"")])
dbg.wait_paused()
g = dbg.globals(1 | 8 | 16 | 32 | 64)
assert g["paused"] == 1 and g["address"] == leaf_address, g
assert g["locals"] == [], g["locals"]
args, callers = g["call_stack"]
assert args == [], args
levels = [c for c in callers if c["address"] == rec_address]
assert len(levels) == 4, callers


def shown(record):
    return sorted((vid, value[1]) for vid, value in record["locals"])


for n, record in enumerate(levels):
    assert [v[1] for v in record["args"]] == [n], (n, record["args"])
    assert shown(record) == sorted([(ids["k"], n * 10), (ids["j"], n + 100)]), (n, record["locals"])

dbg.set_breakpoints([(leaf_entry, 0, b"")])
dbg.send(qxdebug.RESUME)
print("inspected")
dbg.wait_closed()
dbg.close()
