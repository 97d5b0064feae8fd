#!/usr/bin/env python3
# Drives profiler.game: with the profiler switched on by the status
# requests, every profile's tree holds the frame's passes: at its root the
# frame wait (when the frame waits), the scene's begin and end and
# [DoAStep]; under [DoAStep] the passes of events, motion, collisions,
# particles and the room draw, each once a frame, and the step-event pass
# once for each of the three step events. Under that pass is one node per
# step event and under each the built-ins and scripts it called, and under a
# script what it called, with the calls the game's source makes per frame
# times the frames the profile counts. The same built-in called from the
# two events and the script is three nodes. While the debugger
# pauses the game no frame is counted, and without flag bit 0 the status
# carries no profile.
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import qxdebug  # noqa: E402

PORT = 6720
STEP = 3
CODE, RUNNER = 100000, 600000
DO_A_STEP = RUNNER + 21
HANDLE_STEP = RUNNER + 4
# Runner sections at the root and under [DoAStep], with their calls a frame.
AT_ROOT = {RUNNER + 25: 1, DO_A_STEP: 1, RUNNER + 26: 1}
MAYBE_AT_ROOT = {RUNNER + 20}  # the frame wait, not entered when the frame runs at once
IN_STEP = {RUNNER + 0: 1, HANDLE_STEP: 3, RUNNER + 5: 1, RUNNER + 8: 1, RUNNER + 9: 1, RUNNER + 10: 1,
           RUNNER + 11: 1, RUNNER + 12: 1}

print("READY", flush=True)
dbg = qxdebug.Debugger("127.0.0.1", PORT)
dbg.set_breakpoints([])
data = dbg.game_data()
builtin = {name: i for i, name in enumerate(data["builtins"])}
step_code = {}
for obj in data["objects"]:
    if obj["name"] in ("obj_a", "obj_b"):
        [(_, index, _, _)] = obj["events"][STEP]
        step_code[obj["name"]] = CODE + index
script_code = {name: CODE + index for index, _, _, name in data["scripts"]}
# What each code unit calls per frame: built-ins and scripts.
calls_per_frame = {
    step_code["obj_a"]: {builtin["abs"]: 3},
    step_code["obj_b"]: {builtin["abs"]: 2, builtin["sqrt"]: 1, script_code["scr_pair"]: 1},
    script_code["scr_pair"]: {builtin["abs"]: 2, script_code["scr_leaf"]: 1},
    script_code["scr_leaf"]: {builtin["sqrt"]: 1},
}

assert dbg.status()["profile"] == 0, "off until asked for"


def children(nodes, index):
    child = nodes[index][3]
    out = []
    while child >= 0:
        out.append(child)
        child = nodes[child][4]
    return out


checked = 0
deadline = time.monotonic() + 30
while checked < 4:
    assert time.monotonic() < deadline, checked
    frames, nodes = dbg.profile()
    assert nodes[0][0] == 0, nodes[0]
    tops = {nodes[i][0]: i for i in children(nodes, 0)}
    assert set(AT_ROOT) <= set(tops) <= set(AT_ROOT) | MAYBE_AT_ROOT, (tops, nodes)
    assert all(nodes[i][1] == frames for i in tops.values()), (frames, nodes)
    passes = {nodes[i][0]: i for i in children(nodes, tops[DO_A_STEP])}
    assert set(IN_STEP) <= set(passes), (passes, nodes)
    assert all(nodes[passes[code]][1] == n * frames for code, n in IN_STEP.items()), (frames, nodes)
    drawn = [nodes[i][0] for i in children(nodes, passes[RUNNER + 12])]
    assert drawn == [RUNNER + 13], nodes
    events = children(nodes, passes[HANDLE_STEP])
    assert sorted(nodes[i][0] for i in events) == sorted(step_code.values()), nodes
    # Each unit's children are what it calls, a called unit's below it.
    seen = 0
    pending = list(events)
    while pending:
        unit = pending.pop()
        seen += 1
        code = nodes[unit][0]
        called = {nodes[i][0]: nodes[i][1] for i in children(nodes, unit)}
        assert called == {c: n * frames for c, n in calls_per_frame[code].items()}, (code, frames, called)
        for i in children(nodes, unit):
            if nodes[i][0] in calls_per_frame:
                pending.append(i)
            else:
                seen += 1
                assert children(nodes, i) == [], nodes
    assert nodes[events[0]][1] == frames and nodes[events[1]][1] == frames, (frames, nodes)
    # Under the step-event pass, every node once: 2 events, obj_a's abs,
    # obj_b's abs, sqrt and scr_pair, scr_pair's abs and scr_leaf,
    # scr_leaf's sqrt.
    assert seen == 9, (seen, nodes)
    checked += 1
    time.sleep(0.1)

# Paused, no frame is counted: after the reply that takes the frames run
# before the pause, the profile stays empty.
dbg.send(qxdebug.PAUSE)
dbg.wait_paused(1)
dbg.status(flags=1)
time.sleep(0.3)
assert dbg.status(flags=1)["profile"] == 0
dbg.send(qxdebug.RESUME)
dbg.wait_paused(0)
frames, nodes = dbg.profile()
assert frames > 0
# A request without bit 0 switches the profiler off again.
dbg.status(flags=0)
time.sleep(0.2)
dbg.status(flags=0)
assert dbg.status(flags=0)["profile"] == 0
print("profile read")
dbg.wait_closed()
dbg.close()
