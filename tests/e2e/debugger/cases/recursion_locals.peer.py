#!/usr/bin/env python3
# Drives recursion_locals.game: stops twice at the entry of scr_leaf, four
# levels into scr_rec, and checks that the call stack shows each level's own
# arguments and locals (k = n * 10, j = n + 100, and base = 7 at n = 0 only,
# from the game's source), innermost first; then lets the game end.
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
for stop in range(2):
    dbg.wait_paused()
    g = dbg.globals(1 | 8 | 16 | 32 | 64)
    assert g["paused"] == 1 and g["address"] == leaf_address, (stop, g)
    # A stop of its own each time: the game's 3rd step, then its 4th.
    frame = {names[100000 + vid]: value for vid, value in g["globals"]}["frame"]
    assert frame[1] == 3 + stop, (stop, frame)
    assert g["locals"] == [], (stop, g["locals"])
    args, callers = g["call_stack"]
    assert args == [], (stop, args)
    levels = [c for c in callers if c["address"] == rec_address]
    assert len(levels) == 4, (stop, callers)
    for n, record in enumerate(levels):
        expected = [(ids["k"], n * 10), (ids["j"], n + 100)] + ([(ids["base"], 7)] if n == 0 else [])
        assert [v[1] for v in record["args"]] == [n], (stop, n, record["args"])
        assert shown(record) == sorted(expected), (stop, n, record["locals"])
    if stop == 0:
        dbg.send(qxdebug.RESUME)

dbg.set_breakpoints([(leaf_entry, 0, b"")])
dbg.send(qxdebug.RESUME)
print("inspected")
dbg.wait_closed()
dbg.close()
