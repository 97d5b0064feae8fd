#!/usr/bin/env python3
# Reads images.game's surfaces through command 18: the rgba8unorm one whole
# (4 x 3, 48 bytes, every pixel red), the r8unorm one and a missing surface
# and texture as -1; then, paused, the render states and the texture and
# surface lists of command 11.
import os
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import qxdebug  # noqa: E402

IMAGES = 18
print("READY", flush=True)
dbg = qxdebug.Debugger("127.0.0.1", 6710)
names = dict(dbg.game_data()["variables"])
dbg.set_breakpoints([])
deadline = time.monotonic() + 30
for _ in range(200):
    # Handles come as references: their index is the low 32 bits.
    g = {names[100000 + vid]: value[1] & 0xFFFFFFFF if value[0] & 0x0FFFFFFF == 15 else value[1]
         for vid, value in dbg.globals(8)["globals"]}
    if g.get("frame", 0) >= 5:
        break
    assert time.monotonic() < deadline, g
    time.sleep(0.05)
surf, grey = int(g["surf"]), int(g["grey"])

entries = [(surf, 0), (grey, 0), (999, 0), (99999, 1)]
dbg.send(IMAGES, struct.pack("<i", len(entries)) + b"".join(struct.pack("<iI", *e) for e in entries))
r = dbg.reply()
assert r.command == IMAGES and r.take("I") == 4
texture, surface, width, height, size = r.take("iiIII")
assert (surface, width, height, size) == (surf, 4, 3, 48) and texture >= 0, (texture, surface, width, height, size)
pixels = r.body[r.at:r.at + size]
r.at += size
assert pixels == bytes([255, 0, 0, 255]) * 12, pixels.hex()
assert [r.take("i") for _ in range(3)] == [-1, -1, -1]
assert r.done()

# Paused, command 11 lists the render states and every texture and surface:
# both surfaces with their colour textures, which are in the texture list.
dbg.send(qxdebug.PAUSE)
dbg.wait_paused(1)
held = dbg.globals(2 | 4)
states = held["render_states"]
assert len(states) == 40 and states[39] == 0, states
# The game never set the draw colour or alpha: white, fully opaque.
assert states[37] & 0xFFFFFF == 0xFFFFFF and states[38] == 255, states[37:]
surfaces = dict(held["surfaces"])
assert surfaces[surf] == texture and surfaces[grey] >= 0 and surfaces[grey] != texture, held["surfaces"]
assert {texture, surfaces[grey]} <= set(held["textures"]), held["textures"]
assert held["textures"] == sorted(held["textures"]), held["textures"]
assert dbg.globals(0)["render_states"] == [] and dbg.globals(0)["surfaces"] == []
dbg.send(qxdebug.RESUME)
dbg.wait_paused(0)
print("images read")
dbg.wait_closed()
dbg.close()
