#!/usr/bin/env python3
# Drives recursion_locals.game: stops three times at the entry of scr_leaf,
# at the bottom of a recursion of scr_rec, and checks that the call stack
# shows each level's own arguments and locals (k = n * 10, j = n + 100, and
# base = 7 at n = 0 only, from the game's source), innermost first; then
# lets the game end. The third recursion goes on through a native entry at
# n = 102: the stack shows the first 100 callers inside that entry (levels 0
# to 99), then scr_rec's levels 102 to 105 outside it.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import qxdebug  # noqa: E402

PORT = 6700
print("READY", flush=True)
dbg = qxdebug.Debugger("127.0.0.1", PORT)

d = dbg.game_data()
names = dict(d["variables"])
ids = {name: vid for vid, name in d["variables"]}
assert "k" in ids and "j" in ids and "base" in ids, d["variables"]
scripts = {name: (address, entry) for _, address, entry, name in d["scripts"]}
leaf_address, leaf_entry = scripts["scr_leaf"]
rec_address, _ = scripts["scr_rec"]


def shown(record):
    return sorted((vid, value[1]) for vid, value in record["locals"])


dbg.set_breakpoints([(leaf_entry, 1, b"")])
for stop in range(3):
    dbg.wait_paused()
    g = dbg.globals(1 | 8 | 16 | 32 | 64)
    assert g["paused"] == 1 and g["address"] == leaf_address, (stop, g)
    # A stop of its own each time: the game's 3rd, 4th and 5th steps.
    frame = {names[100000 + vid]: value for vid, value in g["globals"]}["frame"]
    assert frame[1] == 3 + stop, (stop, frame)
    assert g["locals"] == [], (stop, g["locals"])
    args, callers = g["call_stack"]
    assert args == [], (stop, args)
    levels = [c for c in callers if c["address"] == rec_address]
    via = -1 if stop < 2 else 102
    shown_levels = list(range(4)) if stop < 2 else list(range(100)) + list(range(102, 106))
    assert [record["args"][0][1] for record in levels] == shown_levels, (stop, [r["args"] for r in levels])
    for n, record in zip(shown_levels, levels):
        expected = [(ids["k"], n * 10), (ids["j"], n + 100)] + ([(ids["base"], 7)] if n == 0 else [])
        assert [v[1] for v in record["args"]] == [n, via if n > 101 or via == -1 else -1], (stop, n, record["args"])
        assert shown(record) == sorted(expected), (stop, n, record["locals"])
    if stop < 2:
        dbg.send(qxdebug.RESUME)

dbg.set_breakpoints([(leaf_entry, 0, b"")])
dbg.send(qxdebug.RESUME)
print("inspected")
dbg.wait_closed()
dbg.close()
