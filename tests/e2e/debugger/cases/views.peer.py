#!/usr/bin/env python3
# Drives views.game: container pages (50 entries a page, a negative start
# sending a small container whole), grids by column or whole, entry edits in
# and out of range, 1 KB buffer pages clamped to the last, then a restart
# with a breakpoint set: the restarted game stops at it.
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import qxdebug  # noqa: E402
from qxdebug import LIST, MAP, STACK, QUEUE, PRIORITY, GRID  # noqa: E402

PORT = 6680
print("READY", flush=True)
dbg = qxdebug.Debugger("127.0.0.1", PORT)
d = dbg.game_data()
names = dict(d["variables"])
[(_, _, mark_entry, _)] = d["scripts"]
dbg.set_breakpoints([])


def handle(value):
    """A number, or a reference's index (its low 32 bits)."""
    kind, payload = value
    return payload & 0xFFFFFFFF if kind & 0x0FFFFFFF == 15 else payload


def globals_by_name():
    g = dbg.globals(8)
    return {names[100000 + vid]: handle(value) for vid, value in g["globals"]}


deadline = time.monotonic() + 30
for _ in range(200):
    g = globals_by_name()
    if g.get("frame", 0) >= 10:
        break
    assert time.monotonic() < deadline, g
    time.sleep(0.05)
ids = {name: int(g[name]) for name in ("big", "small", "stack", "grid", "tall", "map", "queue", "prio", "buf")}

pages = dbg.containers([(LIST, ids["big"], 0), (LIST, ids["big"], 100), (LIST, ids["big"], -1),
                        (LIST, ids["small"], -1), (LIST, ids["big"], 130), (LIST, 999, 0), (9, ids["big"], 0)])
assert pages[0] == (LIST, ids["big"], 0, (120, 50, list(range(50)))), pages[0]
assert pages[1] == (LIST, ids["big"], 100, (120, 20, list(range(100, 120)))), pages[1]
assert pages[2] == (LIST, ids["big"], 0, (120, 0, [])), pages[2]
assert pages[3] == (LIST, ids["small"], 0, (10, 10, list(range(10)))), pages[3]
# A start beyond the end: the count is negative and nothing follows.
assert pages[4] == (LIST, ids["big"], 130, (120, -10, [])), pages[4]
assert pages[5] == (LIST, 999, 0, None), pages[5]
assert pages[6] == (9, ids["big"], 0, "unknown"), pages[6]

[stack, queue, prio, amap] = dbg.containers([(STACK, ids["stack"], 0), (QUEUE, ids["queue"], 0),
                                            (PRIORITY, ids["prio"], 0), (MAP, ids["map"], 0)])
assert stack[3] == (3, 3, [3, 2, 1]), stack
assert queue[3] == (2, 2, [4, 5]), queue
assert prio[3] == (1, 1, [("x", 2.5)]), prio
assert amap[3] == (1, 1, [("a", 1)]), amap

[whole, column, tall, past] = dbg.containers([(GRID, ids["grid"], -1), (GRID, ids["grid"], 5),
                                              (GRID, ids["tall"], -1), (GRID, ids["grid"], 30)])
width, height, columns, cells = whole[3]
assert (width, height, columns, len(cells)) == (30, 10, 30, 300), whole[3][:3]
# Column by column: cell (5, 2) is the third value of the sixth column.
assert cells[5 * 10 + 2] == 77 and sum(cells) == 77, cells
assert column[3] == (30, 10, 1, [0, 0, 77] + [0] * 7), column
assert tall[3] == (30, 20, 0, []), tall
assert past[3] == (30, 10, 0, []), past

# Edits: in range stored, at the size or beyond not.
assert dbg.set_entry(LIST, ids["small"], 3, 0, "three") == 1
assert dbg.set_entry(LIST, ids["small"], 10, 0, 1.0) == 0
assert dbg.set_entry(STACK, ids["stack"], 0, 0, 30.0) == 1
assert dbg.set_entry(QUEUE, ids["queue"], 2, 0, 1.0) == 0
assert dbg.set_entry(GRID, ids["grid"], 29, 9, 5.0) == 1
assert dbg.set_entry(GRID, ids["grid"], 30, 0, 5.0) == 0
assert dbg.set_entry(MAP, ids["map"], 0, 0, "one") == 1
assert dbg.set_entry(7, ids["map"], 0, 0, 1.0) == 0
[small, stack, grid, amap] = dbg.containers([(LIST, ids["small"], 0), (STACK, ids["stack"], 0),
                                             (GRID, ids["grid"], 29), (MAP, ids["map"], 0)])
assert small[3][2][3] == "three" and stack[3][2] == [30, 2, 1], (small, stack)
assert grid[3][3][9] == 5 and amap[3][2] == [("a", "one")], (grid, amap)

# 3,000 bytes: pages of 1,024, a page past the end shows the last one.
[(b0, p0), (b2, p2), (b9, p9), (none, missing)] = dbg.buffer_pages(
    [(ids["buf"], 0), (ids["buf"], 2), (ids["buf"], 9), (77, 0)])
assert (p0[0], p0[4], len(p0[5])) == (3000, 0, 1024), p0[:5]
assert (p2[4], len(p2[5]), p2[5][0]) == (2048, 952, 200), p2[:5]
assert p9 == p2 and (none, missing) == (77, None), (p9[:5], missing)
assert (p0[1], p0[2], p0[3]) == (0, 1, 0), "fixed buffer, alignment 1, position 0"

# A restart with a breakpoint in scr_mark: the first run called it long
# ago, the restarted one calls it at its fifth step and stops there.
dbg.set_breakpoints([(mark_entry, 1, b"")])
dbg.send(qxdebug.RESTART)
dbg.wait_paused()
dbg.set_breakpoints([(mark_entry, 0, b"")])
dbg.send(qxdebug.RESUME)
dbg.wait_paused(0)
print("viewed and restarted")
dbg.wait_closed()
dbg.close()
