#!/usr/bin/env python3
# Drives server_control.game: the exact keep-alive reply, an empty batch,
# unknown commands answered by nothing, the start-up hold released by the
# breakpoint list, status while running and paused (128 frame samples at
# most, none while paused), and quit, after which no debugger can connect.
import os
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import qxdebug  # noqa: E402

PORT = 6620
print("READY", flush=True)
dbg = qxdebug.Debugger("127.0.0.1", PORT)

dbg.send(qxdebug.KEEP_ALIVE)
keep_alive = dbg.raw_reply()
assert keep_alive == struct.pack("<IIII", 0xBE11C0DE, 16, 15, 0xFFFFFFFF), keep_alive.hex()

dbg.send(qxdebug.BATCH, struct.pack("<i", 0))
batch = dbg.raw_reply()
assert batch == struct.pack("<IIII", 0xBE11C0DE, 16, 19, 0), batch.hex()

# A batch of a keep-alive and a status, sub-replies one after the other.
dbg.send(qxdebug.BATCH, struct.pack("<iiiIi", 2, 15, 1, 77, 0))
r = dbg.reply()
assert (r.command, r.take("I"), r.take("I"), r.take("I")) == (19, 2, 15, 0xFFFFFFFF)
assert (r.take("I"), r.take("I"), r.take("I")) == (1, 0, 77), "status sub-reply: not paused, echo 77"

# Unknown commands and a truncated status send nothing: the next reply
# read is the keep-alive sent after them.
for command in (5, 22, 0):
    dbg.send(command)
dbg.send(qxdebug.STATUS, b"\x01\x00")
dbg.send(qxdebug.KEEP_ALIVE)
assert dbg.raw_reply() == keep_alive

# Held at start-up, served but not paused.
held = dbg.status(echo=5)
assert held["paused"] == 0 and held["echo"] == 5, held
assert held["console"] == "" and held["profile"] == 0, held
assert held["used"] > 0 and held["free"] >= 0, held

dbg.set_breakpoints()
time.sleep(3)  # well over 128 frames at 60 a second
running = dbg.status(echo=6)
assert running["echo"] == 6 and running["paused"] == 0, running
assert len(running["samples"]) == 128, len(running["samples"])
assert running["fps"] > 0, running
again = dbg.status()
assert len(again["samples"]) < 128, "the list starts again after a reply"

dbg.send(qxdebug.PAUSE)
dbg.status()
time.sleep(0.5)
paused = dbg.status()
assert paused["paused"] == 1 and paused["samples"] == [], paused
dbg.send(qxdebug.RESUME)
time.sleep(0.3)
resumed = dbg.status()
assert resumed["paused"] == 0 and len(resumed["samples"]) > 0, resumed

# Quit waits for the disconnect: the server still answers meanwhile.
dbg.send(qxdebug.QUIT)
time.sleep(0.3)
dbg.send(qxdebug.KEEP_ALIVE)
assert dbg.raw_reply() == keep_alive
dbg.close()
# Then the server goes within a frame or two: connections are refused from
# then on (a probe while the old client is still seen is refused by the
# one-client rule, hence the pause).
time.sleep(0.5)
for _ in range(40):
    try:
        socket.create_connection(("127.0.0.1", PORT), timeout=1).close()
    except ConnectionRefusedError:
        break
    time.sleep(0.1)
else:
    sys.exit("the debug server still listens after quit and disconnect")
print("client done")
