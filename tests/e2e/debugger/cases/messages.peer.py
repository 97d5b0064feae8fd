#!/usr/bin/env python3
# Reads the messages of messages.game from status replies: the create
# event's 4,100 quiet texts leave the queue at its 4096 (the first seven
# messages, then 4089 fillers), a long text is queued cut to 511
# characters, and the later step's messages come in later replies.
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import qxdebug  # noqa: E402

PORT = 6690
print("READY", flush=True)
dbg = qxdebug.Debugger("127.0.0.1", PORT)
assert dbg.status()["messages"] == []
dbg.set_breakpoints([])

replies = []
deadline = time.monotonic() + 30
for _ in range(200):
    messages = dbg.status()["messages"]
    if messages:
        replies.append(messages)
    if any(text.startswith("Room switch") for _, text in messages):
        break
    assert time.monotonic() < deadline, [len(r) for r in replies]
    time.sleep(0.05)

first, later = replies[0], sum(replies[1:], [])
assert later == [(1, "after"), (2, "Room switch from rm_main to rm_two")], later
assert len(first) == 4096, len(first)
head = first[:7]
assert head[0] == (1, "hello") and head[1] == (1, "a1bx"), head[:2]
assert head[2] == (1, "y" * 511), (head[2][0], len(head[2][1]))
assert head[3] == (1, "p7qz"), head[3]
# debug_event queues its command; the struct it answers is shown after.
assert head[4] == (1, "GetUsedMem") and "usedMem" in head[5][1] and "-1" in head[5][1], head[4:6]
assert head[6] == (1, "DumpInstancesX"), head[6]
assert first[7:] == [(1, "filler")] * 4089, set(first[7:])
print("messages read")
dbg.wait_closed()
dbg.close()
